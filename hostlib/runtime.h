// The scripted method runtime: one object per method run, offering IDDMethodRuntime and
// IDDMethodExecution. A test fills a MethodScript with the user's and the device's answers; every
// runtime member is one counted, traced, failable host call.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/methods.h"
#include "hostlib/object.h"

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

// What one run (one runtime object) did and holds; stays in the script after the run.
struct RunRecord {
    std::string method;                        // the name the runtime was asked for
    bool aborted = false;
    std::vector<std::u16string> abortMethods;  // the abort-method list, in order
    std::vector<HandlingCall> handling;        // the setters in call order
    int localsTables = 0;                      // SetLocals calls
    // The last locals table: key, value as the trace shows it ("I4:0", "DDCharArray#2", ...).
    std::vector<std::pair<std::string, std::string>> locals;
};

// A user at a terminal: shown what the runtime shows, asked what the queues do not answer.
class Console {
public:
    virtual ~Console() = default;
    // What a dialog, delay or status display shows (the whole multilingual text, placeholders unfilled).
    virtual void show(std::string_view what, std::u16string_view text) = 0;
    // The chosen option's 0-based index; nothing: the user aborts.
    virtual std::optional<LONG> choose(std::u16string_view prompt, std::u16string_view options) = 0;
    // The value entered for a variable or local; nothing: the user aborts.
    virtual std::optional<EditAnswer> edit(std::u16string_view prompt, std::string_view name) = 0;
};

// Answers, consumed first to last by all runs made from the script. An empty queue gives the default
// answer: choice 0; an accepted edit that leaves the value; response code 0 with zero status bytes.
struct MethodScript {
    std::deque<LONG> choices;                // SelectFromList: 0-based index of the option
    std::deque<EditAnswer> devVarEdits;      // GetDevVarValue: 0 when accepted, 1 when not
    std::deque<EditAnswer> localVarEdits;    // GetLocalVarValue: writes the local when accepted
    std::deque<CommandReply> replies;        // Send and SendCommand
    std::deque<MoreStatusReply> moreStatus;  // GetMoreStatus

    // Device variables by DD name: read by IVarValue and FVarValue (an unknown name fails with
    // DISP_E_MEMBERNOTFOUND), written by the assignments and by accepted GetDevVarValue edits.
    std::map<std::string, Variant, std::less<>> values;
    // Identifiers that VarId returns (an unknown name fails with DISP_E_MEMBERNOTFOUND).
    std::map<std::string, SHORT, std::less<>> varIds;

    // The user aborts during runtime call N (1-based, counting the carried-out calls of all runs):
    // a dialog then takes no answer (SelectFromList gives -1, the other dialogs 1), and Aborted
    // reads true from then on. 0: never.
    std::uint64_t userAbortAt = 0;
    // Beyond this many runtime calls the user aborts and every later host call on the run's thread fails
    // with E_ABORT until the runtime object is released, so that a loop whose answers never end it stops
    // (0: no limit).
    std::uint64_t callLimit = 100000;
    // Asked when a queue is empty, and shown every dialog; none: the defaults above.
    Console* console = nullptr;

    // --- record ---
    std::uint64_t calls = 0;     // runtime calls carried out so far
    std::vector<RunRecord> runs; // one per runtime object, in creation order
};

// The runtime object of one run. Aborted turns true after a user abort, Abort or ProcessAbort.
class ScriptedRuntime final : public HostObject<ScriptedRuntime, IDDMethodRuntime, IDDMethodExecution> {
public:
    static constexpr const char* className = "DDMethodRuntime";
    ScriptedRuntime(MethodScript& script, std::size_t run) : script_(script), run_(run) {}
    ~ScriptedRuntime() override;  // disarms the call limit's failures: the run is over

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
    ICollection* locals() const { return locals_.get(); }  // the last table handed over, or null

private:
    bool step();  // counts a carried-out call; true when the user aborts in it
    void userAbort();
    void show(std::string_view what, std::u16string_view text);
    // The next queued edit, else the console's (nothing: the user aborted).
    std::optional<EditAnswer> nextEdit(std::deque<EditAnswer>& queue, BSTR prompt, std::string_view name);
    HRESULT handling(const char* member, std::vector<LONG> args);
    HRESULT assign(Call& call, BSTR name, Variant value, VARIANT_BOOL* result);
    const Variant* lookup(BSTR name) const;

    MethodScript& script_;
    std::size_t run_;
    ComPtr<ICollection> locals_;
    Instruments* limitArmed_ = nullptr;  // where the call limit armed its failures
};

// Makes the runtime of a new run from the script (a new RunRecord named after *name). Fits
// DDComponentModel's runtime provider: [&script](IDDItem* i, BSTR* n, IDispatch** o) { ... }.
HRESULT createScriptedRuntime(MethodScript& script, IDDItem* item, BSTR* name, IDispatch** out);

// The English segment of a multilingual text: the untagged lead or the "|en|" (or "|en zz|") segment.
std::u16string englishText(std::u16string_view text);
// The segment of a language ("fr", "de", "kt"), or the English one when the text has none.
std::u16string languageText(std::u16string_view text, std::u16string_view language);

}  // namespace hostlib
