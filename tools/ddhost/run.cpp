#include "tools/ddhost/run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "hostlib/host.h"
#include "hostlib/inspect.h"
#include "hostlib/instruments.h"
#include "hostlib/methods.h"
#include "hostlib/prompt.h"
#include "hostlib/runtime.h"
#include "hostlib/values.h"

namespace ddhost {

namespace {

// The length of the printable UTF-8 character at the start of `text`; 0 for a control character or a byte
// that begins no character.
std::size_t printable(std::string_view text) {
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b = at(0);
    if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
    // The range of the second byte after each lead byte; the later ones are 0x80 to 0xBF.
    std::size_t n = 0;
    unsigned low = 0x80, high = 0xBF;
    if (b == 0xC2) n = 2, low = 0xA0;  // not the C1 controls
    else if (b > 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, low = 0xA0;
    else if (b == 0xED) n = 3, high = 0x9F;  // not the surrogates
    else if (b >= 0xE1 && b <= 0xEF) n = 3;
    else if (b == 0xF0) n = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) n = 4, high = 0x8F;
    if (n == 0 || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string readable(std::string_view text) {
    constexpr std::size_t kMost = 80;
    std::string out;
    for (std::size_t i = 0, count = 0; i < text.size(); ++count) {
        if (count == kMost) return out + "...";
        if (const std::size_t n = printable(text.substr(i))) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i++]));
        out += escaped;
    }
    return out;
}

namespace {

using hostlib::Answer;
using hostlib::Exchange;
using hostlib::ExchangeKind;

// --- numbers and answers ------------------------------------------------------------------------------

// An answer that cannot be read; the reader adds where it stands.
struct BadAnswer {
    std::string message;
};

// Whether the text is written as a whole number, whatever its size: a sign, then decimal or 0x hexadecimal
// digits.
bool numeral(std::string_view t) {
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    if (hex) t.remove_prefix(2);
    return !t.empty() && std::all_of(t.begin(), t.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

long long whole(const std::string& token, long long low, long long high) {
    auto v = hostlib::wholeNumber(token);
    if (!v && numeral(token)) {
        if (token[0] != '-') throw BadAnswer{"too large: " + readable(token)};
        v = LLONG_MIN;  // below every range
    }
    if (!v) throw BadAnswer{"not a whole number: " + readable(token)};
    if (*v < low || *v > high)
        throw BadAnswer{"out of range: " + readable(token) + " (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
    return *v;
}

// A word as an answers file writes it: in quotes where it is empty, holds blanks or begins with '#' or '"'.
std::string quotedWhereNeeded(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t") == std::string::npos && word[0] != '#' && word[0] != '"') return word;
    std::string q = "\"";
    for (char c : word) q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return q + "\"";
}

// A word of a line; a word in quotes is text, never a keyword.
struct Word : std::string {
    bool quoted = false;
};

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
    const std::string& word = words.front();
    const std::size_t args = words.size() - 1;
    const auto kind = keywordKind(word);
    if (!kind) {
        std::string keywords;
        for (const auto& f : hostlib::answerForms()) keywords += (keywords.empty() ? "" : ", ") + std::string(f.keyword);
        throw BadAnswer{"unknown answer " + readable(word) + " (" + keywords + ")"};
    }
    Answer a;
    a.kind = *kind;
    auto bytes = [&](std::size_t from) {
        std::vector<BYTE> out;
        for (std::size_t i = from; i < words.size(); ++i) out.push_back(static_cast<BYTE>(whole(words[i], 0, 255)));
        return out;
    };
    switch (*kind) {
        case K::Choice:
            if (args != 1) throw BadAnswer{"choice takes one number: the option, counted from 0"};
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
            const auto eq = args == 1 ? words[1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) throw BadAnswer{"value takes NAME=VALUE"};
            a.name = words[1].substr(0, eq);
            if (!script || !script->values.contains(a.name)) throw BadAnswer{"no variable named " + readable(a.name)};
            const auto known = script->types.find(a.name);
            const hostlib::ValueType type = known == script->types.end() ? hostlib::ValueType{} : known->second;
            auto value = hostlib::readValue(type, words[1].substr(eq + 1));
            if (!value) throw BadAnswer{a.name + " takes " + hostlib::takes(type)};
            a.assigned = std::move(*value);
            break;
        }
        case K::AbortAt:
            if (args != 1) throw BadAnswer{"abort-at takes one exchange number"};
            a.exchange = static_cast<std::uint64_t>(whole(words[1], 1, LLONG_MAX));
            break;
    }
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + quotedWhereNeeded(w);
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
    const auto blank = [&] { return line[i] == ' ' || line[i] == '\t' || line[i] == '\r'; };
    // The text in quotes from the quote at i on, and past the closing quote.
    const auto quoted = [&](Word& w) {
        for (++i;; ++i) {
            if (i == line.size()) throw BadAnswer{"a quote is not closed"};
            if (line[i] == '"') break;
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            w += line[i];
        }
        if (++i < line.size() && !blank()) throw BadAnswer{"a blank must follow a closing quote"};
    };
    for (;;) {
        while (i < line.size() && blank()) ++i;
        if (i == line.size() || line[i] == '#') return words;
        Word w;
        w.quoted = line[i] == '"';
        if (w.quoted) {
            quoted(w);
        } else {
            const bool valuePair = words.size() == 1 && !words[0].quoted && words[0] == hostlib::form(Answer::Kind::Value).keyword;
            while (i < line.size() && !blank()) {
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

// --- the lines of a transcript -----------------------------------------------------------------------------

// The lines of an answers file or of standard input (a pipe, a file, a terminal), read no further than asked.
// The first line loses a UTF-8 byte-order mark; each line has its place ("answers.txt:4"). A line longer than
// kLongest bytes is read no further: it ends the lines. At a terminal the end of the input is not final:
// each end (Ctrl-D) is one, and reading goes on after it.
class Lines {
public:
    static constexpr std::size_t kLongest = 64 * 1024;

    struct Line {
        std::string text;
        std::string where;
        bool tooLong = false;  // longer than kLongest bytes; its text is not kept
    };

    Lines(int fd, std::string name, bool terminal) : fd_(fd), name_(std::move(name)), terminal_(terminal) {}

    // The next line: with `wait` the next one at all, else only one that is there already (in a file every
    // line is); none at an end of the input, or without `wait` when no whole line is there yet. Each byte is
    // searched once.
    std::optional<Line> next(bool wait) {
        for (;;) {
            if (done_) return std::nullopt;
            if (const void* end = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_)) {
                const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data());
                if (at - start_ <= kLongest) return take(at, at + 1);
            }
            scanned_ = buffer_.size();
            if (scanned_ - start_ > kLongest) {
                done_ = true;
                return Line{{}, name_ + ":" + std::to_string(++count_), true};
            }
            if (!wait && !there()) return std::nullopt;
            if (start_ > 0) {  // only the start of a line is left: it moves to the front
                buffer_.erase(0, start_);
                scanned_ -= start_;
                start_ = 0;
            }
            char chunk[16384];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0) {
                done_ = !terminal_;
                if (start_ < buffer_.size()) return take(buffer_.size(), buffer_.size());  // a last line without its end
                return std::nullopt;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!wait) return std::nullopt;
                pollfd in{fd_, POLLIN, 0};
                ::poll(&in, 1, -1);
            } else if (errno != EINTR) {
                done_ = true;
                error_ = errno;
            }
        }
    }

    int error() const { return error_; }  // why reading failed (the input then ends); 0: it did not

private:
    Line take(std::size_t end, std::size_t next) {
        Line line{buffer_.substr(start_, end - start_), name_ + ":" + std::to_string(++count_)};
        start_ = scanned_ = next;
        if (count_ == 1 && line.text.starts_with("\xEF\xBB\xBF")) line.text.erase(0, 3);  // a byte-order mark
        return line;
    }

    // Whether reading now finds something (or the end) without waiting.
    bool there() const {
        pollfd in{fd_, POLLIN, 0};
        return ::poll(&in, 1, 0) > 0;
    }

    int fd_;
    std::string name_;
    bool terminal_;
    std::string buffer_;
    std::size_t start_ = 0;    // where the next line begins in the buffer
    std::size_t scanned_ = 0;  // no line end from start_ up to here
    std::uint64_t count_ = 0;
    bool done_ = false;  // nothing more is read: the end of a file or pipe, a line too long, an error
    int error_ = 0;
};

// A user abort, as the log shows it.
Answer abort() {
    Answer a;
    a.kind = Answer::Kind::Abort;
    a.text = hostlib::form(Answer::Kind::Abort).keyword;
    return a;
}

// What a line of answers is, the same wherever it stands; the sources differ only in when they act on it.
struct Meaning {
    enum class Kind {
        Blank,       // nothing but blanks: Enter at a terminal, passed over in a transcript
        Comment,     // a comment alone: passed over
        Value,       // value NAME=VALUE: a device variable's value, answering no exchange
        AbortAt,     // abort-at N
        Abort,       // abort, or a alone: a user abort at the next dialog
        Answer,      // an answer in keyword form ("choice 2")
        Person,      // an answer in a person's form ("2"): its exchange's keyword goes before its words
        Unreadable,  // a line that cannot be read: `why`
    };
    Kind kind = Kind::Blank;
    Answer answer;            // Value, AbortAt, Abort, Answer; for every kind its text and place
    std::vector<Word> words;  // Person
    std::string why;          // Unreadable
    std::string read;         // the line as read, for the log
};

Meaning meaningOf(const Lines::Line& line, const hostlib::MethodScript& script) {
    using K = Meaning::Kind;
    Meaning m;
    m.answer.where = line.where;
    if (line.tooLong) {
        m.kind = K::Unreadable;
        m.why = "a line longer than " + std::to_string(Lines::kLongest) + " bytes";
        m.answer.text = m.read = "...";
        return m;
    }
    const std::string_view text = line.text;
    m.read = readable(text.substr(0, text.size() - text.ends_with('\r')));
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return m;
    m.answer.text = readable(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
    try {
        m.words = wordsOf(line.text);
        if (m.words.empty()) {
            m.kind = K::Comment;
            return m;
        }
        const Word& word = m.words.front();
        const auto keyword = word.quoted ? std::nullopt : keywordKind(word);
        if (!keyword && m.words.size() == 1 && !word.quoted && word == "a") {
            m.kind = K::Abort;
            m.answer = abort();
            m.answer.where = line.where;
            return m;
        }
        if (!keyword) {
            m.kind = K::Person;
            return m;
        }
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

// A person's line as the answer to what the exchange asks (it must ask for one): its words after the keyword
// of that answer. Throws BadAnswer.
Answer personAnswer(const Meaning& m, const Exchange& e, const hostlib::MethodScript& script) {
    std::vector<Word> words = m.words;
    words.insert(words.begin(), Word{hostlib::form(*hostlib::traits(e.kind).answer).keyword});
    Answer a = parseAnswer(words, &script);
    a.text.erase(0, a.text.find(' ') + 1);  // messages quote what was typed
    a.where = m.answer.where;
    return a;
}

// The lines of answers for a run: from a file read whole before the run (an answers file, standard input that
// is a regular file) or from standard input as the run needs them (a pipe, a terminal). Either way each line
// is what meaningOf says it is.
class Transcript {
public:
    // A file read whole; its abort-at stands from the start. Throws std::runtime_error for a file that cannot be
    // read and for a line that cannot be read.
    Transcript(int fd, const std::string& name, bool answersFile, hostlib::MethodScript& script)
        : answersFile_(answersFile) {
        Lines lines(fd, name, false);
        while (auto line = lines.next(true)) {
            Meaning m = meaningOf(*line, script);
            try {
                if (m.kind == Meaning::Kind::Unreadable) throw BadAnswer{m.why};
                if (m.kind == Meaning::Kind::AbortAt) {
                    checkAbortAt(m.answer, 1);
                    script.abortAt = std::move(m.answer);
                } else if (m.kind != Meaning::Kind::Blank && m.kind != Meaning::Kind::Comment) {
                    whole_.push_back(std::move(m));
                }
            } catch (const BadAnswer& bad) {
                throw std::runtime_error(line->where + ": " + bad.message);
            }
        }
        if (lines.error()) throw std::runtime_error("cannot read " + name + ": " + std::strerror(lines.error()));
    }

    // Standard input read as the run needs it.
    Transcript(int fd, bool terminal) : lines_(Lines(fd, "standard input", terminal)), terminal_(terminal) {}

    // The next line: with `wait` the next one at all, else only one that is there already; none at an end of
    // the input.
    std::optional<Meaning> next(bool wait, const hostlib::MethodScript& script) {
        if (!lines_) {
            if (whole_.empty()) return std::nullopt;
            Meaning m = std::move(whole_.front());
            whole_.pop_front();
            return m;
        }
        const auto line = lines_->next(wait);
        if (!line) return std::nullopt;
        return meaningOf(*line, script);
    }

    // Whether an abort-at can stand: given once, and for an exchange from `next` on.
    void checkAbortAt(const Answer& a, std::uint64_t next) {
        if (!firstAbortAt_.empty()) throw BadAnswer{"abort-at is given twice (first at " + firstAbortAt_ + ")"};
        if (a.exchange < next) throw BadAnswer{"exchange " + std::to_string(a.exchange) + " has passed"};
        firstAbortAt_ = a.where;
    }

    bool answersFile() const { return answersFile_; }
    bool terminal() const { return terminal_; }
    int error() const { return lines_ ? lines_->error() : 0; }

private:
    std::optional<Lines> lines_;  // read as the run needs them; none: read whole
    std::deque<Meaning> whole_;   // the lines of a file read whole, not yet taken (no blank lines and comments)
    bool answersFile_ = false;
    bool terminal_ = false;
    std::string firstAbortAt_;  // where abort-at was given
};

// Standard input as the run's answers: a regular file read whole, anything else as the run needs it. Throws
// std::runtime_error for input that cannot be read.
Transcript standardInput(hostlib::MethodScript& script) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0 || S_ISDIR(status.st_mode))
        throw std::runtime_error(std::string("cannot read standard input: ") +
                                 std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno));
    if (S_ISREG(status.st_mode)) return Transcript(STDIN_FILENO, "standard input", false, script);
    return Transcript(STDIN_FILENO, isatty(STDIN_FILENO) != 0);
}

// An answers file read whole. Throws std::runtime_error for a file that cannot be read and a line that cannot
// be read.
Transcript readAnswers(const std::string& path, hostlib::MethodScript& script) {
    auto unreadable = [&](int error) { return std::runtime_error("cannot read " + path + ": " + std::strerror(error)); };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw unreadable(EISDIR);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw unreadable(errno);
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    return Transcript(fd, path, true, script);
}

// The answer as the log shows it.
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
            if (a.kind == K::More && !a.status.empty() && !a.data.empty()) t += " |";
            bytes(a.data);
            return t;
        case K::Value: return a.text;
        case K::AbortAt: return t + " " + std::to_string(a.exchange);
    }
    return a.text;
}

// What the runaway guard did: "stopped after 100000 runtime calls: ...".
std::string runawayText(const hostlib::MethodScript& script) {
    std::string text = "stopped after " + hostlib::counted(static_cast<long long>(script.callLimit), "runtime call") +
                       ": a run this long is taken as a loop its answers never end";
    if (script.runaway && script.runaway->abortMethodsStopped)
        text += "; its abort methods were stopped after " +
                hostlib::counted(static_cast<long long>(script.abortCallLimit), "call") + " more";
    return text;
}

// --- the run log -----------------------------------------------------------------------------------------

// Why a line does not answer an exchange of that kind: "asks for a choice; the line gives "reply 0"".
std::string refusal(ExchangeKind kind, const std::string& line, const hostlib::Misfit& why) {
    return std::string(hostlib::traits(kind).asks) + "; the line gives \"" + line + "\"" +
           (why.kind == hostlib::Misfit::Kind::Unfit ? ": " + why.reason : "");
}

// A local's value in the locals table: as traced, with the elements of an integer array and the text of a
// character array.
std::string localValue(const VARIANT& v) {
    if (v.vt == (VT_ARRAY | VT_I4) && v.parray) {
        std::string s = "[";
        for (ULONG i = 0; i < v.parray->count; ++i)
            s += (i ? ", " : "") + std::to_string(static_cast<const LONG*>(v.parray->data)[i]);
        return s + "]";
    }
    const auto* chars = v.vt == VT_DISPATCH ? hostlib::hostCast<hostlib::DDCharArray>(v.pdispVal) : nullptr;
    if (!chars) return hostlib::fmt(v);
    const std::u16string& t = chars->text();
    if (std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u' ' || c == u'\r' || c == u'\n'; }))
        return hostlib::fmt(v) + " " + hostlib::fmt(toUtf8(t));
    std::string bytes;  // a status array
    for (char16_t c : t) bytes += (bytes.empty() ? "" : ", ") + std::to_string(c & 0xFF);
    return hostlib::fmt(v) + " [" + bytes + "]";
}

