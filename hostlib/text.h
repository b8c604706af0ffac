// Multilingual texts: an untagged lead (English) followed by segments tagged "|fr|", "|de|", ...
#pragma once

#include <string>
#include <string_view>

namespace hostlib {

// The English segments of a multilingual text, joined: the untagged lead and the "|en|" (or "|en zz|") ones.
std::u16string englishText(std::u16string_view text);
// The segments of a language ("fr", "de", "kt"), joined, or the English ones when the text has none.
std::u16string languageText(std::u16string_view text, std::u16string_view language);

}  // namespace hostlib
