// The scripted method runtime: one object per method run, offering IDDMethodRuntime and
// IDDMethodExecution. A MethodScript holds the user's and the device's answers as an ordered transcript
// (and, for tests, queues by kind); a console shows the run and asks a person. Every runtime member is
// one counted, traced, failable host call.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/methods.h"
#include "hostlib/object.h"
#include "hostlib/text.h"  // languageText, englishText
#include "hostlib/values.h"

namespace hostlib {

// The device's answer to one Send or SendCommand.
struct CommandReply {
    BYTE responseCode = 0;      // element 0 of the status array
    std::vector<BYTE> status;   // elements 1, 2, ... of the status array
};

// The device's answer to one GetMoreStatus.
struct MoreStatusReply {
    BYTE responseCode = 0;      // element 0 of the status array
    std::vector<BYTE> status;   // elements 1, 2, ... of the status array
    std::vector<BYTE> data;     // the more-status array, element 0 first
};

// The user's answer to one GetDevVarValue or GetLocalVarValue.
struct EditAnswer {
    bool accept = true;
    std::optional<double> value;  // the value entered; none leaves the value as it is
};

// One call of a status-handling setter (or SetNumberOfRetries), as recorded.
struct HandlingCall {
    std::string member;
    std::vector<LONG> args;
    friend bool operator==(const HandlingCall&, const HandlingCall&) = default;
};

// A runtime call that failed, which ends the body that made it.
struct CallFailure {
    std::string call;    // as the trace shows it: IVarValue("tag")
    HRESULT code = S_OK;
    std::string why;     // "a 16-bit integer read of the text \"FT-101\""
};

// What one run (one runtime object) did and holds; stays in the script after the run.
struct RunRecord {
    std::string method;                        // the name the runtime was asked for
    bool aborted = false;
    std::vector<std::u16string> abortMethods;  // the abort-method list, in order
    std::vector<HandlingCall> handling;        // the setters in call order
    int localsTables = 0;                      // SetLocals calls
    // The last locals table: key, value as the trace shows it ("I4:0", "DDCharArray#2", ...).
    std::vector<std::pair<std::string, std::string>> locals;
    std::optional<CallFailure> failure;        // the run's first failing call
};

// One answer of a transcript, as a line of an answers file or a person at a terminal gives it.
struct Answer {
    enum class Kind {
        Choice,   // an option of a list
        Edit,     // a value entered
        Keep,     // the value accepted as it stands
        Reject,   // the edit refused
        Reply,    // the device's reply to a command
        More,     // the device's more status
        Value,    // a device variable's value, taking effect where it stands
        Abort,    // a user abort at the next dialog
        AbortAt,  // a user abort at the exchange of that number
    };
    Kind kind = Kind::Abort;
    long long choice = 0;        // Choice: the 0-based index of the option, as written (the list checks it)
    std::string entered;         // Edit: the value as written, read by the type of what it edits
    BYTE code = 0;               // Reply, More: the response code (element 0 of the status array)
    std::vector<BYTE> status;    // Reply, More: elements 1, 2, ... of the status array
    std::vector<BYTE> data;      // More: the more-status array, element 0 first
    std::string name;            // Value: the device variable
    Variant assigned;            // Value: its new value
    std::uint64_t exchange = 0;  // AbortAt: the first dialog from this exchange on (1-based)
    std::string unreadable;      // why the line reads as no answer; such a line fits no exchange
    std::string text;            // the answer as written ("choice 2"), for messages
    std::string where;           // where it was written ("answers.txt:4"); empty: a person, a queue, a default
};

// How an answer is written: its keyword and what follows it.
struct AnswerForm {
    Answer::Kind kind;
    const char* keyword;   // "choice"
    const char* follows;   // what follows the keyword, as the usage shows it ("N"); empty: nothing
    bool exchangeless;     // a line that answers no exchange (value, abort-at)
};
// Every kind of answer, in Answer::Kind's order.
std::span<const AnswerForm> answerForms();
const AnswerForm& form(Answer::Kind kind);

// What the method meets that a person or the device answers: a dialog or a device command.
enum class ExchangeKind {
    Acknowledge, SelectFromList, GetDevVarValue, GetLocalVarValue, Delay, PutMessage, DisplayResponseStatus,
    DisplayXmtrStatus, Send, SendCommand, GetMoreStatus,
};

class ScriptedRuntime;

// Whether a script object still is, for a runtime that may be kept beyond it: each script object has its
// own, which copies and assignments leave as it is.
class ScriptPresence {
public:
    ScriptPresence() = default;
    ScriptPresence(const ScriptPresence&) {}
    ScriptPresence& operator=(const ScriptPresence&) { return *this; }
    std::weak_ptr<const bool> watch() const { return present_; }

private:
    std::shared_ptr<const bool> present_ = std::make_shared<const bool>(true);
};

// One exchange of a run, numbered over all runs of a script as the run log numbers them.
struct Exchange {
    std::uint64_t number = 0;
    std::size_t run = 0;             // its RunRecord in MethodScript::runs
    ExchangeKind kind = ExchangeKind::Acknowledge;
    std::u16string text;             // prompt, message or delay text, as the method passed it
    std::u16string options;          // SelectFromList: the ";"-separated options, as passed
    std::string variable;            // GetDevVarValue, DisplayXmtrStatus: the variable's DD name
    ValueType type;                  // GetDevVarValue, GetLocalVarValue: what the edit takes
    Variant current;                 // GetDevVarValue, GetLocalVarValue: the value as it stands
    LONG command = 0;                // Send, SendCommand, DisplayResponseStatus
    LONG seconds = 0;                // Delay
    LONG code = 0;                   // DisplayResponseStatus: the response code; DisplayXmtrStatus: the bits
    // DisplayResponseStatus: the exchange of the command's last Send, SendCommand or GetMoreStatus in this run
    // when that one was not sent (it found no answer), so that the code is no reply to it; 0 otherwise.
    std::uint64_t notSent = 0;
    std::vector<LONG> ids;           // the identifier array of a prompt; empty for no identifiers
    LONG statusLength = 0;           // Send, GetMoreStatus: elements of the status array
    LONG moreLength = 0;             // GetMoreStatus: elements of the more-status array
    // The runtime that meets it (its locals table and values, for showing the texts); set only while the
    // runtime reports the exchange.
    const ScriptedRuntime* runtime = nullptr;
};

// What a kind of exchange is and takes.
struct ExchangeTraits {
    const char* member;                     // the runtime member that makes it
    bool dialog;                            // the user sees it and may abort at it
    std::optional<Answer::Kind> answer;     // the answer it needs (an edit also takes Keep and Reject)
    const char* question;                   // what a person at a terminal is asked; null: nothing
    const char* asks;                       // what it asks for, in messages ("asks for a choice")
    std::string (*names)(const Exchange&);  // what its title names after the member ("40", "loopCurrent")
};
const ExchangeTraits& traits(ExchangeKind kind);
// A count with its noun, singular for one: "1 exchange", "2 exchanges".
std::string counted(long long n, std::string_view noun);
// What the exchange is: its member and what it names ("Send 40", "GetDevVarValue loopCurrent").
std::string title(const Exchange& e);

// Why an answer does not fit an exchange.
struct Misfit {
    enum class Kind {
        OtherKind,  // the answer is of another kind than the exchange takes
        Unfit,      // of the right kind, and still it does not fit
    };
    Kind kind = Kind::OtherKind;
    // Unfit: why (a choice beyond the list, more bytes than a status array holds, a user abort at a device
    // command, a value that the edit's type does not take)
    std::string reason;
};
// Why the answer does not fit the exchange; nothing when it fits.
std::optional<Misfit> misfit(const Answer& answer, const Exchange& exchange);

// An answer that does not fit the exchange it met; the input ends at it.
struct Mismatch {
    Exchange exchange;
    Answer answer;
    Misfit misfit;
};

// Who sees a run and, at a terminal, answers it. Every member does nothing by default.
class Console {
public:
    virtual ~Console() = default;
    // A run begins: the method's own or an abort method's.
    virtual void runBegins(const ScriptedRuntime& /*runtime*/) {}
    // The method meets an exchange (shown before it is answered).
    virtual void exchange(const Exchange& /*e*/) {}
    // A person's answer to an exchange that needs one (an Abort answer at a dialog: the user aborts);
    // none: the person's input has ended.
    virtual std::optional<Answer> ask(const Exchange& /*e*/) { return std::nullopt; }
    // What a person did at a dialog that needs no answer (an acknowledgement, a message).
    struct Reading {
        // An Abort answer: the user aborts at it; an answer that does not fit it (a line that cannot be read)
        // stops the run there; none goes on.
        std::optional<Answer> abort;
        bool inputEnded = false;      // the person's input ended there: a user abort with no answer
    };
    virtual Reading pause(const Exchange& /*e*/) { return {}; }
    // The answer the exchange took (an Abort answer: the user aborted at it); null: it found none.
    virtual void answered(const Exchange& /*e*/, const Answer* /*answer*/) {}
    // A run is over: its runtime was released (after the abort methods it ran).
    virtual void runEnds(const ScriptedRuntime& /*runtime*/) {}
    // A value line of the transcript took effect.
    virtual void valueSet(const Answer& /*value*/) {}
    // The transcript's value lines at its front took effect: at the start of every runtime call and after an
    // answer's own effect. Lines of the console's own that answer no exchange may take effect here.
    virtual void settle(ScriptedRuntime& /*runtime*/) {}
    // The locals table was handed over (the run's record holds its keys and values).
    virtual void localsTable(const ScriptedRuntime& /*runtime*/) {}
    // The abort-method list was read (the run's record holds it).
    virtual void abortMethodsRead(const ScriptedRuntime& /*runtime*/) {}
    // A device variable without a value was read (it reads as 0).
    virtual void readWithoutValue(const std::string& /*variable*/) {}
    // The runaway guard tripped in the call under way, or an abort method went beyond the bound (the
    // script's `runaway` says which).
    virtual void runawayStopped(const ScriptedRuntime& /*runtime*/) {}
};

// The answers of the runs made from one script, and what those runs did.
//
// An exchange that needs an answer takes it from, in this order: the queue of its kind (a test
// convenience, taken as it is); the transcript's next line; the console; the default answer, when
// `defaults` is set (a test convenience). An exchange that finds none is a user abort at it (see
// `unanswered`): no answer is ever made up otherwise. So is a dialog that needs no answer where the
// person's input ended. An answer that does not fit its exchange ends the input there (see `mismatch`): that
// exchange finds no answer, and neither does any later one.
struct MethodScript {
    // The answers in the order the runs meet their exchanges. A Value line takes effect where it stands:
    // right after the answer before it (those at the front at once). An Abort line answers the next
    // dialog, whether or not it needs an answer. An answer's own effect comes before the Value lines
    // after it.
    std::deque<Answer> transcript;
    // A user abort at the first dialog from an exchange on, by its number (an AbortAt answer). Taken when it
    // stands.
    std::optional<Answer> abortAt;

