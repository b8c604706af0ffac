/*
 * Answers the calls of a scripted method run. Each runtime call is counted by step. Each call that
 * needs a user or a device becomes an Exchange, which meet answers from a pending abort, the typed
 * queues, the transcript, the console or made-up defaults; failing all of those, meet records it
 * as unanswered and treats it as a user abort. Answers from the transcript and the console are
 * checked by misfit against the traits of their kind, and one that does not fit stores a mismatch
 * and ends all further input. State shared by every run, such as call counts, variable values and
 * the transcript, lives in MethodScript, while each run's outcome goes to the RunRecord that
 * createScriptedRuntime adds before making the runtime.
 */
#include "hostlib/runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "hostlib/items.h"
#include "hostlib/methods.h"
#include "hostlib/prompt.h"

namespace hostlib {

namespace {

// Names become UTF-8 keys for script_.values, script_.types and script_.varIds, so lookups compare
// converted text.
std::string nameOf(BSTR s) { return toUtf8(bstrView(s)); }

// Pops the next scripted answer of one kind, or returns nullopt when that queue is spent, so each
// entry serves exactly one exchange.
template <class T>
std::optional<T> take(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

// Gives 0 for an array that hostCast cannot turn into a DDCharArray; the length feeds the size
// checks in misfit.
LONG lengthOf(IDDCharArray* array) {
    const auto* chars = hostCast<DDCharArray>(array);
    return chars ? chars->length() : 0;
}


// The value as a real, as the host converts it; false for a value that is not a number.
bool toReal(const VARIANT& v, double& out) {
    // VT_EMPTY reads as 0 and a VT_BOOL true as -1; strings and every other type not listed are
    // refused.
    switch (v.vt) {
        case VT_EMPTY: out = 0; return true;
        case VT_I2: out = v.iVal; return true;
        case VT_I4: out = v.lVal; return true;
        case VT_UI1: out = v.bVal; return true;
        case VT_BOOL: out = v.boolVal; return true;
        case VT_R4: out = v.fltVal; return true;
        case VT_R8: out = v.dblVal; return true;
        default: return false;
    }
}

// What a read that fails made of the value: "a 16-bit integer read of the text "FT-101"".
std::string readOf(const char* reads, const VARIANT& v) {
    return std::string(reads) + " read of " + (v.vt == VT_BSTR ? "the text " + fmt(v.bstrVal) : "the value " + fmt(v));
}

// Fills a status array: element 0 the response code, then the status bytes.
HRESULT fillStatus(IDDCharArray* array, BYTE code, const std::vector<BYTE>& status) {
    // With code 5 and status {1, 2}, fill is given {5, 1, 2}: the code first, then the status
    // bytes in order.
    auto* chars = hostCast<DDCharArray>(array);
    if (!chars) return DISP_E_TYPEMISMATCH;
    std::vector<BYTE> bytes;
    bytes.reserve(status.size() + 1);
    bytes.push_back(code);
    for (BYTE b : status) bytes.push_back(b);
    chars->fill(bytes);
    return S_OK;
}

// Both pointers must be set and the array must be a DDCharArray. Callers run this before meet, so
// a bad argument fails without counting a call or an exchange.
HRESULT charArray(IDDCharArray** p, IDDCharArray*& out) {
    if (!p || !*p) return E_POINTER;
    if (!hostCast<DDCharArray>(*p)) return DISP_E_TYPEMISMATCH;
    out = *p;
    return S_OK;
}

// Writes an entered value, read by the local's type, into the by-reference local.
void writeLocal(VARIANT& local, const VARIANT& value) {
    // VT_TYPEMASK strips VT_BYREF so the switch sees the base type; locals of any other type are
    // left untouched.
    switch (local.vt & VT_TYPEMASK) {
        case VT_R4: *local.pfltVal = value.fltVal; break;
        case VT_R8: *local.pdblVal = value.dblVal; break;
        case VT_I2: *local.piVal = value.iVal; break;
        case VT_I4: *local.plVal = value.lVal; break;
        default: break;
    }
}

// title appends these suffixes to the member name, so a Send of command 3 is titled "Send 3".
std::string noNames(const Exchange&) { return {}; }
std::string commandNames(const Exchange& e) { return " " + std::to_string(e.command); }
std::string variableNames(const Exchange& e) { return " " + e.variable; }

// In ExchangeKind's order.
const ExchangeTraits kTraits[] = {
    {"Acknowledge", true, std::nullopt, nullptr, "shows a dialog", noNames},
    {"SelectFromList", true, Answer::Kind::Choice, "choice (a to abort)", "asks for a choice", noNames},
    {"GetDevVarValue", true, Answer::Kind::Edit, "value (empty keeps it, a to abort)",
     "asks for an edit, keep or reject", variableNames},
    {"GetLocalVarValue", true, Answer::Kind::Edit, "value (empty keeps it, a to abort)",
     "asks for an edit, keep or reject", noNames},
    {"Delay", true, std::nullopt, nullptr, "shows a dialog",
     [](const Exchange& e) { return " " + std::to_string(e.seconds) + " s"; }},
    {"PutMessage", true, std::nullopt, nullptr, "shows a dialog", noNames},
    {"DisplayResponseStatus", true, std::nullopt, nullptr, "shows a dialog",
     [](const Exchange& e) {
         // notSent holds the number of the exchange at which the command went unanswered; once it
         // is set, the code is left out. Command 3 with code 0 gives " command 3, response code
         // 0", but with notSent 7 only " command 3".
         return " command " + std::to_string(e.command) + (e.notSent ? "" : ", response code " + std::to_string(e.code));
     }},
    {"DisplayXmtrStatus", true, std::nullopt, nullptr, "shows a dialog",
     [](const Exchange& e) { return " " + e.variable + ", bits " + bitsText(e.code); }},
    {"Send", false, Answer::Kind::Reply, "device's reply: CODE [STATUS BYTE...]", "waits for the device's reply",
     commandNames},
    {"SendCommand", false, Answer::Kind::Reply, "device's reply: CODE", "waits for the device's reply", commandNames},
    {"GetMoreStatus", false, Answer::Kind::More, "device's reply to command 48: CODE [DATA BYTE...]",
     "waits for the device's more status", noNames},
};
// Each table needs one row per enumerator, in enum order, because traits and form index the tables
// by the enum value.
static_assert(std::size(kTraits) == static_cast<std::size_t>(ExchangeKind::GetMoreStatus) + 1);

// In Answer::Kind's order.
constexpr AnswerForm kForms[] = {
    {Answer::Kind::Choice, "choice", "N", false},
    {Answer::Kind::Edit, "edit", "VALUE", false},
    {Answer::Kind::Keep, "keep", "", false},
    {Answer::Kind::Reject, "reject", "", false},
    {Answer::Kind::Reply, "reply", "CODE [STATUS BYTE...]", false},
    {Answer::Kind::More, "more", "CODE [DATA BYTE...]", false},
    {Answer::Kind::Value, "value", "NAME=VALUE", true},
    {Answer::Kind::Abort, "abort", "", false},
    {Answer::Kind::AbortAt, "abort-at", "N", true},
};
static_assert(std::size(kForms) == static_cast<std::size_t>(Answer::Kind::AbortAt) + 1);
// Checks that every row sits at its own kind's index, so form(kind) returns the matching row.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kForms); ++i)
        if (kForms[i].kind != static_cast<Answer::Kind>(i)) return false;
    return true;
}());

}  // namespace