bool isRuntimeMember(std::string_view line, std::string_view member) {
    if (!line.starts_with("DDMethodRuntime#")) return false;
    const auto dot = line.find('.');
    return dot != std::string_view::npos && line.substr(dot + 1).starts_with(member) &&
           line.substr(dot + 1 + member.size()).starts_with("(");
}

// Writes the run as it goes: each exchange numbered with its texts as the user sees them and the answer
// it took, and the runtime's other calls as traced (with --verbose every host call, the locals tables and
// the abort-method lists). At a terminal it asks the person for the answers.
class RunLog final : public hostlib::Console {
public:
    // `person`: the lines of the answers (null: none), a person's at a terminal; `seen`: where the person sees
    // the dialogs and questions when not in the log (null: the log).
    RunLog(std::ostream& out, const hostlib::HostPromptResolver& variables, std::u16string language, bool verbose,
           Transcript* person, std::ostream* seen)
        : out_(out), variables_(variables), language_(std::move(language)), verbose_(verbose), person_(person),
          seen_(seen ? *seen : out), terminal_(person && person->terminal()),
          questions_(person && !person->answersFile()) {}

    void runBegins(const hostlib::ScriptedRuntime& runtime) override {
        flush(false);
        out_ << "run " << runtime.record().method << "\n";
    }

