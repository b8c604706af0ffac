// The standard service methods run through the package against the scripted runtime: loop test, D/A trim,
// the abort methods (leave fixed-current mode, burn EEPROM, return to normal), self test and device reset,
// master reset and the warning message. Expected call sequences are written from the methods' scripts.
#include <functional>
#include <string>
#include <vector>

#include "hostlib/methods.h"
#include "tests/support/method_fixture.h"

using namespace ddtest;

namespace {

// Expected runtime calls of one or more runs, built step by step.
class Calls {
public:
    // The calls that follow belong to runtime #run, whose body has `locals` locals.
    Calls& on(int run, int locals) {
        // Sets the runtime number and locals count used by every later call until the next on().
        // For example, after on(2, 4), call("X") records "DDMethodRuntime#2.X", and prompting()
        // records a table of 4 entries. It returns *this so the steps can be chained.
        run_ = run;
        locals_ = locals;
        return *this;
    }
    // Appends one expected line, prefixed with the current runtime number. For example, with run_
    // 1, "SendCommand(I4:15)" becomes "DDMethodRuntime#1.SendCommand(I4:15)". The whole vector is
    // later compared line for line with the recorded runtime calls.
    Calls& call(const std::string& c) {
        lines.push_back("DDMethodRuntime#" + std::to_string(run_) + "." + c);
        return *this;
    }
    // An aborting call and its abort check.
    Calls& aborting(const std::string& c, bool aborted = false) {
        // Records the call, then the get_Aborted read that follows it. That read is BOOL:-1 when
        // `aborted` is true and BOOL:0 otherwise. So aborting("ProcessAbort()", true) adds two
        // lines, the second being "get_Aborted() -> BOOL:-1".
        return call(c).call(std::string("get_Aborted() -> BOOL:") + (aborted ? "-1" : "0"));
    }
    // A prompting call: the locals table, the call, its abort check.
    Calls& prompting(const std::string& c, bool aborted = false) {
        // Adds three lines: the locals table sized by the last on(), then the call, then its abort
        // check. For example, with 7 locals, prompting(kLoopWarningAck) gives
        // SetLocals(Collection[7]), the Acknowledge, and get_Aborted() -> BOOL:0.
        call("SetLocals(Collection[" + std::to_string(locals_) + "])");
        return aborting(c, aborted);
    }
    // One read of the abort-method list, given with its entry count. Aborted runs in these tests
    // read it before and after their abort methods run.
    Calls& abortMethods(int entries) { return call("get_AbortMethods() -> Collection[" + std::to_string(entries) + "]"); }

