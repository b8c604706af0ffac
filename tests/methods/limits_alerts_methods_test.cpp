// Limit wizards, alert explanations, active-alert methods and the totalizer control method: the host
// calls of their bodies and attribute procedures against the scripted runtime.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hostlib/methods.h"
#include "tests/support/method_fixture.h"

namespace {

using namespace ddtest;

// The failure code that tests inject into a chosen host call, through failAt or the instruments
// directly. Each such test expects the run's result to equal it, and expects the failed trace line
// to end in "!! " followed by the name hresultName gives it.
constexpr HRESULT kInjected = static_cast<HRESULT>(0x80040321);

// A text as the trace quotes it.
std::string q(std::string_view text) { return hostlib::fmt(text); }

// Acknowledged by the limit wizards and the totalizer body right after the write-protect gate. A
// body run as an abort method shows it even after gate(1) has aborted the run.
const std::string kLoopWarning = "|en|Warning- Remove loop from automatic control.";
// The last dialog of the limit wizards and the totalizer body. It comes after the alert or command
// step, whatever choice was made there, and a body run as an abort method still reaches it.
const std::string kLoopReturn = "|en|Return loop to automatic control.";
// Shown by gate(1) between the write_protect read and ProcessAbort. The CRLF splits the dialog
// into its two lines.
const std::string kWriteProtected =
    "|en|Aborting\r\nWrite Protection is enabled, it must be disabled prior to this operation.";

// The expected runtime and status-array calls of a body, step by step as its script reads. Prompting
// calls are preceded by a locals table of `locals` entries; aborting calls are followed by the check.
class Calls {
public:
    // locals is the entry count that each SetLocals line reports. It is 2 for the limit wizards
    // (status and result), 1 for refresh alerts and totalizer control, and 0 for the alert
    // explanations.
    explicit Calls(int locals) : locals_(locals) {}
    // Filled in call order by the builders below, so a chain reads like the body's script. It
    // holds only runtime lines and status-array reads, because tests compare it with bodyCalls or
    // firstRun output.
    Lines lines;

    // Every expected body line is on runtime #1. Abort methods run on later runtimes and are
    // compared separately.
    Calls& rt(const std::string& call) { return add("DDMethodRuntime#1." + call); }
    // get_Aborted answers in VARIANT_BOOL style: -1 once the run is aborted, 0 otherwise.
    // check(true) therefore marks every call after an abort, including those of a body that keeps
    // going when run as an abort method.
    Calls& check(bool aborted = false) { return rt(std::string("get_Aborted() -> BOOL:") + (aborted ? "-1" : "0")); }
    // Precedes each prompting call (Acknowledge, GetDevVarValue, SelectFromList, Delay). It does
    // not precede Send, IVarValue, IAssign or DisplayResponseStatus.
    Calls& table() { return rt("SetLocals(Collection[" + std::to_string(locals_) + "])"); }
    // This is the handler order of the limit wizards and totalizer control. Refresh alerts sets
    // the same three handlers in another order, so its tests spell the calls out with rt.
    Calls& prologue() {
        return rt("SetCommStatusHandling(UI1:255, I4:0)")
            .rt("SetAllResponseCodesHandling(I4:0)")
            .rt("SetDeviceStatusHandling(UI1:255, I4:0)");
    }
    // SendCommand 15 is sent first, then write_protect is read. Only a value of 1 adds the
    // aborting branch. gate(0) yields 3 lines; gate(1) yields 8: SendCommand, check, IVarValue,
    // SetLocals, Acknowledge, check 0, ProcessAbort, check -1.
    Calls& gate(int writeProtect) {
        rt("SendCommand(I4:15)").check().ivar("write_protect", writeProtect);
        if (writeProtect == 1) ack(kWriteProtected).rt("ProcessAbort()").check(true);
        return *this;
    }
    // The I2:0 argument is the same on every dialog here. aborted only sets the answer of the
    // following check, as when the user aborts at this dialog.
    Calls& ack(const std::string& text, bool aborted = false) {
        return table().rt("Acknowledge(" + q(text) + ", I2:0)").check(aborted);
    }
    // The scripted dialog returns I4:1 when the user aborts at it and I4:0 otherwise, and the
    // check mirrors that. The abort-method test builds its own form for dialogs answered after an
    // abort, which return 0 with an aborted check.
    Calls& edit(const std::string& prompt, const std::string& variable, bool aborted = false) {
        return table()
            .rt("GetDevVarValue(" + q(prompt) + ", I2:0, " + q(variable) + ") -> I4:" + (aborted ? "1" : "0"))
            .check(aborted);
    }
    // choice is the 0-based index returned for the options string. For "|en|Yes;No", 0 is Yes, 1
    // is No and larger values match neither. The check after it is never aborted in this builder.
    Calls& select(const std::string& prompt, const std::string& options, int choice) {
        return table()
            .rt("SelectFromList(" + q(prompt) + ", I2:0, " + q(options) + ") -> I4:" + std::to_string(choice))
            .check();
    }
    // Covers only the transaction and its check. The reads of the response code that follow differ
    // per step, so callers add them with code().
    Calls& send(int command) { return rt("Send(I4:" + std::to_string(command) + ", DDCharArray#1)").check(); }
    // A read of byte 0 of the status array, the array bound to the local status, which holds the
    // response code the body branches on. It is added without the runtime prefix; bodyCalls keeps
    // such lines and firstRun drops them.
    Calls& code(int c) { return add("DDCharArray#1.get_Item(I4:0) -> UI1:" + std::to_string(c)); }
    // The body shows a non-zero response code together with the command it answered, followed by
    // the usual check.
    Calls& display(int command, int c) {
        return rt("DisplayResponseStatus(I4:" + std::to_string(command) + ", UI1:" + std::to_string(c) + ")").check();
    }
    // A device-variable read made inside the script. The wizards read the mode this way around
    // each set-point prompt to decide which prompts to show.
    Calls& ivar(const std::string& name, int value) {
        return rt("IVarValue(" + q(name) + ") -> I2:" + std::to_string(value));
    }
    // IAssign answers BOOL -1 for a successful write, as the wizards expect when they set the
    // control flag.
    Calls& assign(const std::string& name, int value) {
        return rt("IAssign(" + q(name) + ", I2:" + std::to_string(value) + ") -> BOOL:-1");
    }

private:
    // Appends the line exactly as given. rt adds the runtime prefix; code() does not.
    Calls& add(std::string line) {
        lines.push_back(std::move(line));
        return *this;
    }
    int locals_;
};

// The calls on the runtime of the first run of a trace (abort methods have their own).
Lines firstRun(const Lines& lines) {
    // Keeps only the body's runtime calls. Lines of later runtimes (abort methods), status-array
    // reads and component-model lines all drop out. The trailing dot in the prefix keeps a runtime
    // such as #10 out as well.
    Lines out;
    for (const auto& l : lines)
        if (l.starts_with("DDMethodRuntime#1.")) out.push_back(l);
    return out;
}

// Runtime calls and status reads of a trace.
Lines bodyCalls(const Lines& lines) {
    // Unlike firstRun, this keeps calls on every runtime, so abort methods run within the trace
    // are included, along with get_Item reads of any status array. Array creation, put_Length and
    // GetMethodRuntime lines are dropped.
    Lines out;
    for (const auto& l : lines)
        if (l.starts_with("DDMethodRuntime#") ||
            (l.starts_with("DDCharArray#") && l.find(".get_Item(") != std::string::npos))
            out.push_back(l);
    return out;
}

// Fixture whose bodies run against the scripted runtime. Tests fill script (values, replies,
// choices, userAbortAt) before a run and read script.runs afterwards.
class LimitsAlertsMethods : public MethodFixture {
protected:
    void SetUp() override {
        MethodFixture::SetUp();
        // The first run of a test starts with `abortList` as its abort-method list.
        host().setMethodRuntimeProvider([this](IDDItem* item, BSTR* name, IDispatch** out) {
            // The provider is called for each runtime a run creates: the body's first, then one
            // per abort method.
            const HRESULT h = hostlib::createScriptedRuntime(script, item, name, out);
            // script.runs.size() equals 1 only right after the first runtime of a fresh script is
            // created, so only the body's run receives abortList. For example, with one name in
            // abortList, runs[0] gets the list and runs[1], the abort method itself, does not get
            // it from here.
            if (SUCCEEDED(h) && script.runs.size() == 1) script.runs.back().abortMethods = abortList;
            return h;
        });
    }

