// Code tables of units, manufacturers, materials, transfer functions, alarm selections and write
// protection: what one computation hands the host, read back from the recorded host calls.
#include <algorithm>
#include <regex>
#include <utility>

#include "tests/variables/fixture.h"
#include "variables/device_codes.h"

namespace {
using ddtest::Lines;
using ddtest::PackageFixture;

// The defaulted == compares value, description and help, so quoted entries are matched in full.
struct Entry {
    long value;
    std::string description, help;
    bool operator==(const Entry&) const = default;
};

// What a table's calls wrote: class flags set true, size, limit and the entries added, in order.
struct Table {
    // Only flags set true are recorded, in call order; cleared flags leave no trace here.
    std::vector<long> classes;
    // -1 means not written; the patterns take digits only, so a written value is never negative.
    long size = -1, limit = -1;
    std::vector<Entry> entries;
};

// A value line starts a pending entry, later description and help lines fill it, and each
// AddEnumValue pushes a copy; entry numbers in the lines are ignored.
Table readTable(const Lines& lines) {
    // The order of these tests in the loop matters: the first pattern found anywhere in a line
    // decides what it is.
    static const std::regex flag(R"(DDClassSet#\d+\.put_Flag\(I4:(\d+), BOOL:-1\))");
    // Size and limit carry no object prefix, so they match the put on any object.
    static const std::regex size(R"(\.put_Size\(I2:(\d+)\))"), limit(R"(\.put_EnumValueLimit\(I4:(\d+)\))");
    static const std::regex value(R"(DDEnumValue#\d+\.put_Value\(I4:(\d+)\))");
    // The $ anchor with greedy (.*) lets the captured text run to the last quote before the
    // closing parenthesis.
    static const std::regex description(R"re(DDEnumValue#\d+\.put_Description\("(.*)"\)$)re");
    static const std::regex help(R"re(DDEnumValue#\d+\.put_Help\("(.*)"\)$)re");
    // Values are digits only, so an AddEnumValue with a negative value is not matched.
    static const std::regex add(R"(\.AddEnumValue\(I4:(\d+), DDEnumValue#\d+\))");
    Table t;
    // -1 stands for no value line seen yet.
    Entry e{-1, {}, {}};
    std::smatch m;
    for (const auto& line : lines) {
        // regex_search matches anywhere in the line, so the caller's object names do not matter.
        if (std::regex_search(line, m, flag)) t.classes.push_back(std::stol(m[1]));
        else if (std::regex_search(line, m, size)) t.size = std::stol(m[1]);
        else if (std::regex_search(line, m, limit)) t.limit = std::stol(m[1]);
        else if (std::regex_search(line, m, value)) e = {std::stol(m[1]), {}, {}};
        else if (std::regex_search(line, m, description)) e.description = m[1];
        else if (std::regex_search(line, m, help)) e.help = m[1];
        else if (std::regex_search(line, m, add)) {
            // A mismatch between the added value and the pending entry is reported, but the entry
            // is still pushed.
            EXPECT_EQ(std::stol(m[1]), e.value) << line;
            // The pending entry is not reset after the push, so a second add without a new value
            // line pushes the same entry again.
            t.entries.push_back(e);
        }
    }
    return t;
}

// Returns the first entry with that value, or nullptr when the table has none.
const Entry* find(const Table& t, long value) {
    for (const auto& e : t.entries)
        if (e.value == value) return &e;
    return nullptr;
}

// Values as ascending runs (first, last), in the order added.
using Runs = std::vector<std::pair<long, long>>;

// One table's expectations; quoted entries are compared in full through Entry's equality.
struct Case {
    const char* name;
    long size, limit;
    std::size_t count;
    long first, last;
    std::vector<Entry> quoted;
    std::size_t withHelp;  // entries whose help is not empty
    // Runs describe the exact sequence of added values when present.
    Runs runs;             // empty: the order is checked on its own
};

// Each run is inclusive; e.g. {{0, 5}, {230, 233}} expands to 0..5 then 230..233, ten values,
// while a run whose first exceeds its last adds nothing.
std::vector<long> expand(const Runs& runs) {
    std::vector<long> values;
    for (const auto& [from, to] : runs)
        for (long v = from; v <= to; ++v) values.push_back(v);
    return values;
}

// One computation per case; every field of a case is checked against the parsed trace.
TEST_F(PackageFixture, CodeTablesHandTheirRowsToTheHost) {
    const Case cases[] = {
        {"units_code", 1, 253, 174, 32, 253,
         {{56, "uMho|fr|µS|de|uS|kt|.b.uMho.e.", "Microsiemens|fr|Microsiemens|de|Mikrosiemens|kt|maikurozi-mennsu"},
          {151, "ft.in16|fr|ft.en16|kt|.b.ft.in16.e.", ""},
          {135, "bbl/d|fr|bbl/jour|de|bbl/Tag|kt|.b.bbl/d.e.",
           "Barrels per Day|fr|Barils par jour|de|Barrel pro Tag|kt|ba-reru mai niti"},
          {15, "Cuft/min|fr|ft3/min|de|ft3/min|kt|.b.ft3/min.e.",
           "Cubic Feet per Minute|fr|Pieds cubes par minute|de|Kubikfu? pro Minute|kt|riltupou fwi-to mai funn"},
          {163, "kO|kt|.b.kO.e.", "Kilo ohms|de|Kiloohm|kt|kiroo-mu"}},
         169,
         {}},
        {"transfer_function_code", 1, 253, 14, 0, 253,
         {{230, "discrete (switch)", "Discrete (Switch)- binary on/off"},
          {5, "Square|fr|Carr?|de|Quadrat", "Square"}},
         10,
         {{0, 5}, {230, 233}, {250, 253}}},
        {"material_code", 1, 253, 47, 0, 253,
         {{10, "PTFE|de|PTFE|kt|.b.PTFE.e.", "PTFE(Teflon)|fr|PTFE(t?flon)|kt|.b.PTFE(.e.tehuronn)"},
          {237, "gold plated SST|de|Vergoldeter Edelstahl", "Gold Plated Stainless Steel"}},
         43,
         {{0, 28}, {30, 38}, {234, 237}, {239, 239}, {250, 253}}},
        {"alarm_selection_code", 1, 253, 7, 0, 253,
         {{239, "Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti",
           "Hold Last Output Value|fr|Conserver la derni?re valeur de sortie|de|Letzt.Wert Ausg.gehalt|kt|saigono "
           "syuturyokutiwo ho-rudo"}},
         3,
         {{0, 1}, {239, 239}, {250, 253}}},
        {"write_protect_code", 1, 253, 6, 0, 253, {{251, "None|fr|N?ant|de|Kein|kt|nasi", ""}}, 2,
         {{0, 1}, {250, 253}}},
        {"company_identification_code", 2, 24633, 288, 0, 24633,
         {{0, "Standard|fr|Standard|de|Standard|kt|sutannda-do", ""},
          {224, "Manufacturer Expansion", ""},
          {dd::kManufacturerCode, "Talvernik|kt|taruberuniku", ""},
          {0x1A, "Manufacturer 0x1A|kt|.b.Manufacturer 0x1A.e.", ""},
          {24576, "Manufacturer 0x6000", ""}},
         0,
         {{0, 224}, {249, 253}, {24576, 24633}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Table t = readTable(trace(c.name));
        // Flag 12 is the only flag set true in every table.
        EXPECT_EQ(t.classes, std::vector<long>{12});
        EXPECT_EQ(t.size, c.size);
        EXPECT_EQ(t.limit, c.limit);
        // Asserting the count first makes front() and back() safe below.
        ASSERT_EQ(t.entries.size(), c.count);
        EXPECT_EQ(t.entries.front().value, c.first);
        EXPECT_EQ(t.entries.back().value, c.last);
        // Each quoted value must be present and its description and help must match exactly.
        for (const auto& q : c.quoted) {
            const Entry* e = find(t, q.value);
            ASSERT_NE(e, nullptr) << q.value;
            EXPECT_EQ(*e, q);
        }
        EXPECT_EQ(std::count_if(t.entries.begin(), t.entries.end(), [](const Entry& e) { return !e.help.empty(); }),
                  static_cast<std::ptrdiff_t>(c.withHelp));
        // For transfer_function_code the runs give 6 + 4 + 4 = 14 values, the same as its count;
        // for company_identification_code 225 + 5 + 58 = 288.
        if (!c.runs.empty()) {
            std::vector<long> added;
            for (const auto& e : t.entries) added.push_back(e.value);
            EXPECT_EQ(added, expand(c.runs));
        }
    }
}

// Units are added in groups by quantity, ascending only within parts of each group, so the whole
// order is listed.
TEST_F(PackageFixture, UnitsComeInRunsByQuantity) {
    const std::vector<long> order = {
        32, 33, 34, 35,                                                             // temperature
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 145, 237, 238, 239,          // pressure
        15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 121, 122, 123,  // volume flow
        130, 131, 132, 133, 134, 135, 136, 137, 138, 235,                           //
        20, 21, 114, 115, 116, 120,                                                 // velocity
        40, 41, 42, 43, 46, 110, 111, 112, 113, 124, 166, 167, 168, 236,            // volume
        44, 45, 47, 48, 49,                                                         // length
        50, 51, 52, 53,                                                             // time
        60, 61, 62, 63, 64, 65, 125,                                                // mass
        70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, // mass flow
        90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 102, 103, 104, 146, 147,       // density
        54, 55,                                                                     // viscosity
        36, 58,                                                                     // voltage
        39,                                                                         // current
        37, 163,                                                                    // resistance
        69, 89, 126, 128, 162, 164, 165,                                            // energy and torque
        127, 129, 140, 141, 142,                                                    // power
        117, 118, 119,                                                              // rotation
        38,                                                                         // frequency
        56, 57, 59, 66, 67, 68, 101, 105, 106, 107, 108, 109, 139, 143, 144, 148,   // analytical, other
        149, 150, 151, 152, 153, 154, 155, 160, 161, 169,                           //
        250, 251, 252, 253,                                                         // generic
    };
    const Table t = readTable(trace("units_code"));
    std::vector<long> added;
    for (const auto& e : t.entries) added.push_back(e.value);
    // Compares the complete add order, not just the set of values.
    EXPECT_EQ(added, order);
    EXPECT_EQ(t.entries.front(), (Entry{32, "degC|fr|°C|de|°C|kt|.b.degC.e.",
                                        "Degrees Celsius|fr|Degr?s Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"}));
}

// The exact trace has the same head as every common table, with limit 253, then six lines per
// entry.
TEST_F(PackageFixture, WriteProtectCodeMakesTheCodeTableCalls) {
    Lines expected = {"DDVariable#1.get_ClassSet() -> DDClassSet#1"};
    for (int i = 0; i <= 12; ++i) expected.push_back("DDClassSet#1.put_Flag(I4:" + std::to_string(i) + ", BOOL:0)");
    expected.insert(expected.end(), {"DDVariable#1.get_ClassSet() -> DDClassSet#1",
                                     "DDClassSet#1.put_Flag(I4:12, BOOL:-1)",
                                     "DDVariable#1.get_Type() -> DDVariableType#1",
                                     "DDVariableType#1.put_TypeCode(I4:4)",
                                     "DDVariable#1.get_Type() -> DDVariableType#1",
                                     "DDVariableType#1.put_Size(I2:1)",
                                     "DDVariable#1.get_Type() -> DDVariableType#1",
                                     "DDVariableType#1.put_EnumValueLimit(I4:253)"});
    // Pre-incremented, so the first entry is DDEnumValue#1 and the sixth is DDEnumValue#6.
    int n = 0;
    // Appends the six lines of one entry: new, value, description, help, get_Type and AddEnumValue
    // with the same value.
    auto entry = [&](int value, const std::string& description, const std::string& help) {
        const std::string e = "DDEnumValue#" + std::to_string(++n), v = std::to_string(value);
        expected.insert(expected.end(), {"new " + e, e + ".put_Value(I4:" + v + ")",
                                         e + ".put_Description(\"" + description + "\")",
                                         e + ".put_Help(\"" + help + "\")",
                                         "DDVariable#1.get_Type() -> DDVariableType#1",
                                         "DDVariableType#1.AddEnumValue(I4:" + v + ", " + e + ")"});
    };
    entry(0, "No|fr|Non|de|Nein|kt|.b.No.e.",
          "Not Write Protected|fr|Non prot?g? en ?criture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn");
    entry(1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
          "Write Protected|fr|Prot?g? en ?criture|de|Schreibgesch?tzt|kt|kakikomikinnsi desu");
    entry(250, "Not used|fr|Non utilis?|de|Nicht verwendet|kt|siyousinai", "");
    entry(251, "None|fr|N?ant|de|Kein|kt|nasi", "");
    entry(252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn", "");
    entry(253, "Spcl|fr|Sp?cial|de|Sonder|kt|supesyaru", "");
    EXPECT_EQ(trace("write_protect_code"), expected);

    // A second computation repeats every call and adds every row again to the same type object.
    const auto* type = typeOf("write_protect_code");
    // The second trace is identical, so entry numbering restarts at 1 in every computation.
    EXPECT_EQ(trace("write_protect_code"), expected);
    // The same type object is kept across computations rather than replaced.
    EXPECT_EQ(typeOf("write_protect_code"), type);
    std::vector<LONG> values;
    for (const auto& e : type->enumEntries()) values.push_back(e.value);
    // Six values per computation, appended each time: two computations leave twelve entries, the
    // first six repeated.
    EXPECT_EQ(values, (std::vector<LONG>{0, 1, 250, 251, 252, 253, 0, 1, 250, 251, 252, 253}));
    const auto* v = variable("write_protect_code");
    EXPECT_FALSE(v->label() || v->help() || v->constantUnit() || v->readable() || v->writable());
}

}  // namespace
