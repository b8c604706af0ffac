// The status and diagnostics variables: empty pipe, signal quality and processing, electronics
// temperature, and the host-side working variables of the discrete I/O and diagnostics methods.
// Exact host-call traces for one variable of each form, a table over every variable, and the
// conditional handling of the discrete I/O working copies.
#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/variables/calls.h"
#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;
using ddtest::failingAt;
using namespace ddtest::calls;

using ddtest::operator+;

// Single-line expectations for the variable's label, help and constant unit setters.
Lines label(const std::string& t) { return {V + ".put_Label(" + q(t) + ")"}; }
Lines help(const std::string& t) { return {V + ".put_Help(" + q(t) + ")"}; }
Lines constantUnit(const std::string& t) { return {V + ".put_ConstantUnit(" + q(t) + ")"}; }

// Index 0 is cleared before index 1; summarise reads index 1 as R and index 0 as W.
Lines resetHandling() { return {V + ".put_Handling(I4:0, BOOL:0)", V + ".put_Handling(I4:1, BOOL:0)"}; }
Lines readFlag() { return {V + ".put_Handling(I4:1, BOOL:-1)"}; }
Lines writeFlag() { return {V + ".put_Handling(I4:0, BOOL:-1)"}; }

// Arithmetic variables create and attach a fresh type object before writing type members.
Lines newType() { return {"new DDVariableType#1", V + ".putref_Type(DDVariableType#1)"}; }
// The limit member is named from its argument: head(5, 4, "Bit", 4096) expects
// put_BitValueLimit(I4:4096).
Lines head(int code, int size, const std::string& limit, long value) {
    return onType("put_TypeCode(I4:" + n(code) + ")") + onType("put_Size(I2:" + n(size) + ")") +
           onType("put_" + limit + "ValueLimit(I4:" + n(value) + ")");
}

std::string enumValue(int i) { return "DDEnumValue#" + n(i); }

// Entry i borrows from units_code (DDVariable#2) through reference r; the table's entry is DDEnumValue#(i+1).
Lines unitEntry(int i, int r, long value, const std::string& description) {
    const std::string e = enumValue(i), lent = enumValue(i + 1), ref = "DDItemReference#" + n(r);
    return Lines{"new " + e,
                 e + ".put_Value(I4:" + n(value) + ")",
                 "new " + ref,
                 ref + R"(.Init("units_code", I4:0))",
                 "DDKernel#1.ResolveVariable(" + ref + ") -> DDVariable#2",
                 "DDVariable#2.get_Item() -> DDVariable#2",
                 "DDVariable#2.get_Variable() -> DDVariable#2",
                 "DDVariable#2.get_Type() -> DDVariableType#2",
                 "DDVariableType#2.get_EnumValue(I4:" + n(value) + ") -> " + lent,
                 lent + ".get_Description() -> " + q(description),
                 e + ".put_Description(" + q(description) + ")",
                 e + R"(.put_Help(""))"} +
           onType("AddEnumValue(I4:" + n(value) + ", " + e + ")");
}

// Bit i: its texts, no actions or class set, then either no status classes or Mode, State and
// Correctable with an empty output class list.
Lines bit(int i, long mask, const std::string& description, const std::string& helpText, bool alert) {
    // Each bit's status class set and output list share the bit's own number.
    const std::string b = "DDBitEnumValue#" + n(i), s = "DDStatusClassSet#" + n(i), l = "DDOutputClassList#" + n(i);
    Lines lines{"new " + b,
                b + ".put_Value(I4:" + n(mask) + ")",
                b + ".put_Description(" + q(description) + ")",
                b + ".put_Help(" + q(helpText) + ")",
                b + ".putref_Actions(Nothing)",
                b + ".putref_ClassSet(Nothing)"};
    if (alert) {
        // The status set is attached to the bit before the output list is attached to the set.
        lines = lines + Lines{"new " + s, b + ".putref_StatusClasses(" + s + ")", "new " + l,
                              b + ".get_StatusClasses() -> " + s, s + ".putref_OutputClasses(" + l + ")"};
        // Each of the three flags is set after a fresh get_StatusClasses.
        for (int c : {3, 7, 9})
            lines = lines + Lines{b + ".get_StatusClasses() -> " + s, s + ".put_Flag(I4:" + n(c) + ", BOOL:-1)"};
    } else {
        lines.push_back(b + ".putref_StatusClasses(Nothing)");
    }
    return lines + onType("AddBitEnumValue(I4:" + n(mask) + ", " + b + ")");
}

// Returns the 1-based position of the first line holding the text, the same numbering that failAt
// counts in.
std::size_t lineOf(const Lines& lines, const std::string& needle) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return i + 1;
    // On a miss the failure is recorded and the last position is returned, so the caller still
    // gets a valid call number.
    ADD_FAILURE() << "no line with " << needle;
    return lines.size();
}

// Each char becomes one char16_t, for comparing ASCII texts with the host's UTF-16 getters.
std::u16string wide(const std::string& s) { return {s.begin(), s.end()}; }

// --- expected traces ----------------------------------------------------------------------------------------

