// The setup wizards against the scripted runtime: the runtime calls of each main path, the branches that
// the user's choices and the device's response codes take, aborts and failing host calls.
#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/method_fixture.h"

namespace ddtest {
namespace {

// --- texts of the wizards ---------------------------------------------------------------------------------

const std::string kLoopWarning = "|en|Warning- Remove loop from automatic control.";
// Shown when the gate reads a non-zero write_protect; the gate then calls ProcessAbort, and the
// loop warning never appears.
const std::string kWriteProtect =
    "|en|Aborting\r\nWrite Protection is enabled, it must be disabled prior to this operation.";
// This is the closing acknowledgement of every wizard except the display one, which ends on its
// last Send.
const std::string kReturnLoop = "|en|Return loop to automatic control.";

// The special-units wizard asks this with the options "Yes;No" only when flow_units does not
// already read 253. Answer 0 assigns 253 and sends commands 44 and 15, answer 1 aborts, and any
// other index goes on to the steps without the assignment.
const std::string kSpclQuestion =
    "|en|Flow units must be set to 'Spcl'.\r\nDo you want to set the flow units to 'Spcl' and proceed? "
    "Select No to exit method.";
// This is the first of the five special-units edits, and it prompts for special_base_vol_unit.
const std::string kBaseVolume =
    "|en|Base Volume Unit\r\n\r\nSelect the base volume unit you want to use for conversion:";
// This is the second special-units edit, and it prompts for special_base_time_units.
const std::string kBaseTime = "|en|Base Time Unit\r\n\r\nSelect the base time unit you want to use for conversion:";
// This prompt for special_unit_conv_number is repeated, after kConversionRange, until the entry is
// above 0 and at most 9,999,999.
const std::string kConversion =
    "|en|Conversion Number\r\n\r\nEnter the conversion number.\r\n\r\nThe conversion number is used to convert "
    "the base units to special units.";
const std::string kConversionRange =
    "|en|Limits for conversion number are between 1 and 9,999,999.\r\nPlease re-enter value.";
// This edit comes only after an accepted conversion number.
const std::string kSpecialVolume =
    "|en|Special Volume Unit\r\n\r\nEnter the special volume unit.\r\n\r\nThe special volume unit is used for "
    "totalizing.";
// This is the last special-units edit; the Send of command 133 follows it.
const std::string kSpecialFlowRate =
    "|en|Special Flow Rate Unit\r\n\r\nEnter the special flow rate unit.\r\n\r\nThe special flow rate unit is "
    "used as the primary variable unit.";

// This opens the flow-units-and-range steps, and commands 44 and 15 follow it.
const std::string kFlowUnits = "|en|Flow Units\r\n\r\nSelect the flow units you want to use for analog output:";
// In the tests, only flow units 75, 73 and 86 bring up this prompt; each answer is written by Send
// 187, repeated while that command answers non-zero.
const std::string kDensity =
    "|en|Process Density\r\n\r\nEnter your process density:\r\nThe process density value is used to convert "
    "volumetric flow rate into a mass flow rate.";
// Each entry is followed by command 14 and by a comparison against flow_lower_sensor_limit.
const std::string kLowerRange =
    "|en|Lower Range Value (4 mA)\r\n\r\nEnter the lower range value for the analog output:";
// Acknowledged when the lower value is strictly below the limit; an entry equal to the limit, such
// as -12 against -12, is accepted.
const std::string kBelowLimit = "|en|Value entered is below the lower sensor limit. Please continue to re-enter.";
// Only the upper value is asked again after kAboveLimit; the lower value is kept.
const std::string kUpperRange =
    "|en|Upper Range Value (20 mA)\r\n\r\nEnter the upper range value for the analog output:";
const std::string kAboveLimit = "|en|Value entered is above the upper sensor limit. Please continue to re-enter.";

// The answer is written by Send 143, which is repeated until it answers 0.
const std::string kCalibration =
    "|en|Calibration Number\r\n\r\nEnter the calibration number.\r\nThe calibration number can be found on the "
    "sensor tag.";
// The answer is written by Send 138, which is also repeated until it answers 0.
const std::string kSensorSize = "|en|Sensor Size\r\n\r\nEnter the line size of the sensor in inches:";

// Entries from 0 to 256 inclusive are accepted; others are asked again without any warning text,
// and the value is then written once by Send 34.
const std::string kDamping =
    "|en|Damping\r\n\r\nEnter the damping value for the analog output:\r\nThis value is used to smooth "
    "fluctuations in output by damping the response time, in seconds, to a step change in flow rate. It can be "
    "configured for 0 to 256 seconds.";

// The answer is written by Send 196 a single time; a non-zero code is shown but not retried.
const std::string kPulseMode =
    "|en|Pulse Mode\r\n\r\nSelect the pulse output mode of operation.\r\nThis sets the pulse output to either "
    "Pulse Output or Frequency Output. In Frequency Output, the pulse width is automatically set to 50% duty "
    "cycle. If a specific pulse width is required select Pulse Output.";
// The answer is written by Send 135, repeated until it answers 0.
const std::string kPulseScaling =
    "|en|Pulse Scaling\r\n\r\nThe pulse output scaling is designed to operate between 0 and 10000 Hz. Enter the "
    "pulse scaling for the pulse output.\r\n1 pulse =:";
// Asked only when po_mode, read after the scaling step, is 0; Send 136 is repeated until it
// answers 0.
const std::string kPulseWidth =
    "|en|Pulse Width\r\n\r\nEnter the pulse width for the pulse output.\r\nThe pulse width or duration of the "
    "pulse can be adjusted to match the requirements of different counters or controllers. The acceptable "
    "values are between 0.1 and 650 ms.";

// The answer index picks the channel: 0 for channel 1, 1 for channel 2, and any other index
// configures nothing.
const std::string kChannelQuestion =
    "|en|Discrete Input/Output Configuration\r\n\r\nWhich discrete input/output would you like to configure?";
// The options come as one semicolon-separated string, and their order sets the indexes that
// kChannelQuestion returns.
const std::string kChannels = "|en|Discrete Input 1;Discrete Output 2";
// This edits dio_ctrl_1 for channel 1; the value read back afterwards decides between the input
// and output mode dialogs.
const std::string kControl1 =
    "|en|Discrete Input/Output 1 Configuration\r\n\r\nSelect the Discrete Input/Output 1 Control:";
// This edits the local copy dio_input_option_1_local_ex, which is then assigned back to
// dio_input_option_1.
const std::string kInput1 = "|en|Discrete Input 1 Configuration\r\n\r\nSelect the mode for Discrete Input 1:";
// This edits dio_output_option_1_local, which is then assigned back to dio_output_option_1.
const std::string kOutput1 = "|en|Discrete Output 1 Configuration\r\n\r\nSelect the mode for Discrete Output 1:";
// This edits dio_output_option_2_local_ex, which is then assigned back to dio_output_option_2.
const std::string kOutput2 = "|en|Discrete Output 2 Configuration\r\n\r\nSelect the mode for Discrete Output 2:";
// Answer 0 (Yes) returns to the channel question; answer 1 ends the loop and brings up the closing
// acknowledgement.
const std::string kAnotherQuestion =
    "|en|Discrete Input/Output Configuration\r\n\r\nDo you want to configure another discrete input/output?";
// The options of kAnotherQuestion, in index order.
const std::string kAnotherOptions =
    "|en|Yes, I want to configure another discrete input/output;No, I am done configuring discrete "
    "inputs/outputs";

// This edit and kTotalizerControl are both answered before either write is sent; commands 185 and
// 146 follow them.
const std::string kTotalizerUnits = "|en|Totalizer Units\r\n\r\nSelect the units for the totalizer:";
// The second totalizer edit; its write, command 146, comes after command 185.
const std::string kTotalizerControl = "|en|Totalizer Control\r\n\r\nSelect the operating mode of the totalizer:";

// This is the first of four display edits; no loop warning comes before it.
const std::string kLanguage =
    "|en|Display Language Configuration\r\n\r\nSelect the language for the transmitter's display:";
// This edits loi_flow_display, the second of the four display edits.
const std::string kFlowDisplay =
    "|en|Flowrate Display Configuration\r\n\r\nThis allows you to configure the items that the LOI will display "
    "when at the flowrate screen:";
// Aborting at this edit ends the run without either display write being sent.
const std::string kTotalizerDisplay =
    "|en|Totalizer Display Configuration\r\n\r\nThis allows you to configure the items that the LOI will display "
    "when at the totalizer screen:";
// This is the last display edit; Sends 198 and 197 follow it, each sent once whatever it answers.
const std::string kDisplayLock =
    "|en|Display Lock Configuration\r\nThis allows you to enable or disable the display lock. Enabling the "
    "display lock will disable the operator interface keys to prevent inadvertent changes that may be caused by "
    "wiping the glass cover.";

// --- expected runtime calls ---------------------------------------------------------------------------------

// A string argument as the trace shows it.
std::string q(std::string_view text) { return hostlib::fmt(text); }

// std::to_chars without a precision gives the shortest text that round-trips, so 2 prints as
// "R8:2" and -12.01 as "R8:-12.01".
std::string r8(double v) {
    // 64 characters are more than the shortest form of any double needs.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so the string is built from buf up to r.ptr.
    return "R8:" + std::string(buf, r.ptr);
}

// The runtime calls of the body's own run, for a body with `locals` locals.
struct Calls {
    // This count goes into every SetLocals(Collection[n]) line: 1 means status only, 2 adds result
    // or choice, and 3 adds retry.
    int locals;

