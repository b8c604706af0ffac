// The meter verification variables: host-call traces of one variable of each form, a table over all
// sixty, the single unit entries lent by units_code, and the help texts with line breaks.
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/variables/calls.h"
#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;
using ddtest::failingAt;
using namespace ddtest::calls;

using ddtest::operator+;
std::u16string wide(const std::string& s) { return {s.begin(), s.end()}; }

// Each helper yields the single expected call line that writes one text onto the variable V, with
// the text quoted by q.
Lines label(const std::string& t) { return {V + ".put_Label(" + q(t) + ")"}; }
Lines help(const std::string& t) { return {V + ".put_Help(" + q(t) + ")"}; }
Lines constantUnit(const std::string& t) { return {V + ".put_ConstantUnit(" + q(t) + ")"}; }

// Expected lines when a Float creates its own type object: object #1 is made, attached to V, and
// given type code 0. The Summary table checks this as newType true with code 0.
Lines newFloat() {
    return Lines{"new DDVariableType#1", V + ".putref_Type(DDVariableType#1)"} + onType("put_TypeCode(I4:0)");
}

// The one entry of a unit variable, its description lent by units_code (DDVariable#2).
Lines unitEntry(long value, const std::string& lent) {
    // The value serves twice, as the new entry's value and as the key looked up in the units_code
    // type. The description is copied from the resolved entry, the help is written empty, and the
    // entry joins the variable's type only as the last step.
    return Lines{"new DDEnumValue#1",
                 "DDEnumValue#1.put_Value(I4:" + n(value) + ")",
                 "new DDItemReference#1",
                 R"(DDItemReference#1.Init("units_code", I4:0))",
                 "DDKernel#1.ResolveVariable(DDItemReference#1) -> DDVariable#2",
                 "DDVariable#2.get_Item() -> DDVariable#2",
                 "DDVariable#2.get_Variable() -> DDVariable#2",
                 "DDVariable#2.get_Type() -> DDVariableType#2",
                 "DDVariableType#2.get_EnumValue(I4:" + n(value) + ") -> DDEnumValue#2",
                 "DDEnumValue#2.get_Description() -> " + q(lent),
                 "DDEnumValue#1.put_Description(" + q(lent) + ")",
                 R"(DDEnumValue#1.put_Help(""))"} +
           onType("AddEnumValue(I4:" + n(value) + ", DDEnumValue#1)");
}

// A bit with its own texts, the status classes Mode, State and Correctable and an empty output list.
Lines modeStateCorrectableBit(int i, long mask, const std::string& description, const std::string& bitHelp) {
    // Object names are numbered by the bit's index i, so the four bits of one variable trace as #1
    // to #4 and never collide.
    const std::string b = "DDBitEnumValue#" + n(i), s = "DDStatusClassSet#" + n(i), l = "DDOutputClassList#" + n(i);
    // The bit is built fully before it is added: value, texts, no actions and no class set, then a
    // fresh status class set with a fresh, empty output class list attached.
    Lines lines{"new " + b,
                b + ".put_Value(I4:" + n(mask) + ")",
                b + ".put_Description(" + q(description) + ")",
                b + ".put_Help(" + q(bitHelp) + ")",
                b + ".putref_Actions(Nothing)",
                b + ".putref_ClassSet(Nothing)",
                "new " + s,
                b + ".putref_StatusClasses(" + s + ")",
                "new " + l,
                b + ".get_StatusClasses() -> " + s,
                s + ".putref_OutputClasses(" + l + ")"};
    // Each flag write is preceded by its own get_StatusClasses call, so every flag is a pair of
    // lines. Only 3, 7 and 9 are set, which the host-state loop in the enable test checks against
    // every index.
    for (int c : {3, 7, 9})
        lines = lines + Lines{b + ".get_StatusClasses() -> " + s, s + ".put_Flag(I4:" + n(c) + ", BOOL:-1)"};
    // The bit is added under its mask as the key, after everything else on it is written.
    return lines + onType("AddBitEnumValue(I4:" + n(mask) + ", " + b + ")");
}

// Seeded units_code texts, distinct from anything a variable says itself.
std::string unitText(long code) { return "unit " + n(code) + "|kt|.b.u" + n(code) + ".e."; }

// Fixture for the verification variables; its only addition is seeding the units_code table that
// the unit variables resolve.
class VerificationVariables : public ddtest::PackageFixture {
protected:
    // Must run before any unit variable is traced or computed, or the lent descriptions in
    // unitEntry will not match. Code 245 is left out, because coil_induct_units carries its own
    // entry and does not resolve units_code.
    void seedUnits() {
        std::vector<std::pair<LONG, std::u16string>> rows;
        // Each row pairs a code with its widened unitText, so every seeded description names its
        // own code.
        for (long code : {20, 37, 39, 57, 163}) rows.emplace_back(code, wide(unitText(code)));
        seedTable("units_code", rows);
    }
};