Lines epValue() {
    // The Float sets only read handling, creates its own type with code 0 and writes only a
    // display format after the defaults.
    return label("|en|Empty Pipe Value") +
           help("|en|The Empty Pipe Value represents the level of the empty pipe signal. This unitless value is "
                "compared to the Empty Pipe Trigger Level to determine if an Empty Pipe condition exists. If the "
                "Empty Pipe Value is larger than the Empty Pipe Trigger Level, then the pipe is considered empty and "
                "the flow value is set to zero.\r\\n") +
           classes({2, 9}) + resetHandling() + readFlag() + newType() + onType("put_TypeCode(I4:0)") +
           arithmeticDefaults() + onType(R"(put_DisplayFormat(".2f"))");
}

// No handling calls here; the constant unit comes after the classes and before the type, and the
// scaling factor is the last call.
Lines signalProcessingLimit() {
    return label("|en|Time Limit") +
           help("|en|Signal Processing Time Limit- Used to process step changes in flow. If the input signals are "
                "outside of the percent limit for more than the time limit, the output will be driven to the new "
                "level, and averaging will start over at this point.") +
           classes({2}) + constantUnit("|en|sec") + newType() + onType("put_TypeCode(I4:2)") +
           onType("put_Size(I2:2)") + arithmeticDefaults() + onType(R"(put_DisplayFormat("4.2f"))") +
           onType(R"(put_EditFormat("4.2f"))") + onType("put_ScalingFactor(R8:0.1)");
}

// Both entries are the variable's own; no other item is resolved.
Lines temperatureUnits() {
    return label("|en|Electronics temperature unit") + classes({0}) + resetHandling() + readFlag() +
           head(4, 1, "Enum", 33) + ownEntry(1, 32, "degC|fr|°C|de|°C|kt|.b.degC.e.") +
           ownEntry(2, 33, "degF|fr|°F|de|°F|kt|.b.degF.e.");
}

// Two borrowed entries resolve units_code separately, through references 1 and 2.
Lines epLevelUnits() {
    return label("|en|EP Level Units") + classes({2}) + head(4, 1, "Enum", 251) +
           unitEntry(1, 1, 36, "mV|kt|.b.mV.e.") + unitEntry(3, 2, 251, "None|fr|N?ant|de|Kein|kt|nasi");
}

// The label is written even though its text is empty.
Lines diagSelectOption() {
    return label("") + classes({12}) + head(4, 1, "Enum", 2) + ownEntry(1, 0, "|en|Check Individually") +
           ownEntry(2, 1, "|en|Check All") + ownEntry(3, 2, "|en|Check None");
}

// Bits follow list order 0x01, 0x20, 0x08, and the limit 32 is the largest mask.
Lines basicDiagnostics() {
    return label("|en|Basic Diagnostics") + classes({12}) + head(5, 1, "Bit", 32) +
           bit(1, 0x01, "|en|Empty Pipe", "", false) + bit(2, 0x20, "|en|Reverse Flow", "", false) +
           bit(3, 0x08, "|en|Electronics Temperature", "", false);
}

// Ten alert bits; the limit 4096 is 0x1000, the largest mask, with size 4.
Lines analogAlert() {
    const struct {
        long mask;
        const char* description;
        const char* help;
    } bits[] = {
        {0x0004, "|en|Empty Pipe",
         "|en|Selecting Empty Pipe will activate the Diagnostic Analog Alert if the transmitter detects an empty pipe "
         "condition."},
        {0x0008, "|en|Reverse Flow",
         "|en|Selecting Reverse Flow will activate the Diagnostic Analog Alert if the transmitter detects a reverse "
         "flow condition."},
        {0x0010, "|en|Ground/Wiring Fault",
         "|en|Selecting Ground/Wiring Fault will activate the Diagnostic Analog Alert if the transmitter detects a "
         "line noise problem."},
        {0x0020, "|en|High Process Noise",
         "|en|Selecting High Process Noise will activate the Diagnostic Analog Alert if the transmitter detects a "
         "process noise problem."},
        {0x0040, "|en|Electronics Temperature Out of Range",
         "|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Analog Alert if the "
         "transmitter detects an internal temperature outside the operating range."},
        {0x0100, "|en|Electrode Coating Limit 2",
         "|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Analog Alert if the electrode coating "
         "value is greater thanElectrode Coat Limit 2 level."},
        {0x0200, "|en|Totalizer Limit",
         "|en|Selecting Totalizer Limit 1 will activate the Diagnostic Analog Alert if the net totalizer value "
         "activates the Totalizer Limit."},
        {0x0400, "|en|Flow Limit 1",
         "|en|Selecting Flow Limit 1 will activate the Diagnostic Analog Alert if the flow value activates Flow "
         "Limit 1. "},
        {0x0800, "|en|Flow Limit 2",
         "|en|Selecting Flow Limit 2 will activate the Diagnostic Analog Alert if the flow value activates Flow "
         "Limit 2. "},
        {0x1000, "|en|Continuous Meter Verification",
         "|en|Selecting Continuous Meter Verification will activate the Diagnostic Analog Alert if any of the "
         "continuous meter verification status bits are active."},
    };
    // Read is set before Write, both after the reset.
    Lines lines = label("|en|AO Diagnostic Alarm") +
                  help("|en|Allows certain warning statuses and diagnostics to trigger an analog alarm on the 4-20 mA "
                       "loop.") +
                  classes({12}) + resetHandling() + readFlag() + writeFlag() + head(5, 4, "Bit", 4096);
    int i = 0;
    // Bits are numbered 1 to 10 in list order.
    for (const auto& b : bits) lines = lines + bit(++i, b.mask, b.description, b.help, true);
    return lines;
}

