// The I/O, limit, mapping and host-side variables: one host-call trace per form (index with a pre-edit
// warning, handling after the type, handling that follows the channel direction, limits, host-side
// Float, Integer and text values, a fixed choice list, a borrowed unit list), what a second computation
// leaves, where a failure stops, and every variable's attributes in one table.
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;

// Decimal text of a number, the form the trace uses after a type tag such as "I4:" or "I2:".
std::string n(long v) { return std::to_string(v); }
// Puts the text between double quotes unchanged, which is how the trace shows text arguments and
// results.
std::string q(const std::string& s) { return "\"" + s + "\""; }
// Widens each byte to one char16_t. The callers pass unitText results, which are plain ASCII, so
// the result equals their UTF-16 form.
std::u16string wide(const std::string& s) { return {s.begin(), s.end()}; }

// Expected host calls of one computation of DDVariable#1 (its own type is DDVariableType#1).
struct Expected {
    // The expected trace lines in call order. Every builder appends to this list, so the order of
    // builder calls must match the order of host calls.
    Lines lines;
    int entries = 0;     // DDEnumValue numbers handed out so far
    // reference, read, borrowedEntry and preEdit all draw from this counter. An item reference's
    // number therefore depends on every earlier reference built on the same object, not only on
    // its own position.
    int references = 0;  // DDItemReference numbers handed out so far

    // Every builder ends here, and returning *this lets a whole computation be written as one
    // chain.
    Expected& add(const Lines& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return *this;
    }
    Expected& label(const std::string& t) { return add({"DDVariable#1.put_Label(" + q(t) + ")"}); }
    Expected& help(const std::string& t) { return add({"DDVariable#1.put_Help(" + q(t) + ")"}); }
    // Starts with one get_ClassSet and clears flags 0 through 12, which is 13 puts. Each flag to
    // set then gets a fresh get_ClassSet before its put. For example, classes({7}) adds 1 + 13 + 2
    // = 16 lines.
    Expected& classes(std::initializer_list<int> flags) {
        add({"DDVariable#1.get_ClassSet() -> DDClassSet#1"});
        for (int i = 0; i <= 12; ++i) add({"DDClassSet#1.put_Flag(I4:" + n(i) + ", BOOL:0)"});
        for (int f : flags)
            add({"DDVariable#1.get_ClassSet() -> DDClassSet#1", "DDClassSet#1.put_Flag(I4:" + n(f) + ", BOOL:-1)"});
        return *this;
    }
    // Clears flag 0 and then flag 1. summarise reads flag 1 as Read and flag 0 as Write, so this
    // clears Write first.
    Expected& resetHandling() {
        return add({"DDVariable#1.put_Handling(I4:0, BOOL:0)", "DDVariable#1.put_Handling(I4:1, BOOL:0)"});
    }
    // Sets one handling flag to true, shown as BOOL:-1. set(1) is Read and set(0) is Write, so
    // set(1).set(0) summarises as "RW".
    Expected& set(int flag) { return add({"DDVariable#1.put_Handling(I4:" + n(flag) + ", BOOL:-1)"}); }
    // Each write to the type is preceded by its own get_Type, so every type property costs two
    // trace lines.
    Expected& type(const std::string& call) {
        return add({"DDVariable#1.get_Type() -> DDVariableType#1", "DDVariableType#1." + call});
    }
    Expected& code(int c) { return type("put_TypeCode(I4:" + n(c) + ")"); }
    Expected& size(int s) { return type("put_Size(I2:" + n(s) + ")"); }
    // The new type object is installed with putref_Type before any property is written to it.
    // Builders that use code() alone, with no newType, write into the type the variable already
    // holds.
    Expected& newType() { return add({"new DDVariableType#1", "DDVariable#1.putref_Type(DDVariableType#1)"}); }
    // A size is written only for a nonzero code. arithmetic(0) has no put_Size, which is why Float
    // rows in the summary table keep size -1, while arithmetic(2) writes size 1. The %G formats
    // can be overridden by a later type("put_DisplayFormat(...)") call. arithmetic(0) adds 2 + 2 +
    // 8 = 12 lines.
    Expected& arithmetic(int c) {
        newType().code(c);
        if (c != 0) size(1);
        return type("put_ScalingFactor(I2:1)")
            .type(R"(put_DisplayFormat("%G"))")
            .type(R"(put_EditFormat("%G"))")
            .type("put_ArithmeticFlag(BOOL:0)");
    }
    // Code 4, size 1 and the value limit, written into the held type. Entries follow with entry()
    // or borrowedEntry().
    Expected& enumeration(long limit) { return code(4).size(1).type("put_EnumValueLimit(I4:" + n(limit) + ")"); }
    // Six lines per entry: four on the new DDEnumValue and two for AddEnumValue through get_Type.
    // The help is written even when empty, as put_Help("").
    Expected& entry(long value, const std::string& description, const std::string& help = "") {
        const std::string e = "DDEnumValue#" + n(++entries);
        return add({"new " + e, e + ".put_Value(I4:" + n(value) + ")", e + ".put_Description(" + q(description) + ")",
                    e + ".put_Help(" + q(help) + ")"})
            .type("AddEnumValue(I4:" + n(value) + ", " + e + ")");
    }
    // An entry whose description units_code lends (DDVariable#2, a table entry numbered after the new one).
    Expected& borrowedEntry(long value, const std::string& description) {
        // Takes two entry numbers: one for the new entry and one for the table entry that
        // get_EnumValue returns. After four own entries (#1 to #4), the first borrowed one is #5,
        // it lends #6, and the next entry is #7.
        const std::string e = "DDEnumValue#" + n(++entries), lent = "DDEnumValue#" + n(++entries);
        const std::string v = "I4:" + n(value);
        add({"new " + e, e + ".put_Value(" + v + ")"});
        // Each borrowed entry builds its own item reference to units_code, with kind 0, and
        // resolves it again.
        reference("units_code", 0);
        // The description comes from the lent entry's get_Description and is written back
        // verbatim. The help is always empty, whatever the lent entry holds.
        return add({"DDKernel#1.ResolveVariable(DDItemReference#" + n(references) + ") -> DDVariable#2",
                    "DDVariable#2.get_Item() -> DDVariable#2", "DDVariable#2.get_Variable() -> DDVariable#2",
                    "DDVariable#2.get_Type() -> DDVariableType#2",
                    "DDVariableType#2.get_EnumValue(" + v + ") -> " + lent,
                    lent + ".get_Description() -> " + q(description), e + ".put_Description(" + q(description) + ")",
                    e + R"(.put_Help(""))"})
            .type("AddEnumValue(" + v + ", " + e + ")");
    }
    // Two lines: the new reference, then Init with the quoted name and the kind number as passed.
    Expected& reference(const std::string& name, int kind) {
        const std::string r = "DDItemReference#" + n(++references);
        return add({"new " + r, r + ".Init(" + q(name) + ", I4:" + n(kind) + ")"});
    }
    // The current value of another variable (DDVariable#2).
    Expected& read(const std::string& name, const std::string& value) {
        // Resolves to DDVariable#2, which matches only when no earlier resolve in the same trace
        // produced a second variable.
        reference(name, 0);
        return add({"DDKernel#1.ResolveVariable(DDItemReference#" + n(references) + ") -> DDVariable#2",
                    "DDVariable#2.get_Value() -> " + value});
    }
    // The index form over an item array holding elements with these indexes.
    Expected& index(const std::string& array, const std::vector<int>& indexes) {
        // Type code 6 and size 1 come first. Then a reference of kind 8 to the array names the
        // item array to resolve.
        code(6).size(1).reference(array, 8);
        // Installs the resolved array on the type, then creates and installs a new, empty index
        // list. This happens before any element is read, so a failure inside the walk leaves the
        // new list partly filled.
        add({"DDKernel#1.ResolveItemArray(DDItemReference#" + n(references) + ") -> DDItemArray#1",
             "DDItemArray#1.get_Item() -> DDItemArray#1", "DDVariable#1.get_Type() -> DDVariableType#1",
             "DDItemArray#1.get_ItemArray() -> DDItemArray#1", "DDVariableType#1.putref_IndexedArray(DDItemArray#1)",
             "DDVariable#1.get_Type() -> DDVariableType#1", "new DDIndexList#1",
             "DDVariableType#1.putref_IndexValues(DDIndexList#1)"});
        // The walk goes through the array read back from the type, not through the resolve result
        // directly.
        type("get_IndexedArray() -> DDItemArray#1");
        add({"DDItemArray#1.get_Elements() -> DDElementList#1", "DDElementList#1.get__NewEnum() -> DDElementEnum#1"});
        // k numbers the elements by position from 1. Each Next that returns 1 yields one element,
        // followed by get_IndexValues and an Add of that element's index; the final Next returning
        // 0 ends the walk. With {0, 5, 17} this makes three rounds, with DDElement#1 to #3 giving
        // I2:0, I2:5 and I2:17.
        int k = 0;
        for (int i : indexes) {
            add({"DDElementEnum#1.Next(I4:1) -> I4:1"}).type("get_IndexValues() -> DDIndexList#1");
            add({"DDElement#" + n(++k) + ".get_Index() -> I2:" + n(i), "DDIndexList#1.Add(I2:" + n(i) + ")"});
        }
        return add({"DDElementEnum#1.Next(I4:1) -> I4:0"});
    }
    // A new reference list holding one kind-4 reference to the method, added with the arguments 1
    // and 0. The list is installed on the variable only in the last line, so any earlier failure
    // leaves the list the variable already held.
    Expected& preEdit(const std::string& method) {
        add({"new DDReferenceList#1"});
        reference(method, 4);
        const std::string r = "DDItemReference#" + n(references);
        return add({"DDReferenceList#1.Add(" + r + ", I4:1, I4:0)",
                    "DDVariable#1.putref_PreEditActions(DDReferenceList#1)"});
    }
};