// --- one variable of each form ----------------------------------------------------------------------

TEST_F(VerificationVariables, FloatWithUnitAndDisplayFormat) {
    // A Float writes its texts, classes, handling and unit first, then creates its type. The
    // display format comes last, after the arithmetic defaults, so it overrides the default.
    const Lines expected = label("|en|Expected mA Value") + help("|en|Displays the value output by the transmitter.") +
                           classes({10, 9}) + handling(Read) + constantUnit("mA|kt|.b.mA.e.") + newFloat() +
                           arithmeticDefaults() + onType(R"(put_DisplayFormat("5.1f"))");
    // trace computes the named variable and returns the host calls it made; the whole sequence
    // must match line for line.
    EXPECT_EQ(trace("ao_fb_cont_expected"), expected);
}

TEST_F(VerificationVariables, EnableBitsWithStatusClassesAndEmptyOutputLists) {
    // Type code 5, size 2; the bit value limit 2048 equals 0x800, the highest of the four masks.
    const Lines expected =
        label("|en|Enable Continuous Verification") + help("|en|Enable Continuous Flowmeter Verification") +
        classes({10}) + handling(Read | Write) + typeCodeAndSize(5, 2) + onType("put_BitValueLimit(I4:2048)") +
        modeStateCorrectableBit(1, 0x0100, "|en|Coils", "|en|Enable the coil resistance and coil signature tests.") +
        modeStateCorrectableBit(2, 0x0200, "|en|Electrodes", "|en|Enable the electrode resistance test.") +
        modeStateCorrectableBit(3, 0x0400, "|en|Transmitter", "|en|Enable the internal flow simulation test.") +
        modeStateCorrectableBit(4, 0x0800, "|en|Analog Output", "|en|Enable the analog output feedback test.");
    // The trace shows the calls; the checks below confirm the host objects those calls left
    // behind.
    EXPECT_EQ(trace("meter_verif_cont_enable"), expected);

    // What the host then holds: four bits, each with Mode, State and Correctable alone and no output class.
    const auto& bits = typeOf("meter_verif_cont_enable")->bitEntries();
    // Uses ASSERT so that a wrong count stops the test before the loop checks fewer or extra bits.
    ASSERT_EQ(bits.size(), 4u);
    for (const auto& bit : bits) {
        // Failures inside the loop report the bit's value, so a mismatch can be traced to one
        // mask.
        SCOPED_TRACE(bit.value);
        const auto* entry = hostlib::hostCast<hostlib::DDBitEnumValue>(bit.entry.get());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->actions(), nullptr);
        EXPECT_EQ(entry->classSet(), nullptr);
        const auto* status = hostlib::hostCast<hostlib::DDStatusClassSet>(entry->statusClasses());
        ASSERT_NE(status, nullptr);
        // Walks every status class index, not just the three set ones, so a stray flag on any
        // other index also fails, reported with its index.
        for (LONG c = 0; c < DDStatusClassCount; ++c) EXPECT_EQ(status->flag(c), c == 3 || c == 7 || c == 9) << c;
        const auto* outputs = hostlib::hostCast<hostlib::DDOutputClassList>(status->outputClasses());
        ASSERT_NE(outputs, nullptr);
        // The output class list exists but holds nothing.
        EXPECT_TRUE(outputs->entries().empty());
    }
}

TEST_F(VerificationVariables, UnitVariableBorrowsItsOneEntryWithoutAHelpOfItsOwn) {
    // The lent description comes from the seeded table, so seeding has to happen before the trace.
    seedUnits();
    // No help call appears at all; the summary table marks this as '-'. The enum limit 39 equals
    // the one borrowed entry's value.
    const Lines expected = label("|en|Feedback Result Units") + classes({8}) + handling(Read) + typeCodeAndSize(4, 1) +
                           onType("put_EnumValueLimit(I4:39)") + unitEntry(39, unitText(39));
    EXPECT_EQ(trace("ao_fb_units"), expected);
}

TEST_F(VerificationVariables, ClassesBeforeTheLabelAndNoHandling) {
    // Here classes are written before the label and there is no handling call. The edit format
    // follows the display format, and both come after the defaults.
    const Lines expected = classes({12}) + label("|en|Flow Rate") + newFloat() + arithmeticDefaults() +
                           onType(R"(put_DisplayFormat(".2f"))") + onType(R"(put_EditFormat("9.2f"))");
    EXPECT_EQ(trace("auto_trim_value"), expected);
}

TEST_F(VerificationVariables, UnsignedLimitWithTheDefaultsAlone) {
    // No newFloat here: type code 3 and size 1 are written onto the type the variable already
    // holds, followed by the defaults alone, with no formats of its own.
    const Lines expected =
        label("|en|Empty Pipe Limit") +
        help("|en|Set the test criteria for performing the Z9K3i Calibration Verification test with an empty pipe. "
             "Acceptable limits are from 1 to 10%.") +
        classes({8}) + handling(Read | Write) + constantUnit("%") + typeCodeAndSize(3, 1) + arithmeticDefaults();
    EXPECT_EQ(trace("meter_verif_ep_lim"), expected);
}