std::span<const AnswerForm> answerForms() { return kForms; }

const AnswerForm& form(Answer::Kind kind) { return kForms[static_cast<std::size_t>(kind)]; }

const ExchangeTraits& traits(ExchangeKind kind) { return kTraits[static_cast<std::size_t>(kind)]; }

// counted(1, "byte") gives "1 byte", and counted(0, "byte") gives "0 bytes".
std::string counted(long long n, std::string_view noun) {
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string title(const Exchange& e) {
    const ExchangeTraits& t = traits(e.kind);
    return t.member + t.names(e);
}

// Returns nullopt when the answer fits, a plain Misfit{} when the exchange does not take its kind,
// and an Unfit Misfit with a reason when the kind is right but the content is not.
std::optional<Misfit> misfit(const Answer& a, const Exchange& e) {
    using K = Answer::Kind;
    const ExchangeTraits& t = traits(e.kind);
    const auto unfit = [](std::string reason) { return Misfit{Misfit::Kind::Unfit, std::move(reason)}; };
    // An answer that could not be read is unfit whatever the exchange.
    if (!a.unreadable.empty()) return unfit(a.unreadable);
    if (a.kind == K::Abort || a.kind == K::AbortAt) {
        // An abort fits any exchange whose traits mark it as a dialog, and no other.
        if (t.dialog) return std::nullopt;
        return unfit("a user abort stands only at a dialog");
    }
    // Keep and Reject are forms of an edit, so they fit wherever an Edit is taken; an exchange
    // that takes no answer fits nothing but an abort.
    const bool edit = a.kind == K::Edit || a.kind == K::Keep || a.kind == K::Reject;
    if (!t.answer || (edit ? *t.answer != K::Edit : *t.answer != a.kind)) return Misfit{};
    switch (a.kind) {
        case K::Choice: {
            const std::u16string options = englishText(e.options);
            // Options are separated by ';'. "A;B;C" has 3 options, so choice 3 is unfit with the
            // range "0 to 2".
            const auto count = static_cast<long long>(std::count(options.begin(), options.end(), u';') + 1);
            if (a.choice < 0 || a.choice >= count)
                return unfit("out of range: the list has " + counted(count, "option") + " (0 to " +
                             std::to_string(count - 1) + ")");
            return std::nullopt;
        }
        case K::Edit:
            if (readValue(e.type, a.entered)) return std::nullopt;
            // GetLocalVarValue exchanges carry no variable name, so the reason speaks of the
            // local.
            return unfit((e.variable.empty() ? std::string("the local") : e.variable) + " takes " + takes(e.type));
        case K::Reply:
            if (e.kind == ExchangeKind::SendCommand && !a.status.empty())
                return unfit("SendCommand fills no status array: give the response code alone");
            // statusLength counts the response code too. An array of length 3 takes at most 2
            // status bytes, and against length 2 only 1 status byte fits.
            if (e.kind == ExchangeKind::Send && static_cast<LONG>(a.status.size()) >= e.statusLength)
                return unfit("the status array holds " + counted(std::max<LONG>(e.statusLength - 1, 0), "byte") +
                             " after the response code");
            return std::nullopt;
        case K::More:
            // The more-status array has no slot for the code, so up to moreLength data bytes fit.
            if (static_cast<LONG>(a.data.size()) > e.moreLength)
                return unfit("the more-status array holds " + counted(e.moreLength, "byte"));
            return std::nullopt;
        // Keep and Reject need no further check.
        default: return std::nullopt;
    }
}

// A null name gives an empty method name.
HRESULT createScriptedRuntime(MethodScript& script, IDDItem* /*item*/, BSTR* name, IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
        RunRecord record;
        record.method = name ? nameOf(*name) : std::string();
        // The record is added first so that the runtime's run index, runs.size() - 1, points at
        // it.
        script.runs.push_back(std::move(record));
        // The caller gets a reference of its own through AddRef, apart from the one runtime holds
        // in this scope.
        auto runtime = makeHostObject<ScriptedRuntime>(script, script.runs.size() - 1);
        *out = static_cast<IDDMethodRuntime*>(runtime.get());
        (*out)->AddRef();
        if (script.console) script.console->runBegins(*runtime.get());
        return S_OK;
    });
}