    // When result is given, it receives the run's HRESULT. The trace is filtered through
    // bodyCalls, so status-array reads stay in.
    Lines calls(std::string_view method, HRESULT* result = nullptr) { return bodyCalls(run(method, result)); }

    // Runs a body as an abort method of another (InAbort true).
    Lines runInAbort(std::string_view method) { return bodyCalls(runAsAbortMethod(method)); }

    // The runtime call number (1-based, as userAbortAt counts) of the `occurrence`-th call starting with
    // `call` in a run made with the script that `prepare` sets up.
    std::uint64_t runtimeCallNumber(std::string_view method, const std::function<void()>& prepare,
                                    const std::string& call, int occurrence = 1) {
        // The script is reset and prepared twice. The first time is for a probing run whose trace
        // gives the index; the second makes the caller's next run start from the same fresh
        // script. The index counts positions in runtimeCalls' list. For example, in a flow wizard
        // with mode 2, occurrence 4 of GetDevVarValue is the hysteresis prompt.
        script = {};
        prepare();
        const Lines lines = runtimeCalls(run(method));
        int seen = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with("DDMethodRuntime#1." + call) && ++seen == occurrence) {
                script = {};
                prepare();
                return i + 1;
            }
        // Reached when fewer than occurrence matches exist. The failure is recorded and 0 is
        // returned.
        ADD_FAILURE() << "no call " << call << " in " << method;
        return 0;
    }

    // Fails the `occurrence`-th host call starting with `call` of a run; the run's result and trace.
    std::pair<HRESULT, Lines> failAt(std::string_view method, const std::function<void()>& prepare,
                                     const std::string& call, int occurrence = 1) {
        // Uses the same probe-then-prepare pattern as runtimeCallNumber. Here, though, n indexes
        // the full trace, every line and not only runtime calls, and call is matched as a
        // whole-line prefix that includes the object name.
        script = {};
        prepare();
        const Lines lines = run(method);
        std::size_t n = 0;
        // When the loop breaks, n is the 0-based index of the wanted line. Without a match the
        // loop ends at lines.size() and the expectation below fails.
        for (int seen = 0; n < lines.size(); ++n)
            if (lines[n].starts_with(call) && ++seen == occurrence) break;
        EXPECT_LT(n, lines.size()) << call;
        script = {};
        prepare();
        auto& in = hostlib::Instruments::get();
        // Resets the call count so that the n + 1 passed to failAt is counted from the first call
        // of the next run.
        in.resetCalls();
        in.failAt(n + 1, kInjected);
        HRESULT result = S_OK;
        // This second run is the one that fails. Its trace ends at the failed call, whose line
        // carries the "!!" marker.
        Lines failed = run(method, &result);
        // Clearing the fault after the run keeps later runs in the same test from failing too.
        in.clearFaults();
        return {result, failed};
    }

    // Names in creation order: the body first, then each abort method it ran.
    std::vector<std::string> runNames() const {
        std::vector<std::string> names;
        for (const auto& r : script.runs) names.push_back(r.method);
        return names;
    }

    // Looks up a method item by name on the host, so tests can read its computed label, help and
    // validity.
    hostlib::DDMethod* method(std::string_view name) { return host().item<hostlib::DDMethod>(name); }

    // Passed to the first run of each fresh script by the provider. It stays empty unless a test
    // fills it, in which case an abort reads an empty list and runs nothing.
    std::vector<std::u16string> abortList;
};

// --- limit wizards ----------------------------------------------------------------------------------

struct LimitMember {
    // method names the body. label and help are the texts its attribute procedures put.
    std::string method, label, help;
    // The device variables the wizard prompts for (mode, high, low, hysteresis) and the one it
    // assigns (control).
    std::string mode, high, low, hysteresis, control;
    // The command sent after the mode, set-point and alert steps. The hysteresis step always sends
    // command 220 instead.
    int command;
    std::string name, number;  // the pieces of its dialogs
};

// Both flow limits share flow_lim_hysteresis. They differ in their variables, their command (214
// or 216) and their number piece.
const LimitMember kFlowLimit1{"configure_flow_limit1_method",
                              "|en|Configure Flow Limit 1",
                              "|en|Set the flow limit controls, set points and hysteresis for flow limit 1.",
                              "flow_lim_1_mode",
                              "flow_lim_1_hi",
                              "flow_lim_1_lo",
                              "flow_lim_hysteresis",
                              "flow_lim_1_ctrl",
                              214,
                              "|en|Flow",
                              "|en| 1 "};
const LimitMember kFlowLimit2{"configure_flow_limit2_method",
                              "|en|Configure Flow Limit 2",
                              "|en|Set the flow limit controls, set points and hysteresis for flow limit 2.",
                              "flow_lim_2_mode",
                              "flow_lim_2_hi",
                              "flow_lim_2_lo",
                              "flow_lim_hysteresis",
                              "flow_lim_2_ctrl",
                              216,
                              "|en|Flow",
                              "|en| 2 "};
// The number piece is a single space, so the prompts read "Limit " and "Limit :" where the flow
// members read "Limit 1 ".
const LimitMember kTotalizerLimit{"configure_totalizer_limit_method",
                                  "|en|Configure Totalizer Limit",
                                  "|en|Set the totalizer limit controls, set point and hysteresis.",
                                  "tot_lim_1_mode",
                                  "tot_lim_1_hi",
                                  "tot_lim_1_lo",
                                  "tot_lim_hysteresis",
                                  "tot_lim_1_ctrl",
                                  218,
                                  "|en|Totalizer",
                                  " "};

// The dialogs of a member, from its name and number pieces.
std::string modePrompt(const LimitMember& m) {
    // Each piece keeps its own language tag, so tags recur in the middle of the text. The
    // totalizer result is quoted whole in LimitWizardMembersDifferOnlyInTheirParameters.
    return m.name + "|en| Limit" + m.number + "|en|Configuration\r\n|en|Select the control parameter for " + m.name +
           "|en| Limit" + m.number + ":";
}
// Unlike the mode prompt, the title starts with a fixed "High Limit" piece followed by the number;
// the member name appears only in the question.
std::string highPrompt(const LimitMember& m) {
    return "|en|High Limit" + m.number + "|en|\r\n|en|Enter the high limit for " + m.name + "|en| Limit" + m.number +
           ":";
}
// Built the same way as the high prompt, so the two differ only in "Low" and "low".
std::string lowPrompt(const LimitMember& m) {
    return "|en|Low Limit" + m.number + "|en|\r\n|en|Enter the low limit for " + m.name + "|en| Limit" + m.number + ":";
}
// The title uses " Limit " without the number. The deadband sentence says flow for every member,
// the totalizer included.
std::string hysteresisPrompt(const LimitMember& m) {
    return m.name + "|en| Limit |en|Hysteresis|en|\r\n|en|Enter the hysteresis for " + m.name + "|en| Limit" +
           m.number + ":\r\n|en|Hysteresis provides the deadband around the flow limit.";
}
// Asked with SelectFromList over "Yes;No". The answer decides whether the control flag is assigned
// and the command sent once more.
std::string alertPrompt(const LimitMember& m) {
    return m.name + "|en| Limit" + m.number +
           "|en|Status Alert|en|\r\n|en|Do you want to send a HART status alert when " + m.name + "|en| Limit" +
           m.number + "|en|is active?";
}

