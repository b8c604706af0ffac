// The flow measurement variables: the unit list with its borrowed texts, an integer with its own formats
// and a double scaling factor, and the two attributes that follow another variable's current value.
#include <string>
#include <vector>

#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;
using ddtest::PackageFixture;

// The text the seeded units table holds for a code, in all four languages.
std::string unitText(long code) {
    const std::string c = std::to_string(code);
    return "u" + c + "|fr|f" + c + "|de|d" + c + "|kt|.b.k" + c + ".e.";
}
std::u16string wide(const std::string& s) { return {s.begin(), s.end()}; }

// Expected host calls of one computation of DDVariable#1. Objects are numbered by first appearance:
// the variable's own type is DDVariableType#1, the variable it reads (a table or an operand) DDVariable#2.
struct Expected {
    Lines lines;
    int entries = 0;     // DDEnumValue numbers handed out so far (new entries and table entries)
    int references = 0;  // DDItemReference numbers handed out so far

    void add(std::initializer_list<std::string> more) { lines.insert(lines.end(), more); }
    void label(const std::string& t) { add({"DDVariable#1.put_Label(\"" + t + "\")"}); }
    void help(const std::string& t) { add({"DDVariable#1.put_Help(\"" + t + "\")"}); }
    void classes(std::initializer_list<int> flags) {
        add({"DDVariable#1.get_ClassSet() -> DDClassSet#1"});
        for (int i = 0; i <= 12; ++i) add({"DDClassSet#1.put_Flag(I4:" + std::to_string(i) + ", BOOL:0)"});
        for (int f : flags)
            add({"DDVariable#1.get_ClassSet() -> DDClassSet#1",
                 "DDClassSet#1.put_Flag(I4:" + std::to_string(f) + ", BOOL:-1)"});
    }
    void resetHandling() {
        add({"DDVariable#1.put_Handling(I4:0, BOOL:0)", "DDVariable#1.put_Handling(I4:1, BOOL:0)"});
    }
    void handling(int flag) { add({"DDVariable#1.put_Handling(I4:" + std::to_string(flag) + ", BOOL:-1)"}); }
    void type(const std::string& member, const std::string& arg) {
        add({"DDVariable#1.get_Type() -> DDVariableType#1", "DDVariableType#1." + member + "(" + arg + ")"});
    }
    void newType() { add({"new DDVariableType#1", "DDVariable#1.putref_Type(DDVariableType#1)"}); }
    void arithmeticDefaults() {
        type("put_ScalingFactor", "I2:1");
        type("put_DisplayFormat", "\"%G\"");
        type("put_EditFormat", "\"%G\"");
        type("put_ArithmeticFlag", "BOOL:0");
    }
    void enumHead(long limit) {
        type("put_TypeCode", "I4:4");
        type("put_Size", "I2:1");
        type("put_EnumValueLimit", "I4:" + std::to_string(limit));
    }
    // One entry; with `fromTable` its description is read from units_code first.
    void entry(long value, const std::string& description, bool fromTable) {
        const std::string e = "DDEnumValue#" + std::to_string(++entries);
        const std::string v = "I4:" + std::to_string(value);
        add({"new " + e, e + ".put_Value(" + v + ")"});
        if (fromTable) {
            const std::string t = "DDEnumValue#" + std::to_string(++entries);
            resolve("units_code");
            add({"DDVariable#2.get_Item() -> DDVariable#2", "DDVariable#2.get_Variable() -> DDVariable#2",
                 "DDVariable#2.get_Type() -> DDVariableType#2", "DDVariableType#2.get_EnumValue(" + v + ") -> " + t,
                 t + ".get_Description() -> \"" + description + "\""});
        }
        add({e + ".put_Description(\"" + description + "\")", e + ".put_Help(\"\")"});
        type("AddEnumValue", v + ", " + e);
    }
    void resolve(const std::string& name) {
        const std::string r = "DDItemReference#" + std::to_string(++references);
        add({"new " + r, r + ".Init(\"" + name + "\", I4:0)", "DDKernel#1.ResolveVariable(" + r + ") -> DDVariable#2"});
    }
    void read(const std::string& name, const std::string& value) {
        resolve(name);
        add({"DDVariable#2.get_Value() -> " + value});
    }
};

