// The setup wizards, the working upper range value, the zero and trim methods and the pulse output test,
// run against the scripted runtime: the calls of each script, the branches its answers choose, aborts at
// prompting calls and failing host calls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "hostlib/relations.h"
#include "tests/support/forwarding_runtime.h"
#include "tests/support/method_fixture.h"

namespace ddtest {
namespace {

using hostlib::CommandReply;
using hostlib::EditAnswer;
using hostlib::MoreStatusReply;

// A text as the trace quotes it.
std::string quoted(std::string_view text) { return hostlib::fmt(text); }

// Renders a whole number in decimal, the way the trace prints counts, codes and array numbers; for
// example, n(15) gives "15" and n(-1) gives "-1".
std::string n(long v) { return std::to_string(v); }

// These texts are compared with trace lines only after passing through quoted, so they must match
// the script's literals character for character, including the "|en|" prefix and the CR/LF pairs.
constexpr std::string_view kLoopWarning = "|en|Warning- Remove loop from automatic control.";
constexpr std::string_view kReturnLoop = "|en|Return loop to automatic control.";
constexpr std::string_view kWriteProtected =
    "|en|Aborting\r\nWrite Protection is enabled, it must be disabled prior to this operation.";
// The scaled trim's error exits pass this text to GetLanguageText, and in the test below the
// runtime answers with its leading segment "Aborting method due to last error", which is then
// shown in a two-second Delay.
constexpr std::string_view kAbortNotice =
    "Aborting method due to last error|fr|Abandon d? ? la derni?re erreur|de|Abbruch Vorgang wg. letzt. "
    "Fehler|kt|era-niyori tyuusisimasita";

// The runtime calls of one run as `view` shows them, written step by step from a method's script.
class Calls {
public:
    // table_ is the SetLocals line that precedes each prompting call; for example, Calls(5) yields
    // "SetLocals(Collection[5])". statusArray is the number of the character array that Send fills
    // and that code reads. It is 1 for a method run directly, and higher for abort-method runs
    // whose arrays are created after the main run's.
    explicit Calls(int locals, int statusArray = 1)
        : table_("SetLocals(Collection[" + n(locals) + "])"), status_(statusArray) {}