    // The expected lines accumulated so far. It is public so tests can compare it directly with a
    // run, or pop_back its last line and replace it, as the D/A trim abort test does.
    Lines lines;

private:
    // The defaults mean a Calls object used without on() writes to runtime #1 and hands over empty
    // locals tables.
    int run_ = 1;
    int locals_ = 0;
};

// The message a gated method shows when the write_protect value it reads sends it to its abort.
// Tests expect it right after the IVarValue read and before ProcessAbort.
const std::string kWriteProtectAck =
    "Acknowledge(\"|en|Aborting\r\\nWrite Protection is enabled, it must be disabled prior to this operation.\", I2:0)";
const std::string kLoopWarningAck = "Acknowledge(\"|en|Warning- Remove loop from automatic control.\", I2:0)";
// The closing text of return_to_normal. It is also the last dialog of leave_fixed_current_mode, so
// tests use it to mark the end of an abort method.
const std::string kReturnLoopAck = "Acknowledge(\"|en|Return loop to automatic control.\", I2:0)";
// The multilingual argument passed to GetLanguageText by the error exit. The scripted runtime
// answers with its first part, which is then shown in a two-second Delay.
const std::string kAbortNotice =
    "\"Aborting method due to last error|fr|Abandon d? ? la derni?re erreur|de|Abbruch Vorgang wg. letzt. "
    "Fehler|kt|era-niyori tyuusisimasita\"";

// return_to_normal as an abort method: one empty table and its text.
void returnToNormal(Calls& c, int run) { c.on(run, 0).prompting(kReturnLoopAck); }

// Shown by leave_fixed_current_mode only when every bounded attempt was refused. It comes before
// the closing kReturnLoopAck.
const std::string kStillFixedAck =
    "Acknowledge(\"|en|The device did not leave fixed current mode. The analog output may still be fixed; check the "
    "loop.\", I2:0)";

// leave_fixed_current_mode answered with `codes` (the last one 0, unless the method gave up after them).
void leaveFixedCurrent(Calls& c, int run, const std::string& status, const std::vector<int>& codes,
                       bool gaveUp = false) {
    // Builds the expected sequence for runtime `run`, which has 4 locals: loopCurrent set to 0,
    // response-code handling, then one Delay/Send pair per code. For example, codes {32, 7, 0}
    // give three Delay(I4:3) and Send(I4:40) pairs. Only the first two are followed by a
    // DisplayResponseStatus, carrying 32 and 7.
    c.on(run, 4).call("AssignFloat(\"loopCurrent\", R4:0) -> BOOL:-1").call("SetAllResponseCodesHandling(I4:0)");
    for (int code : codes) {
        c.prompting("Delay(I4:3, \"|en|Returning field device to original output.\", I2:0)");
        c.aborting("Send(I4:40, " + status + ")");
        // A 0 answer ends the repetition in the method, so it gets no status display here.
        if (code != 0) c.aborting("DisplayResponseStatus(I4:40, UI1:" + std::to_string(code) + ")");
    }
    // A give-up adds its warning, with its own table, before the closing text. This is why a
    // give-up run hands over one more table than a successful one.
    if (gaveUp) c.prompting(kStillFixedAck);
    // Every variant of leave_fixed_current_mode closes with the return-to-automatic-control text.
    c.prompting(kReturnLoopAck);
}

// burn_eeprom answered with 0.
void burnEeprom(Calls& c, int run, const std::string& status) {
    // burn_eeprom has 3 locals, but with a 0 answer it makes no prompting call. The expected lines
    // therefore contain no SetLocals, which the BurnEeprom test states as "no locals table".
    c.on(run, 3)
        .call("SetCommStatusHandling(UI1:255, I4:0)")
        .call("SetDeviceStatusHandling(UI1:255, I4:0)")
        .call("AssignInt(\"eeprom_select\", I4:0) -> BOOL:-1")
        .aborting("Send(I4:39, " + status + ")");
}

// The error exit of the runs whose abort notice goes through disp_string1.
void errorExit(Calls& c, int command, int code) {
    // Expected tail of an error exit after `command` answered `code`. The code is displayed, the
    // notice is translated and shown in a two-second Delay, and ProcessAbort is read back as
    // aborted. It keeps the runtime and locals count set earlier on `c`.
    c.aborting("DisplayResponseStatus(I4:" + std::to_string(command) + ", UI1:" + std::to_string(code) + ")")
        .call("GetLanguageText(" + kAbortNotice + ") -> \"Aborting method due to last error\"")
        .prompting("Delay(I4:2, \"Aborting method due to last error\", I2:0)")
        .aborting("ProcessAbort()", true);
}

// Counts lines that contain `part` as a substring. A line counts once even if `part` occurs in it
// twice, so tests use it to count calls rather than occurrences.
std::size_t count(const Lines& lines, std::string_view part) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// True when `parts` appear in `lines` in this order, each in a later line than the one before.
::testing::AssertionResult inOrder(const Lines& lines, const std::vector<std::string>& parts) {
    // Greedy scan. Each part is matched at the first line at or after `at`, and `at` then moves
    // one past that line. Parts {"A", "A"} therefore need two distinct lines. The failure message
    // names the first part that could not be placed.
    std::size_t at = 0;
    for (const auto& part : parts) {
        while (at < lines.size() && lines[at].find(part) == std::string::npos) ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "not found in order: " << part;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Fixture for these tests. It fills the shared `script` with the answers most bodies need and
// wraps the MethodFixture run helpers so they return only runtime calls.
class ServiceMethods : public MethodFixture {
protected:
    // write_protect 0 and var id 7 for loopCurrent are what the expected lines assume, such as
    // "IVarValue(...) -> I2:0" and "ByRef6003:[7]". Tests that reset `script = {}` and still need
    // them set them again.
    void SetUp() override {
        MethodFixture::SetUp();
        script.values["write_protect"] = Variant::i2(0);
        script.varIds["loopCurrent"] = 7;
    }

    // Runs a method body and keeps the lines selected by runtimeCalls. These are the lines the
    // Calls helpers build, all starting "DDMethodRuntime#".
    Lines calls(std::string_view method) { return runtimeCalls(run(method)); }

    // Runs a body as an abort method (InAbort true); the runtime calls.
    Lines runAsAbortMethod(std::string_view method) { return runtimeCalls(MethodFixture::runAsAbortMethod(method)); }

    // Every host call of a run in turn fails: the run ends with that code and leaves nothing alive.
    // (The host's own computation of a method's attributes inside ResolveMethod is not a call of the body.)
    void failEveryCall(std::string_view method, const hostlib::MethodScript& answers) {
        // First runs the method undisturbed to learn its full trace. Then, for each call position
        // n, it reruns with a fault injected at call n and expects the run to end with
        // E_ACCESSDENIED, with call n as its last line. For example, a 12-line trace gives up to
        // 12 reruns, minus the DDMethod# lines that are skipped.
        script = answers;
        const Lines all = run(method);
        const std::size_t total = all.size();
        // An empty trace would make the loop below check nothing, so the test stops here instead.
        ASSERT_GT(total, 0u);
        auto& in = hostlib::Instruments::get();
        for (std::size_t n = 1; n <= total; ++n) {
            // A prefix test. Lines of the DDMethod# object are the host's own attribute work, not
            // calls of the body, so they get no fault.
            if (all[n - 1].rfind("DDMethod#", 0) == 0) continue;
            // Each run consumes the scripted choices and replies and records its runs, so the
            // answers are restored before every attempt.
            script = answers;
            in.resetCalls();
            // The counters are reset first so that position n is counted from the start of this
            // run.
            in.failAt(n, E_ACCESSDENIED);
            HRESULT result = S_OK;
            const Lines lines = run(method, &result);
            // Disarms the fault so the next iteration and later tests start clean.
            in.clearFaults();
            EXPECT_EQ(result, E_ACCESSDENIED) << method << ", call " << n;
            // The failing call is recorded and nothing follows it: the body neither retries nor
            // runs an abort method after the failure.
            EXPECT_EQ(lines.size(), n) << method << ": the failing call " << n << " is the last";
        }
    }

    // Queues reply codes with empty data, in the order commands consume them. Tests pass 0 first
    // when that reply answers command 15 of the write-protect gate.
    void replies(std::initializer_list<BYTE> codes) {
        for (BYTE code : codes) script.replies.push_back({code, {}});
    }
};

// --- attributes -----------------------------------------------------------------------------------------

TEST_F(ServiceMethods, AttributesSetLabelThenHelpWhereThereIsOne) {
    // Computes each method's attributes and expects put_Label, followed by put_Help only when a
    // help text exists. An empty `help` in the table stands for "put_Help is not called".
    struct Case {
        const char* method;
        std::string label, help;  // help "" : not set
    };
    const Case cases[] = {
        {"transmitter_loop_test", "|en|Loop Test",
         "Loop test- Allows the User to manually manipulate the Analog Output to a selected constant output value."
         "|fr|Test de boucle- Permet ? l'utilisateur de donner manuellement ? la sortie analogique une valeur constante."
         "|de|Me?kreistest- erm?glicht es, den Analogausgang auf einen gew?nschten festen Wert einzustellen."
         "|kt|ru-putesuto - anarogusyuturyokuwo yu-za-gasenntakusita ataide koteisyuturyokusimasu"},
        {"transmitter_dac_trim", "|en|Analog Trim",
         "Digital to Analog Trim- Allows the calibration of a selected Analog Output with an external reference at "
         "the operating endpoints of the Analog Output."
         "|fr|Ajustage de sortie analogique- Permet l'?talonnage d'une sortie analogique s?lectionn?e par rapport ? "
         "une r?f?rence externe aux limites de la plage de fonctionnement de la sortie analogique."
         "|de|Digital zu Analog Abgleich- erm?glicht die Einstellung eines gew?hlten Analogausgangs mit einem "
         "Referenznormal an den Endpunkten des analogen Ausgangs."
         "|kt|.b.D/A .e.torimu (dezitaru/anarogu torimu) - opere-thinngu enndopoinntonitaisuru anarogusyuturyokuto "
         "gaibusizikeitono kyaribure-syonnwo okonaimasu."},
        {"leave_fixed_current_mode",
         "Leaving fixed crnt mode|fr|Stie mde courant cst|de|Ende Fest-Stromausgang|kt|kotei dennryuumo-dowo owarimasu",
         "Leaving Fixed Current Mode- Takes the Analog Output out of a mode where the output was a constant value, and "
         "returns the output to a mode where the output the tracks the input."
         "|fr|Sortie du mode courant constant- Fait sortir la sortie analogique s?lectionn?e du mode courant constant "
         "pour la ramener dans un mode o? elle suit les variations du signal d'entr?e."
         "|de|Fest-Stromausgang beenden- Der analoge Ausgang war auf einen bestimmten Ausgangswert fest eingestellt. "
         "Es erfolgt die R?ckkehr zu der Betriebsart, bei der der Ausgang wieder dem Eingangswert folgt."},
        {"burn_eeprom", "Burn EEPROM|fr|Prog EEPROM|de|EEPROM brennen",
         "Burn Electrically Erasable Read Only Memory- Operation where the Field Device will copy what is in its "
         "Random Access Memory into the Electrically Erasable Read Only Memory, thus making changes by the Host "
         "permanent."
         "|fr|Programmation d'EEPROM- L'instrument transf?re le contenu de sa m?moire vive dans l'EEPROM, ce qui "
         "rend permanentes les modifications effectu?es par l'h?te."
         "|de|Elektrisch l?schbaren Nur-Lese-Speicher brennen- Vorgang bei dem das Feldger?t den Inhalt des "
         "RAM-Speichers in den elektrisch l?schbaren Nur-Lese-Speicher kopiert, und somit die Aenderungen durch das "
         "Abfragemedium fest im Feldger?t gespeichert werden."},
        {"return_to_normal",
         "Aborting return to normal|fr|Abandon retour norm|de|Abbruch R?ckk. zu normal|kt|no-marumo-doni modosimasu",
         ""},
        {"device_self_test", "Self test|fr|Autotest|de|Selbsttest|kt|seruhu tesuto",
         "Self Test- Commands the electronics to perform a self test."},
        {"device_master_reset", "Device reset",
         "Device Reset- Commands the electronics to perform a reset. This is equivalent to cycling the power off and "
         "then back on to the field device."},
        {"warning_message",
         "Set loop to manual|fr|Mettre bcle en man|de|Kreis a.Hand nehm.|kt|ru-puwo manyuarunisimasu", ""},
        {"master_reset", "|en|Master Reset", "|en|Reset the transmitter."},
    };
    // Each method is traced on its own. `expected` starts with the label line, and the help line
    // is appended only for non-empty help.
    for (const auto& c : cases) {
        Lines expected{"DDMethod#1.put_Label(\"" + c.label + "\")"};
        if (!c.help.empty()) expected.push_back("DDMethod#1.put_Help(\"" + c.help + "\")");
        EXPECT_EQ(trace(c.method, DDItemKind_Method), expected) << c.method;
    }
}

// --- loop test ------------------------------------------------------------------------------------------

// The loop test up to its output choice (write_protect 0).
Calls loopTestStart() {
    // The loop test's opening: 7 locals, four handling calls, command 15, the write_protect read,
    // the loop warning, and return_to_normal added as the abort method. It stops just before the
    // first output choice, so each test continues from there.
    Calls c;
    c.on(1, 7)
        .call("SetAllResponseCodesHandling(I4:0)")
        .call("SetCommStatusHandling(UI1:255, I4:0)")
        .call("SetDeviceStatusHandling(UI1:255, I4:0)")
        .call("SetCommErrorHandling(I4:0)")
        .aborting("SendCommand(I4:15)")
        .call("IVarValue(\"write_protect\") -> I2:0")
        .prompting(kLoopWarningAck)
        .call("AddAbortMethod(\"return_to_normal\") -> BOOL:-1");
    return c;
}
// The list index is appended to "-> I4:". Going by the list text and the tests, 0 sets 4 mA, 1
// sets 20 mA, 2 simulates the alarm, 3 asks for a value, and 4 ends. A user abort at the list
// reads back as -1.
const std::string kOutputChoice =
    "SelectFromList(\"|en|Choose Analog Output level:\", I2:0, \"|en|4 mA;20 mA;Simulate Alarm;Other;End\") -> I4:";

TEST_F(ServiceMethods, LoopTestFixes4mAThenEndsAndLeavesFixedCurrentMode) {
    // 4 mA, then End.
    script.choices = {0, 4};
    Calls c = loopTestStart();
    // After command 40 is accepted, the abort methods switch from return_to_normal to
    // leave_fixed_current_mode. The fixed value is then shown through var id 7, and End leads to
    // ProcessAbort with one abort method listed.
    c.prompting(kOutputChoice + "0")
        .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
        .aborting("Send(I4:40, DDCharArray#1)")
        .call("RemoveAbortMethod(\"return_to_normal\") -> BOOL:-1")
        .call("AddAbortMethod(\"leave_fixed_current_mode\") -> BOOL:-1")
        .aborting("VarId(\"loopCurrent\") -> I2:7")
        .prompting("Acknowledge(\"|en|Field device output is fixed at %[.3f]{0} mA.\", ByRef6003:[7])")
        .prompting(kOutputChoice + "4")
        .aborting("ProcessAbort()", true)
        .abortMethods(1);
    // Runtime #2 is the abort method, answered 0 at its first attempt. Its status argument is the
    // object the run numbered DDCharArray#4.
    leaveFixedCurrent(c, 2, "DDCharArray#4", {0});
    // Once the abort method has finished, runtime #1 reads the list a second time. This closing
    // read ends every aborted run in these tests.
    c.on(1, 7).abortMethods(1);
    EXPECT_EQ(calls("transmitter_loop_test"), c.lines);
}

TEST_F(ServiceMethods, LoopTestEndAtTheFirstChoiceSendsNoCommand40AndReturnsToNormal) {
    // End at once: no command 40 is sent, so the list still holds return_to_normal, which runs as
    // runtime #2.
    script.choices = {4};
    Calls c = loopTestStart();
    c.prompting(kOutputChoice + "4").aborting("ProcessAbort()", true).abortMethods(1);
    returnToNormal(c, 2);
    c.on(1, 7).abortMethods(1);
    EXPECT_EQ(calls("transmitter_loop_test"), c.lines);
}

TEST_F(ServiceMethods, LoopTestErrorExitBeforeAnyAcceptedValueReturnsToNormal) {
    script.choices = {0};
    // The first reply answers command 15 and the Busy reply answers command 40. The expected error
    // exit shows that reply as code 32.
    replies({0, HartResponseCode_Busy});
    Calls c = loopTestStart();
    c.prompting(kOutputChoice + "0")
        .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
        .aborting("Send(I4:40, DDCharArray#1)");
    errorExit(c, 40, 32);
    // No value was accepted yet, so the list still holds its single return_to_normal entry.
    c.abortMethods(1);
    returnToNormal(c, 2);
    c.on(1, 7).abortMethods(1);
    EXPECT_EQ(calls("transmitter_loop_test"), c.lines);
}

// Table-driven variations of the output choice. Each case gives the choices, the replies after the
// gate, and the alarm code read back. `expected` must appear in order and `absent` must not appear
// at all.
TEST_F(ServiceMethods, LoopTestOutputChoices) {
    struct Case {
        const char* name;
        std::vector<LONG> choices;
        std::vector<BYTE> replies;  // after command 15 of the gate
        SHORT alarmCode;
        std::vector<std::string> expected;  // in this order
        std::vector<std::string> absent;
    };
    const std::string ack = "Field device output is fixed at";
    // In the alarm cases, three replies answer command 15 (read again), command 175 and command
    // 40. Alarm code 0 picks the high level (21.75), while 1 and 7 both pick the low level (3.6).
    const Case cases[] = {
        {"20 mA accepted", {1, 4}, {0}, 0,
         {"AssignFloat(\"loopCurrent\", R4:20)", "Send(I4:40", "AddAbortMethod(\"leave_fixed_current_mode\")", ack,
          "ProcessAbort()", "#2.Send(I4:40"},
         {"DisplayResponseStatus"}},
        {"20 mA answered 3: the code, no confirmation, the choice again", {1, 4}, {3}, 0,
         {"AssignFloat(\"loopCurrent\", R4:20)", "Send(I4:40", "DisplayResponseStatus(I4:40, UI1:3)",
          kOutputChoice + "4", "ProcessAbort()", "#2." + kReturnLoopAck},
         {ack, "leave_fixed_current_mode", "Delay(I4:2"}},
        {"4 mA answered 4", {0, 4}, {4}, 0, {"DisplayResponseStatus(I4:40, UI1:4)", kOutputChoice + "4"}, {ack}},
        {"simulate alarm, high", {2, 4}, {0, 0, 0}, 0,
         {"SendCommand(I4:15)", "SendCommand(I4:175)", "IVarValue(\"loop_alarm_code\") -> I2:0",
          "FVarValue(\"high_alarm_level\") -> R8:21.75", "AssignFloat(\"loopCurrent\", R4:21.75)", "Send(I4:40"},
         {"low_alarm_level"}},
        {"simulate alarm, low", {2, 4}, {0, 0, 0}, 1,
         {"SendCommand(I4:175)", "IVarValue(\"loop_alarm_code\") -> I2:1",
          "FVarValue(\"low_alarm_level\") -> R8:3.6", "AssignFloat(\"loopCurrent\", R4:3.6)", "Send(I4:40"},
         {"high_alarm_level"}},
        {"simulate alarm, any other code is low", {2, 4}, {0, 0, 0}, 7,
         {"FVarValue(\"low_alarm_level\")"}, {"high_alarm_level"}},
        {"other: the prompt is the language text", {3, 4}, {0}, 0,
         {"GetLanguageText(\"Output|fr|Sortie|de|Ausgang|kt|syuturyoku\") -> \"Output\"",
          "GetDevVarValue(\"Output\", I2:0, \"loopCurrent\") -> I4:0", "Send(I4:40"},
         {}},
        {"an index other than 0 to 3 is End", {9}, {}, 0, {kOutputChoice + "9", "ProcessAbort()", "#2." + kReturnLoopAck},
         {"Send(I4:40"}},
        {"two accepted values switch the list once", {0, 1, 4}, {0, 0}, 0,
         {"AssignFloat(\"loopCurrent\", R4:4)", "AddAbortMethod(\"leave_fixed_current_mode\")", ack,
          "AssignFloat(\"loopCurrent\", R4:20)", "Send(I4:40", ack, "get_AbortMethods() -> Collection[1]"},
         {}},
        {"32 before any accepted value: error exit, return_to_normal", {0}, {32}, 0,
         {"DisplayResponseStatus(I4:40, UI1:32)", "GetLanguageText(" + kAbortNotice,
          "Delay(I4:2, \"Aborting method due to last error\", I2:0)", "ProcessAbort()", "#2." + kReturnLoopAck},
         {ack, "leave_fixed_current_mode"}},
        {"32 after an accepted value: error exit, leave fixed current", {0, 1}, {0, 32}, 0,
         {ack, "DisplayResponseStatus(I4:40, UI1:32)", "Delay(I4:2", "ProcessAbort()", "#2.Delay(I4:3"},
         {}},
    };
    // `script` is not reset between cases, so the SetUp values carry over. Choices and replies are
    // replaced, and the alarm values are rewritten for every case.
    for (const auto& k : cases) {
        script.choices.assign(k.choices.begin(), k.choices.end());
        script.replies.clear();
        // The leading 0 answers command 15 of the gate, ahead of the case's own replies.
        replies({0});
        for (BYTE code : k.replies) script.replies.push_back({code, {}});
        script.values["loop_alarm_code"] = Variant::i2(k.alarmCode);
        script.values["high_alarm_level"] = Variant::r8(21.75);
        script.values["low_alarm_level"] = Variant::r8(3.6);
        const Lines lines = calls("transmitter_loop_test");
        EXPECT_TRUE(inOrder(lines, k.expected)) << k.name;
        for (const auto& part : k.absent) EXPECT_EQ(count(lines, part), 0u) << k.name << ": " << part;
    }
}

TEST_F(ServiceMethods, LoopTestSwitchesTheAbortMethodsOnlyAtTheFirstAcceptedValue) {
    // Two accepted values (4 mA, then 20 mA), then End. The switch is expected once, the
    // confirmation twice, and the run's final list holds only leave_fixed_current_mode.
    script.choices = {0, 1, 4};
    const Lines lines = calls("transmitter_loop_test");
    EXPECT_EQ(count(lines, "RemoveAbortMethod(\"return_to_normal\")"), 1u);
    EXPECT_EQ(count(lines, "AddAbortMethod(\"leave_fixed_current_mode\")"), 1u);
    EXPECT_EQ(count(lines, "Field device output is fixed at"), 2u);
    EXPECT_EQ(script.runs.at(0).abortMethods, (std::vector<std::u16string>{u"leave_fixed_current_mode"}));
}

TEST_F(ServiceMethods, LoopTestOnAWriteProtectedDeviceShowsTheMessageAndAbortsBeforeTheWarning) {
    // With write_protect 1, the gate aborts before anything is added, so both list reads report 0
    // entries.
    script.values["write_protect"] = Variant::i2(1);
    Calls c;
    c.on(1, 7)
        .call("SetAllResponseCodesHandling(I4:0)")
        .call("SetCommStatusHandling(UI1:255, I4:0)")
        .call("SetDeviceStatusHandling(UI1:255, I4:0)")
        .call("SetCommErrorHandling(I4:0)")
        .aborting("SendCommand(I4:15)")
        .call("IVarValue(\"write_protect\") -> I2:1")
        .prompting(kWriteProtectAck)
        .aborting("ProcessAbort()", true)
        .abortMethods(0)
        .abortMethods(0);
    EXPECT_EQ(calls("transmitter_loop_test"), c.lines);
    // slen1 is set only after the gate: 0 in the table of the message.
    EXPECT_EQ(script.runs.at(0).locals,
              (std::vector<std::pair<std::string, std::string>>{{"status", "DDCharArray#1"},
                                                                {"choice", "I4:0"},
                                                                {"var_id", "VT2003"},
                                                                {"use_abort_method", "I4:0"},
                                                                {"disp_string1", "DDCharArray#2"},
                                                                {"disp_string2", "DDCharArray#3"},
                                                                {"slen1", "I4:0"}}));
}

// Choices 20 mA, then 4 mA. userAbortAt 26 lands on the second output choice, which therefore
// reads -1. The table handed over there still holds the first choice, 1, with use_abort_method 1
// and slen1 60.
TEST_F(ServiceMethods, LoopTestTablesCarryEveryLocalAndSlen1IsSixtyAfterTheGate) {
    script.choices = {1, 0};
    script.userAbortAt = 26;  // the second output choice
    const Lines lines = calls("transmitter_loop_test");
    // The second choice shows as "-1" because the user abort replaces the scripted answer.
    ASSERT_TRUE(inOrder(lines, {kOutputChoice + "1", kOutputChoice + "-1", "get_Aborted() -> BOOL:-1"}));
    const auto& table = script.runs.at(0).locals;
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[1], (std::pair<std::string, std::string>{"choice", "I4:1"}));
    EXPECT_EQ(table[3], (std::pair<std::string, std::string>{"use_abort_method", "I4:1"}));
    EXPECT_EQ(table[6], (std::pair<std::string, std::string>{"slen1", "I4:60"}));
    // The list of that moment runs: leave_fixed_current_mode; nothing of the body follows.
    EXPECT_EQ(script.runs.size(), 2u);
    EXPECT_EQ(script.runs.at(1).method, "leave_fixed_current_mode");
    EXPECT_EQ(count(lines, "#1.AssignFloat"), 1u);
}

TEST_F(ServiceMethods, LoopTestUserAbortAtTheWarningRunsNothingOfThisBody) {
    // The abort lands on the loop warning, before AddAbortMethod. So no abort method exists and
    // only one run is recorded.
    script.userAbortAt = 9;  // 4 handling calls, SendCommand, Aborted, IVarValue, SetLocals, the warning
    const Lines lines = calls("transmitter_loop_test");
    EXPECT_TRUE(inOrder(lines, {kLoopWarningAck, "get_Aborted() -> BOOL:-1", "get_AbortMethods() -> Collection[0]",
                                "get_AbortMethods() -> Collection[0]"}));
    EXPECT_EQ(count(lines, "AddAbortMethod"), 0u);
    EXPECT_EQ(script.runs.size(), 1u);
}

// --- D/A trim -------------------------------------------------------------------------------------------

Calls dacTrimStart() {
    Calls c;
    // Same gate as the loop test, but comm-status handling comes first. Here the warning is one
    // combined text, and "Connect reference meter." closes the opening.
    c.on(1, 7)
        .call("SetCommStatusHandling(UI1:255, I4:0)")
        .call("SetAllResponseCodesHandling(I4:0)")
        .call("SetDeviceStatusHandling(UI1:255, I4:0)")
        .call("SetCommErrorHandling(I4:0)")
        .aborting("SendCommand(I4:15)")
        .call("IVarValue(\"write_protect\") -> I2:0")
        .prompting("Acknowledge(\"|en|This method will change device output.\r\\n|en|Warning- Remove loop from "
                   "automatic control.\", I2:0)")
        .call("AddAbortMethod(\"return_to_normal\") -> BOOL:-1")
        .prompting("Acknowledge(\"|en|Connect reference meter.\", I2:0)");
    return c;
}
// The scripted reading answer is I4:0 here. It is followed by command 45 at 4 mA or command 46 at
// 20 mA, as the full trim test shows.
const std::string kEnterReading = "GetDevVarValue(\"|en|Enter reference meter value:\", I2:0, \"loopCurrent\") -> I4:0";
const std::string kYesNoText = "GetLanguageText(\"Yes;No|fr|Oui;Non|de|Ja;Nein|kt|.b.Yes;No.e.\") -> \"Yes;No\"";
// Appended with the chosen index: 0 is Yes, and other indexes repeat the reading, per the
// DacTrimPoints cases. The var id list is [7, 0], whose second element stays 0.
const std::string kEqualQuestion =
    "SelectFromList(\"|en|Field device output %[.3f]{0} mA- Is this equal to the reference meter?\", "
    "ByRef6003:[7,0], \"Yes;No\") -> I4:";

TEST_F(ServiceMethods, DacTrimTrimsBothPointsAndTheNormalEndStoresTheTrim) {
    // Yes at both points. Past the first command 40, both leave_fixed_current_mode and burn_eeprom
    // are added. The normal end therefore runs them as runtimes #2 and #3, in the order they were
    // added.
    script.choices = {0, 0};
    Calls c = dacTrimStart();
    c.prompting("Acknowledge(\"|en|Setting field device output to 4 mA.\", I2:0)")
        .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
        .aborting("Send(I4:40, DDCharArray#1)")
        .call("RemoveAbortMethod(\"return_to_normal\") -> BOOL:-1")
        .call("AddAbortMethod(\"leave_fixed_current_mode\") -> BOOL:-1")
        .call("AddAbortMethod(\"burn_eeprom\") -> BOOL:-1")
        .aborting("VarId(\"loopCurrent\") -> I2:7")
        .prompting(kEnterReading)
        .aborting("Send(I4:45, DDCharArray#1)")
        .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
        .call(kYesNoText)
        .prompting(kEqualQuestion + "0")
        .prompting("Acknowledge(\"|en|Setting field device output to 20 mA.\", I2:0)")
        .call("AssignFloat(\"loopCurrent\", R4:20) -> BOOL:-1")
        .aborting("Send(I4:40, DDCharArray#1)")
        .prompting(kEnterReading)
        .aborting("Send(I4:46, DDCharArray#1)")
        .call("AssignFloat(\"loopCurrent\", R4:20) -> BOOL:-1")
        .call(kYesNoText)
        .prompting(kEqualQuestion + "0")
        .aborting("ProcessAbort()", true)
        .abortMethods(2);
    leaveFixedCurrent(c, 2, "DDCharArray#4", {0});
    burnEeprom(c, 3, "DDCharArray#6");
    c.on(1, 7).abortMethods(2);
    EXPECT_EQ(calls("transmitter_dac_trim"), c.lines);
}

// Variations of the two trim points. Replies follow the gate's command 15, so {0, 3, 4, ...}
// answer command 40, then the first and second trim sends.
TEST_F(ServiceMethods, DacTrimPoints) {
    struct Case {
        const char* name;
        std::vector<LONG> choices;
        std::vector<BYTE> replies;  // after command 15 of the gate
        std::vector<std::string> expected;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"No repeats the reading and the trim", {1, 0, 0}, {0, 0, 0, 0, 0},
         {"Send(I4:45", kEqualQuestion + "1", kEnterReading, "Send(I4:45", kEqualQuestion + "0",
          "Setting field device output to 20 mA."},
         {}},
        {"any index but 0 repeats", {5, 0, 0}, {0, 0, 0, 0, 0}, {kEqualQuestion + "5", kEnterReading, "Send(I4:45"}, {}},
        {"trim answered 3 then 4: code shown, level restored, reading asked again", {0, 0}, {0, 3, 4, 0, 0, 0},
         {"Send(I4:45", "AssignFloat(\"loopCurrent\", R4:4)", "DisplayResponseStatus(I4:45, UI1:3)", kEnterReading,
          "Send(I4:45", "AssignFloat(\"loopCurrent\", R4:4)", "DisplayResponseStatus(I4:45, UI1:4)", kEnterReading,
          "Send(I4:45", kEqualQuestion + "0"},
         {}},
        {"gain trim answered 4", {0, 0}, {0, 0, 0, 4, 0},
         {"Send(I4:46", "DisplayResponseStatus(I4:46, UI1:4)", kEnterReading, "Send(I4:46", kEqualQuestion + "0"}, {}},
        {"command 40 answered 3 is an error exit", {}, {3},
         {"Send(I4:40", "DisplayResponseStatus(I4:40, UI1:3)", "Delay(I4:2, \"Aborting method due to last error\"",
          "ProcessAbort()", "#2." + kReturnLoopAck},
         {"Send(I4:45", "leave_fixed_current_mode"}},
        {"command 40 at 20 mA answered 32: error exit after the switch", {0}, {0, 0, 32},
         {"Send(I4:45", "Send(I4:40", "DisplayResponseStatus(I4:40, UI1:32)", "ProcessAbort()", "#2.Delay(I4:3",
          "#3.Send(I4:39"},
         {"Send(I4:46"}},
        {"trim answered 16 is an error exit", {}, {0, 16},
         {"Send(I4:45", "DisplayResponseStatus(I4:45, UI1:16)", "Delay(I4:2", "ProcessAbort()", "#2.Send(I4:40",
          "#3.Send(I4:39"},
         {"SelectFromList"}},
    };
    // As in the loop test cases, `script` carries over between cases. Only choices and replies are
    // replaced, with a leading 0 for the gate.
    for (const auto& k : cases) {
        script.choices.assign(k.choices.begin(), k.choices.end());
        script.replies.clear();
        replies({0});
        for (BYTE code : k.replies) script.replies.push_back({code, {}});
        const Lines lines = calls("transmitter_dac_trim");
        EXPECT_TRUE(inOrder(lines, k.expected)) << k.name;
        for (const auto& part : k.absent) EXPECT_EQ(count(lines, part), 0u) << k.name << ": " << part;
    }
}

TEST_F(ServiceMethods, DacTrimTwentyMilliampsStartsItsLoopWithRetryAtZeroAndVarIdsElementOneStaysZero) {
    // Yes at 4 mA, then No and Yes at 20 mA. Command 46 is sent twice and the question asked three
    // times, all with [7,0], while VarId is read only once.
    script.choices = {0, 1, 0};  // Yes at 4 mA, No then Yes at 20 mA
    const Lines lines = calls("transmitter_dac_trim");
    EXPECT_EQ(count(lines, "Send(I4:46"), 2u);
    EXPECT_EQ(count(lines, "ByRef6003:[7,0]"), 3u);
    EXPECT_EQ(count(lines, "VarId("), 1u);
}

TEST_F(ServiceMethods, DacTrimOnAWriteProtectedDeviceWarnsOfNothing) {
    // A protected device shows the gate message and aborts. The combined warning never appears and
    // the run ends on an empty list read.
    script.values["write_protect"] = Variant::i2(1);
    const Lines lines = calls("transmitter_dac_trim");
    EXPECT_TRUE(inOrder(lines, {"IVarValue(\"write_protect\") -> I2:1", kWriteProtectAck, "ProcessAbort()",
                                "get_AbortMethods() -> Collection[0]", "get_AbortMethods() -> Collection[0]"}));
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_AbortMethods() -> Collection[0]");
    EXPECT_EQ(count(lines, "This method will change device output"), 0u);
}

TEST_F(ServiceMethods, DacTrimAbortedAtTheReferenceMeterRunsOnlyTheMethodsOfThatMoment) {
    // Call 13: four handling calls, SendCommand and its check, IVarValue, a table, the warning and
    // its check, AddAbortMethod, a table, then this Acknowledge.
    script.userAbortAt = 13;  // the Acknowledge "Connect reference meter."
    const Lines lines = calls("transmitter_dac_trim");
    Calls c = dacTrimStart();
    // Drops the BOOL:0 check that dacTrimStart wrote for the last dialog. The check is re-added
    // below as BOOL:-1.
    c.lines.pop_back();
    c.call("get_Aborted() -> BOOL:-1").abortMethods(1);
    returnToNormal(c, 2);
    c.on(1, 7).abortMethods(1);
    EXPECT_EQ(lines, c.lines);
}

// --- the abort methods ----------------------------------------------------------------------------------

TEST_F(ServiceMethods, LeaveFixedCurrentModeRepeatsCommand40UntilTheDeviceAnswersZero) {
    struct Case {
        const char* name;
        std::vector<int> codes;
    };
    // Replies are consumed in order, and each non-zero code adds a status display and another
    // attempt.
    const Case cases[] = {{"0 at once", {0}}, {"32, 7, then 0", {32, 7, 0}}};
    for (const auto& k : cases) {
        script.replies.clear();
        for (int code : k.codes) script.replies.push_back({static_cast<BYTE>(code), {}});
        Calls c;
        leaveFixedCurrent(c, 1, "DDCharArray#1", k.codes);
        EXPECT_EQ(calls("leave_fixed_current_mode"), c.lines) << k.name;
    }
}

// Command 40 is tried 20 times (a minute of 3-second delays); a device still refusing after that gets a
// warning that the output may still be fixed, then the closing text. Within the bound nothing changes.
TEST_F(ServiceMethods, LeaveFixedCurrentModeGivesUpAfterTwentyRefusals) {
    struct Case {
        const char* name;
        // Case fields: refusals is how many non-zero answers are queued before any 0; attempts is
        // how many Sends the method makes.
        int refusals;  // answers `code` to the first attempts, then 0
        BYTE code;
        int attempts;  // attempts the method makes
        bool gaveUp;
    };
    const Case cases[] = {
        {"0 at the 20th attempt", 19, 32, 20, false},
        {"refused 20 times, then 0", 20, 32, 20, true},
        {"never accepted", 40, 16, 20, true},
    };
    for (const auto& k : cases) {
        script = {};
        for (int i = 0; i < k.refusals; ++i) script.replies.push_back({k.code, {}});
        // All attempts carry the refusing code. On success, the last one is replaced by 0, e.g. 19
        // times 32 and then 0.
        std::vector<int> answered(static_cast<std::size_t>(k.attempts), k.code);
        if (!k.gaveUp) answered.back() = 0;
        Calls c;
        leaveFixedCurrent(c, 1, "DDCharArray#1", answered, k.gaveUp);
        EXPECT_EQ(calls("leave_fixed_current_mode"), c.lines) << k.name;
        // One table per Delay, one for the closing text, and one more for the give-up warning. For
        // example, 20 attempts with a give-up means 22 tables.
        EXPECT_EQ(script.runs.at(0).localsTables, k.attempts + (k.gaveUp ? 2 : 1)) << k.name;
    }
}

// Run as an abort method, where no abort check ends the repetition, the bound ends it.
TEST_F(ServiceMethods, LeaveFixedCurrentModeAsAnAbortMethodGivesUpToo) {
    // Aborted at the first Delay, yet run as an abort method. 30 refusals are queued, but only 20
    // are sent.
    script.userAbortAt = 4;
    for (int i = 0; i < 30; ++i) script.replies.push_back({32, {}});
    const Lines lines = runAsAbortMethod("leave_fixed_current_mode");
    EXPECT_EQ(count(lines, "Send(I4:40"), 20u);
    EXPECT_EQ(count(lines, "DisplayResponseStatus(I4:40, UI1:32)"), 20u);
    ASSERT_GE(lines.size(), 5u);
    // The last six lines are two prompting triples. Five from the end is the give-up warning, and
    // the final check still reads -1.
    EXPECT_EQ(lines[lines.size() - 5], "DDMethodRuntime#1." + kStillFixedAck);
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_Aborted() -> BOOL:-1");
    EXPECT_EQ(lines[lines.size() - 2], "DDMethodRuntime#1." + kReturnLoopAck);
}

TEST_F(ServiceMethods, LeaveFixedCurrentModeOnItsOwnAbortedInTheFirstDelaySendsNothing) {
    // Run on its own, the abort at the first Delay ends the body before Send. With no abort method
    // added, both list reads report 0.
    script.userAbortAt = 4;  // AssignFloat, SetAllResponseCodesHandling, SetLocals, Delay
    Calls c;
    c.on(1, 4)
        .call("AssignFloat(\"loopCurrent\", R4:0) -> BOOL:-1")
        .call("SetAllResponseCodesHandling(I4:0)")
        .prompting("Delay(I4:3, \"|en|Returning field device to original output.\", I2:0)", true)
        .abortMethods(0)
        .abortMethods(0);
    EXPECT_EQ(calls("leave_fixed_current_mode"), c.lines);
}

TEST_F(ServiceMethods, LeaveFixedCurrentModeAsAnAbortMethodRunsToItsEndWhateverAbortedReads) {
    // As an abort method, every check reads -1 yet the body goes on. With no reply queued, no
    // status display follows the Send, so one attempt closes it.
    script.userAbortAt = 4;
    Calls c;
    c.on(1, 4)
        .call("AssignFloat(\"loopCurrent\", R4:0) -> BOOL:-1")
        .call("SetAllResponseCodesHandling(I4:0)")
        .prompting("Delay(I4:3, \"|en|Returning field device to original output.\", I2:0)", true)
        .aborting("Send(I4:40, DDCharArray#1)", true)
        .prompting(kReturnLoopAck, true);
    EXPECT_EQ(runAsAbortMethod("leave_fixed_current_mode"), c.lines);
}

// The runaway guard: a loop whose answers never end it (every exchange takes its default answer) is stopped
// beyond the call limit as a user abort there, so that the abort method releases the output, to its end.
// An abort method that goes beyond its own bound of calls is stopped too, and every call fails from there.
TEST_F(ServiceMethods, RunawayGuardEndsALoopAsAUserAbortAndTheAbortMethodRuns) {
    // Each case pairs a looping method with the abort method it is expected to end with.
    const struct {
        const char* method;
        const char* abortMethod;  // its last exchange is the return-to-automatic-control notice
    } cases[] = {
        {"transmitter_loop_test", "leave_fixed_current_mode"},
        {"fixed_frequency_mode", "leave_fixed_pulse_output"},
    };
    // The base adds the values the pulse-output case needs and caps a run at 500 calls. Every case
    // starts from this copy.
    const hostlib::MethodScript base = [&] {
        hostlib::MethodScript s = script;
        s.values["pulse_output_test"] = Variant::i2(50);
        s.varIds["pulse_output_test"] = 8;
        s.varIds["pulse_output_value"] = 9;
        s.callLimit = 500;
        return s;
    }();
    for (const auto& c : cases) {
        script = base;
        // Starting from E_FAIL shows that S_OK is written by the run itself.
        HRESULT result = E_FAIL;
        const Lines lines = runtimeCalls(run(c.method, &result));
        EXPECT_EQ(result, S_OK) << c.method;
        ASSERT_TRUE(script.runaway) << c.method;
        // 0 is the index of the looping method in script.runs, as checked just below.
        EXPECT_EQ(script.runaway->run, 0u);
        EXPECT_FALSE(script.runaway->abortMethodsStopped);
        ASSERT_EQ(script.runs.size(), 2u) << c.method;
        EXPECT_EQ(script.runs[0].method, c.method);
        EXPECT_TRUE(script.runs[0].aborted);
        EXPECT_EQ(script.runs[1].method, c.abortMethod);
        EXPECT_FALSE(script.runs[1].aborted) << c.method;
        EXPECT_FALSE(script.runs[0].failure || script.runs[1].failure) << c.method;
        // The abort method got through its closing text and check, and only then did runtime #1
        // read the list.
        EXPECT_TRUE(inOrder(lines, {"DDMethodRuntime#2." + kReturnLoopAck, "DDMethodRuntime#2.get_Aborted() -> BOOL:0",
                                    "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]"}))
            << c.method;

        // The abort method's own bound: beyond it every call fails, until the run is over.
        script = base;
        // A tight bound for the abort method. Past its sixth call, the calls fail and the run ends
        // with E_ABORT.
        script.abortCallLimit = 6;
        const Lines cut = runtimeCalls(run(c.method, &result));
        EXPECT_EQ(result, E_ABORT) << c.method;
        ASSERT_TRUE(script.runaway) << c.method;
        EXPECT_TRUE(script.runaway->abortMethodsStopped) << c.method;
        EXPECT_GT(count(cut, "DDMethodRuntime#2."), 0u) << c.method;
        // The cut abort method made some calls but never reached its closing text with a clean
        // check.
        EXPECT_FALSE(inOrder(cut, {"DDMethodRuntime#2." + kReturnLoopAck, "DDMethodRuntime#2.get_Aborted() -> BOOL:0"}))
            << c.method;
        ASSERT_FALSE(cut.empty());
        EXPECT_TRUE(cut.back().ends_with(" !! E_ABORT")) << cut.back();
        // A plain computation after the cut run succeeds, so the call failures did not carry past
        // that run.
        EXPECT_EQ(host().compute("units_code", DDItemKind_Variable), S_OK) << "the stop outlived the run";
    }
}

TEST_F(ServiceMethods, BurnEeprom) {
    // Answered 0: the expected lines are exactly the helper's, with no prompting call.
    script.replies = {{0, {}}};
    Calls ok;
    burnEeprom(ok, 1, "DDCharArray#1");
    EXPECT_EQ(calls("burn_eeprom"), ok.lines) << "answered 0: no dialog, no locals table";

    script.replies = {{7, {}}};
    Calls refused;
    burnEeprom(refused, 1, "DDCharArray#1");
    // A refusal, here 7, adds the status display and the translated notice in one Acknowledge with
    // a 3-entry table. burn_eeprom sends no second command 39.
    refused.on(1, 3)
        .aborting("DisplayResponseStatus(I4:39, UI1:7)")
        .call("GetLanguageText(\"The previous error was seen while trying to burn EEPROM|fr|L'erreur pr?c?dente est "
              "apparue lors de la progr de l'EEPROM|de|Vorhergeh. Fehler erkannt b. Versuch EEPROOM zu brennen\") -> "
              "\"The previous error was seen while trying to burn EEPROM\"")
        .prompting("Acknowledge(\"The previous error was seen while trying to burn EEPROM\", I2:0)");
    EXPECT_EQ(calls("burn_eeprom"), refused.lines) << "answered 7: no second Send";
    EXPECT_EQ(script.runs.back().locals,
              (std::vector<std::pair<std::string, std::string>>{
                  {"status", "DDCharArray#3"}, {"disp_string1", "DDCharArray#4"}, {"slen1", "I4:60"}}));
}

TEST_F(ServiceMethods, ReturnToNormalShowsItsTextWithAnEmptyTable) {
    Calls c;
    returnToNormal(c, 1);
    EXPECT_EQ(calls("return_to_normal"), c.lines);
    // script.calls counts the calls so far, so adding 2 lands the abort on the Acknowledge of the
    // next run, after its SetLocals.
    script.userAbortAt = script.calls + 2;  // aborted at its Acknowledge, run as an abort method
    EXPECT_EQ(runAsAbortMethod("return_to_normal"),
              (Lines{"DDMethodRuntime#1.SetLocals(Collection[0])", "DDMethodRuntime#1." + kReturnLoopAck,
                     "DDMethodRuntime#1.get_Aborted() -> BOOL:-1"}))
        << "AbortMethods is not read";
}

// --- self test and device reset ---------------------------------------------------------------------------

struct SelfTestTexts {
    // Per-method data for the self-test shape. command is the command number as text, used in Send
    // and in the '%' placeholders.
    std::string method, command, aboutTo, inProgress, stuck, ok;
};
const SelfTestTexts kSelfTest{
    "device_self_test",
    "41",
    "About to Perform Limited Selftest|fr|Sur le point d'effectuer un autotest limit?|de|Begrenzt. Selbsttest w. "
    "ausgef?hr",
    "Performing Selftest|fr|Autotest en cours|de|Ausf?hrg.Selbsttest|kt|seruhu tesuto ziltukoutyuu",
    "Device may be stuck in self test.|fr|Transmetteur bloque en cours d'autotest.|de|Geraet kann sich im "
    "Selbsttest befinden.|kt|debaisuha osoraku seruhu tesutode sutaltukusiteimasu.",
    "Self test OK|fr|Autotest OK|de|Selbsttest OK|kt|seruhutesuto .b.OK.e."};
const SelfTestTexts kDeviceReset{"device_master_reset",
                                 "42",
                                 "About to perform device reset",
                                 "Device reset in progress, please wait...",
                                 "Device may be stuck in Device Reset.",
                                 "Device reset OK"};

// Shows a text through disp_string1 with a prompting call.
void show(Calls& c, const std::string& text, const std::string& member, const std::string& before = "") {
    // The English part is everything before the first '|', or the whole text when there is none.
    // For example, "Self test OK|fr|..." gives "Self test OK", and "Device reset OK" stays whole.
    const std::string english = text.substr(0, text.find('|'));
    c.call("GetLanguageText(\"" + text + "\") -> \"" + english + "\"")
        .prompting(member + "(" + before + "\"" + english + "\", I2:0)");
}

Calls selfTestStart(const SelfTestTexts& t) {
    Calls c;
    // 6 locals. The shape is: the loop notice, return_to_normal added, the about-to text, the
    // in-progress text through PutMessage, then the command (41 or 42).
    c.on(1, 6);
    show(c,
         "WARN-Loop should be removed from automatic control|fr|ATTENTION- Sortir la boucle du mode automatique|de|"
         "WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo "
         "kaizyositekudasai",
         "Acknowledge");
    c.call("AddAbortMethod(\"return_to_normal\") -> BOOL:-1");
    show(c, t.aboutTo, "Acknowledge");
    show(c, t.inProgress, "PutMessage");
    c.aborting("Send(I4:" + t.command + ", DDCharArray#1)");
    return c;
}

void selfTestEnd(Calls& c) {
    // The normal end aborts on purpose. It then runs return_to_normal as runtime #2 and reads the
    // list again.
    c.on(1, 6).aborting("ProcessAbort()", true).abortMethods(1);
    returnToNormal(c, 2);
    c.on(1, 6).abortMethods(1);
}

TEST_F(ServiceMethods, SelfTestPassesAfterOnePollAndReturnsToNormal) {
    for (const auto* t : {&kSelfTest, &kDeviceReset}) {
        script = {};
        // One poll with code 0 and first status byte 0, which leads to the OK text.
        script.moreStatus = {{0, {}, {0}}};
        Calls c = selfTestStart(*t);
        // No-device handling is set before the poll, and each GetMoreStatus is followed by an
        // abort check.
        c.call("SetNoDeviceHandling(I4:2)").aborting("GetMoreStatus(DDCharArray#1, DDCharArray#2)");
        show(c, t->ok, "Acknowledge");
        selfTestEnd(c);
        EXPECT_EQ(calls(t->method), c.lines) << t->method;
    }
}

TEST_F(ServiceMethods, SelfTestOutcomes) {
    struct Case {
        const char* name;
        BYTE reply;  // command 41 / 42
        std::vector<hostlib::MoreStatusReply> polls;
        std::vector<std::string> expected;
        std::vector<std::string> absent;
        std::size_t polled;
    };
    // Builds a poll reply from a response code and the first status byte.
    const auto more = [](BYTE code, BYTE byte0) { return hostlib::MoreStatusReply{code, {}, {byte0}}; };
    // Ten replies with code 8 keep the method polling. The 11th carries 0 and byte 0x81.
    std::vector<hostlib::MoreStatusReply> tenUpdates(10, more(8, 0));
    tenUpdates.push_back(more(0, 0x81));
    // Twelve busy replies are queued, but the method stops after the 11th poll and reports it may
    // be stuck.
    const std::vector<hostlib::MoreStatusReply> stuck(12, more(32, 0xFF));
    const Case cases[] = {
        {"bits 0x81: masks 1 and 128", 0, {more(0, 0x81)},
         {"DisplayXmtrStatus(\"device_specific_status_0\", I2:1)", "DisplayXmtrStatus(\"device_specific_status_0\", I2:128)",
          "ProcessAbort()"},
         {"OK\""}, 1},
        {"bits 0xFF: eight masks rising", 0, {more(0, 0xFF)},
         {"I2:1)", "I2:2)", "I2:4)", "I2:8)", "I2:16)", "I2:32)", "I2:64)", "I2:128)", "ProcessAbort()"}, {"OK\""}, 1},
        {"ten updates then a result from the 11th reply", 0, tenUpdates,
         {"I2:1)", "I2:128)"}, {"stuck"}, 11},
        {"busy on all 11 polls: stuck, no status shown", 0, stuck,
         {"stuck", "ProcessAbort()", "#2." + kReturnLoopAck}, {"DisplayXmtrStatus"}, 11},
        {"command 48 answered 16: the code and the notice", 0, {more(16, 0x01)},
         {"DisplayResponseStatus(I4:48, UI1:16)", "Delay(I4:2, \"Aborting method due to last error\", I2:0)",
          "ProcessAbort()"},
         {"DisplayXmtrStatus", "stuck", "OK\""}, 1},
        {"the command answered 32: error exit, no poll", 32, {},
         {"DisplayResponseStatus(I4:%, UI1:32)", "Delay(I4:2", "ProcessAbort()", "#2." + kReturnLoopAck},
         {"SetNoDeviceHandling"}, 0},
    };
    for (const auto* t : {&kSelfTest, &kDeviceReset}) {
        for (const auto& k : cases) {
            script = {};
            script.replies = {{k.reply, {}}};
            script.moreStatus.assign(k.polls.begin(), k.polls.end());
            const Lines lines = calls(t->method);
            std::vector<std::string> expected;
            for (std::string e : k.expected) {
                // Puts the method's command into a pattern. For example,
                // "DisplayResponseStatus(I4:%, UI1:32)" becomes "DisplayResponseStatus(I4:41,
                // UI1:32)" for the self test.
                if (auto at = e.find('%'); at != std::string::npos) e.replace(at, 1, t->command);
                expected.push_back(e);
            }
            EXPECT_TRUE(inOrder(lines, expected)) << t->method << ": " << k.name;
            for (const auto& part : k.absent) EXPECT_EQ(count(lines, part), 0u) << t->method << ": " << k.name << ": " << part;
            EXPECT_EQ(count(lines, "GetMoreStatus"), k.polled) << t->method << ": " << k.name;
            // Every outcome ends on runtime #1 reading a list with return_to_normal.
            EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]") << t->method << ": " << k.name;
        }
    }
}

