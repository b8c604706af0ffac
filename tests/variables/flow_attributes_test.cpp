// What each flow measurement and output variable leaves in the host: its group order, classes in the order
// set, handling, constant unit, help present or not, type object (new or held), type code, size, formats,
// scaling factor, enumeration limit and entry values in the order added.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hostlib/instruments.h"
#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;

enum Has : unsigned { L = 1, H = 2, C = 4, R = 8, U = 16, T = 32 };  // groups: label .. type

// One variable's expected outcome, checked both against its trace and against the state the host
// is left in after computing it.
struct Row {
    const char* name;
    const char* order;  // groups in the order made: L label, H help, C classes, R handling, U unit, T type
    // Flag numbers expected set true, in the order the trace sets them; every other flag below
    // DDVariableClassCount must end false.
    std::vector<int> classes;
    const char* handling;  // "", "Read", "Write", "Read Write"
    const char* unit;      // constant unit, or null where none is written
    // Codes 0 and 2 expect a new type object to be created; any other code expects writes into the
    // type object already held.
    long typeCode;
    int size;  // -1: not written
    const char* display;
    const char* edit;
    const char* scaling;  // null: not an arithmetic type
    long limit;           // -1: not an enumeration
    // Enumeration values in the order they were added, compared element by element with the type's
    // enumEntries.
    std::vector<long> entries;
};

// Used whole by gross_total_units and pulse_scaling_units; special_base_vol_unit takes all but the
// final 253, giving 14 entries under limit 247.
const std::vector<long> kVolumeTotals{247, 46, 246, 112, 43, 44, 40, 42, 61, 41, 45, 62, 63, 64, 253};
// The 46 codes shared by flow_units and u_flow_units, both limited to 253.
const std::vector<long> kFlowUnits{244, 243, 242, 241, 135, 134, 133, 132, 248, 27,  130, 15, 26, 29, 19, 131,
                                   28,  235, 136, 16,  22,  31,  30,  18,  137, 240, 138, 17, 24, 83, 82, 81,
                                   80,  86,  85,  84,  76,  75,  74,  73,  79,  78,  77,  20, 21, 253};