    // Appends the line verbatim and returns the builder, so a script is written as one chain whose
    // order must match the body's order of calls exactly.
    Calls& call(std::string line) {
        lines_.push_back(std::move(line));
        return *this;
    }
    // An aborting call and the abort check after it.
    Calls& checked(std::string line) {
        // An aborting call is followed at once by the abort check; BOOL:0 means the run was not
        // aborted, so the body goes on. leave writes the aborted form instead.
        call(std::move(line));
        return call("get_Aborted() -> BOOL:0");
    }
    // A prompting call: the locals table, the call, the abort check.
    Calls& prompted(std::string line) {
        // The locals table is handed over before the prompt, so the host can show current local
        // values; that is why each Acknowledge, GetDevVarValue, Delay and SelectFromList is
        // preceded by it.
        call(table_);
        return checked(std::move(line));
    }
    // ids is the second argument as the trace prints it: "I2:0" when no variable ids are passed,
    // or a reference form such as "ByRef6003:[3,4]" when the text formats variables.
    Calls& ack(std::string_view text, std::string_view ids = "I2:0") {
        return prompted("Acknowledge(" + quoted(text) + ", " + std::string(ids) + ")");
    }
    // The edit's result I4:0 is what the scripted runtime returns for an accepted edit; the new
    // value itself reaches the device variable, not this line.
    Calls& edit(std::string_view prompt, std::string_view variable, std::string_view ids = "I2:0") {
        return prompted("GetDevVarValue(" + quoted(prompt) + ", " + std::string(ids) + ", " + quoted(variable) +
                        ") -> I4:0");
    }
    // The three handling settings that the main methods make first. leave_fixed_pulse_output makes
    // only the first and third of them, so its test writes them by hand.
    Calls& prologue() {
        call("SetCommStatusHandling(UI1:255, I4:0)");
        call("SetAllResponseCodesHandling(I4:0)");
        return call("SetDeviceStatusHandling(UI1:255, I4:0)");
    }
    // The write-protect gate of an unprotected device, then the loop warning.
    Calls& gate() {
        // With write_protect read as 0 the body goes on to the loop warning. With 1, the
        // write-protect test instead expects kWriteProtected, then ProcessAbort and leave.
        sendCommand(15);
        read("write_protect", 0);
        return ack(kLoopWarning);
    }
    // SendCommand carries only the command number and no status array, so no response-code read
    // follows it, unlike send.
    Calls& sendCommand(int command) { return checked("SendCommand(I4:" + n(command) + ")"); }
    // value is written as an I2 result, matching how the script answers integer variables with
    // Variant::i2.
    Calls& read(std::string_view variable, int value) {
        return call("IVarValue(" + quoted(variable) + ") -> I2:" + n(value));
    }
    // BOOL:-1 is the VARIANT_BOOL true that IAssign returns on success.
    Calls& assign(std::string_view variable, int value) {
        return call("IAssign(" + quoted(variable) + ", I2:" + n(value) + ") -> BOOL:-1");
    }
    // Reads one variable and assigns the same value to another. For example, copy("a", "b", 1)
    // gives IVarValue("a") -> I2:1 followed by IAssign("b", I2:1) -> BOOL:-1.
    Calls& copy(std::string_view from, std::string_view to, int value) { return read(from, value).assign(to, value); }
    // One read of an element of character array #array.
    Calls& element(int index, int value, int array) {
        // For example, element(4, 0, 2) is byte 4 of character array #2, which reads 0; the
        // polling tests read the failure bits there after GetMoreStatus fills arrays #1 and #2.
        return call("DDCharArray#" + n(array) + ".get_Item(I4:" + n(index) + ") -> UI1:" + n(value));
    }
    // Byte 0 of the status array holds the response code, so each code check the body makes shows
    // up as one of these reads.
    Calls& code(int value) { return element(0, value, status_); }
    // Send(command, status), then the read of its response code.
    Calls& send(int command, int responseCode) {
        // The abort check comes between the Send and the read of its code, so the code is read
        // only after the run is found still going.
        checked("Send(I4:" + n(command) + ", DDCharArray#" + n(status_) + ")");
        return code(responseCode);
    }
    Calls& show(int command, int responseCode) {
        return checked("DisplayResponseStatus(I4:" + n(command) + ", UI1:" + n(responseCode) + ")");
    }
    // The edit-send-show step's send: a code other than 0 is read again and shown.
    Calls& sendAndShow(int command, int responseCode) {
        // A zero code is read once and nothing is shown. A nonzero code, for example 7, gives a
        // second read of byte 0 and then DisplayResponseStatus(I4:cmd, UI1:7).
        send(command, responseCode);
        // Reading the code again before showing it mirrors the body, which tests the code and then
        // fetches it afresh as the display argument.
        if (responseCode != 0) code(responseCode).show(command, responseCode);
        return *this;
    }
    // One pass of a timed polling loop.
    Calls& poll(std::string_view progress, int responseCode) {
        // The ten-second Delay carries the progress text and is prompted, so a user abort during
        // polling lands here, as the abort cases at "Delay(" show.
        prompted("Delay(I4:10, " + quoted(progress) + ", I2:0)");
        // GetMoreStatus always names arrays #1 and #2, while the following code read uses status_;
        // the two agree only for a run whose status array is #1.
        checked("GetMoreStatus(DDCharArray#1, DDCharArray#2)");
        // The response code decides whether polling goes on; in the auto-zero script a code of 8
        // gives another pass and 0 ends the loop.
        return code(responseCode);
    }
    // An abort check that finds the run aborted: the abort methods of the list run, the list is resolved.
    Calls& leave(const std::vector<std::string>& abortMethods = {}) {
        // BOOL:-1 is the check that finds the run aborted. What follows is the list of abort
        // methods at that moment, each one run, and the list read once more with the same count.
        call("get_Aborted() -> BOOL:-1");
        // The count is the number of abort methods registered when the abort is seen; for example,
        // leave({"return_to_normal"}) writes Collection[1] both times.
        const std::string list = "get_AbortMethods() -> Collection[" + n(static_cast<long>(abortMethods.size())) + "]";
        call(list);
        // view turns the GetMethodRuntime call that starts an abort method into "run <name>", so
        // each listed name appears here in order.
        for (const auto& m : abortMethods) call("run " + m);
        return call(list);
    }
    // Returns a copy, so the builder can still be extended or reused after its lines are taken.
    Lines lines() const { return lines_; }

private:
    // The SetLocals line fixed at construction, written before every prompted call.
    std::string table_;
    // The number of the character array that send and code use for the response code.
    int status_;
    // The calls written so far, in order.
    Lines lines_;
};

// The calls of run `n` (1: the run the test started) without the runtime's prefix, with the reads and writes
// of character arrays made while that run was current, and "run <name>" for each abort method it started.
Lines view(const Lines& trace, int run = 1) {
    // Walks the host trace once and tracks which runtime is current, because character-array lines
    // carry no run number of their own and belong to whichever run last made a call.
    Lines out;
    // 0 means no runtime yet, so array lines before the first runtime call are never kept.
    int current = 0;
    // The prefix that marks this run's own calls; for example, with run 1,
    // "DDMethodRuntime#1.Send(I4:43, DDCharArray#1)" is kept as "Send(I4:43, DDCharArray#1)".
    const std::string self = "DDMethodRuntime#" + n(run) + ".";
    for (const auto& line : trace) {
        if (auto at = line.find(".GetMethodRuntime("); at != std::string::npos) {
            // The name is the first quoted text after the call; nameAt points just past its
            // opening quote.
            const auto nameAt = line.find('"', at) + 1;
            const std::string name = line.substr(nameAt, line.find('"', nameAt) - nameAt);
            const auto resultAt = line.find("-> DDMethodRuntime#");
            // 19 is the length of "-> DDMethodRuntime#", so stoi reads the run number that follows
            // it and stops at the first non-digit. A call with no result counts as run 0.
            const int started = resultAt == std::string::npos ? 0 : std::stoi(line.substr(resultAt + 19));
            // Only a start made while this run is current is recorded, and not a return to this
            // run itself; this is how leave's "run <name>" lines arise.
            if (current == run && started != run) out.push_back("run " + name);
            current = started;
        } else if (line.rfind("DDMethodRuntime#", 0) == 0) {
            // The runtime number right after the 16-character prefix becomes current, even for
            // lines of other runs, so their later array reads are dropped.
            current = std::stoi(line.substr(16));
            if (line.rfind(self, 0) == 0) out.push_back(line.substr(self.size()));
        } else if (line.rfind("DDCharArray#", 0) == 0 && current == run &&
                   (line.find(".get_Item(") != std::string::npos || line.find("_Text(") != std::string::npos)) {
            // Only element reads (get_Item) and the text calls (put_Text, get_Text) are kept;
            // other character-array lines, such as their creation, are left out of the view.
            out.push_back(line);
        }
    }
    return out;
}

// Counts the lines that begin with prefix; rfind(prefix, 0) == 0 is a starts-with test that never
// searches past position 0.
std::size_t countStarting(const Lines& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The lines that begin with prefix, in trace order, for comparing which calls of a kind were made,
// such as the DisplayResponseStatus lines.
Lines starting(const Lines& lines, std::string_view prefix) {
    Lines out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// True when part occurs as one unbroken run of consecutive lines, so interleaved calls make it
// fail.
bool contains(const Lines& lines, const Lines& part) {
    return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

bool endsWith(const Lines& lines, const Lines& tail) {
    // The size test comes first, because lines.end() - tail.size() would be out of range for a
    // shorter list.
    return lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), lines.end() - tail.size());
}

// A command-48 answer: the response code and 25 data bytes, one of them set.
MoreStatusReply more(BYTE responseCode, int byte = 0, BYTE value = 0) {
    // Builds a command-48 reply. byte must lie in 0..24 for the indexed write, and every other
    // data byte stays 0; for example, more(32, 4, 0x40) sets only data[4] to 0x40.
    MoreStatusReply r;
    r.responseCode = responseCode;
    r.data.assign(25, 0);
    r.data[static_cast<std::size_t>(byte)] = value;
    return r;
}

// An accepted edit that sets the given value.
EditAnswer entered(double value) { return EditAnswer{true, value}; }
// An accepted edit with no value. In the burst-mode cases the working copy keeps what it held:
// mode 1 with kept still asks for the burst command.
constexpr EditAnswer kept{true, std::nullopt};

class WizardTrimMethods : public MethodFixture {
protected:
    // Each test starts from freshly computed items, with the three range and current variables
    // computed and write_protect 0, so the gate passes unless a case sets it to 1.
    void SetUp() override {
        MethodFixture::SetUp();
        // A fatal failure in the base setup leaves the host unusable, so nothing more is set up.
        if (HasFatalFailure()) return;
        freshItems();
        compute({"upperRange_value", "lowerRange_value", "loopCurrent"});
        script.values["write_protect"] = Variant::i2(0);
    }

    // What the reference expressions walk, computed (again) beforehand: traces then hold the bodies' own calls,
    // and a collection or array seeded by an earlier case is back to its description.
    void freshItems() {
        // Arrays and collections are recomputed, so a seed made by seedCollection or
        // seedDynamicVariables in an earlier case no longer shows.
        for (auto* item : host().items(DDItemKind_ItemArray)) ASSERT_EQ(host().compute(*item), S_OK);
        for (auto* item : host().items(DDItemKind_Collection)) ASSERT_EQ(host().compute(*item), S_OK);
        // Resetting the call counters and clearing the error log makes traces and reports start at
        // the body's own calls and messages.
        hostlib::Instruments::get().resetCalls();
        host().errorLog()->clear();
    }

    // The answers of each method's main path.
    void mainAnswers(std::string_view method) {
        // Methods not named here get no answers. Several answer lists are consumed in order: for
        // example, auto_zero's more(8) then more(0) gives two polls, and burstmode's entered(1)
        // then kept turns burst on and then leaves the burst command as it is.
        auto& v = script.values;
        if (method == "method_upper_range") {
            v["upperRange_value"] = Variant::r8(100);
            v["lowerRange_value"] = Variant::r8(0);
        } else if (method == "reverse_flow_method") {
            v["reverse_flow_mode"] = Variant::i2(1);
            // reverse_flow_mode starts at 1 and the edit enters 0, so the test sees 1 copied in
            // and 0 written back.
            script.devVarEdits = {entered(0)};
        } else if (method == "alarm_level_method") {
            v["analog_standard_mode"] = Variant::i2(0);
            script.devVarEdits = {entered(1)};
        } else if (method == "burstmode_method") {
            v["burst_mode_select"] = Variant::i2(0);
            v["burst_command_number"] = Variant::i2(3);
            script.devVarEdits = {entered(1), kept};
        } else if (method == "variablemapping_method") {
            v["secondary_variable_code"] = Variant::i2(2);
            v["tertiary_variable_code"] = Variant::i2(3);
            v["quaternary_variable_code"] = Variant::i2(4);
            // Second becomes 5, third is kept at 3, and fourth becomes 6; the variable-mapping
            // test expects exactly these values copied back.
            script.devVarEdits = {entered(5), kept, entered(6)};
        } else if (method == "auto_zero") {
            v["coil_drive_frequency"] = Variant::i2(1);
            script.moreStatus = {more(8), more(0)};
        } else if (method == "electronics_trim") {
            v["flow_units"] = Variant::i2(57);
            v["coil_drive_frequency"] = Variant::i2(1);
            v["flow_tube_calibration_number"] = Variant::i2(77);
            script.moreStatus = {more(0)};
        } else if (method == "abortmethod_reutrn_trim_params") {
            v["local_flow_units"] = Variant::i2(57);
            v["local_coil_drive_frequency"] = Variant::i2(1);
            v["local_flow_tube_calibration_number"] = Variant::i2(77);
        } else if (method == "electronics_univ_trim") {
            // The id that VarId("flow_units") returns; the edit prompt then carries it as
            // ByRef6003:[9].
            script.varIds["flow_units"] = 9;
            script.devVarEdits = {entered(12.5)};
            script.moreStatus = {more(0)};
        } else if (method == "fixed_frequency_mode") {
            v["pulse_output_test"] = Variant::i2(0);
            script.varIds["pulse_output_test"] = 3;
            script.varIds["pulse_output_value"] = 4;
            // Choice 0 is "Enter value", taken once, and choice 1 is End; the single entry of 20
            // lies in the accepted 1..11000 range.
            script.choices = {0, 1};
            script.devVarEdits = {entered(20)};
        } else if (method == "scaled_dac_trim") {
            v["loopCurrent"] = Variant::r8(0);
            // Proceed on the scale question, then Yes at 4 mA and Yes at 20 mA; the two edits are
            // the reference-meter readings.
            script.choices = {0, 0, 0};
            script.devVarEdits = {entered(4.013), entered(19.99)};
        }
    }

    // Runs the method with the current script and returns the view of one run, run 1 by default.
    Lines calls(std::string_view method, int run = 1) { return view(this->run(method), run); }

    // Runs a body as an abort method runs (InAbort true); the view of its run.
    Lines callsInAbort(std::string_view method) { return view(runAsAbortMethod(method)); }

    // The runs made: the method, then the abort methods it ran.
    std::vector<std::string> runs() const {
        // script.runs lists the main method first, then each abort method it started, in the order
        // they ran.
        std::vector<std::string> out;
        for (const auto& r : script.runs) out.push_back(r.method);
        return out;
    }

    // Runs the method with the user aborting in the first runtime call whose view line starts with `call`,
    // found in a run with the same answers beforehand; the trace of the aborted run.
    Lines abortedAt(std::string_view method, std::string_view call) {
        // The first run may change the script's values and use up its answers, so a copy is kept
        // and restored before the aborted run. This makes the same calls happen in the same order.
        const hostlib::MethodScript answers = script;
        const Lines first = run(method);
        std::uint64_t number = 0;
        bool found = false;
        // number counts every runtime call up to and including the match, including calls of other
        // runs, so userAbortAt, counted from 1, points at the same call in the second run.
        for (const auto& l : first) {
            if (l.rfind("DDMethodRuntime#", 0) != 0) continue;
            ++number;
            // 18 is the length of "DDMethodRuntime#1.", so the search text is matched against the
            // call name and its arguments of run 1 only.
            if (l.rfind("DDMethodRuntime#1.", 0) == 0 && l.substr(18).rfind(call, 0) == 0) {
                found = true;
                break;
            }
        }
        // Without a match, number ends as the count of all runtime calls and the second run aborts
        // at the last one, so the failure is reported here.
        EXPECT_TRUE(found) << "no call " << call << " in " << method;
        script = answers;
        script.userAbortAt = number;
        return run(method);
    }

    // Runs the method with the first host call whose trace line starts with `line` failing with `code`.
    HRESULT failingAt(std::string_view method, std::string_view line, HRESULT code, Lines* trace) {
        const hostlib::MethodScript answers = script;
        auto& in = hostlib::Instruments::get();
        // The call counters are reset before each of the two runs, so an index taken from the
        // first trace names the same host call in the second.
        in.resetCalls();
        const Lines first = run(method);
        std::size_t at = 0;
        while (at < first.size() && first[at].rfind(line, 0) != 0) ++at;
        EXPECT_LT(at, first.size()) << "no call " << line << " in " << method;
        script = answers;
        host().errorLog()->clear();
        in.resetCalls();
        // at is the 0-based position of the first matching trace line; failAt counts from 1, hence
        // at + 1.
        in.failAt(at + 1, code);
        HRESULT result = S_OK;
        *trace = run(method, &result);
        // Faults are cleared right away, so the next case in the same test runs without an
        // injected failure.
        in.clearFaults();
        return result;
    }

    std::vector<std::string> reports() {
        // Returns the messages logged since the last clear and clears the log, so each call sees
        // only the new ones.
        auto m = host().errorMessages();
        host().errorLog()->clear();
        return m;
    }

public:
    using PackageFixture::seedCollection;

    // Gives dynamic_variables the element 0 (primary_variable) and, unless `target` is empty, an element 1.
    void seedDynamicVariables(std::u16string target, LONG kind) {
        // Replaces the array's elements with a new list. Element 0 always refers to the collection
        // primary_variable, and element 1 is added only for a non-empty target, with the given
        // kind.
        auto* array = host().item<hostlib::DDItemArray>("dynamic_variables");
        ASSERT_NE(array, nullptr);
        auto list = hostlib::makeHostObject<hostlib::DDElementList>();
        // Each element gets its index and an item reference by name and kind. The last two Add
        // arguments are given as 0.
        auto add = [&](SHORT index, std::u16string name, LONG k) {
            auto element = hostlib::makeHostObject<hostlib::DDElement>();
            element->put_Index(index);
            auto reference = hostlib::makeHostObject<hostlib::DDItemReference>();
            reference->set(std::move(name), k);
            element->putref_Reference(reference.get());
            IDDElement* e = element.get();
            LONG none = 0;
            list->Add(&e, &none, &none);
        };
        add(0, u"primary_variable", DDItemKind_Collection);
        if (!target.empty()) add(1, std::move(target), kind);
        array->putref_Elements(list.get());
        // The calls made while building the list are cleared, so the method's trace starts clean.
        hostlib::Instruments::get().resetCalls();
    }
};

// --- attributes and locals ----------------------------------------------------------------------------

struct AttributeCase {
    const char* method;
    const char* label;  // null: nothing is set
    const char* help;   // null: no help
};

// Label comes before Help in each method's attribute trace. A method with neither attribute, such
// as method_upper_range, yields an empty list, and one with only a label yields one line.
TEST_F(WizardTrimMethods, AttributeProceduresSetLabelThenHelp) {
    const AttributeCase cases[] = {
        {"method_upper_range", nullptr, nullptr},
        {"reverse_flow_method", "|en|Reverse Flow", "|en|Configure the transmitter's ability to read reverse flow."},
        {"alarm_level_method", "|en|Alarm Level",
         "|en|Configure the alarm level that sets that alarm and saturation values."},
        {"burstmode_method", "|en|Burst Mode", "|en|Configure burst mode."},
        {"variablemapping_method", "|en|Variable Mapping", "|en|Configure variable mapping."},
        {"auto_zero", "|en|Auto Zero", "|en|Auto Zero"},
        {"abortmethod_reutrn_trim_params", "|en|Electronics Trim", nullptr},
        {"electronics_trim", "|en|Electronics Trim",
         "|en|Electronics trim is the function by which the factory calibrates the transmitter. This procedure is "
         "rarely needed by customers. It is only necessary if you suspect the Talvernik Q4T7E is no longer "
         "accurate. A Talvernik Z9K3 Calibration Standard is required to complete a digital trim. Attempting a "
         "digital trim without a Talvernik Z9K3 Field Calibrator may result in an inaccurate transmitter or an "
         "error message. Electronics trim must be performed only with the coil drive set to 5 Hz and with a "
         "nominal sensor calibration number stored in memory."},
        {"electronics_univ_trim", "|en|Universal Trim",
         "|en|Universal Auto Trim - used to configure other manufacturer's sensor. The trim determines the correct "
         "sensor gain and coil drive current."},
        {"fixed_frequency_mode", "|en|Pulse Output Test",
         "|en|The Pulse Output Loop Test allows you to drive the frequency output at terminals 3 and 4 to a desired "
         "value. This capability allows you to check auxiliary equipment prior to start-up. On the LOI the test "
         "will end after five minutes if the transmitter is not returned to normal operation manually."},
        {"leave_fixed_pulse_output", "Leaving FO1 Fixed Pulse Frequency Mode", nullptr},
        {"scaled_dac_trim", "|en|Scaled Analog Trim",
         "Digital to Analog Scaled Trim- Allows the calibration of the Analog Output with an external reference at "
         "the operating endpoints of the Analog Output.|fr|Ajustage d'?chelle analogique- Permet l'?talonnage de "
         "la sortie analogique s?lectionn?e par rapport ? une r?f?rence externe aux limites de la plage de "
         "fonctionnement de la sortie analogique.|de|Skalierter Digital zu Analog Abgleich- erm?glichgt die "
         "Einstellung des Analogausgangs mit einem Referenznormal an den Endpunkten des analogen Ausgangs.|kt|"
         "suke-rinngu .b.D/A .e.torimu - opere-thinngu enndopoinntonitaisuru senntakusita anarogusyuturyokuto "
         "gaibusizikeitono kyaribure-syonnwo okonaimasu."},
    };
    // trace evaluates the method item itself, so only its put_Label and put_Help calls are
    // compared, not the body's calls.
    for (const auto& c : cases) {
        Lines expected;
        if (c.label) expected.push_back("DDMethod#1.put_Label(" + quoted(c.label) + ")");
        if (c.help) expected.push_back("DDMethod#1.put_Help(" + quoted(c.help) + ")");
        EXPECT_EQ(trace(c.method, DDItemKind_Method), expected) << c.method;
    }
}

struct LocalsCase {
    const char* method;
    std::vector<std::string> keys;
};

// The keys of the first run's locals must equal the declared order. A duplicated or misordered
// local would show as a different vector.
TEST_F(WizardTrimMethods, EveryLocalsTableHoldsTheDeclaredLocalsInOrder) {
    const LocalsCase cases[] = {
        {"reverse_flow_method", {"status"}},
        {"alarm_level_method", {"status"}},
        {"burstmode_method", {"status"}},
        {"variablemapping_method", {"status", "id"}},
        {"auto_zero", {"status", "xmtr_status", "number_of_tries", "delay_time", "digital_status_retries"}},
        {"electronics_trim",
         {"status", "xmtr_status", "var_id", "result", "number_of_tries", "delay_time", "digital_status_retries",
          "coil_freq"}},
        {"electronics_univ_trim",
         {"status", "xmtr_status", "var_id", "id", "fval", "number_of_tries", "delay_time",
          "digital_status_retries", "coil_freq", "getdev_err", "flow_unit"}},
        {"fixed_frequency_mode", {"status", "choice", "pulse_output_test_local", "pulse_output_value_local", "var_id"}},
        {"leave_fixed_pulse_output", {"status", "var_id"}},
        {"abortmethod_reutrn_trim_params", {"status"}},
        {"scaled_dac_trim",
         {"retry", "status", "low", "high", "tmp_av", "disp_string1", "disp_string2", "slen1", "slen2"}},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(c.method);
        // This case is also given two command replies, the first answered 0 and the second 1,
        // before it runs.
        if (std::string_view(c.method) == "abortmethod_reutrn_trim_params") script.replies = {{0}, {1}};
        run(c.method);
        ASSERT_FALSE(script.runs.empty());
        std::vector<std::string> keys;
        for (const auto& [key, value] : script.runs[0].locals) keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.method;
        // Every method in the list prompts at least once, so at least one locals table is handed
        // over.
        EXPECT_GT(script.runs[0].localsTables, 0) << c.method;
    }
    // method_upper_range is checked apart: its body makes no prompting call, so its locals-table
    // count stays at 0.
    script = {};
    mainAnswers("method_upper_range");
    run("method_upper_range");
    EXPECT_EQ(script.runs.at(0).localsTables, 0) << "a body without prompts hands over no table";
}

// The last table of a main path: each local with its kind and the value the script left in it.
TEST_F(WizardTrimMethods, LocalsTablesCarryEachLocalsKindAndCurrentValue) {
    using Table = std::vector<std::pair<std::string, std::string>>;
    // The values are those of the last table handed over, after the whole main path. For example,
    // electronics_univ_trim's table of 11 locals matches its 11 declared names.
    const std::pair<const char*, Table> cases[] = {
        {"auto_zero",
         {{"status", "chars"},
          {"xmtr_status", "chars"},
          {"number_of_tries", "I4:2"},
          {"delay_time", "I4:10"},
          {"digital_status_retries", "I4:15"}}},
        {"electronics_trim",
         {{"status", "chars"},
          {"xmtr_status", "chars"},
          {"var_id", "Long array"},
          {"result", "I4:0"},
          {"number_of_tries", "I4:1"},
          {"delay_time", "I4:10"},
          {"digital_status_retries", "I4:45"},
          {"coil_freq", "I4:0"}}},
        {"electronics_univ_trim",
         {{"status", "chars"},
          {"xmtr_status", "chars"},
          {"var_id", "Long array"},
          {"id", "Long array"},
          {"fval", "R4:0"},
          {"number_of_tries", "I4:1"},
          {"delay_time", "I4:10"},
          {"digital_status_retries", "I4:15"},
          {"coil_freq", "I4:0"},
          {"getdev_err", "I4:0"},
          {"flow_unit", "I4:0"}}},
        {"fixed_frequency_mode",
         {{"status", "chars"},
          {"choice", "I4:1"},
          {"pulse_output_test_local", "I4:0"},
          {"pulse_output_value_local", "R4:0"},
          {"var_id", "Long array"}}},
        {"leave_fixed_pulse_output", {{"status", "chars"}, {"var_id", "Long array"}}},
        {"variablemapping_method", {{"status", "chars"}, {"id", "Long array"}}},
        {"scaled_dac_trim",
         {{"retry", "I4:0"},
          {"status", "chars"},
          {"low", "R4:4"},
          {"high", "R4:20"},
          {"tmp_av", "R4:19.99"},
          {"disp_string1", "chars"},
          {"disp_string2", "chars"},
          {"slen1", "I4:60"},
          {"slen2", "I4:60"}}},
    };
    // Each case starts from an empty script with the gate open and its main answers, so one
    // method's values cannot leak into the next.
    for (const auto& [method, expected] : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(method);
        run(method);
        ASSERT_FALSE(script.runs.empty()) << method;
        Table seen = script.runs[0].locals;
        for (auto& [key, value] : seen) {
            // Character-array locals become "chars" because their array numbers depend on how many
            // arrays the run has already made.
            if (value.rfind("DDCharArray#", 0) == 0) value = "chars";
            if (value == "VT2003" || value.rfind("ByRef6003:", 0) == 0) value = "Long array";
            // The 10-character prefix "ByRef4003:" or "ByRef4004:" is dropped and the value kept;
            // for example, "ByRef4003:15" becomes "I4:15".
            if (value.rfind("ByRef4003:", 0) == 0) value = "I4:" + value.substr(10);
            if (value.rfind("ByRef4004:", 0) == 0) value = "R4:" + value.substr(10);
        }
        EXPECT_EQ(seen, expected) << method;
    }
}

// --- the write-protect gate, InAbort, aborts and failing calls, across the methods ------------------------

struct GatedMethod {
    const char* method;
    int locals;
};
// locals is each method's locals count, the number written in its SetLocals lines; it matches the
// key counts in the locals-order test, for example 11 for electronics_univ_trim.
constexpr GatedMethod kGated[] = {
    {"reverse_flow_method", 1},   {"alarm_level_method", 1}, {"burstmode_method", 1},
    {"variablemapping_method", 2}, {"auto_zero", 5},          {"electronics_trim", 8},
    {"electronics_univ_trim", 11}, {"fixed_frequency_mode", 5}, {"scaled_dac_trim", 9},
};

// At the gate no abort method is registered yet, so the aborted run's list is empty both times it
// is read and nothing else runs.
TEST_F(WizardTrimMethods, WriteProtectedDeviceEndsEveryGatedMethodAtTheGate) {
    for (const auto& g : kGated) {
        script = {};
        script.values["write_protect"] = Variant::i2(1);
        mainAnswers(g.method);
        const Lines expected = Calls(g.locals)
                                   .prologue()
                                   .sendCommand(15)
                                   .read("write_protect", 1)
                                   .ack(kWriteProtected)
                                   .call("ProcessAbort()")
                                   .leave()
                                   .lines();
        // The whole trace is compared, so any call after the leave, or before the gate, would fail
        // the case.
        EXPECT_EQ(calls(g.method), expected) << g.method;
    }
}

// Run as an abort method, the body sees the abort check come back aborted but reads no
// abort-method list. It keeps going through its main path to the closing text.
TEST_F(WizardTrimMethods, RunAsAbortMethodNoAbortCheckEndsTheBody) {
    // Write protected, so the gate's ProcessAbort marks the run aborted from the start.
    for (const auto& g : kGated) {
        script = {};
        script.values["write_protect"] = Variant::i2(1);
        mainAnswers(g.method);
        const Lines lines = callsInAbort(g.method);
        EXPECT_EQ(countStarting(lines, "get_AbortMethods"), 0u) << g.method;
        // The last two lines are the closing acknowledgement and its abort check, which still
        // reads -1 because the run stays marked aborted.
        EXPECT_TRUE(endsWith(lines, {"Acknowledge(" + quoted(kReturnLoop) + ", I2:0)", "get_Aborted() -> BOOL:-1"}))
            << g.method << " does not reach its closing text";
    }
}

struct AbortCase {
    const char* method;
    const char* at;  // the prompting call the user aborts
    std::vector<std::string> abortMethods;
};

// Which abort methods run depends on where the abort comes. electronics_trim at its first
// Acknowledge has none, because AddAbortMethod comes after it, while at "Set flow rate" its
// restore method is registered.
TEST_F(WizardTrimMethods, UserAbortRunsTheAbortMethodsOfThatMomentAndEndsTheBody) {
    const AbortCase cases[] = {
        {"reverse_flow_method", "GetDevVarValue(", {}},
        {"alarm_level_method", "GetDevVarValue(", {}},
        {"burstmode_method", "GetDevVarValue(\"|en|Burst Options", {}},
        {"variablemapping_method", "GetDevVarValue(\"|en|Variable Mapping\r\\n\r\\nSelect the 'Fourth", {}},
        {"auto_zero", "Delay(", {}},
        {"electronics_trim", "Acknowledge(\"|en|Required Device Configuration", {}},
        {"electronics_trim", "Acknowledge(\"|en|Set flow rate", {"abortmethod_reutrn_trim_params"}},
        {"electronics_trim", "Delay(", {"abortmethod_reutrn_trim_params"}},
        {"electronics_univ_trim", "GetDevVarValue(", {}},
        {"fixed_frequency_mode", "Acknowledge(\"|en|Warning", {}},
        {"fixed_frequency_mode", "SelectFromList(", {"leave_fixed_pulse_output"}},
        {"scaled_dac_trim", "Acknowledge(\"|en|Warning", {}},
        {"scaled_dac_trim", "SelectFromList(\"|en|Trim will be scaled", {"return_to_normal"}},
        {"scaled_dac_trim", "GetDevVarValue(", {"leave_fixed_current_mode"}},
    };
    // Each case rebuilds the script, because abortedAt leaves the aborted run's answers and values
    // in it.
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(c.method);
        const Lines lines = view(abortedAt(c.method, c.at));
        // The aborted call is the last call of the script: its abort check leaves.
        const Lines tail = Calls(0).leave(c.abortMethods).lines();
        ASSERT_GT(lines.size(), tail.size()) << c.method;
        EXPECT_TRUE(endsWith(lines, tail)) << c.method << " at " << c.at;
        // The line just before the leave must be the aborted call itself; its usual BOOL:0 check
        // has been replaced by the aborted one.
        EXPECT_EQ(lines[lines.size() - tail.size() - 1].rfind(c.at, 0), 0u) << c.method << " at " << c.at;
        std::vector<std::string> expectedRuns{c.method};
        expectedRuns.insert(expectedRuns.end(), c.abortMethods.begin(), c.abortMethods.end());
        // Only the abort methods registered at that moment run: for example, scaled_dac_trim
        // aborted at GetDevVarValue runs leave_fixed_current_mode, because return_to_normal was
        // removed before that prompt.
        EXPECT_EQ(runs(), expectedRuns) << c.method << " at " << c.at;
    }
}

struct FailureCase {
    const char* method;
    const char* line;  // trace line of the failing host call
};

// A failing host call ends the body with that call's code. The failing call is the last line of
// the trace, and no abort method runs after the error.
TEST_F(WizardTrimMethods, FailingHostCallEndsTheBodyWithItsCode) {
    const FailureCase cases[] = {
        {"method_upper_range", "DDKernel#1.GetCollectionMember"},
        {"method_upper_range", "DDMethodRuntime#1.FAssign"},
        {"reverse_flow_method", "DDMethodRuntime#1.IAssign(\"reverse_flow_mode\""},
        {"alarm_level_method", "DDMethodRuntime#1.Send("},
        {"burstmode_method", "DDMethodRuntime#1.SaveValues"},
        {"variablemapping_method", "DDCharArray#1.get_Item"},
        {"auto_zero", "DDMethodRuntime#1.GetMoreStatus"},
        {"electronics_trim", "DDMethodRuntime#1.AddAbortMethod"},
        {"abortmethod_reutrn_trim_params", "DDMethodRuntime#1.Send(I4:143"},
        {"electronics_univ_trim", "DDMethodRuntime#1.VarId"},
        {"fixed_frequency_mode", "DDMethodRuntime#1.SetResponseCodeHandling"},
        {"leave_fixed_pulse_output", "DDMethodRuntime#1.AssignInt"},
        {"scaled_dac_trim", "DDKernel#1.ResolveItemArray"},
        {"scaled_dac_trim", "DDMethodRuntime#1.GetLanguageText"},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(c.method);
        Lines trace;
        // E_ACCESSDENIED is the injected code, and the run's result must be the same code.
        EXPECT_EQ(failingAt(c.method, c.line, E_ACCESSDENIED, &trace), E_ACCESSDENIED) << c.method;
        ASSERT_FALSE(trace.empty());
        // Nothing may follow the failing call; the assertion prints the line that did.
        EXPECT_EQ(trace.back().rfind(c.line, 0), 0u) << c.method << ": a call after the failure: " << trace.back();
        // The trace marks a failed call with "!! " and the code's name.
        EXPECT_NE(trace.back().find("!! E_ACCESSDENIED"), std::string::npos) << trace.back();
        EXPECT_EQ(runs().size(), 1u) << c.method << ": an error runs no abort method";
    }
}

// --- working upper range value ----------------------------------------------------------------------------

// One evaluation of dynamic_variables[1].RANGING.<final> that resolves, as the trace shows it (numbers gone).
Lines rangeEvaluation(std::string_view finalMember, std::string_view variable) {
    // The trace of one successful walk from the array element through RANGING to the final
    // variable, ending with that variable's name.
    return {
        "DDItemReference#.Init(\"dynamic_variables\", I4:8)",
        "DDKernel#.ResolveItemArray(DDItemReference#) -> DDItemArray#",
        "DDKernel#.GetArrayElement(DDItemArray#, I2:1) -> DDCollection#",
        "DDCollection#.get_Reference() -> DDItemReference#",
        "DDItemReference#.get_Kind() -> I4:9",
        "DDCollection#.get_Collection() -> DDCollection#",
        "DDKernel#.GetCollectionMember(DDCollection#, BSTR:\"RANGING\") -> DDCollection#",
        "DDCollection#.get_Reference() -> DDItemReference#",
        "DDItemReference#.get_Kind() -> I4:9",
        "DDCollection#.get_Collection() -> DDCollection#",
        "DDKernel#.GetCollectionMember(DDCollection#, BSTR:" + quoted(finalMember) + ") -> DDVariable#",
        "DDVariable#.get_Reference() -> DDItemReference#",
        "DDItemReference#.get_Kind() -> I4:0",
        "DDItemReference#.get_Name() -> " + quoted(variable),
    };
}

// The body evaluates the upper reference twice and the lower once, then reads the three values and
// assigns one result. With upper 100 and lower 0, 100 + (100 - 0) / 5 gives the stored 120.
TEST_F(WizardTrimMethods, UpperRangeEvaluatesThreeReferencesThenStoresUpperPlusAFifthOfTheSpan) {
    mainAnswers("method_upper_range");
    const Lines trace = run("method_upper_range");
    // Object numbers vary with creation order, so each "#<digits>" is reduced to "#" before
    // comparing.
    static const std::regex number(R"(#\d+)");
    Lines walked;
    // Object-creation lines and the GetMethodRuntime call are dropped, so only the reference walk
    // and the body's calls remain.
    for (const auto& l : trace)
        if (l.rfind("new ", 0) != 0 && l.find("GetMethodRuntime") == std::string::npos)
            walked.push_back(std::regex_replace(l, number, "#"));
    Lines expected;
    for (const auto& part : {rangeEvaluation("UPPER_RANGE_VALUE", "upperRange_value"),
                             rangeEvaluation("UPPER_RANGE_VALUE", "upperRange_value"),
                             rangeEvaluation("LOWER_RANGE_VALUE", "lowerRange_value")})
        expected.insert(expected.end(), part.begin(), part.end());
    for (const char* l : {"DDMethodRuntime#.FVarValue(\"upperRange_value\") -> R8:100",
                          "DDMethodRuntime#.FVarValue(\"lowerRange_value\") -> R8:0",
                          "DDMethodRuntime#.FVarValue(\"upperRange_value\") -> R8:100",
                          "DDMethodRuntime#.FAssign(\"pv_upper_range_value_local\", R4:120) -> BOOL:-1",
                          "DDMethodRuntime#.SaveValues()"})
        expected.push_back(l);
    EXPECT_EQ(walked, expected);
    // A successful walk logs no report.
    EXPECT_TRUE(reports().empty());
}

struct RangeCase {
    double upper, lower;
    HRESULT result;
    float stored;  // when the result is S_OK
};

// Each case starts from an empty script, so only the two range values are set. For example, 10 and
// 20 give 10 + (10 - 20) * 0.2 = 8, and equal bounds give back the upper value.
TEST_F(WizardTrimMethods, UpperRangeArithmetic) {
    const RangeCase cases[] = {
        {100, 0, S_OK, 120.0f},
        {10, 20, S_OK, 8.0f},  // an inverted range is not refused
        {50, 50, S_OK, 50.0f},
        {2.0e38, -2.0e38, S_OK, static_cast<float>(4.0e38 * 0.2 + 2.0e38)},  // the span is formed in double
        {3.0e38, 0, DISP_E_OVERFLOW, 0},  // 3.6E38 lies beyond the single range
    };
    for (const auto& c : cases) {
        script = {};
        script.values["upperRange_value"] = Variant::r8(c.upper);
        script.values["lowerRange_value"] = Variant::r8(c.lower);
        HRESULT hr = S_OK;
        const Lines lines = view(run("method_upper_range", &hr));
        EXPECT_EQ(hr, c.result) << c.upper << " " << c.lower;
        if (c.result == S_OK) {
            ASSERT_TRUE(script.values.contains("pv_upper_range_value_local"));
            EXPECT_EQ(script.values["pv_upper_range_value_local"].raw().fltVal, c.stored) << c.upper << " " << c.lower;
        } else {
            // On overflow nothing is assigned and nothing is saved, so a failed conversion leaves
            // the stored value untouched.
            EXPECT_FALSE(script.values.contains("pv_upper_range_value_local"));
            EXPECT_EQ(countStarting(lines, "FAssign"), 0u);
            EXPECT_EQ(countStarting(lines, "SaveValues"), 0u);
        }
    }
}

struct RangeReferenceCase {
    const char* what;
    std::function<void(WizardTrimMethods&)> seed;
    std::vector<std::string> reports;
    std::vector<std::string> names;  // FVarValue arguments, in call order
};

// Each failed evaluation logs one report at its own site and yields the "!Nothing!" variable. Its
// value of 7 is set only so that reading it succeeds.
TEST_F(WizardTrimMethods, UpperRangeReportsEachFailedReferenceOnceAndUsesNothing) {
    // The report prefix common to every site of this body; only the column part after it differs
    // between evaluations.
    const std::string at = "00R500K90302_methods:1055,";
    const RangeReferenceCase cases[] = {
        {"scaling without UPPER_RANGE_VALUE",
         [](WizardTrimMethods& t) {
             t.seedCollection("scaling", {{u"LOWER_RANGE_VALUE", u"lowerRange_value", DDItemKind_Variable}});
         },
         {at + " 58: reference evaluates to Nothing", at + "122: reference evaluates to Nothing"},
         {"!Nothing!", "lowerRange_value", "!Nothing!"}},
        {"element 1 a variable",
         [](WizardTrimMethods& t) { t.seedDynamicVariables(u"upperRange_value", DDItemKind_Variable); },
         {at + " 44: reference must evaluate to collections", at + "108: reference must evaluate to collections",
          at + "171: reference must evaluate to collections"},
         {"!Nothing!", "!Nothing!", "!Nothing!"}},
        {"no element 1", [](WizardTrimMethods& t) { t.seedDynamicVariables(u"", 0); }, {},
         {"!Nothing!", "!Nothing!", "!Nothing!"}},
        {"no RANGING",
         [](WizardTrimMethods& t) {
             t.seedCollection("primary_variable", {{u"DAQ", u"analog_io", DDItemKind_Collection}});
         },
         {at + " 50: reference evaluates to Nothing", at + "114: reference evaluates to Nothing",
          at + "177: reference evaluates to Nothing"},
         {"!Nothing!", "!Nothing!", "!Nothing!"}},
        {"RANGING a variable",
         [](WizardTrimMethods& t) {
             t.seedCollection("primary_variable", {{u"RANGING", u"upperRange_value", DDItemKind_Variable}});
         },
         {at + " 50: reference must evaluate to collection", at + "114: reference must evaluate to collection",
          at + "177: reference must evaluate to collection"},
         {"!Nothing!", "!Nothing!", "!Nothing!"}},
        {"UPPER_RANGE_VALUE a collection",
         [](WizardTrimMethods& t) {
             t.seedCollection("scaling", {{u"UPPER_RANGE_VALUE", u"analog_io", DDItemKind_Collection},
                                          {u"LOWER_RANGE_VALUE", u"lowerRange_value", DDItemKind_Variable}});
         },
         {at + " 58: reference must evaluate to Variable", at + "122: reference must evaluate to Variable"},
         {"!Nothing!", "lowerRange_value", "!Nothing!"}},
    };
    // freshItems runs before each seed, so each case sees only its own change to the items.
    for (const auto& c : cases) {
        script = {};
        freshItems();
        script.values["upperRange_value"] = Variant::r8(100);
        script.values["lowerRange_value"] = Variant::r8(0);
        script.values["!Nothing!"] = Variant::r8(7);
        c.seed(*this);
        const Lines lines = view(run("method_upper_range"));
        EXPECT_EQ(reports(), c.reports) << c.what;
        std::vector<std::string> names;
        // 11 is the length of FVarValue(" so the substring is the variable name up to its closing
        // quote; the names come out in the order of the three reads: upper, lower, upper.
        for (const auto& l : starting(lines, "FVarValue(")) names.push_back(l.substr(11, l.find('"', 11) - 11));
        EXPECT_EQ(names, c.names) << c.what;
        // The body still saves once even when every reference failed, so a failed reference does
        // not end the run.
        EXPECT_EQ(countStarting(lines, "SaveValues()"), 1u) << c.what << ": a failed reference is no error";
    }
}

// --- reverse flow, alarm level, burst mode, variable mapping ---------------------------------------------

constexpr std::string_view kReversePrompt =
    "|en|Configure Reverse Flow\r\nEnable or disable the transmitter's ability to read reverse flow.";
constexpr std::string_view kAlarmPrompt =
    "|en|Analog Alarm Level Configuration\r\n\r\nSelect the %[L]{analog_standard_mode}:";
constexpr std::string_view kBurstPrompt =
    "|en|Burst Mode\r\n\r\nEnable or disable burst mode:\r\nWhen enabled, this function broadcasts the primary "
    "variables or all dynamic variables approximately three to four times a second. It is a specialized function "
    "used in very specific applications.";
constexpr std::string_view kBurstOptionsPrompt =
    "|en|Burst Options\r\n\r\nSelect the variables to broadcast over the transmitter burst. Choose one of the "
    "following:";
constexpr std::string_view kSecondPrompt =
    "|en|Variable Mapping\r\n\r\nSelect the 'Secondary Variable' of the transmitter to be mapped:\r\nNote: The "
    "Primary Variable is configured for Flow.";
constexpr std::string_view kThirdPrompt =
    "|en|Variable Mapping\r\n\r\nSelect the 'Third Variable' of the transmitter to be mapped:\r\n\r\nNote: The "
    "Primary Variable is configured for Flow.";
constexpr std::string_view kFourthPrompt =
    "|en|Variable Mapping\r\n\r\nSelect the 'Fourth Variable' of the transmitter to be mapped:\r\n\r\nNote: The "
    "Primary Variable is configured for Flow.";

// The working copy starts as the device value of 1, the edit enters 0, and 0 is copied back and
// written with command 177 after command 176 was sent.
TEST_F(WizardTrimMethods, ReverseFlowCopiesTheSettingInEditsItAndWritesItBack) {
    mainAnswers("reverse_flow_method");
    const Lines expected = Calls(1)
                               .prologue()
                               .gate()
                               .sendCommand(176)
                               .copy("reverse_flow_mode", "reverse_flow_mode_local", 1)
                               .edit(kReversePrompt, "reverse_flow_mode_local")
                               .copy("reverse_flow_mode_local", "reverse_flow_mode", 0)
                               .sendAndShow(177, 0)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("reverse_flow_method"), expected);
    EXPECT_EQ(runs(), std::vector<std::string>{"reverse_flow_method"});
}

// The edit changes analog_standard_mode directly, with no working copy, and command 174 writes it.
TEST_F(WizardTrimMethods, AlarmLevelEditsTheStandardAndWritesIt) {
    mainAnswers("alarm_level_method");
    const Lines expected = Calls(1)
                               .prologue()
                               .gate()
                               .edit(kAlarmPrompt, "analog_standard_mode")
                               .sendAndShow(174, 0)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("alarm_level_method"), expected);
}