ScriptedRuntime::~ScriptedRuntime() {
    // Undoes the stopCalls of failFromHereOn, which limitArmed_ marks, so host calls resume once
    // the run that stopped them is released.
    if (limitArmed_) hostInstruments().resumeCalls();
    // script_.console is not read once scriptPresent_ has expired.
    if (scriptPresent_.expired() || !script_.console) return;
    try {
        script_.console->runEnds(*this);
    } catch (...) {  // a release never fails: the run's end goes unshown
    }
}

void ScriptedRuntime::userAbort() { record().aborted = true; }

// limitArmed_ keeps stopCalls to one per runtime, matching the single resumeCalls in the
// destructor.
void ScriptedRuntime::failFromHereOn() {
    if (!limitArmed_) hostInstruments().stopCalls();
    limitArmed_ = true;
}

// Every counted runtime call passes through here. It applies pending Value answers, then returns
// true when the run counts as aborted by this call.
bool ScriptedRuntime::step() {
    ++script_.calls;
    applyValues();
    // callLimit bounds the calls made since the last answer. With callLimit 100 and answeredAt 20,
    // call 121 is the first to reach guard; once a runaway is recorded, every later call goes
    // there too.
    if (script_.runaway || (script_.callLimit != 0 && script_.calls - script_.answeredAt > script_.callLimit))
        return guard();
    // userAbortAt names one call number that aborts the run; 0 turns this off.
    if (script_.userAbortAt == 0 || script_.calls != script_.userAbortAt) return false;
    record().aborted = true;
    return true;
}

// Handles a run that keeps calling without taking answers. The run where the runaway was seen
// aborts at once. Any other run carries on until the bound, and past the bound the host's calls
// are stopped and the run aborts.
bool ScriptedRuntime::guard() {
    auto& runaway = script_.runaway;
    const auto tell = [&] {
        if (!script_.console) return;
        try {
            script_.console->runawayStopped(*this);
        } catch (...) {  // the stop stands, unshown
        }
    };
    if (!runaway) {  // a loop that takes no answer: the user aborts here
        // at is the call before this one, so the bound is counted from where the runaway was seen.
        runaway = MethodScript::Runaway{run_, script_.calls - 1};
        tell();
    }
    // If the runaway was seen at call 500 and abortCallLimit is 50, call 551 is the first past the
    // bound.
    if (script_.calls - runaway->at > script_.abortCallLimit) {  // the calls go on beyond the bound
        // abortMethodsStopped makes the console hear only once that a later run was stopped.
        if (runaway->run != run_ && !runaway->abortMethodsStopped) {  // an abort method's loop
            runaway->abortMethodsStopped = true;
            tell();
        }
        failFromHereOn();
        record().aborted = true;
        return true;
    }
    if (runaway->run != run_) return false;  // an abort method's run goes on
    record().aborted = true;
    return true;
}

void ScriptedRuntime::applyValues() {
    auto& t = script_.transcript;
    // Only Value answers at the front are taken; the first answer of another kind stops the loop
    // and stays for an exchange.
    while (!t.empty() && t.front().kind == Answer::Kind::Value) {
        Answer value = takeFront();
        script_.values.insert_or_assign(value.name, value.assigned);
        if (script_.console) script_.console->valueSet(value);
    }
    // settle runs on every call, even when no value was taken.
    if (script_.console) script_.console->settle(*this);
}

// Callers make sure the transcript is not empty before calling this.
Answer ScriptedRuntime::takeFront() {
    Answer front = std::move(script_.transcript.front());
    script_.transcript.pop_front();
    return front;
}