TEST_F(ServiceMethods, SelfTestAbortedAtTheLoopNoticeNeverSendsItsCommand) {
    // The abort at the loop notice comes before AddAbortMethod and before the command is sent.
    script.userAbortAt = 3;  // GetLanguageText, SetLocals, Acknowledge
    Calls c;
    c.on(1, 6)
        .call("GetLanguageText(\"WARN-Loop should be removed from automatic control|fr|ATTENTION- Sortir la boucle du "
              "mode automatique|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN .e.ru-puno "
              "o-tokonntoro-ruwo kaizyositekudasai\") -> \"WARN-Loop should be removed from automatic control\"")
        .prompting("Acknowledge(\"WARN-Loop should be removed from automatic control\", I2:0)", true)
        .abortMethods(0)
        .abortMethods(0);
    EXPECT_EQ(calls("device_self_test"), c.lines);
}

TEST_F(ServiceMethods, SelfTestAbortedInItsMessageRunsReturnToNormal) {
    // The counts add up to 12. Calls 1 to 4 are the notice, 5 is AddAbortMethod, 6 to 9 are the
    // about-to text, then GetLanguageText, SetLocals and PutMessage.
    script.userAbortAt = 12;  // loop notice (3 calls and Aborted), AddAbortMethod, the next (4), then PutMessage
    const Lines lines = calls("device_self_test");
    EXPECT_TRUE(inOrder(lines, {"PutMessage(\"Performing Selftest\", I2:0)", "get_Aborted() -> BOOL:-1",
                                "get_AbortMethods() -> Collection[1]", "#2." + kReturnLoopAck,
                                "#1.get_AbortMethods() -> Collection[1]"}));
    EXPECT_EQ(count(lines, "Send(I4:41"), 0u);
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]");
}