// The flow unit list: value and own text; a null text is borrowed from units_code.
struct Unit {
    long value;
    const char* own;
};
const Unit kFlowUnits[] = {
    {244, "|en|bbl 31/d"}, {243, "|en|bbl 31/h"}, {242, "|en|bbl 31/m"}, {241, "|en|bb1 31/s"},
    {135, nullptr}, {134, nullptr}, {133, nullptr}, {132, nullptr}, {248, "|en|CuCm/min"},
    {27, nullptr}, {130, nullptr}, {15, nullptr}, {26, nullptr}, {29, nullptr}, {19, nullptr}, {131, nullptr},
    {28, nullptr}, {235, nullptr}, {136, nullptr}, {16, nullptr}, {22, nullptr}, {31, nullptr}, {30, nullptr},
    {18, "|en|Impgal/m"}, {137, nullptr}, {240, "|en|L/d"}, {138, nullptr}, {17, nullptr}, {24, nullptr},
    {83, nullptr}, {82, nullptr}, {81, nullptr}, {80, nullptr}, {86, nullptr}, {85, nullptr}, {84, nullptr},
    {76, nullptr}, {75, nullptr}, {74, nullptr}, {73, nullptr}, {79, nullptr}, {78, nullptr},
    {77, "|en|MetTon/m"}, {20, nullptr}, {21, nullptr}, {253, nullptr},
};

const std::string kFlowUnitsHelp =
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum "
    "Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit.|fr|Unit? de variable "
    "d'instrument- Unit? physique ? afficher avec la repr?sentation num?rique, l'?tendue de mesure r?gl?e minimum, "
    "la valeur haute d'?chelle, la valeur basse d'?chelle, le maxi de gamme et le mini de gamme.|de|Einheit Variable "
    "Feldger?t- Physikal.Einheit angezeigt mit dem digitalen Wert f?r min.Me?spanne, Me?ende, Me?anfang, untere "
    "Me?bereichsgrenze und obere Me?bereichsgrenze.|kt|fwi-rudodebaisu bariaburu tanni - tanniha dezitaruti, "
    "saisyousupann, .b.Upper .e.rennziti, .b.Lower .e.rennziti, .b.Lower .e.sennsa-rimiltuto, .b.Upper "
    ".e.sennsa-rimiltutono hyouzini siyousaremasu.";

class FlowVariables : public PackageFixture {
protected:
    // units_code holding every borrowed code, plus 18 and 77, which the flow units describe themselves;
    // `missing` is left out.
    void seedUnits(long missing = -1) {
        std::vector<std::pair<LONG, std::u16string>> rows;
        for (const Unit& u : kFlowUnits)
            if (u.value != missing && (!u.own || u.value == 18 || u.value == 77))
                rows.emplace_back(u.value, wide(unitText(u.value)));
        seedTable("units_code", rows);
    }
    // The operand counts as computed, so resolving it computes nothing.
    void operandComputed(std::string_view name) {
        auto* v = variable(name);
        ASSERT_NE(v, nullptr);
        v->setComputeState(hostlib::ItemCore::ComputeState::Done);
    }
};

// 46 entries in list order, limit 253; 38 of them resolve units_code afresh, and 18 and 77 keep their own texts.
TEST_F(FlowVariables, FlowUnitsBorrowThirtyEightTexts) {
    seedUnits();
    for (auto [name, flag] : {std::pair{"flow_units", 2}, std::pair{"u_flow_units", 12}}) {
        SCOPED_TRACE(name);
        Expected x;
        x.label("|en|Flow Units");
        x.help(kFlowUnitsHelp);
        x.classes({flag});
        x.enumHead(253);
        for (const Unit& u : kFlowUnits) x.entry(u.value, u.own ? u.own : unitText(u.value), !u.own);
        EXPECT_EQ(trace(name), x.lines);
        EXPECT_EQ(x.references, 38);
    }
}