TEST_F(LimitsAlertsMethods, LimitWizardMainPathWithModeInRangeAndYes) {
    // write_protect 0 passes the gate, mode 2 asks both set points, and choice 0 answers Yes at
    // the alert prompt.
    script.values["write_protect"] = Variant::i2(0);
    script.values["flow_lim_1_mode"] = Variant::i2(2);
    script.choices = {0};
    const Lines lines = run("configure_flow_limit1_method");
    // The body creates its status array with length 3 before the runtime is fetched, so these
    // lines come ahead of every runtime call.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
              (Lines{"new DDCharArray#1", "DDCharArray#1.put_Length(I4:3)",
                     "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"configure_flow_limit1_method\") -> "
                     "DDMethodRuntime#1"}));
    const auto& m = kFlowLimit1;
    // Two locals per table: status and result.
    Calls expected(2);
    expected.prologue().gate(0).ack(kLoopWarning);
    // The mode step reads a zero code once and never repeats the mode prompt.
    expected.edit(modePrompt(m), m.mode).send(214).code(0);
    // The mode is read before each set-point prompt, one read per prompt. With mode 2 both the
    // high and the low prompt follow.
    expected.ivar(m.mode, 2).edit(highPrompt(m), m.high).ivar(m.mode, 2).edit(lowPrompt(m), m.low);
    // Both set points go out in one command 214. A zero code is read twice; a non-zero one is read
    // three times, around its display.
    expected.send(214).code(0).code(0);
    // Hysteresis goes with command 220 and follows the same read pattern as the set points.
    expected.edit(hysteresisPrompt(m), m.hysteresis).send(220).code(0).code(0);
    // Yes assigns control 1 and sends the member's command again. That send reads a zero code
    // once.
    expected.select(alertPrompt(m), "|en|Yes;No", 0).assign(m.control, 1).send(214).code(0);
    expected.ack(kLoopReturn);
    EXPECT_EQ(bodyCalls(lines), expected.lines);
    ASSERT_EQ(script.runs.size(), 1u);
    // result ends as I4:0, the index chosen at the alert prompt, and status stays bound to the
    // status array.
    EXPECT_EQ(script.runs[0].locals,
              (std::vector<std::pair<std::string, std::string>>{{"status", "DDCharArray#1"}, {"result", "I4:0"}}));
}

TEST_F(LimitsAlertsMethods, LimitWizardMembersDifferOnlyInTheirParameters) {
    // The mode prompts quoted whole, as pieces joined.
    EXPECT_EQ(modePrompt(kFlowLimit1),
              "|en|Flow|en| Limit|en| 1 |en|Configuration\r\n|en|Select the control parameter for |en|Flow|en| "
              "Limit|en| 1 :");
    // With the totalizer's single-space number piece, the title reads "Limit |en|Configuration"
    // and the question ends "Limit :".
    EXPECT_EQ(modePrompt(kTotalizerLimit),
              "|en|Totalizer|en| Limit |en|Configuration\r\n|en|Select the control parameter for |en|Totalizer|en| "
              "Limit :");
    // Each member replays the same script, mode 3 and answer No. Only the variables, command and
    // texts change.
    for (const LimitMember* member : {&kFlowLimit1, &kFlowLimit2, &kTotalizerLimit}) {
        const auto& m = *member;
        SCOPED_TRACE(m.method);
        // The reset makes each member's run the first of a fresh script, so runs.back() below is
        // that member's run.
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        script.values[m.mode] = Variant::i2(3);
        script.choices = {1};
        Calls expected(2);
        expected.prologue().gate(0).ack(kLoopWarning);
        expected.edit(modePrompt(m), m.mode).send(m.command).code(0);
        expected.ivar(m.mode, 3).edit(highPrompt(m), m.high).ivar(m.mode, 3).edit(lowPrompt(m), m.low);
        expected.send(m.command).code(0).code(0);
        expected.edit(hysteresisPrompt(m), m.hysteresis).send(220).code(0).code(0);
        // No assigns control 0, yet the command is still sent.
        expected.select(alertPrompt(m), "|en|Yes;No", 1).assign(m.control, 0).send(m.command).code(0);
        expected.ack(kLoopReturn);
        EXPECT_EQ(calls(m.method), expected.lines);
        // result holds 1, the index of No.
        EXPECT_EQ(script.runs.back().locals.back(), (std::pair<std::string, std::string>{"result", "I4:1"}));

        // The attribute procedures put the label, then the help, and no validity.
        EXPECT_EQ(trace(m.method, DDItemKind_Method),
                  (Lines{"DDMethod#1.put_Label(" + q(m.label) + ")", "DDMethod#1.put_Help(" + q(m.help) + ")"}));
    }
}

// The set-point step asks for high when the mode is 0 and for low when it is 1. Any other value
// asks for both, including the out-of-range 7 and -1.
TEST_F(LimitsAlertsMethods, LimitWizardAsksTheSetPointsThatTheModeUses) {
    const auto& m = kFlowLimit2;
    const struct {
        int mode;
        Lines variables;  // edited in the set-point step
    } cases[] = {
        {0, {m.high}},        {1, {m.low}},         {2, {m.high, m.low}},
        {3, {m.high, m.low}}, {7, {m.high, m.low}}, {-1, {m.high, m.low}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        script.values[m.mode] = Variant::i2(static_cast<SHORT>(c.mode));
        Lines edited;
        bool inSetPoints = false;
        // A GetDevVarValue on the mode variable opens the set-point section and one on the
        // hysteresis variable closes it. The prompts between them give the edited variables.
        for (const auto& l : calls(m.method)) {
            if (l.find("GetDevVarValue") == std::string::npos) continue;
            if (l.find(q(m.mode)) != std::string::npos)
                inSetPoints = true;
            else if (l.find(q(m.hysteresis)) != std::string::npos)
                inSetPoints = false;
            else if (inSetPoints)
                edited.push_back(l.substr(l.rfind(", \"") + 3, l.rfind("\")") - l.rfind(", \"") - 3));
        }
        EXPECT_EQ(edited, c.variables);
    }
}

TEST_F(LimitsAlertsMethods, LimitWizardRepeatsRejectedSetPointsAndHysteresisButNotTheMode) {
    const auto& m = kTotalizerLimit;
    script.values["write_protect"] = Variant::i2(0);
    script.values[m.mode] = Variant::i2(0);
    // SendCommand(15), mode 5, set points 9 then 0, hysteresis 3, 16 then 0, alert 7.
    script.replies = {{0}, {5}, {9}, {0}, {3}, {16}, {0}, {7}};
    Calls expected(2);
    expected.prologue().gate(0).ack(kLoopWarning);
    // A non-zero code at the mode step is read twice and displayed. The wizard then goes on
    // without asking for the mode again.
    expected.edit(modePrompt(m), m.mode).send(218).code(5).code(5).display(218, 5);
    expected.ivar(m.mode, 0).edit(highPrompt(m), m.high).ivar(m.mode, 0);
    // A rejected set point: three reads with the display between the second and third. The mode
    // reads and the high prompt then come round again.
    expected.send(218).code(9).code(9).display(218, 9).code(9);
    expected.ivar(m.mode, 0).edit(highPrompt(m), m.high).ivar(m.mode, 0);
    // Code 0 ends the set-point loop after two reads.
    expected.send(218).code(0).code(0);
    // Both 3 and 16 make the hysteresis step repeat, each with three reads and a display.
    expected.edit(hysteresisPrompt(m), m.hysteresis).send(220).code(3).code(3).display(220, 3).code(3);
    expected.edit(hysteresisPrompt(m), m.hysteresis).send(220).code(16).code(16).display(220, 16).code(16);
    expected.edit(hysteresisPrompt(m), m.hysteresis).send(220).code(0).code(0);
    // With no choices scripted, the alert prompt answers 0 (Yes). The non-zero code 7 is
    // displayed, but the alert prompt is not repeated.
    expected.select(alertPrompt(m), "|en|Yes;No", 0).assign(m.control, 1).send(218).code(7).code(7).display(218, 7);
    expected.ack(kLoopReturn);
    EXPECT_EQ(calls(m.method), expected.lines);
}

TEST_F(LimitsAlertsMethods, LimitWizardAlertChoice) {
    const auto& m = kFlowLimit1;
    const struct {
        LONG choice;
        int control;  // -1: nothing assigned, nothing sent
    } cases[] = {{0, 1}, {1, 0}, {2, -1}, {5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        script.values[m.mode] = Variant::i2(1);
        script.choices = {c.choice};
        // script.choices supplies the index that SelectFromList returns.
        const Lines lines = calls(m.method);
        const auto select = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("SelectFromList") != std::string::npos;
        });
        ASSERT_NE(select, lines.end());
        // The expected tail starts with the check that follows SelectFromList.
        Calls tail(2);
        tail.check();
        // Only indices 0 and 1 assign and resend. Any other index goes straight to the closing
        // dialog.
        if (c.control >= 0) tail.assign(m.control, c.control).send(214).code(0);
        tail.ack(kLoopReturn);
        EXPECT_EQ(Lines(select + 1, lines.end()), tail.lines);
    }
}