TEST_F(ServiceMethods, SelfTestRunAsAnAbortMethodGoesOnPastItsErrorExit) {
    // Command 41 answered 32, followed by a clean poll.
    script.replies = {{32, {}}};
    script.moreStatus = {{0, {}, {0}}};
    const Lines lines = runAsAbortMethod("device_self_test");
    EXPECT_TRUE(inOrder(lines, {"DisplayResponseStatus(I4:41, UI1:32)", "ProcessAbort()", "get_Aborted() -> BOOL:-1",
                                "SetNoDeviceHandling(I4:2)", "GetMoreStatus", "Self test OK", "ProcessAbort()"}));
    // Run as an abort method, the error exit's ProcessAbort does not end the body, and the body
    // never reads the list.
    EXPECT_EQ(count(lines, "get_AbortMethods"), 0u);
}

// --- master reset ---------------------------------------------------------------------------------------

Calls masterResetStart(SHORT writeProtect) {
    Calls c;
    // One local. There are three handling calls here, without the comm-error handling of the other
    // gates, then command 15 and the write_protect read.
    c.on(1, 1)
        .call("SetCommStatusHandling(UI1:255, I4:0)")
        .call("SetAllResponseCodesHandling(I4:0)")
        .call("SetDeviceStatusHandling(UI1:255, I4:0)")
        .aborting("SendCommand(I4:15)")
        .call("IVarValue(\"write_protect\") -> I2:" + std::to_string(writeProtect));
    return c;
}