// meet consults these scripted queues before the transcript, and their answers are not checked by
// misfit.
std::optional<Answer> ScriptedRuntime::fromQueue(ExchangeKind kind) {
    using K = Answer::Kind;
    Answer a;
    switch (kind) {
        case ExchangeKind::SelectFromList: {
            auto c = take(script_.choices);
            if (!c) return std::nullopt;
            a.kind = K::Choice;
            a.choice = *c;
            return a;
        }
        case ExchangeKind::GetDevVarValue:
        case ExchangeKind::GetLocalVarValue: {
            auto e = take(kind == ExchangeKind::GetDevVarValue ? script_.devVarEdits : script_.localVarEdits);
            if (!e) return std::nullopt;
            // A refused edit becomes Reject, an edit with a value becomes Edit, and one without a
            // value becomes Keep.
            a.kind = !e->accept ? K::Reject : e->value ? K::Edit : K::Keep;
            if (e->value) {
                char buf[32];
                // to_chars writes the value as text, for example 2.5 as "2.5", for readValue to
                // read back later.
                const auto end = std::to_chars(buf, buf + sizeof buf, *e->value).ptr;
                a.entered.assign(buf, end);
            }
            return a;
        }
        case ExchangeKind::Send:
        case ExchangeKind::SendCommand: {
            // Send and SendCommand share one reply queue, taken in call order.
            auto r = take(script_.replies);
            if (!r) return std::nullopt;
            a.kind = K::Reply;
            a.code = r->responseCode;
            a.status = std::move(r->status);
            return a;
        }
        case ExchangeKind::GetMoreStatus: {
            auto m = take(script_.moreStatus);
            if (!m) return std::nullopt;
            a.kind = K::More;
            a.code = m->responseCode;
            a.status = std::move(m->status);
            a.data = std::move(m->data);
            return a;
        }
        default: return std::nullopt;
    }
}

// Only the kind, prompt text and identifiers are filled here; each caller adds the fields its kind
// needs.
Exchange ScriptedRuntime::exchange(ExchangeKind kind, BSTR text, const VARIANT* ids) const {
    Exchange e;
    e.kind = kind;
    e.text = bstrView(text);
    e.ids = identifierArray(ids);
    return e;
}

ScriptedRuntime::Met ScriptedRuntime::userAborts(const Exchange& e, const Answer& abort) {
    userAbort();
    if (script_.console) script_.console->answered(e, &abort);
    return Met::UserAbort;
}

// Taking an answer resets answeredAt, so step's count toward the call limit restarts from this
// call.
ScriptedRuntime::Met ScriptedRuntime::took(const Exchange& e, Answer& answer) {
    script_.answeredAt = script_.calls;
    // An Abort or AbortAt answer goes through userAborts and never reaches the caller as a value
    // to use.
    if (answer.kind == Answer::Kind::Abort || answer.kind == Answer::Kind::AbortAt) return userAborts(e, answer);
    if (script_.console) script_.console->answered(e, &answer);
    return Met::Go;
}

ScriptedRuntime::Met ScriptedRuntime::misfitEndsInput(const Exchange& e, Answer answer, Misfit why) {
    // The stored copy drops runtime, which is valid only while meet runs.
    Exchange kept = e;
    kept.runtime = nullptr;
    script_.mismatch = Mismatch{std::move(kept), std::move(answer), std::move(why)};
    // Once input has ended, meet treats every later exchange that takes an answer as unanswered,
    // and the rest of the transcript is thrown away.
    script_.inputEnded = true;
    script_.transcript.clear();
    return noAnswer(e);
}