// Nine output choices, Off (251) last; channel 1 and channel 2 output copies use this same list.
const std::pair<long, const char*> kOutputOptions[] = {
    {0, "|en|Reverse Flow"},  {1, "|en|Zero Flow"},     {2, "|en|Transmitter Fault"},
    {3, "|en|Empty Pipe"},    {4, "|en|Flow Limit 1"},  {5, "|en|Flow Limit 2"},
    {6, "|en|Diagnostic Status Alert"}, {7, "|en|Totalizer Limit"}, {251, "|en|Off"},
};

// A channel-1 working copy when dio_ctrl_1 reads `shown`.
Lines channelOne(bool input, const std::string& shown, bool writable) {
    // Input and output copies differ in label and help texts as well as in their entries.
    Lines lines =
        input ? label("|en|Discrete Input 1 Mode") +
                    help("|en|Sets the input option for Discrete Input 1. The Discrete I/O Control must be set to "
                         "Input.")
              : label("|en|Discrete Output 1 Mode") +
                    help("|en|Sets the output option for Discrete I/O 1. The Discrete I/O Control must be set to "
                         "Output.");
    // dio_ctrl_1 is resolved and read after both handling flags are cleared, so a failure there
    // leaves the copy with neither flag.
    lines = lines + classes({12}) + resetHandling() +
            Lines{"new DDItemReference#1", R"(DDItemReference#1.Init("dio_ctrl_1", I4:0))",
                  "DDKernel#1.ResolveVariable(DDItemReference#1) -> DDVariable#2",
                  "DDVariable#2.get_Value() -> " + shown} +
            readFlag() + (writable ? writeFlag() : Lines{}) + head(4, 1, "Enum", 251);
    if (input) {
        lines = lines + ownEntry(1, 0, "|en|Positive Zero Return") + ownEntry(2, 1, "|en|Net Totalizer Reset") +
                ownEntry(3, 251, "|en|Off");
    } else {
        int i = 0;
        // Entries are numbered from 1 in kOutputOptions order.
        for (const auto& [value, description] : kOutputOptions) lines = lines + ownEntry(++i, value, description);
    }
    return lines;
}