// With mode 0 copied into the working copy and the edit entering 1, burst_mode_select is read back
// as 1 after command 109. That value is what leads to the burst-options edit and command 108.
TEST_F(WizardTrimMethods, BurstModeOnAsksForTheBurstCommand) {
    mainAnswers("burstmode_method");
    const Lines expected = Calls(1)
                               .prologue()
                               .gate()
                               .read("burst_mode_select", 0)
                               .assign("burst_mode_select_method_local", 0)
                               .call("SaveValues()")
                               .edit(kBurstPrompt, "burst_mode_select_method_local")
                               .copy("burst_mode_select_method_local", "burst_mode_select", 1)
                               .sendAndShow(109, 0)
                               .read("burst_mode_select", 1)
                               .edit(kBurstOptionsPrompt, "burst_command_number")
                               .sendAndShow(108, 0)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("burstmode_method"), expected);
}

// Each code is copied into its own working copy and edited in turn, and all three are copied back
// before the single command 51; the third stays at 3 because its edit was kept.
TEST_F(WizardTrimMethods, VariableMappingEditsThreeCopiesAndWritesTheAssignments) {
    mainAnswers("variablemapping_method");
    const Lines expected = Calls(2)
                               .prologue()
                               .gate()
                               .sendAndShow(50, 0)
                               .copy("secondary_variable_code", "secondVariables_local", 2)
                               .edit(kSecondPrompt, "secondVariables_local")
                               .copy("tertiary_variable_code", "thirdVariables_local", 3)
                               .edit(kThirdPrompt, "thirdVariables_local")
                               .copy("quaternary_variable_code", "fourthVariables_local", 4)
                               .edit(kFourthPrompt, "fourthVariables_local")
                               .copy("secondVariables_local", "secondary_variable_code", 5)
                               .copy("thirdVariables_local", "tertiary_variable_code", 3)
                               .copy("fourthVariables_local", "quaternary_variable_code", 6)
                               .sendAndShow(51, 0)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("variablemapping_method"), expected);
}