// Values of the type's entries in their stored order, including entries appended by earlier
// computations.
std::vector<LONG> valuesOf(const hostlib::DDVariableType* type) {
    std::vector<LONG> values;
    for (const auto& e : type->enumEntries()) values.push_back(e.value);
    return values;
}

// Gives an empty vector when the list is null or is not the host's own list. A value that is not
// I2 shows as -1, so a wrongly typed index fails the comparison instead of being read as a number.
std::vector<LONG> indexesOf(IDDIndexList* list) {
    std::vector<LONG> values;
    if (auto* l = hostlib::hostCast<hostlib::DDIndexList>(list))
        for (const Variant& v : l->values()) values.push_back(v.raw().vt == VT_I2 ? v.raw().iVal : -1);
    return values;
}

// Renders the list as "name:kind" items joined by ", ". An entry that is not a host item reference
// shows as "?", and a missing list shows as "(none)".
std::string preEditOf(const hostlib::DDVariable* v) {
    auto* list = hostlib::hostCast<hostlib::DDReferenceList>(v->preEditActions());
    if (!list) return "(none)";
    std::string s;
    for (const auto& r : list->entries()) {
        auto* ref = hostlib::hostCast<hostlib::DDItemReference>(r.get());
        s += (s.empty() ? "" : ", ") + (ref ? toUtf8(ref->name()) + ":" + n(ref->kind()) : "?");
    }
    return s;
}

