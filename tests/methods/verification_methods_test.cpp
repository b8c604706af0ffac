// The meter verification methods: each body's runtime calls on its main path, the branches its device
// answers and user choices take, an abort inside a dialog running the abort methods of that moment, the
// same bodies run as abort methods (no abort check ends them), a failing host call, and the attributes.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/method_fixture.h"

namespace {

using ddtest::Lines;

// A text as the trace quotes it.
std::string q(std::string_view text) { return hostlib::fmt(text); }

// Plain substring test. Both `count` and the failing-call checks rely on it, so a part matches
// anywhere in a trace line and not only at its start.
bool contains(const std::string& line, std::string_view part) { return line.find(part) != std::string::npos; }

// Counts trace lines that hold `part` anywhere. The tests use it to count reads of byte 0 of a
// status buffer, which is how many times a body looked at a response code.
long count(const Lines& lines, std::string_view part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return contains(l, part); });
}

// The texts below are written exactly as the bodies pass them to the runtime, prefix included. The
// expectations quote them through `q`, so changing one of them here changes every expected line
// that shows it.
const std::string kLoopWarning = "|en|Warning- Remove loop from automatic control.";
const std::string kLoopReturn = "|en|Return loop to automatic control.";
const std::string kWriteProtected =
    "|en|Aborting\r\nWrite Protection is enabled, it must be disabled prior to this operation.";
const std::string kYesNo = "|en|Yes;No";

const std::string kRunQuestion =
    "|en|Running flowmeter verification will take up to 5 minutes. Do you want to proceed?";
const std::string kFlowWarning =
    "|en|Please note that if the flow is changing, the transmitter meter verification test may fail.";
const std::string kScopePrompt = "|en|Select system components to verify:";
const std::string kConditionPrompt = "|en|Select test condition of the process:";
const std::string kRunStartError =
    "|en|The previous error was seen while trying to initiate a transmitter verification test.";
const std::string kRunProgress = "|en|Transmitter verification in progress....";
const std::string kRunStuck = "|en|Device failure. Device may be stuck in verification test.";
const std::string kRunResult = "|en|Meter Verification result: %{0}";

const std::string kSignatureQuestion =
    "|en|Calculating meter signature will take up to 5 minutes. Do you want to proceed?";
const std::string kSignaturePrompt = "|en|Select sensor components to signature:";
const std::string kSignatureProgress = "|en|Transmitter signature calculation in progress...";
const std::string kSignatureStuck = "|en|Device failure. Device may be stuck calculating signature.";
const std::string kSignatureDone = "|en|Signature completed.";

const std::string kAoQuestion = "|en|Analog feedback test will take up to 5 minutes. Proceed?";
const std::string kAoStartError =
    "|en|The previous error was seen while trying to initiate the analog feedback test.";
const std::string kAoProgress = "|en|Analog feedback test in progress...";
const std::string kAoStuck = "|en|Device failure. Device may be stuck in analog feedback test.";
const std::string kAoResult = "|en|4-20 mA Verification result: %{0}";

const std::string kCoatQuestion = "|en|Reset 'Electrode Coating' maximum value?";
const std::string kCoatDone = "|en|'Electrode Coating' maximum value reset.";

const std::string kRecallQuestion =
    "|en|Recalling last saved sensor signature will overwrite the current signature. Proceed?";
const std::string kRecallDone = "|en|Last saved values have been recalled.";

// What the scripted VarId returns for each result variable. The first number in "ByRef6003:[41,0]"
// and "[42,0]" of the result dialogs repeats it, so these ids and those texts must change
// together.
constexpr SHORT kResultId = 41;    // VarId of meter_verif_result
constexpr SHORT kAoResultId = 42;  // VarId of ao_fb_result

// The runtime calls a body is expected to make, step by step: an aborting call is followed by the abort
// check, a prompting call is preceded by the locals table of `locals` entries.
class Expect {
public:
    // `locals` is the n in each "SetLocals(Collection[n])" before a prompt, and `runtime` is the n
    // in "DDMethodRuntime#n". The first run is 1 and the abort run started from it is 2, as
    // `readAssign212(2)` shows.
    explicit Expect(int locals, int runtime = 1) : locals_(locals), runtime_(runtime) {}

    Expect& call(const std::string& member) {
        lines_.push_back("DDMethodRuntime#" + std::to_string(runtime_) + "." + member);
        if (pendingAbort_ && !member.starts_with("SetLocals")) {
            abortAt_ = lines_.size();
            pendingAbort_ = false;
            aborted_ = true;
        }
        return *this;
    }
    // The abort check as the trace shows it: -1 once any abort has been expected on this path, 0
    // before that.
    Expect& check() { return call(std::string("get_Aborted() -> BOOL:") + (aborted_ ? "-1" : "0")); }
    // Most runtime calls are followed by one abort check. This joins the two so a step can't be
    // written without its check.
    Expect& aborting(const std::string& member) { return call(member).check(); }
    // A dialog or delay needs the locals table set first, so a prompt always expands to SetLocals,
    // the call, then the check. That is three lines per prompt.
    Expect& prompting(const std::string& member) {
        return call("SetLocals(Collection[" + std::to_string(locals_) + "])").aborting(member);
    }
    // The user aborts in the next runtime call (MethodScript::userAbortAt is then abortAt()).
    Expect& userAbort() {
        pendingAbort_ = true;
        return *this;
    }