struct ShowCase {
    const char* method;
    std::vector<BYTE> replies;  // response codes of the commands, in order (command 15 first)
    std::vector<std::string> shown;
    int writeCommand;
};

// Replies are used in command order, starting with command 15 at the gate. For example, variable
// mapping with {0, 16, 0} answers command 50 with 16, which is shown, yet command 51 is still sent
// once.
TEST_F(WizardTrimMethods, EditSendShowShowsOnlyNonZeroCodesAndGoesOn) {
    const ShowCase cases[] = {
        {"reverse_flow_method", {0, 0, 0}, {}, 177},
        {"reverse_flow_method", {0, 0, 7}, {"DisplayResponseStatus(I4:177, UI1:7)"}, 177},
        {"alarm_level_method", {0, 0}, {}, 174},
        {"alarm_level_method", {0, 7}, {"DisplayResponseStatus(I4:174, UI1:7)"}, 174},
        {"variablemapping_method", {0, 16, 0}, {"DisplayResponseStatus(I4:50, UI1:16)"}, 51},
        {"variablemapping_method", {0, 0, 7}, {"DisplayResponseStatus(I4:51, UI1:7)"}, 51},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(c.method);
        // Each reply carries a response code and no data bytes.
        for (BYTE code : c.replies) script.replies.push_back(CommandReply{code, {}});
        const Lines lines = calls(c.method);
        EXPECT_EQ(starting(lines, "DisplayResponseStatus"), c.shown) << c.method;
        EXPECT_EQ(countStarting(lines, "Send(I4:" + n(c.writeCommand) + ","), 1u) << c.method;
        // A nonzero code does not abort: the run still ends with the closing acknowledgement and a
        // check that finds it not aborted.
        EXPECT_TRUE(endsWith(lines, {"Acknowledge(" + quoted(kReturnLoop) + ", I2:0)", "get_Aborted() -> BOOL:0"}))
            << c.method << " does not end with its closing text";
    }
}

