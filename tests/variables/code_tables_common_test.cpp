// The smaller common code tables: class Local alone, an Enumerated type of size 1 on the variable's own
// type object, the largest value as limit, and one entry per row in table order.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;
using ddtest::PackageFixture;

// What every table does before its first row: classes cleared, Local set, type code, size, limit.
Lines head(int size, long limit) {
    // Opens the table with one get_ClassSet and thirteen cleared flags, so head() always returns
    // 22 lines: 1 fetch, 13 clears and the 8 lines in rest.
    Lines lines{"DDVariable#1.get_ClassSet() -> DDClassSet#1"};
    // Flags 0 through 12 inclusive are cleared one by one with BOOL:0, before any flag is set.
    for (int flag = 0; flag <= 12; ++flag)
        lines.push_back("DDClassSet#1.put_Flag(I4:" + std::to_string(flag) + ", BOOL:0)");
    // Only flag 12 is then set true (BOOL:-1, the COM true value); each of the three type writes
    // is preceded by its own get_Type.
    Lines rest{
        "DDVariable#1.get_ClassSet() -> DDClassSet#1",
        "DDClassSet#1.put_Flag(I4:12, BOOL:-1)",
        "DDVariable#1.get_Type() -> DDVariableType#1",
        "DDVariableType#1.put_TypeCode(I4:4)",
        "DDVariable#1.get_Type() -> DDVariableType#1",
        "DDVariableType#1.put_Size(I2:" + std::to_string(size) + ")",
        "DDVariable#1.get_Type() -> DDVariableType#1",
        "DDVariableType#1.put_EnumValueLimit(I4:" + std::to_string(limit) + ")",
    };
    // Appending rest after the loop keeps every clearing call ahead of the single set call.
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// The six calls of one row.
Lines row(int entry, long value, const std::string& description, const std::string& help) {
    // Entries are numbered by row position from 1, so row(2, 1, "Enabled", "") names DDEnumValue#2
    // and writes I4:1; the same value text is reused in AddEnumValue.
    const std::string e = "DDEnumValue#" + std::to_string(entry);
    const std::string v = "I4:" + std::to_string(value);
    return {"new " + e,
            e + ".put_Value(" + v + ")",
            e + ".put_Description(\"" + description + "\")",
            e + ".put_Help(\"" + help + "\")",
            "DDVariable#1.get_Type() -> DDVariableType#1",
            "DDVariableType#1.AddEnumValue(" + v + ", " + e + ")"};
}

// The full trace is 22 head lines plus 2 rows of 6, so exactly 34 calls in this order.
TEST_F(PackageFixture, LoopCurrentModeCodesMakeExactlyTheTableCalls) {
    Lines expected = head(1, 1);
    for (const Lines& r : {row(1, 0, "Disabled", ""), row(2, 1, "Enabled", "")})
        expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(trace("loop_current_mode_codes"), expected);

    // The table computation writes none of label, help, constant unit or either handling flag on
    // the variable itself.
    const auto* v = variable("loop_current_mode_codes");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->label() || v->help() || v->constantUnit() || v->readable() || v->writable());
}

// A failing host call ends the table at once: rows added before it stay, the one being built is not added.
TEST_F(PackageFixture, CommonCodeTableStopsAtAFailingRow) {
    // Starts from the same 34-line trace as the passing case and marks only its last line as the
    // failed call.
    Lines expected = head(1, 1);
    for (const Lines& r : {row(1, 0, "Disabled", ""), row(2, 1, "Enabled", "")})
        expected.insert(expected.end(), r.begin(), r.end());
    // The failed call is recorded with this suffix, so the expected trace ends at the second row's
    // AddEnumValue.
    expected.back() += " !! E_FAIL";

    // Counts are reset first so the fault position counts calls of this computation only.
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    // expected.size() is 34, so the 34th call fails, which is the second AddEnumValue; nothing
    // after it is expected in the trace.
    in.failAt(expected.size(), E_FAIL);
    HRESULT result = S_OK;
    EXPECT_EQ(trace("loop_current_mode_codes", DDItemKind_Variable, &result), expected);
    // Faults are cleared before the type is inspected so those reads are not affected.
    in.clearFaults();
    EXPECT_EQ(result, E_FAIL);

    // The limit written in the head survives the failure, and only row 1 (value 0) reached the
    // type.
    const auto* type = typeOf("loop_current_mode_codes");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->enumValueLimit(), 1);
    ASSERT_EQ(type->enumEntries().size(), 1u);
    EXPECT_EQ(type->enumEntries()[0].value, 0);
}

