// Borrowed descriptions are read from the code table at every computation, so a borrower follows the
// table's current description; and every table holds each value that its borrowers ask for.
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/variables/fixture.h"

namespace {

using ddtest::PackageFixture;

std::u16string descriptionOf(hostlib::DDVariableType* type, LONG value) {
    auto* entry = type ? hostlib::hostCast<hostlib::DDEnumValue>(type->findEnumValue(value)) : nullptr;
    return entry ? entry->description() : u"(no entry)";
}

TEST_F(PackageFixture, BorrowerCopiesTheTablesCurrentDescription) {
    compute({"transfer_function_code"});
    const std::u16string original = descriptionOf(typeOf("transfer_function_code"), 0);
    ASSERT_NE(original, u"(no entry)");

    compute({"transfer_function"});
    EXPECT_EQ(descriptionOf(typeOf("transfer_function"), 0), original);

    // The host changes the table's entry; the next computation of the borrower copies the new text whole.
    auto* tableEntry = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("transfer_function_code")->findEnumValue(0));
    ASSERT_NE(tableEntry, nullptr);
    tableEntry->set(0, u"Altered|fr|Modifi?|de|Ge?ndert", u"help is never copied");
    compute({"transfer_function"});
    EXPECT_EQ(descriptionOf(typeOf("transfer_function"), 0), u"Altered|fr|Modifi?|de|Ge?ndert");
    auto* borrowed = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("transfer_function")->findEnumValue(0));
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->help(), u"");
}

// The description and help of a borrower's entry (enumeration entry or bit) with this value, the last added.
std::pair<std::u16string, std::u16string> entryOf(hostlib::DDVariableType* type, LONG value) {
    for (auto it = type->bitEntries().rbegin(); it != type->bitEntries().rend(); ++it)
        if (it->value == value) {
            auto* bit = hostlib::hostCast<hostlib::DDBitEnumValue>(it->entry.get());
            return {bit->description(), bit->help()};
        }
    auto* entry = hostlib::hostCast<hostlib::DDEnumValue>(type->findEnumValue(value));
    return entry ? std::pair{entry->description(), entry->help()} : std::pair{u"(no entry)", u"(no entry)"};
}