// Numbers the exchange, shows it, then answers it from the first source that applies. It first
// checks for an abort from step, then a pending abortAt at a dialog. Exchanges that take no answer
// then look for a transcript Abort or the console's pause. The rest try the typed queue, the
// transcript, the console's ask and the defaults, else they get no answer.
ScriptedRuntime::Met ScriptedRuntime::meet(Exchange& e, Answer& answer) {
    // step runs before numbering, so the call is counted even when the exchange ends in an abort.
    const bool abortedInCall = step();
    e.number = ++script_.exchanges;
    e.run = run_;
    e.runtime = this;
    struct Detach {  // the exchange is reported only while this call lasts
        Exchange& e;
        ~Detach() { e.runtime = nullptr; }
    } detach{e};
    Console* console = script_.console;
    if (console) console->exchange(e);
    if (abortedInCall) {
        Answer abort;
        abort.text = "abort";
        return userAborts(e, abort);
    }
    const bool dialog = traits(e.kind).dialog;
    // abortAt fires at the first dialog numbered at or after its exchange, and only once, because
    // it is reset when taken.
    if (script_.abortAt && script_.abortAt->exchange <= e.number && dialog) {
        Answer abort = std::move(*script_.abortAt);
        script_.abortAt.reset();
        return took(e, abort);
    }
    auto& transcript = script_.transcript;
    if (!traits(e.kind).answer) {
        // Once input has ended, an exchange that takes no answer simply goes on rather than
        // counting as unanswered.
        if (script_.inputEnded) return Met::Go;
        if (!transcript.empty() && transcript.front().kind == Answer::Kind::Abort) {
            Answer abort = takeFront();
            return took(e, abort);
        }
        if (console) {
            Console::Reading read = console->pause(e);
            // At a pause the console can end input or give an abort, and an abort that does not
            // fit ends input as well.
            if (read.inputEnded) {
                script_.inputEnded = true;
                return noAnswer(e);
            }
            if (read.abort) {
                if (auto why = misfit(*read.abort, e)) return misfitEndsInput(e, std::move(*read.abort), std::move(*why));
                return took(e, *read.abort);
            }
        }
        return Met::Go;
    }
    if (script_.inputEnded) return noAnswer(e);
    // A written or a given answer must fit; an Abort answer is a user abort at this dialog.
    auto given = [&](Answer a) {
        if (auto why = misfit(a, e)) return misfitEndsInput(e, std::move(a), std::move(*why));
        answer = std::move(a);
        return took(e, answer);
    };
    if (auto queued = fromQueue(e.kind)) {
        answer = std::move(*queued);
        return took(e, answer);
    }
    if (!transcript.empty()) return given(takeFront());
    if (console)
        if (auto a = console->ask(e)) return given(std::move(*a));
    if (script_.defaults) {  // choice 0, an edit that leaves the value, response code 0: made up, none taken
        answer = Answer{};
        const Answer::Kind kind = *traits(e.kind).answer;
        // Defaults never reject: an Edit exchange gets Keep. took is not called, so answeredAt
        // stays where it was and the call limit keeps counting.
        answer.kind = kind == Answer::Kind::Edit ? Answer::Kind::Keep : kind;
        if (console) console->answered(e, &answer);
        return Met::Go;
    }
    return noAnswer(e);
}

// Keeps a copy of the exchange in script_.unanswered and counts it as a user abort; the console is
// told with a null answer.
ScriptedRuntime::Met ScriptedRuntime::noAnswer(const Exchange& e) {
    Exchange kept = e;
    kept.runtime = nullptr;
    script_.unanswered.push_back(std::move(kept));
    userAbort();
    if (script_.console) script_.console->answered(e, nullptr);
    return Met::UserAbort;
}

// Pending Value answers are applied first, so a value given just before this read is seen; the
// result is null when the name has no value.
const Variant* ScriptedRuntime::lookup(BSTR name) {
    applyValues();
    auto it = script_.values.find(nameOf(name));
    return it == script_.values.end() ? nullptr : std::addressof(it->second);
}

template <class T>
HRESULT ScriptedRuntime::readVariable(Call& call, const char* member, BSTR name, T* result) {
    if (!result) return E_POINTER;
    return guarded([&] {
        // SHORT selects the 16-bit read with rounding and a range check; any other T reads the
        // real as it is.
        constexpr bool sixteenBits = std::is_same_v<T, SHORT>;
        const char* reads = sixteenBits ? "a 16-bit integer" : "a real";
        const auto fails = [&](HRESULT code, std::string why) {
            return failed(member + ("(" + fmt(name) + ")"), code, std::move(why));
        };
        const Variant* v = lookup(name);
        if (!v) return fails(DISP_E_MEMBERNOTFOUND, "no device variable of that name");
        double value = 0;
        // A missing name or a non-numeric value returns before step, so a failed read is not
        // counted as a call.
        if (!toReal(v->raw(), value)) return fails(DISP_E_TYPEMISMATCH, readOf(reads, v->raw()));
        if (sixteenBits) {
            value = std::nearbyint(value);  // halves to even
            // The negated test also catches NaN. 32767.4 rounds to 32767 and passes, while 40000
            // fails with DISP_E_OVERFLOW.
            if (!(value >= -32768.0 && value <= 32767.0))
                return fails(DISP_E_OVERFLOW, readOf(reads, v->raw()) + ", beyond -32768 to 32767");
        }
        step();
        *result = static_cast<T>(value);
        call.result(*result);
        // A variable held as VT_EMPTY reads as 0, and the console is told that the read found no
        // value.
        if (v->type() == VT_EMPTY && script_.console) script_.console->readWithoutValue(nameOf(name));
        return S_OK;
    });
}

HRESULT ScriptedRuntime::failed(std::string call, HRESULT code, std::string why) {
    // Only the first failure of a run is kept; later ones still return their code.
    if (!record().failure) record().failure = CallFailure{std::move(call), code, std::move(why)};
    return code;
}

// notSent_ remembers, per command, the exchange at which it was aborted or went unanswered; a
// later answered send of that command clears the entry.
void ScriptedRuntime::commandMet(LONG command, std::uint64_t exchange, Met met) {
    if (met == Met::UserAbort)
        notSent_.insert_or_assign(command, exchange);
    else
        notSent_.erase(command);
}

// Handling calls are only counted and recorded with their arguments in order.
HRESULT ScriptedRuntime::handling(const char* member, std::vector<LONG> args) {
    step();
    record().handling.push_back({member, std::move(args)});
    return S_OK;
}

