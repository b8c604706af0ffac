/*
 * Picks out the part of a multilingual text meant for one language. languageSegments splits the
 * text at bar-enclosed tags and joins the bodies of the requested language, falling back to the
 * English ones and then to the whole text. languageText then strips paired ".b."/".e." markers,
 * for "kt" only.
 */
#include "hostlib/text.h"

#include <optional>
#include <vector>

namespace hostlib {

namespace {

bool isTagChar(char16_t c) { return (c >= u'a' && c <= u'z') || c == u' '; }

}  // namespace

std::u16string languageSegments(std::u16string_view text, std::u16string_view language) {
    struct Segment {
        std::u16string_view tag, body;
    };
    std::vector<Segment> segments;
    std::size_t start = 0;         // start of the current segment's body
    std::u16string_view tag;       // its tag ("" for the untagged lead)
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'|') continue;
        std::size_t j = i + 1;
        while (j < text.size() && j - i <= 8 && isTagChar(text[j])) ++j;
        // A tag is 2 to 8 lower-case letters or blanks between bars, not starting with a blank. In
        // "Hi|fr|Salut", i is 2 and j stops on the bar at 5, so "Hi" is stored as the untagged
        // lead and "fr" heads "Salut". "|x|" and "| fr|" stay in the body.
        if (j >= text.size() || text[j] != u'|' || j - i < 3 || text[i + 1] == u' ') continue;
        segments.push_back({tag, text.substr(start, i - start)});
        tag = text.substr(i + 1, j - i - 1);
        start = j + 1;
        i = j;
    }
    segments.push_back({tag, text.substr(start)});
    // An empty lead is not English, so "|fr|Salut" asked for in English falls back to the whole
    // text rather than to an empty string.
    auto isEnglish = [](const Segment& s) { return (s.tag.empty() && !s.body.empty()) || s.tag == u"en" || s.tag.starts_with(u"en "); };
    // A text joined from pieces carries one segment per piece and language: the language's are joined.
    auto join = [&](auto&& ofLanguage) {
        std::optional<std::u16string> out;
        for (const auto& s : segments)
            if (ofLanguage(s)) out = out.value_or(u"") + std::u16string(s.body);
        return out;
    };
    if (language != u"en")
        if (auto own = join([&](const Segment& s) { return s.tag == language; })) return *own;
    if (auto english = join(isEnglish)) return *english;
    return std::u16string(text);
}

std::u16string languageText(std::u16string_view text, std::u16string_view language) {
    std::u16string shown = languageSegments(text, language);
    if (language != u"kt") return shown;
    constexpr std::u16string_view begin = u".b.", end = u".e.";
    // The close marker is erased first so `at` stays valid, and the search resumes at `at`, where
    // the kept run now begins. In ".b.AO .e.ha", ".e." goes at 6, then ".b." at 0, giving "AO ha".
    for (std::size_t at = shown.find(begin); at != std::u16string::npos; at = shown.find(begin, at)) {
        const std::size_t close = shown.find(end, at + begin.size());
        if (close == std::u16string::npos) break;
        shown.erase(close, end.size());
        shown.erase(at, begin.size());
    }
    return shown;
}

std::u16string englishText(std::u16string_view text) { return languageText(text, u"en"); }

}  // namespace hostlib