// A borrowed code missing from the table ends the computation there: the 45 entries before it stay.
TEST_F(FlowVariables, MissingTableEntryStopsTheBorrower) {
    seedUnits(253);
    HRESULT result = S_OK;
    const Lines lines = trace("flow_units", DDItemKind_Variable, &result);
    EXPECT_EQ(result, E_OBJECT_NOT_SET);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DDVariableType#2.get_EnumValue(I4:253) -> Nothing");

    const auto* type = typeOf("flow_units");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->enumEntries().size(), 45u);
    for (std::size_t i = 0; i < 45; ++i) EXPECT_EQ(type->enumEntries()[i].value, kFlowUnits[i].value) << i;
}

// An Integer: a new type object, a size, the defaults, then its own formats and a double scaling factor.
TEST_F(FlowVariables, PulseWidthValue) {
    Expected x;
    x.label("|en|Pulse Width");
    x.help("|en|Pulse Width- Width of the frequency output pulse. Has no effect when Pulse Mode is configured to "
           "frequency mode.");
    x.classes({5});
    x.add({"DDVariable#1.put_ConstantUnit(\"ms\")"});
    x.newType();
    x.type("put_TypeCode", "I4:2");
    x.type("put_Size", "I2:2");
    x.arithmeticDefaults();
    x.type("put_DisplayFormat", "\".2f\"");
    x.type("put_EditFormat", "\"4.2f\"");
    x.type("put_ScalingFactor", "R8:0.1");
    EXPECT_EQ(trace("pulse_width_value"), x.lines);
}

// The flow rate's display format: the first of seven "limit < constant" tests that holds, each reading
// the limit afresh; classes first, handling last.
TEST_F(FlowVariables, FlowValueFormatFollowsTheUpperSensorLimit) {
    struct Case {
        Variant limit;
        const char* shown;
        const char* format;
        int reads;
    };
    const Case cases[] = {
        {Variant::r8(0), "R8:0", "7.6f", 1},           {Variant::r8(0.01), "R8:0.01", "7.5f", 2},
        {Variant::r4(0.05f), "R4:0.05", "7.5f", 2},    {Variant::r8(0.1), "R8:0.1", "7.4f", 3},
        {Variant::i2(1), "I2:1", "7.3f", 4},           {Variant::r8(50), "R8:50", "7.2f", 5},
        {Variant::r8(1000), "R8:1000", "7.0f", 7},     {Variant::i2(5000), "I2:5000", "7.0f", 7},
        {Variant::r8(10000), "R8:10000", "7.0f", 7},
        // negative and empty count as below every constant; equal to 10 or 100 takes the next branch;
        // a Null limit holds no test and falls through to the else branch
        {Variant::i2(-3), "I2:-3", "7.6f", 1},         {Variant(), "EMPTY", "7.6f", 1},
        {Variant::i4(10), "I4:10", "7.2f", 5},         {Variant::r8(100), "R8:100", "7.1f", 6},
        {Variant::r8(999.5), "R8:999.5", "7.1f", 6},   {Variant::null(), "NULL", "7.0f", 7},
    };
    compute({"flow_upper_sensor_limit"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        setValue("flow_upper_sensor_limit", c.limit);
        Expected x;
        x.classes({9, 2});
        x.label("|en|Flow Rate");
        x.help("Field Device Variable Value- Digital value that changes magnitude with respect to time with no user "
               "intervention.|fr|Valeur de variable d'instrument- Valeur num?rique qui varie dans le temps sans "
               "l'intervention de l'utilisateur.|de|Wert Variable Feldger?t- digitaler Wert, der sich ohne Zutun des "
               "Anwenders zeitweise ver?ndert.|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi "
               "yu-za-no kannsyouniha eikyousaremasenn.");
        x.newType();
        x.type("put_TypeCode", "I4:0");
        x.arithmeticDefaults();
        for (int i = 0; i < c.reads; ++i) x.read("flow_upper_sensor_limit", c.shown);
        x.type("put_DisplayFormat", std::string("\"") + c.format + "\"");
        x.resetHandling();
        x.handling(1);
        EXPECT_EQ(trace("flow_value"), x.lines);
    }
}

// A text is "not equal" to every number, but it still cannot be ordered: the flow rate's "limit < constant"
// test fails the computation with a type mismatch.
TEST_F(FlowVariables, FlowValueFormatCannotOrderATextLimit) {
    compute({"flow_upper_sensor_limit"});
    setValue("flow_upper_sensor_limit", Variant::str(u"high"));
    HRESULT result = S_OK;
    const Lines lines = trace("flow_value", DDItemKind_Variable, &result);
    EXPECT_EQ(result, DISP_E_TYPEMISMATCH);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DDVariable#2.get_Value() -> BSTR:\"high\"");
}

// Density is writable only for the fourteen mass flow units; all fourteen comparisons are made every time.
TEST_F(FlowVariables, DensityValueIsWritableForMassFlowUnits) {
    const struct {
        Variant unit;
        const char* shown;
        bool writable;
    } cases[] = {{Variant::i2(73), "I2:73", true},     {Variant::i2(84), "I2:84", true},
                 {Variant::i2(77), "I2:77", true},     {Variant::i2(80), "I2:80", true},
                 {Variant::i4(79), "I4:79", true},     {Variant::r4(86), "R4:86", true},
                 {Variant::i2(16), "I2:16", false},    {Variant::i2(253), "I2:253", false},
                 {Variant::i2(72), "I2:72", false},    {Variant::i2(87), "I2:87", false},
                 {Variant::r8(73.5), "R8:73.5", false}, {Variant(), "EMPTY", false},
                 {Variant::null(), "NULL", false},     {Variant::str(u"kg/s"), "BSTR:\"kg/s\"", false}};
    operandComputed("flow_units");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setValue("flow_units", c.unit);
        Expected x;
        x.label("|en|Density");
        x.classes({0});
        x.help("|en|Density of process fluid used in calculations for mass flow output units.");
        x.resetHandling();
        for (int i = 0; i < 14; ++i) x.read("flow_units", c.shown);
        x.handling(1);
        if (c.writable) x.handling(0);
        x.newType();
        x.type("put_TypeCode", "I4:0");
        x.arithmeticDefaults();
        x.type("put_DisplayFormat", "\".2f\"");
        x.type("put_EditFormat", "\"8.2f\"");
        EXPECT_EQ(trace("density_value"), x.lines);
    }
}