// Every assignment succeeds and replaces any earlier value of that name, including one given in
// the transcript.
HRESULT ScriptedRuntime::assign(Call& call, BSTR name, Variant value, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    step();
    script_.values.insert_or_assign(nameOf(name), std::move(value));
    *result = VARIANT_TRUE;
    call.result(Bool{*result});
    return S_OK;
}

HRESULT ScriptedRuntime::get_Aborted(VARIANT_BOOL* result) {
    HOST_CALL("get_Aborted");
    if (!result) return E_POINTER;
    // step runs first, so an abort triggered by this very call is already in the flag returned.
    step();
    *result = record().aborted ? VARIANT_TRUE : VARIANT_FALSE;
    call_.result(Bool{*result});
    return S_OK;
}

// Builds a new collection on each read, with one method reference per name in the order the
// AddAbortMethod calls gave them.
HRESULT ScriptedRuntime::get_AbortMethods(IDispatch** result) {
    HOST_CALL("get_AbortMethods");
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        step();
        ComPtr<ICollection> list;
        HRESULT hr = CreateCollection(&list);
        if (FAILED(hr)) return hr;
        if (!list) return E_OUTOFMEMORY;
        for (const auto& name : record().abortMethods) {
            auto reference = makeHostObject<DDItemReference>();
            reference->set(name, DDItemKind_Method);
            Variant item = Variant::dispatch(static_cast<IDDItemReference*>(reference.get()));
            // Add takes three more optional arguments, which are passed as missing.
            VARIANT missing1 = MissingArgument(), missing2 = MissingArgument(), missing3 = MissingArgument();
            hr = list->Add(item.get(), &missing1, &missing2, &missing3);
            if (FAILED(hr)) return hr;
        }
        call_.result(static_cast<IUnknown*>(list.get()));
        *result = list.detach();
        if (script_.console) script_.console->abortMethodsRead(*this);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetCommStatusHandling(BYTE Mask, LONG Action) {
    HOST_CALL("SetCommStatusHandling", Mask, Action);
    return guarded([&] { return handling("SetCommStatusHandling", {Mask, Action}); });
}

HRESULT ScriptedRuntime::SetAllResponseCodesHandling(LONG Action) {
    HOST_CALL("SetAllResponseCodesHandling", Action);
    return guarded([&] { return handling("SetAllResponseCodesHandling", {Action}); });
}

HRESULT ScriptedRuntime::SetNoDeviceHandling(LONG Action) {
    HOST_CALL("SetNoDeviceHandling", Action);
    return guarded([&] { return handling("SetNoDeviceHandling", {Action}); });
}

HRESULT ScriptedRuntime::SetResponseCodeHandling(BYTE Code, LONG Action) {
    HOST_CALL("SetResponseCodeHandling", Code, Action);
    return guarded([&] { return handling("SetResponseCodeHandling", {Code, Action}); });
}

HRESULT ScriptedRuntime::SetDeviceStatusHandling(BYTE Mask, LONG Action) {
    HOST_CALL("SetDeviceStatusHandling", Mask, Action);
    return guarded([&] { return handling("SetDeviceStatusHandling", {Mask, Action}); });
}

HRESULT ScriptedRuntime::SetCommErrorHandling(LONG Action) {
    HOST_CALL("SetCommErrorHandling", Action);
    return guarded([&] { return handling("SetCommErrorHandling", {Action}); });
}

HRESULT ScriptedRuntime::Abort(VARIANT_BOOL* Flag) {
    HOST_CALL("Abort", BoolRef{Flag});
    if (!Flag) return E_POINTER;
    step();
    record().aborted = true;
    return S_OK;
}

HRESULT ScriptedRuntime::Acknowledge(BSTR Prompt, VARIANT* Ids, LONG* result) {
    HOST_CALL("Acknowledge", Prompt, Ids);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::Acknowledge, Prompt, Ids);
        Answer answer;
        // The result is 1 when the user aborted or no answer was found, and 0 otherwise.
        const Met met = meet(e, answer);
        *result = met == Met::UserAbort ? 1 : 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::AddAbortMethod(BSTR MethodName, VARIANT_BOOL* result) {
    HOST_CALL("AddAbortMethod", MethodName);
    if (!result) return E_POINTER;
    return guarded([&] {
        step();
        record().abortMethods.emplace_back(bstrView(MethodName));
        *result = VARIANT_TRUE;
        call_.result(Bool{*result});
        return S_OK;
    });
}

HRESULT ScriptedRuntime::AssignFloat(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignFloat", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::r4(Value), result); });
}

HRESULT ScriptedRuntime::AssignInt(BSTR VarName, LONG Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignInt", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::i4(Value), result); });
}

HRESULT ScriptedRuntime::Delay(LONG Seconds, BSTR Prompt, VARIANT* Ids) {
    HOST_CALL("Delay", Seconds, Prompt, Ids);
    if (!Ids) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::Delay, Prompt, Ids);
        e.seconds = Seconds;
        Answer answer;
        // No time passes; the seconds only show in the exchange's title.
        meet(e, answer);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::DisplayResponseStatus(LONG Command, BYTE ResponseCode) {
    HOST_CALL("DisplayResponseStatus", Command, ResponseCode);
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::DisplayResponseStatus, nullptr, nullptr);
        e.command = Command;
        e.code = ResponseCode;
        // If a Send of command 3 went unanswered at exchange 7, notSent becomes 7 and the title
        // leaves the response code out.
        if (const auto it = notSent_.find(Command); it != notSent_.end()) e.notSent = it->second;
        Answer answer;
        meet(e, answer);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::DisplayXmtrStatus(BSTR VarName, SHORT Value) {
    HOST_CALL("DisplayXmtrStatus", VarName, Value);
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::DisplayXmtrStatus, nullptr, nullptr);
        e.variable = nameOf(VarName);
        // Going through USHORT keeps the 16 bits, so -1 becomes 65535 rather than a sign-extended
        // value.
        e.code = static_cast<USHORT>(Value);
        Answer answer;
        meet(e, answer);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::FAssign(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) {
    HOST_CALL("FAssign", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::r4(Value), result); });
}