TEST_F(VerificationVariables, WriteOnlyChoiceWithAnEmptyHelp) {
    // An empty help is still written as a call, unlike a missing one; the summary records it as
    // 'E'. The three own entries carry the values 0, 1 and 2, and the limit 2 is the last of them.
    const Lines expected = label("|en|Fingerprint Select") + help("") + classes({12}) + handling(Write) +
                           typeCodeAndSize(4, 1) + onType("put_EnumValueLimit(I4:2)") +
                           ownEntry(1, 0, "|en|Coils and Electrodes") + ownEntry(2, 1, "|en|Coils only") +
                           ownEntry(3, 2, "|en|Electrodes only");
    EXPECT_EQ(trace("fingerprint_select"), expected);
    // The host state agrees with the trace: write handling is set and read handling is not.
    EXPECT_TRUE(variable("fingerprint_select")->handling(DDHandling_Write));
    EXPECT_FALSE(variable("fingerprint_select")->handling(DDHandling_Read));
}

// --- every verification variable ------------------------------------------------------------------

// What a trace says about the variable: whether its help is written ('-' no, 'E' empty, 'T' a text), its
// constant unit, classes and handling in call order, a new type object, type code, size, range, the last
// formats and scaling written, the limit, the entries in the order added, the tables it resolves, and the
// order of its groups (Label, Help, Classes, haNdling, constant Unit, Type).
struct Summary {
    // '-' when no put_Help line is seen at all; 'E' and 'T' tell an empty text from a real one.
    char help = '-';
    std::string unit;  // "" when none is written
    std::vector<int> classes;
    std::string handling;  // "R", "W", "RW", or "" without a handling call
    bool newType = false;
    // Both stay -1 when the trace writes no type code or size; Floats leave size at -1.
    int code = -1, size = -1;
    std::string display, edit, scaling, min, max;
    // Stays -1 when no enum or bit value limit is written.
    long limit = -1;
    std::vector<long> entries;
    std::vector<std::string> resolved;
    // One letter per run of lines from the same group, in call order; a group that comes back
    // after another adds its letter again.
    std::string groups;
    // The defaulted comparison makes EXPECT_EQ compare every field. The stream operator below lets
    // a failure print both summaries in full.
    bool operator==(const Summary&) const = default;
};

// Prints every field on one line, in declaration order, so a failed comparison shows exactly which
// part differs.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << "help " << s.help << "; unit '" << s.unit << "'; classes";
    for (int c : s.classes) os << ' ' << c;
    os << "; handling '" << s.handling << "'; new type " << s.newType << "; code " << s.code << " size " << s.size
       << "; display " << s.display << " edit " << s.edit << " scaling " << s.scaling << "; min '" << s.min
       << "' max '" << s.max << "'; limit " << s.limit << "; entries";
    for (long e : s.entries) os << ' ' << e;
    os << "; resolved";
    for (const auto& r : s.resolved) os << ' ' << r;
    return os << "; groups " << s.groups;
}