struct BurstCase {
    // Mode 0 starts the working copy at 0 and any other tested mode, 1 or 5, starts it at 1.
    SHORT mode;                        // burst_mode_select at the start
    EditAnswer choice;                 // the user's edit of the working copy
    BYTE code109;
    int copyStart;                     // the working copy's first value
    bool burstCommandAsked;
};

// Only a final value of 1 asks for the burst command; 2 and 3 leave it unasked. A code of 7 for
// command 109 is shown, and the question still follows.
TEST_F(WizardTrimMethods, BurstModeWorkingCopyAndTheBurstCommandEdit) {
    const BurstCase cases[] = {
        {0, kept, 0, 0, false},       {1, kept, 0, 1, true},        {5, kept, 0, 1, true},
        {0, entered(2), 0, 0, false}, {0, entered(3), 0, 0, false}, {0, entered(1), 7, 0, true},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        script.values["burst_mode_select"] = Variant::i2(c.mode);
        script.devVarEdits = {c.choice};
        // The first reply answers command 15 at the gate and the second answers command 109.
        script.replies = {{0, {}}, {c.code109, {}}};
        const Lines lines = calls("burstmode_method");
        const std::string label = "mode " + n(c.mode) + " code " + n(c.code109);
        EXPECT_EQ(starting(lines, "IAssign(\"burst_mode_select_method_local\""),
                  Lines{"IAssign(\"burst_mode_select_method_local\", I2:" + n(c.copyStart) + ") -> BOOL:-1"})
            << label;
        EXPECT_EQ(countStarting(lines, "DisplayResponseStatus(I4:109, UI1:7)"), c.code109 ? 1u : 0u) << label;
        EXPECT_EQ(countStarting(lines, "GetDevVarValue(" + quoted(kBurstOptionsPrompt)), c.burstCommandAsked ? 1u : 0u)
            << label;
        EXPECT_EQ(countStarting(lines, "Send(I4:108,"), c.burstCommandAsked ? 1u : 0u) << label;
        // The line before the last abort check is the closing acknowledgement in every case, so no
        // branch ends the run early.
        EXPECT_EQ(lines.at(lines.size() - 2), "Acknowledge(" + quoted(kReturnLoop) + ", I2:0)") << label;
    }
}

// --- auto zero, electronics trim, universal trim --------------------------------------------------------

constexpr std::string_view kCoilNot37 =
    "|en|The coil frequency is not 37 Hz. Set the coil frequency to 37 Hz and retry the auto zero. The method will "
    "now abort.";
constexpr std::string_view kFillTube = "|en|Fill tube with no flow and set coil frequency to 37 Hz.";

// The zero starts with command 43. The first poll sees code 8 and polls again, and the second sees
// 0, after which the code and byte 4 of array #2 are read before "Auto Zero passed".
TEST_F(WizardTrimMethods, AutoZeroStartsTheZeroAndPollsUntilItIsDone) {
    mainAnswers("auto_zero");
    const Lines expected = Calls(5)
                               .prologue()
                               .gate()
                               .read("coil_drive_frequency", 1)
                               .ack(kFillTube)
                               .send(43, 0)
                               .poll("|en|Auto Zero in progress..", 8)
                               .poll("|en|Auto Zero in progress..", 0)
                               .code(0)
                               .element(4, 0, 2)
                               .ack("|en|Auto Zero passed")
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("auto_zero"), expected);
}

// A coil frequency value of 0 ends the zero before any command, through Abort(BOOL:0). No abort
// method is registered, so the list is empty.
TEST_F(WizardTrimMethods, AutoZeroAbortsAtFiveHertzAndAtAFailedStart) {
    script.values["coil_drive_frequency"] = Variant::i2(0);
    EXPECT_EQ(calls("auto_zero"), Calls(5)
                                      .prologue()
                                      .gate()
                                      .read("coil_drive_frequency", 0)
                                      .ack(kCoilNot37)
                                      .call("Abort(BOOL:0)")
                                      .leave()
                                      .lines());

    script = {};
    script.values["write_protect"] = Variant::i2(0);
    script.values["coil_drive_frequency"] = Variant::i2(1);
    // Command 15 answers 0 and command 43 answers 9, so the code is shown and the zero aborts
    // without polling.
    script.replies = {{0, {}}, {9, {}}};
    EXPECT_EQ(calls("auto_zero"), Calls(5)
                                      .prologue()
                                      .gate()
                                      .read("coil_drive_frequency", 1)
                                      .ack(kFillTube)
                                      .send(43, 9)
                                      .code(9)
                                      .show(43, 9)
                                      .ack("|en|The previous error was seen while trying to initiate auto zero")
                                      .call("Abort(BOOL:0)")
                                      .leave()
                                      .lines());
}

// With InAbort the Abort after the coil message does not end the body. It reaches the polling
// loop, polls once although code 8 is answered each time, and reports the device stuck.
TEST_F(WizardTrimMethods, AutoZeroRunInAbortPollsOnceAfterTheCoilCheck) {
    script.values["coil_drive_frequency"] = Variant::i2(0);
    script.moreStatus = {more(8), more(8), more(8)};
    const Lines lines = callsInAbort("auto_zero");
    EXPECT_EQ(countStarting(lines, "GetMoreStatus("), 1u) << "digital_status_retries stays 0";
    EXPECT_EQ(countStarting(lines, "Acknowledge(\"|en|Device failure. Device may be stuck in Auto Zero.\""), 1u);
}