// A row whose description and help are compared word for word, looked up by value.
struct Quoted {
    long value;
    const char* description;
    const char* help;
};

// One table's expectations: size and limit for the head, row count, first and last values, help
// count and quoted rows.
struct TableCase {
    const char* name;
    int size;
    long limit;
    std::size_t rows;
    long first, last;
    std::size_t withHelp;  // rows whose help is not empty
    std::vector<Quoted> texts;
};

// What the check parses back from a row's value, description and help lines.
struct Row {
    long value;
    std::string description, help;
};

TEST_F(PackageFixture, CommonCodeTablesHoldTheirRows) {
    const TableCase cases[] = {
        {"burst_mode_control_code", 1, 253, 8, 0, 253, 0,
         {{0, "Off|fr|Arr?t|de|Aus|kt|.b.Off.e.", ""}, {252, "Reserved|fr|r?serv?|de|reserviert", ""}}},
        {"physical_signaling_codes", 1, 6, 6, 0, 6, 2,
         {{2, "RS-485|fr|RS 485|kt|.b.RS-485.e.", ""},
          {3, "RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e.",
           "Standards designation.|fr|D?signation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"}}},
        {"flag_assignment", 1, 128, 6, 1, 128, 1,
         {{1, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorenger?t|kt|marutisennsa- debaisu",
           "Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor Feldger?t|kt|marutisennsa- "
           "fwi-rudodebaisu"},
          {128, "PSK w/ Loop current disabled", ""}}},
        {"operating_mode_code", 1, 253, 5, 0, 253, 0, {{0, "Reserved|fr|r?serv?|de|reserviert", ""}}},
        {"analog_output_numbers_code", 1, 4, 5, 0, 4, 5, {{4, "Quinary", "Quinary Analog Channel"}}},
        {"loop_current_mode_codes", 1, 1, 2, 0, 1, 0, {{1, "Enabled", ""}}},
        {"extended_device_status_codes", 1, 4, 3, 1, 4, 0, {{4, "Critical Power Failure", ""}}},
        {"lock_device_codes", 1, 3, 4, 0, 3, 0, {{1, "Temporary lock", ""}}},
        {"write_device_variable_codes", 1, 1, 2, 0, 1, 0, {{1, "Fixed value", ""}}},
        {"device_variable_family_codes", 1, 250, 12, 4, 250, 0,
         {{8, "pH", ""}, {250, "Not used|fr|Non utilis?|de|Nicht verwendet|kt|siyousinai", ""}}},
        {"device_variable_classification_codes", 1, 96, 34, 0, 96, 0,
         {{0, "Device variable not classified|de|Ger?tevariable nicht klassifiziert", ""},
          {80, "Frequency|fr|Fr?quence|de|Frequenz", ""}}},
        {"trim_point_codes", 1, 3, 4, 0, 3, 0, {{3, "Lower and Upper trim point supported", ""}}},
        {"capture_mode_codes", 1, 2, 3, 0, 2, 0, {{1, "Enabled - Capture from specified field device", ""}}},
        {"physical_layer_type_codes", 1, 1, 2, 0, 1, 0, {{0, "Asynchronous (FSK)", ""}}},
        {"lock_device_status_codes", 1, 16, 5, 1, 16, 0, {{16, "Locked by gateway", ""}}},
        {"analog_channel_flags", 1, 1, 2, 0, 1, 0, {{1, "Analog Output Channel", ""}}},
        {"process_data_status", 1, 3, 4, 0, 3, 0, {{2, "Manual / Fixed", ""}}},
        {"limit_status", 1, 3, 4, 0, 3, 0, {{3, "Constant", ""}}},
        {"device_family_status", 1, 8, 1, 8, 8, 0, {{8, "More device family status available", ""}}},
        {"analog_channel_saturated_codes", 1, 8, 4, 1, 8, 0,
         {{1, "Secondary Analog Channel Saturated", ""}, {8, "Quinary Analog Channel Saturated", ""}}},
        {"analog_channel_fixed_codes", 1, 8, 4, 1, 8, 0,
         {{1, "Secondary Analog Channel Fixed", ""}, {8, "Quinary Analog Channel Fixed", ""}}},
    };
    // One table; a fatal check ends only this table's checks.
    auto check = [&](const TableCase& c) {
        // An ASSERT failure returns from this lambda only, so the loop below goes on to the next
        // table.
        const Lines lines = trace(c.name);
        const Lines expectedHead = head(c.size, c.limit);
        // Every line past the head must belong to a row; e.g. 8 rows give 22 + 48 = 70 lines.
        ASSERT_EQ(lines.size(), expectedHead.size() + 6 * c.rows) << "calls beyond the head and six per row";
        // The head must match as an exact prefix of the trace.
        EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), lines.begin()));

        // Each row: a new entry, its value, description and help, then added under its own value.
        std::vector<Row> rows;
        for (std::size_t i = 0; i < c.rows; ++i) {
            // Row i starts 6·i lines after the head; at[0] is the "new" line, at[1] to at[3] carry
            // value, description and help.
            const auto at = lines.begin() + static_cast<std::ptrdiff_t>(expectedHead.size() + 6 * i);
            // Entry numbers restart at 1 in each table's trace, so row i is DDEnumValue#(i+1).
            const std::string e = "DDEnumValue#" + std::to_string(i + 1);
            std::smatch value, description, help;
            // The value may be negative; the greedy (.*) in the text patterns takes everything up
            // to the final quote and parenthesis.
            ASSERT_TRUE(std::regex_match(at[1], value, std::regex(e + R"(\.put_Value\(I4:(-?\d+)\))"))) << at[1];
            ASSERT_TRUE(std::regex_match(at[2], description, std::regex(e + R"re(\.put_Description\("(.*)"\))re")));
            ASSERT_TRUE(std::regex_match(at[3], help, std::regex(e + R"re(\.put_Help\("(.*)"\))re")));
            // Parsed values feed the ordering, help count and quoted-text checks below.
            rows.push_back({std::stol(value[1]), description[1], help[1]});
            // Rebuilding the row from its parsed texts also checks the "new", get_Type and
            // AddEnumValue lines, including that the add uses the same value and entry.
            EXPECT_EQ(Lines(at, at + 6), row(static_cast<int>(i + 1), rows.back().value, rows.back().description,
                                             rows.back().help));
        }
        // rows is non-empty here because every case has at least one row and the size assertion
        // passed.
        EXPECT_EQ(rows.front().value, c.first);
        EXPECT_EQ(rows.back().value, c.last);
        // Counts rows with non-empty help against withHelp.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return !r.help.empty(); }),
                  static_cast<std::ptrdiff_t>(c.withHelp));
        // adjacent_find finds the first pair that does not rise; a duplicate value also fails this
        // check.
        EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                        return a.value >= b.value;
                    }) == rows.end())
            << "rows of these tables rise strictly";

        // Values are unique once they rise strictly, so find_if meets the only row with that
        // value.
        for (const auto& t : c.texts) {
            const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.value == t.value; });
            ASSERT_NE(at, rows.end()) << "no row " << t.value;
            EXPECT_EQ(at->description, t.description) << "row " << t.value;
            EXPECT_EQ(at->help, t.help) << "row " << t.value;
        }
    };
    // SCOPED_TRACE labels every failure inside check() with the table's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

}  // namespace