    // The three handling calls every body makes first. None of them is followed by an abort check,
    // so an abort placed before them shows up only at the next check.
    Expect& prologue() {
        return call("SetCommStatusHandling(UI1:255, I4:0)")
            .call("SetAllResponseCodesHandling(I4:0)")
            .call("SetDeviceStatusHandling(UI1:255, I4:0)");
    }
    // Write-protect gate: command 15, then the variable is read. Only the value 1 adds the
    // acknowledgement and ProcessAbort; 0 or 251 pass straight on. After the gate, the caller
    // decides whether the body stops (abort run) or goes on (as an abort method).
    Expect& gate(int writeProtect) {
        aborting("SendCommand(I4:15)").call("IVarValue(\"write_protect\") -> I2:" + std::to_string(writeProtect));
        if (writeProtect == 1) ack(kWriteProtected).processAbort();
        return *this;
    }
    // `ids` is the third argument as traced. It is "I2:0" unless the text shows variables, in
    // which case it is the ByRef array of var ids.
    Expect& ack(const std::string& text, const std::string& ids = "I2:0") {
        return prompting("Acknowledge(" + q(text) + ", " + ids + ")");
    }
    // Every question offers the Yes;No list. `answer` is the index the user picked; the cases show
    // only 0 leading on into the body.
    Expect& select(const std::string& prompt, long answer) {
        return prompting("SelectFromList(" + q(prompt) + ", I2:0, " + q(kYesNo) + ") -> I4:" + std::to_string(answer));
    }
    // `answer` is what the edit dialog returns: 0 for an accepted edit and 1 for a rejected one,
    // matching the EditAnswer cases.
    Expect& edit(const std::string& prompt, const std::string& variable, long answer) {
        return prompting("GetDevVarValue(" + q(prompt) + ", I2:0, " + q(variable) + ") -> I4:" + std::to_string(answer));
    }
    Expect& varId(const std::string& variable, SHORT id) {
        return aborting("VarId(" + q(variable) + ") -> I2:" + std::to_string(id));
    }
    // `Send` passes the status buffer DDCharArray#1 so the body can read the response code;
    // `sendCommand` passes none.
    Expect& send(int command) { return aborting("Send(I4:" + std::to_string(command) + ", DDCharArray#1)"); }
    Expect& sendCommand(int command) { return aborting("SendCommand(I4:" + std::to_string(command) + ")"); }
    // Expected only after a Send whose reply code was non-zero. `code` is that reply byte.
    Expect& display(int command, int code) {
        return aborting("DisplayResponseStatus(I4:" + std::to_string(command) + ", UI1:" + std::to_string(code) + ")");
    }
    // Abort marks the run as aborted, so its own check already reads -1.
    Expect& abort() {
        call("Abort(BOOL:0)");
        aborted_ = true;
        return check();
    }
    // Same as `abort`: the following check reads -1.
    Expect& processAbort() {
        call("ProcessAbort()");
        aborted_ = true;
        return check();
    }
    // One wait of 10 with the progress text. It is a prompt, so it gets the locals table and an
    // abort check.
    Expect& delay(const std::string& progress) { return prompting("Delay(I4:10, " + q(progress) + ", I2:0)"); }
    // Passes of the polling loop: Delay(10, progress) and GetMoreStatus.
    Expect& polls(const std::string& progress, int passes) {
        // Each pass adds five lines: SetLocals, Delay, check, GetMoreStatus, check. Two passes
        // therefore add ten lines.
        for (int i = 0; i < passes; ++i) delay(progress).aborting("GetMoreStatus(DDCharArray#1, DDCharArray#2)");
        return *this;
    }
    // The abort run over a list of one method: that body's runtime calls between the two reads of the list.
    Expect& abortRun(const Lines& nested) {
        // The abort run reads the method list once before running it and once after. Each read
        // reports the single method that SetUp gives to the first runtime.
        call("get_AbortMethods() -> Collection[1]");
        lines_.insert(lines_.end(), nested.begin(), nested.end());
        return call("get_AbortMethods() -> Collection[1]");
    }

    // The expectation built so far, compared as a whole against the filtered trace.
    const Lines& lines() const { return lines_; }
    // 1-based position of the aborting call, or 0 if `userAbort` was never used. The tests copy it
    // into `script.userAbortAt`.
    std::uint64_t abortAt() const { return abortAt_; }

private:
    // Locals count repeated in each SetLocals line.
    int locals_;
    // Runtime number used as the line prefix.
    int runtime_;
    // Drives the value shown by `check`. Once set, it stays set for the rest of the path.
    bool aborted_ = false;
    // Set by `userAbort` and cleared by the next non-SetLocals call.
    bool pendingAbort_ = false;
    // Position within `lines_`, counted from 1.
    std::uint64_t abortAt_ = 0;
    // Every expected line, in order.
    Lines lines_;
};

// The tube data read-back as written from its script: the abort method that the tests' runtime lists.
Lines readAssign212(int runtime, bool aborted = false) {
    // Zero locals, because this body never prompts.
    Expect e(0, runtime);
    // The pending abort lands on the first handling call, since prologue has no SetLocals. The
    // check after SendCommand(212) therefore reads -1.
    if (aborted) e.userAbort();
    // The only abort check in this body follows command 212.
    e.prologue().call("SendCommand(I4:212)").check();
    // An aborted read-back stops right after that check, so no values are copied.
    if (aborted) return e.lines();
    // Each measured double is read, then assigned as a single to its "_local_hh" copy, then
    // everything is saved once. The values are those `seed` puts in.
    return e.call("FVarValue(\"coil_resist_value\") -> R8:0.25")
        .call("FAssign(\"coil_resist_value_local_hh\", R4:0.25) -> BOOL:-1")
        .call("FVarValue(\"coil_induct_value\") -> R8:2.5")
        .call("FAssign(\"coil_induct_value_local_hh\", R4:2.5) -> BOOL:-1")
        .call("FVarValue(\"elect_resist_value\") -> R8:1500")
        .call("FAssign(\"elect_resist_value_local_hh\", R4:1500) -> BOOL:-1")
        .call("SaveValues()")
        .lines();
}

// Fixture: the scripted runtime, its answers and the calls that run a body normally or as an abort
// method.
class VerificationMethods : public ddtest::MethodFixture {
protected:
    // Each test starts from the base fixture's setup, plus the provider and a freshly seeded
    // script.
    void SetUp() override {
        MethodFixture::SetUp();
        // The runtime of the first run starts with this abort-method list.
        host().setMethodRuntimeProvider([this](IDDItem* item, BSTR* name, IDispatch** out) {
            // Every method runtime comes from the shared script. Only when the first run has just
            // been recorded is its abort list set, so runtime #2 (the abort run) gets no abort
            // methods of its own.
            const HRESULT h = hostlib::createScriptedRuntime(script, item, name, out);
            if (SUCCEEDED(h) && script.runs.size() == 1) script.runs.back().abortMethods = {u"method_read_assign_212"};
            return h;
        });
        // Without this the script would be empty, and write_protect, the tube values and the var
        // ids would be missing.
        seed();
    }

