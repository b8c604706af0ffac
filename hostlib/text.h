// Multilingual texts: an untagged lead (English) followed by segments tagged "|fr|", "|de|", ...
#pragma once

#include <string>
#include <string_view>

namespace hostlib {

// The English segments of a multilingual text, joined: the untagged lead and the "|en|" (or "|en zz|") ones.
std::u16string englishText(std::u16string_view text);
// The segments of a language ("fr", "de", "kt"), joined, or the English ones when the text has none, as
// stored.
std::u16string languageSegments(std::u16string_view text, std::u16string_view language);
// Those segments as a person reads them: in "kt", the runs kept in Latin letters lose their markers (".b.AO
// .e.ha" reads "AO ha"); a ".b." without an ".e." after it stays, as does an ".e." without a ".b." before it.
std::u16string languageText(std::u16string_view text, std::u16string_view language);

}  // namespace hostlib