TEST_F(ServiceMethods, MasterResetWarnsWaitsAndResets) {
    // Both values lead through the full sequence, so 251 is not treated as protected here.
    for (SHORT writeProtect : {0, 251}) {
        script = {};
        script.values["write_protect"] = Variant::i2(writeProtect);
        Calls c = masterResetStart(writeProtect);
        c.prompting(kLoopWarningAck)
            .call("SetNumberOfRetries(I4:3)")
            .prompting("Acknowledge(\"|en|Warning: Resetting the transmitter will affect all outputs.\", I2:0)")
            .prompting("Delay(I4:5, \"|en|Resetting transmitter...\", I2:0)")
            .aborting("Send(I4:42, DDCharArray#1)")
            .prompting("Acknowledge(\"|en|Transmitter has been reset. Loop may be returned to automatic control.\", "
                       "I2:0)");
        EXPECT_EQ(calls("master_reset"), c.lines) << writeProtect;
        const auto& table = script.runs.at(0).locals;
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].first, "status");
        EXPECT_EQ(table[0].second.rfind("DDCharArray#", 0), 0u);
        // Four prompting calls, each with a table: the loop warning, the reset warning, the Delay
        // and the closing text.
        EXPECT_EQ(script.runs.at(0).localsTables, 4);
    }
}