    // The exchange goes to the log, and to the person where the person does not see the log. The log is
    // written out at each exchange, so that one that cannot be written ends the run there.
    void exchange(const Exchange& e) override {
        flush(false);
        std::ostringstream shown;
        show(shown, e);
        out_ << shown.str() << std::flush;
        if (&seen_ != &out_) seen_ << shown.str() << std::flush;
    }

    std::optional<Answer> ask(const Exchange& e) override {
        if (lostLog()) return hostlib::traits(e.kind).dialog ? std::optional<Answer>(abort()) : std::nullopt;
        return person_ ? converse(e) : std::nullopt;
    }

    // At a terminal, acknowledgements and messages wait for Enter (a delay is not waited). A transcript's abort
    // line waiting for its exchange answers them, and a line that cannot be read stops the run at them.
    Reading pause(const Exchange& e) override {
        if (lostLog()) return {.abort = abort()};
        if (!person_) return {};
        if (!terminal_) {
            if (broken_) return {.abort = brokenAnswer()};
            if (held_ && held_->kind == Meaning::Kind::Abort) return {.abort = std::exchange(held_, std::nullopt)->answer};
            return {};
        }
        if (e.kind == ExchangeKind::Delay || inputEnded_) return {};
        if (auto a = converse(e)) return {.abort = std::move(a)};
        return {};
    }