    // Resets every answer and recorded run. Tests that loop over cases call it per case so that
    // queued choices, replies and runs can't leak from one case into the next.
    void seed() {
        script = hostlib::MethodScript{};
        // 0 leaves the write-protect gate open.
        script.values["write_protect"] = Variant::i2(0);
        script.values["coil_resist_value"] = Variant::r8(0.25);
        script.values["coil_induct_value"] = Variant::r8(2.5);
        script.values["elect_resist_value"] = Variant::r8(1500);
        // Matches `kResultId`, and `kAoResultId` below, which the expectations use.
        script.varIds["meter_verif_result"] = kResultId;
        script.varIds["ao_fb_result"] = kAoResultId;
    }

    // Only the runtime lines of the trace. Array and model lines are dropped, so expectations list
    // runtime calls alone.
    Lines calls(std::string_view method) { return runtimeCalls(run(method)); }

    // Runs the body as another body's abort method does (InAbort true); its runtime calls.
    Lines callsAsAbortMethod(std::string_view method) { return runtimeCalls(runAsAbortMethod(method)); }

    // The last locals table of the first run, as "key=value".
    std::vector<std::string> lastTable() const {
        // Empty when nothing ran yet.
        std::vector<std::string> out;
        if (script.runs.empty()) return out;
        // Only `runs[0]` is read, so a later abort run never replaces the table checked here.
        for (const auto& [key, value] : script.runs[0].locals) out.push_back(key + "=" + value);
        return out;
    }

    // Runs the method once cleanly to number its host calls, then again (same answers) with the first call
    // whose trace line holds `part` failing with E_FAIL; the trace of the failing run.
    Lines failingAt(std::string_view method, std::string_view part, const std::function<void()>& answers,
                    HRESULT* result) {
        // Both runs must start from the same answers and counters, so that the call number taken
        // from the clean trace points at the same call in the failing run.
        auto& in = hostlib::Instruments::get();
        seed();
        answers();
        in.resetCalls();
        const Lines clean = run(method);
        // First matching line only; a later call with the same text is never the one failed.
        const auto at = std::find_if(clean.begin(), clean.end(), [&](const std::string& l) { return contains(l, part); });
        // If `part` never occurs the case is wrong. This flags it while still running the second
        // pass.
        EXPECT_NE(at, clean.end()) << part;
        seed();
        answers();
        in.resetCalls();
        // The failing call is given by its 1-based position in the clean trace. For example, a
        // match at index 6 fails call 7.
        in.failAt(static_cast<std::uint64_t>(at - clean.begin()) + 1, E_FAIL);
        Lines failed = run(method, result);
        // Faults are cleared so that the next case, and the next test, run cleanly.
        in.clearFaults();
        return failed;
    }
};

// --- meter verification run ---------------------------------------------------------------------------

TEST_F(VerificationMethods, MeterVerificationRunsTheTestAndShowsTheResult) {
    // The first poll answers 8, which keeps polling, and the second answers 0, which ends the
    // loop. This gives two passes.
    script.moreStatus = {{8}, {0}};
    const Lines trace = run("run_Z9K3i_verif_method");

    // Before the body runs: two status buffers of length 3 and 25, then the runtime from the
    // component model.
    const Lines start = {"new DDCharArray#1", "DDCharArray#1.put_Length(I4:3)", "new DDCharArray#2",
                         "DDCharArray#2.put_Length(I4:25)",
                         "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"run_Z9K3i_verif_method\") -> DDMethodRuntime#1"};
    // Guard so that the slice on the next line can't run past the trace.
    ASSERT_GE(trace.size(), start.size());
    EXPECT_EQ(Lines(trace.begin(), trace.begin() + start.size()), start);

    Expect e(8);
    e.varId("meter_verif_result", kResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kRunQuestion, 0)
        .ack(kFlowWarning)
        .edit(kScopePrompt, "meter_verif_test_scope", 0)
        .edit(kConditionPrompt, "meter_verif_test_cond_in", 0)
        .send(192)
        .polls(kRunProgress, 2)
        .send(193)
        .send(210)
        .send(212)
        .ack(kRunResult, "ByRef6003:[41,0]")
        .ack(kLoopReturn);
    // The whole path in order: id lookup, handling, loop warning, question, flow warning, two
    // edits, the test command, two polls, three read commands, result and loop return.
    EXPECT_EQ(runtimeCalls(trace), e.lines());
    // The start code once, the code after each poll, and once more after the loop.
    EXPECT_EQ(count(trace, "DDCharArray#1.get_Item(I4:0)"), 4);
    // Order as the body declares its locals. number_of_tries=2 equals the passes made.
    EXPECT_EQ(lastTable(), (std::vector<std::string>{"id=VT2003", "choice=I4:0", "result=I4:0", "number_of_tries=I4:2",
                                                    "delay_time=I4:10", "digital_status_retries=I4:30",
                                                    "status=DDCharArray#1", "xmtr_status=DDCharArray#2"}));
}