// Inclusive on both ends: range(0, 17) gives 18 values and range(1, 17) gives 17. When from is
// greater than to, the result is empty.
std::vector<SHORT> range(SHORT from, SHORT to) {
    std::vector<SHORT> v;
    for (SHORT i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// Position (1-based) of the first line that contains `needle`.
std::size_t lineOf(const Lines& lines, const std::string& needle) {
    // The result counts from 1, which matches how computeFailingAt counts host calls. A line's
    // position is therefore the call number to fail.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return i + 1;
    // The failure is recorded, and the size is returned so the caller still gets a usable call
    // position.
    ADD_FAILURE() << "no line with " << needle;
    return lines.size();
}

// Adds two things to the package fixture: computing with one injected failure, and presetting the
// state a computation may or may not overwrite.
class IoLimitsMapping : public ddtest::PackageFixture {
protected:
    // Computes with host call `at` failing (E_FAIL); returns the result and the calls made.
    std::pair<HRESULT, std::uint64_t> computeFailingAt(std::string_view name, std::uint64_t at) {
        // The call counter is reset first, so `at` counts from this computation's first host call.
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        in.failAt(at, E_FAIL);
        const HRESULT hr = host().compute(name, DDItemKind_Variable);
        // The fault is removed at once so later computations in the same test run without it. The
        // counter is then read and reset again.
        in.clearFaults();
        const auto calls = in.calls();
        in.resetCalls();
        return {hr, calls};
    }
    // Writes both flags straight onto the variable. Afterwards a test can tell which flags the
    // computation wrote and which it left as held.
    void presetHandling(std::string_view name, bool read, bool write) {
        LONG r = DDHandling_Read, w = DDHandling_Write;
        ASSERT_EQ(variable(name)->put_Handling(&r, read ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_EQ(variable(name)->put_Handling(&w, write ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    // Marker texts. An empty label or help after computing shows the computation wrote it; a
    // marker that remains shows it did not.
    void presetTexts(std::string_view name) {
        const Bstr label(u"held label"), help(u"held help");
        ASSERT_EQ(variable(name)->put_Label(label.get()), S_OK);
        ASSERT_EQ(variable(name)->put_Help(help.get()), S_OK);
    }
};

// --- texts quoted by the description ----------------------------------------------------------------------

const std::string kPrimaryHelp =
    "Primary Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
    "variable has been mapped into the Primary Variable dynamic variable.|fr|Index primaire de groupe de variables "
    "dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la variable dynamique "
    "primaire.|de|Erster Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche dynamische "
    "Variable eines Feldger?tes eingetragen wurde als erste dynamische Variable.";

const std::string kSecondaryHelp =
    "Secondary Index into Dynamic Variables Array- An index location, that indicates which Field Device dynamic "
    "variable has been mapped into the Secondary Variable dynamic variable.|fr|Index secondaire de groupe de "
    "variables dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la variable dynamique "
    "secondaire.|de|Zweiter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
    "dynamische Variable eines Feldger?tes eingetragen wurde als zweite dynamische Variable.";

const std::string kFlowUnitsHelp =
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum "
    "Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit.|fr|Unit? de variable "
    "d'instrument- Unit? physique ? afficher avec la repr?sentation num?rique, l'?tendue de mesure r?gl?e minimum, "
    "la valeur haute d'?chelle, la valeur basse d'?chelle, le maxi de gamme et le mini de gamme.|de|Einheit Variable "
    "Feldger?t- Physikal.Einheit angezeigt mit dem digitalen Wert f?r min.Me?spanne, Me?ende, Me?anfang, untere "
    "Me?bereichsgrenze und obere Me?bereichsgrenze.|kt|fwi-rudodebaisu bariaburu tanni - tanniha dezitaruti, "
    "saisyousupann, .b.Upper .e.rennziti, .b.Lower .e.rennziti, .b.Lower .e.sennsa-rimiltuto, .b.Upper "
    ".e.sennsa-rimiltutono hyouzini siyousaremasu.";

// Eight descriptions, which dioOutputOption1 numbers 0 to 7 in this order before adding 251.
const char* const kOutputFunctions[] = {
    "|en|Reverse Flow", "|en|Zero Flow",    "|en|Transmitter Fault",       "|en|Empty Pipe",
    "|en|Flow Limit 1", "|en|Flow Limit 2", "|en|Diagnostic Status Alert", "|en|Totalizer Limit",
};

// --- expected traces ----------------------------------------------------------------------------------------

Expected primaryVariableCode(const std::vector<int>& indexes) {
    // Label, help and class 7 come before the index form, and the warning comes last. The failure
    // tests depend on this order to locate the warning's first call.
    Expected x;
    x.label("|en|Primary Variable").help(kPrimaryHelp).classes({7}).index("deviceVariables", indexes);
    return x.preEdit("warning_message");
}

// Handling is cleared before the direction is read. Read is always set afterwards, and Write only
// for an output direction. The type follows: limit 251 with entries 0 to 7 and then 251, nine in
// all.
Expected dioOutputOption1(const std::string& direction, bool writable) {
    Expected x;
    x.label("|en|Discrete Output 1 Mode")
        .help("|en|Sets the output option for Discrete I/O 1. The Discrete I/O Control must be set to Output.")
        .classes({8})
        .resetHandling()
        .read("dio_ctrl_1", direction)
        .set(1);
    // Write is set after Read, so a writable option summarises as "RW" and a read-only one as "R".
    if (writable) x.set(0);
    x.enumeration(251);
    // The values come from position in kOutputFunctions, not from the text.
    long value = 0;
    for (const char* d : kOutputFunctions) x.entry(value++, d);
    return x.entry(251, "|en|Not Available/Off");
}

// --- the mapping variables ------------------------------------------------------------------------------------

// Label, help, class, the array's indexes, and the warning method last; the variable's own value and
// handling are the host's and stay as they were.
TEST_F(IoLimitsMapping, MappingVariableIndexesItsArrayAndWarnsBeforeAnEdit) {
    // The variable's value and Read-only handling are preset, so the last checks show the
    // computation writes neither.
    seedArray("deviceVariables", {0, 5, 17});
    setValue("primary_variable_code", Variant::i2(99));
    presetHandling("primary_variable_code", true, false);

    EXPECT_EQ(trace("primary_variable_code"), primaryVariableCode({0, 5, 17}).lines);
    // Kept across the second computation so the inequality checks compare against the objects the
    // first computation installed.
    const ComPtr<IDDIndexList> firstList(typeOf("primary_variable_code")->indexValues());
    const ComPtr<IDDReferenceList> firstWarning(variable("primary_variable_code")->preEditActions());
    // A second computation makes exactly the same calls, with the same numbering, as the first.
    EXPECT_EQ(trace("primary_variable_code"), primaryVariableCode({0, 5, 17}).lines);

    const auto* v = variable("primary_variable_code");
    EXPECT_EQ(preEditOf(v), "warning_message:4") << "a new list with the one reference";
    // Each computation installs a new warning list and a new index list instead of refilling the
    // old ones.
    EXPECT_NE(v->preEditActions(), firstWarning.get());
    EXPECT_NE(typeOf("primary_variable_code")->indexValues(), firstList.get());
    EXPECT_EQ(indexesOf(typeOf("primary_variable_code")->indexValues()), (std::vector<LONG>{0, 5, 17}));
    // The trace has no put_Handling, so the preset Read-only state stands.
    EXPECT_TRUE(v->readable());
    EXPECT_FALSE(v->writable());
    EXPECT_EQ(v->value().raw().vt, VT_I2);
    EXPECT_EQ(v->value().raw().iVal, 99);
}

// An array without elements gives an empty list; the warning is still installed.
TEST_F(IoLimitsMapping, EmptyArrayGivesAnEmptyIndexListAndStillTheWarning) {
    // The array is seeded with no elements, so the walk makes only the final Next returning 0.
    seedArray("tertiaryVariables", {});
    Expected x;
    x.label("|en|Secondary Variable").help(kSecondaryHelp).classes({7}).index("tertiaryVariables", {});
    EXPECT_EQ(trace("secondary_variable_code"), x.preEdit("warning_message").lines);
    // The list is still created and installed, just empty, rather than left null.
    EXPECT_NE(typeOf("secondary_variable_code")->indexValues(), nullptr);
    EXPECT_TRUE(indexesOf(typeOf("secondary_variable_code")->indexValues()).empty());
    EXPECT_EQ(preEditOf(variable("secondary_variable_code")), "warning_message:4");
}

// A failing call ends the procedure there; the warning list the variable held stays until the new one
// is installed, and a failure within the warning's steps leaves the index list complete.
TEST_F(IoLimitsMapping, FailingCallLeavesTheHeldWarning) {
    // One full computation first gives the variable a warning list to hold.
    seedArray("deviceVariables", {3, 4});
    compute({"primary_variable_code"});
    const ComPtr<IDDReferenceList> held(variable("primary_variable_code")->preEditActions());
    ASSERT_NE(held.get(), nullptr);

    const Lines full = primaryVariableCode({3, 4}).lines;
    // The position of the first warning call. Failures from there on happen after every index was
    // added.
    const std::size_t warningStart = lineOf(full, "new DDReferenceList");
    // Fails each call in turn, from the first to the installing putref_PreEditActions.
    for (std::size_t at = 1; at <= full.size(); ++at) {
        SCOPED_TRACE(at);
        const auto [result, calls] = computeFailingAt("primary_variable_code", at);
        ASSERT_EQ(result, E_FAIL);
        ASSERT_EQ(calls, at) << "no host call after the failing one";
        // This holds even when the install call itself is the one that fails.
        EXPECT_EQ(variable("primary_variable_code")->preEditActions(), held.get());
        // Before warningStart the failure falls inside label, help, class or index steps, so the
        // list may be partial or the old one, and it is not checked.
        if (at >= warningStart) {
            EXPECT_EQ(indexesOf(typeOf("primary_variable_code")->indexValues()), (std::vector<LONG>{3, 4}));
        }
    }
}

// The array that does not resolve ends the computation after code and size: the array, the index list and
// the warning the object held stay. A failure within the walk leaves the new list with the indexes added
// so far, and the held warning.
TEST_F(IoLimitsMapping, IndexFailuresKeepWhatTheObjectHeld) {
    // After a normal computation, the array is cleared and the code and size are changed to other
    // values. The failing computation then shows which of these it writes again before the
    // resolve.
    seedArray("deviceVariables", {0, 5, 17});
    compute({"primary_variable_code"});
    auto* type = typeOf("primary_variable_code");
    IDDItemArray* noArray = nullptr;
    ASSERT_EQ(type->putref_IndexedArray(&noArray), S_OK);
    LONG otherCode = DDVariableTypeCode_Unsigned;
    SHORT otherSize = 2;
    ASSERT_EQ(type->put_TypeCode(&otherCode), S_OK);
    ASSERT_EQ(type->put_Size(&otherSize), S_OK);
    const ComPtr<IDDIndexList> heldList(type->indexValues());
    const ComPtr<IDDReferenceList> heldWarning(variable("primary_variable_code")->preEditActions());
    ASSERT_NE(heldList.get(), nullptr);
    ASSERT_NE(heldWarning.get(), nullptr);
    const Lines full = primaryVariableCode({0, 5, 17}).lines;

    // Failing at the resolve leaves code 6 and size 1 written again, and the array null. The held
    // list and warning are kept, because the new list is created only after the array is
    // installed.
    const std::size_t resolve = lineOf(full, "ResolveItemArray");
    auto [result, calls] = computeFailingAt("primary_variable_code", resolve);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(calls, resolve);
    EXPECT_EQ(type->typeCode(), DDVariableTypeCode_Index);
    EXPECT_EQ(type->size(), 1);
    EXPECT_EQ(type->indexedArray(), nullptr);
    EXPECT_EQ(type->indexValues(), heldList.get());
    EXPECT_EQ(variable("primary_variable_code")->preEditActions(), heldWarning.get());

    // Finds the call position of the second DDIndexList#1.Add. With {0, 5, 17}, a failure there
    // leaves only 0 in the new list.
    std::size_t secondAdd = 0;
    for (std::size_t i = 0, seen = 0; i < full.size() && !secondAdd; ++i)
        if (full[i].starts_with("DDIndexList#1.Add(") && ++seen == 2) secondAdd = i + 1;
    ASSERT_NE(secondAdd, 0u);
    std::tie(result, calls) = computeFailingAt("primary_variable_code", secondAdd);
    EXPECT_EQ(result, E_FAIL);
    // The array was installed and a new list created before the walk began, so both differ from
    // the held state.
    EXPECT_NE(type->indexedArray(), nullptr);
    EXPECT_NE(type->indexValues(), heldList.get());
    EXPECT_EQ(indexesOf(type->indexValues()), (std::vector<LONG>{0}));
    EXPECT_EQ(variable("primary_variable_code")->preEditActions(), heldWarning.get());
}

// --- selectors and discrete I/O ----------------------------------------------------------------------------------

// Entries largest first, with helps; the handling comes after the type and leaves Write alone set.
TEST_F(IoLimitsMapping, BurstOptionWritesItsHandlingLast) {
    // Read is preset and Write is not. The handling calls come after the type and clear both flags
    // before setting Write, so the result is Write only.
    presetHandling("burst_command_number", true, false);
    Expected x;
    x.label("|en|Burst Option")
        .help("Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled.|fr|Option de mode "
              "rafale- Choix de la ou des variables dont la valeur sera transmise en mode rafale si celui-ci est "
              "activ?.|de|Burst-Option- Auswahl der Variable(n), die bei aktivierter Burst-Betriebsart ausgesendet "
              "werden.|kt|ba-suto opusyonn - ba-sutomo-doga .b.On.e.ninaltuteirutokini ba-sutosyuturyokuno "
              "opusyonnwo senntakudekimasu.")
        .classes({7})
        .enumeration(110)
        .entry(110, "|en|Dynamic Variables", "|en|All 4 dynamic variables & units.")
        .entry(3, "|en|All Variables and Loop Current",
               "All Dynamic Process Variables and Analog Output 1 Current|fr|Toutes les variables de proc?d? "
               "dynamiques et courant de la sortie analogique 1.|de|Alle dynamischen Proze?variablen und Strom "
               "Analogausg. 1|kt|subeteno dainamiltuku purosesu bariaburuoyobi anarogusyuturyoku 1 dennryuu.")
        .entry(2, "|en|Percent of Range and Loop Current",
               "Percent of Range of the Primary Variable and Analog Output 1 Current|fr|Pourcentage d'?tendue de "
               "mesure de la variable primaire et courant de la sortie analogique 1.|de|Prozent der Me?spanne der "
               "Hauptvariablen und Strom Analogausgang 1|kt|itizihennsuuno rennzino pa-senntooyobi "
               "anarogusyuturyoku 1 dennryuu")
        .entry(1, "|en|Primary Variable", "Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu")
        .resetHandling()
        .set(0);
    EXPECT_EQ(trace("burst_command_number"), x.lines);
    EXPECT_TRUE(variable("burst_command_number")->writable());
    EXPECT_FALSE(variable("burst_command_number")->readable());
}

// Channel 1's output option reads the direction once, after clearing both flags, and is writable only
// while the channel is an output.
TEST_F(IoLimitsMapping, OutputOptionReadsTheChannelDirection) {
    // dio_ctrl_1 is computed before its value is set, as in every test here that reads the
    // direction.
    compute({"dio_ctrl_1"});
    setValue("dio_ctrl_1", Variant::i2(2));
    // Direction 2 makes the output option writable, and 251 leaves it Read only. The trace is
    // otherwise the same.
    EXPECT_EQ(trace("dio_output_option_1"), dioOutputOption1("I2:2", true).lines);
    setValue("dio_ctrl_1", Variant::i2(251));
    EXPECT_EQ(trace("dio_output_option_1"), dioOutputOption1("I2:251", false).lines);
}

// The direction is given as different variant types, and the expected flags show which ones count
// as 1 or 2. An I4 of 2 or an R8 of 1.0 match, while text, even "1", matches neither.
TEST_F(IoLimitsMapping, ChannelOneOptionsFollowTheDirection) {
    struct Case {
        const char* shown;
        Variant direction;
        bool inputWritable, outputWritable;
    };
    const Case cases[] = {
        {"input", Variant::i2(1), true, false},   {"output", Variant::i2(2), false, true},
        {"off", Variant::i2(251), false, false},  {"other", Variant::i2(7), false, false},
        {"no value", Variant(), false, false},    {"output as I4", Variant::i4(2), false, true},
        {"input as R8", Variant::r8(1.0), true, false},
        // a value that cannot be read as a number equals no constant: Read only, and the computation goes on
        {"text", Variant::str(u"Output"), false, false}, {"numeric text", Variant::str(u"1"), false, false},
    };
    // Computed once before the loop. Each case then only sets a new value.
    compute({"dio_ctrl_1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        setValue("dio_ctrl_1", c.direction);
        // All six are preset to Write only, so any variable that keeps that state shows its
        // computation wrote no handling.
        for (const char* name : {"dio_input_option_1", "dio_output_option_1", "dio_ctrl_1", "dio_ctrl_2",
                                 "dio_input_option_2", "dio_output_option_2"})
            presetHandling(name, false, true);
        // The two channel-1 options are computed again for each case, alongside the four variables
        // whose flags do not depend on the direction.
        compute({"dio_input_option_1", "dio_output_option_1", "dio_ctrl_1", "dio_ctrl_2", "dio_input_option_2",
                 "dio_output_option_2"});
        EXPECT_TRUE(variable("dio_input_option_1")->readable());
        EXPECT_EQ(variable("dio_input_option_1")->writable(), c.inputWritable);
        EXPECT_TRUE(variable("dio_output_option_1")->readable());
        EXPECT_EQ(variable("dio_output_option_1")->writable(), c.outputWritable);
        // These four end Read and Write whatever the direction is.
        for (const char* always : {"dio_ctrl_1", "dio_ctrl_2", "dio_input_option_2", "dio_output_option_2"}) {
            EXPECT_TRUE(variable(always)->readable()) << always;
            EXPECT_TRUE(variable(always)->writable()) << always;
        }
    }
}

// A direction that cannot be resolved ends the option with both flags cleared and its type untouched.
TEST_F(IoLimitsMapping, UnresolvedDirectionLeavesBothFlagsClearedAndNoType) {
    compute({"dio_ctrl_1"});
    presetHandling("dio_input_option_1", true, true);
    Expected x;
    x.label("|en|Discrete Input 1 Mode")
        .help("|en|Sets the input option for Discrete Input 1. The Discrete I/O Control must be set to Input.")
        .classes({8})
        .resetHandling()
        .read("dio_ctrl_1", "I2:0");
    // The position of the one ResolveVariable call. Failing there comes after the reset of both
    // flags and before any type call.
    const std::size_t at = lineOf(x.lines, "ResolveVariable");
    const auto [result, calls] = computeFailingAt("dio_input_option_1", at);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(calls, at);
    const auto* v = variable("dio_input_option_1");
    // The label was written before the failure and stays.
    EXPECT_TRUE(v->label().has_value());
    EXPECT_FALSE(v->readable());
    EXPECT_FALSE(v->writable());
    // No code was written, so the type holds none.
    EXPECT_FALSE(typeOf("dio_input_option_1")->typeCode().has_value());
}

// --- limits ---------------------------------------------------------------------------------------------------

// Class0 alone, Read and Write, and helps of several lines joined by CR LF (the mode's ends with one).
TEST_F(IoLimitsMapping, LimitControlModeAndSetPoint) {
    // A real carriage return followed by a backslash and n. The trace prints the line feed escaped
    // and the carriage return as it is.
    const std::string crlf = "\r\\n";  // the trace shows the line feed escaped
    // Class 0 alone, then handling cleared and Read and Write set, then limit 1 with entries 0 and
    // 1.
    Expected control;
    control.label("|en|Totalizer Limit Status Alert")
        .help("|en|Turns the Total Limit Alert ON or OFF." + crlf +
              "ON - The transmitter will generate a alert when the defined conditions are met." + crlf +
              "OFF - The transmitter will not generate an  alert for the Total Limit.")
        .classes({0})
        .resetHandling()
        .set(1)
        .set(0)
        .enumeration(1)
        .entry(0, "|en|Off")
        .entry(1, "|en|On");
    EXPECT_EQ(trace("tot_lim_1_ctrl"), control.lines);

    // The same shape as the control, with limit 3 and entries 0 to 3. The help ends with a CR LF.
    Expected mode;
    mode.label("|en|Limit 1 Control")
        .help("|en|Mode that determines when the Flow Limit Alert will activate." + crlf +
              "> High Limit - The Alert will activate when the measured flow rate exceeds the High Limit set point." +
              crlf +
              "< Low Limit - The Alert will activate when the measured flow rate falls below the Low Limit set "
              "point." +
              crlf +
              "In Range - The Alert will activate when the measured flow rate is between the High Limit and Low Limit "
              "set points." +
              crlf +
              "Out of Range - The Alert will activate when the measured flow rate exceeds the High Limit set point or "
              "falls below the Low Limit set point." +
              crlf)
        .classes({0})
        .resetHandling()
        .set(1)
        .set(0)
        .enumeration(3)
        .entry(0, "|en|> High Limit")
        .entry(1, "|en|< Low Limit")
        .entry(2, "|en|In Range")
        .entry(3, "|en|Out of Range");
    EXPECT_EQ(trace("flow_lim_1_mode"), mode.lines);

    // A set point is a Float with a new type object and only the default formats.
    Expected setPoint;
    setPoint.label("|en|High Limit 1")
        .help("|en|Set the flow rate value that corresponds to the high limit set point for the Flow Limit alert.")
        .classes({0})
        .resetHandling()
        .set(1)
        .set(0)
        .arithmetic(0);
    EXPECT_EQ(trace("flow_lim_1_hi"), setPoint.lines);
}

// A failing call ends a limit variable there: a control or mode keeps the entries it added before it, a
// set point keeps its new type object with the defaults written so far. The calls are found in the trace
// of the twin variable of the same shape.
TEST_F(IoLimitsMapping, LimitFailureKeepsWhatWasWritten) {
    // Each variable is paired with a twin whose trace has the same length. The twin's trace gives
    // the call positions, because the failing variable's own trace would need an extra clean
    // computation.
    const struct {
        const char* name;
        const char* twin;
    } cases[] = {{"flow_lim_1_ctrl", "flow_lim_2_ctrl"},
                 {"tot_lim_1_mode", "flow_lim_1_mode"},
                 {"flow_lim_1_lo", "flow_lim_2_hi"},
                 {"tot_lim_hysteresis", "tot_lim_1_lo"}};
    // Captures the value of each AddEnumValue, so the entries a failure leaves can be predicted
    // from the call position.
    static const std::regex addEntry(R"(DDVariableType#1\.AddEnumValue\(I4:(\d+), )");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines full = trace(c.twin);
        ASSERT_EQ(trace(c.name).size(), full.size());
        std::vector<std::pair<std::size_t, LONG>> adds;  // line of each AddEnumValue, and its value
        std::smatch m;
        for (std::size_t i = 0; i < full.size(); ++i)
            if (std::regex_search(full[i], m, addEntry)) adds.emplace_back(i + 1, std::stol(m[1]));
        // A variable with no entries is one of the Float set points. Those are the only cases that
        // install a new type.
        const bool arithmetic = adds.empty();
        auto lineOrZero = [&](const std::string& needle) {
            for (std::size_t i = 0; i < full.size(); ++i)
                if (full[i].find(needle) != std::string::npos) return i + 1;
            return std::size_t{0};
        };
        // Zero when the call is absent. For an enumeration all three are zero; for a set point all
        // three are present.
        const std::size_t installed = lineOrZero("putref_Type("), displayDefault = lineOrZero("put_DisplayFormat("),
                          arithmeticFlag = lineOrZero("put_ArithmeticFlag(");
        ASSERT_EQ(arithmetic, installed != 0);

        for (std::size_t at = 1; at <= full.size(); ++at) {
            SCOPED_TRACE(at);
            // The type before this failing computation. Earlier iterations may have replaced it or
            // appended entries to it.
            const ComPtr<IDDVariableType> held(variable(c.name)->type());
            // Entries from earlier iterations remain, so only entries after this count belong to
            // the current failure.
            const std::size_t before = typeOf(c.name)->enumEntries().size();
            const auto [result, calls] = computeFailingAt(c.name, at);
            ASSERT_EQ(result, E_FAIL);
            ASSERT_EQ(calls, at);
            const auto* type = typeOf(c.name);
            if (!arithmetic) {
                ASSERT_EQ(variable(c.name)->type(), held.get());
                std::vector<LONG> added, expected;
                // The entries this failure added must equal the AddEnumValue calls before the
                // failing call. A failing AddEnumValue adds nothing.
                for (std::size_t k = before; k < type->enumEntries().size(); ++k)
                    added.push_back(type->enumEntries()[k].value);
                for (const auto& [line, value] : adds)
                    if (line < at) expected.push_back(value);
                EXPECT_EQ(added, expected);
            } else if (at <= installed) {
                EXPECT_EQ(variable(c.name)->type(), held.get());
            } else {
                // The new type keeps only the defaults written before the failing call. It has no
                // size, because code 0 writes none, and no range at all.
                EXPECT_NE(variable(c.name)->type(), held.get());
                EXPECT_EQ(type->displayFormat().has_value(), at > displayDefault);
                EXPECT_EQ(type->arithmeticFlag().has_value(), at > arithmeticFlag);
                EXPECT_FALSE(type->size().has_value());
                EXPECT_TRUE(type->minValues().empty() && type->maxValues().empty());
            }
        }
    }
}

// --- host-side values -----------------------------------------------------------------------------------------

// Empty label and help are written over what the host held; snr_red writes no help; dd_revision is an
// Integer without help; the verification copies are read-only Floats; the calibration number is text.
TEST_F(IoLimitsMapping, HostSideValues) {
    // Marker texts on three variables show which of them get their label and help written.
    for (const char* name : {"pv_upper_range_value_local", "snr_red", "dd_revision"}) presetTexts(name);
    presetHandling("coil_induct_value_local_hh", false, true);

    Expected working;
    // Empty label and help are written, not skipped. The second put_DisplayFormat replaces %G with
    // .2f, while the edit format stays %G.
    working.label("").help("").classes({12}).arithmetic(0).type(R"(put_DisplayFormat(".2f"))");
    EXPECT_EQ(trace("pv_upper_range_value_local"), working.lines);
    EXPECT_EQ(variable("pv_upper_range_value_local")->label(), u"");
    EXPECT_EQ(variable("pv_upper_range_value_local")->help(), u"");

    Expected snr;
    // No help call, so the marker help remains.
    snr.label("|en zz|SNR Limit").classes({12}).arithmetic(0).type(R"(put_DisplayFormat(".2f"))");
    EXPECT_EQ(trace("snr_red"), snr.lines);
    EXPECT_EQ(variable("snr_red")->help(), u"held help");

    Expected revision;
    // An Integer, code 2, gets a size of 1 from arithmetic(). Only the display format is replaced.
    revision.label("|en|DD Revision").classes({12}).arithmetic(2).type(R"(put_DisplayFormat("2d"))");
    EXPECT_EQ(trace("dd_revision"), revision.lines);
    EXPECT_EQ(variable("dd_revision")->help(), u"held help");
    EXPECT_EQ(typeOf("dd_revision")->editFormat(), u"%G");

    Expected reading;
    // The preset Write is cleared and Read alone is set, so this variable ends read-only.
    reading.label("|en|Meas Coil Induct")
        .help("|en|Displays the value of the sensor signature measured during the Z9K3i Calibration Verification "
              "Test.")
        .classes({12})
        .resetHandling()
        .set(1)
        .arithmetic(0)
        .type(R"(put_DisplayFormat("7.1f"))");
    EXPECT_EQ(trace("coil_induct_value_local_hh"), reading.lines);
    EXPECT_TRUE(variable("coil_induct_value_local_hh")->readable());
    EXPECT_FALSE(variable("coil_induct_value_local_hh")->writable());

    Expected calibration;
    // Code 7 and size 16 are written into the held type with no new type object and no format
    // defaults.
    calibration.label("|en|Calibration Number")
        .help("Sensor Calibration Number- This number is uniquely associated with the sensor, and is used to "
              "compensate for gain and zero shifts associated with the specific sensor. The calibration number is "
              "calculated at the factory and is stamped on the sensor.")
        .classes({12})
        .code(7)
        .size(16);
    EXPECT_EQ(trace("local_flow_tube_calibration_number"), calibration.lines);
}

// Only the wizard's two extra values carry a help.
TEST_F(IoLimitsMapping, BurstModeCopyOffersFourValues) {
    // Only entries 2 and 3 carry a non-empty help.
    Expected x;
    x.label("Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do")
        .help("Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field "
              "Device will generate HART messages on the Link without individual requests from the Host.|fr|S?lection "
              "de mode rafale- S?lection du mode rafale. Si le mode rafale est activ?, l'instrument transmettra sur "
              "la liaison des messages HART sans y ?tre invit? par l'h?te.|de|Burst-Betriebsart- aktiviert die "
              "Burst-Betriebsart. Bei aktivierter Burst-Betriebsart sendet das Feldger?t HART Informationen aus, ohne "
              "Anforderung vom Abfragemedium.|kt|ba-sutomo-do senntaku - ba-sutomo-do kinouno senntakumo-dodesu. "
              "ba-sutowosenntakusitabaai rinnkusaretahosutoga youkyuusinakutemo fwi-rudodebaisuha .b.HART.e.no "
              "meltuse-ziwo sousinnsimasu.")
        .classes({12})
        .enumeration(3)
        .entry(0, "|en|Disable")
        .entry(1, "|en|Enable")
        .entry(2, "Wireless HART Enabled", "Enabled on WirelessHART device connection only")
        .entry(3, "Both Wired and WirelessHart Enabled", "Enabled on both Wired and WirelessHART connections");
    EXPECT_EQ(trace("burst_mode_select_method_local"), x.lines);
}

// The three wizard copies make the same calls: the empty label over the held one, no help, 1 to 17.
TEST_F(IoLimitsMapping, SelectionCopiesOfferDeviceVariablesOneToSeventeen) {
    const char* const descriptions[] = {"|en|Pulse Output",
                                        "|en|Gross Total",
                                        "|en|Net Total",
                                        "|en|Reverse",
                                        "|en|Electronics Temperature",
                                        "|en|Line Noise Value",
                                        "|en|5 Hz Signal/Noise Value",
                                        "37 Hz Signal/Noise Value",
                                        "|en|Signal Power",
                                        "|en|Empty Pipe Value",
                                        "|en|Transmitter Velocity Deviation",
                                        "|en|Electrode Coating Value",
                                        "|en|Electrode Resistance",
                                        "|en|Coil Resistance",
                                        "|en|Coil Signature",
                                        "|en|Coil Signature Deviation",
                                        "|en|mA Deviation"};
    Expected x;
    // Label "" is written, but no help call is made, so the marker help stays.
    x.label("").classes({12}).enumeration(17);
    long value = 0;
    // Values 1 to 17, taken from position in the list.
    for (const char* d : descriptions) x.entry(++value, d);
    // The same expected lines fit all three because each trace numbers its objects from #1.
    for (const char* name : {"secondVariables_local", "thirdVariables_local", "fourthVariables_local"}) {
        SCOPED_TRACE(name);
        presetTexts(name);
        EXPECT_EQ(trace(name), x.lines);
        EXPECT_EQ(variable(name)->label(), u"");
        EXPECT_EQ(variable(name)->help(), u"held help");
    }
}

// --- local flow units ------------------------------------------------------------------------------------------

struct Unit {
    // The code written as the entry's value.
    long value;
    const char* own;  // null: borrowed from units_code
};
// 46 codes. Eight have their own text (244, 243, 242, 241, 248, 18, 240, 77) and the other 38
// borrow from units_code, in this order.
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

// A generated text per code; unitText(135) gives "u135|fr|f135|de|d135|kt|.b.k135.e.". A copied
// description can therefore be checked against its code.
std::string unitText(long code) {
    const std::string c = n(code);
    return "u" + c + "|fr|f" + c + "|de|d" + c + "|kt|.b.k" + c + ".e.";
}

class LocalFlowUnits : public IoLimitsMapping {
protected:
    // units_code with every code of the list but `missing`; 18 and 77 too, which the list describes itself.
    void seedUnits(long missing = -1) {
        // Codes with their own text are seeded too, but the computation never looks them up.
        std::vector<std::pair<LONG, std::u16string>> rows;
        for (const Unit& u : kFlowUnits)
            if (u.value != missing) rows.emplace_back(u.value, wide(unitText(u.value)));
        seedTable("units_code", rows);
    }
};

// Label, classes, then help; 46 entries in list order, 38 of them each resolving units_code afresh.
TEST_F(LocalFlowUnits, BorrowsThirtyEightTextsAfterLabelClassesAndHelp) {
    seedUnits();
    presetHandling("local_flow_units", false, true);
    Expected x;
    // Help comes after classes here, unlike the other variables, where help precedes classes.
    x.label("|en|Flow Units").classes({12}).help(kFlowUnitsHelp).enumeration(253);
    for (const Unit& u : kFlowUnits)
        if (u.own)
            x.entry(u.value, u.own);
        else
            x.borrowedEntry(u.value, unitText(u.value));
    EXPECT_EQ(trace("local_flow_units"), x.lines);
    // One reference per borrowed entry: 46 minus 8 own entries.
    EXPECT_EQ(x.references, 38);
    EXPECT_FALSE(variable("local_flow_units")->readable());
    EXPECT_TRUE(variable("local_flow_units")->writable());
}

// An entry keeps the text it copied; the next computation appends entries with the table's new text.
TEST_F(LocalFlowUnits, EntriesKeepTheTextTheyCopied) {
    seedUnits();
    compute({"local_flow_units"});
    // Changes the table's text for code 135 after the first computation has copied it.
    auto* row = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("units_code")->findEnumValue(135));
    ASSERT_NE(row, nullptr);
    row->set(135, u"changed");
    compute({"local_flow_units"});
    const auto& entries = typeOf("local_flow_units")->enumEntries();
    // The second computation appends 46 new entries to the 46 already held, giving 92.
    ASSERT_EQ(entries.size(), 92u);
    auto text = [&](std::size_t i) {
        return hostlib::hostCast<hostlib::DDEnumValue>(entries[i].entry.get())->description();
    };
    // Code 135 is the fifth code in the list, so it sits at position 4 in each half.
    EXPECT_EQ(entries[4].value, 135);
    EXPECT_EQ(text(4), wide(unitText(135)));
    EXPECT_EQ(entries[46 + 4].value, 135);
    EXPECT_EQ(text(46 + 4), u"changed");
}

// Without code 135, the first borrowed one, the computation ends after the four own texts before it.
TEST_F(LocalFlowUnits, MissingFirstBorrowedCodeEndsAfterFourEntries) {
    // All other codes are seeded, so the lookup fails first at 135.
    seedUnits(135);
    HRESULT result = S_OK;
    const Lines lines = trace("local_flow_units", DDItemKind_Variable, &result);
    EXPECT_TRUE(FAILED(result));
    ASSERT_FALSE(lines.empty());
    // The last call made is the lookup that finds no entry.
    EXPECT_EQ(lines.back(), "DDVariableType#2.get_EnumValue(I4:135) -> Nothing");
    const auto* v = variable("local_flow_units");
    EXPECT_TRUE(v->label() && v->help());
    // The limit and the four entries before 135 stay written.
    EXPECT_EQ(typeOf("local_flow_units")->enumValueLimit(), 253);
    EXPECT_EQ(valuesOf(typeOf("local_flow_units")), (std::vector<LONG>{244, 243, 242, 241}));
}

// --- every variable, as its description gives it ---------------------------------------------------------------

// What a trace says about the variable's own objects: classes and handling in call order, type code,
// size, limit, entries or index values added, the items it names, and the range written.
struct Summary {
    std::vector<int> classes;
    std::string handling;  // "R", "W", "RW", or "" without a handling call
    // -1 means no such call was seen.
    int code = -1, size = -1;
    long limit = -1;
    int entries = 0;
    // Collected from every Init line, so it holds array, warning and borrowed-text references
    // alike.
    std::vector<std::string> named;  // "name:kind", in call order
    bool ranged = false;             // a MinValue or MaxValue written
    // Defaulted equality compares every field. A table row that leaves out trailing fields expects
    // their defaults, meaning no limit, no entries and no names.
    bool operator==(const Summary&) const = default;
};

// Printed by the test framework when a comparison fails, so the difference is readable.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << "classes";
    for (int c : s.classes) os << ' ' << c;
    os << "; handling '" << s.handling << "'; code " << s.code << " size " << s.size << "; limit " << s.limit
       << "; entries " << s.entries << "; named";
    for (const auto& r : s.named) os << ' ' << r;
    return os << (s.ranged ? "; ranged" : "");
}

// Each line is tested against the patterns in order and counted under the first match only. All
// except init must match the whole line. Cleared class flags are ignored, and both AddEnumValue
// and index-list Add lines count as entries.
Summary summarise(const Lines& lines) {
    static const std::regex classFlag(R"(DDClassSet#1\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        handlingFlag(R"(DDVariable#1\.put_Handling\(I4:(\d), BOOL:(-1|0)\))"),
        typeCode(R"(DDVariableType#1\.put_TypeCode\(I4:(\d+)\))"), size(R"(DDVariableType#1\.put_Size\(I2:(\d+)\))"),
        limit(R"(DDVariableType#1\.put_EnumValueLimit\(I4:(\d+)\))"),
        entry(R"((DDVariableType#1\.AddEnumValue|DDIndexList#1\.Add)\(.*\))"),
        init(R"re(\.Init\("([^"]*)", I4:(\d)\))re"),
        ranged(R"(DDVariableType#1\.put_(Min|Max)Value\(.*)");
    Summary s;
    bool handled = false;
    std::smatch m;
    for (const auto& line : lines) {
        if (std::regex_match(line, m, classFlag))
            s.classes.push_back(std::stoi(m[1]));
        else if (std::regex_match(line, m, handlingFlag)) {
            // Any handling call marks the variable as handled, but only calls that set a flag add
            // a letter. The letters follow call order, so set(1).set(0) gives "RW" and set(0)
            // alone gives "W".
            handled = true;
            if (m[2] == "-1") s.handling += m[1] == "1" ? "R" : "W";
        } else if (std::regex_match(line, m, typeCode))
            s.code = std::stoi(m[1]);
        else if (std::regex_match(line, m, size))
            s.size = std::stoi(m[1]);
        else if (std::regex_match(line, m, limit))
            s.limit = std::stol(m[1]);
        else if (std::regex_match(line, entry))
            ++s.entries;
        else if (std::regex_search(line, m, init))
            s.named.push_back(m[1].str() + ":" + m[2].str());
        else if (std::regex_match(line, ranged))
            s.ranged = true;
    }
    // A trace that clears the flags without setting either gives "-", which differs from "" (no
    // handling call at all).
    if (handled && s.handling.empty()) s.handling = "-";  // cleared without a flag set
    return s;
}

// count copies of one name, for rows that resolve the same item repeatedly. times(38, ...) covers
// the borrowed units.
std::vector<std::string> times(int count, const std::string& named) { return std::vector<std::string>(count, named); }

// A null expectation becomes "(none)", matching what shown gives for a missing value.
std::u16string u16(const char* s) { return s ? std::u16string(s, s + std::strlen(s)) : u"(none)"; }
std::u16string shown(const std::optional<std::u16string>& s) { return s ? *s : u"(none)"; }

TEST_F(IoLimitsMapping, EveryVariableFollowsItsDescription) {
    // 18 and 17 elements give the index variables their 18 and 17 entries in the table.
    seedArray("deviceVariables", range(0, 17));
    seedArray("tertiaryVariables", range(1, 17));
    // Computed before the table's traces, which read from both.
    compute({"units_code", "dio_ctrl_1"});

    const std::vector<std::string> deviceArray{"deviceVariables:8"}, tertiaryArray{"tertiaryVariables:8"};
    const std::vector<std::string> deviceWarned{"deviceVariables:8", "warning_message:4"},
        tertiaryWarned{"tertiaryVariables:8", "warning_message:4"};
    const std::vector<std::string> direction{"dio_ctrl_1:0"};
    const char* const temperature = "|en zz|Electronics Temp Limits";
    // A Summary row lists classes, handling, code, size, limit, entries and names in that order.
    // For example, {{12}, "", 6, 1, -1, 18, deviceArray} means class 12, no handling call, index
    // code with size 1, no limit, 18 index adds and one array reference.
    const struct {
        const char* name;
        const char* label;
        Summary expected;
        const char* display = nullptr;  // formats of an arithmetic type
        const char* edit = nullptr;
    } cases[] = {
        {"device_variable_code", "Device Variable", {{12}, "", 6, 1, -1, 18, deviceArray}},
        {"primary_variable_code", "|en|Primary Variable", {{7}, "", 6, 1, -1, 18, deviceWarned}},
        {"secondary_variable_code", "|en|Secondary Variable", {{7}, "", 6, 1, -1, 17, tertiaryWarned}},
        {"tertiary_variable_code", "|en|Third Variable", {{7}, "", 6, 1, -1, 17, tertiaryWarned}},
        {"quaternary_variable_code", "|en|Fourth Variable", {{7}, "", 6, 1, -1, 17, tertiaryWarned}},
        {"eeprom_select", "EEPROM select|fr|S?lection EEPROM|de|EEPROM gew?hlt|kt|.b.EEPROM .e.senntaku",
         {{12}, "", 4, 1, 1, 2}},
        {"burst_command_number", "|en|Burst Option", {{7}, "W", 4, 1, 110, 4}},
        {"dio_ctrl_1", "|en|Direction", {{8}, "RW", 4, 1, 251, 3}},
        {"dio_input_option_1", "|en|Discrete Input 1 Mode", {{8}, "R", 4, 1, 251, 3, direction}},
        {"dio_output_option_1", "|en|Discrete Output 1 Mode", {{8}, "R", 4, 1, 251, 9, direction}},
        {"dio_ctrl_2", "|en|Mode", {{8}, "RW", 4, 1, 2, 1}},
        {"dio_input_option_2", "|en|DIO 2 Input Opt.", {{8}, "RW", 4, 1, 0, 1}},
        {"dio_output_option_2", "|en|Mode", {{8}, "RW", 4, 1, 251, 9}},
        {"flow_lim_1_ctrl", "|en|Flow Limit 1 Status Alert", {{0}, "RW", 4, 1, 1, 2}},
        {"flow_lim_1_mode", "|en|Limit 1 Control", {{0}, "RW", 4, 1, 3, 4}},
        {"flow_lim_1_lo", "|en|Low Limit 1", {{0}, "RW", 0}, "%G", "%G"},
        {"flow_lim_1_hi", "|en|High Limit 1", {{0}, "RW", 0}, "%G", "%G"},
        {"flow_lim_2_ctrl", "|en|Flow Limit 2 Status Alert", {{0}, "RW", 4, 1, 1, 2}},
        {"flow_lim_2_mode", "|en|Limit 2 Control", {{0}, "RW", 4, 1, 3, 4}},
        {"flow_lim_2_lo", "|en|Low Limit 2", {{0}, "RW", 0}, "%G", "%G"},
        {"flow_lim_2_hi", "|en|High Limit 2", {{0}, "RW", 0}, "%G", "%G"},
        {"flow_lim_hysteresis", "|en|Flow Hysteresis", {{0}, "RW", 0}, "%G", "%G"},
        {"tot_lim_hysteresis", "|en|Totalizer Hysteresis", {{0}, "RW", 0}, "%G", "%G"},
        {"tot_lim_1_ctrl", "|en|Totalizer Limit Status Alert", {{0}, "RW", 4, 1, 1, 2}},
        {"tot_lim_1_mode", "|en|Limit Control", {{0}, "RW", 4, 1, 3, 4}},
        {"tot_lim_1_lo", "|en|Low Limit", {{0}, "RW", 0}, "%G", "%G"},
        {"tot_lim_1_hi", "|en|High Limit", {{0}, "RW", 0}, "%G", "%G"},
        {"pv_upper_range_value_local", "", {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone1_local", temperature, {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone_local", temperature, {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone2_local", "", {{12}, "", 0}, ".2f", "%G"},
        {"empty_pipe_local", "", {{12}, "", 0}, ".2f", "%G"},
        {"pulse_gray_value_local", "", {{12}, "", 0}, ".2f", "%G"},
        {"analog_local", "", {{12}, "", 0}, ".2f", "%G"},
        {"snr_red", "|en zz|SNR Limit", {{12}, "", 0}, ".2f", "%G"},
        {"snr_green", "", {{12}, "", 0}, ".2f", "%G"},
        {"line_noise_green", "|en zz|Line Noise Limit", {{12}, "", 0}, ".2f", "%G"},
        {"line_noise_red", "", {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone1_f", temperature, {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone_f", temperature, {{12}, "", 0}, ".2f", "%G"},
        {"temperature_zone2_f", "", {{12}, "", 0}, ".2f", "%G"},
        {"dd_revision", "|en|DD Revision", {{12}, "", 2, 1}, "2d", "%G"},
        {"signal_processing_status_local", "|en|DSP Control", {{12}, "", 4, 1, 1, 2}},
        {"reverse_flow_mode_local", "|en|Reverse Flow Mode", {{12}, "", 4, 1, 1, 2}},
        {"burst_mode_select_method_local", "Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do",
         {{12}, "", 4, 1, 3, 4}},
        {"secondVariables_local", "", {{12}, "", 4, 1, 17, 17}},
        {"thirdVariables_local", "", {{12}, "", 4, 1, 17, 17}},
        {"fourthVariables_local", "", {{12}, "", 4, 1, 17, 17}},
        {"local_flow_units", "|en|Flow Units", {{12}, "", 4, 1, 253, 46, times(38, "units_code:0")}},
        {"local_coil_drive_frequency", "|en|Coil Drive Frequency", {{12}, "", 4, 1, 1, 2}},
        {"local_flow_tube_calibration_number", "|en|Calibration Number", {{12}, "", 7, 16}},
        {"coil_resist_value_local_hh", "|en|Meas Coil Resist", {{12}, "R", 0}, "7.1f", "%G"},
        {"coil_induct_value_local_hh", "|en|Meas Coil Induct", {{12}, "R", 0}, "7.1f", "%G"},
        {"elect_resist_value_local_hh", "|en|Meas Elect Resist", {{12}, "R", 0}, "7.1f", "%G"},
    };
    // Guards the row count, so adding or dropping a variable must be done on purpose.
    static_assert(std::size(cases) == 54);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each variable is computed here through its own trace, in row order.
        EXPECT_EQ(summarise(trace(c.name)), c.expected);
        EXPECT_EQ(shown(variable(c.name)->label()), u16(c.label));
        const auto* type = typeOf(c.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(shown(type->displayFormat()), u16(c.display));
        EXPECT_EQ(shown(type->editFormat()), u16(c.edit));
        // Only rows with a display format are arithmetic types, and only those are expected to
        // hold an I2 scaling factor.
        if (c.display) {
            EXPECT_EQ(type->scalingFactor().raw().vt, VT_I2);
        }
    }
}

}  // namespace
