// Host-call traces of the universal variables, one variable of each form; what a second computation
// leaves; and where a computation stops when a code table or an item array lets it down.
#include <cstring>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/variables/calls.h"
#include "tests/variables/fixture.h"
#include "variables/device_codes.h"

namespace {
using ddtest::Lines;
using ddtest::failingAt;
using namespace ddtest::calls;

// Fixture for the universal variables; its one helper runs a computation with a fault injected at
// a chosen host call and reports how many calls were made.
class UniversalVariables : public ddtest::PackageFixture {
protected:
    // Computes with host call n failing (E_FAIL); returns the result and the calls made.
    std::pair<HRESULT, std::uint64_t> computeFailingAt(std::string_view name, std::uint64_t n) {
        auto& in = hostlib::Instruments::get();
        // The count restarts here so that n is counted from this computation's first host call,
        // not from anything the fixture did before.
        in.resetCalls();
        in.failAt(n, E_FAIL);
        const HRESULT hr = host().compute(name, DDItemKind_Variable);
        // Faults are cleared before the count is read, so that later computations in the same test
        // run without the injected failure.
        in.clearFaults();
        // Taken before the reset that follows; EveryFailingCallEndsTheProcedureThere compares it
        // with n to prove that no call follows the failing one.
        const auto calls = in.calls();
        in.resetCalls();
        return {hr, calls};
    }
};

using ddtest::operator+;

// Text arguments: a whole text, or one given by its English segment, which the "|fr|" segment and the
// others follow ("..." ends an expected line whose rest is free).
std::string text(const std::string& s) { return q(s) + ")"; }
// The result has no closing quote or parenthesis, so matched accepts any tail:
// startsWith("Linear") gives "\"Linear|fr|...", which matches a line such as
// put_Help("Linear|fr|Lin…|de|…").
std::string startsWith(const std::string& english) { return "\"" + english + "|fr|..."; }

// Turns each actual line that fits a "..." expectation into that expectation, so an EXPECT_EQ of
// the result with the expectation compares equal line by line; lines that do not fit, and any
// surplus in either list, stay as they are, so the failure message still shows the real
// difference.
Lines matched(Lines actual, const Lines& expected) {
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        const std::string& e = expected[i];
        // The size check keeps a bare "..." from matching every line. For expected
        // `X.put_Help("Abc|fr|...` the prefix `X.put_Help("Abc|fr|` is taken; an actual
        // `X.put_Help("Abc|fr|Def")` starts with it and is replaced.
        if (e.size() > 3 && e.ends_with("...") && actual[i].starts_with(e.substr(0, e.size() - 3))) actual[i] = e;
    }
    // Returned by value: the caller's trace is never changed, only this copy.
    return actual;
}

// The argument brings its own ending, ")" from text or "..." from startsWith, so nothing is
// appended here; the same holds for help below.
Lines label(const std::string& arg) { return {V + ".put_Label(" + arg}; }
Lines help(const std::string& arg) { return {V + ".put_Help(" + arg}; }

// Names of entry objects as the renumbered trace shows them; bitValue below does the same for bit
// entries.
std::string enumValue(int i) { return "DDEnumValue#" + n(i); }
std::string bitValue(int i) { return "DDBitEnumValue#" + n(i); }

// The borrowing steps with reference r: the table resolves to DDVariable#2, whose entry `lent` for
// the value lends its description.
Lines borrow(int r, const std::string& table, long value, const std::string& lent, const std::string& description) {
    // Each borrowing makes its own reference object with number r. The table name is given with
    // kind I4:0, the kind under which ResolvedObjectOfTheWrongKindIsATypeMismatch registers its
    // foreign table. The resolved table is DDVariable#2 with type DDVariableType#2, and the entry
    // asked for is looked up by the borrower's own value.
    const std::string ref = "DDItemReference#" + n(r);
    return {"new " + ref,
            ref + ".Init(" + q(table) + ", I4:0)",
            "DDKernel#1.ResolveVariable(" + ref + ") -> DDVariable#2",
            "DDVariable#2.get_Item() -> DDVariable#2",
            "DDVariable#2.get_Variable() -> DDVariable#2",
            "DDVariable#2.get_Type() -> DDVariableType#2",
            "DDVariableType#2.get_EnumValue(I4:" + n(value) + ") -> " + lent,
            lent + ".get_Description() -> " + q(description)};
}

// A borrowed enumeration entry: create it, give it its value, borrow the description, write that
// description and an empty help, then add it to the type. The entry numbers alternate between
// created and lent entries, which is why transferFunction passes 1 and 2, then 3 and 4.
Lines borrowedEntry(int i, int r, const std::string& table, long value, int lent, const std::string& description) {
    const std::string e = enumValue(i);
    return Lines{"new " + e, e + ".put_Value(I4:" + n(value) + ")"} +
           borrow(r, table, value, enumValue(lent), description) +
           Lines{e + ".put_Description(" + q(description) + ")", e + R"(.put_Help(""))"} +
           onType("AddEnumValue(I4:" + n(value) + ", " + e + ")");
}

// A bit entry is created and given its mask first; in deviceFlags the borrowing steps come between
// this and bitTexts.
Lines bitStart(int i, long mask) { return {"new " + bitValue(i), bitValue(i) + ".put_Value(I4:" + n(mask) + ")"}; }
// The description must already be in argument form, from text or startsWith; the help is always
// empty, and Actions and ClassSet are set to Nothing.
Lines bitTexts(int i, const std::string& description) {
    const std::string b = bitValue(i);
    return {b + ".put_Description(" + description, b + R"(.put_Help(""))", b + ".putref_Actions(Nothing)",
            b + ".putref_ClassSet(Nothing)"};
}
// The last step of every bit entry: it is added to the type with its mask.
Lines bitAdded(int i, long mask) { return onType("AddBitEnumValue(I4:" + n(mask) + ", " + bitValue(i) + ")"); }

// An output class as deviceStatus writes it: its kind, then flag 0 from manual and flag 1 from
// bad.
struct Output {
    int kind;
    bool manual, bad;
};
// True is written as -1, the VARIANT_BOOL form, and false as 0.
std::string boolean(bool b) { return b ? "BOOL:-1" : "BOOL:0"; }