TEST_F(VerificationMethods, MeterVerificationDeclinedOrNotAcceptedSendsNothing) {
    // One declined path per case: the queued choices, the edit answers and the dialogs expected
    // after the flow of the loop warning.
    struct Case {
        const char* what;
        std::deque<LONG> choices;
        std::deque<hostlib::EditAnswer> edits;
        std::function<void(Expect&)> dialogs;
    };
    // An accepted edit lets the body go on to the next prompt; a rejected one ends it before any
    // Send.
    const hostlib::EditAnswer accepted{true}, rejected{false};
    const std::vector<Case> cases = {
        {"answer No", {1}, {}, [](Expect& e) { e.select(kRunQuestion, 1); }},
        {"any index but 0", {2}, {}, [](Expect& e) { e.select(kRunQuestion, 2); }},
        {"scope not accepted", {0}, {rejected},
         [](Expect& e) { e.select(kRunQuestion, 0).ack(kFlowWarning).edit(kScopePrompt, "meter_verif_test_scope", 1); }},
        {"condition not accepted", {0}, {accepted, rejected},
         [](Expect& e) {
             e.select(kRunQuestion, 0)
                 .ack(kFlowWarning)
                 .edit(kScopePrompt, "meter_verif_test_scope", 0)
                 .edit(kConditionPrompt, "meter_verif_test_cond_in", 1);
         }},
    };
    // Every case shares the same start and the loop return at the end. Only the middle dialogs
    // differ, and no Send appears in any of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        script.choices = c.choices;
        script.devVarEdits = c.edits;
        Expect e(8);
        e.varId("meter_verif_result", kResultId).prologue().ack(kLoopWarning);
        c.dialogs(e);
        e.ack(kLoopReturn);
        EXPECT_EQ(calls("run_Z9K3i_verif_method"), e.lines());
    }
}