    // --- test conveniences ---
    std::deque<LONG> choices;                // SelectFromList: 0-based index of the option
    std::deque<EditAnswer> devVarEdits;      // GetDevVarValue: 0 when accepted, 1 when not
    std::deque<EditAnswer> localVarEdits;    // GetLocalVarValue: writes the local when accepted
    std::deque<CommandReply> replies;        // Send and SendCommand
    std::deque<MoreStatusReply> moreStatus;  // GetMoreStatus
    // An exchange with no answer anywhere takes the default answer: choice 0; an accepted edit that
    // leaves the value; response code 0 with zero status bytes.
    bool defaults = false;
    // The user aborts during runtime call N (1-based, counting the carried-out calls of all runs): a
    // dialog then takes no answer (SelectFromList gives -1, the other dialogs 1), a command is not sent,
    // and Aborted reads true from then on. 0: never.
    std::uint64_t userAbortAt = 0;

    // Device variables by DD name: read by IVarValue and FVarValue (an unknown name fails with
    // DISP_E_MEMBERNOTFOUND), written by the assignments, by accepted GetDevVarValue edits and by Value
    // lines.
    std::map<std::string, Variant, std::less<>> values;
    // The types of device variables by DD name: a GetDevVarValue edit takes its variable's type, a
    // variable not here takes a real.
    std::map<std::string, ValueType, std::less<>> types;
    // Identifiers that VarId returns (an unknown name fails with DISP_E_MEMBERNOTFOUND).
    std::map<std::string, SHORT, std::less<>> varIds;
    // The language whose segment GetLanguageText returns ("en", "fr", "de", "kt").
    std::u16string language = u"en";