struct PollingCase {
    const char* method;
    std::vector<BYTE> codes;  // response codes of the polls
    int byte;                 // data byte of the failure bit
    BYTE value;               // its value in every poll
    std::size_t polls;
    const char* outcome;
    const char* xmtrStatus;   // DisplayXmtrStatus line, or null
    std::vector<std::string> runs;
};

// always8 answers code 8 to every poll, so the polling stops only at its own limit: 16 polls for
// the zero and universal trim and 46 for the electronics trim.
TEST_F(WizardTrimMethods, PollingOutcomes) {
    const std::vector<BYTE> always8(60, 8);
    const char* zeroStuck = "|en|Device failure. Device may be stuck in Auto Zero.";
    const char* trimStuck = "|en|Device failure. Device may be stuck in Electronics Trim.";
    const char* trimFailed = "|en|Device failed Electronics trim. Device may be out of calibration.";
    const char* trimPassed =
        "|en|Electronics trim passed.\r\n\r\nContinue to return configuration parameters to normal operation values.";
    const char* univStuck = "|en|Device failure. Device may be stuck in Auto Trim";
    const std::vector<std::string> zero{"auto_zero"}, trim{"electronics_trim"},
        trimRestored{"electronics_trim", "abortmethod_reutrn_trim_params"}, univ{"electronics_univ_trim"};
    // The bit that marks failure differs: 0x40 in byte 4 for the zero, 0x08 in byte 4 for the
    // electronics trim, and 0x20 in byte 3 for the universal trim. With that bit clear, as in
    // 0xBF, 0xF7 and 0xDF, the method passes.
    const PollingCase cases[] = {
        {"auto_zero", always8, 4, 0x40, 16, zeroStuck, nullptr, zero},
        {"auto_zero", {0}, 4, 0, 1, "|en|Auto Zero passed", nullptr, zero},
        {"auto_zero", {32}, 4, 0x40, 1, "|en|Device failure in Auto Zero.",
         "DisplayXmtrStatus(\"device_specific_status_4\", I2:64)", zero},
        {"auto_zero", {32}, 4, 0xBF, 1, "|en|Auto Zero passed", nullptr, zero},
        {"electronics_trim", always8, 4, 0x08, 46, trimStuck, nullptr, trimRestored},
        {"electronics_trim", {8, 0}, 4, 0xF7, 2, trimPassed, nullptr, trim},
        {"electronics_trim", {6}, 4, 0x08, 1, trimFailed, "DisplayXmtrStatus(\"device_specific_status_4\", I2:8)",
         trimRestored},
        {"electronics_univ_trim", always8, 3, 0x20, 16, univStuck, nullptr, univ},
        {"electronics_univ_trim", {0}, 3, 0x20, 1, "|en|Device failed Auto Trim. Sensor may be bad.",
         "DisplayXmtrStatus(\"device_specific_status_3\", I2:32)", univ},
        {"electronics_univ_trim", {32}, 3, 0xDF, 1, "|en|Universal Trim passed.", nullptr, univ},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers(c.method);
        // The main answers' poll replies are replaced by the case's own, each with the failure
        // byte set to the case's value.
        script.moreStatus.clear();
        for (BYTE code : c.codes) script.moreStatus.push_back(more(code, c.byte, c.value));
        const Lines lines = calls(c.method);
        const std::string label = std::string(c.method) + " codes " + n(c.codes.front()) + " x" + n(c.codes.size());
        EXPECT_EQ(countStarting(lines, "GetMoreStatus("), c.polls) << label;
        EXPECT_EQ(countStarting(lines, "Delay(I4:10,"), c.polls) << label;
        EXPECT_EQ(countStarting(lines, "Acknowledge(" + quoted(c.outcome)), 1u) << label;
        EXPECT_EQ(starting(lines, "DisplayXmtrStatus"), c.xmtrStatus ? Lines{c.xmtrStatus} : Lines{}) << label;
        // A failed or stuck electronics trim runs its restore method, while a passed one and every
        // zero and universal-trim outcome run none.
        EXPECT_EQ(runs(), c.runs) << label;
    }
}

constexpr std::string_view kTrimConfiguration =
    "|en|Required Device Configuration for Electronics Trim:\r\n\r\nIn order to proceed with the electronics trim, "
    "the calibration number, flow units and coil drive frequency must be configured as follows:\r\n\r\n"
    "Calibration Number: 1000005010000000\r\nFlow Units: ft/s\r\nCoil Drive Frequency: 5 Hz\r\n\r\n";
constexpr std::string_view kWriteError =
    "|en|There was an error while writing the parameter. Try writing the value from the 'Electronics Trim' screen "
    "in Service Tools and restart the method.";
constexpr std::string_view kRestoreError =
    "|en|There was a problem in writing back the normal operation value.\r\n\r\nPlease try from the Electronics "
    "Trim screen in Service Tools.";

// The device values are saved to locals before being overwritten, and the restore method is
// registered just before the first write and removed after the trim passes. In this script that is
// why flow_units ends at 20 while local_flow_units keeps 57.
TEST_F(WizardTrimMethods, ElectronicsTrimSavesWritesTrimsAndRemovesItsRestoreMethod) {
    mainAnswers("electronics_trim");
    const Lines expected =
        Calls(8)
            .prologue()
            .gate()
            .copy("flow_units", "local_flow_units", 57)
            .copy("coil_drive_frequency", "local_coil_drive_frequency", 1)
            .copy("flow_tube_calibration_number", "local_flow_tube_calibration_number", 77)
            .call("SaveValues()")
            .ack(kTrimConfiguration)
            .call("AddAbortMethod(\"abortmethod_reutrn_trim_params\") -> BOOL:-1")
            .assign("coil_drive_frequency", 0)
            .send(134, 0)
            .call("AssignString(\"flow_tube_calibration_number\", \"1000005010000000\") -> BOOL:-1")
            .send(143, 0)
            .assign("flow_units", 20)
            .send(44, 0)
            .sendCommand(15)
            .read("coil_drive_frequency", 0)
            .ack("|en|Set flow rate to 30 ft/s.")
            .send(147, 0)
            .poll("|en|Electronics Trim in progress...", 0)
            .code(0)
            .element(4, 0, 2)
            .ack("|en|Electronics trim passed.\r\n\r\nContinue to return configuration parameters to normal "
                 "operation values.")
            .call("RemoveAbortMethod(\"abortmethod_reutrn_trim_params\") -> BOOL:-1")
            .ack(kReturnLoop)
            .lines();
    EXPECT_EQ(calls("electronics_trim"), expected);
    EXPECT_EQ(runs(), std::vector<std::string>{"electronics_trim"}) << "a passed trim does not restore";
    EXPECT_EQ(script.values["local_flow_units"].raw().iVal, 57);
    EXPECT_EQ(script.values["flow_units"].raw().iVal, 20);
}

// Command 134 answered 7 shows the write error once, yet commands 143 and 44 are still sent.
// Command 147 answered 10 refuses the trim: the code is shown and the run aborts through the
// restore method without polling.
TEST_F(WizardTrimMethods, ElectronicsTrimGoesOnAfterAFailedWriteAndAbortsWhenTheTrimIsRefused) {
    mainAnswers("electronics_trim");
    // Commands 15, 134, 143, 44, 15, 147.
    script.replies = {{0, {}}, {7, {}}, {0, {}}, {0, {}}, {0, {}}, {10, {}}};
    const Lines lines = calls("electronics_trim");
    EXPECT_EQ(starting(lines, "Send("),
              (Lines{"Send(I4:134, DDCharArray#1)", "Send(I4:143, DDCharArray#1)", "Send(I4:44, DDCharArray#1)",
                     "Send(I4:147, DDCharArray#1)"}));
    EXPECT_EQ(countStarting(lines, "Acknowledge(" + quoted(kWriteError)), 1u);
    EXPECT_TRUE(endsWith(lines, Calls(8)
                                    .send(147, 10)
                                    .code(10)
                                    .show(147, 10)
                                    .call("ProcessAbort()")
                                    .leave({"abortmethod_reutrn_trim_params"})
                                    .lines()));
    EXPECT_EQ(countStarting(lines, "Delay("), 0u) << "no polling after a refused start";
}

// Each saved value is copied back before the three commands are sent. Command 143 answered 5 shows
// the restore error, and command 44 is still sent.
TEST_F(WizardTrimMethods, RestoreMethodWritesTheSavedValuesBackAndSendsAllThreeCommands) {
    mainAnswers("abortmethod_reutrn_trim_params");
    script.replies = {{0, {}}, {5, {}}, {0, {}}};
    const Lines expected = Calls(1)
                               .prologue()
                               .copy("local_flow_units", "flow_units", 57)
                               .copy("local_coil_drive_frequency", "coil_drive_frequency", 1)
                               .copy("local_flow_tube_calibration_number", "flow_tube_calibration_number", 77)
                               .send(134, 0)
                               .send(143, 5)
                               .ack(kRestoreError)
                               .send(44, 0)
                               .lines();
    EXPECT_EQ(calls("abortmethod_reutrn_trim_params"), expected);
}

// Aborted at the polling Delay, the registered restore method runs as run 2 and writes back 57 and
// 1, undoing the trim's writes of 20 and 0.
TEST_F(WizardTrimMethods, AbortedTrimRestoresTheValuesSavedBeforeIt) {
    mainAnswers("electronics_trim");
    const Lines trace = abortedAt("electronics_trim", "Delay(");
    ASSERT_EQ(runs(), (std::vector<std::string>{"electronics_trim", "abortmethod_reutrn_trim_params"}));
    // The restore run (its status array is the third character array of the trace).
    EXPECT_EQ(view(trace, 2), Calls(1, 3)
                                  .prologue()
                                  .copy("local_flow_units", "flow_units", 57)
                                  .copy("local_coil_drive_frequency", "coil_drive_frequency", 1)
                                  .copy("local_flow_tube_calibration_number", "flow_tube_calibration_number", 77)
                                  .send(134, 0)
                                  .send(143, 0)
                                  .send(44, 0)
                                  .lines());
    EXPECT_EQ(script.values["flow_units"].raw().iVal, 57);
    EXPECT_EQ(script.values["coil_drive_frequency"].raw().iVal, 1);
}

constexpr std::string_view kUniversalStartFailed =
    "|en|The previous error was seen while trying to initiate universal trim. Method will abort.";

// The id 9 from VarId is passed to the rate prompt as ByRef6003:[9]. auto_trim_value is zeroed
// before the edit, and after a passed trim command 132 is sent.
TEST_F(WizardTrimMethods, UniversalTrimSendsTheEnteredRateAndReadsTheCalibrationNumberBack) {
    mainAnswers("electronics_univ_trim");
    const Lines expected = Calls(11)
                               .prologue()
                               .gate()
                               .checked("VarId(\"flow_units\") -> I2:9")
                               .ack("|en|Set flow to known rate.")
                               .call("AssignFloat(\"auto_trim_value\", R4:0) -> BOOL:-1")
                               .edit("|en|Enter flow rate in %{0}:", "auto_trim_value", "ByRef6003:[9]")
                               .send(168, 0)
                               .poll("|en|Universal trim in progress...", 0)
                               .code(0)
                               .element(3, 0, 2)
                               .ack("|en|Universal Trim passed.")
                               .sendCommand(132)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("electronics_univ_trim"), expected);
}