// Each row traces its own variable, so rows can be checked in any order; the count is pinned at 48
// in the test.
const Row kRows[] = {
    {"flow_units", "LHCT", {2}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, kFlowUnits},
    {"u_flow_units", "LHCT", {12}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, kFlowUnits},
    // flow_upper_sensor_limit holds 5 below: "7.3f"
    {"flow_value", "CLHTR", {9, 2}, "Read", nullptr, 0, -1, "7.3f", "%G", "I2:1", -1, {}},
    {"flow_upper_sensor_limit", "LHCT", {0}, "", nullptr, 0, -1, ".2f", "6.2f", "I2:1", -1, {}},
    {"flow_lower_sensor_limit", "LHCT", {0}, "", nullptr, 0, -1, ".2f", "6.2f", "I2:1", -1, {}},
    {"flow_minimum_span", "LHCT", {2}, "", nullptr, 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"flow_damping_value", "LHCUT", {2}, "", "|en|sec", 0, -1, ".2f", "4.2f", "I2:1", -1, {}},
    {"low_flow_cutoff", "LHCT", {4}, "", nullptr, 0, -1, "%G", "%G", "I2:1", -1, {}},
    {"reverse_flow_mode", "LHCT", {0}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 1, {0, 1}},
    {"density_units", "LCT", {2}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 94, {92, 94}},
    // flow_units holds 16 below: Read only
    {"density_value", "LCHRT", {0}, "Read", nullptr, 0, -1, ".2f", "8.2f", "I2:1", -1, {}},
    {"special_base_time_units", "LCT", {2}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 53, {50, 51, 52, 53}},
    {"special_base_vol_unit", "LHCT", {2}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 247,
     {kVolumeTotals.begin(), kVolumeTotals.end() - 1}},
    {"special_flow_rate_unit", "LHCT", {2}, "", nullptr, 7, 4, nullptr, nullptr, nullptr, -1, {}},
    {"special_unit_conv_number", "LHCT", {2}, "", nullptr, 0, -1, "9.5f", "9.5f", "I2:1", -1, {}},
    {"special_vol_unit", "LHCT", {2}, "", nullptr, 7, 4, nullptr, nullptr, nullptr, -1, {}},
    {"gross_total_units", "LHCT", {1}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, kVolumeTotals},
    {"gross_total_value", "LHCRT", {1, 9}, "Read", nullptr, 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"net_total_value", "LHCRT", {1, 9}, "Read", nullptr, 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"reverse_total_value", "LHCRT", {1, 9}, "Read", nullptr, 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"total_control", "LHCRT", {1}, "Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 4, {1, 2, 4}},
    {"po_mode", "LHCRT", {8}, "Read Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 1, {0, 1}},
    {"pulse_output_test", "LHCUT", {12}, "", "Hz|kt|.b.Hz.e.", 2, 2, "5d", "5d", "I2:1", -1, {}},
    {"pulse_output_units", "LCT", {2}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 38, {38}},
    {"pulse_output_value", "LHCRT", {5, 9}, "Read", nullptr, 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"pulse_scaling", "LHCT", {5}, "", nullptr, 0, -1, ".7f", "10.7f", "I2:1", -1, {}},
    {"pulse_scaling_units", "LCT", {5}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, kVolumeTotals},
    {"pulse_width_value", "LHCUT", {5}, "", "ms", 2, 2, ".2f", "4.2f", "R8:0.1", -1, {}},
    {"analog_standard_mode", "LHCT", {0}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 1, {0, 1}},
    {"flow_analog_value", "LHCUT", {4, 9}, "", "mA|kt|.b.mA.e.", 0, -1, ".2f", "%G", "I2:1", -1, {}},
    {"high_alarm_level", "LHCRUT", {4}, "Read Write", "mA", 0, -1, "4.2f", "%G", "I2:1", -1, {}},
    {"high_saturation_level", "LHCRUT", {4}, "Read Write", "mA", 0, -1, "4.2f", "%G", "I2:1", -1, {}},
    {"low_alarm_level", "LHCRUT", {4}, "Read Write", "mA", 0, -1, "4.2f", "%G", "I2:1", -1, {}},
    {"low_saturation_level", "LHCRUT", {4}, "Read Write", "mA", 0, -1, "4.2f", "%G", "I2:1", -1, {}},
    {"loi_display_lock", "LHCRT", {3}, "Read Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 1, {0, 1}},
    {"loi_flow_display", "LHCRT", {3}, "Read Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 4, {0, 1, 2, 3, 4}},
    {"loi_lang", "LHCRT", {3}, "Read Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 4, {0, 1, 2, 3, 4}},
    {"loi_tot_display", "LHCRT", {3}, "Read Write", nullptr, 4, 1, nullptr, nullptr, nullptr, 1, {0, 1}},
    {"electrode_material", "LHCT", {8}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, {2, 3, 6, 5, 7, 252, 253}},
    {"electrode_type", "LHCT", {8}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, {0, 3, 2, 4, 5, 252, 253}},
    {"flow_sensor_serial_number", "LHCT", {8}, "", nullptr, 3, 3, "7d", "7d", "I2:1", -1, {}},
    {"flow_tube_calibration_number", "LHCT", {0}, "", nullptr, 7, 16, nullptr, nullptr, nullptr, -1, {}},
    {"flow_tube_size", "LHCUT", {0}, "", "in|fr|en|de|Zoll|kt|.b.in.e.", 2, 2, ".2f", "4.2f", "R8:0.01", -1, {}},
    {"flow_tube_tag", "LHCT", {8}, "", nullptr, 8, 8, nullptr, nullptr, nullptr, -1, {}},
    {"liner_material", "LHCT", {8}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253,
     {10, 16, 14, 20, 19, 17, 252, 253}},
    {"rmt_flow_flange_material", "LHCT", {8}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253,
     {0, 1, 3, 2, 252, 253}},
    {"rmt_flow_flange_type", "LHCT", {8}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253,
     {0, 1, 2, 7, 10, 11, 3, 4, 8, 5, 9, 6, 252, 253}},
    {"rmt_flow_meter_installation", "LHCT", {3}, "", nullptr, 4, 1, nullptr, nullptr, nullptr, 253, {251, 252, 253}},
};

// The groups of a trace in the order they begin, and the handling and class flags set true, in order.
struct Seen {
    // Each group letter is appended only at its first line, so later calls of an earlier group
    // leave the recorded order unchanged.
    std::string order;
    // Filled only from put_Flag lines ending in BOOL:-1, so the reset lines that clear every flag
    // with BOOL:0 are ignored.
    std::vector<int> classes;
    std::string handling;
    // Set when the trace creates DDVariableType#1 instead of writing into the type the variable
    // already held.
    bool newType = false;
};
// Only lines about DDVariable#1, its DDVariableType#1 and DDClassSet#1 are looked at; reads of
// other variables are skipped.
Seen seen(const Lines& lines) {
    Seen s;
    auto mark = [&s](char g) {
        if (s.order.find(g) == std::string::npos) s.order += g;
    };
    for (const auto& line : lines) {
        if (line.starts_with("DDVariable#1.put_Label(")) mark('L');
        if (line.starts_with("DDVariable#1.put_Help(")) mark('H');
        if (line.starts_with("DDVariable#1.get_ClassSet()")) mark('C');
        if (line.starts_with("DDVariable#1.put_Handling(")) mark('R');
        if (line.starts_with("DDVariable#1.put_ConstantUnit(")) mark('U');
        // The type group begins either at the creation of a type (arithmetic rows) or at the first
        // type code write into the held type (other rows), so both kinds get a T.
        if (line == "new DDVariableType#1" || line.starts_with("DDVariableType#1.put_TypeCode(")) mark('T');
        if (line == "new DDVariableType#1") s.newType = true;
        // stoi reads the digits after "I4:" and stops at the comma, e.g.
        // "DDClassSet#1.put_Flag(I4:9, BOOL:-1)" yields 9.
        if (line.starts_with("DDClassSet#1.put_Flag(") && line.ends_with(", BOOL:-1)"))
            s.classes.push_back(std::stoi(line.substr(line.find("I4:") + 3)));
        // Flag 1 is Read and flag 0 is Write; they are joined in trace order, so "Read Write"
        // needs Read set first, and the BOOL:0 reset lines never match.
        if (line == "DDVariable#1.put_Handling(I4:1, BOOL:-1)") s.handling += s.handling.empty() ? "Read" : " Read";
        if (line == "DDVariable#1.put_Handling(I4:0, BOOL:-1)") s.handling += s.handling.empty() ? "Write" : " Write";
    }
    return s;
}

// Cuts each char16_t to one char, which keeps ASCII help text readable in a failure message.
std::string utf8(const std::u16string& s) { return {s.begin(), s.end()}; }

class FlowAttributes : public ddtest::PackageFixture {};

TEST_F(FlowAttributes, EveryVariableLeavesWhatItsDescriptionGives) {
    // units_code is computed first so the unit lists that borrow descriptions from it find its
    // entries.
    compute({"units_code"});
    setValue("flow_upper_sensor_limit", Variant::i2(5));
    setValue("flow_units", Variant::i2(16));
    // the operands count as computed, so reading them computes nothing
    for (auto name : {"flow_upper_sensor_limit", "flow_units"})
        variable(name)->setComputeState(hostlib::ItemCore::ComputeState::Done);
    // Pins the row count, so a removed or duplicated row fails here rather than silently shrinking
    // coverage.
    ASSERT_EQ(std::size(kRows), 48u);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        auto* v = variable(r.name);
        ASSERT_NE(v, nullptr);
        // Captured before the trace, so it can be compared with whatever type the variable holds
        // afterwards.
        IDDVariableType* const heldBefore = v->type();
        const Seen s = seen(trace(r.name));

        EXPECT_EQ(s.order, r.order);
        EXPECT_EQ(s.classes, r.classes);
        // Every flag is checked on the class set object itself, catching a flag set outside the
        // traced calls or left over from earlier.
        for (int flag = 0; flag < DDVariableClassCount; ++flag) {
            const bool listed = std::find(r.classes.begin(), r.classes.end(), flag) != r.classes.end();
            EXPECT_EQ(hostlib::hostCast<hostlib::DDClassSet>(v->classSet())->flag(flag), listed) << flag;
        }
        EXPECT_EQ(s.handling, r.handling);
        // A null unit means put_ConstantUnit must never have been called, so the optional stays
        // empty rather than holding empty text.
        if (r.unit) {
            EXPECT_EQ(v->constantUnit(), std::u16string(r.unit, r.unit + strlen(r.unit)));
        } else {
            EXPECT_FALSE(v->constantUnit().has_value());
        }

        // Codes 0 and 2 are the arithmetic kinds, which create a fresh type object; enumerations
        // and the other kinds must keep the pointer captured before the trace.
        const bool arithmeticNew = r.typeCode == 0 || r.typeCode == 2;
        EXPECT_EQ(s.newType, arithmeticNew);
        if (!arithmeticNew) {
            EXPECT_EQ(v->type(), heldBefore) << "writes into the type object it holds";
        }
        const auto* type = typeOf(r.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->typeCode(), r.typeCode);
        // A size of -1 means put_Size was never called, so the optional must stay empty.
        if (r.size < 0) {
            EXPECT_FALSE(type->size().has_value());
        } else {
            EXPECT_EQ(type->size(), r.size);
        }
        // A non-null scaling marks an arithmetic row; its formats fall back to "?" so a missing
        // format compares unequal instead of throwing.
        if (r.scaling) {
            // The scaling factor's raw variant is formatted like the trace, e.g. "I2:1" or
            // "R8:0.1", so integer and double factors are told apart.
            EXPECT_EQ(hostlib::fmt(type->scalingFactor().raw()), r.scaling);
            EXPECT_EQ(type->displayFormat().value_or(u"?"), std::u16string(r.display, r.display + strlen(r.display)));
            EXPECT_EQ(type->editFormat().value_or(u"?"), std::u16string(r.edit, r.edit + strlen(r.edit)));
            // The arithmetic defaults leave the flag false and add no minimum or maximum values.
            EXPECT_EQ(type->arithmeticFlag(), false);
            EXPECT_TRUE(type->minValues().empty());
            EXPECT_TRUE(type->maxValues().empty());
        } else {
            EXPECT_FALSE(type->displayFormat().has_value());
            EXPECT_FALSE(type->editFormat().has_value());
        }
        // Non-enumeration rows must have no limit and no entries; continue skips the entry checks
        // below.
        if (r.limit < 0) {
            EXPECT_FALSE(type->enumValueLimit().has_value());
            EXPECT_TRUE(type->enumEntries().empty());
            continue;
        }
        EXPECT_EQ(type->enumValueLimit(), r.limit);
        std::vector<long> values;
        for (const auto& e : type->enumEntries()) {
            values.push_back(e.value);
            // Each entry's object must be a DDEnumValue whose own value matches the value recorded
            // beside it, and whose description is not empty.
            const auto* entry = hostlib::hostCast<hostlib::DDEnumValue>(e.entry.get());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->value(), e.value);
            EXPECT_FALSE(entry->description().empty()) << e.value;
            // only the liquid barrel (247) and cubic centimetres (246) of the volume lists carry a help
            EXPECT_EQ(entry->help().empty(), e.value != 246 && e.value != 247) << e.value << utf8(entry->help());
        }
        // Compared after the loop so the whole order is checked, e.g. flow_units must list 244
        // first and 253 last.
        EXPECT_EQ(values, r.entries);
    }
}

}  // namespace