    // The runaway guard: more than this many runtime calls (over all runs of the script) since the last answer
    // taken (from a queue, the transcript or the console; a default answer is made up, and none) are a method that
    // loops on its own (0: no limit). The call beyond it stops the run under way as a
    // user abort (see `runaway`): Aborted reads true, and each later exchange of that run is a user abort at
    // it, so that its abort methods run. The stopped run and its abort methods may make `abortCallLimit` calls
    // more (counted from the stop); beyond them every call of the run's host fails with E_ABORT until the
    // runtime object is released. A run that takes answers is never stopped, however long it runs.
    std::uint64_t callLimit = 1000000;
    std::uint64_t abortCallLimit = 10000;
    // Shown every run and exchange; asked when the transcript has no answer. It is told of a run's end when
    // the run's runtime is released while the script still is: clear it before it goes while a runtime lives on.
    Console* console = nullptr;
    ScriptPresence presence;

    // --- record ---
    std::uint64_t calls = 0;              // runtime calls carried out so far
    std::uint64_t answeredAt = 0;         // `calls` when the last answer was taken (see callLimit)
    // The transcript and the console give no more answers: a line did not fit (see `mismatch`), or the console
    // said that the person's input ended.
    bool inputEnded = false;
    std::uint64_t exchanges = 0;          // exchanges met so far
    std::vector<RunRecord> runs;          // one per runtime object, in creation order
    std::vector<Exchange> unanswered;     // exchanges that found no answer, each a user abort
    std::optional<Mismatch> mismatch;     // the answer that did not fit, which ended the input
    struct Runaway {
        std::size_t run = 0;        // the run stopped by the call limit (its RunRecord in runs)
        std::uint64_t at = 0;       // `calls` before the call that tripped the guard
        // An abort method's calls went beyond abortCallLimit: every later call fails. (The stopped run's own
        // calls beyond it fail as well, and stop no abort method.)
        bool abortMethodsStopped = false;
    };
    std::optional<Runaway> runaway;       // set when the runaway guard tripped
};

// The runtime object of one run. Aborted turns true after a user abort, Abort or ProcessAbort.
class ScriptedRuntime final : public HostObject<ScriptedRuntime, IDDMethodRuntime, IDDMethodExecution> {
public:
    static constexpr const char* className = "DDMethodRuntime";
    ScriptedRuntime(MethodScript& script, std::size_t run)
        : script_(script), run_(run), scriptPresent_(script.presence.watch()) {}
    ~ScriptedRuntime() override;  // disarms the call limit's failures and tells the console: the run is over