// Command 168 answered 7 is shown, then the start-failed text and Abort(BOOL:0). No poll and no
// command 132 follow.
TEST_F(WizardTrimMethods, UniversalTrimRefusedStartAborts) {
    mainAnswers("electronics_univ_trim");
    script.replies = {{0, {}}, {7, {}}};
    const Lines lines = calls("electronics_univ_trim");
    EXPECT_TRUE(endsWith(lines, Calls(11)
                                    .send(168, 7)
                                    .code(7)
                                    .show(168, 7)
                                    .ack(kUniversalStartFailed)
                                    .call("Abort(BOOL:0)")
                                    .leave()
                                    .lines()));
    EXPECT_EQ(countStarting(lines, "GetMoreStatus("), 0u);
    EXPECT_EQ(countStarting(lines, "SendCommand(I4:132)"), 0u);
}

// --- pulse output test ------------------------------------------------------------------------------------

constexpr std::string_view kSetPulse = "SelectFromList(\"|en|Set pulse output value\", I2:0, \"|en|Enter value;End\")";
constexpr std::string_view kEnterPulse = "|en|Enter pulse output:";
constexpr std::string_view kPulseRange = "|en|Enter pulse output test value between 1 Hz and 11000 Hz.";

// The abort method is registered before the frequency is set. The range test and the loop
// condition each read the value for both bounds, command 145 fixes it, and two more reads choose
// the confirmation text. End writes 0 and sends 145 again.
TEST_F(WizardTrimMethods, PulseOutputTestFixesTheEnteredFrequencyThenReleasesItAtEnd) {
    mainAnswers("fixed_frequency_mode");
    const Lines expected = Calls(5)
                               .prologue()
                               .gate()
                               .call("AddAbortMethod(\"leave_fixed_pulse_output\") -> BOOL:-1")
                               .call("SetResponseCodeHandling(UI1:5, I4:1)")
                               .checked("VarId(\"pulse_output_test\") -> I2:3")
                               .checked("VarId(\"pulse_output_value\") -> I2:4")
                               .prompted(std::string(kSetPulse) + " -> I4:0")
                               .edit(kEnterPulse, "pulse_output_test")
                               .read("pulse_output_test", 20)  // the test after the entry: both bounds
                               .read("pulse_output_test", 20)
                               .read("pulse_output_test", 20)  // the loop condition: both bounds again
                               .read("pulse_output_test", 20)
                               .send(145, 0)
                               .read("pulse_output_test", 20)  // = 0?
                               .read("pulse_output_test", 20)  // >= 10?
                               .ack("|en|Pulse output now set to %[2d]{0} Hz.", "ByRef6003:[3,4]")
                               .prompted(std::string(kSetPulse) + " -> I4:1")
                               .call("AssignInt(\"pulse_output_test\", I4:0) -> BOOL:-1")
                               .send(145, 0)
                               .ack(kReturnLoop)
                               .lines();
    EXPECT_EQ(calls("fixed_frequency_mode"), expected);
    EXPECT_EQ(runs(), std::vector<std::string>{"fixed_frequency_mode"}) << "End does not run the abort method";
}

// 0, 11001 and -5 each fail a bound and get the range text; 11000 is accepted. That gives four
// edits, three warnings, and two sends: the fix and the release at End.
TEST_F(WizardTrimMethods, PulseOutputEntryOutsideOneToElevenThousandIsAskedAgain) {
    mainAnswers("fixed_frequency_mode");
    script.devVarEdits = {entered(0), entered(11001), entered(-5), entered(11000)};
    const Lines lines = calls("fixed_frequency_mode");
    EXPECT_EQ(countStarting(lines, "GetDevVarValue("), 4u);
    EXPECT_EQ(countStarting(lines, "Acknowledge(" + quoted(kPulseRange)), 3u);
    EXPECT_EQ(countStarting(lines, "Send(I4:145,"), 2u) << "only the valid entry and End are sent";
    // Each range test makes both comparisons, each reading the value afresh: after the entry and in the loop.
    EXPECT_TRUE(contains(lines, Calls(5)
                                    .edit(kEnterPulse, "pulse_output_test")
                                    .read("pulse_output_test", 0)
                                    .read("pulse_output_test", 0)
                                    .ack(kPulseRange)
                                    .read("pulse_output_test", 0)
                                    .read("pulse_output_test", 0)
                                    .edit(kEnterPulse, "pulse_output_test")
                                    .lines()));
}

struct PulseTextCase {
    double entry;
    const char* text;
};

// The confirmation's format follows the value: 1 and 9 take the one-digit form, while 10 and 11000
// take the two-digit form, so 10 is the first value that switches.
TEST_F(WizardTrimMethods, PulseOutputConfirmationFollowsTheReturnedFrequency) {
    const PulseTextCase cases[] = {
        {1, "|en|Pulse output now set to %[1d]{0} Hz."},
        {9, "|en|Pulse output now set to %[1d]{0} Hz."},
        {10, "|en|Pulse output now set to %[2d]{0} Hz."},
        {11000, "|en|Pulse output now set to %[2d]{0} Hz."},
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers("fixed_frequency_mode");
        script.devVarEdits = {entered(c.entry)};
        const Lines lines = calls("fixed_frequency_mode");
        EXPECT_EQ(starting(lines, "Acknowledge(\"|en|Pulse output"),
                  Lines{"Acknowledge(" + quoted(c.text) + ", ByRef6003:[3,4])"})
            << c.entry;
    }
}

// Choosing End at once skips the entry and goes straight to the release; command 145 answered 6 is
// shown. The run then ends normally without running the abort method.
TEST_F(WizardTrimMethods, PulseOutputEndAtOnceAndARefusedRelease) {
    mainAnswers("fixed_frequency_mode");
    script.choices = {1};
    script.replies = {{0, {}}, {6, {}}};
    const Lines lines = calls("fixed_frequency_mode");
    EXPECT_TRUE(endsWith(lines, Calls(5)
                                    .prompted(std::string(kSetPulse) + " -> I4:1")
                                    .call("AssignInt(\"pulse_output_test\", I4:0) -> BOOL:-1")
                                    .send(145, 6)
                                    .code(6)
                                    .show(145, 6)
                                    .ack(kReturnLoop)
                                    .lines()));
    EXPECT_EQ(runs(), std::vector<std::string>{"fixed_frequency_mode"});
}

// The release writes 0 and sends command 145. A zero code gives a plain two-second Delay, and any
// other code, here 6, gives a five-second Delay with the warning text.
TEST_F(WizardTrimMethods, LeaveFixedPulseOutputReleasesTheOutput) {
    for (BYTE code : {BYTE{0}, BYTE{6}}) {
        script = {};
        script.replies = {{code, {}}};
        Calls expected(2);
        expected.call("SetCommStatusHandling(UI1:255, I4:0)")
            .call("SetDeviceStatusHandling(UI1:255, I4:0)")
            .call("AssignInt(\"pulse_output_test\", I4:0) -> BOOL:-1")
            .send(145, code);
        if (code == 0)
            expected.prompted("Delay(I4:2, \"\", I2:0)");
        else
            expected.prompted("Delay(I4:5, \"|en|Warning- Device may have 'Pulse Output' at a fixed value.\", I2:0)");
        expected.ack(kReturnLoop);
        EXPECT_EQ(calls("leave_fixed_pulse_output"), expected.lines()) << int{code};
    }
}

// Aborted at the first list, the release runs as run 2 with status array #2, since the main run
// made only array #1 before the abort.
TEST_F(WizardTrimMethods, AbortedPulseOutputTestReleasesTheOutputThroughItsAbortMethod) {
    mainAnswers("fixed_frequency_mode");
    const Lines trace = abortedAt("fixed_frequency_mode", "SelectFromList(");
    ASSERT_EQ(runs(), (std::vector<std::string>{"fixed_frequency_mode", "leave_fixed_pulse_output"}));
    EXPECT_EQ(view(trace, 2), Calls(2, 2)
                                                    .call("SetCommStatusHandling(UI1:255, I4:0)")
                                                    .call("SetDeviceStatusHandling(UI1:255, I4:0)")
                                                    .call("AssignInt(\"pulse_output_test\", I4:0) -> BOOL:-1")
                                                    .send(145, 0)
                                                    .prompted("Delay(I4:2, \"\", I2:0)")
                                                    .ack(kReturnLoop)
                                                    .lines());
}

// --- scaled analog output trim ------------------------------------------------------------------------------

constexpr std::string_view kScaleOptions =
    "Proceed;Change|fr|Ex?cuter;Modifier|de|Weiter;Aendern|kt|tudukeru;hennkou";
constexpr std::string_view kScaleQuestion = "|en|Trim will be scaled from %[.1f]{low} mA to %[.1f]{high} mA.";
constexpr std::string_view kReading = "|en|Enter reference meter value:";
constexpr std::string_view kLowQuestion =
    "|en|Field device output %[.3f]{low} mA- Is this equal to the reference meter?";
constexpr std::string_view kHighQuestion =
    "|en|Field device output %[.3f]{high} mA- Is this equal to the reference meter?";

// The option text is fetched in the display language and stored in array #3 before the locals
// table, so the prompt reads it back from there. Each endpoint sets loopCurrent, sends 40, takes a
// reading, sends 45 or 46, reads the code for two tests and asks Yes or No. Two Yes answers end
// through ProcessAbort.
TEST_F(WizardTrimMethods, ScaledTrimTrimsBothEndpointsAndEndsThroughItsAbortMethod) {
    mainAnswers("scaled_dac_trim");
    const Lines expected =
        Calls(9)
            .prologue()
            .gate()
            .call("AddAbortMethod(\"return_to_normal\") -> BOOL:-1")
            .call("GetLanguageText(" + quoted(kScaleOptions) + ") -> \"Proceed;Change\"")
            .call("DDCharArray#3.put_Text(\"Proceed;Change\")")
            .call("SetLocals(Collection[9])")
            .call("DDCharArray#3.get_Text() -> \"Proceed;Change\"")
            .checked("SelectFromList(" + quoted(kScaleQuestion) + ", I2:0, \"Proceed;Change\") -> I4:0")
            .ack("|en|Connect reference meter.")
            // 4 mA
            .ack("|en|Setting field device output to 4 mA.")
            .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
            .send(40, 0)
            .call("RemoveAbortMethod(\"return_to_normal\") -> BOOL:-1")
            .call("AddAbortMethod(\"leave_fixed_current_mode\") -> BOOL:-1")
            .call("AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1")
            .edit(kReading, "loopCurrent")
            .call("FVarValue(\"loopCurrent\") -> R8:4.013")
            .call("AssignFloat(\"loopCurrent\", R4:4.013) -> BOOL:-1")
            .send(45, 0)
            .code(0)  // 3 or 4: both compared
            .code(0)  // not 0
            .prompted("SelectFromList(" + quoted(kLowQuestion) + ", I2:0, \"|en|Yes;No\") -> I4:0")
            // 20 mA
            .ack("|en|Setting field device output to 20 mA.")
            .call("AssignFloat(\"loopCurrent\", R4:20) -> BOOL:-1")
            .send(40, 0)
            .call("AssignFloat(\"loopCurrent\", R4:20) -> BOOL:-1")
            .edit(kReading, "loopCurrent")
            .call("FVarValue(\"loopCurrent\") -> R8:19.99")
            .call("AssignFloat(\"loopCurrent\", R4:19.99) -> BOOL:-1")
            .send(46, 0)
            .code(0)
            .code(0)
            .prompted("SelectFromList(" + quoted(kHighQuestion) + ", I2:0, \"|en|Yes;No\") -> I4:0")
            .call("ProcessAbort()")
            .leave({"leave_fixed_current_mode"})
            .lines();
    EXPECT_EQ(calls("scaled_dac_trim"), expected);
    EXPECT_TRUE(reports().empty());
}

struct ScaleCase {
    std::optional<std::pair<double, double>> scale;  // low and high after Change; none: Proceed
    double reading;
    const char* sent;  // the AssignFloat after the reading
};

