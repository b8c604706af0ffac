// Error info of the last raised error, one slot per thread.
#include "platform/runtime.h"

namespace {
thread_local ErrorInfo lastError;
}  // namespace

void SetErrorInfo(HRESULT number, std::u16string_view source, std::u16string_view description) {
    lastError.number = number;
    try {
        lastError.source.assign(source);
        lastError.description.assign(description);
    } catch (...) {  // no memory for the texts: the number still stands
        lastError.source.clear();
        lastError.description.clear();
    }
}

void ClearErrorInfo() {
    lastError.number = S_OK;
    lastError.source.clear();
    lastError.description.clear();
}

ErrorInfo GetErrorInfo() {
    try {
        return lastError;
    } catch (...) {
        return ErrorInfo{lastError.number, {}, {}};
    }
}