// A status class set i with its output class list, the status classes and at most one output class i.
Lines statusPart(int i, const std::vector<int>& classes, std::optional<Output> out) {
    // Every object of bit i carries the number i, so bit 3 uses DDStatusClassSet#3,
    // DDOutputClassList#3 and, when it has one, DDOutputClass#3.
    const std::string b = bitValue(i), s = "DDStatusClassSet#" + n(i), l = "DDOutputClassList#" + n(i);
    // The status class set and the empty output class list are always attached first, even when
    // the bit has no classes and no output.
    Lines lines{"new " + s, b + ".putref_StatusClasses(" + s + ")", "new " + l, b + ".get_StatusClasses() -> " + s,
                s + ".putref_OutputClasses(" + l + ")"};
    // Before each flag the set is fetched again from the bit. With classes {5, 15} this adds two
    // fetch-and-flag pairs, four lines after the first five.
    for (int c : classes)
        lines = lines + Lines{b + ".get_StatusClasses() -> " + s, s + ".put_Flag(I4:" + n(c) + ", BOOL:-1)"};
    // Only the first four device_status bits have an output; for them the output class is built in
    // full and then added to the list, fetched again through the bit.
    if (out) {
        const std::string o = "DDOutputClass#" + n(i);
        lines = lines + Lines{"new " + o,
                              o + ".put_Kind(I4:" + n(out->kind) + ")",
                              o + ".put_Flag(I4:0, " + boolean(out->manual) + ")",
                              o + ".put_Flag(I4:1, " + boolean(out->bad) + ")",
                              b + ".get_StatusClasses() -> " + s,
                              s + ".get_OutputClasses() -> " + l,
                              l + ".Add(" + o + ")"};
    }
    return lines;
}

// Position (1-based) of the k-th line that contains `needle`.
std::size_t lineOf(const Lines& lines, const std::string& needle, int k = 1) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos && --k == 0) return i + 1;
    // On no match the test fails, and the full size is returned, so a resize keeps the whole
    // expectation.
    ADD_FAILURE() << "no line with " << needle;
    return lines.size();
}

// Works for both enumeration and bit entries; the values come back in the order the entries were
// added.
template <class E>
std::vector<LONG> valuesOf(const std::vector<hostlib::DDVariableType::Entry<E>>& entries) {
    std::vector<LONG> values;
    for (const auto& e : entries) values.push_back(e.value);
    return values;
}

// A list that is not the host's own index list (hostCast gives null) yields an empty vector; a
// value that is not VT_I2 is shown as -1, so it cannot pass for a real index.
std::vector<LONG> indexesOf(IDDIndexList* list) {
    std::vector<LONG> values;
    if (auto* l = hostlib::hostCast<hostlib::DDIndexList>(list))
        for (const Variant& v : l->values()) values.push_back(v.raw().vt == VT_I2 ? v.raw().iVal : -1);
    return values;
}

// --- the texts the variables carry, as the description quotes them ------------------------------

const std::string kAlarmHelp =
    "Analog Output Alarm Type- Defines how the Analog Output will respond when the Field Device detects that the "
    "Analog Output may not be tracking the associated Field Device Variable. NOTE- The Digital Value "
    "representation may not be determinate.|fr|Type d'alarme de sortie analogique- D?finit la fa?on dont se "
    "comporte la sortie analogique quand l'instrument d?tecte qu'il n'est pas certain que la sortie analogique "
    "suive la variable d'instrument correspondante. NOTA- La repr?sentation num?rique peut ?tre "
    "ind?termin?e.|de|Analogausgang Alarmart- bestimmt das Verhalten des Analogausgangs, wenn das Feldger?t "
    "feststellt, da? der Analogausgang m?glicherweise nicht mehr in Uebereinstimmung mit der Variablen des "
    "Feldger?ts ist. ANMERKUNG- Der digitale Wert kann unbestimmt sein.|kt|.b.AO .e.ara-mutaipu "
    "(anarogusyuturyoku ara-mutaipu) - anarogusyuturyokuga fwi-rudodebaisu bariaburuni tuizyuudekinaitokini "
    "anarogusyuturyokuwo dousuruka teigisimasu. .b.Note - .e.dezitaruti hyouziniha eikyousimasenn.";

// Compared whole through text() in deviceStatus, not by its English segment alone.
const std::string kDeviceStatusHelp =
    "Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field Device "
    "relating to: its hardware / the validity of a variable / its operating status / an internal process.|fr|Etat "
    "d'instrument- Donn?es indiquant que l'instrument a d?tect?, ? son niveau, une ou plusieurs conditions "
    "relatives ? son module ?lectronique / ? la validit? d'une variable / ? son ?tat de fonctionnement / ? un "
    "processus interne.|de|Status Feldger?t- Daten die anzeigen, da? das Feldger?t Zustandsver?nderungen "
    "festgestellt hat in Verbindung mit: seinen Bauteilen /die Zul?ssigkeit von Variablen /seiner Arbeitsweise "
    "/ein interner Proze?.|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / "
    "opere-thinngu sute-tasu / naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu.";

// Compared whole as the help of device_flags.
const std::string kDeviceFlagsHelp =
    "Field Device Flags- Describes special features of the Field Device that affect the Data Link Layer.|fr|Fanions "
    "d'instrument- D?crivent des particularit?s de l'instrument touchant ? la couche liaison de donn?es.|de|"
    "Ger?tekennzeichen- beschreibt spezielle Bauart des Feldger?tes, die die Daten?bertrag.schicht betrifft.";

// The descriptions lent by transfer_function_code for values 0 and 1;
// CodeTableLackingTheEntryEndsTheBorrower swaps kLinear for a plain text.
const std::string kLinear = "Linear|fr|Lin?aire|de|Linear|kt|rinia";
const std::string kSquareRoot = "Sq root|fr|Racine carr?e|de|Radiziert|kt|sukuwhea ru-to";

// --- expected traces --------------------------------------------------------------------------------

Lines loopAlarmCode() {
    // Handling comes before the type steps here. The own entries are written value 1, then value
    // 0, and this order is what SecondComputationAppendsTheEntriesAgain sees as {1, 0, 1, 0}.
    return label(text("|en|Alarm Direction")) + help(text(kAlarmHelp)) + classes({4}) + handling(Read) +
           typeCodeAndSize(4, 1) + onType("put_EnumValueLimit(I4:1)") + ownEntry(1, 1, "|en|Low") +
           ownEntry(2, 0, "|en|High");
}

