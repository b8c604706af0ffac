/*
 * Turns lines of an answers file or of typed input into hostlib Answers for a method run, and
 * Answers back into text. wordsOf splits a line into words, honouring quotes and a trailing
 * comment; parseAnswer checks the keyword and its arguments, using whole for numbers, and builds
 * an Answer with a rebuilt text. meaningOf sorts a whole Line into blank, comment, bare abort,
 * person text, keyword answer or unreadable, turning any BadAnswer into Unreadable. A person line
 * is finished later by personAnswer, which puts the keyword the exchange expects in front.
 * readable escapes unprintable bytes and shortens long text for messages, while answersUsage
 * builds the help text from hostlib::answerForms().
 */
#include "tools/ddhost/line.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>

#include "hostlib/values.h"

namespace ddhost {

using hostlib::Answer;
using hostlib::Exchange;

namespace {

// The length of the printable UTF-8 character at the start of `text`; 0 for a control character or a byte
// that begins no character.
std::size_t printable(std::string_view text) {
    // Reading past the end yields 0, and 0 fails every range check below, so a sequence cut short
    // by the end of the text gives 0.
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b = at(0);
    // ASCII is printable only from 0x20 to 0x7E; a tab (0x09) or DEL (0x7F) gives 0.
    if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
    // The range of the second byte after each lead byte; the later ones are 0x80 to 0xBF.
    std::size_t n = 0;
    // The tighter second-byte ranges reject overlong forms (E0, F0) and code points above U+10FFFF
    // (F4). Lead bytes C0, C1 and F5 and up, and bare continuation bytes, leave n at 0.
    unsigned low = 0x80, high = 0xBF;
    if (b == 0xC2) n = 2, low = 0xA0;  // not the C1 controls
    else if (b > 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, low = 0xA0;
    else if (b == 0xED) n = 3, high = 0x9F;  // not the surrogates
    else if (b >= 0xE1 && b <= 0xEF) n = 3;
    else if (b == 0xF0) n = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) n = 4, high = 0x8F;
    // Example: C3 A9 has lead C3, so n is 2, and A9 lies within 80 to BF, so 2 is returned.
    if (n == 0 || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return n;
}

}  // namespace

// count counts characters, with each escaped byte as one, not bytes.
std::string readable(std::string_view text) {
    constexpr std::size_t kMost = 80;
    std::string out;
    for (std::size_t i = 0, count = 0; i < text.size(); ++count) {
        // This is reached only while text remains, so text of exactly 80 characters comes back
        // without "...".
        if (count == kMost) return out + "...";
        if (const std::size_t n = printable(text.substr(i))) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        char escaped[8];
        // Each unprintable byte becomes four characters, e.g. a tab becomes \x09; the 8-byte
        // buffer holds those four and the terminating NUL.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i++]));
        out += escaped;
    }
    return out;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    // For all-blank or empty text, find_last_not_of gives npos, npos + 1 wraps to 0, and the
    // result is empty.
    return text.substr(0, text.find_last_not_of(" \t\r") + 1);
}

namespace {

// --- numbers and answers ------------------------------------------------------------------------------

// Whether the text is written as a whole number, whatever its size: a sign, then decimal or 0x hexadecimal
// digits.
bool numeral(std::string_view t) {
    // whole uses this to tell a number too big for wholeNumber from text that is no number at all.
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    // The size > 2 test keeps a bare "0x" decimal, so it fails on the 'x'.
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    if (hex) t.remove_prefix(2);
    return !t.empty() && std::all_of(t.begin(), t.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

long long whole(const std::string& token, long long low, long long high) {
    auto v = hostlib::wholeNumber(token);
    if (!v && numeral(token)) {
        // A numeral that does not parse is taken as overflow. A positive one is reported as too
        // large; a negative one is set to LLONG_MIN so that the range check reports it.
        if (token[0] != '-') throw BadAnswer{"too large: " + readable(token)};
        v = LLONG_MIN;  // below every range
    }
    if (!v) throw BadAnswer{"not a whole number: " + readable(token)};
    // Example: whole("300", 0, 255) throws "out of range: 300 (0 to 255)".
    if (*v < low || *v > high)
        throw BadAnswer{"out of range: " + readable(token) + " (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
    return *v;
}

// A word as an answers file writes it: in quotes where it is empty, holds blanks or begins with '#' or '"'.
std::string quotedWhereNeeded(const std::string& word) {
    // Only space and tab force quotes. Example: a b becomes "a b", and an empty word becomes "".
    if (!word.empty() && word.find_first_of(" \t") == std::string::npos && word[0] != '#' && word[0] != '"') return word;
    std::string q = "\"";
    for (char c : word) q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return q + "\"";
}

// The kind of answer a keyword begins.
std::optional<Answer::Kind> keywordKind(const std::string& word) {
    for (const auto& f : hostlib::answerForms())
        if (word == f.keyword) return f.kind;
    return std::nullopt;
}

// An answer from its words: the keyword, then its arguments. A value line's variable must be one of
// `script`'s values and its value must fit its type; with no script no value line is taken.
Answer parseAnswer(const std::vector<Word>& words, const hostlib::MethodScript* script) {
    using K = Answer::Kind;
    // words must not be empty; meaningOf calls this only after finding a first word, and
    // personAnswer inserts one.
    const std::string& word = words.front();
    const std::size_t args = words.size() - 1;
    const auto kind = keywordKind(word);
    if (!kind) {
        std::string keywords;
        // The error lists every keyword, in answerForms order, separated by commas.
        for (const auto& f : hostlib::answerForms()) keywords += (keywords.empty() ? "" : ", ") + std::string(f.keyword);
        throw BadAnswer{"unknown answer " + readable(word) + " (" + keywords + ")"};
    }
    Answer a;
    a.kind = *kind;
    // Each byte argument from `from` on must be a whole number from 0 to 255.
    auto bytes = [&](std::size_t from) {
        std::vector<BYTE> out;
        for (std::size_t i = from; i < words.size(); ++i) out.push_back(static_cast<BYTE>(whole(words[i], 0, 255)));
        return out;
    };
    switch (*kind) {
        case K::Choice:
            if (args != 1) throw BadAnswer{"choice takes one number: the option, counted from 0"};
            // Any long long is taken here; the range of options is checked where the choice is
            // used.
            a.choice = whole(words[1], LLONG_MIN, LLONG_MAX);  // the list checks it
            break;
        case K::Edit:
            if (args != 1) throw BadAnswer{"edit takes one value (in quotes where it holds blanks or begins with #)"};
            a.entered = words[1];
            break;
        case K::Keep:
        case K::Reject:
        case K::Abort:
            if (args != 0) throw BadAnswer{word + " takes nothing"};
            break;
        case K::Reply:
        case K::More:
            if (args == 0)
                throw BadAnswer{word + " takes a response code and then " + (*kind == K::Reply ? "status" : "data") + " bytes"};
            a.code = static_cast<BYTE>(whole(words[1], 0, 255));
            (*kind == K::Reply ? a.status : a.data) = bytes(2);
            break;
        case K::Value: {
            // Exactly one argument is needed, and it must hold an '=' after at least one
            // character; "value =5" is refused, while "value x=" passes an empty value to
            // readValue.
            const auto eq = args == 1 ? words[1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) throw BadAnswer{"value takes NAME=VALUE"};
            a.name = words[1].substr(0, eq);
            if (!script || !script->values.contains(a.name)) throw BadAnswer{"no variable named " + readable(a.name)};
            const auto known = script->types.find(a.name);
            // A variable in values that has no entry in types is read with a default-built
            // ValueType.
            const hostlib::ValueType type = known == script->types.end() ? hostlib::ValueType{} : known->second;
            auto value = hostlib::readValue(type, words[1].substr(eq + 1));
            if (!value) throw BadAnswer{a.name + " takes " + hostlib::takes(type)};
            a.assigned = std::move(*value);
            break;
        }
        case K::AbortAt: {
            if (args != 1) throw BadAnswer{"abort-at takes one exchange number"};
            const long long exchange = whole(words[1], LLONG_MIN, LLONG_MAX);
            if (exchange < 1) throw BadAnswer{"abort-at takes an exchange number from 1, not " + readable(words[1])};
            a.exchange = static_cast<std::uint64_t>(exchange);
            break;
        }
    }
    // The text is rebuilt from the words, single-spaced and quoted where needed, so odd spacing in
    // the line does not appear in messages.
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + quotedWhereNeeded(w);
    // For a value line only the part after '=' is quoted, so value x="A B" reads back as typed
    // rather than as "x=A B".
    if (a.kind == K::Value) text = word + " " + a.name + "=" + quotedWhereNeeded(words[1].substr(a.name.size() + 1));
    a.text = readable(text);
    return a;
}

// The words of a line up to a word that begins with '#'. A word in quotes may hold blanks and begin with
// '#'; within it \" stands for a quote and \\ for a backslash. So may a value line's value after its '='
// (value NAME="A B").
std::vector<Word> wordsOf(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    // \r counts as blank, so a CR before the line end is dropped with the other trailing blanks.
    const auto blank = [&] { return line[i] == ' ' || line[i] == '\t' || line[i] == '\r'; };
    // The text in quotes from the quote at i on, and past the closing quote.
    const auto quoted = [&](Word& w) {
        for (++i;; ++i) {
            if (i == line.size()) throw BadAnswer{"a quote is not closed"};
            if (line[i] == '"') break;
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            w += line[i];
        }
        // `"ab"cd` is refused, as the quote must be followed by a blank or by the end of the line.
        if (++i < line.size() && !blank()) throw BadAnswer{"a blank must follow a closing quote"};
    };
    for (;;) {
        while (i < line.size() && blank()) ++i;
        // '#' starts a comment only at the start of a word, so a#b is one word.
        if (i == line.size() || line[i] == '#') return words;
        Word w;
        w.quoted = line[i] == '"';
        if (w.quoted) {
            quoted(w);
        } else {
            // valuePair holds only for the second word after an unquoted value keyword.
            const bool valuePair = words.size() == 1 && !words[0].quoted && words[0] == hostlib::form(Answer::Kind::Value).keyword;
            while (i < line.size() && !blank()) {
                // A quote right after the first '=' starts a quoted value: value NAME="A B" gives
                // the word NAME=A B.
                if (valuePair && line[i] == '"' && !w.empty() && w.find('=') == w.size() - 1) {
                    quoted(w);
                    break;
                }
                w += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
}

}  // namespace

std::string answersUsage() {
    std::vector<std::string> pieces{
        "answers (FILE or standard input), one per exchange in the order the method meets them:"};
    bool between = false;
    for (const auto& f : hostlib::answerForms()) {
        // Forms that answer an exchange come first, joined by " |", and Abort also shows its short
        // form a.
        if (f.exchangeless) continue;
        pieces.push_back(std::string(f.keyword) + (*f.follows ? " " : "") + f.follows +
                         (f.kind == Answer::Kind::Abort ? " | a" : "") + " |");
    }
    // The last " |" becomes ";", which ends the list of exchange answers.
    pieces.back().replace(pieces.back().size() - 2, 2, ";");
    pieces.push_back("a bare number or value answers what its exchange asks;");
    for (const auto& f : hostlib::answerForms()) {
        if (!f.exchangeless) continue;
        pieces.push_back((between ? "" : "between them: ") + std::string(f.keyword) + (*f.follows ? " " : "") + f.follows + ",");
        between = true;
    }
    // This drops the comma after the last form that answers no exchange.
    pieces.back().pop_back();
    pieces.push_back("(N: the exchange number of the run log)");
    std::string text, line;
    for (const auto& piece : pieces) {
        // Pieces are wrapped at 100 characters; each following line starts with two spaces, the "
        // " set here plus the separator. A piece longer than 100 stays whole on its own line.
        if (!line.empty() && line.size() + 1 + piece.size() > 100) {
            text += line + "\n";
            line = " ";
        }
        line += (line.empty() ? "" : " ") + piece;
    }
    return text + line + "\n";
}

// The Answer a run gets when the person stops it; its text is the abort keyword, and where is left
// unset.
Answer userAbort() {
    Answer a;
    a.kind = Answer::Kind::Abort;
    a.text = hostlib::form(Answer::Kind::Abort).keyword;
    return a;
}

Meaning meaningOf(const Line& line, const hostlib::MethodScript& script) {
    using K = Meaning::Kind;
    Meaning m;
    m.answer.where = line.where;
    // An overlong line is not split into words; "..." stands in its place in read and in the
    // answer text.
    if (line.tooLong) {
        m.kind = K::Unreadable;
        m.why = "a line longer than " + std::to_string(Line::kLongest) + " bytes";
        m.answer.text = m.read = "...";
        return m;
    }
    const std::string_view text = line.text;
    // read drops one trailing '\r' so that CRLF files show the line as typed.
    m.read = readable(text.substr(0, text.size() - text.ends_with('\r')));
    const auto first = text.find_first_not_of(" \t\r");
    // A blank line keeps the Meaning's default kind.
    if (first == std::string_view::npos) return m;
    // The answer text is the line without its leading and trailing blanks, and messages quote it.
    m.answer.text = readable(withoutTrailingBlanks(text).substr(first));
    try {
        m.words = wordsOf(line.text);
        if (m.words.empty()) {
            m.kind = K::Comment;
            return m;
        }
        const Word& word = m.words.front();
        const auto keyword = word.quoted ? std::nullopt : keywordKind(word);
        // A lone unquoted a is an abort. parseAnswer is not called, so the answer text stays "a".
        if (!keyword && m.words.size() == 1 && !word.quoted && word == "a") {
            m.kind = K::Abort;
            m.answer.kind = Answer::Kind::Abort;  // quoted as typed
            return m;
        }
        // A line that begins with no keyword keeps its words; personAnswer needs the exchange to
        // make an Answer of them.
        if (!keyword) {
            m.kind = K::Person;
            return m;
        }
        // parseAnswer returns a new Answer, so where must be set again. The words are cleared
        // because the answer is complete.
        m.answer = parseAnswer(m.words, &script);
        m.answer.where = line.where;
        m.words.clear();
        m.kind = *keyword == Answer::Kind::Value     ? K::Value
                 : *keyword == Answer::Kind::AbortAt ? K::AbortAt
                 : *keyword == Answer::Kind::Abort   ? K::Abort
                                                     : K::Answer;
    } catch (const BadAnswer& bad) {
        m.kind = K::Unreadable;
        m.why = bad.message;
    }
    return m;
}

Answer personAnswer(const Meaning& m, const Exchange& e, const hostlib::MethodScript& script) {
    std::vector<Word> words = m.words;
    words.insert(words.begin(), Word{hostlib::form(*hostlib::traits(e.kind).answer).keyword});
    Answer a = parseAnswer(words, &script);
    // Cutting up to the first space removes the inserted keyword, so choice 2 shows as 2.
    a.text.erase(0, a.text.find(' ') + 1);  // messages quote what was typed
    a.where = m.answer.where;
    return a;
}

void abortAtInTime(const Answer& a, std::uint64_t next, bool typed) {
    // Example: with next at 5, abort-at 3 throws while abort-at 5 passes. For typed input the
    // advice to give it earlier is left out.
    if (a.exchange >= next) return;
    const std::string n = std::to_string(a.exchange);
    throw BadAnswer{"abort-at " + n + " comes too late: exchange " + n + " has passed; give " +
                    (typed ? "" : "abort-at before exchange " + n + " comes, or ") + "an exchange from " +
                    std::to_string(next) + " on"};
}

std::string answerText(const Answer& a) {
    using K = Answer::Kind;
    std::string t = hostlib::form(a.kind).keyword;
    auto bytes = [&](const std::vector<BYTE>& v) {
        for (BYTE b : v) t += " " + std::to_string(b);
    };
    switch (a.kind) {
        case K::Choice: return t + " " + std::to_string(a.choice);
        case K::Edit: return t + " " + readable(quotedWhereNeeded(a.entered));
        case K::Keep:
        case K::Reject:
        case K::Abort: return t;
        case K::Reply:
        case K::More:
            t += " " + std::to_string(a.code);
            bytes(a.status);
            // For More, " |" separates status bytes from data bytes when both are present.
            if (a.kind == K::More && !a.status.empty() && !a.data.empty()) t += " |";
            bytes(a.data);
            return t;
        // parseAnswer has already built the text for a value answer, with its quoting.
        case K::Value: return a.text;
        case K::AbortAt: return t + " " + std::to_string(a.exchange);
    }
    // Reached only for a kind not listed in the switch.
    return a.text;
}

}  // namespace ddhost