// Every borrower asks its table for values the table holds, and takes the table's description with an
// empty help. Tables are left to the host's kernel, which computes each at its first resolution.
TEST_F(PackageFixture, EveryBorrowerFindsItsValuesInItsTable) {
    struct Case {
        const char* borrower;
        const char* table;
        std::vector<LONG> values;  // in the order asked; empty: only `count` is known
        std::size_t count;
    };
    const Case cases[] = {
        {"transfer_function", "transfer_function_code", {0, 1}, 2},
        {"write_protect", "write_protect_code", {251}, 1},
        {"physical_signaling_code", "physical_signaling_codes", {0, 1, 2, 3, 4, 6}, 6},
        {"operatingMode", "operating_mode_code", {0}, 1},
        {"loop_current_mode", "loop_current_mode_codes", {0, 1}, 2},
        {"extended_fld_device_status", "extended_device_status_codes", {1, 2, 4}, 3},
        {"device_flags", "flag_assignment", {1, 2, 4, 8, 64, 128}, 6},
        {"analog_channel_saturated1", "analog_channel_saturated_codes", {1, 2, 4, 8}, 4},
        {"analog_channel_fixed1", "analog_channel_fixed_codes", {1, 2, 4, 8}, 4},
        {"flow_units", "units_code", {}, 38},
        {"u_flow_units", "units_code", {}, 38},
        {"local_flow_units", "units_code", {}, 38},
        {"gross_total_units", "units_code", {}, 13},
        {"pulse_scaling_units", "units_code", {}, 13},
        {"special_base_vol_unit", "units_code", {}, 12},
        {"special_base_time_units", "units_code", {50, 51, 52, 53}, 4},
        {"density_units", "units_code", {92, 94}, 2},
        {"ep_level_units", "units_code", {36, 251}, 2},
        {"signal_power_units", "units_code", {21, 20}, 2},
        {"sn_ratio_units", "units_code", {57, 251}, 2},
        {"ao_fb_units", "units_code", {}, 1},
        {"coil_induct_deviation_units", "units_code", {}, 1},
        {"coil_resist_units", "units_code", {}, 1},
        {"elect_resist_units", "units_code", {}, 1},
        {"int_flow_sim_dev_units", "units_code", {}, 1},
        {"int_sim_value_units", "units_code", {}, 1},
        {"Line_noise_units", "units_code", {36}, 1},
        {"pulse_output_units", "units_code", {38}, 1},
    };
    static const std::regex lookup(R"(\.get_EnumValue\(I4:(-?\d+)\))");
    std::set<LONG> unitsBorrowed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.borrower);
        std::vector<LONG> asked;
        std::smatch m;
        for (const auto& line : trace(c.borrower))
            if (std::regex_search(line, m, lookup)) asked.push_back(std::stol(m[1]));
        if (!c.values.empty()) {
            EXPECT_EQ(asked, c.values);
        }
        EXPECT_EQ(asked.size(), c.count);

        auto* table = typeOf(c.table);
        auto* borrower = typeOf(c.borrower);
        ASSERT_TRUE(table && borrower);
        for (LONG value : asked) {
            const std::u16string lent = descriptionOf(table, value);
            EXPECT_NE(lent, u"(no entry)") << value;
            EXPECT_EQ(entryOf(borrower, value), (std::pair<std::u16string, std::u16string>{lent, u""})) << value;
            if (std::string_view(c.table) == "units_code") unitsBorrowed.insert(value);
        }
    }
    // The 63 unit codes that the borrowers take from the units table, as runs.
    std::set<LONG> units;
    for (auto [from, to] : {std::pair{15, 17}, {19, 22}, {24, 24}, {26, 31}, {36, 46}, {50, 53}, {57, 57},
                            {61, 64}, {73, 76}, {78, 86}, {92, 92}, {94, 94}, {112, 112}, {130, 138}, {163, 163},
                            {235, 235}, {251, 251}, {253, 253}})
        for (LONG v = from; v <= to; ++v) units.insert(v);
    ASSERT_EQ(units.size(), 63u);
    EXPECT_EQ(unitsBorrowed, units);
}

// On a host where the variable is the only registered item, units_code resolves to nothing: a borrower
// ends after its code, size and limit with no value added and a failing result; a unit variable that
// borrows nothing is computed in full.
TEST_F(PackageFixture, UnitsTableMissing) {
    const struct {
        const char16_t* name;
        LONG limit;
        bool borrows;
        std::size_t entries;    // when it borrows nothing
        const char16_t* first;  // the first entry's description, when it borrows nothing
    } cases[] = {
        {u"ep_level_units", 251, true, 0, nullptr},       {u"Line_noise_units", 36, true, 0, nullptr},
        {u"signal_power_units", 21, true, 0, nullptr},   {u"sn_ratio_units", 251, true, 0, nullptr},
        {u"coil_resist_units", 37, true, 0, nullptr},    {u"int_flow_sim_dev_units", 57, true, 0, nullptr},
        {u"ao_fb_units", 39, true, 0, nullptr},          {u"temperature_units", 33, false, 2, nullptr},
        {u"coil_induct_units", 245, false, 1, u"|en|mH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.name));
        hostlib::Host alone;
        ASSERT_EQ(alone.loadPackage(DD_PACKAGE_PATH), S_OK);
        const auto variable = ddtest::registerIn<hostlib::DDVariable>(alone, c.name, DDItemKind_Variable);

        const HRESULT result = alone.compute(toUtf8(c.name), DDItemKind_Variable);
        const auto* type = hostlib::hostCast<hostlib::DDVariableType>(variable->type());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->typeCode(), DDVariableTypeCode_Enumerated);
        EXPECT_EQ(type->size(), 1);
        EXPECT_EQ(type->enumValueLimit(), c.limit);
        if (c.borrows) {
            EXPECT_TRUE(FAILED(result));
            EXPECT_TRUE(type->enumEntries().empty());
        } else {
            EXPECT_EQ(result, S_OK);
            ASSERT_EQ(type->enumEntries().size(), c.entries);
            if (c.first) {
                EXPECT_EQ(hostlib::hostCast<hostlib::DDEnumValue>(type->enumEntries()[0].entry.get())->description(),
                          c.first);
            }
        }
    }
}

}  // namespace