Lines finalAssemblyNumber() {
    // No handling call appears anywhere in this trace, which is what lets
    // UnsignedWithoutHandlingKeepsTheHostsFlags see the flags it set beforehand.
    return label(text("|en|Final Assembly Number")) +
           help(startsWith("Final Assembly Number- Number that is used for identification purposes, and is "
                           "associated with the overall Field Device.")) +
           classes({8}) + typeCodeAndSize(3, 3) + arithmeticDefaults() + onType("put_MaxValue(I4:0, I4:16777215)") +
           onType(R"(put_EditFormat("8u"))");
}

Lines pollingAddress() {
    // Unlike loopAlarmCode, handling(Write) comes last, after the type and its range.
    return label(text("|en|Polling Address")) +
           help(startsWith("Polling Address- Address used by the Host to identify a Field Device, and changeable by "
                           "the User to control: the Multidrop Mode for Analog Output 1), and the Analog Output "
                           "Fixed Mode of Analog Output 1).")) +
           classes({7}) + typeCodeAndSize(3, 1) + arithmeticDefaults() + onType("put_MaxValue(I4:0, I2:15)") +
           handling(Write);
}

Lines transferFunction() {
    // Each of the two entries makes its own reference and resolution (references 1 and 2), so the
    // table is resolved once per entry, not once per variable.
    return label(text("Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu")) +
           help(startsWith("Transfer Function- Defines the transformation function that will be applied from the "
                           "Field Device Variable to the Analog Output, and Percent Range. The Transfer Function "
                           "does not affect the Digital Value representation.")) +
           classes({2}) + handling(Read) + typeCodeAndSize(4, 1) + onType("put_EnumValueLimit(I4:1)") +
           borrowedEntry(1, 1, "transfer_function_code", 0, 2, kLinear) +
           borrowedEntry(3, 2, "transfer_function_code", 1, 4, kSquareRoot);
}

Lines deviceStatus() {
    // One bit of device_status: its mask, its description in argument form, its status classes and
    // at most one output class.
    struct Bit {
        long mask;
        std::string description;
        std::vector<int> status;
        std::optional<Output> output;
    };
    const Bit bits[] = {
        {0x01,
         startsWith("Process applied to the primary variable is outside the operating limits of the field device"),
         {},
         Output{0, false, true}},
        {0x02,
         startsWith("Process applied to the non-primary variable is outside the operating limits of the field device"),
         {},
         Output{0, false, true}},
        {0x04,
         startsWith("Analog output 1 and its digital representation are outside the operating range limits, and not "
                    "responding to input"),
         {},
         Output{2, false, true}},
        {0x08,
         startsWith("Analog output 1 and its digital representation are in fixed mode, and not responsive to input "
                    "changes"),
         {},
         Output{2, true, false}},
        {0x10, startsWith("Field device has more status available"), {13}, std::nullopt},
        {0x20,
         startsWith("A reset or self test of the field device has occurred, or power has been removed and reapplied"),
         {5},
         std::nullopt},
        {0x40,
         text("A modification has been made to the configuration of the field device|fr|La configuration a "
              "chang?|de|Feldger?t Konfiguration wurde ver?ndert"),
         {5, 15},
         std::nullopt},
        {0x80, startsWith("Field device has malfunctioned due to a hardware error or failure"), {13}, std::nullopt},
    };
    // The header ends with the bit limit 128, the highest mask in the table above.
    Lines lines = label(text("Device status")) + help(text(kDeviceStatusHelp)) + classes({7, 9, 10}) + handling(Read) +
                  typeCodeAndSize(5, 1) + onType("put_BitValueLimit(I4:128)");
    int i = 0;
    // i counts from 1, so it matches the numbering of bit entries and of their status objects in
    // the trace.
    for (const Bit& b : bits) {
        ++i;
        lines = lines + bitStart(i, b.mask) + bitTexts(i, b.description) + statusPart(i, b.status, b.output) +
                bitAdded(i, b.mask);
    }
    return lines;
}