TEST_F(LimitsAlertsMethods, LimitWizardOnAWriteProtectedDevice) {
    // The body's run gets this single abort method through the provider.
    abortList = {u"hh_alert_flowlimit2active_method"};
    script.values["write_protect"] = Variant::i2(1);
    Calls expected(2);
    // Once ProcessAbort has aborted the run, the abort list is read twice, and nothing after the
    // gate runs on runtime #1.
    expected.prologue().gate(1).rt("get_AbortMethods() -> Collection[1]").rt("get_AbortMethods() -> Collection[1]");
    EXPECT_EQ(firstRun(run("configure_flow_limit2_method")), expected.lines);
    // The listed abort method runs after the body, on a runtime of its own.
    EXPECT_EQ(runNames(),
              (std::vector<std::string>{"configure_flow_limit2_method", "hh_alert_flowlimit2active_method"}));

    // As an abort method the body goes on past ProcessAbort.
    script = {};
    script.values["write_protect"] = Variant::i2(1);
    script.values["flow_lim_2_mode"] = Variant::i2(0);
    // mode 0 is set so the body, going on after the abort, has a defined set-point path (high
    // only).
    const Lines lines = runInAbort("configure_flow_limit2_method");
    Calls head(2);
    // After ProcessAbort every check answers -1, yet the body still shows the loop warning.
    head.prologue().gate(1).ack(kLoopWarning, true);
    ASSERT_GE(lines.size(), head.lines.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + head.lines.size()), head.lines);
    // The body ends with the aborted check of its loop-return acknowledge, the second-to-last
    // line, and reads no abort list.
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_Aborted() -> BOOL:-1");
    EXPECT_NE(lines[lines.size() - 2].find(q(kLoopReturn)), std::string::npos);
}

TEST_F(LimitsAlertsMethods, LimitWizardAbortAtTheHysteresisPromptRunsTheAbortMethods) {
    abortList = {u"hh_alert_flowlimit1active_method", u"hh_alert_totlimitactive_method"};
    // The same values are prepared for the probing run and for the real one.
    const auto prepare = [&] {
        script.values["write_protect"] = Variant::i2(0);
        script.values["flow_lim_1_mode"] = Variant::i2(2);
    };
    // With mode 2, the fourth GetDevVarValue is the hysteresis prompt, after mode, high and low.
    script.userAbortAt = runtimeCallNumber("configure_flow_limit1_method", prepare, "GetDevVarValue", 4);
    const Lines lines = firstRun(run("configure_flow_limit1_method"));
    ASSERT_GE(lines.size(), 4u);
    // The aborted prompt returns 1. Its check and two abort-list reads end runtime #1.
    EXPECT_EQ(
        Lines(lines.end() - 4, lines.end()),
        (Lines{"DDMethodRuntime#1.GetDevVarValue(" + q(hysteresisPrompt(kFlowLimit1)) +
                   ", I2:0, \"flow_lim_hysteresis\") -> I4:1",
               "DDMethodRuntime#1.get_Aborted() -> BOOL:-1", "DDMethodRuntime#1.get_AbortMethods() -> Collection[2]",
               "DDMethodRuntime#1.get_AbortMethods() -> Collection[2]"}));
    // The two abort methods run in list order after the body.
    EXPECT_EQ(runNames(), (std::vector<std::string>{"configure_flow_limit1_method", "hh_alert_flowlimit1active_method",
                                                    "hh_alert_totlimitactive_method"}));
}