    // After each answer a transcript's lines that are there already take effect, after the answer's own effect.
    void answered(const Exchange& /*e*/, const Answer* a) override {
        if (!a) {
            out_ << "    -> no answer (" << (questions_ ? "input ended" : "the answers ran out") << "): the user aborts\n";
        } else {
            out_ << "    -> " << answerText(*a);
            if (!a->where.empty()) out_ << "  (" << a->where << ")";
            out_ << "\n";
        }
        readAheadDue_ = true;
    }

    // Before the first exchange and after each answer: a transcript's lines there already that answer no
    // exchange take effect, up to one that waits for its exchange.
    void settle(hostlib::ScriptedRuntime& runtime) override {
        if (!readAheadDue_ || !person_ || terminal_ || runtime.script().mismatch) return;
        readAheadDue_ = false;
        hostlib::MethodScript& script = runtime.script();
        while (!held_ && !broken_ && out_) {
            auto m = person_->next(false, script);
            if (!m) return;
            switch (m->kind) {
                case Meaning::Kind::Blank:
                case Meaning::Kind::Comment: break;
                case Meaning::Kind::Value: setValue(m->answer, script); break;
                case Meaning::Kind::AbortAt:
                    if (standAbortAt(*m, script, script.exchanges + 1, nullptr) == Stands::Refused) return;
                    break;
                case Meaning::Kind::Unreadable: broken_ = std::move(m); return;
                default: held_ = std::move(m); return;
            }
        }
    }

    // The line that stopped the run because it cannot be read: its place and why.
    std::optional<std::string> broken() const {
        if (!broken_) return std::nullopt;
        return broken_->answer.where + ": " + broken_->why;
    }

    // The error for the first line that was there when the run ended and answered nothing: the line waiting for
    // its exchange, then the lines there still (but for empty lines and comments), then an abort-at that never
    // stood. A line that cannot be read says why.
    std::optional<std::string> leftOver(const hostlib::MethodScript& script) {
        const auto nothing = [&](const Answer& a) {
            return a.where + ": \"" + a.text + "\" answers nothing: the run ended after " +
                   hostlib::counted(static_cast<long long>(script.exchanges), "exchange");
        };
        for (auto m = std::exchange(held_, std::nullopt); m || (m = person_->next(false, script)); m.reset()) {
            if (m->kind == Meaning::Kind::Blank || m->kind == Meaning::Kind::Comment) continue;
            if (m->kind == Meaning::Kind::Unreadable) return m->answer.where + ": " + m->why;
            return nothing(m->answer);
        }
        if (script.abortAt && !script.abortAt->onward) return nothing(*script.abortAt);
        return std::nullopt;
    }