    HRESULT get_Aborted(VARIANT_BOOL* result) override;
    HRESULT get_AbortMethods(IDispatch** result) override;
    HRESULT SetCommStatusHandling(BYTE Mask, LONG Action) override;
    HRESULT SetAllResponseCodesHandling(LONG Action) override;
    HRESULT SetNoDeviceHandling(LONG Action) override;
    HRESULT SetResponseCodeHandling(BYTE Code, LONG Action) override;
    HRESULT SetDeviceStatusHandling(BYTE Mask, LONG Action) override;
    HRESULT SetCommErrorHandling(LONG Action) override;
    HRESULT Abort(VARIANT_BOOL* Flag) override;
    HRESULT Acknowledge(BSTR Prompt, VARIANT* Ids, LONG* result) override;
    HRESULT AddAbortMethod(BSTR MethodName, VARIANT_BOOL* result) override;
    HRESULT AssignFloat(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) override;
    HRESULT AssignInt(BSTR VarName, LONG Value, VARIANT_BOOL* result) override;
    HRESULT Delay(LONG Seconds, BSTR Prompt, VARIANT* Ids) override;
    HRESULT DisplayResponseStatus(LONG Command, BYTE ResponseCode) override;
    HRESULT DisplayXmtrStatus(BSTR VarName, SHORT Value) override;
    HRESULT FAssign(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) override;
    HRESULT FVarValue(BSTR VarName, DOUBLE* result) override;
    HRESULT GetDevVarValue(BSTR Prompt, VARIANT* Ids, BSTR VarName, LONG* result) override;
    HRESULT GetLocalVarValue(BSTR Prompt, VARIANT* Ids, VARIANT* LocalValue, LONG* result) override;
    HRESULT GetMoreStatus(IDDCharArray** Status, IDDCharArray** MoreStatus, LONG* result) override;
    HRESULT IAssign(BSTR VarName, SHORT Value, VARIANT_BOOL* result) override;
    HRESULT IVarValue(BSTR VarName, SHORT* result) override;
    HRESULT ProcessAbort() override;
    HRESULT PutMessage(BSTR Text, VARIANT* Ids) override;
    HRESULT RemoveAbortMethod(BSTR MethodName, VARIANT_BOOL* result) override;
    HRESULT SaveValues(LONG* result) override;
    HRESULT SelectFromList(BSTR Prompt, VARIANT* Ids, BSTR Options, LONG* result) override;
    HRESULT Send(LONG Command, IDDCharArray** Status, LONG* result) override;
    HRESULT SendCommand(LONG Command, LONG* result) override;
    HRESULT SetNumberOfRetries(LONG Count) override;
    HRESULT VarId(BSTR VarName, SHORT* result) override;
    HRESULT AssignString(BSTR VarName, BSTR Value, VARIANT_BOOL* result) override;
    HRESULT GetLanguageText(BSTR Text, BSTR* result) override;
    HRESULT SetLocals(ICollection** Locals) override;