HRESULT ScriptedRuntime::FVarValue(BSTR VarName, DOUBLE* result) {
    HOST_CALL("FVarValue", VarName);
    return readVariable(call_, "FVarValue", VarName, result);
}

HRESULT ScriptedRuntime::GetDevVarValue(BSTR Prompt, VARIANT* Ids, BSTR VarName, LONG* result) {
    HOST_CALL("GetDevVarValue", Prompt, Ids, VarName);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::GetDevVarValue, Prompt, Ids);
        e.variable = nameOf(VarName);
        // A scripted type, when present, decides what an entered edit must parse as.
        if (auto type = script_.types.find(e.variable); type != script_.types.end()) e.type = type->second;
        if (const Variant* current = lookup(VarName)) e.current = *current;
        Answer answer;
        const Met met = meet(e, answer);
        // Both Reject and any abort count as not accepted.
        const bool accepted = met == Met::Go && answer.kind != Answer::Kind::Reject;
        if (accepted && answer.kind == Answer::Kind::Edit)
            if (auto value = readValue(e.type, answer.entered)) script_.values.insert_or_assign(e.variable, std::move(*value));
        // Values queued after this answer are applied before the method sees its result.
        applyValues();
        *result = accepted ? 0 : 1;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::GetLocalVarValue(BSTR Prompt, VARIANT* Ids, VARIANT* LocalValue, LONG* result) {
    HOST_CALL("GetLocalVarValue", Prompt, Ids, LocalValue);
    if (!Ids || !LocalValue || !result) return E_POINTER;
    // The local's type is checked before guarded and meet, so a local of an unsupported type fails
    // without counting a call.
    auto type = localType(*LocalValue);
    if (!type) return DISP_E_TYPEMISMATCH;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::GetLocalVarValue, Prompt, Ids);
        e.type = std::move(*type);
        // VariantCopyInd copies the value behind the by-reference local, so the exchange holds a
        // plain current value.
        if (HRESULT hr = VariantCopyInd(e.current.get(), LocalValue); FAILED(hr)) return hr;
        Answer answer;
        const Met met = meet(e, answer);
        const bool accepted = met == Met::Go && answer.kind != Answer::Kind::Reject;
        if (accepted && answer.kind == Answer::Kind::Edit)
            if (auto value = readValue(e.type, answer.entered)) writeLocal(*LocalValue, value->raw());
        applyValues();
        *result = accepted ? 0 : 1;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::GetMoreStatus(IDDCharArray** Status, IDDCharArray** MoreStatus, LONG* result) {
    HOST_CALL("GetMoreStatus", Status, MoreStatus);
    IDDCharArray* status = nullptr;
    IDDCharArray* more = nullptr;
    if (!result) return E_POINTER;
    if (HRESULT hr = charArray(Status, status); FAILED(hr)) return hr;
    if (HRESULT hr = charArray(MoreStatus, more); FAILED(hr)) return hr;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::GetMoreStatus, nullptr, nullptr);
        e.statusLength = lengthOf(status);
        e.moreLength = lengthOf(more);
        Answer answer;
        const Met met = meet(e, answer);
        commandMet(48, e.number, met);  // the more-status read is command 48
        if (met == Met::Go) {
            // The arrays are filled only when an answer was taken; after an abort they keep their
            // old bytes, and the result is still 0.
            fillStatus(status, answer.code, answer.status);
            // more passed charArray, so this cast does not yield null.
            hostCast<DDCharArray>(more)->fill(answer.data);
        }
        applyValues();
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::IAssign(BSTR VarName, SHORT Value, VARIANT_BOOL* result) {
    HOST_CALL("IAssign", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::i2(Value), result); });
}

HRESULT ScriptedRuntime::IVarValue(BSTR VarName, SHORT* result) {
    HOST_CALL("IVarValue", VarName);
    return readVariable(call_, "IVarValue", VarName, result);
}

HRESULT ScriptedRuntime::ProcessAbort() {
    HOST_CALL("ProcessAbort");
    step();
    record().aborted = true;
    return S_OK;
}