Lines deviceFlags() {
    // The masks asked of flag_assignment; 0x10 and 0x20 are not among them, so only six bits are
    // added.
    const std::pair<long, std::string> lent[] = {
        {0x01, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorenger?t|kt|marutisennsa- debaisu"},
        {0x02,
         "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung "
         "ben?t.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"},
        {0x04, "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"},
        {0x08, "IEEE 802.15.4 2.4GHz DSSS with O-QPSK Modulation"},
        {0x40, "PSK capable device"},
        {0x80, "PSK w/ Loop current disabled"},
    };
    // The header has the same order as device_status: label, help, classes, handling, type code
    // and size, then the limit 128.
    Lines lines = label(text("Dev flags|fr|Fanions instrument|de|Ger?tekennzeichen|kt|debaisu sirusi")) +
                  help(text(kDeviceFlagsHelp)) + classes({8}) + handling(Read) + typeCodeAndSize(5, 1) +
                  onType("put_BitValueLimit(I4:128)");
    int i = 0;
    for (const auto& [mask, description] : lent) {
        ++i;
        // Reference i and lent entry i share a number with bit i. The borrowed text is passed
        // whole through text(), so the trace is compared exactly. In place of statusPart, each bit
        // gets a single putref_StatusClasses(Nothing).
        lines = lines + bitStart(i, mask) + borrow(i, "flag_assignment", mask, enumValue(i), description) +
                bitTexts(i, text(description)) + Lines{bitValue(i) + ".putref_StatusClasses(Nothing)"} +
                bitAdded(i, mask);
    }
    return lines;
}

// The index form over deviceVariables holding elements with these indexes.
Lines indexHead() {
    // The array is named with kind I4:8, unlike the I4:0 used for code tables, so summarise does
    // not count it as a resolved table. The resolution is the last line, which the failure tests
    // replace.
    return classes({12}) + typeCodeAndSize(6, 1) +
           Lines{"new DDItemReference#1", R"(DDItemReference#1.Init("deviceVariables", I4:8))",
                 "DDKernel#1.ResolveItemArray(DDItemReference#1) -> DDItemArray#1"};
}
Lines deviceVariableCode(const std::vector<int>& indexes) {
    // After the resolution the type gets the array and a freshly made DDIndexList, then the
    // array's elements are enumerated one at a time.
    Lines lines =
        indexHead() +
        Lines{"DDItemArray#1.get_Item() -> DDItemArray#1", V + ".get_Type() -> DDVariableType#1",
              "DDItemArray#1.get_ItemArray() -> DDItemArray#1", "DDVariableType#1.putref_IndexedArray(DDItemArray#1)",
              V + ".get_Type() -> DDVariableType#1", "new DDIndexList#1",
              "DDVariableType#1.putref_IndexValues(DDIndexList#1)"} +
        onType("get_IndexedArray() -> DDItemArray#1") +
        Lines{"DDItemArray#1.get_Elements() -> DDElementList#1", "DDElementList#1.get__NewEnum() -> DDElementEnum#1"};
    int k = 0;
    // Each Next(1) that returns 1 is followed by reading that element's index and adding it to the
    // list. For {4, 0, 17} this gives Add(I2:4), Add(I2:0), Add(I2:17) and four Next calls in all.
    for (int index : indexes) {
        ++k;
        lines = lines + Lines{"DDElementEnum#1.Next(I4:1) -> I4:1"} + onType("get_IndexValues() -> DDIndexList#1") +
                Lines{"DDElement#" + n(k) + ".get_Index() -> I2:" + n(index), "DDIndexList#1.Add(I2:" + n(index) + ")"};
    }
    // The final Next returns 0 and ends the walk; it is the last host call of the procedure.
    return lines + Lines{"DDElementEnum#1.Next(I4:1) -> I4:0"};
}

// --- one variable of each form --------------------------------------------------------------------------

TEST_F(UniversalVariables, EnumerationAddsOwnEntriesInDescriptionOrder) {
    // Compared exactly: every text in this trace is given whole.
    EXPECT_EQ(trace("loop_alarm_code"), loopAlarmCode());
}

TEST_F(UniversalVariables, UnsignedWithoutHandlingKeepsTheHostsFlags) {
    // Flags written on the host before the computation, to see whether the computation keeps or
    // resets them.
    LONG write = DDHandling_Write;
    ASSERT_EQ(variable("final_assembly_number")->put_Handling(&write, VARIANT_TRUE), S_OK);

    const Lines expected = finalAssemblyNumber();
    // matched is needed because the help is given only by its English segment.
    EXPECT_EQ(matched(trace("final_assembly_number"), expected), expected);

    const auto* v = variable("final_assembly_number");
    // Still writable and not readable, because the trace has no handling call that would change
    // the flags set at 372.
    EXPECT_TRUE(v->writable());
    EXPECT_FALSE(v->readable());
    const auto* type = typeOf("final_assembly_number");
    EXPECT_EQ(type->editFormat(), u"8u");
    // The display format comes without a call in finalAssemblyNumber, while the edit format is the
    // "8u" written.
    EXPECT_EQ(type->displayFormat(), u"%G");
    // Only a maximum is written, so no minimum exists.
    EXPECT_TRUE(type->minValues().empty());
}

TEST_F(UniversalVariables, HandlingAfterTheTypeWritesWriteOnly) {
    const Lines expected = pollingAddress();
    EXPECT_EQ(matched(trace("polling_address"), expected), expected);
    // Write only: the single handling call sets Write, and Read stays unset.
    EXPECT_TRUE(variable("polling_address")->writable());
    EXPECT_FALSE(variable("polling_address")->readable());
}

TEST_F(UniversalVariables, BitsWithStatusAndOutputClasses) {
    const Lines expected = deviceStatus();
    EXPECT_EQ(matched(trace("device_status"), expected), expected);
}

TEST_F(UniversalVariables, BitsBorrowEveryDescriptionByMask) {
    // The table is computed first, because each borrowing step reads entries from its type.
    compute({"flag_assignment"});
    // Compared without matched: every borrowed text is given whole.
    EXPECT_EQ(trace("device_flags"), deviceFlags());
}

TEST_F(UniversalVariables, EnumerationBorrowsEachEntryWithItsOwnResolution) {
    compute({"transfer_function_code"});
    const Lines expected = transferFunction();
    EXPECT_EQ(matched(trace("transfer_function"), expected), expected);
}

TEST_F(UniversalVariables, IndexValuesFollowTheArrayWithAFreshListEachTime) {
    // Three elements with indexes 4, 0 and 17.
    seedArray("deviceVariables", {4, 0, 17});
    EXPECT_EQ(trace("device_variable_code_1"), deviceVariableCode({4, 0, 17}));
    // Held so that the list cannot be released and its address reused, which would make the later
    // inequality check meaningless.
    const ComPtr<IDDIndexList> first(typeOf("device_variable_code_1")->indexValues());

    seedArray("deviceVariables", {2, 5});
    // The trace numbering starts again at DDIndexList#1, yet the object is a new one, as the next
    // check shows.
    EXPECT_EQ(trace("device_variable_code_1"), deviceVariableCode({2, 5}));
    const auto* type = typeOf("device_variable_code_1");
    EXPECT_NE(type->indexValues(), first.get());
    // Only the new indexes: the new list replaces the first and does not add to it.
    EXPECT_EQ(indexesOf(type->indexValues()), (std::vector<LONG>{2, 5}));
    EXPECT_NE(type->indexedArray(), nullptr);
}

// --- a second computation ---------------------------------------------------------------------------------

TEST_F(UniversalVariables, SecondComputationAppendsTheEntriesAgain) {
    EXPECT_EQ(trace("loop_alarm_code"), loopAlarmCode());
    // The second trace is identical; nothing is cleared before the entries are added again.
    EXPECT_EQ(trace("loop_alarm_code"), loopAlarmCode());
    // Two entries per computation, appended in order: 1, 0, then 1, 0 again.
    EXPECT_EQ(valuesOf(typeOf("loop_alarm_code")->enumEntries()), (std::vector<LONG>{1, 0, 1, 0}));

    compute({"flag_assignment"});
    EXPECT_EQ(trace("device_flags"), deviceFlags());
    // Each of the six bits makes its own resolution, on the first computation and on every later
    // one.
    EXPECT_EQ(trace("device_flags"), deviceFlags()) << "the table is resolved again for every bit";
    // Six bits per computation, computed twice: 12 entries.
    EXPECT_EQ(typeOf("device_flags")->bitEntries().size(), 12u);
}

TEST_F(UniversalVariables, SecondComputationOfAFloatReplacesItsType) {
    const Lines expected =
        label(text("|en|Analog Output Value")) +
        help(text("Loop Current- loop current value as perceived by the device.")) + classes({4, 9}) +
        handling(Read | Write) + Lines{V + R"(.put_ConstantUnit("mA|kt|.b.mA.e."))"} +
        Lines{"new DDVariableType#1", V + ".putref_Type(DDVariableType#1)"} + onType("put_TypeCode(I4:0)") +
        arithmeticDefaults() + onType(R"(put_DisplayFormat(".3f"))") + onType(R"(put_EditFormat("8.3f"))");
    // Held, so that a released type's address cannot come back as the next one.
    const ComPtr<IDDVariableType> original(variable("loopCurrent")->type());
    EXPECT_EQ(trace("loopCurrent"), expected);
    const ComPtr<IDDVariableType> first(variable("loopCurrent")->type());
    EXPECT_EQ(trace("loopCurrent"), expected);

    // The first computation already replaced the type the variable started with.
    EXPECT_NE(first.get(), original.get());
    EXPECT_NE(variable("loopCurrent")->type(), first.get());
    const auto* type = typeOf("loopCurrent");
    EXPECT_EQ(type->typeCode(), DDVariableTypeCode_Float);
    // size() is empty because the Float trace has no put_Size call.
    EXPECT_FALSE(type->size().has_value()) << "a Float writes no size";
    EXPECT_EQ(type->editFormat(), u"8.3f");
}

// --- failures -------------------------------------------------------------------------------------------------

// A resolution of the code table that fails ends the borrower at that entry; the entries before it stay.
TEST_F(UniversalVariables, FailingTableResolutionEndsAtItsEntry) {
    // The table is computed once, before both cases.
    compute({"transfer_function_code"});
    const Lines full = transferFunction();
    struct Case {
        int resolution;
        std::vector<LONG> left;
    };
    // Failing the first resolution leaves no new entry; failing the second leaves the entry for
    // value 0, which was added before it.
    for (const Case& c : {Case{1, {}}, Case{2, {0}}}) {
        SCOPED_TRACE(c.resolution);
        // The n-th ResolveVariable line of the full trace is also the call number given to failAt.
        const std::size_t at = lineOf(full, "ResolveVariable", c.resolution);
        // Entries from the earlier case stay on the type, so only those added from this count
        // onward are compared.
        const LONG before = static_cast<LONG>(typeOf("transfer_function")->enumEntries().size());
        hostlib::Instruments::get().resetCalls();
        hostlib::Instruments::get().failAt(at, E_FAIL);
        HRESULT result = S_OK;
        const Lines lines = trace("transfer_function", DDItemKind_Variable, &result);
        hostlib::Instruments::get().clearFaults();
        // The expectation is built from the full trace and the failing position.
        const Lines expected = failingAt(full, at);
        EXPECT_EQ(matched(lines, expected), expected);
        EXPECT_EQ(result, E_FAIL);

        const std::vector<LONG> values = valuesOf(typeOf("transfer_function")->enumEntries());
        // Entries are appended, so the slice starting at before holds exactly what this
        // computation added.
        EXPECT_EQ(std::vector<LONG>(values.begin() + before, values.end()), c.left);
        // The limit is written before the first borrowing, so it survives either failure.
        EXPECT_EQ(typeOf("transfer_function")->enumValueLimit(), 1);
    }
}

// A table without the entry asked for hands back no entry: the borrower ends there, with no fallback text.
TEST_F(UniversalVariables, CodeTableLackingTheEntryEndsTheBorrower) {
    // The table now lends only value 0, with a plain text.
    seedTable("transfer_function_code", {{0, u"Linear"}});
    Lines expected = transferFunction();
    // The trace is cut after the lookup of value 1, which is where it stops.
    expected.resize(lineOf(expected, "get_EnumValue(I4:1)"));
    expected.back() = "DDVariableType#2.get_EnumValue(I4:1) -> Nothing";
    // Every occurrence of the full Linear text, both the lent description and the one written to
    // the entry, becomes the plain text the seeded table lends.
    for (auto& line : expected)
        if (line.find(q(kLinear)) != std::string::npos)
            line.replace(line.find(q(kLinear)), q(kLinear).size(), q("Linear"));
    HRESULT result = S_OK;
    EXPECT_EQ(matched(trace("transfer_function", DDItemKind_Variable, &result), expected), expected);
    EXPECT_EQ(result, E_OBJECT_NOT_SET);
    // The entry for value 0 was added before the lookup of value 1 failed.
    ASSERT_EQ(typeOf("transfer_function")->enumEntries().size(), 1u);
    EXPECT_EQ(hostlib::hostCast<hostlib::DDEnumValue>(typeOf("transfer_function")->enumEntries()[0].entry.get())
                  ->description(),
              u"Linear");

    // The table has only masks 1 and 2, so the third bit, mask 4, finds nothing.
    seedTable("flag_assignment", {{1, u"one"}, {2, u"two"}});
    result = S_OK;
    const Lines bits = trace("device_flags", DDItemKind_Variable, &result);
    EXPECT_EQ(result, E_OBJECT_NOT_SET);
    ASSERT_FALSE(bits.empty());
    EXPECT_EQ(bits.back(), "DDVariableType#2.get_EnumValue(I4:4) -> Nothing");
    const auto* v = variable("device_flags");
    // Label, help and Read handling come before the first bit, so all of them remain.
    EXPECT_TRUE(v->label() && v->help() && v->readable());
    EXPECT_EQ(typeOf("device_flags")->bitValueLimit(), 128);
    // The bits for masks 1 and 2 stay; mask 4 is not added.
    EXPECT_EQ(valuesOf(typeOf("device_flags")->bitEntries()), (std::vector<LONG>{1, 2}));
}

// On a host where the variable is the only registered item, its code table or item array resolves to
// nothing: the procedure ends there, with what it wrote before.
TEST_F(UniversalVariables, NameThatResolvesToNothingEndsTheProcedure) {
    Lines table = transferFunction();
    // The trace is cut at the first resolution, which in this host returns Nothing.
    table.resize(lineOf(table, "ResolveVariable"));
    table.back() = "DDKernel#1.ResolveVariable(DDItemReference#1) -> Nothing";
    Lines array = indexHead();
    // indexHead already ends with the array's resolution, so only its result is changed.
    array.back() = "DDKernel#1.ResolveItemArray(DDItemReference#1) -> Nothing";

    for (const auto& [name, expected] : {std::pair{u"transfer_function", table}, {u"device_variable_code_1", array}}) {
        SCOPED_TRACE(toUtf8(name));
        // A fresh host with the package loaded and only the one variable registered, so the name
        // of the table or array finds no object.
        hostlib::Host alone;
        ASSERT_EQ(alone.loadPackage(DD_PACKAGE_PATH), S_OK);
        const auto variable = ddtest::registerIn<hostlib::DDVariable>(alone, name, DDItemKind_Variable);

        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        // Tracing covers only the computation, not the loading and registering above.
        in.setTracing(true);
        const HRESULT result = alone.compute(toUtf8(name), DDItemKind_Variable);
        in.setTracing(false);
        EXPECT_EQ(result, E_OBJECT_NOT_SET);
        EXPECT_EQ(matched(ddtest::renumber(in.trace()), expected), expected);
        in.clearTrace();

        const auto* type = hostlib::hostCast<hostlib::DDVariableType>(variable->type());
        ASSERT_NE(type, nullptr);
        // The size was written before the resolution and stays. No entries, array or index list
        // were written after it.
        EXPECT_EQ(type->size(), 1);
        EXPECT_TRUE(type->enumEntries().empty());
        EXPECT_EQ(type->indexedArray(), nullptr);
        EXPECT_EQ(type->indexValues(), nullptr);
    }
}

// A code table or item array name that resolves to an object of another kind fails the interface
// query: a type mismatch, right after the resolution, with what was written before left in place.
TEST_F(UniversalVariables, ResolvedObjectOfTheWrongKindIsATypeMismatch) {
    Lines table = transferFunction();
    table.resize(lineOf(table, "ResolveVariable"));
    // The table name now resolves to an item array and the array name to a variable; each of these
    // fails the interface query the procedure needs.
    table.back() = "DDKernel#1.ResolveVariable(DDItemReference#1) -> DDItemArray#1";
    Lines array = indexHead();
    array.back() = "DDKernel#1.ResolveItemArray(DDItemReference#1) -> DDVariable#2";

    for (const bool index : {false, true}) {
        SCOPED_TRACE(index ? "index" : "borrowed");
        hostlib::Host alone;
        ASSERT_EQ(alone.loadPackage(DD_PACKAGE_PATH), S_OK);
        const std::u16string name = index ? u"device_variable_code_1" : u"transfer_function";
        // Only the variable under test, the table and the array are registered, so the resolutions
        // find the objects of the wrong kind.
        const auto variable = ddtest::registerIn<hostlib::DDVariable>(alone, name, DDItemKind_Variable);
        // The table as an item array registered under kind 0; the array as a variable under kind 8.
        const auto foreignTable = ddtest::registerIn<hostlib::DDItemArray>(alone, u"transfer_function_code", DDItemKind_Variable);
        const auto foreignArray = ddtest::registerIn<hostlib::DDVariable>(alone, u"deviceVariables", DDItemKind_ItemArray);

        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        in.setTracing(true);
        const HRESULT result = alone.compute(toUtf8(name), DDItemKind_Variable);
        in.setTracing(false);
        const Lines& expected = index ? array : table;
        EXPECT_EQ(result, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(matched(ddtest::renumber(in.trace()), expected), expected);
        in.clearTrace();

        const auto* type = hostlib::hostCast<hostlib::DDVariableType>(variable->type());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->size(), 1);
        EXPECT_TRUE(type->enumEntries().empty());
        EXPECT_EQ(type->indexedArray(), nullptr);
        // The borrowed path writes handling(Read) before its resolution, so it ends readable; the
        // index path has no handling call before the mismatch, so it does not.
        EXPECT_EQ(variable->readable(), !index);
    }
}

// A variable whose Type gives no object: every type code but Float and Integer writes into it and
// stops there with object-not-set; a Float installs its own type object and needs none.
TEST_F(UniversalVariables, TypeThatIsNoObject) {
    // Type is set to no object; the first get_Type in the expected trace then returns Nothing.
    ASSERT_EQ(variable("loop_alarm_code")->putref_Type(nullptr), S_OK);
    HRESULT result = S_OK;
    Lines expected = loopAlarmCode();
    // Everything up to and including the first get_Type is kept, with its result replaced.
    expected.resize(lineOf(expected, "get_Type"));
    expected.back() = V + ".get_Type() -> Nothing";
    EXPECT_EQ(trace("loop_alarm_code", DDItemKind_Variable, &result), expected);
    EXPECT_EQ(result, E_OBJECT_NOT_SET);
    // The label and the Read handling come before the type steps, so both remain.
    EXPECT_TRUE(variable("loop_alarm_code")->label().has_value());
    EXPECT_TRUE(variable("loop_alarm_code")->readable());

    // A Float variable with no type object still ends with a type: the one it installs itself.
    ASSERT_EQ(variable("upperRange_value")->putref_Type(nullptr), S_OK);
    trace("upperRange_value");
    const auto* type = typeOf("upperRange_value");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->typeCode(), DDVariableTypeCode_Float);
    EXPECT_EQ(type->editFormat(), u"12.5f");
}