// Reads a trace into a Summary. Values written more than once keep their last write, while lists
// keep every write in order.
Summary summarise(const Lines& lines) {
    // The patterns are compiled once and reused across all sixty traces. The help pattern uses
    // [\s\S]* because '.' does not cross the CR LF pairs in multi-line helps.
    static const std::regex helpText(R"re(DDVariable#1\.put_Help\("([\s\S]*)"\))re"),
        unit(R"re(DDVariable#1\.put_ConstantUnit\("(.*)"\))re"),
        classFlag(R"(DDClassSet#1\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        handlingFlag(R"(DDVariable#1\.put_Handling\(I4:(\d), BOOL:(-1|0)\))"),
        typeCode(R"(DDVariableType#1\.put_TypeCode\(I4:(\d+)\))"), size(R"(DDVariableType#1\.put_Size\(I2:(\d+)\))"),
        display(R"re(DDVariableType#1\.put_DisplayFormat\("(.*)"\))re"),
        edit(R"re(DDVariableType#1\.put_EditFormat\("(.*)"\))re"),
        scaling(R"(DDVariableType#1\.put_ScalingFactor\((.*)\))"),
        range(R"(DDVariableType#1\.put_(Min|Max)Value\(I4:0, (.*)\))"),
        limit(R"(DDVariableType#1\.put_(?:Enum|Bit)ValueLimit\(I4:(\d+)\))"),
        entry(R"(DDVariableType#1\.Add(?:Bit)?EnumValue\(I4:(\d+), .*\))"), init(R"re(\.Init\("([^"]*)", I4:0\))re");
    Summary s;
    std::smatch m;
    // Adds the letter only if it differs from the last one. For example, several get_ClassSet
    // lines in a row give one 'C', but a trace going label, classes, label would give "LCL".
    auto group = [&](char g) {
        if (s.groups.empty() || s.groups.back() != g) s.groups += g;
    };
    for (const auto& line : lines) {
        // The group checks are separate ifs ahead of the else-if chain, so one line can both mark
        // a group and set a field.
        if (line.starts_with(V + ".put_Label(")) group('L');
        if (line.starts_with(V + ".put_Help(")) group('H');
        if (line.starts_with(V + ".get_ClassSet(")) group('C');
        if (line.starts_with(V + ".put_Handling(")) group('N');
        if (line.starts_with(V + ".put_ConstantUnit(")) group('U');
        // Both creating a type and reading the held one count as the type group, so Floats and the
        // other forms both end in 'T'.
        if (line == "new DDVariableType#1" || line.starts_with(V + ".get_Type(")) group('T');
        // The chain is exclusive: each line sets at most one field, and the first pattern that
        // matches wins.
        if (std::regex_match(line, m, helpText))
            s.help = m[1].length() ? 'T' : 'E';
        else if (std::regex_match(line, m, unit))
            s.unit = m[1];
        else if (std::regex_match(line, m, classFlag))
            s.classes.push_back(std::stoi(m[1]));
        else if (std::regex_match(line, m, handlingFlag)) {
            // Only flags written true count: flag 1 adds "R" and any other digit adds "W", in call
            // order. A flag written as 0 adds nothing.
            if (m[2] == "-1") s.handling += m[1] == "1" ? "R" : "W";
        } else if (line == "new DDVariableType#1")
            s.newType = true;
        else if (std::regex_match(line, m, typeCode))
            s.code = std::stoi(m[1]);
        else if (std::regex_match(line, m, size))
            s.size = std::stoi(m[1]);
        else if (std::regex_match(line, m, display))
            s.display = m[1];
        else if (std::regex_match(line, m, edit))
            s.edit = m[1];
        else if (std::regex_match(line, m, scaling))
            s.scaling = m[1];
        else if (std::regex_match(line, m, range))
            (m[1] == "Min" ? s.min : s.max) = m[2];
        else if (std::regex_match(line, m, limit))
            s.limit = std::stol(m[1]);
        else if (std::regex_match(line, m, entry))
            s.entries.push_back(std::stol(m[1]));
        else if (std::regex_search(line, m, init))
            s.resolved.push_back(m[1]);
    }
    // Fields with no matching line keep their defaults, which is what the table's helpers expect.
    return s;
}

// Checks all sixty variables at once through their summaries, rather than full traces.
TEST_F(VerificationVariables, EveryVerificationVariableFollowsItsDescription) {
    // Without the seed, the unit variables could not resolve the entries the table expects of
    // them.
    seedUnits();
    // These are the class flag numbers as the table writes them; C0 is 0.
    enum { Diag = 10, Dyn = 9, Dev = 8, Loc = 12, In = 2, C0 = 0 };
    const std::string mA = "mA|kt|.b.mA.e.";
    // Float: a new type with the defaults, then its display format (and edit format) written last.
    auto flt = [](char help, std::string unit, std::vector<int> cls, std::string access, std::string display,
                  std::string edit = "%G") {
        return Summary{help, std::move(unit), std::move(cls), std::move(access), true, 0, -1, std::move(display),
                       std::move(edit), "I2:1"};
    };
    // All unsigned limits share help, unit "%", class Dev, code 3 and size 1, with no new type;
    // only their access differs.
    auto uns = [](std::string access) {
        return Summary{'T', "%", {Dev}, std::move(access), false, 3, 1, "%G", "%G", "I2:1"};
    };
    // The limit is taken as the last entry, so entries must not be empty; for example, {0, 1, 2}
    // gives limit 2.
    auto enm = [](char help, std::vector<int> cls, std::string access, std::vector<long> entries,
                  std::vector<std::string> resolved = {}) {
        Summary s{help, "", std::move(cls), std::move(access), false, 4, 1};
        s.limit = entries.back();
        s.entries = std::move(entries);
        s.resolved = std::move(resolved);
        return s;
    };
    const std::vector<long> notRunPassFail{0, 1, 2};
    const std::vector<std::string> units{"units_code"};
    // The bit enum: type code 5 and size 2 with limit 2048, and its four masks listed in the order
    // they are added.
    Summary enable{'T', "", {Diag}, "RW", false, 5, 2};
    enable.limit = 2048;
    enable.entries = {0x100, 0x200, 0x400, 0x800};

    // Each name is paired with the summary its trace must produce; groups is filled in later,
    // inside the loop.
    const std::pair<const char*, Summary> cases[] = {
        {"ao_fb_cont_expected", flt('T', mA, {Diag, Dyn}, "R", "5.1f")},
        {"ao_fb_cont_actual", flt('T', mA, {Diag, Dyn}, "R", "5.1f")},
        {"ao_fb_cont_deviation", flt('T', mA, {Diag, Dyn}, "R", "5.1f")},
        {"ao_fb_cont_dev_low_lim", flt('T', mA, {Diag, Dyn}, "R", "5.1f")},
        {"ao_fb_cont_dev_high_lim", flt('T', mA, {Diag, Dyn}, "R", "5.1f")},
        {"coil_induct_dev_cont", flt('T', "%", {Diag, Dyn}, "R", "7.2f")},
        {"coil_induct_high_lim", flt('-', "", {Diag, Dyn}, "R", "5.1f")},
        {"coil_induct_low_lim", flt('-', "", {Diag, Dyn}, "R", "5.1f")},
        {"coil_induct_value_cont", flt('T', "", {Diag, Dyn}, "R", "5.1f")},
        {"coil_resist_high_lim", flt('-', "", {Diag, Dyn}, "R", "5.1f")},
        {"coil_resist_low_lim", flt('-', "", {Diag, Dyn}, "R", "5.1f")},
        {"coil_resist_value_cont", flt('T', "", {Diag, Dyn}, "R", "5.1f")},
        {"elect_resist_high_lim", flt('-', "", {Diag, Dyn}, "R", "7.1f")},
        {"elect_resist_low_lim", flt('-', "", {Diag, Dyn}, "R", "7.1f")},
        {"elect_resist_value_cont", flt('T', "", {Diag, Dyn}, "R", "7.1f")},
        {"int_sim_deviation_cont", flt('T', "%", {Diag, Dyn}, "R", "5.1f")},
        {"int_sim_high_lim", flt('E', "", {Diag, Dyn}, "R", "5.1f")},
        {"int_sim_low_lim", flt('E', "", {Diag, Dyn}, "R", "5.1f")},
        {"int_sim_value_cont", flt('-', "", {Diag, Dyn}, "R", "5.1f")},
        {"meter_verif_condition", enm('T', {Diag, Dyn}, "R", {0, 1, 2, 3})},
        {"meter_verif_cont_enable", enable},
        {"ao_fb_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"ao_fb_tst_value_0", flt('T', "", {Dev}, "R", "5.1f")},
        {"ao_fb_tst_value_1", flt('T', "", {Dev}, "R", "5.1f")},
        {"ao_fb_tst_value_2", flt('T', "", {Dev}, "R", "5.1f")},
        {"ao_fb_tst_value_3", flt('T', "", {Dev}, "R", "5.1f")},
        {"ao_fb_tst_value_4", flt('T', "", {Dev}, "R", "5.1f")},
        {"ao_fb_units", enm('-', {Dev}, "R", {39}, units)},
        {"auto_trim_resistance", enm('T', {Loc}, "", {0, 1})},
        {"auto_trim_value", flt('-', "", {Loc}, "", ".2f", "9.2f")},
        {"coil_induct_deviation", flt('T', "", {Dev}, "R", "7.2f")},
        {"coil_induct_deviation_units", enm('-', {C0}, "R", {57}, units)},
        {"coil_induct_fingerprint", flt('T', "", {Dev}, "R", "7.1f")},
        {"coil_induct_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"coil_induct_units", enm('-', {Dev}, "R", {245})},
        {"coil_induct_value", flt('T', "", {Dev}, "R", "7.1f")},
        {"coil_resist_fingerprint", flt('T', "", {Dev}, "R", "7.1f")},
        {"coil_resist_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"coil_resist_units", enm('-', {Dev}, "R", {37}, units)},
        {"coil_resist_value", flt('T', "", {Dev}, "R", "7.1f")},
        {"elect_resist_fingerprint", flt('T', "", {Dev}, "R", "7.1f")},
        {"elect_resist_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"elect_resist_units", enm('-', {Dev}, "R", {163}, units)},
        {"elect_resist_value", flt('T', "", {Dev}, "R", "7.1f")},
        {"int_flow_sim_dev_units", enm('-', {In}, "", {57}, units)},
        {"int_flow_sim_dev_value", flt('T', "", {In, Dyn}, "R", ".2f")},
        {"int_sim_ref_value", flt('T', "", {Dev}, "R", "5.2f")},
        {"int_sim_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"int_sim_value", flt('T', "", {Dev}, "R", "5.2f")},
        {"int_sim_value_units", enm('-', {Dev}, "R", {20}, units)},
        {"fingerprint_select", enm('E', {Loc}, "W", {0, 1, 2})},
        {"meter_verif_criteria", uns("R")},
        {"meter_verif_ep_lim", uns("RW")},
        {"meter_verif_flowing_lim", uns("RW")},
        {"meter_verif_limit_cont", uns("RW")},
        {"meter_verif_no_flow_lim", uns("RW")},
        {"meter_verif_result", enm('T', {Dev}, "R", notRunPassFail)},
        {"meter_verif_test_cond_in", enm('T', {Loc}, "W", {1, 2, 3})},
        {"meter_verif_test_cond_out", enm('T', {Dev}, "R", {0, 1, 2, 3})},
        {"meter_verif_test_scope", enm('T', {Loc}, "W", {0, 1, 2})},
    };
    // Fails the build if a variable is added to or dropped from the table without updating the
    // count.
    static_assert(std::size(cases) == 60);
    // The pair is copied, so filling in expected.groups does not touch the const table.
    for (auto [name, expected] : cases) {
        SCOPED_TRACE(name);
        // The usual group order, but for the trim's working variables, which write their class first.
        const bool classesFirst = std::string_view(name).starts_with("auto_trim_");
        // Worked examples: ao_fb_cont_expected, with a help, "R" and unit mA, gives "LHCNUT".
        // auto_trim_value, with no help, no handling and no unit, gives "CLT".
        expected.groups = std::string(classesFirst ? "CL" : "L") + (expected.help != '-' ? "H" : "") +
                          (classesFirst ? "" : "C") + (expected.handling.empty() ? "" : "N") +
                          (expected.unit.empty() ? "" : "U") + "T";
        EXPECT_EQ(summarise(trace(name)), expected);
    }
}

// --- texts and borrowed units ---------------------------------------------------------------------

// Helps whose pieces are joined by CR LF pairs reach the host as one text, with no break at the end.
TEST_F(VerificationVariables, HelpsWithLineBreaksArriveWhole) {
    // Shared closing steps for two of the helps; the CR LF pairs stay inside the text.
    const std::string steps =
        "1. Perform the Resistance and Inductance tests outlined in the product manual and verify that the sensor "
        "is healthy.\r\n\r\n2. Remove the meter from service and send it back for recalibration.";
    const std::pair<const char*, std::string> cases[] = {
        {"coil_induct_result",
         "|en|If the Sensor Calibration test fails, follow these steps to correct the isssue:\r\n\r\n" + steps},
        {"coil_resist_result",
         "|en|If the Coil Circuit test fails, follow these steps to correct the isssue:\r\n\r\n" + steps},
        {"elect_resist_result",
         "|en|Description:\r\nDuring the electrode resistance verification test the deviation between the electrode "
         "resistance signature and measured electrode resistance value has exceeded the specified verification "
         "limit. There may be no electrode resistance signature for comparison, moisture in the terminal block, "
         "coating, or shorted electrodes.\r\n\r\nRecommended Actions:\r\n1. Verify that the elecrode resistance "
         "signature has been taken with the current process fluid.\r\n2. Perform the resistance and inductance "
         "tests outline in the product manual to determine the cause of the failure and take the recommended "
         "actions.\r\n3. If the problem persists, replace the sensor.\r\n\r\nTo turn off the electrode verification "
         "diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."},
        {"int_sim_result",
         "|en|If the Transmitter Calibration Verification test fails, follow these steps to correct the "
         "issue:\r\n\r\n1. Run the Z9K3i test with no flow in the pipe.\r\n\r\n2. Check the transmitter calibration "
         "with an external device such as the Z9K3D Calibration Standard.\r\n\r\n3. Perform a Digital Trim if "
         "necessary (note that this requires the use of the Z9K3D Calibration Standard).\r\n\r\n4. Replace the "
         "electronics."},
    };
    // Each help must reach the host whole, with every CR LF pair kept and nothing added at the
    // end.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Only the named variable is computed before its help is read back from the host object.
        compute({name});
        EXPECT_EQ(variable(name)->help(), wide(text));
    }
}

// Each unit variable offers one value, described with what units_code holds at that moment; a changed
// table text reaches the next computation. coil_induct_units keeps its own text.
TEST_F(VerificationVariables, UnitVariablesCopyTheTablesCurrentText) {
    seedUnits();
    // Each code here is one of the seeded ones, so each unit variable must find its entry in the
    // table.
    const std::pair<const char*, long> borrowers[] = {{"ao_fb_units", 39},       {"coil_induct_deviation_units", 57},
                                                      {"coil_resist_units", 37}, {"elect_resist_units", 163},
                                                      {"int_flow_sim_dev_units", 57}, {"int_sim_value_units", 20}};
    // Returns null when there are no entries, so callers can ASSERT_NE before dereferencing.
    auto lastEntry = [&](const char* name) -> const hostlib::DDEnumValue* {
        const auto& entries = typeOf(name)->enumEntries();
        return entries.empty() ? nullptr : hostlib::hostCast<hostlib::DDEnumValue>(entries.back().entry.get());
    };
    for (const auto& [name, code] : borrowers) {
        SCOPED_TRACE(name);
        compute({name});
        // Exactly one entry is offered, not a copy of the whole table.
        ASSERT_EQ(typeOf(name)->enumEntries().size(), 1u);
        const auto* entry = lastEntry(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value(), code);
        EXPECT_EQ(entry->description(), wide(unitText(code)));
        // The help is written empty rather than copied from the table entry.
        EXPECT_EQ(entry->help(), u"");
    }
    // With code 245 not seeded, this variable still ends up with its own description.
    compute({"coil_induct_units"});
    ASSERT_NE(lastEntry("coil_induct_units"), nullptr);
    EXPECT_EQ(lastEntry("coil_induct_units")->description(), u"|en|mH");

    // The table entry is changed after the first computation, with a new description and a
    // non-empty help.
    auto* tableEntry = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("units_code")->findEnumValue(163));
    ASSERT_NE(tableEntry, nullptr);
    tableEntry->set(163, u"kOhm|de|kOhm", u"never copied");
    // Recomputing picks up the new description, but the table entry's help is still not copied
    // over.
    compute({"elect_resist_units"});
    EXPECT_EQ(lastEntry("elect_resist_units")->description(), u"kOhm|de|kOhm");
    EXPECT_EQ(lastEntry("elect_resist_units")->help(), u"");
}

// A units_code that cannot be resolved ends a unit variable after its value limit: everything before
// stays and no entry is added.
TEST_F(VerificationVariables, UnresolvableUnitsCodeEndsAfterTheLimit) {
    seedUnits();
    // Per variable: the label, the code it borrows, its class flag, and whether it writes read
    // handling.
    const struct {
        const char* name;
        const char* label;
        long code;
        int flag;
        bool read;
    } cases[] = {{"ao_fb_units", "|en|Feedback Result Units", 39, DDVariableClass_Device, true},
                 {"coil_induct_deviation_units", "|en|Inductance Deviation Units", 57, DDVariableClass_Class0, true},
                 {"coil_resist_units", "|en|Coil Resistance Units", 37, DDVariableClass_Device, true},
                 {"elect_resist_units", "|en|Electrode Resistance Units", 163, DDVariableClass_Device, true},
                 {"int_flow_sim_dev_units", "|en|Internal Flow Simulator Deviation Units", 57, DDVariableClass_Input,
                  false},
                 {"int_sim_value_units", "|en|Flow Sim Units", 20, DDVariableClass_Device, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The full expected trace as if resolution succeeded. It is cut down below at the point of
        // failure.
        Lines expected = label(c.label) + classes({c.flag}) + (c.read ? handling(Read) : Lines{}) +
                         typeCodeAndSize(4, 1) + onType("put_EnumValueLimit(I4:" + n(c.code) + ")") +
                         unitEntry(c.code, unitText(c.code));
        // at is the 0-based index of the first ResolveVariable line. The trace is cut to end on
        // that line, which is rewritten in its failing form.
        std::size_t at = 0;
        while (at < expected.size() && expected[at].find("ResolveVariable") == std::string::npos) ++at;
        expected.resize(at + 1);
        expected.back() = "DDKernel#1.ResolveVariable(DDItemReference#1) !! E_FAIL";

        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        // failAt takes a 1-based call position, hence at + 1, matching the position that
        // position() returns below.
        in.failAt(at + 1, E_FAIL);
        HRESULT result = S_OK;
        EXPECT_EQ(trace(c.name, DDItemKind_Variable, &result), expected);
        // Faults are cleared before the next case, so a later trace is not failed by mistake.
        in.clearFaults();
        EXPECT_EQ(result, E_FAIL);

        // The state written before the failure stays: read handling as listed and the limit equal
        // to the code, but no entry.
        const auto* v = variable(c.name);
        EXPECT_EQ(v->handling(DDHandling_Read), c.read);
        const auto* type = typeOf(c.name);
        EXPECT_EQ(type->enumValueLimit(), c.code);
        EXPECT_TRUE(type->enumEntries().empty());
    }
}

// --- failures halfway -----------------------------------------------------------------------------

// The 1-based position of the `occurrence`-th line containing `needle`, 0 when there is none.
std::size_t position(const Lines& lines, const std::string& needle, int occurrence) {
    // Counts down on each line containing needle and returns the 1-based position of the
    // occurrence-th one. It returns 0 if there are fewer matches, or if occurrence is 0 or less.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos && --occurrence == 0) return i + 1;
    return 0;
}

// A host call failing halfway: the call fails the computation with its code; what was written before
// stays (the entries added before, a new type object with the default display format), the entry under
// construction is not added, and nothing after the failing call is written.
TEST_F(VerificationVariables, FailureKeepsWhatWasWrittenBefore) {
    seedUnits();
    const struct {
        const char* name;
        const char* needle;
        int occurrence;
        // For example, failing at the third AddBitEnumValue keeps the first two masks. Failing at
        // the first flag-7 write keeps nothing, since bit 1 has not been added yet.
        std::vector<LONG> kept;  // entries the failing computation adds
    } cases[] = {
        {"meter_verif_cont_enable", "AddBitEnumValue", 3, {0x100, 0x200}},
        {"meter_verif_cont_enable", "put_Flag(I4:7, BOOL:-1)", 1, {}},
        {"meter_verif_condition", "new DDEnumValue", 4, {0, 1, 2}},
        {"meter_verif_test_scope", "new DDEnumValue", 2, {0}},
        {"ao_fb_result", "AddEnumValue", 3, {0, 1}},
        {"coil_resist_units", "get_EnumValue(I4:37)", 1, {}},
        {"auto_trim_resistance", "put_Help", 1, {}},
    };
    auto& in = hostlib::Instruments::get();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.needle);
        // A successful run first, to locate the call that the failing run will stop at.
        const Lines full = trace(c.name);
        const std::size_t at = position(full, c.needle, c.occurrence);
        ASSERT_GT(at, 0u);
        // Re-reads the type's entry values each time, so the state can be compared before and
        // after the failing run.
        auto entries = [&] { return ddtest::entryValues(typeOf(c.name)); };
        // Entries already on the type from the successful run are skipped, so only what the
        // failing run appends is compared against kept.
        const std::size_t before = entries().size();
        // Calls are counted afresh, so the position taken from the full trace lines up with this
        // run.
        in.resetCalls();
        in.failAt(at, E_FAIL);
        HRESULT result = S_OK;
        // The failing trace must match what failingAt builds from the full trace at that position.
        EXPECT_EQ(trace(c.name, DDItemKind_Variable, &result), failingAt(full, at));
        in.clearFaults();
        EXPECT_EQ(result, E_FAIL);
        const std::vector<LONG> after = entries();
        ASSERT_GE(after.size(), before);
        // The entries the failing run added, taken in order after the ones already there.
        EXPECT_EQ(std::vector<LONG>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()), c.kept);
    }
}

// A Float failing while its type is filled: label, help, classes, handling and unit are complete, and
// the new type object shows the defaults it got before the failing call.
TEST_F(VerificationVariables, FailureWhileTheTypeIsFilled) {
    const Lines full = trace("ao_fb_cont_expected");
    // The display format is the first call after the defaults that fills the type with the Float's
    // own values.
    const std::size_t at = position(full, R"(put_DisplayFormat("5.1f"))", 1);
    ASSERT_GT(at, 0u);
    auto* v = variable("ao_fb_cont_expected");
    ASSERT_EQ(v->putref_Type(nullptr), S_OK);  // so that the type seen below is the failing run's

    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    in.failAt(at, E_FAIL);
    HRESULT result = S_OK;
    EXPECT_EQ(trace("ao_fb_cont_expected", DDItemKind_Variable, &result), failingAt(full, at));
    in.clearFaults();
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(v->label(), u"|en|Expected mA Value");
    EXPECT_EQ(v->help(), u"|en|Displays the value output by the transmitter.");
    // Handling is read only, as the trace writes only the read flag.
    EXPECT_TRUE(v->readable());
    EXPECT_FALSE(v->writable());
    EXPECT_EQ(v->constantUnit(), u"mA|kt|.b.mA.e.");
    const auto* type = typeOf("ao_fb_cont_expected");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->typeCode(), DDVariableTypeCode_Float);
    // Both formats still hold "%G" from the defaults, because the failing display format call was
    // never applied and the edit format comes after it.
    EXPECT_EQ(type->displayFormat(), u"%G");
    EXPECT_EQ(type->editFormat(), u"%G");
}

// A variable object that holds no type object: the variables that write into the type they hold end
// with a failing result, not a crash; the Floats install their own and complete.
TEST_F(VerificationVariables, NoTypeObjectIsAFailingResult) {
    // Each pair tells whether the variable creates its own type and so completes; the others write
    // into the held type.
    const std::pair<const char*, bool> cases[] = {{"meter_verif_criteria", false}, {"meter_verif_condition", false},
                                                  {"meter_verif_cont_enable", false}, {"auto_trim_resistance", false},
                                                  {"ao_fb_tst_value_0", true},       {"auto_trim_value", true}};
    for (const auto& [name, completes] : cases) {
        SCOPED_TRACE(name);
        // The held type is detached first, so every case starts with no type object.
        ASSERT_EQ(variable(name)->putref_Type(nullptr), S_OK);
        HRESULT result = S_OK;
        // Only the result and the host state are checked here, not the trace itself.
        trace(name, DDItemKind_Variable, &result);
        // The label is written before any type work, so it is set in every case.
        EXPECT_TRUE(variable(name)->label().has_value());
        if (completes) {
            EXPECT_EQ(result, S_OK);
            EXPECT_NE(typeOf(name), nullptr);
        } else {
            // Any failing code is accepted here; the exact code is not checked.
            EXPECT_TRUE(FAILED(result));
            // No type object is left behind on the failing path.
            EXPECT_EQ(typeOf(name), nullptr);
        }
    }
}

}  // namespace
