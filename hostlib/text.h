// Multilingual texts: an untagged lead (English) followed by segments tagged "|fr|", "|de|", ...
#pragma once

#include <string>
#include <string_view>

namespace hostlib {

// The English segment of a multilingual text: the untagged lead or the "|en|" (or "|en zz|") segment.
std::u16string englishText(std::u16string_view text);
// The segment of a language ("fr", "de", "kt"), or the English one when the text has none.
std::u16string languageText(std::u16string_view text, std::u16string_view language);

}  // namespace hostlib