// A variable whose ClassSet gives no object stops at the class step with object-not-set: label and help
// stay written, nothing after the class step is written.
TEST_F(UniversalVariables, ClassSetThatIsNoObject) {
    // The class set is dropped, so the first get_ClassSet returns Nothing.
    variable("loop_alarm_code")->dropClassSet();
    HRESULT result = S_OK;
    Lines expected = loopAlarmCode();
    expected.resize(lineOf(expected, "get_ClassSet"));
    expected.back() = V + ".get_ClassSet() -> Nothing";
    EXPECT_EQ(trace("loop_alarm_code", DDItemKind_Variable, &result), expected);
    EXPECT_EQ(result, E_OBJECT_NOT_SET);
    EXPECT_TRUE(variable("loop_alarm_code")->help().has_value());
    // handling(Read) comes after the class step, so it is never written and readable stays false.
    EXPECT_FALSE(variable("loop_alarm_code")->readable());
}

// A walk over the array's elements that fails keeps the indexed array and the values added so far.
TEST_F(UniversalVariables, FailingIndexWalkKeepsWhatWasAdded) {
    seedArray("deviceVariables", {4, 0, 17});
    const Lines full = deviceVariableCode({4, 0, 17});
    // Failing the second Add keeps the first index, 4.
    const std::size_t secondAdd = lineOf(full, "DDIndexList#1.Add", 2);
    hostlib::Instruments::get().resetCalls();
    hostlib::Instruments::get().failAt(secondAdd, E_FAIL);
    HRESULT result = S_OK;
    EXPECT_EQ(trace("device_variable_code_2", DDItemKind_Variable, &result), failingAt(full, secondAdd));
    hostlib::Instruments::get().clearFaults();
    EXPECT_EQ(result, E_FAIL);
    const auto* type = typeOf("device_variable_code_2");
    EXPECT_NE(type->indexedArray(), nullptr);
    // The indexed array and the first index remain.
    EXPECT_EQ(indexesOf(type->indexValues()), (std::vector<LONG>{4}));
}