HRESULT ScriptedRuntime::PutMessage(BSTR Text, VARIANT* Ids) {
    HOST_CALL("PutMessage", Text, Ids);
    if (!Ids) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::PutMessage, Text, Ids);
        Answer answer;
        meet(e, answer);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::RemoveAbortMethod(BSTR MethodName, VARIANT_BOOL* result) {
    HOST_CALL("RemoveAbortMethod", MethodName);
    if (!result) return E_POINTER;
    // Only the first matching name is removed, and the result is false when none matched.
    step();
    auto& list = record().abortMethods;
    auto it = std::find(list.begin(), list.end(), bstrView(MethodName));
    const bool found = it != list.end();
    if (found) list.erase(it);
    *result = found ? VARIANT_TRUE : VARIANT_FALSE;
    call_.result(Bool{*result});
    return S_OK;
}

HRESULT ScriptedRuntime::SaveValues(LONG* result) {
    HOST_CALL("SaveValues");
    if (!result) return E_POINTER;
    // Nothing is saved; the call is only counted and returns 0.
    step();
    *result = 0;
    return S_OK;
}

HRESULT ScriptedRuntime::SelectFromList(BSTR Prompt, VARIANT* Ids, BSTR Options, LONG* result) {
    HOST_CALL("SelectFromList", Prompt, Ids, Options);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::SelectFromList, Prompt, Ids);
        e.options = bstrView(Options);
        Answer answer;
        // A chosen option is its 0-based index, and -1 marks an abort or a missing answer.
        const Met met = meet(e, answer);
        *result = met == Met::Go ? static_cast<LONG>(answer.choice) : -1;
        applyValues();
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::Send(LONG Command, IDDCharArray** Status, LONG* result) {
    HOST_CALL("Send", Command, Status);
    IDDCharArray* status = nullptr;
    if (!result) return E_POINTER;
    if (HRESULT hr = charArray(Status, status); FAILED(hr)) return hr;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::Send, nullptr, nullptr);
        e.command = Command;
        e.statusLength = lengthOf(status);
        Answer answer;
        const Met met = meet(e, answer);
        commandMet(Command, e.number, met);
        // result stays 0 whatever happened; an abort shows only on the run record and in notSent_.
        if (met == Met::Go) fillStatus(status, answer.code, answer.status);
        applyValues();
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SendCommand(LONG Command, LONG* result) {
    HOST_CALL("SendCommand", Command);
    if (!result) return E_POINTER;
    return guarded([&] {
        Exchange e = exchange(ExchangeKind::SendCommand, nullptr, nullptr);
        e.command = Command;
        Answer answer;
        const Met met = meet(e, answer);
        commandMet(Command, e.number, met);
        applyValues();
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetNumberOfRetries(LONG Count) {
    HOST_CALL("SetNumberOfRetries", Count);
    return guarded([&] { return handling("SetNumberOfRetries", {Count}); });
}

HRESULT ScriptedRuntime::VarId(BSTR VarName, SHORT* result) {
    HOST_CALL("VarId", VarName);
    if (!result) return E_POINTER;
    return guarded([&] {
        // An unknown name fails before step, so the call is not counted.
        auto it = script_.varIds.find(nameOf(VarName));
        if (it == script_.varIds.end())
            return failed("VarId(" + fmt(VarName) + ")", DISP_E_MEMBERNOTFOUND, "no device variable of that name");
        step();
        *result = it->second;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::AssignString(BSTR VarName, BSTR Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignString", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::str(bstrView(Value)), result); });
}

HRESULT ScriptedRuntime::GetLanguageText(BSTR Text, BSTR* result) {
    HOST_CALL("GetLanguageText", Text);
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        step();
        const std::u16string text = languageSegments(bstrView(Text), script_.language);  // as stored
        *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // SysAllocStringLen returns null when it cannot allocate.
        if (!*result) return E_OUTOFMEMORY;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetLocals(ICollection** Locals) {
    HOST_CALL("SetLocals", Locals);
    if (!Locals || !*Locals) return E_POINTER;
    return guarded([&] {
        ICollection* table = *Locals;
        LONG count = 0;
        HRESULT hr = table->get_Count(&count);
        if (FAILED(hr)) return hr;
        std::vector<std::pair<std::string, std::string>> entries;
        // Keys and items are both read by 1-based position.
        for (LONG i = 1; i <= count; ++i) {
            Bstr key;
            hr = table->KeyAt(i, &key);
            if (FAILED(hr)) return hr;
            Variant index = Variant::i4(i);
            Variant value;
            hr = table->Item(index.get(), &value);
            if (FAILED(hr)) return hr;
            // Values are kept as formatted text rather than as VARIANTs.
            entries.emplace_back(key.utf8(), fmt(value.raw()));
        }
        // Nothing is stored until every entry has been read, so a failure leaves the previous
        // locals and record as they were, and the call is not counted.
        step();
        locals_ = ComPtr<ICollection>(table);
        record().locals = std::move(entries);
        // localsTables counts each successful SetLocals, so repeated calls stay visible even
        // though locals holds only the last table.
        ++record().localsTables;
        if (script_.console) script_.console->localsTable(*this);
        return S_OK;
    });
}

}  // namespace hostlib
