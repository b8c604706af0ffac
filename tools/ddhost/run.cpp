#include "tools/ddhost/run.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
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
#include "tools/ddhost/line.h"
#include "tools/ddhost/transcript.h"

namespace ddhost {

namespace {

using hostlib::Answer;
using hostlib::Exchange;
using hostlib::ExchangeKind;

// What the runaway guard did: "stopped after 1000000 runtime calls that took no answer: ...".
std::string runawayText(const hostlib::MethodScript& script) {
    std::string text = "stopped after " + hostlib::counted(static_cast<long long>(script.callLimit), "runtime call") +
                       " that took no answer: a method that runs this long on its own is taken as a loop";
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
        if (e.runtime) forgetTexts(e.runtime->script());
        std::ostringstream shown;
        show(shown, e);
        out_ << shown.str() << std::flush;
        if (&seen_ != &out_) seen_ << shown.str() << std::flush;
    }

    std::optional<Answer> ask(const Exchange& e) override {
        if (lostLog()) return hostlib::traits(e.kind).dialog ? std::optional<Answer>(userAbort()) : std::nullopt;
        if (e.runtime && signalled(e.runtime->script())) return std::nullopt;
        return person_ ? converse(e) : std::nullopt;
    }

    // At a terminal, acknowledgements and messages wait for Enter (a delay is not waited). A transcript's abort
    // line waiting for its exchange answers them, and a line that cannot be read ends the input at them.
    Reading pause(const Exchange& e) override {
        if (lostLog()) return {.abort = userAbort()};
        if (e.runtime && signalled(e.runtime->script())) return {.inputEnded = true};
        if (!person_) return {};
        if (!terminal_) {
            if (broken_) return {.abort = brokenAnswer()};
            if (held_ && held_->kind == Meaning::Kind::Abort) return {.abort = std::exchange(held_, std::nullopt)->answer};
            return {};
        }
        if (e.kind == ExchangeKind::Delay || inputEnded_) return {};
        if (auto a = converse(e)) return {.abort = std::move(a)};
        return {.inputEnded = inputEnded_};  // an end of the input for good is no Enter
    }