// Any failing host call ends the procedure at once with that call's code; the entries added before it
// stay and the entry under construction is not added.
TEST_F(UniversalVariables, EveryFailingCallEndsTheProcedureThere) {
    // Both tables are computed first, because transfer_function and device_flags borrow from them.
    compute({"transfer_function_code", "flag_assignment"});
    // Two elements, so the index case makes two Add calls.
    seedArray("deviceVariables", {4, 0});
    struct Case {
        const char* name;
        Lines full;
    };
    const Case cases[] = {
        {"loop_alarm_code", loopAlarmCode()},      {"polling_address", pollingAddress()},
        {"device_status", deviceStatus()},         {"device_flags", deviceFlags()},
        {"transfer_function", transferFunction()}, {"device_variable_code_3", deviceVariableCode({4, 0})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every position in the full trace is failed in turn, from the first host call to the
        // last.
        for (std::size_t at = 1; at <= c.full.size(); ++at) {
            SCOPED_TRACE(at);
            const auto* type = typeOf(c.name);
            // Entries pile up across the runs of this loop, so the count before each run is the
            // baseline.
            const std::size_t before = type->enumEntries().size() + type->bitEntries().size();
            const auto [result, calls] = computeFailingAt(c.name, at);
            ASSERT_EQ(result, E_FAIL);
            // The number of calls equals the failing position: the failing call is the last one
            // made.
            ASSERT_EQ(calls, at) << "no host call after the failing one";

            std::size_t added = 0;
            // Only the Add lines before the failing one count: i + 1 < at excludes position at
            // itself. Failing loopAlarmCode at its second AddEnumValue therefore adds 1.
            for (std::size_t i = 0; i + 1 < at; ++i)
                if (c.full[i].find(".AddEnumValue(") != std::string::npos ||
                    c.full[i].find(".AddBitEnumValue(") != std::string::npos)
                    ++added;
            const auto* now = typeOf(c.name);
            // An Add that fails, or that would have come after the failure, adds nothing.
            ASSERT_EQ(now->enumEntries().size() + now->bitEntries().size(), before + added);
        }
    }
}

// --- every universal variable, as its description gives it --------------------------------------------

// What a trace says about the variable's own objects: classes and handling in call order, type code,
// size, range, limit, entries in the order added, and the tables it resolves.
struct Summary {
    std::vector<int> classes;
    // "-" when handling calls were made but none set a flag.
    std::string handling;  // "R", "W", "RW", or "" without a handling call
    // -1 means the trace has no call for that field; a Float, for example, has size -1.
    int code = -1, size = -1;
    std::string min, max;  // the Variant written, e.g. "I2:5"
    long limit = -1;
    std::vector<long> entries;
    std::vector<std::string> resolved;
    // Compared field by field in the table test; the printer below shows both sides when a row
    // differs.
    bool operator==(const Summary&) const = default;
};

// Prints every field, so the message from a failing EXPECT_EQ shows which part of the summary
// differs.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << "classes";
    for (int c : s.classes) os << ' ' << c;
    os << "; handling '" << s.handling << "'; code " << s.code << " size " << s.size << "; min " << s.min << " max "
       << s.max << "; limit " << s.limit << "; entries";
    for (long e : s.entries) os << ' ' << e;
    os << "; resolved";
    for (const auto& r : s.resolved) os << ' ' << r;
    return os;
}