// Fixture with helpers for presetting a variable's state and tracing a computation with one
// failing call.
class DiagnosticVariables : public ddtest::PackageFixture {
protected:
    // The operand counts as computed, so resolving it computes nothing.
    void operandComputed(std::string_view name) {
        auto* v = variable(name);
        ASSERT_NE(v, nullptr);
        v->setComputeState(hostlib::ItemCore::ComputeState::Done);
    }
    // Presets both flags so a test can see which ones the computation clears or sets.
    void setHandling(std::string_view name, bool read, bool write) {
        auto* v = variable(name);
        ASSERT_NE(v, nullptr);
        LONG r = DDHandling_Read, w = DDHandling_Write;
        ASSERT_EQ(v->put_Handling(&r, read ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_EQ(v->put_Handling(&w, write ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    // Traces the computation with host call n failing with E_FAIL.
    Lines traceFailingAt(std::string_view name, std::size_t n, HRESULT* result) {
        hostlib::Instruments::get().resetCalls();
        hostlib::Instruments::get().failAt(n, E_FAIL);
        Lines lines = trace(name, DDItemKind_Variable, result);
        hostlib::Instruments::get().clearFaults();
        return lines;
    }
};

// --- one variable of each form ----------------------------------------------------------------------------------

// A read-only Float with a display format of its own: the edit format stays "%G"; the help ends with CR LF.
TEST_F(DiagnosticVariables, FloatWithDisplayFormatOnly) {
    // Read false and write true are preset; the computation resets both and sets only Read.
    setHandling("ep_value", false, true);
    EXPECT_EQ(trace("ep_value"), epValue());
    EXPECT_TRUE(variable("ep_value")->readable());
    EXPECT_FALSE(variable("ep_value")->writable());
    EXPECT_EQ(typeOf("ep_value")->editFormat(), u"%G");
}

// An Integer with a constant unit, its own formats, and the scaling factor 0.1 written last as a double.
TEST_F(DiagnosticVariables, IntegerWithConstantUnitAndScalingLast) {
    // The scaling factor is stored as an 8-byte real, and the arithmetic flag stays false.
    EXPECT_EQ(trace("signal_processing_limit"), signalProcessingLimit());
    const auto* type = typeOf("signal_processing_limit");
    EXPECT_EQ(type->scalingFactor().raw().vt, VT_R8);
    EXPECT_EQ(type->scalingFactor().raw().dblVal, 0.1);
    EXPECT_EQ(type->arithmeticFlag(), false);
}

// Own four-language texts that keep the degree sign; no help, and no other item is resolved.
TEST_F(DiagnosticVariables, EnumerationWithOwnTextsAndReadHandling) {
    EXPECT_EQ(trace("temperature_units"), temperatureUnits());
    EXPECT_FALSE(variable("temperature_units")->help().has_value());
}

// Each borrowed unit resolves units_code afresh and copies only its description; the table's own help
// is not copied.
TEST_F(DiagnosticVariables, UnitsBorrowedFromThePackagesTable) {
    // units_code is computed first so its entries exist to be borrowed.
    compute({"units_code"});
    EXPECT_EQ(trace("ep_level_units"), epLevelUnits());

    // The table entry for 36 has a help of its own, which the borrowing entries must not copy.
    auto* table = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("units_code")->findEnumValue(36));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->help(), u"Millivolts|fr|Millivolts|de|Millivolt|kt|miriboruto");
    // Every entry of ep_level_units carries an empty help.
    for (const auto& e : typeOf("ep_level_units")->enumEntries())
        EXPECT_EQ(hostlib::hostCast<hostlib::DDEnumValue>(e.entry.get())->help(), u"");

    // The other borrowers copy the table's current texts too.
    compute({"signal_power_units", "sn_ratio_units", "Line_noise_units"});
    const struct {
        const char* name;
        LONG value;
        std::string text;
    } lent[] = {{"signal_power_units", 21, "m/s|de|m/s|kt|.b.m/s.e."},
                {"signal_power_units", 20, "ft/s|de|ft/s|kt|.b.ft/s.e."},
                {"sn_ratio_units", 57, "%|kt|%"},
                {"sn_ratio_units", 251, "None|fr|N?ant|de|Kein|kt|nasi"},
                {"Line_noise_units", 36, "mV|kt|.b.mV.e."}};
    // Each borrowed description must equal the table's text, widened for the UTF-16 getter.
    for (const auto& l : lent) {
        SCOPED_TRACE(l.name);
        auto* entry = hostlib::hostCast<hostlib::DDEnumValue>(typeOf(l.name)->findEnumValue(l.value));
        ASSERT_NE(entry, nullptr) << l.value;
        EXPECT_EQ(entry->description(), wide(l.text));
    }
}

// The label is set to the empty text, not left alone; help and handling are not touched.
TEST_F(DiagnosticVariables, EmptyLabelIsSet) {
    // Both flags are preset; the computation makes no handling call, so both stay set.
    setHandling("diag_select_option", true, true);
    EXPECT_EQ(trace("diag_select_option"), diagSelectOption());
    const auto* v = variable("diag_select_option");
    EXPECT_EQ(v->label(), u"");
    EXPECT_FALSE(v->help().has_value());
    EXPECT_TRUE(v->readable() && v->writable());
}

// Option bits in list order (not sorted), with status classes, actions and class set all set to nothing.
TEST_F(DiagnosticVariables, OptionBitsWithoutStatusClasses) {
    // The whole trace is compared, including the three Nothing assignments per bit.
    EXPECT_EQ(trace("basic_diagnostics_options_local"), basicDiagnostics());
}

// Alert bits: Mode, State and Correctable with an empty output class list; Read before Write.
TEST_F(DiagnosticVariables, AlertBitsWithStatusClasses) {
    EXPECT_EQ(trace("diag_analog_alert_local"), analogAlert());
    // Each alert bit holds a status class set, which holds an output class list with no entries.
    for (const auto& e : typeOf("diag_analog_alert_local")->bitEntries()) {
        SCOPED_TRACE(e.value);
        auto* entry = hostlib::hostCast<hostlib::DDBitEnumValue>(e.entry.get());
        ASSERT_NE(entry, nullptr);
        auto* status = hostlib::hostCast<hostlib::DDStatusClassSet>(entry->statusClasses());
        ASSERT_NE(status, nullptr);
        auto* outputs = hostlib::hostCast<hostlib::DDOutputClassList>(status->outputClasses());
        ASSERT_NE(outputs, nullptr);
        EXPECT_TRUE(outputs->entries().empty());
    }
}

// The status map's electrode coating helps join "than" and "Electrode" without a blank.
TEST_F(DiagnosticVariables, StatusMapCoatingHelpsAsWritten) {
    compute({"diag_status_alert_local"});
    for (LONG limit : {1, 2}) {
        // Limit 1 is the bit 0x80 and limit 2 the bit 0x100.
        const LONG mask = limit == 1 ? 0x80 : 0x100;
        const std::string l = n(limit);
        const std::string expected = "|en|Selecting Electrode Coat Limit " + l +
                                     " will activate the Diagnostic Status Alert if the electrode coating value is "
                                     "greater thanElectrode Coat Limit " +
                                     l + " level.";
        // The bit list of the status alert is searched by mask, not position.
        const auto& bits = typeOf("diag_status_alert_local")->bitEntries();
        const auto found = std::find_if(bits.begin(), bits.end(), [&](const auto& e) { return e.value == mask; });
        ASSERT_NE(found, bits.end());
        EXPECT_EQ(hostlib::hostCast<hostlib::DDBitEnumValue>(found->entry.get())->help(), wide(expected));
    }
}

// The help with two inner line breaks and none at its end.
TEST_F(DiagnosticVariables, TriggerCountsHelpKeepsItsLineBreaks) {
    compute({"ep_trigger_counts"});
    // The expected help holds \r\n twice inside the text and none at its end.
    EXPECT_EQ(variable("ep_trigger_counts")->help(),
              u"|en|The Empty Pipe Counts is the number of consecutive Empty Pipe Value readings above the Empty "
              u"Pipe Trigger Level required to set the Empty Pipe diagnostic. The count range is 5-50, with factory "
              u"default set at 5.\r\nBefore modifying this parameter, verify that the Empty Pipe Trigger Level is "
              u"greater than the Empty Pipe Value seen with a full pipe condition.\r\nIncreasing the Empty Pipe "
              u"Counts can help eliminate the reporting of false empty pipe conditions. The default value of 5 "
              u"samples (sample rate = 1.5 seconds) should be adequate in most cases.");
}

// --- the discrete I/O working copies ------------------------------------------------------------------------

// Channel 1's input option is writable only while dio_ctrl_1 is 1, its output option only while it is 2;
// the direction is read once per computation, and no Write flag survives a change of direction.
TEST_F(DiagnosticVariables, ChannelOneWorkingCopiesFollowTheDirection) {
    // Done before any value is set, so each trace below reads the value set here.
    operandComputed("dio_ctrl_1");
    // Different VARIANT types carrying 1 or 2 behave alike; shown is how the trace prints each
    // value.
    const struct {
        Variant direction;
        const char* shown;
        bool inputWritable, outputWritable;
    } cases[] = {
        {Variant::i2(1), "I2:1", true, false},    {Variant::i2(2), "I2:2", false, true},
        {Variant::i2(251), "I2:251", false, false}, {Variant::ui1(1), "UI1:1", true, false},
        {Variant::i4(2), "I4:2", false, true},    {Variant::i2(0), "I2:0", false, false},
        {Variant::null(), "NULL", false, false},
        {Variant::str(u"Output"), "BSTR:\"Output\"", false, false},  // a text equals no number
    };
    // Both copies are traced for each direction, and each trace resolves and reads dio_ctrl_1
    // once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setValue("dio_ctrl_1", c.direction);
        EXPECT_EQ(trace("dio_input_option_1_local_ex"), channelOne(true, c.shown, c.inputWritable));
        EXPECT_EQ(trace("dio_output_option_1_local"), channelOne(false, c.shown, c.outputWritable));
        EXPECT_TRUE(variable("dio_input_option_1_local_ex")->readable());
        // Writability follows the current direction, so a flag set under an earlier case does not
        // carry over.
        EXPECT_EQ(variable("dio_input_option_1_local_ex")->writable(), c.inputWritable);
        EXPECT_TRUE(variable("dio_output_option_1_local")->readable());
        EXPECT_EQ(variable("dio_output_option_1_local")->writable(), c.outputWritable);
    }
}

// A direction that cannot be read ends the computation after both handling flags were cleared; the
// type is untouched.
TEST_F(DiagnosticVariables, UnreadableDirectionLeavesTheCopyWithoutHandling) {
    operandComputed("dio_ctrl_1");
    setValue("dio_ctrl_1", Variant::i2(2));
    // Both flags are preset so the test shows the computation cleared them before it failed.
    setHandling("dio_output_option_1_local", true, true);
    const Lines full = channelOne(false, "I2:2", true);
    // The resolve call's position in the full trace is the call number that fails.
    const std::size_t at = lineOf(full, "ResolveVariable");
    HRESULT result = S_OK;
    EXPECT_EQ(traceFailingAt("dio_output_option_1_local", at, &result), failingAt(full, at));
    EXPECT_EQ(result, E_FAIL);

    const auto* v = variable("dio_output_option_1_local");
    // Label, help and classes were written before the failing resolve and remain.
    EXPECT_TRUE(v->label() && v->help());
    EXPECT_TRUE(hostlib::hostCast<hostlib::DDClassSet>(v->classSet())->flag(DDVariableClass_Local));
    EXPECT_FALSE(v->readable());
    EXPECT_FALSE(v->writable());
    const auto* type = typeOf("dio_output_option_1_local");
    // No type member was written, and no entry was added.
    EXPECT_FALSE(type->typeCode().has_value());
    EXPECT_TRUE(type->enumEntries().empty());
}

// A direction that is not registered, or is registered as something other than a variable, ends both
// channel-1 working copies after both handling flags were cleared, with the type untouched; channel 2's
// copy reads no variable and is computed in full.
TEST_F(DiagnosticVariables, DirectionMissingOrNotAVariable) {
    // Runs once without any dio_ctrl_1 and once with a collection registered under that name as a
    // variable kind.
    for (bool registeredAsCollection : {false, true}) {
        SCOPED_TRACE(registeredAsCollection ? "a collection named dio_ctrl_1" : "no dio_ctrl_1");
        for (const char16_t* name :
             {u"dio_input_option_1_local_ex", u"dio_output_option_1_local", u"dio_output_option_2_local_ex"}) {
            SCOPED_TRACE(toUtf8(name));
            // A host of its own holds only the package and the items registered here, so
            // dio_ctrl_1 is absent or the impostor.
            hostlib::Host alone;
            ASSERT_EQ(alone.loadPackage(DD_PACKAGE_PATH), S_OK);
            const auto variable = ddtest::registerIn<hostlib::DDVariable>(alone, name, DDItemKind_Variable);
            ComPtr<hostlib::DDCollection> impostor;
            if (registeredAsCollection)
                impostor = ddtest::registerIn<hostlib::DDCollection>(alone, u"dio_ctrl_1", DDItemKind_Variable);
            // Both flags are preset so the failing cases show them cleared.
            LONG read = DDHandling_Read, write = DDHandling_Write;
            ASSERT_EQ(variable->put_Handling(&read, VARIANT_TRUE), S_OK);
            ASSERT_EQ(variable->put_Handling(&write, VARIANT_TRUE), S_OK);

            const HRESULT result = alone.compute(toUtf8(name), DDItemKind_Variable);
            const auto* type = hostlib::hostCast<hostlib::DDVariableType>(variable->type());
            ASSERT_NE(type, nullptr);
            EXPECT_TRUE(variable->label().has_value());
            EXPECT_TRUE(variable->help().has_value());
            EXPECT_TRUE(hostlib::hostCast<hostlib::DDClassSet>(variable->classSet())->flag(DDVariableClass_Local));
            // Channel 2's copy never reads dio_ctrl_1; it completes with all nine output entries
            // and both flags.
            if (std::u16string_view(name) == u"dio_output_option_2_local_ex") {
                EXPECT_EQ(result, S_OK);
                EXPECT_TRUE(variable->readable() && variable->writable());
                EXPECT_EQ(type->enumEntries().size(), 9u);
            } else {
                EXPECT_TRUE(FAILED(result));
                EXPECT_FALSE(variable->readable());
                EXPECT_FALSE(variable->writable());
                EXPECT_FALSE(type->typeCode().has_value());
                EXPECT_TRUE(type->enumEntries().empty());
            }
        }
    }
}

// A host call failing halfway through the entries: the entries added before stay, the one under
// construction is not added, and the label and classes written before stay.
TEST_F(DiagnosticVariables, FailureKeepsTheEntriesAddedBefore) {
    // ep_level_units needs units_code's entries to borrow.
    compute({"units_code"});
    const struct {
        const char* name;
        // Positions count in the traced lines, as failAt counts calls.
        const char* needle;  // the failing call: the `occurrence`-th line containing this
        int occurrence;
        std::vector<LONG> kept;
    } cases[] = {
        {"diag_select_option", "new DDEnumValue", 3, {0, 1}},
        {"empty_pipe_mode", "AddEnumValue", 2, {0}},
        {"ep_level_units", "get_EnumValue(I4:251)", 1, {36}},
        {"basic_diagnostics_options_local", "putref_StatusClasses(Nothing)", 2, {0x01}},
        {"diag_status_alert_local", "AddBitEnumValue", 10, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100}},
        {"diag_analog_alert_local", "put_Flag(I4:9, BOOL:-1)", 2, {0x4}},
        {"dio_output_option_2_local_ex", "put_Description", 9, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines full = trace(c.name);
        std::size_t at = 0;
        // at is incremented after each match, so it ends as the 1-based position of the
        // occurrence-th match; e.g. the third "new DDEnumValue" in diag_select_option, leaving
        // entries 0 and 1.
        for (int seen = 0; at < full.size() && seen < c.occurrence; ++at)
            if (full[at].find(c.needle) != std::string::npos) ++seen;
        // at stays 0 only for an empty trace.
        ASSERT_GT(at, 0u);

        // The type object keeps the first computation's entries; the failing one appends only these.
        auto entries = [&] { return ddtest::entryValues(typeOf(c.name)); };
        // The full trace above already added its entries, so before is the count left by that
        // computation.
        const std::size_t before = entries().size();
        HRESULT result = S_OK;
        EXPECT_EQ(traceFailingAt(c.name, at, &result), failingAt(full, at));
        EXPECT_EQ(result, E_FAIL);
        EXPECT_TRUE(variable(c.name)->label().has_value());
        const std::vector<LONG> after = entries();
        ASSERT_GE(after.size(), before);
        // Only what the failing computation appended is compared with kept.
        EXPECT_EQ(std::vector<LONG>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()), c.kept);
    }
}

// A variable whose object holds no type object ends with a failing result where it would write into
// the type; what it wrote before stays. A Float installs its own and completes.
TEST_F(DiagnosticVariables, NoTypeObjectIsAFailingResult) {
    // ep_value is the only Float; it creates a type of its own, while the others need the one
    // attached.
    for (const char* name : {"operate_mode", "diag_status_alert_local", "dio_output_option_2_local_ex", "ep_value"}) {
        SCOPED_TRACE(name);
        auto* v = variable(name);
        ASSERT_NE(v, nullptr);
        // Detaching the type leaves the variable without a type object.
        ASSERT_EQ(v->putref_Type(nullptr), S_OK);
        HRESULT result = S_OK;
        trace(name, DDItemKind_Variable, &result);
        EXPECT_TRUE(variable(name)->label().has_value());
        if (std::string_view(name) == "ep_value") {
            EXPECT_EQ(result, S_OK);
            ASSERT_NE(typeOf(name), nullptr);
            EXPECT_EQ(typeOf(name)->displayFormat(), u".2f");
        } else {
            EXPECT_TRUE(FAILED(result));
            EXPECT_EQ(typeOf(name), nullptr);
        }
    }
}

// --- every variable, as its description gives it -----------------------------------------------------------

// What a trace writes on the variable's own objects (the last value where a member is written twice):
// label, classes and handling in call order, constant unit, type code, size, range, formats, scaling,
// limit, entries in the order added, and the tables it resolves.
struct Summary {
    // Fields keep their defaults when the trace never writes them, so an unwritten member differs
    // from one written empty.
    std::string label;
    std::vector<int> classes;
    // Letters follow the order in which flags are set true; "-" means handling was reset but no
    // flag set.
    std::string handling;  // "R", "RW", or "" without a handling call
    // snr_5hz_value expects "" here, a unit written with empty text, unlike "-" which is never
    // written.
    std::string unit = "-";  // "-": not written
    int code = -1, size = -1;
    std::string min, max, display, edit, scaling;
    long limit = -1;
    std::vector<long> entries;
    std::vector<std::string> resolved;
    bool operator==(const Summary&) const = default;
};

// Prints a Summary in one line so gtest can show both sides of a failed comparison.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << "label " << q(s.label) << "; classes";
    for (int c : s.classes) os << ' ' << c;
    os << "; handling '" << s.handling << "'; unit " << s.unit << "; code " << s.code << " size " << s.size
       << "; min " << s.min << " max " << s.max << "; formats " << s.display << ' ' << s.edit << "; scaling "
       << s.scaling << "; limit " << s.limit << "; entries";
    for (long e : s.entries) os << ' ' << e;
    os << "; resolved";
    for (const auto& r : s.resolved) os << ' ' << r;
    return os;
}