TEST_F(ServiceMethods, MasterResetBranches) {
    // Write protection: the message and ProcessAbort; the list (none of this body's) runs.
    script.values["write_protect"] = Variant::i2(1);
    Calls protectedRun = masterResetStart(1);
    protectedRun.prompting(kWriteProtectAck).aborting("ProcessAbort()", true).abortMethods(0).abortMethods(0);
    EXPECT_EQ(calls("master_reset"), protectedRun.lines);

    // Command 42 answered 6: the code, no closing text.
    script = {};
    script.values["write_protect"] = Variant::i2(0);
    // The 0 answers command 15 and the 6 answers command 42. The display of 6 and its abort check
    // are the last two lines.
    script.replies = {{0, {}}, {6, {}}};
    Lines lines = calls("master_reset");
    EXPECT_EQ(lines.at(lines.size() - 2), "DDMethodRuntime#1.DisplayResponseStatus(I4:42, UI1:6)");
    EXPECT_EQ(count(lines, "Transmitter has been reset"), 0u);

    // Aborted at the reset warning: no delay, no command 42.
    script = {};
    script.values["write_protect"] = Variant::i2(0);
    // Call 12: calls 1 to 9 are the gate and the loop warning, then SetNumberOfRetries, a table,
    // and the reset warning.
    script.userAbortAt = 12;
    lines = calls("master_reset");
    EXPECT_TRUE(inOrder(lines, {"Resetting the transmitter will affect all outputs", "get_Aborted() -> BOOL:-1",
                                "get_AbortMethods"}));
    EXPECT_EQ(count(lines, "Delay") + count(lines, "Send(I4:42"), 0u);
}