TEST_F(VerificationMethods, MeterVerificationPollsWhileTheDeviceAnswersUpdateInProgress) {
    // `passes` is both the expected poll count and the expected number_of_tries; `stuck` selects
    // the stuck message in place of the reads and result.
    struct Case {
        const char* what;
        std::deque<hostlib::MoreStatusReply> polls;
        int passes;
        bool stuck;
    };
    // Thirty busy replies. One more reply decides between the stuck and the done case.
    const std::deque<hostlib::MoreStatusReply> busy30(30, hostlib::MoreStatusReply{8});
    auto then = [](std::deque<hostlib::MoreStatusReply> d, BYTE code) {
        d.push_back({code});
        return d;
    };
    // The loop allows 31 polls, so code 8 must still come at the 31st poll for the stuck message.
    // Any code other than 8 ends polling early and goes on to the reads.
    const std::vector<Case> cases = {
        {"done at the first poll", {{0}}, 1, false},
        {"8 at every poll", then(busy30, 8), 31, true},
        {"8 for 30 polls, then done", then(busy30, 0), 31, false},
        {"another code ends the loop", {{8}, {32}}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        script.moreStatus = c.polls;
        Expect e(8);
        e.varId("meter_verif_result", kResultId)
            .prologue()
            .ack(kLoopWarning)
            .select(kRunQuestion, 0)
            .ack(kFlowWarning)
            .edit(kScopePrompt, "meter_verif_test_scope", 0)
            .edit(kConditionPrompt, "meter_verif_test_cond_in", 0)
            .send(192)
            .polls(kRunProgress, c.passes);
        if (c.stuck)
            e.ack(kRunStuck);
        else
            e.send(193).send(210).send(212).ack(kRunResult, "ByRef6003:[41,0]");
        e.ack(kLoopReturn);
        EXPECT_EQ(calls("run_Z9K3i_verif_method"), e.lines());
        // Index 3 is number_of_tries in the locals order shown in the first test.
        EXPECT_EQ(lastTable().at(3), "number_of_tries=I4:" + std::to_string(c.passes));
    }
}

TEST_F(VerificationMethods, MeterVerificationStartErrorAbortsAndRunsTheAbortMethods) {
    // The reply to command 192 carries code 6, a non-zero start code.
    script.replies = {{6}};
    const Lines trace = run("run_Z9K3i_verif_method");
    Expect e(8);
    // A start error is displayed, explained and then aborted. The abort run of runtime #2 follows,
    // and nothing of the poll loop is reached.
    e.varId("meter_verif_result", kResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kRunQuestion, 0)
        .ack(kFlowWarning)
        .edit(kScopePrompt, "meter_verif_test_scope", 0)
        .edit(kConditionPrompt, "meter_verif_test_cond_in", 0)
        .send(192)
        .display(192, 6)
        .ack(kRunStartError)
        .abort()
        .abortRun(readAssign212(2));
    EXPECT_EQ(runtimeCalls(trace), e.lines());
    // The code is read for the test and again for the display.
    EXPECT_EQ(count(trace, "DDCharArray#1.get_Item(I4:0)"), 2);
}

TEST_F(VerificationMethods, MeterVerificationUserAbortInADialogEndsTheRun) {
    Expect e(8);
    // The abort falls on the scope edit. That edit's check reads -1, so the body stops before the
    // condition prompt.
    e.varId("meter_verif_result", kResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kRunQuestion, 0)
        .ack(kFlowWarning)
        .userAbort()
        .edit(kScopePrompt, "meter_verif_test_scope", 1)
        .abortRun(readAssign212(2));
    script.userAbortAt = e.abortAt();
    EXPECT_EQ(calls("run_Z9K3i_verif_method"), e.lines());
    // The user's run plus the one abort run of method_read_assign_212.
    EXPECT_EQ(script.runs.size(), 2u);
}

TEST_F(VerificationMethods, MeterVerificationAsAnAbortMethodGoesOnPastAbort) {
    // Same start error as the aborting test, but run as an abort method.
    script.replies = {{6}};
    Expect e(8);
    // After Abort the check reads -1, yet the body keeps going. With no poll replies scripted, the
    // expectation is one pass, then the reads and result.
    e.varId("meter_verif_result", kResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kRunQuestion, 0)
        .ack(kFlowWarning)
        .edit(kScopePrompt, "meter_verif_test_scope", 0)
        .edit(kConditionPrompt, "meter_verif_test_cond_in", 0)
        .send(192)
        .display(192, 6)
        .ack(kRunStartError)
        .abort()
        .polls(kRunProgress, 1)
        .send(193)
        .send(210)
        .send(212)
        .ack(kRunResult, "ByRef6003:[41,0]")
        .ack(kLoopReturn);
    EXPECT_EQ(callsAsAbortMethod("run_Z9K3i_verif_method"), e.lines());
}

// --- sensor signature ---------------------------------------------------------------------------------

TEST_F(VerificationMethods, SignatureCalculatesAndReadsTheValuesBack) {
    // Seven locals: the same as meter verification but without "id", since no var id is looked up.
    Expect e(7);
    // The gate comes right after the handling calls, before any dialog.
    e.prologue()
        .gate(0)
        .ack(kLoopWarning)
        .select(kSignatureQuestion, 0)
        .edit(kSignaturePrompt, "fingerprint_select", 0)
        .send(203)
        .polls(kSignatureProgress, 1)
        .sendCommand(199)
        .ack(kSignatureDone)
        .ack(kLoopReturn);
    EXPECT_EQ(calls("resignature_meter_method"), e.lines());
    // number_of_tries=1 matches the single expected pass.
    EXPECT_EQ(lastTable(), (std::vector<std::string>{"choice=I4:0", "result=I4:0", "number_of_tries=I4:1",
                                                    "delay_time=I4:10", "digital_status_retries=I4:30",
                                                    "status=DDCharArray#1", "xmtr_status=DDCharArray#2"}));
}

TEST_F(VerificationMethods, SignatureBranches) {
    struct Case {
        const char* what;
        std::function<void(hostlib::MethodScript&)> answers;
        std::function<void(Expect&)> expect;
    };
    // 31 busy replies, one per allowed poll, so the loop ends stuck.
    const std::deque<hostlib::MoreStatusReply> busy31(31, hostlib::MoreStatusReply{8});
    const std::vector<Case> cases = {
        {"answer No", [](hostlib::MethodScript& s) { s.choices = {1}; },
         [](Expect& e) { e.prologue().gate(0).ack(kLoopWarning).select(kSignatureQuestion, 1).ack(kLoopReturn); }},
        {"selection not accepted", [](hostlib::MethodScript& s) { s.devVarEdits = {{false}}; },
         [](Expect& e) {
             e.prologue()
                 .gate(0)
                 .ack(kLoopWarning)
                 .select(kSignatureQuestion, 0)
                 .edit(kSignaturePrompt, "fingerprint_select", 1)
                 .ack(kLoopReturn);
         }},
        {"write_protect 251 counts as unprotected",
         [](hostlib::MethodScript& s) {
             // Only 1 is treated as protected by the gate; 251 goes on to the question.
             s.values["write_protect"] = Variant::i2(251);
             s.choices = {1};
         },
         [](Expect& e) { e.prologue().gate(251).ack(kLoopWarning).select(kSignatureQuestion, 1).ack(kLoopReturn); }},
        {"8 at every poll", [&](hostlib::MethodScript& s) { s.moreStatus = busy31; },
         [](Expect& e) {
             e.prologue()
                 .gate(0)
                 .ack(kLoopWarning)
                 .select(kSignatureQuestion, 0)
                 .edit(kSignaturePrompt, "fingerprint_select", 0)
                 .send(203)
                 .polls(kSignatureProgress, 31)
                 .ack(kSignatureStuck)
                 .ack(kLoopReturn);
         }},
        {"start error", [](hostlib::MethodScript& s) { s.replies = {{}, {9}}; },  // 15, then 203
         [](Expect& e) {
             e.prologue()
                 .gate(0)
                 .ack(kLoopWarning)
                 .select(kSignatureQuestion, 0)
                 .edit(kSignaturePrompt, "fingerprint_select", 0)
                 .send(203)
                 .display(203, 9)
                 .abort()
                 .abortRun(readAssign212(2));
         }},
        {"write protected", [](hostlib::MethodScript& s) { s.values["write_protect"] = Variant::i2(1); },
         [](Expect& e) { e.prologue().gate(1).abortRun(readAssign212(2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        c.answers(script);
        // Seven locals, as in the main signature path.
        Expect e(7);
        c.expect(e);
        EXPECT_EQ(calls("resignature_meter_method"), e.lines());
    }
}

TEST_F(VerificationMethods, SignatureUserAbortAtTheFirstDialogKeepsTheInitialLocals) {
    Expect e(7);
    // The abort lands on the loop warning, before any question.
    e.prologue().gate(0).userAbort().ack(kLoopWarning).abortRun(readAssign212(2));
    script.userAbortAt = e.abortAt();
    EXPECT_EQ(calls("resignature_meter_method"), e.lines());
    // number_of_tries=0 shows the poll count before any pass, and the locals are the ones the body
    // started with.
    EXPECT_EQ(lastTable(), (std::vector<std::string>{"choice=I4:0", "result=I4:0", "number_of_tries=I4:0",
                                                    "delay_time=I4:10", "digital_status_retries=I4:30",
                                                    "status=DDCharArray#1", "xmtr_status=DDCharArray#2"}));
}

TEST_F(VerificationMethods, SignatureAsAnAbortMethodGoesOnPastProcessAbortAndAbort) {
    // The gate's ProcessAbort does not stop a body run as an abort method.
    script.values["write_protect"] = Variant::i2(1);
    // Command 15 takes the empty reply and command 203 takes code 5.
    script.replies = {{}, {5}};  // command 15, then 203
    Expect e(7);
    // Both the ProcessAbort in the gate and the Abort after the start error read -1 at their
    // checks. The body still goes through polling, command 199 and its dialogs.
    e.prologue()
        .gate(1)
        .ack(kLoopWarning)
        .select(kSignatureQuestion, 0)
        .edit(kSignaturePrompt, "fingerprint_select", 0)
        .send(203)
        .display(203, 5)
        .abort()
        .polls(kSignatureProgress, 1)
        .sendCommand(199)
        .ack(kSignatureDone)
        .ack(kLoopReturn);
    EXPECT_EQ(callsAsAbortMethod("resignature_meter_method"), e.lines());
}

// --- verification tube data read-back -------------------------------------------------------------------

TEST_F(VerificationMethods, TubeDataReadBackCopiesTheMeasuredValues) {
    // A value with no exact single, so the copy shows the narrowing.
    script.values["coil_resist_value"] = Variant::r8(0.1);
    const Lines got = calls("method_read_assign_212");
    const Lines want = {"DDMethodRuntime#1.SetCommStatusHandling(UI1:255, I4:0)",
                        "DDMethodRuntime#1.SetAllResponseCodesHandling(I4:0)",
                        "DDMethodRuntime#1.SetDeviceStatusHandling(UI1:255, I4:0)",
                        "DDMethodRuntime#1.SendCommand(I4:212)",
                        "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                        "DDMethodRuntime#1.FVarValue(\"coil_resist_value\") -> R8:0.1",
                        "DDMethodRuntime#1.FAssign(\"coil_resist_value_local_hh\", R4:0.1) -> BOOL:-1",
                        "DDMethodRuntime#1.FVarValue(\"coil_induct_value\") -> R8:2.5",
                        "DDMethodRuntime#1.FAssign(\"coil_induct_value_local_hh\", R4:2.5) -> BOOL:-1",
                        "DDMethodRuntime#1.FVarValue(\"elect_resist_value\") -> R8:1500",
                        "DDMethodRuntime#1.FAssign(\"elect_resist_value_local_hh\", R4:1500) -> BOOL:-1",
                        "DDMethodRuntime#1.SaveValues()"};
    EXPECT_EQ(got, want);
    // The double reaches the copy as the nearest single.
    const VARIANT& copy = script.values.at("coil_resist_value_local_hh").raw();
    ASSERT_EQ(copy.vt, VT_R4);
    EXPECT_EQ(copy.fltVal, 0.1f);
    // No prompt in this body, so no locals table is ever set.
    EXPECT_EQ(script.runs.at(0).localsTables, 0);
}

TEST_F(VerificationMethods, TubeDataReadBackAbortedCopiesNothing) {
    Expect e(0);
    // The abort falls on SendCommand(212). Its check reads -1 and the copies are skipped, then the
    // abort run follows.
    e.prologue().userAbort().sendCommand(212).abortRun(readAssign212(2));
    script.userAbortAt = e.abortAt();
    EXPECT_EQ(calls("method_read_assign_212"), e.lines());
}

TEST_F(VerificationMethods, TubeDataReadBackAsAnAbortMethodRunsEveryStep) {
    // Position 4 = three handling calls plus SendCommand(212).
    script.userAbortAt = 4;  // the SendCommand after the three handling calls
    // The read-back lines of runtime #1, with their single check changed to -1 below. Every copy
    // and the save still follow.
    Lines want = readAssign212(1);
    std::replace(want.begin(), want.end(), std::string("DDMethodRuntime#1.get_Aborted() -> BOOL:0"),
                 std::string("DDMethodRuntime#1.get_Aborted() -> BOOL:-1"));
    EXPECT_EQ(callsAsAbortMethod("method_read_assign_212"), want);
}

// --- analog output verification -----------------------------------------------------------------------------

TEST_F(VerificationMethods, AnalogOutputVerificationRunsTheTestAndShowsTheResult) {
    // Two busy replies then 0, so three passes and number_of_tries=3.
    script.moreStatus = {{8}, {8}, {0}};
    const Lines trace = run("ao_verify_method");
    // Seven locals: id, choice, the poll counters and both buffers, with no "result".
    Expect e(7);
    e.varId("ao_fb_result", kAoResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kAoQuestion, 0)
        .send(211)
        .polls(kAoProgress, 3)
        .sendCommand(193)
        .sendCommand(194)
        .ack(kAoResult, "ByRef6003:[42,0]")
        .ack(kLoopReturn);
    EXPECT_EQ(runtimeCalls(trace), e.lines());
    EXPECT_EQ(lastTable(), (std::vector<std::string>{"id=VT2003", "choice=I4:0", "number_of_tries=I4:3",
                                                    "delay_time=I4:10", "digital_status_retries=I4:30",
                                                    "status=DDCharArray#1", "xmtr_status=DDCharArray#2"}));
}

TEST_F(VerificationMethods, AnalogOutputVerificationBranches) {
    struct Case {
        const char* what;
        std::function<void(hostlib::MethodScript&)> answers;
        std::function<void(Expect&)> expect;
    };
    const std::deque<hostlib::MoreStatusReply> busy31(31, hostlib::MoreStatusReply{8});
    // The shared start of each branch, from the id lookup to the question answered with `answer`.
    const auto head = [](Expect& e, long answer) {
        e.varId("ao_fb_result", kAoResultId).prologue().ack(kLoopWarning).select(kAoQuestion, answer);
    };
    const std::vector<Case> cases = {
        {"answer No", [](hostlib::MethodScript& s) { s.choices = {1}; },
         [&](Expect& e) {
             head(e, 1);
             e.ack(kLoopReturn);
         }},
        {"8 at every poll", [&](hostlib::MethodScript& s) { s.moreStatus = busy31; },
         [&](Expect& e) {
             head(e, 0);
             e.send(211).polls(kAoProgress, 31).ack(kAoStuck).ack(kLoopReturn);
         }},
        {"another code ends the loop", [](hostlib::MethodScript& s) { s.moreStatus = {{32}}; },
         [&](Expect& e) {
             head(e, 0);
             e.send(211).polls(kAoProgress, 1).sendCommand(193).sendCommand(194).ack(kAoResult, "ByRef6003:[42,0]");
             e.ack(kLoopReturn);
         }},
        {"211 answering 8 is a start error", [](hostlib::MethodScript& s) { s.replies = {{8}}; },
         [&](Expect& e) {
             head(e, 0);
             e.send(211).display(211, 8).ack(kAoStartError).abort().abortRun(readAssign212(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        c.answers(script);
        Expect e(7);
        c.expect(e);
        EXPECT_EQ(calls("ao_verify_method"), e.lines());
    }
}

TEST_F(VerificationMethods, AnalogOutputVerificationUserAbortInADelayEndsTheRun) {
    // The first poll answers busy, so a second pass begins and its Delay is where the user aborts.
    script.moreStatus = {{8}};
    Expect e(7);
    e.varId("ao_fb_result", kAoResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kAoQuestion, 0)
        .send(211)
        .polls(kAoProgress, 1)
        .userAbort()
        .delay(kAoProgress)
        .abortRun(readAssign212(2));
    script.userAbortAt = e.abortAt();
    EXPECT_EQ(calls("ao_verify_method"), e.lines());
}

TEST_F(VerificationMethods, AnalogOutputVerificationAsAnAbortMethodGoesOnPastAbort) {
    // Command 211 answers 4, a start error.
    script.replies = {{4}};
    Expect e(7);
    // As an abort method, the body goes past the start error and its Abort, making one unscripted
    // pass and then the reads and result.
    e.varId("ao_fb_result", kAoResultId)
        .prologue()
        .ack(kLoopWarning)
        .select(kAoQuestion, 0)
        .send(211)
        .display(211, 4)
        .ack(kAoStartError)
        .abort()
        .polls(kAoProgress, 1)
        .sendCommand(193)
        .sendCommand(194)
        .ack(kAoResult, "ByRef6003:[42,0]")
        .ack(kLoopReturn);
    EXPECT_EQ(callsAsAbortMethod("ao_verify_method"), e.lines());
}

// --- electrode coating maximum reset -----------------------------------------------------------------------

TEST_F(VerificationMethods, CoatingMaximumReset) {
    // `afterQuestion` holds the expected calls between the question and the loop return.
    struct Case {
        const char* what;
        LONG choice;
        BYTE code;
        std::function<void(Expect&)> afterQuestion;
    };
    // Only index 0 sends 237. Code 0 there gives the done message; any other code gives the
    // display and no message.
    const std::vector<Case> cases = {
        {"reset", 0, 0, [](Expect& e) { e.send(237).ack(kCoatDone); }},
        {"refused by the device", 0, 16, [](Expect& e) { e.send(237).display(237, 16); }},
        {"answer No", 1, 0, [](Expect&) {}},
        {"any index but 0", 3, 0, [](Expect&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        script.choices = {c.choice};
        // The one reply is used only when 237 is sent.
        script.replies = {{c.code}};
        Expect e(2);
        e.prologue().ack(kLoopWarning).select(kCoatQuestion, c.choice);
        c.afterQuestion(e);
        e.ack(kLoopReturn);
        const Lines trace = run("clear_electrode_coat_max_method");
        EXPECT_EQ(runtimeCalls(trace), e.lines());
        // The code is read for each test and for the display.
        const long reads = c.choice != 0 ? 0 : c.code == 0 ? 2 : 3;
        EXPECT_EQ(count(trace, ".get_Item(I4:0)"), reads);
        const auto table = lastTable();
        // Two locals: the status buffer (number not fixed) and the user's choice.
        ASSERT_EQ(table.size(), 2u);
        EXPECT_TRUE(table[0].starts_with("status=DDCharArray#")) << table[0];
        EXPECT_EQ(table[1], "choice=I4:" + std::to_string(c.choice));
    }
}

TEST_F(VerificationMethods, CoatingMaximumResetUserAbortInTheQuestionSendsNothing) {
    Expect e(2);
    // The abort falls on the question, which reports -1. No 237 is sent, and the abort run
    // follows.
    e.prologue().ack(kLoopWarning).userAbort().select(kCoatQuestion, -1).abortRun(readAssign212(2));
    script.userAbortAt = e.abortAt();
    EXPECT_EQ(calls("clear_electrode_coat_max_method"), e.lines());
}

// --- recall of last signature values -------------------------------------------------------------------------

TEST_F(VerificationMethods, RecallLastSignature) {
    struct Case {
        BYTE recall, read;
    };
    // Pairs of reply codes for 201 then 199: none, recall only, read only, both.
    for (const Case& c : std::vector<Case>{{0, 0}, {6, 0}, {0, 6}, {6, 7}}) {
        SCOPED_TRACE(std::to_string(c.recall) + "/" + std::to_string(c.read));
        seed();
        // Command 15 takes the empty reply; 201 and 199 take the case's codes.
        script.replies = {{}, {c.recall}, {c.read}};  // 15, 201, 199
        Expect e(2);
        e.prologue().gate(0).ack(kLoopWarning).select(kRecallQuestion, 0).send(201);
        // A 201 error is displayed, but the body still sends 199.
        if (c.recall != 0) e.display(201, c.recall);
        e.send(199);
        // Only a clean 199 gets the confirmation; an error there is displayed in its place.
        if (c.read != 0)
            e.display(199, c.read);
        else
            e.ack(kRecallDone);
        e.ack(kLoopReturn);
        const Lines trace = run("recall_last_values_method");
        EXPECT_EQ(runtimeCalls(trace), e.lines());
        // Each code is read for its test and for its display; the code of 199 once more for the confirmation.
        EXPECT_EQ(count(trace, ".get_Item(I4:0)"), 3 + (c.recall != 0) + (c.read != 0));
    }
}

TEST_F(VerificationMethods, RecallLastSignatureDeclinedOrAborted) {
    {
        SCOPED_TRACE("answer No");
        // The fixture is already seeded by SetUp, so the first scope needs no `seed`.
        script.choices = {1};
        Expect e(2);
        e.prologue().gate(0).ack(kLoopWarning).select(kRecallQuestion, 1).ack(kLoopReturn);
        EXPECT_EQ(calls("recall_last_values_method"), e.lines());
    }
    {
        SCOPED_TRACE("write protected");
        seed();
        script.values["write_protect"] = Variant::i2(1);
        Expect e(2);
        // Protected: the gate's acknowledgement and ProcessAbort, then the abort run, with no
        // question.
        e.prologue().gate(1).abortRun(readAssign212(2));
        EXPECT_EQ(calls("recall_last_values_method"), e.lines());
    }
    {
        SCOPED_TRACE("user abort in the question");
        seed();
        Expect e(2);
        // The abort falls on the question. Its answer shows as -1, and nothing is sent.
        e.prologue().gate(0).ack(kLoopWarning).userAbort().select(kRecallQuestion, -1).abortRun(readAssign212(2));
        script.userAbortAt = e.abortAt();
        EXPECT_EQ(calls("recall_last_values_method"), e.lines());
        EXPECT_EQ(lastTable().at(1), "choice=I4:0");  // the aborted answer never reached the local
    }
}

TEST_F(VerificationMethods, RecallLastSignatureAsAnAbortMethodGoesOnPastProcessAbort) {
    // Protected, yet run as an abort method, so the gate's ProcessAbort doesn't end the body.
    script.values["write_protect"] = Variant::i2(1);
    Expect e(2);
    // The whole recall path follows the gate, with both commands answering cleanly.
    e.prologue()
        .gate(1)
        .ack(kLoopWarning)
        .select(kRecallQuestion, 0)
        .send(201)
        .send(199)
        .ack(kRecallDone)
        .ack(kLoopReturn);
    EXPECT_EQ(callsAsAbortMethod("recall_last_values_method"), e.lines());
}

// --- all methods ----------------------------------------------------------------------------------------------

TEST_F(VerificationMethods, AFailingHostCallEndsTheBodyWithItsCode) {
    // `answers` queues replies the body needs to reach the failing call; `after` checks the script
    // once the body has failed.
    struct Case {
        const char* method;
        const char* failing;
        std::function<void(hostlib::MethodScript&)> answers = [](hostlib::MethodScript&) {};
        std::function<void(const hostlib::MethodScript&)> after = [](const hostlib::MethodScript&) {};
    };
    const std::vector<Case> cases = {
        {"run_Z9K3i_verif_method", "Send(I4:192"},
        {"run_Z9K3i_verif_method", "VarId("},
        {"resignature_meter_method", "GetDevVarValue("},
        {"method_read_assign_212", "FAssign(\"coil_induct_value_local_hh\"", [](hostlib::MethodScript&) {},
         [](const hostlib::MethodScript& s) {
             // The copy made before the failing one stays made; nothing is saved.
             EXPECT_TRUE(s.values.contains("coil_resist_value_local_hh"));
             // The failure hits the second copy. The first copy is already stored, and the third
             // copy and SaveValues never run.
             EXPECT_FALSE(s.values.contains("elect_resist_value_local_hh"));
         }},
        {"ao_verify_method", "GetMoreStatus(", [](hostlib::MethodScript& s) { s.moreStatus = {{8}, {0}}; }},
        {"clear_electrode_coat_max_method", "DDCharArray#1.get_Item("},
        {"recall_last_values_method", "Send(I4:199"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " at " + c.failing);
        HRESULT result = S_OK;
        // The same answers are applied to both the clean and the failing run through this lambda.
        const Lines failed = failingAt(c.method, c.failing, [&] { c.answers(script); }, &result);
        EXPECT_EQ(result, E_FAIL);
        ASSERT_FALSE(failed.empty());
        // The trace ends at the failing call, which is marked with the error code.
        EXPECT_TRUE(contains(failed.back(), c.failing) && contains(failed.back(), "!! E_FAIL")) << failed.back();
        // A failed host call ends the run without the abort list being run, unlike Abort or
        // ProcessAbort.
        EXPECT_EQ(script.runs.size(), 1u) << "no abort method runs on an error";
        c.after(script);
    }
}

TEST_F(VerificationMethods, Attributes) {
    struct Case {
        const char* method;
        std::string label;
        // The expected trace then has only the label.
        std::string help;  // empty: none set
    };
    const std::vector<Case> cases = {
        {"run_Z9K3i_verif_method", "|en|Run Meter Verification",
         "|en|Run the meter verification test to check the transmitter, sensor, or entire installation and verify "
         "that performance is within necessary tolerances. When choosing the test scope consider the "
         "following:\r\n\r\n'Sensor and Transmitter':\r\nThe following tests will be conducted: Sensor Cal Test, Coil "
         "Circuit Test, Electrode Circuit Test* and Transmitter Cal Test.\r\n\r\n'Sensor only':\r\nThe following "
         "tests will be conducted: Sensor Cal Test, Coil Circuit Test and Electrode Circuit Test*.\r\n\r\n"
         "'Transmitter only':\r\nOnly the Transmitter Cal Test will be conducted.\r\n\r\n*Please note: Electrode "
         "Circuit Test is not conducted if the test condition is 'Empty Pipe'."},
        {"resignature_meter_method", "|en|Resignature Sensor",
         "|en|Re-Signature Meter is the function that causes the transmitter to measure and store the sensor "
         "signature values. These values will then be used as the baseline for the meter verification test. "
         "Perform this function when first connecting to a sensor. Note that when a re-signature is done, it "
         "overwrites the existing signature values stored in the non-volatile memory. When choosing which sensor "
         "components to signature, consider the following:\r\n\r\n'Coils and Electrodes':\r\nRe-signatures all "
         "values for the sensor including coil signature, coil resistance, and electrode resistance.\r\n\r\n'Coils "
         "only':\r\nRe-signatures the coil values only which includes coil signature and coil resistance.\r\n\r\n"
         "'Electrodes only':\r\nRe-signatures the electrode resistance value only. This should be done for new "
         "installations once the sensor is installed and the pipe is filled with the process fluid."},
        {"method_read_assign_212", "|en|Meas Coil Resist", ""},
        {"ao_verify_method", "|en|Run 4-20 mA Verification",
         "|en|The 4-20 mA Loop Verification diagnostic provides a means of verifying the analog output loop is "
         "functioning properly. This diagnostic checks the integrity of the analog loop and provides a health "
         "status of the circuit."},
        {"clear_electrode_coat_max_method", "|en|Reset Maximum Coating Value",
         "|en|This method will clear the electrode coating maximum value."},
        {"recall_last_values_method", "|en|Recall Last Signature",
         "|en|Recalls the last saved 'good' values for the sensor signature."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Setting a method item writes the label first. The help follows only when the method has
        // one.
        Lines want = {"DDMethod#1.put_Label(" + q(c.label) + ")"};
        if (!c.help.empty()) want.push_back("DDMethod#1.put_Help(" + q(c.help) + ")");
        // Only the two attribute calls are expected for each method item.
        EXPECT_EQ(trace(c.method, DDItemKind_Method), want);
    }
}

}  // namespace
