// Error info of the last raised error, one slot per thread.
#include "platform/internal.h"
#include "platform/runtime.h"

namespace {
// The number in a thread_local with no destructor (its use registers nothing), the texts under a thread key.
thread_local HRESULT lastNumber = S_OK;
struct Texts {
    std::u16string source;
    std::u16string description;
};
using TextSlot = platform::detail::ThreadSlot<Texts>;
}  // namespace

void SetErrorInfo(HRESULT number, std::u16string_view source, std::u16string_view description) {
    lastNumber = number;
    Texts* texts = TextSlot::own();
    if (!texts) return;  // no key or no memory for the texts: the number still stands
    try {
        texts->source.assign(source);
        texts->description.assign(description);
    } catch (...) {
        texts->source.clear();
        texts->description.clear();
    }
}

void ClearErrorInfo() {
    lastNumber = S_OK;
    if (Texts* texts = TextSlot::find()) {
        texts->source.clear();
        texts->description.clear();
    }
}

ErrorInfo GetErrorInfo() {
    const Texts* texts = TextSlot::find();
    try {
        return texts ? ErrorInfo{lastNumber, texts->source, texts->description} : ErrorInfo{lastNumber, {}, {}};
    } catch (...) {
        return ErrorInfo{lastNumber, {}, {}};
    }
}