TEST_F(ServiceMethods, MasterResetRunAsAnAbortMethodGoesOnPastTheGate) {
    script.values["write_protect"] = Variant::i2(1);
    // As an abort method, the gate's ProcessAbort does not stop the body, which goes on to command
    // 42.
    const Lines lines = runAsAbortMethod("master_reset");
    EXPECT_TRUE(inOrder(lines, {kWriteProtectAck, "ProcessAbort()", kLoopWarningAck, "SetNumberOfRetries(I4:3)",
                                "Send(I4:42", "Transmitter has been reset"}));
}

// --- warning message ------------------------------------------------------------------------------------

TEST_F(ServiceMethods, WarningMessageMakesExactlyTheseHostCalls) {
    const std::string text =
        "WARN-Remove loop from automatic control before sending. You may return loop to automatic control after "
        "sending.|fr|ATTENTION- Sortir la boucle du mode automatique avant de transmettre.|de|WARNUNG-Vor Senden die "
        "automatische Steuerung abschalten. Nach Senden autom. Steuerg. ev. wieder einschalten.|kt|.b.WARN - "
        ".e.de-tawo sousinnsurumaeni ru-puno o-tokonntoro-ruwo kaizyositekudasai. sousinnwo syuuryousitara ru-puwo "
        "o-tokonntoro-runi modositekudasai.";
    const std::string english =
        "WARN-Remove loop from automatic control before sending. You may return loop to automatic control after "
        "sending.";
    // Compares the full trace, not just runtime calls. A 125-character array is created, filled
    // with the translated text, handed over in a 2-entry table, read back, and shown.
    EXPECT_EQ(run("warning_message"),
              (Lines{
                  "new DDCharArray#1",
                  "DDCharArray#1.put_Length(I4:125)",
                  "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"warning_message\") -> DDMethodRuntime#1",
                  "DDMethodRuntime#1.GetLanguageText(\"" + text + "\") -> \"" + english + "\"",
                  "DDCharArray#1.put_Text(\"" + english + "\")",
                  "DDMethodRuntime#1.SetLocals(Collection[2])",
                  "DDCharArray#1.get_Text() -> \"" + english + "\"",
                  "DDMethodRuntime#1.Acknowledge(\"" + english + "\", I2:0)",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
              }));
    EXPECT_EQ(script.runs.at(0).locals,
              (std::vector<std::pair<std::string, std::string>>{{"disp_string1", "DDCharArray#1"}, {"slen1", "I4:125"}}));

    // Aborted at its one dialog: the list (nothing of this body's) is read twice and the body ends.
    script.userAbortAt = script.calls + 3;
    const Lines aborted = calls("warning_message");
    EXPECT_TRUE(inOrder(aborted, {"Acknowledge(", "get_Aborted() -> BOOL:-1", "get_AbortMethods() -> Collection[0]",
                                  "get_AbortMethods() -> Collection[0]"}));
}