TEST_F(LimitsAlertsMethods, LimitWizardFailingSendEndsTheBodyWithItsCode) {
    const auto [result, lines] = failAt(
        "configure_flow_limit1_method",
        [&] {
            script.values["write_protect"] = Variant::i2(0);
            script.values["flow_lim_1_mode"] = Variant::i2(2);
        },
        "DDMethodRuntime#1.Send(I4:220", 1);
    EXPECT_EQ(result, kInjected);
    ASSERT_FALSE(lines.empty());
    // The failed call is the last line of the trace, marked with the name of the injected code.
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.Send(I4:220, DDCharArray#1) !! " + hresultName(kInjected));
}

TEST_F(LimitsAlertsMethods, LimitWizardAsAnAbortMethodLeavesARepeatedStepOnlyOnCodeZero) {
    // Run as an abort method, aborted by the user at the mode prompt: no abort check ends the body, and
    // the set-point and hysteresis steps repeat until their send answers 0.
    const auto& m = kTotalizerLimit;
    // Mode 1 asks for low only. The replies make the set-point step repeat twice and the
    // hysteresis step once.
    const auto prepare = [&] {
        script.values["write_protect"] = Variant::i2(0);
        script.values[m.mode] = Variant::i2(1);
        // SendCommand(15), mode 0, set points 9, 4, then 0, hysteresis 3, then 0.
        script.replies = {{0}, {0}, {9}, {4}, {0}, {3}, {0}};
        script.choices = {2};  // neither Yes nor No: nothing assigned, nothing sent
    };
    // The abort lands on the first GetDevVarValue, the mode prompt. Its call number is taken from
    // a normal run of the same script.
    script.userAbortAt = runtimeCallNumber(m.method, prepare, "GetDevVarValue");

    Calls expected(2);
    // A dialog answered after the abort; Aborted stays true.
    const auto edit = [&](const std::string& prompt, const std::string& variable) {
        expected.table().rt("GetDevVarValue(" + q(prompt) + ", I2:0, " + q(variable) + ") -> I4:0").check(true);
    };
    // Only the mode dialog, where the user aborts, returns 1.
    expected.prologue().gate(0).ack(kLoopWarning).edit(modePrompt(m), m.mode, true);
    // The mode send reads its zero code once, as in a normal run.
    expected.rt("Send(I4:218, DDCharArray#1)").check(true).code(0);
    // Each pass makes two mode reads before the low prompt. Codes 9 and 4 repeat the step; 0
    // leaves it after two reads.
    for (int c : {9, 4, 0}) {
        expected.ivar(m.mode, 1).ivar(m.mode, 1);
        edit(lowPrompt(m), m.low);
        expected.rt("Send(I4:218, DDCharArray#1)").check(true).code(c);
        if (c != 0) expected.code(c).rt("DisplayResponseStatus(I4:218, UI1:" + std::to_string(c) + ")").check(true);
        expected.code(c);
    }
    // Hysteresis code 3 repeats the step; 0 leaves it.
    for (int c : {3, 0}) {
        edit(hysteresisPrompt(m), m.hysteresis);
        expected.rt("Send(I4:220, DDCharArray#1)").check(true).code(c);
        if (c != 0) expected.code(c).rt("DisplayResponseStatus(I4:220, UI1:" + std::to_string(c) + ")").check(true);
        expected.code(c);
    }
    // Choice 2 matches neither option, so the alert prompt is followed by no assign and no send.
    expected.table().rt("SelectFromList(" + q(alertPrompt(m)) + ", I2:0, \"|en|Yes;No\") -> I4:2").check(true);
    expected.ack(kLoopReturn, true);
    EXPECT_EQ(runInAbort(m.method), expected.lines);
}

// --- alert explanations -------------------------------------------------------------------------------

const std::pair<std::string, std::string> kAlertTexts[] = {
    {"hh_alert_coil_drive_open_method",
     "|en zz|Priority: Failed-Fix Now\r\n"
     "|en|Description:\r\n"
     "The transmiter has detected an open coil circuit condition.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Properly connect the wiring between the sensor and the transmitter. Corresponding terminal block numbers in "
     "the sensor and transmitter must be connected.\r\n"
     "2. Perform manual sensor electrical resistance tests. Confirm the resistance reading between coil ground (ground "
     "symbol) and coil (1 or 2) is infinity. For more detailed information, consult the product manual.\r\n"
     "3. Verify transmitter electronics with Model Z9K3 reference standard. The dial on the Z9K3 should be set at 30 "
     "ft/s (9.14m/s).\r\n"
     "4. The transmitter should be set up with the nominal calibration number (1000005010000000) and 5 Hz coil drive "
     "frequency."},
    {"hh_alert_electronics_temperature_out_of_range_method",
     "|en zz|Priority: Failed-Fix Now\r\n"
     "|en|Description:\r\n"
     "The internal transmitter electronics temperature limit has been exceeded. This condition will shorten the life "
     "of the transmitter. The internal electronics are rated for operation from -40 C to 85 C (-40 F to 185 F).\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. If transmitter is integrally mounted to the sensor, convert to remote mount configuration.\r\n"
     "2. Ensure transmitter is not heat-traced or insulated.\r\n"
     "\r\n"
     "To turn off the electronics temperature diagnostic, go to the 'Diagnostics' tab in 'Manual Setup'."},
    {"hh_alert_electronics_failure_method",
     "|en zz|Priority: Failed-Fix Now\r\n"
     "|en|Description:\r\n"
     " A critical problem has occurred with the electronics.\r\n"
     "\r\n"
     "Recommended Actions\r\n"
     "1. Cycle power.\r\n"
     "2. If the problem does not clear, replace the electronics."},
    {"hh_alert_sensor_out_of_range_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The current flow rate is above the measuring limits of the sensor.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify configuration.\r\n"
     "2. Reduce flow rate."},
    {"hh_alert_groundwiringfault_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The transmitter detected high levels of 50/60 Hz noise caused by improper wiring or poor grounding.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify that the transmitter is earth grounded.\r\n"
     "2. Connect ground rings, grounding electrode, lining protector, or grounding straps. Grounding diagrams are "
     "included in the product manual.\r\n"
     "3. Verify sensor is full.\r\n"
     "4. Verify wiring between sensor and transmitter is prepared properly. Shielding should be stripped back less "
     "than 2.5 cm (1 in).\r\n"
     "5. Use separate shielded twisted pairs for wiring between sensor and transmitter.\r\n"
     "6. Properly connect the wiring between the sensor and the transmitter. Corresponding terminal block numbers in "
     "the sensor and transmitter must be connected.\r\n"
     "To turn off ground/wiring diagnostic, go to the 'Diagnostics' tab in 'Manual Setup'."},
    {"hh_alert_high_process_noise_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The signal-to-noise ratio is less than 25.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Increase transmitter coil drive frequency to 37 Hz and if possible, perform Auto Zero function.\r\n"
     "2. Verify sensor is electrically connected to the process with grounding electrode, grounding rings with "
     "grounding straps or lining protector with grounding straps.\r\n"
     "3. If possible, redirect chemical additions downstream of the magmeter.\r\n"
     "4. Verify process fluid conductivity is above 10 microsiemens/cm.\r\n"
     "\r\n"
     "To turn off high process noise detection, go to the 'Diagnostics' in 'Manual Setup'."},
    {"hh_alert_ElectronicsTrimFailure_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The electronics trim has failed.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify the Z9K3 calibration standard is connected correctly to the transmitter and is set to 30 feet per "
     "second (9.14 m/s).\r\n"
     "2. If failure message still appears, replace the electronics."},
    {"hh_alert_AutoZeroFailure_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "Description:\r\n"
     "When performing the auto zero, the amount of error attempting to be trimmed is outside the acceptable limits.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify there is no flow in the pipe and the sensor is full.\r\n"
     "2. Rerun the Auto Zero function."},
    {"hh_alert_universal_auto_trim_failure_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "Description:\r\n"
     "The Universal Auto Trim failed.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify the flow rate value and verify that the flow rate is steady.\r\n"
     "2. Check the wiring between the transmitter and sensor."},
    {"hh_alert_AnalogOutputSaturated_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "Description:\r\n"
     "The measured flow rate is outside the configured limits of the analog range.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify the analog range configuration."},
    {"hh_alert_PulseOutputRange_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "Description:\r\n"
     "The pulse output has exceeded a value of 11,000 Hz.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify the pulse output configuration.\r\n"
     "2. Reduce the flow rate."},
    {"hh_alert_analog_outofrange_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The measured flow rate is above the measuring limits of the sensor.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify configuration.\r\n"
     "2. Reduce the flow rate."},
    {"hh_alert_electrode_coating_level2_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "The electrode coating value has exceeded the electrode coating level 2 limit. Electrode coating can result in an "
     "erratic, inaccurate output or complete loss of flow measurement.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify that empty pipe detection is turned on. If empty pipe detection is not activated, an empty pipe "
     "condition can cause a false indication of coated electrodes.\r\n"
     "2. Clean the inside surface of the sensor to remove any coating buildup.\r\n"
     "\r\n"
     "To turn off electrode coating diagnostic, go to the 'Diagnostics' in 'Manual Setup'."},
    {"hh_alert_trans_out_of_spec_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "During the transmitter verification test the deviation between the reference and simulated velocity has exceeded "
     "the specified verification limit. The transmitter may no longer be within accuracy specifications. The test may "
     "be invalid if the flow value is noisy and/or fluctuating.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Rerun the transmitter verification test with a steady flow rate or no flow and a full pipe.\r\n"
     "2. Verify transmitter electronics with Model Z9K3 reference standard. The dial on the Z9K3 should be set at 30 "
     "ft/s (9.14 m/s). The transmitter should be set up with the nominal calibration number (1000005010000000) and 5 "
     "Hz coil drive frequency.\r\n"
     "3. Perform an electronics trim using the Model Z9K3 reference standard.\r\n"
     "4. If the electronics trim doesn't correct the issue, replace the electronics.\r\n"
     "\r\n"
     "To turn off the transmitter verification diagnostic, go to the 'Meter Verification' tab in 'Manual Setup'."},
    {"hh_alert_ao_out_of_spec_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "During the analog output verification test the deviation between the expected and actual mA output has exceeded "
     "the specified verification limit. The analog output may no longer be within accuracy specifications. The test "
     "may be invalid if the flow value is noisy and/or fluctuating.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Rerun the analog output verification test with a steady flow rate or no flow and a full pipe.\r\n"
     "2. Check the analog loop wiring. Excessive loop resistance can cause an invalid test.\r\n"
     "3. Perform a loop test to validate the analog control loop.\r\n"
     "4. Perform a digital to analog trim. This allows the calibration of the analog output with an external reference "
     "at operating endpoints of the analog output.\r\n"
     "5. If the digital to analog trim doesn't correct the issue, replace the electronics.\r\n"
     "\r\n"
     "To turn off the analog output verification diagnostic, go to the 'Meter Verification' tab in 'Manual Setup'."},
    {"hh_alert_coilsign_out_of_spec_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "During the coil signature verification test the deviation between the coil signature and measured coil signature "
     "value has exceeded the specified verification limit. The sensor may no longer be within accuracy "
     "specifications.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Perform the resistance and inductance tests outline in the product manual to determine the cause of the "
     "failure and take the recommended actions.\r\n"
     "2. If the problem persists, send the sensor back for recalibration.\r\n"
     "\r\n"
     "To turn off the coil verification diagnostic, go to the 'Meter Verification' tab in 'Manual Setup'."},
    {"hh_alert_coilresist_out_of_spec_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "During the coil resistance verification test the deviation between the coil resistance signature and measured "
     "coil resistance value has exceeded the specified verification  limit. The sensor may no longer be within "
     "accuracy specifications.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Perform the resistance and inductance tests outline in the product manual to determine the cause of the "
     "failure and take the recommended actions.\r\n"
     "2. If the problem persists, send the sensor back for recalibration.\r\n"
     "\r\n"
     "To turn off the coil verification diagnostic, go to the 'Meter Verification' tab in 'Manual Setup'."},
    {"hh_alert_electresist_out_of_spec_method",
     "|en zz|Priority: Maintenance-Fix Soon\r\n"
     "|en|Description:\r\n"
     "During the electrode resistance verification test the deviation between the electrode resistance signature and "
     "measured electrode resistance value has exceeded the specified verification limit. There may be no electrode "
     "resistance signature for comparison, moisture in the terminal block, coating, or shorted electrodes.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify that the elecrode resistance signature has been taken with the current process fluid.\r\n"
     "2. Perform the resistance and inductance tests outline in the product manual to determine the cause of the "
     "failure and take the recommended actions.\r\n"
     "3. If the problem persists, replace the sensor.\r\n"
     "\r\n"
     "To turn off the electrode verification diagnostic, go to the 'Meter Verification' tab in 'Manual Setup'."},
    {"hh_alert_ReverseFlowDetected_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The magmeter is measuring flow in the reverse direction.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. If flow is not in the reverse direction, verify the wiring from the sensor to the transmitter is correct.\r\n"
     "2. Verify the sensor is installed in the correct direction according to the flow arrow on the sensor."},
    {"hh_alert_empty_pipe_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The sensor is not full of fluid. The flow rate is set to zero.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. Verify sensor is full.\r\n"
     "2. Set the 'Empty Pipe Trigger Level' to a value above the 'Empty Pipe Value' seen with a full pipe.\r\n"
     "3. Increase the 'Empty Pipe Counts' on the diagnostic tab of the configuration screen to compensate for process "
     "noise. The 'Empty Pipe Counts' is the number of consecutive 'Empty Pipe Value' readings above the 'Empty Pipe "
     "Trigger Level' required to set the Empty Pipe diagnostic. The count range is 5-50, with factory default set at "
     "5.\r\n"
     "4. Increase process fluid conductivity above 50 microsiemens/cm.\r\n"
     "5. Properly connect the wiring between the sensor and the transmitter at the sensor. Corresponding terminal "
     "block numbers in the sensor and transmitter must be connected.\r\n"
     "6. Perform manual sensor electrical resistance tests. Confirm the resistance reading between coil ground (ground "
     "symbol) and coil (1 and 2) is infinity. Confirm the resistance reading between electrode ground (17) and an "
     "electrode (18 or 19) is greater than 2 kOhms and rises.\r\n"
     "\r\n"
     "For more detailed information, consult the product manual."},
    {"hh_alert_AnalogOutputFixed_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The analog output has been set to a fixed value by the Loop Test. It is not reacting to changes in the flow rate "
     "value.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. This is an informational alert only."},
    {"hh_alert_PulseOutputFixed_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The pulse output has been set to a fixed value by the Pulse Loop Test. It is not reacting to changes in the flow "
     "rate value.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. This is an informational alert only."},
    {"hh_alert_flowlimit1active_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The primary variable value has activated Flow Limit 1 based on the control setting.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. This is an informational alert only."},
    {"hh_alert_flowlimit2active_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The primary variable value has activated Flow Limit 2 based on the control setting.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. This is an informational alert only."},
    {"hh_alert_totlimitactive_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The totalizer value has activated Totalizer Limit based on the control setting.\r\n"
     "\r\n"
     "Recommended Actions:\r\n"
     "1. This is an informational alert only."},
    {"hh_alert_ecl1exceeded_method",
     "|en|Advisory\r\n"
     "|en|Description:\r\n"
     "The electrode coating value has exceeded the electrode coating level 1 limit. Electrode coating can result in an "
     "erratic inaccurate output or complete loss of flow measurement.\r\n"
     "Recommended Actions:\r\n"
     "1. Verify that empty pipe detection is turned on. If empty pipe detection is not activated, an empty pipe "
     "condition can cause a false indication of coated electrodes.\r\n"
     "2. Clean the inside surface of the sensor to remove any coating buildup.\r\n"
     "\r\n"
     "\r\n"
     "To turn off the electrode coating diagnostic, go to the 'Diagnostics' tab in 'Manual Setup'."},
};

// A linear search of kAlertTexts by method name.
const std::string& alertText(std::string_view method) {
    for (const auto& [name, text] : kAlertTexts)
        if (name == method) return text;
    // An unknown name records a failure and returns this empty static, so callers still get a
    // valid reference.
    static const std::string none;
    ADD_FAILURE() << "no text for " << method;
    return none;
}

TEST_F(LimitsAlertsMethods, AlertExplanationRunsOneDialog) {
    // An explanation body creates no status array, so its trace opens with the runtime fetch, and
    // its SetLocals has no entries.
    EXPECT_EQ(run("hh_alert_electronics_failure_method"),
              (Lines{"DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"hh_alert_electronics_failure_method\") -> "
                     "DDMethodRuntime#1",
                     "DDMethodRuntime#1.SetLocals(Collection[0])",
                     "DDMethodRuntime#1.Acknowledge(" +
                         q("|en zz|Priority: Failed-Fix Now\r\n"
                           "|en|Description:\r\n"
                           " A critical problem has occurred with the electronics.\r\n"
                           "\r\n"
                           "Recommended Actions\r\n"
                           "1. Cycle power.\r\n"
                           "2. If the problem does not clear, replace the electronics.") +
                         ", I2:0)",
                     "DDMethodRuntime#1.get_Aborted() -> BOOL:0"}));
    // One locals table per run, matching the single dialog.
    EXPECT_EQ(script.runs[0].localsTables, 1);
}

TEST_F(LimitsAlertsMethods, EveryAlertExplanationShowsItsTextUnderOneLabel) {
    // Twenty-six explanation methods are listed. The loop checks each of them.
    ASSERT_EQ(std::size(kAlertTexts), 26u);
    for (const auto& [name, text] : kAlertTexts) {
        SCOPED_TRACE(name);
        // Texts carry no leading or trailing CRLF.
        EXPECT_FALSE(text.starts_with("\r\n") || text.ends_with("\r\n"));
        // The whole body is one dialog and its check.
        EXPECT_EQ(calls(name), (Calls(0).ack(text).lines));
        // Every explanation puts the same label and sets neither help nor validity.
        EXPECT_EQ(trace(name, DDItemKind_Method), (Lines{"DDMethod#1.put_Label(\"|en|Alert Description\")"}));
        EXPECT_FALSE(method(name)->help().has_value());
        EXPECT_FALSE(method(name)->validity().has_value());
    }
}

TEST_F(LimitsAlertsMethods, AlertExplanationAbortRun) {
    // Aborted with an empty list: the list is read twice and nothing runs.
    script.userAbortAt = 2;
    // userAbortAt 2 is the Acknowledge, the second runtime call after SetLocals, so its check
    // answers -1.
    EXPECT_EQ(runtimeCalls(run("hh_alert_ecl1exceeded_method")),
              (Calls(0)
                   .ack(alertText("hh_alert_ecl1exceeded_method"), true)
                   .rt("get_AbortMethods() -> Collection[0]")
                   .rt("get_AbortMethods() -> Collection[0]")
                   .lines));

    // A list of two: both run in order, each with the aborted method's item and its own name, then each
    // entry is resolved.
    script = {};
    script.userAbortAt = 2;
    // With two names listed, both runs follow the body.
    abortList = {u"hh_alert_flowlimit1active_method", u"hh_alert_empty_pipe_method"};
    const Lines lines = run("hh_alert_ecl1exceeded_method");
    // Keeps runtime fetches, reference names and method resolutions, which together give the order
    // of the abort-method work.
    Lines outline;
    for (const auto& l : lines)
        if (l.find("GetMethodRuntime") != std::string::npos || l.find("ResolveMethod") != std::string::npos ||
            l.find("get_Name") != std::string::npos)
            outline.push_back(l);
    // Each reference's name is read and its runtime created before the next one. Both references
    // are resolved only after both runs.
    EXPECT_EQ(
        outline,
        (Lines{"DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"hh_alert_ecl1exceeded_method\") -> DDMethodRuntime#1",
               "DDItemReference#1.get_Name() -> \"hh_alert_flowlimit1active_method\"",
               "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"hh_alert_flowlimit1active_method\") -> "
               "DDMethodRuntime#2",
               "DDItemReference#2.get_Name() -> \"hh_alert_empty_pipe_method\"",
               "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"hh_alert_empty_pipe_method\") -> DDMethodRuntime#3",
               "DDKernel#1.ResolveMethod(DDItemReference#3) -> DDMethod#2",
               "DDKernel#1.ResolveMethod(DDItemReference#4) -> DDMethod#3"}));
    ASSERT_EQ(script.runs.size(), 3u);
    // Each abort method shows its single dialog with one locals table.
    EXPECT_EQ(script.runs[1].localsTables, 1);
    EXPECT_EQ(script.runs[2].localsTables, 1);

    // As an abort method: the dialog, then the end, aborted or not.
    script = {};
    script.userAbortAt = 2;
    // A body run as an abort method reads no abort list after its aborted check.
    EXPECT_EQ(runInAbort("hh_alert_ecl1exceeded_method"),
              (Calls(0).ack(alertText("hh_alert_ecl1exceeded_method"), true).lines));
}

TEST_F(LimitsAlertsMethods, AlertExplanationFailingDialogEndsTheBodyWithItsCode) {
    // The prepare step is empty because an explanation needs no values.
    const auto [result, lines] = failAt(
        "hh_alert_AutoZeroFailure_method", [] {}, "DDMethodRuntime#1.Acknowledge");
    EXPECT_EQ(result, kInjected);
    ASSERT_FALSE(lines.empty());
    // The trace ends with the failed Acknowledge.
    EXPECT_TRUE(lines.back().ends_with("!! " + hresultName(kInjected)));
    // abortList stays empty in this test, so the body's run carries no abort methods.
    EXPECT_EQ(script.runs[0].abortMethods.size(), 0u);
}

// --- active alerts ------------------------------------------------------------------------------------

TEST_F(LimitsAlertsMethods, RefreshAlertsReadsTheStatusAndWaits) {
    // Refresh alerts puts its label and an empty help, and no validity.
    EXPECT_EQ(trace("method_refresh_alert_Y62", DDItemKind_Method),
              (Lines{"DDMethod#1.put_Label(\"|en|Refresh Alerts\")", "DDMethod#1.put_Help(\"\")"}));
    // Response codes 0 and 6 give the same body: no code is read and nothing is displayed.
    for (BYTE code : {0, 6}) {
        SCOPED_TRACE(code);
        script = {};
        script.replies = {{code}};
        const Lines lines = run("method_refresh_alert_Y62");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
                  (Lines{"new DDCharArray#1", "DDCharArray#1.put_Length(I4:3)",
                         "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"method_refresh_alert_Y62\") -> "
                         "DDMethodRuntime#1"}));
        // The handlers come in this order, then command 48, then a Delay prompt of I4:3 with its
        // text, each prompt preceded by a one-entry locals table.
        EXPECT_EQ(bodyCalls(lines), (Calls(1)
                                         .rt("SetCommStatusHandling(UI1:255, I4:0)")
                                         .rt("SetDeviceStatusHandling(UI1:255, I4:0)")
                                         .rt("SetAllResponseCodesHandling(I4:0)")
                                         .send(48)
                                         .table()
                                         .rt("Delay(I4:3, \"|en|Reading Device Status\", I2:0)")
                                         .check()
                                         .lines));
        // The single local is status, bound to a status array.
        ASSERT_EQ(script.runs[0].locals.size(), 1u);
        EXPECT_EQ(script.runs[0].locals[0].first, "status");
        EXPECT_TRUE(script.runs[0].locals[0].second.starts_with("DDCharArray#"));
    }
}