// An operand resolution that fails ends the computation there: what came before stays, the chosen
// format and the handling flags are not written (density's were cleared just before its test), and a
// density whose test fails keeps the type object it held.
TEST_F(FlowVariables, FailingOperandEndsTheConditionalVariable) {
    struct Case {
        const char* name;
        const char* operand;
        Variant value;
        int failingRead;
    };
    const Case cases[] = {
        {"flow_value", "flow_upper_sensor_limit", Variant::i2(5), 1},
        {"flow_value", "flow_upper_sensor_limit", Variant::i2(5), 4},
        {"density_value", "flow_units", Variant::i2(73), 1},
        {"density_value", "flow_units", Variant::i2(73), 14},
    };
    operandComputed("flow_units");
    operandComputed("flow_upper_sensor_limit");
    auto& in = hostlib::Instruments::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(c.failingRead));
        setValue(c.operand, c.value);
        const Lines full = trace(c.name);  // leaves Read (and Write for density) set
        IDDVariableType* const typeBefore = variable(c.name)->type();

        std::size_t at = 0;
        for (int k = c.failingRead; at < full.size(); ++at)
            if (full[at].find("ResolveVariable") != std::string::npos && --k == 0) break;
        ASSERT_LT(at, full.size());
        Lines expected(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        expected.back().resize(expected.back().find(" -> "));
        expected.back() += " !! E_FAIL";

        in.resetCalls();
        in.failAt(at + 1, E_FAIL);
        HRESULT result = S_OK;
        const Lines lines = trace(c.name, DDItemKind_Variable, &result);
        in.clearFaults();
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(lines, expected);

        const auto* v = variable(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->label().has_value());
        if (std::string(c.name) == "flow_value") {
            EXPECT_TRUE(v->readable()) << "the handling group comes after the chain";
            const auto* type = typeOf(c.name);
            EXPECT_NE(type, typeBefore) << "the new type object stays set";
            EXPECT_EQ(type->displayFormat(), u"%G");
        } else {
            EXPECT_FALSE(v->readable());
            EXPECT_FALSE(v->writable());
            EXPECT_EQ(v->type(), typeBefore) << "the type group comes after the test";
        }
    }
}

}  // namespace