// Only lines on DDVariable#1, DDClassSet#1 and DDVariableType#1 count, so calls on borrowed items
// (DDVariable#2, DDVariableType#2) are ignored; a member written twice keeps its last value.
Summary summarise(const Lines& lines) {
    static const std::regex labelText(R"re(DDVariable#1\.put_Label\("(.*)"\))re"),
        classFlag(R"(DDClassSet#1\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        handlingFlag(R"(DDVariable#1\.put_Handling\(I4:(\d), BOOL:(-1|0)\))"),
        unitText(R"re(DDVariable#1\.put_ConstantUnit\("(.*)"\))re"),
        typeCode(R"(DDVariableType#1\.put_TypeCode\(I4:(\d+)\))"), size(R"(DDVariableType#1\.put_Size\(I2:(\d+)\))"),
        range(R"(DDVariableType#1\.put_(Min|Max)Value\(I4:0, (.*)\))"),
        format(R"re(DDVariableType#1\.put_(Display|Edit)Format\("(.*)"\))re"),
        scaling(R"(DDVariableType#1\.put_ScalingFactor\((.*)\))"),
        limit(R"(DDVariableType#1\.put_(?:Enum|Bit)ValueLimit\(I4:(\d+)\))"),
        entry(R"(DDVariableType#1\.Add(?:Bit)?EnumValue\(I4:(\d+), .*\))"), init(R"re(\.Init\("([^"]*)", I4:0\))re");
    Summary s;
    bool handled = false;
    std::smatch m;
    for (const auto& line : lines) {
        // Each pattern must match the whole line, except init.
        if (std::regex_match(line, m, labelText))
            s.label = m[1];
        else if (std::regex_match(line, m, classFlag))
            s.classes.push_back(std::stoi(m[1]));
        else if (std::regex_match(line, m, handlingFlag)) {
            // A cleared flag only records that handling was touched; a set flag adds R for index 1
            // and W for index 0.
            handled = true;
            if (m[2] == "-1") s.handling += m[1] == "1" ? "R" : "W";
        } else if (std::regex_match(line, m, unitText))
            s.unit = m[1];
        else if (std::regex_match(line, m, typeCode))
            s.code = std::stoi(m[1]);
        else if (std::regex_match(line, m, size))
            s.size = std::stoi(m[1]);
        else if (std::regex_match(line, m, range))
            (m[1] == "Min" ? s.min : s.max) = m[2];
        else if (std::regex_match(line, m, format))
            (m[1] == "Display" ? s.display : s.edit) = m[2];
        else if (std::regex_match(line, m, scaling))
            s.scaling = m[1];
        else if (std::regex_match(line, m, limit))
            s.limit = std::stol(m[1]);
        else if (std::regex_match(line, m, entry))
            s.entries.push_back(std::stol(m[1]));
        else if (std::regex_search(line, m, init))
            s.resolved.push_back(m[1]);
    }
    // Without this, a reset with no flag set would look like no handling call at all.
    if (handled && s.handling.empty()) s.handling = "-";  // reset without a flag set
    return s;
}

// An arithmetic expectation has no limit, entries or range; the scaling defaults to the "I2:1"
// text and the unit to unwritten.
Summary arithmetic(std::string label, std::vector<int> classes, std::string handling, int code, int size,
                   std::string display, std::string edit, std::string scaling = "I2:1", std::string unit = "-") {
    Summary s;
    s.label = std::move(label);
    s.classes = std::move(classes);
    s.handling = std::move(handling);
    s.unit = std::move(unit);
    s.code = code;
    s.size = size;
    s.display = std::move(display);
    s.edit = std::move(edit);
    s.scaling = std::move(scaling);
    return s;
}

// The limit is the largest entry: {0x01, 0x20, 0x08} gives 32, as head(5, 1, "Bit", 32) writes.
Summary listed(std::string label, std::vector<int> classes, std::string handling, int code, int size,
               std::vector<long> entries, std::vector<std::string> resolved = {}) {
    Summary s;
    s.label = std::move(label);
    s.classes = std::move(classes);
    s.handling = std::move(handling);
    s.code = code;
    s.size = size;
    // entries must not be empty here, since the maximum element is dereferenced.
    s.limit = *std::max_element(entries.begin(), entries.end());
    s.entries = std::move(entries);
    s.resolved = std::move(resolved);
    return s;
}

TEST_F(DiagnosticVariables, EveryVariableFollowsItsDescription) {
    // units_code must be computed so the unit variables can borrow from it.
    compute({"units_code"});
    operandComputed("dio_ctrl_1");
    // Direction 1 makes the input copy RW and the channel-1 output copy R.
    setValue("dio_ctrl_1", Variant::i2(1));
    const std::string units = "units_code", ctrl = "dio_ctrl_1";
    const std::vector<long> outputs{0, 1, 2, 3, 4, 5, 6, 7, 251};
    const std::vector<long> statusMap{0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x1000};
    const std::vector<long> analogMap{0x4, 0x8, 0x10, 0x20, 0x40, 0x100, 0x200, 0x400, 0x800, 0x1000};
    const struct {
        const char* name;
        Summary expected;
    } cases[] = {
        {"empty_pipe_mode", listed("|en|Empty Pipe Mode", {0}, "", 4, 1, {0, 1})},
        {"ep_level_units", listed("|en|EP Level Units", {2}, "", 4, 1, {36, 251}, {units, units})},
        {"ep_set_level_value", arithmetic("|en|Trigger Level", {2}, "", 0, -1, ".2f", "7.2f")},
        {"ep_trigger_counts", arithmetic("|en|Counts", {0}, "", 2, 1, "3d", "3d")},
        {"ep_value", arithmetic("|en|Empty Pipe Value", {2, 9}, "R", 0, -1, ".2f", "%G")},
        {"Line_noise_units", listed("|en|Noise Units", {2}, "", 4, 1, {36}, {units})},
        {"line_noise_value", arithmetic("|en|Line Noise", {2, 9}, "R", 0, -1, ".2f", "%G")},
        {"operate_mode", listed("|en|Operating Mode", {0}, "", 4, 1, {0, 1})},
        {"signal_power_units", listed("|en|Power Units", {2}, "", 4, 1, {21, 20}, {units, units})},
        {"signal_power_value", arithmetic("|en|Signal Power", {2, 9}, "R", 0, -1, ".1f", "%G")},
        {"signal_processing_limit", arithmetic("|en|Time Limit", {2}, "", 2, 2, "4.2f", "4.2f", "R8:0.1", "|en|sec")},
        {"signal_processing_percent",
         arithmetic("|en|Percent of Rate", {2}, "", 2, 2, "4.2f", "4.2f", "R8:0.1", "%|kt|%")},
        {"signal_processing_samples",
         arithmetic("Samples|fr|Echantillons|de|Proben|kt|sannpuru", {2}, "", 2, 2, "3d", "3d")},
        {"signal_processing_status", listed("|en|DSP Control", {2}, "", 4, 1, {0, 1})},
        {"snr_5hz_value", arithmetic("|en|5 Hz SNR", {2, 9}, "R", 0, -1, ".1f", "%G", "I2:1", "")},
        {"snr_37hz_value", arithmetic("|en|37 Hz SNR", {2, 9}, "R", 0, -1, ".1f", "%G", "I2:1", "")},
        {"sn_ratio_units", listed("|en|Power Units", {2}, "", 4, 1, {57, 251}, {units, units})},
        {"temperature_units", listed("|en|Electronics temperature unit", {0}, "R", 4, 1, {32, 33})},
        {"temperature_value", arithmetic("|en|Electronics Temperature", {0, 9}, "R", 0, -1, ".1f", "%G")},
        {"dio_input_option_1_local_ex", listed("|en|Discrete Input 1 Mode", {12}, "RW", 4, 1, {0, 1, 251}, {ctrl})},
        {"dio_output_option_2_local_ex", listed("|en|Mode", {12}, "RW", 4, 1, outputs)},
        {"dio_output_option_1_local", listed("|en|Discrete Output 1 Mode", {12}, "R", 4, 1, outputs, {ctrl})},
        {"diag_select_option", listed("", {12}, "", 4, 1, {0, 1, 2})},
        {"basic_diagnostics_options_local", listed("|en|Basic Diagnostics", {12}, "", 5, 1, {0x01, 0x20, 0x08})},
        {"adv_diagnostics_options_local", listed("|en|Advanced Diagnostics", {12}, "", 5, 1, {0x02, 0x04, 0x10})},
        {"diag_status_alert_local", listed("|en|Diagnostic Status Alert", {12}, "RW", 5, 4, statusMap)},
        {"diag_analog_alert_local", listed("|en|AO Diagnostic Alarm", {12}, "RW", 5, 4, analogMap)},
    };
    // The case count is fixed at 27, so adding or dropping a variable has to change this check
    // too.
    static_assert(std::size(cases) == 27);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each comparison prints both summaries on failure through operator<<.
        EXPECT_EQ(summarise(trace(c.name)), c.expected);
    }
}

}  // namespace