TEST_F(LimitsAlertsMethods, RefreshAlertsAbortAfterTheCommand) {
    abortList = {u"hh_alert_PulseOutputFixed_method"};
    script.userAbortAt = 4;  // Send(48)
    Calls aborted(1);
    // The three handler calls come first, so Send is runtime call 4.
    aborted.rt("SetCommStatusHandling(UI1:255, I4:0)")
        .rt("SetDeviceStatusHandling(UI1:255, I4:0)")
        .rt("SetAllResponseCodesHandling(I4:0)")
        .rt("Send(I4:48, DDCharArray#1)")
        .check(true)
        .rt("get_AbortMethods() -> Collection[1]")
        .rt("get_AbortMethods() -> Collection[1]");
    // After the aborted Send there is no Delay; the abort list is read twice and the listed method
    // runs.
    EXPECT_EQ(firstRun(run("method_refresh_alert_Y62")), aborted.lines);
    EXPECT_EQ(runNames(), (std::vector<std::string>{"method_refresh_alert_Y62", "hh_alert_PulseOutputFixed_method"}));

    script = {};
    script.userAbortAt = 4;
    const Lines lines = runInAbort("method_refresh_alert_Y62");
    ASSERT_FALSE(lines.empty());
    // Run as an abort method, the body still reaches the Delay. It is the second-to-last line, and
    // the last is its aborted check.
    EXPECT_EQ(lines[lines.size() - 2], "DDMethodRuntime#1.Delay(I4:3, \"|en|Reading Device Status\", I2:0)");
}