    // The run's end line, after what the run did (an aborted run ends after its abort methods); the method's
    // own run (the first) ends with its body, in finish().
    void runEnds(const hostlib::ScriptedRuntime& runtime) override {
        if (runtime.run() != 0) end(runtime.script(), runtime.run());
    }

    void valueSet(const Answer& value) override {
        flush(false);
        out_ << "    " << value.text;
        if (!value.where.empty()) out_ << "  (" << value.where << ")";
        out_ << "\n";
    }

    void localsTable(const hostlib::ScriptedRuntime& runtime) override {
        if (!verbose_) return;
        std::vector<std::string> lines;
        ICollection* table = runtime.locals();
        LONG count = 0;
        if (table && SUCCEEDED(table->get_Count(&count)))
            for (LONG i = 1; i <= count; ++i) {
                Bstr key;
                Variant index = Variant::i4(i);
                Variant value;
                if (SUCCEEDED(table->KeyAt(i, &key)) && SUCCEEDED(table->Item(index.get(), &value)))
                    lines.push_back("    " + key.utf8() + " = " + localValue(value.raw()));
            }
        if (lines.empty()) lines.push_back("    (no locals)");
        note(std::move(lines));
    }

    // The read's line shows that its 0 is no value, as a dialog's placeholder does.
    void readWithoutValue(const std::string& variable) override {
        const auto& trace = hostlib::Instruments::get().trace();
        if (!trace.empty()) marks_[trace.size() - 1] = "  <" + variable + ": no value>";
    }

    // Where the runaway guard trips (and where its abort methods go beyond their bound), before the call.
    void runawayStopped(const hostlib::ScriptedRuntime& runtime) override {
        flush(false);
        const std::string line = "    " + runawayText(runtime.script());
        out_ << line << "\n";
        if (&seen_ != &out_) seen_ << line << "\n";
    }

    void abortMethodsRead(const hostlib::ScriptedRuntime& runtime) override {
        if (!verbose_) return;
        std::string list;
        for (const auto& name : runtime.record().abortMethods) list += (list.empty() ? "" : ", ") + toUtf8(name);
        note({"    abort methods: " + (list.empty() ? std::string("(none)") : list)});
    }

    // Writes what the trace holds beyond what was written, and the end of each run not ended yet: the method's
    // own run ends last, when its body returns, failed when the body failed.
    void finish(const hostlib::MethodScript& script, bool bodyFailed) {
        flush(true);
        for (std::size_t run = 0; run < script.runs.size(); ++run) end(script, run, run == 0 && bodyFailed);
    }

    // The text of an exchange as the log showed it (the chosen language segment, filled); empty for one
    // without text.
    std::string shown(const Exchange& e) const {
        const auto it = texts_.find(e.number);
        return it == texts_.end() ? std::string() : it->second;
    }

private:
    // The exchange with its texts filled; with --verbose also a text as passed where the filling changed it.
    void show(std::ostream& out, const Exchange& e) {
        out << "[" << e.number << "] " << hostlib::title(e);
        const std::u16string segment = hostlib::languageText(e.text, language_);
        const std::string text = statusDisplay(e.kind) ? said(e) : filled(segment, e);
        if (!text.empty()) out << ": " << indented(text, "    ");
        out << "\n";
        if (verbose_ && !statusDisplay(e.kind) && text != toUtf8(segment)) out << "    as passed: " << indented(toUtf8(segment), "    ") << "\n";
        if (!text.empty()) texts_.insert_or_assign(e.number, text);
        if (hostlib::traits(e.kind).answer == Answer::Kind::Edit) showEdit(out, e);
        if (e.kind != ExchangeKind::SelectFromList) return;
        const std::u16string options = hostlib::languageText(e.options, language_);
        std::size_t start = 0;
        for (int i = 0; start <= options.size(); ++i) {
            const std::size_t end = std::min(options.find(u';', start), options.size());
            const std::u16string option = options.substr(start, end - start);
            const std::string shownOption = filled(option, e);
            out << "      " << i << ") " << shownOption << "\n";
            if (verbose_ && shownOption != toUtf8(option)) out << "         as passed: " << toUtf8(option) << "\n";
            start = end + 1;
        }
    }