// Proceed passes the reading through unchanged. With the scale 0..100, a reading of 50 lies
// halfway and gives 12, halfway between 4 and 20. On the reversed scale 20..4, a reading of 20 is
// the scale's low end and gives 4.
TEST_F(WizardTrimMethods, ScaledTrimMapsTheReadingFromTheScaleOntoFourToTwentyMilliamperes) {
    const ScaleCase cases[] = {
        {std::nullopt, 4.013, "AssignFloat(\"loopCurrent\", R4:4.013) -> BOOL:-1"},
        {std::pair{0.0, 100.0}, 50.0, "AssignFloat(\"loopCurrent\", R4:12) -> BOOL:-1"},
        {std::pair{20.0, 4.0}, 20.0, "AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1"},  // reversed scale
    };
    for (const auto& c : cases) {
        script = {};
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers("scaled_dac_trim");
        if (c.scale) {
            // Change, then Proceed, Yes and Yes; the two local edits set the scale's low and high
            // values.
            script.choices = {1, 0, 0, 0};
            script.localVarEdits = {entered(c.scale->first), entered(c.scale->second)};
        }
        script.devVarEdits = {entered(c.reading), entered(20)};
        const Lines lines = calls("scaled_dac_trim");
        const auto read = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("FVarValue(", 0) == 0; });
        ASSERT_NE(read, lines.end());
        EXPECT_EQ(*(read + 1), c.sent) << c.reading;
    }
}

TEST_F(WizardTrimMethods, ScaledTrimAsksBothScaleValuesAgainWhileTheyAreEqual) {
    mainAnswers("scaled_dac_trim");
    // The first Change enters 5 and 5; equal ends give the zero-difference text, and both values
    // are asked again, here 0 and 10. The second Change enters 1 and 2, so the scale question is
    // asked three times and 1 is assigned as the 4 mA value.
    script.choices = {1, 1, 0, 0, 0};  // Change, Change, Proceed, Yes, Yes
    script.localVarEdits = {entered(5), entered(5), entered(0), entered(10), entered(1), entered(2)};
    const Lines lines = calls("scaled_dac_trim");
    EXPECT_EQ(countStarting(lines, "GetLocalVarValue(\"|en|Set scale- Low output value\""), 3u);
    EXPECT_EQ(countStarting(lines, "GetLocalVarValue(\"|en|Set scale- High output value\""), 3u);
    EXPECT_EQ(countStarting(lines, "Acknowledge(\"|en|Difference between high output value and low output value is "
                                   "0 which is invalid\""),
              1u);
    EXPECT_EQ(countStarting(lines, "SelectFromList(" + quoted(kScaleQuestion)), 3u);
    EXPECT_EQ(countStarting(lines, "AssignFloat(\"loopCurrent\", R4:1) -> BOOL:-1"), 1u) << "low is the 4 mA value";
}

// At 4 mA, No repeats the cycle, so command 45 is sent twice. At 20 mA, command 46 answered 3 is
// shown and the pass starts again without the question, so 46 is also sent twice.
TEST_F(WizardTrimMethods, ScaledTrimRepeatsTheCycleOnNoAndOnATooHighOrTooLowAnswer) {
    mainAnswers("scaled_dac_trim");
    script.choices = {0, 1, 0, 0};  // Proceed; No, Yes at 4 mA; Yes at 20 mA
    script.devVarEdits = {entered(4.1), entered(4.0), entered(20.0), entered(20.0)};
    // Commands 15, 40, 45, 45, 40, 46 (answered 3), 46.
    script.replies = {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {3, {}}, {0, {}}};
    const Lines lines = calls("scaled_dac_trim");
    EXPECT_EQ(countStarting(lines, "Send(I4:45,"), 2u);
    EXPECT_EQ(countStarting(lines, "Send(I4:46,"), 2u);
    // Both comparisons are made, then the code is read again for the display; the pass starts again.
    EXPECT_TRUE(contains(lines, Calls(9)
                                    .send(46, 3)
                                    .code(3)
                                    .code(3)
                                    .show(46, 3)
                                    .call("AssignFloat(\"loopCurrent\", R4:20) -> BOOL:-1")
                                    .lines()));
    EXPECT_EQ(countStarting(lines, "SelectFromList(" + quoted(kLowQuestion)), 2u);
    EXPECT_EQ(countStarting(lines, "SelectFromList(" + quoted(kHighQuestion)), 1u) << "no question after code 4";
    EXPECT_EQ(countStarting(lines, "RemoveAbortMethod"), 1u);
}

// An error exit shows the response code, then the language notice in a two-second Delay, then
// ProcessAbort. The abort method that runs is whichever is registered at that moment.
TEST_F(WizardTrimMethods, ScaledTrimErrorExitsRunTheAbortMethodOfThatMoment) {
    const Lines notice = Calls(9)
                             .call("GetLanguageText(" + quoted(kAbortNotice) +
                                   ") -> \"Aborting method due to last error\"")
                             .call("DDCharArray#2.put_Text(\"Aborting method due to last error\")")
                             .call("SetLocals(Collection[9])")
                             .call("DDCharArray#2.get_Text() -> \"Aborting method due to last error\"")
                             .checked("Delay(I4:2, \"Aborting method due to last error\", I2:0)")
                             .lines();
    // Command 40 at 4 mA refused: return_to_normal is still the abort method.
    mainAnswers("scaled_dac_trim");
    // Command 40 at 4 mA is answered 32, before return_to_normal is swapped for
    // leave_fixed_current_mode.
    script.replies = {{0, {}}, {32, {}}};
    Lines expected = Calls(9).send(40, 32).code(32).show(40, 32).lines();
    expected.insert(expected.end(), notice.begin(), notice.end());
    for (const auto& l : Calls(9).call("ProcessAbort()").leave({"return_to_normal"}).lines()) expected.push_back(l);
    EXPECT_TRUE(endsWith(calls("scaled_dac_trim"), expected));

    // The zero trim answered 7: leave_fixed_current_mode.
    script = {};
    script.values["write_protect"] = Variant::i2(0);
    mainAnswers("scaled_dac_trim");
    script.replies = {{0, {}}, {0, {}}, {7, {}}};
    // Command 45 answered 7 has its code read three times before it is shown.
    expected = Calls(9).send(45, 7).code(7).code(7).code(7).show(45, 7).lines();
    expected.insert(expected.end(), notice.begin(), notice.end());
    for (const auto& l : Calls(9).call("ProcessAbort()").leave({"leave_fixed_current_mode"}).lines())
        expected.push_back(l);
    EXPECT_TRUE(endsWith(calls("scaled_dac_trim"), expected));
}

// A host that hands every real local it edits infinity (the scripted runtime takes no real beyond the local's
// type).
class InfiniteLocals final : public ForwardingRuntime<InfiniteLocals, IDDMethodExecution> {
public:
    // The class name that the forwarding wrapper reports.
    static constexpr const char* className = "InfiniteLocals";
    using ForwardingRuntime::ForwardingRuntime;

    HRESULT GetLocalVarValue(BSTR p, VARIANT* i, VARIANT* l, LONG* r) override {
        // The scripted runtime's answer is kept, and only a successful edit of a float by
        // reference is overwritten with infinity; other kinds and failures pass through unchanged.
        const HRESULT hr = inner()->GetLocalVarValue(p, i, l, r);
        if (SUCCEEDED(hr) && l && l->vt == (VT_BYREF | VT_R4) && l->pfltVal) *l->pfltVal = INFINITY;
        return hr;
    }
};

// With both scale values infinite the body fails with DISP_E_OVERFLOW while forming their
// difference. It never reaches the zero-difference text and runs no abort method, unlike its error
// exits.
TEST_F(WizardTrimMethods, ScaledTrimArithmeticFaultEndsTheBodyWithoutAbortMethods) {
    mainAnswers("scaled_dac_trim");
    script.choices = {1};
    // The scripted runtimes are wrapped by InfiniteLocals, so every local edit of this run comes
    // back infinite.
    host().setMethodRuntimeProvider(wrappedScriptedRuntimes<InfiniteLocals>(script));
    HRESULT hr = S_OK;
    const Lines lines = run("scaled_dac_trim", &hr);  // both scale values infinite: their difference is none
    EXPECT_EQ(hr, DISP_E_OVERFLOW);
    EXPECT_EQ(runs(), std::vector<std::string>{"scaled_dac_trim"});
    EXPECT_EQ(countStarting(lines, "DDMethodRuntime#1.GetLocalVarValue("), 2u);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("|en|Difference") != std::string::npos; }));
}

struct AnalogReferenceCase {
    const char* what;
    std::function<void(WizardTrimMethods&)> seed;
    int offset;  // column offset of the report site
    const char* text;
};

// Each failed evaluation of the analog value reports at its own site. A case's offset moves every
// column by the same amount, for example 6 for a missing DAQ, because the failing member sits
// further along the same expression.
TEST_F(WizardTrimMethods, ScaledTrimReportsEveryFailedEvaluationAtItsSite) {
    // Sites of the ten evaluations of a run that proceeds, answers Yes twice: line and element column.
    const std::pair<int, int> sites[] = {{729, 47}, {743, 55}, {744, 102}, {745, 62}, {746, 55},
                                         {767, 47}, {778, 55}, {779, 102}, {780, 62}, {781, 55}};
    // element 1 fails at the sites' own columns (offset 0), DAQ at column + 6, and ANALOG_VALUE at
    // column + 10.
    const AnalogReferenceCase cases[] = {
        {"element 1 a variable", [](WizardTrimMethods& t) { t.seedDynamicVariables(u"loopCurrent", 0); }, 0,
         "reference must evaluate to collections"},
        {"no DAQ",
         [](WizardTrimMethods& t) {
             t.seedCollection("primary_variable", {{u"RANGING", u"scaling", DDItemKind_Collection}});
         },
         6, "reference evaluates to Nothing"},
        {"DAQ a variable",
         [](WizardTrimMethods& t) {
             t.seedCollection("primary_variable", {{u"DAQ", u"loopCurrent", DDItemKind_Variable}});
         },
         6, "reference must evaluate to collection"},
        {"no ANALOG_VALUE", [](WizardTrimMethods& t) { t.seedCollection("analog_io", {}); }, 10,
         "reference evaluates to Nothing"},
        {"ANALOG_VALUE a collection",
         [](WizardTrimMethods& t) {
             t.seedCollection("analog_io", {{u"ANALOG_VALUE", u"scaling", DDItemKind_Collection}});
         },
         10, "reference must evaluate to Variable"},
    };
    for (const auto& c : cases) {
        script = {};
        freshItems();
        script.values["write_protect"] = Variant::i2(0);
        mainAnswers("scaled_dac_trim");
        // The "!Nothing!" variable answers 0, so the reads and edits that go to it after a failed
        // evaluation still succeed.
        script.values["!Nothing!"] = Variant::r8(0);
        c.seed(*this);
        const Lines lines = calls("scaled_dac_trim");
        std::vector<std::string> expected;
        for (const auto& [line, column] : sites) {
            char site[64];
            std::snprintf(site, sizeof site, "00R500K90302_methods:%4d,%3d: ", line, column + c.offset);
            expected.push_back(site + std::string(c.text));
        }
        EXPECT_EQ(reports(), expected) << c.what;
        // Each failed evaluation leaves its assignment, read or edit aimed at "!Nothing!" instead:
        // six assignments, two reads and two edits over the run.
        EXPECT_EQ(countStarting(lines, "AssignFloat(\"!Nothing!\""), 6u) << c.what;
        EXPECT_EQ(countStarting(lines, "FVarValue(\"!Nothing!\")"), 2u) << c.what;
        EXPECT_EQ(countStarting(lines, "GetDevVarValue(" + quoted(kReading) + ", I2:0, \"!Nothing!\")"), 2u) << c.what;
    }
}

}  // namespace
}  // namespace ddtest