Summary summarise(const Lines& lines) {
    // Only calls on DDClassSet#1, DDVariable#1 and DDVariableType#1 are recognised, so the table's
    // own objects (#2) never count. Each pattern is compiled once, on the first call.
    static const std::regex classFlag(R"(DDClassSet#1\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        handlingFlag(R"(DDVariable#1\.put_Handling\(I4:(\d), BOOL:(-1|0)\))"),
        typeCode(R"(DDVariableType#1\.put_TypeCode\(I4:(\d+)\))"), size(R"(DDVariableType#1\.put_Size\(I2:(\d+)\))"),
        range(R"(DDVariableType#1\.put_(Min|Max)Value\(I4:0, (.*)\))"),
        limit(R"(DDVariableType#1\.put_(?:Enum|Bit)ValueLimit\(I4:(\d+)\))"),
        entry(R"(DDVariableType#1\.Add(?:Bit)?EnumValue\(I4:(\d+), .*\))"), init(R"re(\.Init\("([^"]*)", I4:0\))re");
    Summary s;
    bool handled = false;
    std::smatch m;
    // All patterns but init must match the whole line. init is searched for anywhere in a line and
    // takes only names given with kind I4:0, so the item array's I4:8 resolution is skipped.
    for (const auto& line : lines) {
        if (std::regex_match(line, m, classFlag))
            s.classes.push_back(std::stoi(m[1]));
        else if (std::regex_match(line, m, handlingFlag)) {
            handled = true;
            // A set flag 1 adds R and any other set flag adds W, in call order, so flags 1 then 2
            // give "RW".
            if (m[2] == "-1") s.handling += m[1] == "1" ? "R" : "W";
        } else if (std::regex_match(line, m, typeCode))
            s.code = std::stoi(m[1]);
        else if (std::regex_match(line, m, size))
            s.size = std::stoi(m[1]);
        else if (std::regex_match(line, m, range))
            (m[1] == "Min" ? s.min : s.max) = m[2];
        else if (std::regex_match(line, m, limit))
            s.limit = std::stol(m[1]);
        else if (std::regex_match(line, m, entry))
            s.entries.push_back(std::stol(m[1]));
        else if (std::regex_search(line, m, init))
            s.resolved.push_back(m[1]);
    }
    // A handling call with no flag set is shown as "-", not as the "" used when there is no
    // handling call at all.
    if (handled && s.handling.empty()) s.handling = "-";  // reset without a flag set
    return s;
}

// One entry per borrowed entry, since each borrowing resolves the table again.
std::vector<std::string> times(int count, const std::string& table) { return std::vector<std::string>(count, table); }

TEST_F(UniversalVariables, EveryUniversalVariableFollowsItsDescription) {
    // Two elements, so the index variables have something to walk.
    seedArray("deviceVariables", {0, 1});
    // Expected through the same constants the device code table uses, not through literals.
    const long maker = dd::kManufacturerCode, model = dd::kDeviceTypeCode;
    // Each Summary is filled in field order (classes, handling, code, size, min, max, limit,
    // entries, resolved); fields left out keep -1 or stay empty. A null display skips the format
    // checks.
    const struct {
        const char* name;
        Summary expected;
        const char* display;
        const char* edit;
    } cases[] = {
        {"loopCurrent", {{4, 9}, "RW", 0, -1}, ".3f", "8.3f"},
        {"loop_alarm_code", {{4}, "R", 4, 1, "", "", 1, {1, 0}}, nullptr, nullptr},
        {"percentRange", {{2, 9}, "R", 0, -1}, ".2f", "%G"},
        {"transfer_function",
         {{2}, "R", 4, 1, "", "", 1, {0, 1}, times(2, "transfer_function_code")},
         nullptr,
         nullptr},
        {"upperRange_value", {{2}, "", 0, -1}, ".5f", "12.5f"},
        {"lowerRange_value", {{2}, "", 0, -1}, ".5f", "12.5f"},
        {"device_variable_code_1", {{12}, "", 6, 1}, nullptr, nullptr},
        {"device_variable_code_2", {{12}, "", 6, 1}, nullptr, nullptr},
        {"device_variable_code_3", {{12}, "", 6, 1}, nullptr, nullptr},
        {"device_variable_code_4", {{12}, "", 6, 1}, nullptr, nullptr},
        {"manufacturer_id", {{7}, "R", 4, 1, "", "", maker, {maker}}, nullptr, nullptr},
        {"private_label_distributor", {{8}, "R", 4, 1, "", "", maker, {maker}}, nullptr, nullptr},
        {"device_type", {{7}, "R", 4, 1, "", "", model, {model}}, nullptr, nullptr},
        {"request_preambles", {{7}, "R", 3, 1}, "%G", "%G"},
        {"universal_revision", {{7}, "R", 3, 1, "I2:5"}, "%G", "%G"},
        {"transmitter_revision", {{7}, "R", 3, 1, "I2:3", "I2:253"}, "%G", "%G"},
        {"software_revision", {{8}, "R", 3, 1}, "%G", "%G"},
        {"hardware_revision", {{8}, "R", 3, 1}, "%G", "%G"},
        {"device_id", {{8}, "R", 3, 3}, "%G", "%G"},
        {"response_preambles", {{7}, "R", 3, 1, "I2:5", "I2:20"}, "%G", "%G"},
        {"final_assembly_number", {{8}, "", 3, 3, "", "I4:16777215"}, "%G", "8u"},
        {"write_protect", {{8}, "R", 4, 1, "", "", 251, {1, 0, 251}, {"write_protect_code"}}, nullptr, nullptr},
        {"physical_signaling_code",
         {{8}, "R", 4, 1, "", "", 6, {0, 1, 2, 3, 4, 6}, times(6, "physical_signaling_codes")},
         nullptr,
         nullptr},
        {"operatingMode", {{8, 10}, "R", 4, 1, "", "", 0, {0}, {"operating_mode_code"}}, nullptr, nullptr},
        {"loop_current_mode",
         {{4}, "", 4, 1, "", "", 1, {0, 1}, times(2, "loop_current_mode_codes")},
         nullptr,
         nullptr},
        {"burst_mode_select", {{7}, "", 4, 1, "", "", 1, {1, 0}}, nullptr, nullptr},
        {"tag", {{8}, "", 8, 8}, nullptr, nullptr},
        {"message", {{8}, "", 8, 32}, nullptr, nullptr},
        {"descriptor", {{8}, "", 8, 16}, nullptr, nullptr},
        {"date", {{8}, "", 11, 3}, nullptr, nullptr},
        {"polling_address", {{7}, "W", 3, 1, "", "I2:15"}, "%G", "%G"},
        {"response_code",
         {{7, 10}, "R", 4, 1, "", "", 64, {0, 2, 3, 4, 5, 6, 7, 16, 32, 33, 34, 35, 36, 64}},
         nullptr,
         nullptr},
        {"comm_status", {{7, 9, 10}, "R", 5, 1, "", "", 64, {2, 8, 16, 32, 64}}, nullptr, nullptr},
        {"device_status", {{7, 9, 10}, "R", 5, 1, "", "", 128, {1, 2, 4, 8, 16, 32, 64, 128}}, nullptr, nullptr},
        {"extended_fld_device_status",
         {{7, 9, 10}, "R", 5, 1, "", "", 4, {1, 2, 4}, times(3, "extended_device_status_codes")},
         nullptr,
         nullptr},
        {"device_flags",
         {{8}, "R", 5, 1, "", "", 128, {1, 2, 4, 8, 64, 128}, times(6, "flag_assignment")},
         nullptr,
         nullptr},
        {"analog_channel_saturated1",
         {{8, 9, 10}, "R", 5, 1, "", "", 8, {1, 2, 4, 8}, times(4, "analog_channel_saturated_codes")},
         nullptr,
         nullptr},
        {"analog_channel_fixed1",
         {{8, 9, 10}, "R", 5, 1, "", "", 8, {1, 2, 4, 8}, times(4, "analog_channel_fixed_codes")},
         nullptr,
         nullptr},
    };
    // Adding or removing a row without updating this count fails the build.
    static_assert(std::size(cases) == 38);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate trace is taken for each variable, in row order, from the same fixture.
        EXPECT_EQ(summarise(trace(c.name)), c.expected);
        const auto* type = typeOf(c.name);
        ASSERT_NE(type, nullptr);
        if (c.display) {
            // The formats are widened character by character, which holds only for ASCII text such
            // as "%G" or ".3f".
            EXPECT_EQ(type->displayFormat(), std::u16string(c.display, c.display + std::strlen(c.display)));
            EXPECT_EQ(type->editFormat(), std::u16string(c.edit, c.edit + std::strlen(c.edit)));
        }
    }
}

}  // namespace