    // Takes lines until one answers the exchange: its answer, an Abort answer for a user abort, or none when
    // the input has ended (or, at a dialog that needs no answer, for Enter). A value line takes effect at once
    // and abort-at stands; the lines go on. In a transcript a line that does not fit is returned with its place
    // and stops the run; at a terminal it is refused with the reason and the question comes again, an abort-at
    // is a wish, and the first end of the input is a user abort as `a` is (a second one ends it).
    std::optional<Answer> converse(const Exchange& e) {
        if (!e.runtime) return std::nullopt;
        const hostlib::ExchangeTraits& traits = hostlib::traits(e.kind);
        const bool needed = traits.answer.has_value();
        const bool edit = traits.answer == Answer::Kind::Edit;
        hostlib::MethodScript& script = e.runtime->script();
        for (;;) {
            if (broken_) return brokenAnswer();
            if (questions_) seen_ << "    " << (needed ? traits.question : "Enter to go on, a to abort") << ": " << std::flush;
            std::optional<Meaning> m = std::exchange(held_, std::nullopt);
            if (!m && !inputEnded_) m = person_->next(true, script);
            if (!m) {
                if (questions_) seen_ << "\n";
                if (!terminal_ || inputEnded_ || person_->error() || ++ends_ > 1) {
                    inputEnded_ = true;
                    return std::nullopt;
                }
                m = Meaning{.kind = Meaning::Kind::Abort, .answer = abort()};
            } else if (questions_ && !terminal_) {
                out_ << m->read << "\n";  // the log shows the line as read
            }
            try {
                Answer a = m->answer;
                switch (m->kind) {
                    case Meaning::Kind::Blank:
                        if (!terminal_) continue;
                        if (!needed) return std::nullopt;  // Enter goes on
                        if (!edit) {
                            a = personAnswer(*m, e, script);  // refused: it takes something
                            break;
                        }
                        a.kind = Answer::Kind::Keep;
                        a.text = hostlib::form(Answer::Kind::Keep).keyword;
                        break;
                    case Meaning::Kind::Comment: continue;
                    case Meaning::Kind::Unreadable:
                        if (!terminal_) {
                            broken_ = std::move(m);
                            return brokenAnswer();
                        }
                        throw BadAnswer{m->why};
                    case Meaning::Kind::Value:
                        setValue(a, script);
                        if (terminal_ && edit) showEdit(seen_, fresh(e, script), true);
                        continue;
                    case Meaning::Kind::AbortAt: {
                        const Stands stands = standAbortAt(*m, script, e.number, &e);
                        if (stands == Stands::Refused && !terminal_) return brokenAnswer();
                        if (stands != Stands::Now) continue;
                        a.kind = Answer::Kind::Abort;  // here and now
                        break;
                    }
                    case Meaning::Kind::Abort:
                    case Meaning::Kind::Answer: break;
                    case Meaning::Kind::Person:
                        if (!needed)
                            throw BadAnswer{"exchange " + std::to_string(e.number) + " " + traits.asks +
                                            ": Enter goes on, a aborts"};
                        a = personAnswer(*m, e, script);
                        break;
                }
                const auto why = hostlib::misfit(a, e);
                // The log shows an answer from standard input that fits under its line, without the place.
                if (terminal_ || (!why && questions_)) a.where.clear();
                if (!why || !terminal_) return a;  // in a transcript one that does not fit stops the run
                throw BadAnswer{"exchange " + std::to_string(e.number) + " " + refusal(e.kind, a.text, *why)};
            } catch (const BadAnswer& bad) {
                if (terminal_) {
                    seen_ << "    " << bad.message << "\n";
                    continue;
                }
                return unreadable(*m, bad.message);  // what the line gives here cannot be read: the run stops
            }
        }
    }

    // A value line takes effect at once.
    void setValue(Answer value, hostlib::MethodScript& script) {
        if (terminal_) value.where.clear();
        script.values.insert_or_assign(value.name, value.assigned);
        valueSet(value);
    }

    // Where an abort-at read at exchange `next` (`met`, or before it comes: null) stands: Now at that exchange,
    // else Later, at its own exchange in a transcript and as a wish at a terminal (at the first dialog from its
    // exchange on, replacing an earlier one); Refused for one that cannot stand, refused at a terminal and in a
    // transcript the line that stops the run.
    enum class Stands { Refused, Later, Now };
    Stands standAbortAt(Meaning& m, hostlib::MethodScript& script, std::uint64_t next, const Exchange* met) {
        Answer a = m.answer;
        try {
            if (!terminal_) person_->checkAbortAt(a, next);
            else if (a.exchange < next) throw BadAnswer{"exchange " + std::to_string(a.exchange) + " has passed"};
        } catch (const BadAnswer& bad) {
            if (terminal_) {
                seen_ << "    " << bad.message << "\n";
            } else {
                m.kind = Meaning::Kind::Unreadable;
                m.why = bad.message;
                broken_ = std::move(m);
            }
            return Stands::Refused;
        }
        a.onward = terminal_;
        if (met && a.exchange == next && (!a.onward || hostlib::traits(met->kind).dialog)) return Stands::Now;
        if (terminal_) {
            a.where.clear();
            seen_ << "    the user aborts at the first dialog from exchange " << a.exchange << " on\n";
        }
        script.abortAt = std::move(a);
        return Stands::Later;
    }

    // An edit's exchange with the value as it stands now.
    static Exchange fresh(const Exchange& e, const hostlib::MethodScript& script) {
        Exchange now = e;
        if (const auto it = script.values.find(e.variable); !e.variable.empty() && it != script.values.end())
            now.current = it->second;
        return now;
    }

    // The answer of a line that cannot be read, for `why`: it stops the run at the exchange that meets it.
    static Answer unreadable(const Meaning& m, const std::string& why) {
        Answer a;
        a.unreadable = why;
        a.text = m.answer.text;
        a.where = m.answer.where;
        return a;
    }

    // The answer of the line that cannot be read, which stops the run at the exchange that meets it.
    Answer brokenAnswer() const { return unreadable(*broken_, broken_->why); }

    // Whether the log turned out not to be written (the disk is full, the reader is gone): the exchange that
    // finds it is a user abort, once (a command there is not sent), and the run goes on to its abort methods.
    bool lostLog() {
        if (out_ || logLost_) return false;
        logLost_ = true;
        return true;
    }

    // One language segment with its placeholders filled from the exchange's identifiers, the run's last
    // locals table and the run's current values.
    std::string filled(std::u16string_view segment, const Exchange& e) const {
        // The identifier argument as the method passed it: an integer array, here read only.
        SAFEARRAY ids{VT_I4, 0, static_cast<ULONG>(e.ids.size()), const_cast<LONG*>(e.ids.data())};
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_ARRAY | VT_I4;
        argument.parray = &ids;
        const hostlib::PromptContext context{.ids = e.ids.empty() ? nullptr : &argument,
                                             .locals = e.runtime ? e.runtime->locals() : nullptr,
                                             .resolver = &variables_,
                                             .language = language_};
        return toUtf8(hostlib::fillPrompt(segment, context));
    }