    // Every expected line carries the object name and instance number exactly as the trace prints
    // them, so they compare as whole strings.
    static Lines call(const std::string& member) { return {"DDMethodRuntime#1." + member}; }
    // An aborting call that finds the run not aborted.
    static Lines checked(const std::string& member) { return call(member) + call("get_Aborted() -> BOOL:0"); }
    // Each dialog hands the runtime the locals table first, which is why localsTables counts the
    // dialogs of a run.
    Lines table() const { return call("SetLocals(Collection[" + std::to_string(locals) + "])"); }

    // The trailing I2:0 argument appears on every dialog call built here.
    Lines ack(const std::string& text) const { return table() + checked("Acknowledge(" + q(text) + ", I2:0)"); }
    // The runtime answers I4:0, so the expected trace assumes the edit succeeded.
    Lines edit(const std::string& prompt, const std::string& var) const {
        return table() + checked("GetDevVarValue(" + q(prompt) + ", I2:0, " + q(var) + ") -> I4:0");
    }
    // The chosen index appears in the trace as the I4 return value, which storyWord then reads
    // back as "select n".
    Lines select(const std::string& prompt, const std::string& options, int answer) const {
        return table() +
               checked("SelectFromList(" + q(prompt) + ", I2:0, " + q(options) + ") -> I4:" + std::to_string(answer));
    }
    // Unlike send(), this never adds a DisplayResponseStatus line, because the wizards do not
    // display these commands' codes.
    static Lines command(int n) { return checked("SendCommand(I4:" + std::to_string(n) + ")"); }
    // Send, and the display of a non-zero response code.
    static Lines send(int n, int code = 0) {
        // The DDCharArray#1 argument is the same in every Send in these traces.
        Lines l = checked("Send(I4:" + std::to_string(n) + ", DDCharArray#1)");
        // A code of 0 adds nothing; any other code adds exactly one display, itself followed by an
        // abort check.
        if (code != 0)
            l = l + checked("DisplayResponseStatus(I4:" + std::to_string(n) + ", UI1:" + std::to_string(code) + ")");
        return l;
    }
    // Reads and assignments have no abort check after them, unlike the dialog and command helpers.
    static Lines iread(const std::string& var, int value) {
        return call("IVarValue(" + q(var) + ") -> I2:" + std::to_string(value));
    }
    // The value is printed through r8, so it must match what the script holds to the last digit.
    static Lines fread(const std::string& var, double value) {
        return call("FVarValue(" + q(var) + ") -> " + r8(value));
    }
    // The expected BOOL:-1 is the VARIANT_BOOL true value.
    static Lines iassign(const std::string& var, int value) {
        return call("IAssign(" + q(var) + ", I2:" + std::to_string(value) + ") -> BOOL:-1");
    }

    // Prologue, write-protect gate on a device that is not protected, and the loop warning.
    Lines frameStart(bool loopWarning = true) const {
        // The three handling settings come first, then command 15 and the write_protect read; the
        // value 0 read there lets the gate pass.
        Lines l = call("SetCommStatusHandling(UI1:255, I4:0)") + call("SetAllResponseCodesHandling(I4:0)") +
                  call("SetDeviceStatusHandling(UI1:255, I4:0)") + command(15) + iread("write_protect", 0);
        // Only the display wizard passes false, as it never shows the loop warning.
        return loopWarning ? l + ack(kLoopWarning) : l;
    }

    // The special-units steps with a valid conversion number and command 133 answered `code`.
    Lines specialUnits(double conversion, int code = 0) const {
        // The conversion number is read four times for one accepted entry, a lower and an upper
        // bound test for the warning and again for the repetition, so a conversion of 2 adds four
        // identical FVarValue lines.
        return edit(kBaseVolume, "special_base_vol_unit") + edit(kBaseTime, "special_base_time_units") +
               edit(kConversion, "special_unit_conv_number") + fread("special_unit_conv_number", conversion) +
               fread("special_unit_conv_number", conversion) + fread("special_unit_conv_number", conversion) +
               fread("special_unit_conv_number", conversion) + edit(kSpecialVolume, "special_vol_unit") +
               edit(kSpecialFlowRate, "special_flow_rate_unit") + send(133, code);
    }

