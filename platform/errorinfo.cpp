// Error info of the last raised error, one slot per thread.
#include <algorithm>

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

// The texts while the system has no thread key left or no memory for them: in a thread_local with no
// destructor either, cut to its room.
constexpr std::size_t kErrorSourceRoom = 64;
constexpr std::size_t kErrorDescriptionRoom = 512;
template <std::size_t N>
struct FixedText {
    std::size_t length;
    char16_t text[N];

    // Cut at a whole character: never between the two halves of a surrogate pair.
    void keep(std::u16string_view from) {
        length = std::min(from.size(), N);
        if (length < from.size() && length > 0 && from[length - 1] >= 0xD800 && from[length - 1] <= 0xDBFF) --length;
        std::copy_n(from.data(), length, text);
    }
    std::u16string_view view() const { return {text, length}; }
};
struct FixedTexts {
    bool used;
    FixedText<kErrorSourceRoom> source;
    FixedText<kErrorDescriptionRoom> description;
};
thread_local FixedTexts fixedTexts{};
}  // namespace

void SetErrorInfo(HRESULT number, std::u16string_view source, std::u16string_view description) {
    lastNumber = number;
    if (Texts* texts = TextSlot::own()) {
        try {
            texts->source.assign(source);
            texts->description.assign(description);
            fixedTexts.used = false;
            return;
        } catch (...) {
            texts->source.clear();
            texts->description.clear();
        }
    }
    fixedTexts.used = true;
    fixedTexts.source.keep(source);
    fixedTexts.description.keep(description);
}

void ClearErrorInfo() {
    lastNumber = S_OK;
    fixedTexts.used = false;
    if (Texts* texts = TextSlot::find()) {
        texts->source.clear();
        texts->description.clear();
    }
}

ErrorInfo GetErrorInfo() {
    try {
        if (fixedTexts.used)
            return ErrorInfo{lastNumber, std::u16string(fixedTexts.source.view()),
                             std::u16string(fixedTexts.description.view())};
        const Texts* texts = TextSlot::find();
        return texts ? ErrorInfo{lastNumber, texts->source, texts->description} : ErrorInfo{lastNumber, {}, {}};
    } catch (...) {
        return ErrorInfo{lastNumber, {}, {}};
    }
}