    MethodScript& script() const { return script_; }
    RunRecord& record() const { return script_.runs[run_]; }
    std::size_t run() const { return run_; }  // the index of its record in the script's runs
    ICollection* locals() const { return locals_.get(); }  // the last table handed over, or null

private:
    enum class Met { Go, UserAbort };
    bool step();  // counts a carried-out call; true when the user aborts in it
    bool guard();  // the runaway guard, in step(): true when the user aborts in the call
    void userAbort();
    void failFromHereOn();  // every later call of this host fails with E_ABORT until release
    // Numbers and reports one exchange and finds its answer (see MethodScript). Go: carry it out with
    // `answer`; UserAbort: the run is aborted and the call is not carried out.
    Met meet(Exchange& e, Answer& answer);
    Met userAborts(const Exchange& e, const Answer& abort);
    Met took(const Exchange& e, Answer& answer);  // an answer taken (an Abort or AbortAt one: a user abort)
    Met noAnswer(const Exchange& e);  // the exchange found no answer: a user abort, recorded in `unanswered`
    Met misfitEndsInput(const Exchange& e, Answer answer, Misfit why);
    std::optional<Answer> fromQueue(ExchangeKind kind);
    Answer takeFront();
    void applyValues();  // the Value lines at the transcript's front (after an answer's own effect)
    Exchange exchange(ExchangeKind kind, BSTR text, const VARIANT* ids) const;
    HRESULT handling(const char* member, std::vector<LONG> args);
    HRESULT assign(Call& call, BSTR name, Variant value, VARIANT_BOOL* result);
    const Variant* lookup(BSTR name);  // after the Value lines at the transcript's front
    // IVarValue (a SHORT: rounded, halves to even) and FVarValue (a DOUBLE); a read that fails is the run's
    // failure.
    template <class T>
    HRESULT readVariable(Call& call, const char* member, BSTR name, T* result);
    HRESULT failed(std::string call, HRESULT code, std::string why);  // records the run's first failure
    void commandMet(LONG command, std::uint64_t exchange, Met met);    // whether the command was sent

    MethodScript& script_;
    std::size_t run_;
    ComPtr<ICollection> locals_;
    std::map<LONG, std::uint64_t> notSent_;  // by command: the exchange of its last sending, when not sent
    bool limitArmed_ = false;  // this run stops its host's calls (resumed with the runtime's release)
    std::weak_ptr<const bool> scriptPresent_;  // expired when the runtime outlives its script
};

// Makes the runtime of a new run from the script (a new RunRecord named after *name). Fits
// DDComponentModel's runtime provider: [&script](IDDItem* i, BSTR* n, IDispatch** o) { ... }.
HRESULT createScriptedRuntime(MethodScript& script, IDDItem* item, BSTR* name, IDispatch** out);

}  // namespace hostlib