TEST_F(LimitsAlertsMethods, NoActiveAlertsBodyShowsItsText) {
    // One dialog with no locals and no status array.
    EXPECT_EQ(
        run("method_no_active_alerts_Y62"),
        (Lines{"DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"method_no_active_alerts_Y62\") -> DDMethodRuntime#1",
               "DDMethodRuntime#1.SetLocals(Collection[0])",
               "DDMethodRuntime#1.Acknowledge(\"|en|No Active Alerts\", I2:0)",
               "DDMethodRuntime#1.get_Aborted() -> BOOL:0"}));
}

// Fixture for the validity procedure of method_no_active_alerts_Y62, which reads the status
// variables listed here.
class ActiveAlertsValidity : public LimitsAlertsMethods {
protected:
    // device_specific_status_5 is never read by the procedure;
    // ReadsEveryTermInOrderThenSetsTheAttributes lists every read.
    static constexpr std::string_view kStatus[] = {"device_status",
                                                   "polling_address",
                                                   "device_specific_status_0",
                                                   "device_specific_status_1",
                                                   "device_specific_status_2",
                                                   "device_specific_status_3",
                                                   "device_specific_status_4",
                                                   "device_specific_status_5"};
    void SetUp() override {
        LimitsAlertsMethods::SetUp();
        // All eight variables are passed to compute, then each is given UI1 0, so every test
        // starts from an all-zero status.
        compute({kStatus[0], kStatus[1], kStatus[2], kStatus[3], kStatus[4], kStatus[5], kStatus[6], kStatus[7]});
        for (auto name : kStatus) setValue(name, Variant::ui1(0));
    }
    // Validity with only these values non-zero.
    bool validityWith(std::initializer_list<std::pair<std::string_view, Variant>> values) {
        // Zeroing every variable first keeps values from an earlier call in the same test out of
        // this one.
        for (auto name : kStatus) setValue(name, Variant::ui1(0));
        for (const auto& [name, value] : values) setValue(name, value);
        // Recomputes the method's attributes after the values change.
        EXPECT_EQ(host().compute("method_no_active_alerts_Y62", DDItemKind_Method), S_OK);
        // An unset validity counts as true.
        return method("method_no_active_alerts_Y62")->validity().value_or(true);
    }
};

TEST_F(ActiveAlertsValidity, ReadsEveryTermInOrderThenSetsTheAttributes) {
    setValue("device_specific_status_0", Variant::ui1(0x40));  // the first term already holds
    const Lines lines = trace("method_no_active_alerts_Y62", DDItemKind_Method);
    // Twenty reads, repeats included. All of them are made even though the first term already
    // makes the method invalid.
    const char* order[] = {"device_specific_status_0", "device_specific_status_2",
                           "device_specific_status_4", "device_specific_status_1",
                           "device_specific_status_2", "device_specific_status_2",
                           "device_specific_status_2", "device_specific_status_3",
                           "device_specific_status_4", "device_specific_status_4",
                           "device_specific_status_4", "device_status",
                           "device_specific_status_3", "device_status",
                           "polling_address",          "device_specific_status_0",
                           "device_specific_status_1", "device_specific_status_1",
                           "device_specific_status_3", "device_specific_status_2"};
    // Validity is put true before any variable is read.
    Lines expected{"DDMethod#1.put_Validity(BOOL:-1)"};
    // References are numbered per read, from 1 to 20.
    int reference = 0;
    std::map<std::string, int> variables;
    for (const char* name : order) {
        ++reference;
        const std::string ref = "DDItemReference#" + std::to_string(reference);
        expected.push_back("new " + ref);
        expected.push_back(ref + ".Init(" + q(name) + ", I4:0)");
        // Variables are numbered by first appearance in the trace.
        if (!variables.contains(name)) variables.emplace(name, static_cast<int>(variables.size()) + 1);
        // For example, status_0 becomes #1, status_2 #2, status_4 #3, status_1 #4, status_3 #5,
        // device_status #6 and polling_address #7.
        const std::string var = "DDVariable#" + std::to_string(variables.at(name));
        expected.push_back("DDKernel#1.ResolveVariable(" + ref + ") -> " + var);
        // The 0x40 set above reads back as UI1:64 at both reads of status_0.
        const std::string value = std::string_view(name) == "device_specific_status_0" ? "UI1:64" : "UI1:0";
        expected.push_back(var + ".get_Value() -> " + value);
    }
    // The final false is put once, followed by the label and an empty help.
    expected.push_back("DDMethod#1.put_Validity(BOOL:0)");
    expected.push_back("DDMethod#1.put_Label(\"|en|Active Alerts\")");
    expected.push_back("DDMethod#1.put_Help(\"\")");
    EXPECT_EQ(lines, expected);
}

