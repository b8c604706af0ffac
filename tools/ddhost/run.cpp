#include "tools/ddhost/run.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

namespace ddhost {

namespace {

using hostlib::Answer;
using hostlib::Exchange;
using hostlib::ExchangeKind;

// --- numbers and answers ------------------------------------------------------------------------------

// An answer that cannot be read; the reader adds where it stands.
struct BadAnswer {
    std::string message;
};

bool takeSign(std::string_view& t) {
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    return negative;
}

// An optional sign, then decimal digits or 0x and hexadecimal digits, and nothing after.
std::optional<long long> wholeNumber(std::string_view t) {
    const bool negative = takeSign(t);
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v > LLONG_MAX) return std::nullopt;
    return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

// A whole number, or an optional sign and a decimal with a fraction or an exponent ("4.5", "-1e-3").
std::optional<double> realNumber(std::string_view t) {
    if (auto whole = wholeNumber(t)) return static_cast<double>(*whole);
    const bool negative = takeSign(t);
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

long long whole(const std::string& token, long long low, long long high) {
    const auto v = wholeNumber(token);
    if (!v) throw BadAnswer{"not a whole number: " + token};
    if (*v < low || *v > high)
        throw BadAnswer{"out of range: " + token + " (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
    return *v;
}

std::string realText(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// An answer from its words: the keyword, then its arguments. `variables`: the names a value line may set.
Answer parseAnswer(const std::vector<std::string>& words, const std::map<std::string, Variant, std::less<>>& variables) {
    using K = Answer::Kind;
    const std::string& word = words.front();
    const std::size_t args = words.size() - 1;
    Answer a;
    auto bytes = [&](std::size_t from) {
        std::vector<BYTE> out;
        for (std::size_t i = from; i < words.size(); ++i) out.push_back(static_cast<BYTE>(whole(words[i], 0, 255)));
        return out;
    };
    if (word == "choice") {
        if (args != 1) throw BadAnswer{"choice takes one number: the option, counted from 0"};
        a.kind = K::Choice;
        a.choice = static_cast<LONG>(whole(words[1], 0, INT32_MAX));
    } else if (word == "edit") {
        if (args != 1) throw BadAnswer{"edit takes one value"};
        a.kind = K::Edit;
        a.value = realNumber(words[1]);
        if (!a.value) throw BadAnswer{"not a number: " + words[1]};
    } else if (word == "reject" || word == "abort") {
        if (args != 0) throw BadAnswer{word + " takes nothing"};
        a.kind = word == "reject" ? K::Reject : K::Abort;
    } else if (word == "reply" || word == "more") {
        if (args == 0) throw BadAnswer{word + " takes a response code and then " + (word == "reply" ? "status" : "data") + " bytes"};
        a.kind = word == "reply" ? K::Reply : K::More;
        a.code = static_cast<BYTE>(whole(words[1], 0, 255));
        (word == "reply" ? a.status : a.data) = bytes(2);
    } else if (word == "value") {
        const auto eq = args == 1 ? words[1].find('=') : std::string::npos;
        if (eq == std::string::npos || eq == 0) throw BadAnswer{"value takes NAME=VALUE"};
        a.kind = K::Value;
        a.name = words[1].substr(0, eq);
        if (!variables.contains(a.name)) throw BadAnswer{"no variable named " + a.name};
        a.assigned = parseValue(words[1].substr(eq + 1));
    } else if (word == "abort-at") {
        if (args != 1) throw BadAnswer{"abort-at takes one exchange number"};
        a.kind = K::Abort;
        a.exchange = static_cast<std::uint64_t>(whole(words[1], 1, LLONG_MAX));
    } else {
        throw BadAnswer{"unknown answer " + word + " (choice, edit, reject, reply, more, value, abort, abort-at)"};
    }
    for (const auto& w : words) a.text += (a.text.empty() ? "" : " ") + w;
    return a;
}

// The words of a line up to a word that begins with '#'.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w && w[0] != '#';) words.push_back(w);
    return words;
}

void readAnswers(const std::string& path, hostlib::MethodScript& script) {
    auto unreadable = [&](int error) { return std::runtime_error("cannot read " + path + ": " + std::strerror(error)); };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw unreadable(EISDIR);
    errno = 0;
    std::ifstream file(path);
    if (!file.is_open()) throw unreadable(errno ? errno : EIO);
    std::string line;
    for (int n = 1; std::getline(file, line); ++n) {
        if (n == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a UTF-8 byte-order mark
        const auto words = wordsOf(line);
        if (words.empty()) continue;
        const std::string where = path + ":" + std::to_string(n);
        try {
            Answer a = parseAnswer(words, script.values);
            a.where = where;
            if (a.kind == Answer::Kind::Abort && a.exchange != 0) {
                if (script.abortAt) throw BadAnswer{"abort-at is given twice (first at " + script.abortAt->where + ")"};
                script.abortAt = std::move(a);
            } else {
                script.transcript.push_back(std::move(a));
            }
        } catch (const BadAnswer& bad) {
            throw std::runtime_error(where + ": " + bad.message);
        }
    }
    if (file.bad()) throw unreadable(errno ? errno : EIO);
}

// The answer as the log shows it.
std::string answerText(const Answer& a) {
    using K = Answer::Kind;
    std::string t;
    auto bytes = [&](const std::vector<BYTE>& v) {
        for (BYTE b : v) t += " " + std::to_string(b);
    };
    switch (a.kind) {
        case K::Choice: return "choice " + std::to_string(a.choice);
        case K::Edit: return a.value ? "edit " + realText(*a.value) : "edit (the value as it stands)";
        case K::Reject: return "reject";
        case K::Reply:
        case K::More:
            t = (a.kind == K::Reply ? "reply " : "more ") + std::to_string(a.code);
            bytes(a.status);
            if (a.kind == K::More && !a.status.empty() && !a.data.empty()) t += " |";
            bytes(a.data);
            return t;
        case K::Value: return a.text;
        case K::Abort: return a.exchange ? "abort-at " + std::to_string(a.exchange) : "abort";
    }
    return a.text;
}

// --- the run log -----------------------------------------------------------------------------------------

std::string asks(ExchangeKind kind) {
    switch (kind) {
        case ExchangeKind::SelectFromList: return "asks for a choice";
        case ExchangeKind::GetDevVarValue:
        case ExchangeKind::GetLocalVarValue: return "asks for an edit or a reject";
        case ExchangeKind::Send:
        case ExchangeKind::SendCommand: return "waits for the device's reply";
        case ExchangeKind::GetMoreStatus: return "waits for the device's more status";
        default: return "shows a dialog";
    }
}

// Why a line does not answer an exchange of that kind: "asks for a choice; the line gives "reply 0"".
std::string refusal(ExchangeKind kind, const std::string& line, const std::string& reason) {
    return asks(kind) + "; the line gives \"" + line + "\"" + (reason.empty() ? "" : ": " + reason);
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
    // `person`: where a person's answers come from (null: none); `seen`: where the person sees the dialogs and
    // questions when not in the log (null: the log).
    RunLog(std::ostream& out, const hostlib::HostPromptResolver& variables, std::u16string language, bool verbose,
           std::istream* person, std::ostream* seen)
        : out_(out), variables_(variables), language_(std::move(language)), verbose_(verbose), person_(person),
          seen_(seen ? *seen : out), terminal_(person == &std::cin && isatty(STDIN_FILENO)) {}

    void runBegins(const hostlib::ScriptedRuntime& runtime) override {
        flush(false);
        out_ << "run " << runtime.record().method << "\n";
    }

    // The exchange goes to the log, and to the person where the person does not see the log.
    void exchange(const Exchange& e) override {
        flush(false);
        std::ostringstream shown;
        show(shown, e);
        out_ << shown.str();
        if (&seen_ != &out_) seen_ << shown.str() << std::flush;
    }

    std::optional<Answer> ask(const Exchange& e) override { return person_ ? converse(e) : std::nullopt; }

    // At a terminal, acknowledgements and messages wait for Enter (a delay is not waited).
    std::optional<Answer> pause(const Exchange& e) override {
        if (!terminal_ || e.kind == ExchangeKind::Delay) return std::nullopt;
        return converse(e);
    }

    void answered(const Exchange& /*e*/, const Answer* a) override {
        if (!a) {
            out_ << "    -> no answer (" << (person_ ? "input ended" : "the answers ran out")
                 << "): the user aborts\n";
            return;
        }
        out_ << "    -> " << answerText(*a);
        if (!a->where.empty()) out_ << "  (" << a->where << ")";
        out_ << "\n";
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

    void abortMethodsRead(const hostlib::ScriptedRuntime& runtime) override {
        if (!verbose_) return;
        std::string list;
        for (const auto& name : runtime.record().abortMethods) list += (list.empty() ? "" : ", ") + toUtf8(name);
        note({"    abort methods: " + (list.empty() ? std::string("(none)") : list)});
    }

    // Writes what the trace holds beyond what was written.
    void finish() { flush(true); }

    // The text of an exchange as the log showed it (the chosen language segment, filled); empty for one
    // without text.
    std::string shown(const Exchange& e) const {
        const auto it = texts_.find(e.number);
        return it == texts_.end() ? std::string() : it->second;
    }

    // What the exchange is: its member and what it names ("Send 40", "GetDevVarValue loopCurrent").
    static std::string title(const Exchange& e) {
        std::string t = hostlib::memberName(e.kind);
        switch (e.kind) {
            case ExchangeKind::Send:
            case ExchangeKind::SendCommand: return t + " " + std::to_string(e.command);
            case ExchangeKind::GetDevVarValue: return t + " " + e.variable;
            case ExchangeKind::Delay: return t + " " + std::to_string(e.seconds) + " s";
            case ExchangeKind::DisplayResponseStatus:
                return t + " command " + std::to_string(e.command) + ", response code " + std::to_string(e.code);
            case ExchangeKind::DisplayXmtrStatus: return t + " " + e.variable + ", bits " + std::to_string(e.code);
            default: return t;
        }
    }

private:
    // The exchange with its texts filled; with --verbose also a text as passed where the filling changed it.
    void show(std::ostream& out, const Exchange& e) {
        out << "[" << e.number << "] " << title(e);
        const std::u16string segment = hostlib::languageText(e.text, language_);
        const std::string text = statusDisplay(e.kind) ? said(e) : filled(segment, e);
        if (!text.empty()) out << ": " << indented(text, "    ");
        out << "\n";
        if (verbose_ && !statusDisplay(e.kind) && text != toUtf8(segment)) out << "    as passed: " << indented(toUtf8(segment), "    ") << "\n";
        if (!text.empty()) texts_.insert_or_assign(e.number, text);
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

    // Asks the person until a line answers the exchange: its answer, an Abort answer for a user abort, or none
    // when the input has ended (or, at a dialog that needs no answer, for an empty line). Value lines and
    // abort-at take effect as in an answers file, and the person is asked again.
    std::optional<Answer> converse(const Exchange& e) {
        if (!e.runtime) return std::nullopt;
        const bool needed = hostlib::needsAnswer(e.kind);
        for (;;) {
            seen_ << "    " << question(e) << ": " << std::flush;
            std::string line;
            if (!std::getline(*person_, line)) {
                seen_ << "\n";
                return std::nullopt;
            }
            if (!terminal_) out_ << line << "\n";  // piped input: the log shows what was read
            std::vector<std::string> words = wordsOf(line);
            try {
                if (words.empty() && !needed) return std::nullopt;
                Answer a;
                if (words.size() == 1 && words[0] == "a" && hostlib::isDialog(e.kind)) {
                    a.kind = Answer::Kind::Abort;
                    a.text = "abort";
                } else if (words.empty() && std::string_view(keyword(e.kind)) == "edit") {
                    a.kind = Answer::Kind::Edit;  // accepts the value as it stands
                } else {
                    // A line may also be written as in an answers file ("reply 0", "reject", "value x=1").
                    if (words.empty() || !isKeyword(words[0])) {
                        if (!needed) throw BadAnswer{"exchange " + std::to_string(e.number) + " " + asks(e.kind) +
                                                     ": Enter goes on, a aborts"};
                        words.insert(words.begin(), keyword(e.kind));
                    }
                    a = parseAnswer(words, e.runtime->script().values);
                }
                if (a.kind == Answer::Kind::Value) {
                    e.runtime->script().values.insert_or_assign(a.name, a.assigned);
                    valueSet(a);
                    continue;
                }
                if (a.kind == Answer::Kind::Abort && a.exchange != 0) {
                    if (a.exchange < e.number)
                        throw BadAnswer{"exchange " + std::to_string(a.exchange) + " has passed"};
                    if (a.exchange > e.number) {
                        e.runtime->script().abortAt = a;
                        seen_ << "    the user aborts at exchange " << a.exchange << "\n";
                        continue;
                    }
                }
                const auto reason = hostlib::misfit(a, e);
                if (!reason) return a;
                throw BadAnswer{"exchange " + std::to_string(e.number) + " " + refusal(e.kind, a.text, *reason)};
            } catch (const BadAnswer& bad) {
                seen_ << "    " << bad.message << "\n";
            }
        }
    }

    static bool isKeyword(const std::string& word) {
        for (const char* k : {"choice", "edit", "reject", "reply", "more", "value", "abort", "abort-at"})
            if (word == k) return true;
        return false;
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

    static const char* keyword(ExchangeKind kind) {
        switch (kind) {
            case ExchangeKind::SelectFromList: return "choice";
            case ExchangeKind::GetDevVarValue:
            case ExchangeKind::GetLocalVarValue: return "edit";
            case ExchangeKind::GetMoreStatus: return "more";
            default: return "reply";
        }
    }

    static const char* question(const Exchange& e) {
        if (!hostlib::needsAnswer(e.kind)) return "Enter to go on, a to abort";
        switch (e.kind) {
            case ExchangeKind::SelectFromList: return "choice (a to abort)";
            case ExchangeKind::GetDevVarValue:
            case ExchangeKind::GetLocalVarValue: return "value (empty keeps it, a to abort)";
            case ExchangeKind::GetMoreStatus: return "device's reply to command 48: CODE [DATA BYTE...]";
            default: return "device's reply: CODE [STATUS BYTE...]";
        }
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
        for (ExchangeKind k : {ExchangeKind::Acknowledge, ExchangeKind::SelectFromList, ExchangeKind::GetDevVarValue,
                               ExchangeKind::GetLocalVarValue, ExchangeKind::Delay, ExchangeKind::PutMessage,
                               ExchangeKind::DisplayResponseStatus, ExchangeKind::DisplayXmtrStatus,
                               ExchangeKind::Send, ExchangeKind::SendCommand, ExchangeKind::GetMoreStatus})
            if (isRuntimeMember(line, hostlib::memberName(k))) return false;
        for (const char* member : {"SetLocals", "get_Aborted", "get_AbortMethods"})
            if (isRuntimeMember(line, member)) return false;
        return true;
    }

    // Lines to write after the trace line of the call under way.
    void note(std::vector<std::string> lines) {
        const auto& trace = hostlib::Instruments::get().trace();
        if (trace.empty()) {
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
            if (verbose_ || plainLine(trace[written_])) out_ << trace[written_] << "\n";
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
    std::istream* person_;
    std::ostream& seen_;
    bool terminal_;  // the person types at a terminal, which shows what is typed
    std::size_t written_ = 0;
    std::map<std::size_t, std::vector<std::string>> notes_;
    std::map<std::uint64_t, std::string> texts_;  // the texts shown, by exchange number
};

// "exchange 4, SelectFromList: Choose ..." for messages.
std::string describe(const Exchange& e, const RunLog& log) {
    std::string text = log.shown(e);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return "exchange " + std::to_string(e.number) + ", " + RunLog::title(e) + (text.empty() ? "" : " \"" + text + "\"");
}

}  // namespace

Variant parseValue(const std::string& text) {
    if (const auto i = wholeNumber(text)) {
        if (*i >= -32768 && *i <= 32767) return Variant::i2(static_cast<SHORT>(*i));
        if (*i >= INT32_MIN && *i <= INT32_MAX) return Variant::i4(static_cast<LONG>(*i));
    }
    if (const auto d = realNumber(text)) return Variant::r8(*d);
    return Variant::str(fromUtf8(text));
}

void runMethod(hostlib::Host& host, hostlib::ItemCore& method, const RunOptions& options) {
    hostlib::MethodScript script;
    // Identifiers by registration order; the host's current values, for the runtime's variable reads.
    script.varIds = hostlib::registrationIds(host);
    for (const auto& [name, id] : script.varIds) script.values.insert_or_assign(name, host.value(name));
    script.language = options.language;
    const bool fromFile = !options.answers.empty();
    if (fromFile) readAnswers(options.answers, script);
    // Prompts show the run's values as they stand when shown. The variables' attributes are computed now,
    // before the trace starts, so that showing a prompt makes no package call inside the run.
    hostlib::HostPromptResolver variables(host, script.varIds, [&script](std::string_view name) {
        const auto it = script.values.find(name);
        return it == script.values.end() ? Variant() : it->second;
    });
    variables.computeAll();
    // A person at the terminal whose standard output goes elsewhere sees the dialogs on standard error.
    const bool logElsewhere = !fromFile && isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO);
    RunLog log(std::cout, variables, options.language, options.verbose, fromFile ? nullptr : &std::cin,
               logElsewhere ? &std::cerr : nullptr);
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
    log.finish();
    in.setTracing(false);
    in.clearTrace();
    host.setMethodRuntimeProvider({});
    for (std::size_t i = 0; i < script.runs.size(); ++i) {
        const auto& run = script.runs[i];
        const bool stopped = script.mismatch && script.mismatch->exchange.run == i;
        const std::string outcome = "run " + run.method + (stopped ? ": stopped" : run.aborted ? ": aborted" : ": ended") + "\n";
        std::cout << outcome;
        if (logElsewhere) std::cerr << outcome;
    }
    std::cout.flush();  // the log stands before any error line

    if (const auto& m = script.mismatch) {
        const std::string where = m->answer.where.empty() ? "" : m->answer.where + ": ";
        throw std::runtime_error(where + describe(m->exchange, log) + ", " + refusal(m->exchange.kind, m->answer.text, m->reason));
    }
    if (!script.unanswered.empty())
        throw std::runtime_error(describe(script.unanswered.front(), log) + " had no answer (" +
                                 (fromFile ? "the answers in " + options.answers + " ran out" : "standard input ended") +
                                 "): the run stopped as a user abort");
    if (FAILED(hr)) throw std::runtime_error("running " + toUtf8(method.name()) + " failed: " + hresultName(hr));
    const Answer* left = !script.transcript.empty() ? &script.transcript.front()
                         : script.abortAt && script.abortAt->exchange > script.exchanges ? &*script.abortAt
                                                                                          : nullptr;
    if (left)
        throw std::runtime_error((left->where.empty() ? "" : left->where + ": ") + "\"" + left->text +
                                 "\" answers nothing: the run ended after " +
                                 std::to_string(script.exchanges) + " exchanges");
}

}  // namespace ddhost