// --- locals tables --------------------------------------------------------------------------------------

TEST_F(ServiceMethods, EachBodyHandsItsLocalsInDeclarationOrderWithTheirValues) {
    using Table = std::vector<std::pair<std::string, std::string>>;
    // In `last`, this value means "some character-array object". Only its prefix is compared,
    // since the object numbers are not pinned.
    const std::string chars = "DDCharArray#";  // a character-array local: its object
    struct Case {
        const char* name;
        const char* method;
        std::function<void(hostlib::MethodScript&)> arrange;
        int tables;
        Table last;  // the last table handed over
    };
    // Eleven busy replies, one for each poll the self test makes before reporting it may be stuck.
    const std::vector<hostlib::MoreStatusReply> busy(11, {32, {}, {0}});
    const Case cases[] = {
        {"leave fixed current: slen1 set at the start", "leave_fixed_current_mode",
         [](auto& s) { s.replies = {{0, {}}}; }, 2,
         {{"status", chars}, {"var_id", "VT2003"}, {"disp_string1", chars}, {"slen1", "I4:60"}}},
        {"self test stuck: the counter after the 11th poll", "device_self_test",
         [&](auto& s) {
             s.replies = {{0, {}}};
             s.moreStatus.assign(busy.begin(), busy.end());
         },
         4,
         {{"status", chars}, {"xmtr_status", chars}, {"disp_string1", chars}, {"x", "I4:0"},
          {"number_of_tries", "I4:11"}, {"slen1", "I4:60"}}},
        {"device reset passes after one poll", "device_master_reset",
         [](auto& s) {
             s.replies = {{0, {}}};
             s.moreStatus = {{0, {}, {0}}};
         },
         4,
         {{"status", chars}, {"xmtr_status", chars}, {"disp_string1", chars}, {"x", "I4:0"},
          {"number_of_tries", "I4:1"}, {"slen1", "I4:60"}}},
        {"D/A trim: No at 4 mA, then Yes at both points", "transmitter_dac_trim",
         [](auto& s) {
             s.values["write_protect"] = Variant::i2(0);
             s.varIds["loopCurrent"] = 7;
             s.choices = {1, 0, 0};
         },
         10,
         {{"retry", "I4:0"}, {"status", chars}, {"var_ids", "VT2003"}, {"disp_string1", chars},
          {"disp_string2", chars}, {"slen1", "I4:60"}, {"slen2", "I4:60"}}},
    };
    // Each case starts from an empty script plus its own arrangement, and is judged by the first
    // run's table count and last table.
    for (const auto& k : cases) {
        script = {};
        k.arrange(script);
        calls(k.method);
        ASSERT_FALSE(script.runs.empty()) << k.name;
        const auto& run = script.runs.at(0);
        EXPECT_EQ(run.localsTables, k.tables) << k.name;
        ASSERT_EQ(run.locals.size(), k.last.size()) << k.name;
        for (std::size_t i = 0; i < k.last.size(); ++i) {
            EXPECT_EQ(run.locals[i].first, k.last[i].first) << k.name << ", entry " << i;
            // Character-array entries are checked by prefix, and all other entries by exact value.
            if (k.last[i].second == chars)
                EXPECT_EQ(run.locals[i].second.rfind(chars, 0), 0u) << k.name << ": " << k.last[i].first;
            else
                EXPECT_EQ(run.locals[i].second, k.last[i].second) << k.name << ": " << k.last[i].first;
        }
    }

    // The D/A trim's retry is 1 in the table of the question that follows a "No".
    script = {};
    script.values["write_protect"] = Variant::i2(0);
    script.varIds["loopCurrent"] = 7;
    script.choices = {1, 0};
    // Call 44 is the second question at 4 mA, reached after the "No". Its table shows retry 1.
    script.userAbortAt = 44;  // the second "Yes;No" question at 4 mA
    const Lines lines = calls("transmitter_dac_trim");
    ASSERT_TRUE(inOrder(lines, {kEqualQuestion + "1", kEqualQuestion + "-1", "get_Aborted() -> BOOL:-1"}));
    EXPECT_EQ(script.runs.at(0).locals.at(0), (std::pair<std::string, std::string>{"retry", "I4:1"}));
}

// --- failing host calls ---------------------------------------------------------------------------------

TEST_F(ServiceMethods, AFailingHostCallEndsEachMethodWithItsCode) {
    // Answers shared by all cases. Each case adds choices, replies and poll replies that lead its
    // method down a long path, so more calls get a fault.
    hostlib::MethodScript answers;
    answers.values["write_protect"] = Variant::i2(0);
    answers.values["loop_alarm_code"] = Variant::i2(0);
    answers.values["high_alarm_level"] = Variant::r8(22.0);
    answers.varIds["loopCurrent"] = 7;
    struct Case {
        const char* method;
        std::vector<LONG> choices;
        std::vector<BYTE> replies;
        std::vector<hostlib::MoreStatusReply> more;
    };
    // Loop test: alarm, then a typed value, then End, with the last reply 3. D/A trim: one "No"
    // and a refusal of 7.
    const Case cases[] = {
        {"transmitter_loop_test", {2, 3, 4}, {0, 0, 0, 0, 3}, {}},
        {"transmitter_dac_trim", {1, 0, 0}, {0, 0, 0, 0, 0, 0, 7, 0}, {}},
        {"leave_fixed_current_mode", {}, {32, 0}, {}},
        {"burn_eeprom", {}, {7}, {}},
        {"return_to_normal", {}, {}, {}},
        {"device_self_test", {}, {0}, {{8, {}, {0}}, {0, {}, {0x05}}}},
        {"device_master_reset", {}, {0}, {{0, {}, {0}}}},
        {"master_reset", {}, {0, 0}, {}},
        {"warning_message", {}, {}, {}},
    };
    for (const auto& k : cases) {
        // Labels every expectation inside failEveryCall with the method, since its own messages
        // name only the call number.
        SCOPED_TRACE(k.method);
        hostlib::MethodScript s = answers;
        s.choices.assign(k.choices.begin(), k.choices.end());
        for (BYTE code : k.replies) s.replies.push_back({code, {}});
        s.moreStatus.assign(k.more.begin(), k.more.end());
        failEveryCall(k.method, s);
    }
}

}  // namespace