TEST_F(ActiveAlertsValidity, AnyAlertBitMakesTheMethodInvalid) {
    // An all-zero status leaves the method valid.
    EXPECT_TRUE(validityWith({}));
    const struct {
        std::string_view variable;
        std::vector<BYTE> alertBits, otherBits;
    } cases[] = {
        {"device_specific_status_0", {0x40, 0x80}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20}},
        {"device_specific_status_1", {0x01, 0x02, 0x08, 0x80}, {0x04, 0x10, 0x20, 0x40}},
        {"device_specific_status_2", {0x01, 0x02, 0x20, 0x40, 0x80}, {0x04, 0x08, 0x10}},
        {"device_specific_status_3", {0x01, 0x10, 0x20, 0x40, 0x80}, {0x02, 0x04, 0x08}},
        {"device_specific_status_4", {0x01, 0x02, 0x04, 0x08, 0x20, 0x40, 0x80}, {0x10}},
        {"device_status", {0x01, 0x04, 0x08}, {0x02, 0x10, 0x20, 0x40, 0x80}},
        {"device_specific_status_5", {}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    };
    // Each bit is tried alone with every other variable zero. Alert bits make the method invalid
    // and other bits leave it valid; no bit of device_specific_status_5 has any effect.
    // device_status 0x08 counts here only because the polling address is zero.
    for (const auto& c : cases) {
        for (BYTE bit : c.alertBits)
            EXPECT_FALSE(validityWith({{c.variable, Variant::ui1(bit)}})) << c.variable << " " << int(bit);
        for (BYTE bit : c.otherBits)
            EXPECT_TRUE(validityWith({{c.variable, Variant::ui1(bit)}})) << c.variable << " " << int(bit);
    }
}

TEST_F(ActiveAlertsValidity, MoreStatusBitCountsOnlyAtPollingAddressZero) {
    // With the polling address zeroed, bit 0x08 makes the method invalid.
    EXPECT_FALSE(validityWith({{"device_status", Variant::ui1(0x08)}}));
    // At polling address 3 the 0x08 bit no longer counts.
    EXPECT_TRUE(validityWith({{"device_status", Variant::ui1(0x08)}, {"polling_address", Variant::ui1(3)}}));
    // 0x09 also holds 0x01, which counts at any polling address.
    EXPECT_FALSE(validityWith({{"device_status", Variant::ui1(0x09)}, {"polling_address", Variant::ui1(3)}}));
    // Values of other numeric types take part as integers.
    EXPECT_FALSE(validityWith({{"device_specific_status_2", Variant::i4(0x120)}}));
    // R8 2.0 takes part as 2, bit 0x02 of status_4, which is an alert bit. Likewise I4 0x120 above
    // holds 0x20, an alert bit of status_2.
    EXPECT_FALSE(validityWith({{"device_specific_status_4", Variant::r8(2.0)}}));
    // R4 1.0 is polling address 1, not 0, so 0x08 does not count.
    EXPECT_TRUE(validityWith({{"device_status", Variant::i2(0x08)}, {"polling_address", Variant::r4(1.0f)}}));
    // The polling address is compared with 0 as a value: a text or Null is not 0, and no error.
    EXPECT_TRUE(validityWith({{"device_status", Variant::i2(0x08)}, {"polling_address", Variant::str(u"zero")}}));
    // Null, like the text, is not 0, so the bit does not count.
    EXPECT_TRUE(validityWith({{"device_status", Variant::i2(0x08)}, {"polling_address", Variant::null()}}));
}

TEST_F(ActiveAlertsValidity, UnresolvedStatusVariableEndsTheProcedureAfterTheFirstValidity) {
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    in.failAt(4, kInjected);  // put_Validity, new reference, Init, ResolveVariable
    HRESULT result = S_OK;
    const Lines lines = trace("method_no_active_alerts_Y62", DDItemKind_Method, &result);
    in.clearFaults();
    // The injected code becomes the procedure's result.
    EXPECT_EQ(result, kInjected);
    // The procedure stops at the failed resolution: no further reads and no second validity.
    EXPECT_EQ(lines, (Lines{"DDMethod#1.put_Validity(BOOL:-1)", "new DDItemReference#1",
                            "DDItemReference#1.Init(\"device_specific_status_0\", I4:0)",
                            "DDKernel#1.ResolveVariable(DDItemReference#1) !! " + hresultName(kInjected)}));
    // The label is never put.
    EXPECT_FALSE(method("method_no_active_alerts_Y62")->label().has_value());
}

// --- totalizer control ----------------------------------------------------------------------------------

const std::string kTotalizerPrompt = "|en|Totalizer Control\r\n\r\nSelect the operating mode of the totalizer:";

TEST_F(LimitsAlertsMethods, TotalizerControlMainPathAndResponseCodes) {
    // Totalizer control puts its label and help, and no validity.
    EXPECT_EQ(trace("method_startstopreset_totalizer", DDItemKind_Method),
              (Lines{"DDMethod#1.put_Label(\"|en|Start/Stop/Reset\")",
                     "DDMethod#1.put_Help(\"|en|Configure the totalizer control.\")"}));
    for (BYTE code : {0, 2, 6}) {
        SCOPED_TRACE(code);
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        // The first reply answers SendCommand 15 and the second answers the totalizer command 146.
        script.replies = {{0}, {code}};
        const Lines lines = run("method_startstopreset_totalizer");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
                  (Lines{"new DDCharArray#1", "DDCharArray#1.put_Length(I4:3)",
                         "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"method_startstopreset_totalizer\") -> "
                         "DDMethodRuntime#1"}));
        // One local, status.
        Calls expected(1);
        // A zero code from command 146 is read once.
        expected.prologue().gate(0).ack(kLoopWarning).edit(kTotalizerPrompt, "total_control").send(146).code(code);
        // A non-zero code gets a second read and a display. Unlike the wizard's repeated steps, it
        // gets no third read and no repeat.
        if (code != 0) expected.code(code).display(146, code);
        expected.ack(kLoopReturn);
        EXPECT_EQ(bodyCalls(lines), expected.lines);
    }
}

TEST_F(LimitsAlertsMethods, TotalizerControlOnAWriteProtectedDevice) {
    script.values["write_protect"] = Variant::i2(1);
    Calls expected(1);
    // abortList is empty, so the abort list is read twice and nothing runs.
    expected.prologue().gate(1).rt("get_AbortMethods() -> Collection[0]").rt("get_AbortMethods() -> Collection[0]");
    EXPECT_EQ(calls("method_startstopreset_totalizer"), expected.lines);

    // Not ended by the abort check: the whole script runs.
    script = {};
    script.values["write_protect"] = Variant::i2(1);
    Calls through(1);
    // The table is written out with rt. After gate(1) every check answers -1.
    through.prologue().gate(1).rt("SetLocals(Collection[1])");
    through.rt("Acknowledge(" + q(kLoopWarning) + ", I2:0)").check(true);
    // The prompt returns 0 because the abort came earlier, at ProcessAbort.
    through.table().rt("GetDevVarValue(" + q(kTotalizerPrompt) + ", I2:0, \"total_control\") -> I4:0").check(true);
    // A zero code is read once, as in a normal run.
    through.rt("Send(I4:146, DDCharArray#1)").check(true).code(0);
    through.table().rt("Acknowledge(" + q(kLoopReturn) + ", I2:0)").check(true);
    // The body ends with the loop-return check and reads no abort list.
    EXPECT_EQ(runInAbort("method_startstopreset_totalizer"), through.lines);
}

TEST_F(LimitsAlertsMethods, TotalizerControlAbortAtTheEditRunsTheAbortMethods) {
    abortList = {u"hh_alert_totlimitactive_method"};
    const auto prepare = [&] { script.values["write_protect"] = Variant::i2(0); };
    // The first GetDevVarValue is the total_control prompt.
    script.userAbortAt = runtimeCallNumber("method_startstopreset_totalizer", prepare, "GetDevVarValue");
    Calls expected(1);
    // The aborted prompt returns 1, and no Send follows.
    expected.prologue().gate(0).ack(kLoopWarning).edit(kTotalizerPrompt, "total_control", true);
    // The list is read twice, and the single listed method runs after the body.
    expected.rt("get_AbortMethods() -> Collection[1]").rt("get_AbortMethods() -> Collection[1]");
    EXPECT_EQ(firstRun(run("method_startstopreset_totalizer")), expected.lines);
    EXPECT_EQ(runNames(),
              (std::vector<std::string>{"method_startstopreset_totalizer", "hh_alert_totlimitactive_method"}));
}

TEST_F(LimitsAlertsMethods, TotalizerControlFailingCommandEndsTheBodyWithItsCode) {
    const auto [result, lines] = failAt(
        "method_startstopreset_totalizer", [&] { script.values["write_protect"] = Variant::i2(0); },
        "DDMethodRuntime#1.Send(I4:146");
    EXPECT_EQ(result, kInjected);
    ASSERT_FALSE(lines.empty());
    // The failed Send is the last line of the trace.
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.Send(I4:146, DDCharArray#1) !! " + hresultName(kInjected));
}

}  // namespace