    // The flow-units-and-range steps for a unit that is neither a mass unit nor 253, range values within
    // the limits, command 35 answered 0.
    Lines flowUnitsAndRange(int unit, double lower, double lowerLimit, double upper, double upperLimit) const {
        // Commands 44 and 15 come right after the flow-units edit, before the unit is inspected.
        Lines l = edit(kFlowUnits, "flow_units") + command(44) + command(15);
        // For a unit that matches no test, the wizard reads flow_units 15 times; a density unit
        // ends the tests after 14 reads (see unitReads).
        for (int i = 0; i < 15; ++i) l = l + iread("flow_units", unit);  // 14 mass-unit tests, then 253
        // Each range value is compared twice, once for the warning and once for the repetition,
        // and each comparison reads the limit and the value, giving four reads around command 14.
        return l + edit(kLowerRange, "lowerRange_value") + command(14) + fread("flow_lower_sensor_limit", lowerLimit) +
               fread("lowerRange_value", lower) + fread("lowerRange_value", lower) +
               fread("flow_lower_sensor_limit", lowerLimit) + edit(kUpperRange, "upperRange_value") + command(14) +
               fread("flow_upper_sensor_limit", upperLimit) + fread("upperRange_value", upper) +
               fread("upperRange_value", upper) + fread("flow_upper_sensor_limit", upperLimit) + send(35);
    }
};

// --- stories: the dialogs and commands of a run, in a few words ---------------------------------------------

const std::map<std::string, std::string>& knownTexts() {
    // The keys are the full texts, so a story shows a label only when the acknowledged text
    // matches a constant exactly; other acknowledgements appear as "ack ?".
    static const std::map<std::string, std::string> texts{
        {kLoopWarning, "loop warning"},      {kWriteProtect, "write protect"}, {kReturnLoop, "return loop"},
        {kConversionRange, "range warning"}, {kBelowLimit, "below limit"},     {kAboveLimit, "above limit"},
    };
    return texts;
}

// One word group per dialog, command, assignment and abort of run 1; "" for reads, tables and settings.
std::string storyWord(const std::string& line) {
    // Only calls on run 1's runtime count, so the calls of an abort method's own runtime and of
    // other objects produce no words.
    const std::string head = "DDMethodRuntime#1.";
    // rfind with position 0 works as a prefix test.
    if (line.rfind(head, 0) != 0) return "";
    const std::string call = line.substr(head.size());
    // Returns the text after the first `open` up to the next `close`, or an empty string when
    // `open` is missing; without a closing character, substr clamps and the rest of the line is
    // returned.
    auto between = [&](std::string_view open, char close) {
        const auto at = call.find(open);
        if (at == std::string::npos) return std::string();
        const auto from = at + open.size();
        return call.substr(from, call.find(close, from) - from);
    };
    // Takes the last quoted argument, which in a GetDevVarValue line is the variable name, since
    // the prompt comes first.
    auto lastQuoted = [&] {
        const auto end = call.rfind('"');
        const auto begin = call.rfind('"', end - 1);
        return call.substr(begin + 1, end - begin - 1);
    };
    // For example, a GetDevVarValue line ending in the argument for "flow_tube_size" becomes "edit
    // flow_tube_size".
    if (call.rfind("GetDevVarValue(", 0) == 0) return "edit " + lastQuoted();
    if (call.rfind("Acknowledge(", 0) == 0) {
        // The quoted text runs from the first quote to the next one, so it is taken as it appears
        // in the trace.
        std::string text = between("Acknowledge(\"", '"');
        // Each two-character backslash-n is turned back into a line break, so the text can be
        // compared with the constants.
        for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        auto known = knownTexts().find(text);
        return "ack " + (known == knownTexts().end() ? "?" : known->second);
    }
    // The word is whatever follows the last "I4:", so an answered select gives "select 0" and an
    // aborted one gives "select -1".
    if (call.rfind("SelectFromList(", 0) == 0) return "select " + call.substr(call.rfind("I4:") + 3);
    // This must check SendCommand before Send: although "SendCommand(" does not begin with
    // "Send(", this prefix test lets the code be read at a glance.
    if (call.rfind("SendCommand(", 0) == 0) return "cmd " + between("I4:", ')');
    // The code here stops at the comma after the command number, which drops the DDCharArray
    // argument.
    if (call.rfind("Send(", 0) == 0) return "send " + between("I4:", ',');
    // For example, DisplayResponseStatus(I4:187, UI1:5) becomes "show 187 5".
    if (call.rfind("DisplayResponseStatus(", 0) == 0) return "show " + between("I4:", ',') + " " + between("UI1:", ')');
    // The assigned value, such as 253 in "assign flow_units 253", comes from the I2 argument.
    if (call.rfind("IAssign(", 0) == 0) return "assign " + between("(\"", '"') + " " + between("I2:", ')');
    if (call.rfind("ProcessAbort(", 0) == 0) return "processAbort";
    // Only the check that finds the run aborted becomes a word; the BOOL:0 checks after each call
    // stay silent.
    if (call == "get_Aborted() -> BOOL:-1") return "aborted";
    // Each read of the abort-method list adds one word, which is why kAbortRun ends in two of
    // them.
    if (call.rfind("get_AbortMethods(", 0) == 0) return "abortMethods";
    return "";
}

// The story keeps the order of the trace and drops every line whose word is empty.
Lines story(const Lines& lines) {
    Lines out;
    for (const auto& l : lines)
        if (auto w = storyWord(l); !w.empty()) out.push_back(w);
    return out;
}

// This counts lines containing `part` anywhere, so a prefix such as "SetLocals(" matches tables of
// any size.
long count(const Lines& lines, std::string_view part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// frameStart() reduces to these two words, because settings, reads and tables give no word.
const Lines kFrameStory{"cmd 15", "ack loop warning"};
// The abort check that finds the run aborted, then two reads of the abort-method list.
const Lines kAbortRun{"aborted", "abortMethods", "abortMethods"};  // with an empty abort-method list

// --- the fixture ---------------------------------------------------------------------------------------------

using Arrange = std::function<void(hostlib::MethodScript&)>;

// Each test fills `script` with device values, queued replies, choices and edits, runs one method
// body through MethodFixture, and compares either the raw runtime calls or their story.
class SetupWizards : public MethodFixture {
protected:
    // Device values every wizard reads; a test overrides what it needs. A test queues the device's
    // response codes in `script.replies`, one per Send or SendCommand in call order (the gate's command
    // 15 first), and the user's entries in `script.devVarEdits`, one per GetDevVarValue in call order.
    void baseValues() {
        // These values match the Calls helpers' defaults, so a main-path test can pass nullptr as
        // its arrangement.
        auto& v = script.values;
        v["write_protect"] = Variant::i2(0);
        // Unit 57 matches none of the density or special-unit tests, so it takes the plain path
        // with all 15 unit reads.
        v["flow_units"] = Variant::i2(57);  // a volume unit
        // A conversion number of 2 lies inside 0 to 9,999,999 and is accepted at the first prompt.
        v["special_unit_conv_number"] = Variant::r8(2);
        // With 0 and 10, both range values lie within the ±12 limits below, so neither warning
        // appears.
        v["lowerRange_value"] = Variant::r8(0);
        v["upperRange_value"] = Variant::r8(10);
        v["flow_lower_sensor_limit"] = Variant::r8(-12);
        v["flow_upper_sensor_limit"] = Variant::r8(12);
        // 5 lies within 0 to 256, so damping is asked once.
        v["flow_damping_value"] = Variant::r8(5);
        // po_mode 0 makes the pulse wizard ask for the pulse width.
        v["po_mode"] = Variant::i2(0);
        // A dio_ctrl_1 of 1 sends channel 1 to the input-mode dialog; 2 sends it to the output
        // mode, and 251 to neither.
        v["dio_ctrl_1"] = Variant::i2(1);
        // The wizard copies this value into dio_input_option_1_local_ex before the edit.
        v["dio_input_option_1"] = Variant::i2(1);
        // Copied into dio_output_option_1_local, as the "assign ... 4" in DiscreteIoChannels
        // shows.
        v["dio_output_option_1"] = Variant::i2(4);
        // Copied into dio_output_option_2_local_ex on the first pass, giving "assign ... 3".
        v["dio_output_option_2"] = Variant::i2(3);
    }

    // A fresh run of `method` from base values and `arrange`.
    Lines runWith(std::string_view method, const Arrange& arrange, HRESULT* result = nullptr) {
        // Clearing the script drops the runs, replies and abort point of any earlier run in the
        // same test.
        script = {};
        baseValues();
        // The arrangement runs after the base values, so it can override any of them.
        if (arrange) arrange(script);
        return run(method, result);
    }

    // The same run with the user aborting in the `nth` call whose story word is `word`.
    Lines runAbortingAt(std::string_view method, const Arrange& arrange, const std::string& word, int nth = 1) {
        // A clean run first, so the abort point can be found as a position among the runtime
        // calls.
        const Lines clean = runtimeCalls(runWith(method, arrange));
        std::uint64_t at = 0;
        // The loop stops at the first hit; `nth` is counted down for each matching word.
        for (std::size_t i = 0; i < clean.size() && at == 0; ++i)
            if (storyWord(clean[i]) == word && --nth == 0) at = i + 1;
        // If the word never appears, `at` stays 0 and the test fails, but the second run still
        // happens.
        EXPECT_NE(at, 0u) << "no call '" << word << "' in " << method;
        script = {};
        // The same inputs are rebuilt so the second run follows the clean run call for call up to
        // the abort point.
        baseValues();
        if (arrange) arrange(script);
        // This abort point is set last because the arrangement could not know it.
        script.userAbortAt = at;
        return run(method);
    }

    // Puts `method` on the abort-method list of the next body's runtime, as if the host held it there.
    void seedAbortMethod(std::u16string method) {
        // The replaced provider still creates the scripted runtime, then changes only the list it
        // reports.
        host().setMethodRuntimeProvider([this, method](IDDItem* item, BSTR* name, IDispatch** out) {
            const HRESULT hr = hostlib::createScriptedRuntime(script, item, name, out);
            // The first run created is the wizard body, so only it gets the seeded list; the abort
            // method's own runtime, created second, keeps its own.
            if (SUCCEEDED(hr) && script.runs.size() == 1) script.runs.back().abortMethods = {method};
            return hr;
        });
    }
};

// --- attributes ------------------------------------------------------------------------------------------------

TEST_F(SetupWizards, AttributeProceduresSetLabelThenHelp) {
    // Each row is one attribute procedure and the label and help texts it must set.
    struct Row {
        const char* method;
        std::string label, help;
    } rows[] = {
        {"configure_special_units_method", "|en|Special Units",
         "|en|Configure the special units name, base units and conversion factor."},
        {"basic_setup_method", "|en|Basic Setup",
         "|en|Set the calibration number, line size, engineering units and analog output scaling."},
        {"analog_output_method", "|en|Analog Output", "|en|Configure the analog output units, scaling and damping."},
        {"pulse_output_method", "|en|Pulse Output", "|en|Configure the pulse output mode, scaling and pulse width."},
        {"digital_input_output_method", "|en|Discrete Input/Discrete Output",
         "|en|Configure the discrete input (DI) or discrete output (DO) mode and settngs."},
        {"configure_totalizer", "|en|Totalizer", "|en|Configure the totalizer units and control."},
        {"configure_display_method", "|en|Configure Display",
         "|en|Set flow rate items, totalizer items and language that will be displayed on the transmitter."},
    };
    // Traced as a method item, each procedure must set the label and then the help, and make no
    // other call.
    for (const auto& r : rows) {
        EXPECT_EQ(trace(r.method, DDItemKind_Method),
                  (Lines{"DDMethod#1.put_Label(" + q(r.label) + ")", "DDMethod#1.put_Help(" + q(r.help) + ")"}))
            << r.method;
    }
}

// --- special units -----------------------------------------------------------------------------------------------

TEST_F(SetupWizards, SpecialUnitsSetsTheSpecialUnitThenRunsTheSteps) {
    // The special-units body keeps status and result as locals.
    const Calls c{2};
    const Lines lines = runtimeCalls(runWith("configure_special_units_method", [](auto& s) {
        s.values["flow_units"] = Variant::i2(57);
        // Answer 0 to the Spcl question, so the unit is switched and the steps follow.
        s.choices = {0};
    }));
    // The flow_units read comes right after the loop warning and decides whether the question is
    // asked.
    EXPECT_EQ(lines, c.frameStart() + c.iread("flow_units", 57) + c.select(kSpclQuestion, "|en|Yes;No", 0) +
                         c.iassign("flow_units", 253) + c.command(44) + c.command(15) + c.specialUnits(2) +
                         c.ack(kReturnLoop));
    // Eight dialogs: the loop warning, the question, five special-units edits and the closing
    // text.
    EXPECT_EQ(script.runs.at(0).localsTables, 8);
    ASSERT_EQ(script.runs.at(0).locals.size(), 2u);
    EXPECT_EQ(script.runs.at(0).locals[0].first, "status");
    // `result` keeps the value I4:0 in the table of every dialog.
    EXPECT_EQ(script.runs.at(0).locals[1], (std::pair<std::string, std::string>{"result", "I4:0"}));
}

// flow_units already reading 253 skips the question, the assignment and commands 44 and 15.
TEST_F(SetupWizards, SpecialUnitsAlreadySpecialAsksNothing) {
    const Calls c{2};
    const Lines lines = runtimeCalls(
        runWith("configure_special_units_method", [](auto& s) { s.values["flow_units"] = Variant::i2(253); }));
    EXPECT_EQ(lines, c.frameStart() + c.iread("flow_units", 253) + c.specialUnits(2) + c.ack(kReturnLoop));
}

TEST_F(SetupWizards, SpecialUnitsAnswers) {
    // The special-units dialogs and the closing text, as the "yes" and "another index" cases share
    // them.
    const Lines steps{"edit special_base_vol_unit",
                      "edit special_base_time_units",
                      "edit special_unit_conv_number",
                      "edit special_vol_unit",
                      "edit special_flow_rate_unit",
                      "send 133",
                      "ack return loop"};
    struct Case {
        const char* name;
        LONG answer;
        Lines story;
    } cases[] = {
        {"yes", 0, Lines{"select 0", "assign flow_units 253", "cmd 44", "cmd 15"} + steps},
        {"no ends the method", 1, Lines{"select 1", "processAbort"} + kAbortRun},
        {"another index goes on", 2, Lines{"select 2"} + steps},
    };
    // Only the answer to the Spcl question changes between cases; answer 1 calls ProcessAbort and
    // the run ends with the abort words.
    for (const auto& k : cases) {
        const Lines lines = runWith("configure_special_units_method", [&](auto& s) { s.choices = {k.answer}; });
        EXPECT_EQ(story(lines), kFrameStory + k.story) << k.name;
    }
}

// Cases: 0.5 and 9999999 pass at once, 0, -1 and 10000000 are each refused once, and 0, -3 and 1e7
// are refused before 0.001 passes.
TEST_F(SetupWizards, ConversionNumberIsAskedUntilAboveZeroAndAtMost9999999) {
    struct Case {
        std::vector<double> entered;  // one per conversion-number prompt
        int warnings;
    } cases[] = {
        {{0.5}, 0}, {{9999999}, 0}, {{0, 2}, 1}, {{-1, 2}, 1}, {{10000000, 9999999}, 1}, {{0, -3, 1e7, 0.001}, 3},
        {{std::numeric_limits<double>::quiet_NaN(), 2}, 1},  // neither above 0 nor at most 9,999,999
    };
    for (const auto& k : cases) {
        const Lines lines = runWith("configure_special_units_method", [&](auto& s) {
            s.values["flow_units"] = Variant::i2(253);
            // Entries without a value for the two base-unit dialogs, so the conversion entries
            // line up with the third edit.
            s.devVarEdits = {{true, {}}, {true, {}}};  // base volume, base time
            // One edit per entry; the last entry of each case is the accepted one.
            for (double v : k.entered) s.devVarEdits.push_back({true, v});
        });
        Lines expected = kFrameStory + Lines{"edit special_base_vol_unit", "edit special_base_time_units"};
        // Each refused entry adds its prompt and one warning before the prompt comes again.
        for (int i = 0; i < k.warnings; ++i)
            expected = expected + Lines{"edit special_unit_conv_number", "ack range warning"};
        expected = expected + Lines{"edit special_unit_conv_number", "edit special_vol_unit",
                                    "edit special_flow_rate_unit", "send 133", "ack return loop"};
        EXPECT_EQ(story(lines), expected) << "first entry " << k.entered.front();
        // Both bounds on fresh reads, for the warning and for the repetition.
        EXPECT_EQ(count(lines, "FVarValue(\"special_unit_conv_number\")"), 4 * static_cast<long>(k.entered.size()));
    }
}

// Every method that runs the special-units steps refuses a conversion number that is not a number.
TEST_F(SetupWizards, NotANumberConversionIsAskedAgainInEveryMethod) {
    // The same NaN entry and then 2 are given to each wizard that contains the special-units
    // steps.
    const struct {
        const char* method;
        // Special units has the two base-unit edits before the conversion; basic setup adds
        // calibration, sensor size and flow units; analog output adds flow units.
        std::size_t editsBefore;  // dialogs before the conversion number
    } cases[] = {{"configure_special_units_method", 2}, {"basic_setup_method", 5}, {"analog_output_method", 3}};
    for (const auto& k : cases) {
        const Lines lines = runWith(k.method, [&](auto& s) {
            // 253 makes the basic setup and analog output wizards run the special-units steps
            // without asking.
            s.values["flow_units"] = Variant::i2(253);
            // Value-less entries for every dialog before the conversion number.
            s.devVarEdits.assign(k.editsBefore, {true, {}});
            s.devVarEdits.push_back({true, std::numeric_limits<double>::quiet_NaN()});
            s.devVarEdits.push_back({true, 2.0});
        });
        const Lines told = story(lines);
        const auto first = std::find(told.begin(), told.end(), "edit special_unit_conv_number");
        // At least five words must follow the first conversion prompt before they are compared.
        ASSERT_GE(told.end() - first, 5) << k.method;
        EXPECT_EQ(Lines(first, first + 5), (Lines{"edit special_unit_conv_number", "ack range warning",
                                                 "edit special_unit_conv_number", "edit special_vol_unit",
                                                 "edit special_flow_rate_unit"}))
            << k.method;
        // The refused NaN is never written: command 133 is sent once, after the accepted 2.
        EXPECT_EQ(count(lines, "Send(I4:133"), 1) << k.method;
        // Two entries at four reads each.
        EXPECT_EQ(count(lines, "FVarValue(\"special_unit_conv_number\")"), 8) << k.method;
    }
}

TEST_F(SetupWizards, Command133IsSentOnceWhateverItAnswers) {
    // Code 0 and one non-zero code, to show that a refusal is displayed but not retried.
    for (BYTE code : {0, 3}) {
        const Lines lines = runWith("configure_special_units_method", [&](auto& s) {
            s.values["flow_units"] = Variant::i2(253);
            // The first reply answers the gate's command 15 and the second answers the Send of
            // 133.
            s.replies = {{0, {}}, {code, {}}};  // gate's 15, then 133
        });
        Lines expected = kFrameStory + Lines{"edit special_base_vol_unit",    "edit special_base_time_units",
                                             "edit special_unit_conv_number", "edit special_vol_unit",
                                             "edit special_flow_rate_unit",   "send 133"};
        // The refusal is displayed, and the closing text follows it with no second Send of 133.
        if (code != 0) expected.push_back("show 133 3");
        EXPECT_EQ(story(lines), expected + Lines{"ack return loop"}) << int(code);
    }
}

// --- flow units and range (run inside basic setup) ----------------------------------------------------------------

TEST_F(SetupWizards, BasicSetupMainPath) {
    // Basic setup keeps only status as a local.
    const Calls c{1};
    const Lines lines = runtimeCalls(runWith("basic_setup_method", nullptr));
    EXPECT_EQ(lines, c.frameStart() + c.edit(kCalibration, "flow_tube_calibration_number") + c.send(143) +
                         c.edit(kSensorSize, "flow_tube_size") + c.send(138) + c.flowUnitsAndRange(57, 0, -12, 10, 12) +
                         c.ack(kReturnLoop));
    // Seven dialogs: the loop warning, calibration, sensor size, flow units, two range values and
    // the closing text.
    EXPECT_EQ(script.runs.at(0).localsTables, 7);
    ASSERT_EQ(script.runs.at(0).locals.size(), 1u);
    EXPECT_EQ(script.runs.at(0).locals[0].first, "status");
}

// What every basic-setup story shares, up to the flow-unit decision.
const Lines kBasicStart = kFrameStory + Lines{"edit flow_tube_calibration_number",
                                              "send 143",
                                              "edit flow_tube_size",
                                              "send 138",
                                              "edit flow_units",
                                              "cmd 44",
                                              "cmd 15"};
// The range steps when both values are accepted and command 35 answers 0.
const Lines kRange{"edit lowerRange_value", "cmd 14", "edit upperRange_value", "cmd 14", "send 35"};
// The special-units steps without the Spcl question, as run inside the other wizards.
const Lines kSpecialSteps{"edit special_base_vol_unit", "edit special_base_time_units", "edit special_unit_conv_number",
                          "edit special_vol_unit",      "edit special_flow_rate_unit",  "send 133"};

// Each flow unit either adds the density dialog, adds the special-units steps, or adds nothing
// before the range.
TEST_F(SetupWizards, FlowUnitDecidesBetweenDensityAndSpecialUnits) {
    struct Case {
        int unit;
        Lines between;  // what comes between command 15 and the lower range value
        // 14 reads when a density unit ends the tests early, and 15 otherwise.
        long unitReads;
    } cases[] = {
        {75, {"edit density_value", "send 187"}, 14},
        {73, {"edit density_value", "send 187"}, 14},
        {86, {"edit density_value", "send 187"}, 14},
        {72, {}, 15},
        {87, {}, 15},
        {57, {}, 15},
        {253, kSpecialSteps, 15},
    };
    for (const auto& k : cases) {
        const Lines lines =
            runWith("basic_setup_method", [&](auto& s) { s.values["flow_units"] = Variant::i2(k.unit); });
        EXPECT_EQ(story(lines), kBasicStart + k.between + kRange + Lines{"ack return loop"}) << k.unit;
        // Counting the reads shows where the chain of unit tests stopped.
        EXPECT_EQ(count(lines, "IVarValue(\"flow_units\")"), k.unitReads) << k.unit;
    }
}

TEST_F(SetupWizards, FlowUnitsAndRangeRepetitions) {
    struct Case {
        const char* name;
        Arrange arrange;
        Lines afterUnits;  // from the density (or the lower range value) to the closing text
    } cases[] = {
        {"density refused twice",
         [](auto& s) {
             s.values["flow_units"] = Variant::i2(75);
             // Two refusals of 187 followed by an acceptance, so density is asked three times,
             // with each refusal shown.
             s.replies = {{0}, {0}, {0}, {0}, {0}, {5}, {5}, {0}};  // 15, 143, 138, 44, 15, 187 x3
         },
         Lines{"edit density_value", "send 187", "show 187 5", "edit density_value", "send 187", "show 187 5",
               "edit density_value", "send 187"} +
             kRange},
        {"lower range value at the limit", [](auto& s) { s.values["lowerRange_value"] = Variant::r8(-12); }, kRange},
        {"lower range value below the limit",
         [](auto& s) {
             // Value-less entries for calibration, sensor size and flow units; then -12.01 is
             // refused against the limit -12, and -12 is accepted.
             s.devVarEdits = {{}, {}, {}, {true, -12.01}, {true, -12}};
         },
         Lines{"edit lowerRange_value", "cmd 14", "ack below limit"} + kRange},
        {"upper range value at the limit", [](auto& s) { s.values["upperRange_value"] = Variant::r8(12); }, kRange},
        {"upper range value above the limit",
         [](auto& s) {
             // The fifth entry, 12.5, is refused against 12; the sixth, 11, is accepted, and only
             // the upper value is asked again.
             s.devVarEdits = {{}, {}, {}, {}, {true, 12.5}, {true, 11}};
         },
         Lines{"edit lowerRange_value", "cmd 14", "edit upperRange_value", "cmd 14", "ack above limit",
               "edit upperRange_value", "cmd 14", "send 35"}},
        {"range refused with a warning code",
         [](auto& s) { s.replies = {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {14}}; },  // 15 .. 14, 14, 35
         Lines{"edit lowerRange_value", "cmd 14", "edit upperRange_value", "cmd 14", "send 35", "show 35 14"} + kRange},
    };
    for (const auto& k : cases) {
        // Each case changes only the part after the flow units, so the story prefix is shared.
        const Lines lines = runWith("basic_setup_method", k.arrange);
        EXPECT_EQ(story(lines), kBasicStart + k.afterUnits + Lines{"ack return loop"}) << k.name;
    }
}

// Unlike command 133, the calibration and line-size writes come round again until their code is 0.
TEST_F(SetupWizards, BasicSetupRepeatsEachWriteUntilAccepted) {
    struct Case {
        const char* name;
        std::initializer_list<BYTE> codes;  // 15, then the writes in order
        Lines story;
    } cases[] = {
        {"calibration number refused once",
         {0, 16, 0},
         {"edit flow_tube_calibration_number", "send 143", "show 143 16", "edit flow_tube_calibration_number",
          "send 143", "edit flow_tube_size", "send 138"}},
        {"line size refused once",
         {0, 0, 3, 0},
         {"edit flow_tube_calibration_number", "send 143", "edit flow_tube_size", "send 138", "show 138 3",
          "edit flow_tube_size", "send 138"}},
    };
    for (const auto& k : cases) {
        const Lines lines = runWith("basic_setup_method", [&](auto& s) {
            // The codes are queued in the order of the wizard's Sends and SendCommands, starting
            // with the gate's command 15.
            for (BYTE c : k.codes) s.replies.push_back({c, {}});
        });
        EXPECT_EQ(story(lines), (kFrameStory + k.story + Lines{"edit flow_units", "cmd 44", "cmd 15"} + kRange +
                                 Lines{"ack return loop"}))
            << k.name;
    }
}

TEST_F(SetupWizards, WriteProtectedDeviceEndsBasicSetupAtTheGate) {
    // Any non-zero write_protect stops the wizard before its loop warning.
    const Lines lines = runWith("basic_setup_method", [](auto& s) { s.values["write_protect"] = Variant::i2(1); });
    EXPECT_EQ(story(lines), (Lines{"cmd 15", "ack write protect", "processAbort"} + kAbortRun));
}

// --- analog output --------------------------------------------------------------------------------------------------

TEST_F(SetupWizards, AnalogOutputMainPath) {
    // Analog output keeps status and choice as locals.
    const Calls c{2};
    const Lines lines = runtimeCalls(runWith("analog_output_method", nullptr));
    // Damping is read twice after its edit, once for each bound, before command 34.
    EXPECT_EQ(lines, c.frameStart() + c.flowUnitsAndRange(57, 0, -12, 10, 12) + c.edit(kDamping, "flow_damping_value") +
                         c.fread("flow_damping_value", 5) + c.fread("flow_damping_value", 5) + c.send(34) +
                         c.ack(kReturnLoop));
    // Every table holds status and choice; choice stays 0.
    EXPECT_EQ(script.runs.at(0).localsTables, 6);
    ASSERT_EQ(script.runs.at(0).locals.size(), 2u);
    EXPECT_EQ(script.runs.at(0).locals[0].first, "status");
    EXPECT_EQ(script.runs.at(0).locals[1], (std::pair<std::string, std::string>{"choice", "I4:0"}));
}

TEST_F(SetupWizards, AnalogOutputSpecialUnitsUseItsOwnLocalsTable) {
    // 253 makes analog output run the special-units steps inside its own dialogs.
    const Lines lines = runWith("analog_output_method", [](auto& s) { s.values["flow_units"] = Variant::i2(253); });
    // Loop warning, flow units, five special-units dialogs, two range values, damping, closing.
    EXPECT_EQ(count(lines, "SetLocals(Collection[2])"), 11);
    // Every table in the run holds two entries, including those of the five special-units dialogs.
    EXPECT_EQ(count(lines, "SetLocals("), 11);
}

// Cases: 0 and 256 pass at once; 256.5 and -1 are refused before 12.5; a refused command 34 is
// shown once.
TEST_F(SetupWizards, DampingIsAskedUntilWithin0And256) {
    struct Case {
        std::vector<double> entered;
        BYTE code34;
    } cases[] = {{{0}, 0}, {{256}, 0}, {{256.5, -1, 12.5}, 0}, {{5}, 3}};
    for (const auto& k : cases) {
        const Lines lines = runWith("analog_output_method", [&](auto& s) {
            // Value-less entries for flow units and the two range values, so the damping entries
            // start at the fourth edit.
            s.devVarEdits = {{}, {}, {}};  // flow units, lower, upper
            for (double v : k.entered) s.devVarEdits.push_back({true, v});
            // Replies for 15, 44, 15, the two command 14s and 35, then the code for command 34.
            s.replies = {{0}, {0}, {0}, {0}, {0}, {0}, {k.code34}};  // 15, 44, 15, 14, 14, 35, 34
        });
        Lines expected = kFrameStory + Lines{"edit flow_units", "cmd 44", "cmd 15"} + kRange;
        // Refused damping entries add only the edit again, with no warning dialog.
        for (std::size_t i = 0; i < k.entered.size(); ++i) expected.push_back("edit flow_damping_value");
        expected.push_back("send 34");
        if (k.code34 != 0) expected.push_back("show 34 3");
        EXPECT_EQ(story(lines), expected + Lines{"ack return loop"}) << k.entered.front();
        // Two reads per damping entry, one for each bound.
        EXPECT_EQ(count(lines, "FVarValue(\"flow_damping_value\")"), 2 * static_cast<long>(k.entered.size()));
    }
}

// --- pulse output
// ------------------------------------------------------------------------------------------------------

TEST_F(SetupWizards, PulseOutputMainPath) {
    // Pulse output keeps status and choice as locals.
    const Calls c{2};
    const Lines lines = runtimeCalls(runWith("pulse_output_method", nullptr));
    // po_mode is read after the scaling write, and the 0 read there brings up the width dialog.
    EXPECT_EQ(lines, c.frameStart() + c.edit(kPulseMode, "po_mode") + c.send(196) +
                         c.edit(kPulseScaling, "pulse_scaling") + c.send(135) + c.iread("po_mode", 0) +
                         c.edit(kPulseWidth, "pulse_width_value") + c.send(136) + c.ack(kReturnLoop));
}

// The mode decides the width step; the codes decide which writes are shown or repeated.
TEST_F(SetupWizards, PulseOutputBranches) {
    struct Case {
        const char* name;
        int mode;
        std::initializer_list<BYTE> codes;  // 15, then the writes in order
        Lines story;
    } cases[] = {
        {"frequency output has no width", 1, {}, {"edit po_mode", "send 196", "edit pulse_scaling", "send 135"}},
        {"mode refused is shown once",
         1,
         {0, 7},
         {"edit po_mode", "send 196", "show 196 7", "edit pulse_scaling", "send 135"}},
        {"scaling refused twice",
         1,
         {0, 0, 3, 4},
         {"edit po_mode", "send 196", "edit pulse_scaling", "send 135", "show 135 3", "edit pulse_scaling", "send 135",
          "show 135 4", "edit pulse_scaling", "send 135"}},
        {"width refused once",
         0,
         {0, 0, 0, 3},
         {"edit po_mode", "send 196", "edit pulse_scaling", "send 135", "edit pulse_width_value", "send 136",
          "show 136 3", "edit pulse_width_value", "send 136"}},
    };
    for (const auto& k : cases) {
        const Lines lines = runWith("pulse_output_method", [&](auto& s) {
            // The mode is read from the device, not entered, since the edits carry no values here.
            s.values["po_mode"] = Variant::i2(static_cast<SHORT>(k.mode));
            // Codes follow the gate's command 15 in write order: 196, 135, 136.
            for (BYTE c : k.codes) s.replies.push_back({c, {}});
        });
        EXPECT_EQ(story(lines), kFrameStory + k.story + Lines{"ack return loop"}) << k.name;
        // po_mode is read once even when scaling repeats, since the read comes after the scaling
        // loop.
        EXPECT_EQ(count(lines, "IVarValue(\"po_mode\")"), 1) << k.name;
    }
}

// --- discrete input and output
// ----------------------------------------------------------------------------------------

TEST_F(SetupWizards, DiscreteIoMainPath) {
    // The discrete body keeps status, choice and retry as locals.
    const Calls c{3};
    const Lines lines = runtimeCalls(runWith("digital_input_output_method", [](auto& s) {
        // The first answer picks channel 1 and the second ends the loop.
        s.choices = {0, 1};                       // channel 1, then done
        // Control is left unchanged and the mode entry is 0, which is then assigned back to
        // dio_input_option_1.
        s.devVarEdits = {{true, {}}, {true, 0}};  // control as it is, mode 0
    }));
    // Command 206 is sent twice around the control read; the edited copy is read and assigned back
    // before command 207 writes it.
    EXPECT_EQ(lines, c.frameStart() + c.select(kChannelQuestion, kChannels, 0) + c.edit(kControl1, "dio_ctrl_1") +
                         c.send(207) + c.send(206) + c.iread("dio_ctrl_1", 1) + c.send(206) +
                         c.iread("dio_input_option_1", 1) + c.iassign("dio_input_option_1_local_ex", 1) +
                         c.edit(kInput1, "dio_input_option_1_local_ex") + c.iread("dio_input_option_1_local_ex", 0) +
                         c.iassign("dio_input_option_1", 0) + c.send(207) +
                         c.select(kAnotherQuestion, kAnotherOptions, 1) + c.ack(kReturnLoop));
    const auto& table = script.runs.at(0).locals;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].first, "status");
    EXPECT_EQ(table[1], (std::pair<std::string, std::string>{"choice", "I4:0"}));
    // In the expected trace, retry holds I4:1 in each table.
    EXPECT_EQ(table[2], (std::pair<std::string, std::string>{"retry", "I4:1"}));
}

TEST_F(SetupWizards, DiscreteIoChannels) {
    struct Case {
        const char* name;
        Arrange arrange;
        Lines story;  // from the channel dialog to the closing question
    } cases[] = {
        {"channel 1 as output",
         [](auto& s) {
             // Control 2 takes the output path, which uses dio_output_option_1_local.
             s.values["dio_ctrl_1"] = Variant::i2(2);
             // The first edit (control) has no value; the second sets the output mode to 6.
             s.devVarEdits = {{}, {true, 6}};
         },
         {"select 0", "edit dio_ctrl_1", "send 207", "send 206", "send 206", "assign dio_output_option_1_local 4",
          "edit dio_output_option_1_local", "assign dio_output_option_1 6", "send 207"}},
        {"channel 1 off",
         [](auto& s) { s.values["dio_ctrl_1"] = Variant::i2(251); },
         {"select 0", "edit dio_ctrl_1", "send 207", "send 206"}},
        {"channel 1 control refused",
         [](auto& s) {
             s.values["dio_ctrl_1"] = Variant::i2(251);
             // Command 207 answering 2 is shown once and not sent again.
             s.replies = {{0}, {2}};  // 15, 207
         },
         {"select 0", "edit dio_ctrl_1", "send 207", "show 207 2", "send 206"}},
        {"channel 2",
         [](auto& s) {
             // Channel 2, then done; this replaces the default choices set before it.
             s.choices = {1, 1};
             s.devVarEdits = {{true, 7}};
         },
         {"select 1", "send 208", "assign dio_output_option_2_local_ex 3", "edit dio_output_option_2_local_ex",
          "assign dio_output_option_2 7", "send 209"}},
        {"neither channel",
         [](auto& s) {
             // Index 5 selects no channel, so the wizard goes straight to the closing question.
             s.choices = {5, 1};
         },
         {"select 5"}},
    };
    for (const auto& k : cases) {
        const Lines lines = runWith("digital_input_output_method", [&](auto& s) {
            // Default choices go first so that a case's arrangement can replace them.
            s.choices = {0, 1};
            k.arrange(s);
        });
        EXPECT_EQ(story(lines), (kFrameStory + k.story + Lines{"select 1", "ack return loop"})) << k.name;
    }
}

TEST_F(SetupWizards, DiscreteIoPassesUntilDone) {
    // Yes, Yes, No: three passes over channel 2; each edit starts from the device variable.
    const Lines lines = runWith("digital_input_output_method", [](auto& s) {
        // Channel 2, Yes, channel 2, Yes, channel 2, No.
        s.choices = {1, 0, 1, 0, 1, 1};
        // The third edit has no value, so the copy keeps the 6 that the second pass wrote to the
        // device variable.
        s.devVarEdits = {{true, 5}, {true, 6}, {}};
    });
    const Lines pass1{"select 1",
                      "send 208",
                      "assign dio_output_option_2_local_ex 3",
                      "edit dio_output_option_2_local_ex",
                      "assign dio_output_option_2 5",
                      "send 209"};
    const Lines pass2{"select 1",
                      "send 208",
                      "assign dio_output_option_2_local_ex 5",
                      "edit dio_output_option_2_local_ex",
                      "assign dio_output_option_2 6",
                      "send 209"};
    const Lines pass3{"select 1",
                      "send 208",
                      "assign dio_output_option_2_local_ex 6",
                      "edit dio_output_option_2_local_ex",
                      "assign dio_output_option_2 6",
                      "send 209"};
    // Each pass copies dio_output_option_2 into the local copy anew, so pass 2 starts from 5 and
    // pass 3 from 6.
    EXPECT_EQ(story(lines), (kFrameStory + pass1 + Lines{"select 0"} + pass2 + Lines{"select 0"} + pass3 +
                             Lines{"select 1", "ack return loop"}));
}

// --- totalizer and display
// ---------------------------------------------------------------------------------------------

TEST_F(SetupWizards, TotalizerMainPath) {
    // Totalizer keeps only status as a local.
    const Calls c{1};
    EXPECT_EQ(runtimeCalls(runWith("configure_totalizer", nullptr)),
              c.frameStart() + c.edit(kTotalizerUnits, "gross_total_units") +
                  c.edit(kTotalizerControl, "total_control") + c.send(185) + c.send(146) + c.ack(kReturnLoop));
}

// Both writes are always sent once; each non-zero code is shown once and not retried.
TEST_F(SetupWizards, TotalizerReportsRefusedWritesOnce) {
    struct Case {
        BYTE units, control;
    } cases[] = {{2, 0}, {0, 5}, {2, 5}};
    for (const auto& k : cases) {
        // The replies answer the gate's command 15, then command 185 and then command 146.
        const Lines lines = runWith("configure_totalizer", [&](auto& s) { s.replies = {{0}, {k.units}, {k.control}}; });
        Lines expected = kFrameStory + Lines{"edit gross_total_units", "edit total_control", "send 185"};
        // A refused units write is shown before command 146 is sent.
        if (k.units) expected.push_back("show 185 " + std::to_string(k.units));
        expected.push_back("send 146");
        if (k.control) expected.push_back("show 146 " + std::to_string(k.control));
        EXPECT_EQ(story(lines), expected + Lines{"ack return loop"}) << int(k.units) << "/" << int(k.control);
    }
}

// frameStart(false) leaves out the loop warning, and nothing follows command 197.
TEST_F(SetupWizards, DisplayMainPathHasNoLoopWarningAndNoClosing) {
    const Calls c{1};
    EXPECT_EQ(runtimeCalls(runWith("configure_display_method", nullptr)),
              c.frameStart(false) + c.edit(kLanguage, "loi_lang") + c.edit(kFlowDisplay, "loi_flow_display") +
                  c.edit(kTotalizerDisplay, "loi_tot_display") + c.edit(kDisplayLock, "loi_display_lock") +
                  c.send(198) + c.send(197));
}

TEST_F(SetupWizards, DisplayReportsRefusedCommandsOnce) {
    struct Case {
        BYTE write, read;
    } cases[] = {{7, 0}, {0, 6}, {7, 6}};
    for (const auto& k : cases) {
        const Lines lines = runWith("configure_display_method", [&](auto& s) {
            // The replies answer the gate's command 15, then the write 198 and then the read 197.
            s.replies = {{0}, {k.write}, {k.read}};
        });
        // Without a loop warning, the story begins with the bare command 15.
        Lines expected{
            "cmd 15",  "edit loi_lang", "edit loi_flow_display", "edit loi_tot_display", "edit loi_display_lock",
            "send 198"};
        // A refused 198 is shown, and 197 is still sent afterwards.
        if (k.write) expected.push_back("show 198 " + std::to_string(k.write));
        expected.push_back("send 197");
        if (k.read) expected.push_back("show 197 " + std::to_string(k.read));
        EXPECT_EQ(story(lines), expected) << int(k.write) << "/" << int(k.read);
    }
}

// --- aborts
// ----------------------------------------------------------------------------------------------------------------

TEST_F(SetupWizards, UserAbortEndsTheBodyAtThatDialog) {
    struct Case {
        const char* method;
        Arrange arrange;
        // The word of the dialog in the clean run; the aborted run stops inside it.
        std::string at;  // the dialog, as the clean run shows it
        int nth;
        // The aborted dialog shows its own word; the abort words follow directly.
        Lines story;  // after the frame start, up to the aborted dialog (which takes no answer)
    } cases[] = {
        {"configure_special_units_method",
         nullptr,
         "edit special_unit_conv_number",
         1,
         {"select 0", "assign flow_units 253", "cmd 44", "cmd 15", "edit special_base_vol_unit",
          "edit special_base_time_units", "edit special_unit_conv_number"}},
        {"basic_setup_method",
         nullptr,
         "edit flow_tube_size",
         1,
         {"edit flow_tube_calibration_number", "send 143", "edit flow_tube_size"}},
        {"basic_setup_method",
         nullptr,
         "edit lowerRange_value",
         1,
         {"edit flow_tube_calibration_number", "send 143", "edit flow_tube_size", "send 138", "edit flow_units",
          "cmd 44", "cmd 15", "edit lowerRange_value"}},
        {"analog_output_method",
         nullptr,
         "edit flow_damping_value",
         1,
         {"edit flow_units", "cmd 44", "cmd 15", "edit lowerRange_value", "cmd 14", "edit upperRange_value", "cmd 14",
          "send 35", "edit flow_damping_value"}},
        {"pulse_output_method",
         [](auto& s) {
             // Command 135 answering 3 makes scaling come round twice; the abort hits the second
             // prompt.
             s.replies = {{0}, {0}, {3}};
         },
         "edit pulse_scaling",
         2,
         {"edit po_mode", "send 196", "edit pulse_scaling", "send 135", "show 135 3", "edit pulse_scaling"}},
        {"digital_input_output_method",
         [](auto& s) {
             // In the aborted run, the channel question gives back -1, so its word becomes "select
             // -1".
             s.choices = {0, 1};
         },
         "select 0",
         1,
         {"select -1"}},
        {"configure_totalizer", nullptr, "edit gross_total_units", 1, {"edit gross_total_units"}},
    };
    for (const auto& k : cases) {
        // Each case runs twice: once cleanly to find the abort point, and once aborting there.
        const Lines lines = runAbortingAt(k.method, k.arrange, k.at, k.nth);
        EXPECT_EQ(story(lines), kFrameStory + k.story + kAbortRun) << k.method << " at " << k.at;
        // Only the wizard's own run exists, since the abort-method list is empty.
        EXPECT_EQ(script.runs.size(), 1u) << "the list is empty: no abort method runs";
    }
}

TEST_F(SetupWizards, DisplayAbortInADialogSendsNothing) {
    // The abort in the third edit comes before commands 198 and 197, so neither appears.
    const Lines lines = runAbortingAt("configure_display_method", nullptr, "edit loi_tot_display");
    EXPECT_EQ(story(lines),
              (Lines{"cmd 15", "edit loi_lang", "edit loi_flow_display", "edit loi_tot_display"} + kAbortRun));
}

TEST_F(SetupWizards, AbortRunsTheAbortMethodsOfThatMoment) {
    // The seeded list holds one entry, so exactly one abort method should run.
    seedAbortMethod(u"return_to_normal");
    // The abort comes at the flow-units edit of basic setup.
    const Lines lines = runAbortingAt("basic_setup_method", nullptr, "edit flow_units");
    // The list is read, the abort method's body runs under the aborted method's item, the list is read
    // again and each entry resolved; then nothing more of the wizard.
    const auto first = std::find(lines.begin(), lines.end(), "DDMethodRuntime#1.get_Aborted() -> BOOL:-1");
    ASSERT_NE(first, lines.end());
    const Lines tail(first, lines.end());
    // The list is read immediately after the abort check.
    EXPECT_EQ(tail.at(1), "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]");
    EXPECT_EQ(count(tail, "get_Name() -> \"return_to_normal\""), 1);
    EXPECT_EQ(count(tail, "GetMethodRuntime(DDMethod#1, \"return_to_normal\")"), 1);
    EXPECT_EQ(count(tail, "DDKernel#1.ResolveMethod("), 1);
    // After the abort, run 1 shows only these three calls; the rest belong to the resolution and
    // the abort method's own run.
    EXPECT_EQ(count(tail, "DDMethodRuntime#1."), 3);  // get_Aborted and the two list reads
    // The second run is the abort method, created for the name taken from the list.
    ASSERT_EQ(script.runs.size(), 2u);
    EXPECT_EQ(script.runs[1].method, "return_to_normal");
}

// --- failing host calls
// --------------------------------------------------------------------------------------------------

TEST_F(SetupWizards, AFailingHostCallEndsTheBodyWithItsCode) {
    // One arrangement per path, so that the host calls of the refusal and special-units branches
    // are covered too.
    struct Case {
        const char* method;
        Arrange arrange;
    } cases[] = {
        {"configure_special_units_method",
         [](auto& s) {
             // A non-zero fourth code adds a response display to the calls that can fail.
             s.replies = {{0}, {0}, {0}, {3}};
         }},
        {"basic_setup_method", [](auto& s) { s.values["flow_units"] = Variant::i2(253); }},
        {"basic_setup_method", [](auto& s) { s.values["flow_units"] = Variant::i2(80); }},
        {"analog_output_method", nullptr},
        {"pulse_output_method",
         [](auto& s) {
             // Pulse mode refused, so the response display is among the calls.
             s.replies = {{0}, {4}};
         }},
        {"digital_input_output_method",
         [](auto& s) {
             // Channel 1, Yes, channel 2, done, which covers both channel paths in one run.
             s.choices = {0, 0, 1, 1};
         }},
        {"configure_totalizer",
         [](auto& s) {
             // Both totalizer writes are refused, adding two response displays.
             s.replies = {{0}, {2}, {2}};
         }},
        {"configure_display_method",
         [](auto& s) {
             // The display write is refused, adding one response display.
             s.replies = {{0}, {7}};
         }},
    };
    // Instruments numbers the host calls, and failAt makes exactly the nth one fail.
    auto& in = hostlib::Instruments::get();
    for (const auto& k : cases) {
        in.resetCalls();
        runWith(k.method, k.arrange);
        // The clean run's call count bounds the failing runs below.
        const std::uint64_t calls = in.calls();
        // Each call of the clean run fails once, in its own fresh run.
        for (std::uint64_t n = 1; n <= calls; ++n) {
            in.resetCalls();
            in.failAt(n, E_ACCESSDENIED);
            HRESULT result = S_OK;
            const Lines lines = runWith(k.method, k.arrange, &result);
            // Faults are cleared before the assertions, so an assertion that ends the test cannot
            // leave a fault armed.
            in.clearFaults();
            // The body must return the failing call's own code.
            EXPECT_EQ(result, E_ACCESSDENIED) << k.method << " failing call " << n;
            ASSERT_FALSE(lines.empty());
            // " !! " marks the failed call in the trace; it must be the last line, proving the
            // body made no call after the failure.
            EXPECT_NE(lines.back().find(" !! "), std::string::npos)
                << k.method << ": the body went on after failing call " << n << ": " << lines.back();
        }
    }
}

}  // namespace
}  // namespace ddtest