    static bool statusDisplay(ExchangeKind kind) {
        return kind == ExchangeKind::DisplayResponseStatus || kind == ExchangeKind::DisplayXmtrStatus;
    }

    // What the package says of a response code (its command's text and type) or of status bits (their
    // descriptions), in the run's language.
    std::string said(const Exchange& e) const {
        if (e.kind == ExchangeKind::DisplayResponseStatus) {
            if (e.notSent)
                return "no response code: the command was not sent (exchange " + std::to_string(e.notSent) +
                       " had no answer)";
            const auto meaning = variables_.responseCode(e.command, e.code);
            if (!meaning) return "not among the response codes of command " + std::to_string(e.command);
            std::string t = toUtf8(hostlib::languageText(meaning->description, language_));
            if (meaning->type) t += " (" + words(hostlib::responseTypeName(*meaning->type)) + ")";
            return t;
        }
        std::string t;
        for (const auto& bit : variables_.bits(e.variable, e.code & 0xFFFF)) {
            char mask[16];
            std::snprintf(mask, sizeof mask, "0x%02X", static_cast<unsigned>(bit.mask));
            t += (t.empty() ? "" : "; ") + (bit.description ? toUtf8(hostlib::languageText(*bit.description, language_))
                                                            : std::string(mask) + ": no description");
        }
        return t;
    }

    // "ModeError" as "mode error".
    static std::string words(const std::string& name) {
        std::string out;
        for (char c : name) {
            if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return out;
    }

    // What an edit edits: the value as it stands and (but with `nowOnly`) what it takes, an enumeration's values
    // or a bit enumeration's bits with their texts one a line.
    void showEdit(std::ostream& out, const Exchange& e, bool nowOnly = false) const {
        using F = hostlib::ValueType::Form;
        const hostlib::ValueType& type = e.type;
        out << "    now: " << hostlib::showHeld(type, e.current.raw(), language_, &variables_) << "\n";
        if (nowOnly) return;
        const bool listed = (type.form == F::OneOf || type.form == F::Bits) &&
                            std::any_of(type.values.begin(), type.values.end(), [](const auto& v) { return !v.text.empty(); });
        if (!listed) {
            out << "    takes " << hostlib::takes(type) << "\n";
            return;
        }
        out << "    takes " << (type.form == F::OneOf ? "one of" : "a combination of") << " (" << type.name << "):\n";
        for (const auto& v : type.values)
            out << "      " << hostlib::valueKey(type, v.value) << ": " << toUtf8(hostlib::languageText(v.text, language_)) << "\n";
    }

    static std::string indented(const std::string& text, const std::string& indent) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
            if (text[i] == '\n') out += indent;
        }
        return out;
    }

    // Whether a traced call shows in the log without --verbose: the runtime's calls, but for the exchanges
    // (shown numbered) and the frame's own calls around them.
    static bool plainLine(std::string_view line) {
        if (!line.starts_with("DDMethodRuntime#")) return false;
        for (auto k = ExchangeKind::Acknowledge; k <= ExchangeKind::GetMoreStatus; k = ExchangeKind(static_cast<int>(k) + 1))
            if (isRuntimeMember(line, hostlib::traits(k).member)) return false;
        for (const char* member : {"SetLocals", "get_Aborted", "get_AbortMethods"})
            if (isRuntimeMember(line, member)) return false;
        return true;
    }

    // The end line of a run, once: ended, aborted, failed (at a runtime call, or with its body), or stopped at
    // an answer that does not fit (after which every call fails).
    void end(const hostlib::MethodScript& script, std::size_t run, bool bodyFailed = false) {
        if (ended_.size() <= run) ended_.resize(run + 1);
        if (ended_[run]) return;
        ended_[run] = true;
        const bool stopped = script.mismatch && script.mismatch->exchange.run == run;
        const auto& record = script.runs[run];
        const bool failed = record.failure || (bodyFailed && !script.mismatch);
        const std::string line = "run " + record.method +
                                 (stopped ? ": stopped" : failed ? ": failed" : record.aborted ? ": aborted" : ": ended");
        note({line});
        if (&seen_ != &out_) seen_ << line << "\n";
    }

    // Lines to write after the trace line of the call under way.
    void note(std::vector<std::string> lines) {
        const auto& trace = hostlib::Instruments::get().trace();
        if (written_ >= trace.size()) {  // no trace, or all of it written
            for (const auto& l : lines) out_ << l << "\n";
            return;
        }
        auto& n = notes_[trace.size() - 1];
        n.insert(n.end(), lines.begin(), lines.end());
    }

    // Writes the trace lines not yet written; without `all`, not the last one (the call under way, whose
    // result is still to come).
    void flush(bool all) {
        const auto& trace = hostlib::Instruments::get().trace();
        const std::size_t end = all || trace.empty() ? trace.size() : trace.size() - 1;
        for (; written_ < end; ++written_) {
            const auto mark = marks_.extract(written_);
            if (verbose_ || plainLine(trace[written_])) out_ << trace[written_] << (mark ? mark.mapped() : "") << "\n";
            if (auto n = notes_.find(written_); n != notes_.end()) {
                for (const auto& l : n->second) out_ << l << "\n";
                notes_.erase(n);
            }
        }
    }

    std::ostream& out_;
    const hostlib::HostPromptResolver& variables_;
    std::u16string language_;
    bool verbose_;
    Transcript* person_;
    std::ostream& seen_;
    bool terminal_;  // the person types at a terminal, which shows what is typed
    bool questions_;  // the questions show, and the lines of a transcript under them: standard input
    std::optional<Meaning> held_;    // a transcript's line read, waiting for its exchange (an answer, an abort)
    std::optional<Meaning> broken_;  // a transcript's line that cannot be read: the run stops at it
    bool readAheadDue_ = true;       // before the first exchange and after each answer
    bool inputEnded_ = false;        // the input has ended for good
    int ends_ = 0;                   // the ends of the input at a terminal
    bool logLost_ = false;           // the log could not be written, and the run was aborted for it
    std::vector<bool> ended_;  // by run: its end is written
    std::size_t written_ = 0;
    std::map<std::size_t, std::vector<std::string>> notes_;
    std::map<std::size_t, std::string> marks_;  // added to the end of a trace line
    std::map<std::uint64_t, std::string> texts_;  // the texts shown, by exchange number
};