    // After each answer a transcript's lines that are there already take effect, after the answer's own effect.
    void answered(const Exchange& e, const Answer* a) override {
        if (!a) {
            // Where the input has ended (the log's own end, or the script's at a line that does not fit) its cause
            // is recorded, and then named: a lost log is no end of the input.
            if (inputEnded_ || (e.runtime && e.runtime->script().inputEnded)) InputSignals::endedOtherwise();
            out_ << "    -> no answer (" << endOfInput(e) << "): the user aborts\n";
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
        hostlib::MethodScript& script = runtime.script();
        if (!readAheadDue_ || !person_ || terminal_ || script.inputEnded || signalled(script)) return;
        readAheadDue_ = false;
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

    // The line that ended the input because it cannot be read: its place and why.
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
        if (script.abortAt) return nothing(*script.abortAt);
        return std::nullopt;
    }

    // The run's end line, after what the run did (an aborted run ends after its abort methods); the method's
    // own run (the first) ends with its body, in finish().
    void runEnds(const hostlib::ScriptedRuntime& runtime) override {
        if (runtime.run() != 0) end(runtime.script(), runtime.run());
    }

    void valueSet(const Answer& value) override { noted(value); }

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
        const auto& in = hostlib::Instruments::get();
        if (!in.trace().empty()) marks_[in.traceStart() + in.trace().size() - 1] = "  <" + variable + ": no value>";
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

    // The text of an exchange as the log showed it (the chosen language segment, filled): of the last one, the
    // first that found no answer and the one the run stopped at; empty for one without text.
    std::string shown(const Exchange& e) const {
        const auto it = texts_.find(e.number);
        return it == texts_.end() ? std::string() : it->second;
    }

private:
    // Forgets the texts shown that no message can name any more (see shown()).
    void forgetTexts(const hostlib::MethodScript& script) {
        std::erase_if(texts_, [&](const auto& text) {
            return !(script.mismatch && script.mismatch->exchange.number == text.first) &&
                   !(!script.unanswered.empty() && script.unanswered.front().number == text.first);
        });
    }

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
    // and ends the input; at a terminal it is refused with the reason and the question comes again, and the
    // first end of the input that stands is a user abort as `a` is (the next one ends it).
    std::optional<Answer> converse(const Exchange& e) {
        if (!e.runtime) return std::nullopt;
        const hostlib::ExchangeTraits& traits = hostlib::traits(e.kind);
        const bool needed = traits.answer.has_value();
        const bool edit = traits.answer == Answer::Kind::Edit;
        hostlib::MethodScript& script = e.runtime->script();
        bool asked = false;  // a transcript's question stands in the log
        for (;;) {
            if (broken_) return brokenAnswer();
            if (questions_ && (terminal_ || !asked)) {
                seen_ << "    " << (needed ? traits.question : "Enter to go on, a to abort") << ": " << std::flush;
                asked = true;
                questionOpen_ = !terminal_;
            }
            std::optional<Meaning> m = std::exchange(held_, std::nullopt);
            if (!m && !inputEnded_) m = person_->next(true, script);
            bool end = false;  // the line is an end of the input at a terminal
            if (!m) {
                if (questions_) seen_ << "\n";
                questionOpen_ = false;
                if (!terminal_ || inputEnded_ || person_->error() || endAborted_ || signalled(script)) {
                    inputEnded_ = true;
                    return std::nullopt;
                }
                m = Meaning{.kind = Meaning::Kind::Abort, .answer = userAbort()};
                end = true;
            } else if (questions_ && !terminal_) {
                // The log shows the line that the exchange takes under its question, and a value line once: never
                // a comment or an empty line, so that it does not depend on when a line comes.
                using K = Meaning::Kind;
                // Its line closes the question's, which comes again (an abort-at's, where it stands later).
                if (m->kind == K::Value || m->kind == K::AbortAt) asked = false;
                if (m->kind != K::Blank && m->kind != K::Comment && m->kind != K::Value && m->kind != K::AbortAt) {
                    out_ << m->read << "\n";
                    questionOpen_ = false;
                }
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
                        if (questions_ && !terminal_ && stands != Stands::Later) {
                            out_ << m->read << "\n";  // the line that the exchange takes
                            questionOpen_ = false;
                        }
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
                if (!why || !terminal_) {  // in a transcript one that does not fit ends the input
                    endAborted_ = endAborted_ || end;
                    return a;
                }
                if (end)
                    throw BadAnswer{"exchange " + std::to_string(e.number) + " " + traits.asks +
                                    "; the end of input (Ctrl-D): " + why->reason};
                throw BadAnswer{"exchange " + std::to_string(e.number) + " " + refusal(e.kind, a.text, *why)};
            } catch (const BadAnswer& bad) {
                if (terminal_) {
                    seen_ << "    " << bad.message << "\n";
                    continue;
                }
                return unreadable(*m, bad.message);  // what the line gives here cannot be read: the input ends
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
    // a dialog, else Later, at the first dialog from its exchange on (at a terminal replacing an earlier one);
    // Refused for one that cannot stand, refused at a terminal and in a transcript the line that ends the input.
    enum class Stands { Refused, Later, Now };
    Stands standAbortAt(Meaning& m, hostlib::MethodScript& script, std::uint64_t next, const Exchange* met) {
        Answer a = m.answer;
        try {
            if (!terminal_) person_->checkAbortAt(a, next);
            else abortAtInTime(a, next, true);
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
        if (met && a.exchange == next && hostlib::traits(met->kind).dialog) return Stands::Now;
        if (terminal_) {
            a.where.clear();
            seen_ << "    the user aborts at the first dialog from exchange " << a.exchange << " on";
            if (script.abortAt) seen_ << " (no longer from exchange " << script.abortAt->exchange << " on)";
            seen_ << "\n";
        } else {
            noted(a);
        }
        script.abortAt = std::move(a);
        return Stands::Later;
    }

    // A line that answers no exchange, in the log once with its place: a value line, an abort-at that stands at a
    // later exchange. A question that it follows comes again.
    void noted(const Answer& a) {
        flush(false);
        out_ << (std::exchange(questionOpen_, false) ? "" : "    ") << a.text;
        if (!a.where.empty()) out_ << "  (" << a.where << ")";
        out_ << "\n";
    }

    // An edit's exchange with the value as it stands now.
    static Exchange fresh(const Exchange& e, const hostlib::MethodScript& script) {
        Exchange now = e;
        if (const auto it = script.values.find(e.variable); !e.variable.empty() && it != script.values.end())
            now.current = it->second;
        return now;
    }

    // The answer of a line that cannot be read, for `why`: it ends the input at the exchange that meets it.
    static Answer unreadable(const Meaning& m, const std::string& why) {
        Answer a;
        a.unreadable = why;
        a.text = m.answer.text;
        a.where = m.answer.where;
        return a;
    }

    // The answer of the line that cannot be read, which ends the input at the exchange that meets it.
    Answer brokenAnswer() const { return unreadable(*broken_, broken_->why); }

    // Whether a signal has ended the input: the script then takes no more answers, and no line read waits.
    bool signalled(hostlib::MethodScript& script) {
        if (!InputSignals::received()) return false;
        script.inputEnded = inputEnded_ = true;
        held_.reset();
        return true;
    }

    // Why an exchange found no answer, for its log line.
    std::string endOfInput(const Exchange& e) const {
        const hostlib::MethodScript* script = e.runtime ? &e.runtime->script() : nullptr;
        if (script && script->mismatch && script->mismatch->exchange.number == e.number)
            return script->mismatch->answer.where.empty() ? "the line does not fit"
                                                          : script->mismatch->answer.where + " does not fit: the input ends";
        if (InputSignals::received()) return InputSignals::ending();
        if (script && script->mismatch) return "the input ended";
        return questions_ ? "input ended" : "the answers ran out";
    }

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
        for (const auto& bit : variables_.bits(e.variable, e.code))
            t += (t.empty() ? "" : "; ") + (bit.description ? toUtf8(hostlib::languageText(*bit.description, language_))
                                                            : hostlib::bitsText(bit.mask) + ": no description");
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

    // The end line of a run, once: ended, aborted, or failed (at a runtime call, or with its body). A run that
    // failed names the abort methods it left registered that did not run.
    void end(const hostlib::MethodScript& script, std::size_t run, bool bodyFailed = false) {
        if (ended_.size() <= run) ended_.resize(run + 1);
        if (ended_[run]) return;
        ended_[run] = true;
        const auto& record = script.runs[run];
        const bool failed = record.failure || bodyFailed;
        std::string line = "run " + record.method + (failed ? ": failed" : record.aborted ? ": aborted" : ": ended");
        if (failed) line += notRun(script, run);
        note({line});
        if (&seen_ != &out_) seen_ << line << "\n";
    }

    // "; its abort method NAME did not run" for the abort methods on the run's list that no run after it began;
    // empty for none.
    static std::string notRun(const hostlib::MethodScript& script, std::size_t run) {
        std::vector<std::string> names;
        for (const auto& method : script.runs[run].abortMethods) {
            const std::string name = toUtf8(method);
            if (std::none_of(script.runs.begin() + static_cast<std::ptrdiff_t>(run) + 1, script.runs.end(),
                             [&](const hostlib::RunRecord& later) { return later.method == name; }))
                names.push_back(name);
        }
        if (names.empty()) return {};
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return "; its abort method" + std::string(names.size() > 1 ? "s " : " ") + list + " did not run";
    }

    // Lines to write after the trace line of the call under way.
    void note(std::vector<std::string> lines) {
        const auto& in = hostlib::Instruments::get();
        const std::size_t end = in.traceStart() + in.trace().size();
        written_ = std::max(written_, in.traceStart());  // a line forgotten unwritten is not written
        if (written_ >= end) {  // no trace, or all of it written
            for (const auto& l : lines) out_ << l << "\n";
            return;
        }
        auto& n = notes_[end - 1];
        n.insert(n.end(), lines.begin(), lines.end());
    }

    // Writes the trace lines not yet written; without `all`, not the last one (the call under way, whose
    // result is still to come). The trace forgets what is written, so that a long run's memory does not grow.
    void flush(bool all) {
        auto& in = hostlib::Instruments::get();
        const auto& trace = in.trace();
        const std::size_t start = in.traceStart();
        const std::size_t end = start + (all || trace.empty() ? trace.size() : trace.size() - 1);
        for (written_ = std::max(written_, start); written_ < end; ++written_) {
            const std::string& line = trace[written_ - start];
            const auto mark = marks_.extract(written_);
            if (verbose_ || plainLine(line)) out_ << line << (mark ? mark.mapped() : "") << "\n";
            if (auto n = notes_.find(written_); n != notes_.end()) {
                for (const auto& l : n->second) out_ << l << "\n";
                notes_.erase(n);
            }
        }
        in.dropTrace(written_ - start);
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
    bool endAborted_ = false;        // an end of the input at a terminal was a user abort: the next one is final
    bool logLost_ = false;           // the log could not be written, and the run was aborted for it
    bool questionOpen_ = false;      // a transcript's question ends the log's last line
    std::vector<bool> ended_;  // by run: its end is written
    std::size_t written_ = 0;  // the number of the first trace line not written
    std::map<std::size_t, std::vector<std::string>> notes_;  // by trace line number
    std::map<std::size_t, std::string> marks_;  // added to the end of a trace line, by its number
    std::map<std::uint64_t, std::string> texts_;  // the texts shown that a message may name, by exchange number
};

// "exchange 4, SelectFromList: Choose ..." for messages.
std::string describe(const Exchange& e, const RunLog& log) {
    std::string text = log.shown(e);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return "exchange " + std::to_string(e.number) + ", " + hostlib::title(e) + (text.empty() ? "" : " \"" + text + "\"");
}

}  // namespace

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
    const bool fromFile = !options.answers.empty() && options.answers != "-";
    const InputSignals signals;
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
    const int signal = InputSignals::received();
    const std::string signalEnded = InputSignals::ending();
    // Where the signal is handled it ends ddhost once the error is written; a terminal's hang-up where SIGHUP is
    // ignored has none to end by.
    const int endingSignal = InputSignals::handled(signal) ? signal : 0;
    // The log was lost, and the run ended for it: the caller names the cause.
    if (!std::cout && signal) throw RunFailure(signalEnded, 128 + signal, endingSignal);
    if (!std::cout) return;

    const std::optional<std::string> error = [&]() -> std::optional<std::string> {
        if (const auto broken = log.broken()) return broken;
        if (const auto& m = script.mismatch) {
            const std::string where = m->answer.where.empty() ? "" : m->answer.where + ": ";
            return where + describe(m->exchange, log) + ", " + refusal(m->exchange.kind, m->answer.text, m->misfit);
        }
        if (const int e = transcript.error()) return std::string("cannot read standard input: ") + std::strerror(e);
        if (!script.unanswered.empty())
            return describe(script.unanswered.front(), log) + " had no answer (" +
                   (signal       ? signalEnded
                    : fromFile ? "the answers in " + options.answers + " ran out"
                               : std::string("standard input ended")) +
                   "): the run stopped as a user abort";
        for (const auto& run : script.runs)
            if (const auto& f = run.failure)
                return "running " + run.method + " failed: " + f->call + " answered " + hresultName(f->code) + ": " + f->why;
        if (FAILED(hr)) return "running " + toUtf8(method.name()) + " failed: " + hresultName(hr);
        // A transcript's lines there when the run ended answer nothing, and an abort-at still there never stood;
        // at a terminal an abort-at is a wish. Input that a signal ended has no lines left over.
        if (terminal || script.runaway || signal) return std::nullopt;
        return log.leftOver(script);
    }();
    // Where the runaway guard tripped, its message comes first, then what went wrong after it; a signal that ended
    // the input is named, and gives the exit status.
    std::optional<std::string> message = error;
    if (script.runaway) message = runawayText(script) + (error ? "; then " + *error : "");
    if (signal && (!message || message->find(signalEnded) == std::string::npos))
        message = message ? *message + "; " + signalEnded : signalEnded;
    if (message) throw RunFailure(*message, signal ? 128 + signal : 1, endingSignal);
}

}  // namespace ddhost