// "exchange 4, SelectFromList: Choose ..." for messages.
std::string describe(const Exchange& e, const RunLog& log) {
    std::string text = log.shown(e);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return "exchange " + std::to_string(e.number) + ", " + hostlib::title(e) + (text.empty() ? "" : " \"" + text + "\"");
}

}  // namespace

std::string answersUsage() {
    std::vector<std::string> pieces{"answers file, one per exchange in the order the method meets them:"};
    bool anywhere = false;
    for (const auto& f : hostlib::answerForms()) {
        if (f.exchangeless) continue;
        pieces.push_back(std::string(f.keyword) + (*f.follows ? " " : "") + f.follows + " |");
    }
    pieces.back().replace(pieces.back().size() - 2, 2, ";");
    for (const auto& f : hostlib::answerForms()) {
        if (!f.exchangeless) continue;
        pieces.push_back((anywhere ? "" : "anywhere: ") + std::string(f.keyword) + (*f.follows ? " " : "") + f.follows + ",");
        anywhere = true;
    }
    pieces.back().pop_back();
    pieces.push_back("(N: the exchange number of the run log)");
    std::string text, line;
    for (const auto& piece : pieces) {
        if (!line.empty() && line.size() + 1 + piece.size() > 100) {
            text += line + "\n";
            line = " ";
        }
        line += (line.empty() ? "" : " ") + piece;
    }
    return text + line + "\n";
}

void runMethod(hostlib::Host& host, hostlib::ItemCore& method, const RunOptions& options) {
    hostlib::MethodScript script;
    // Identifiers by registration order; the host's current values, for the runtime's variable reads.
    script.varIds = hostlib::registrationIds(host);
    for (const auto& [name, id] : script.varIds) script.values.insert_or_assign(name, host.value(name));
    script.language = options.language;
    // Prompts show the run's values as they stand when shown. The variables' attributes are computed now,
    // before the trace starts, so that showing a prompt makes no package call inside the run; their types
    // check the edits and the value lines.
    hostlib::HostPromptResolver variables(host, script.varIds, [&script](std::string_view name) {
        const auto it = script.values.find(name);
        return it == script.values.end() ? Variant() : it->second;
    });
    variables.computeAll();
    script.types = hostlib::valueTypes(host);
    const bool fromFile = !options.answers.empty();
    Transcript transcript = fromFile ? readAnswers(options.answers, script) : standardInput(script);
    const bool terminal = transcript.terminal();
    // A person at the terminal whose standard output goes elsewhere sees the dialogs on standard error.
    const bool logElsewhere = terminal && !isatty(STDOUT_FILENO);
    RunLog log(std::cout, variables, options.language, options.verbose, &transcript, logElsewhere ? &std::cerr : nullptr);
    script.console = &log;
    host.setMethodRuntimeProvider(
        [&](IDDItem* i, BSTR* n, IDispatch** o) { return hostlib::createScriptedRuntime(script, i, n, o); });

    auto& in = hostlib::Instruments::get();
    in.clearTrace();
    in.setTracing(true);
    Bstr name{std::u16string_view(method.name())};
    BSTR nameArg = name.get();
    IDDItem* obj = method.itemFace();
    VARIANT_BOOL inAbort = VARIANT_FALSE;
    const HRESULT hr =
        host.dataModel()->ExecuteMethodBody(host.kernel(), host.componentModel(), &nameArg, &obj, &inAbort);
    log.finish(script, FAILED(hr));
    script.console = nullptr;
    in.setTracing(false);
    in.clearTrace();
    host.setMethodRuntimeProvider({});
    std::cout.flush();  // the log stands before any error line
    if (!std::cout) return;  // the log was lost, and the run ended for it: the caller names the cause

    if (const auto broken = log.broken()) throw std::runtime_error(*broken);
    if (const auto& m = script.mismatch) {
        const std::string where = m->answer.where.empty() ? "" : m->answer.where + ": ";
        throw std::runtime_error(where + describe(m->exchange, log) + ", " + refusal(m->exchange.kind, m->answer.text, m->misfit));
    }
    if (script.runaway) throw std::runtime_error(runawayText(script));
    if (const int error = transcript.error())
        throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(error));
    if (!script.unanswered.empty())
        throw std::runtime_error(describe(script.unanswered.front(), log) + " had no answer (" +
                                 (fromFile ? "the answers in " + options.answers + " ran out" : "standard input ended") +
                                 "): the run stopped as a user abort");
    for (const auto& run : script.runs)
        if (const auto& f = run.failure)
            throw std::runtime_error("running " + run.method + " failed: " + f->call + " answered " + hresultName(f->code) +
                                     ": " + f->why);
    if (FAILED(hr)) throw std::runtime_error("running " + toUtf8(method.name()) + " failed: " + hresultName(hr));
    // A transcript's lines there when the run ended answer nothing, and an abort-at still there never stood; at
    // a terminal an abort-at is a wish.
    if (terminal) return;
    if (const auto left = log.leftOver(script)) throw std::runtime_error(*left);
}

}  // namespace ddhost
