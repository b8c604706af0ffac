// The variable model's host classes: what a variable holds from creation, type replacement, the
// enumeration lookup, indexed flags, stored variants and the current value; the value types read from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hostlib/host.h"
#include "hostlib/values.h"
#include "hostlib/variables.h"

using namespace hostlib;

namespace {

// Fixture for the host-class tests. Every test starts with the host classes registered and the
// instruments reset. TearDown fails if the live count of host objects differs from the count taken
// at SetUp, so an object a test leaves alive is reported against that test rather than a later
// one.
class VariableClasses : public ::testing::Test {
protected:
    // Registration comes first so that the CoCreateInstance calls in each test can resolve the
    // CLSIDs. The reset clears what earlier tests recorded before the live total is read as this
    // test's baseline.
    void SetUp() override {
        registerHostClasses();
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
    }
    // By the time TearDown runs, the test body's ComPtr locals are gone. A live total that differs
    // from before_ therefore means some host object still holds a reference.
    void TearDown() override {
        Instruments::get().reset();
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }
    // Creates a host object through CoCreateInstance and returns it as interface I. A failed
    // creation is recorded as a nonfatal failure, and the pointer is returned as CoCreateInstance
    // left it.
    template <class I>
    static ComPtr<I> create(REFCLSID clsid) {
        ComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, &p), S_OK);
        return p;
    }
    // Live total of host objects taken in SetUp and compared in TearDown.
    long before_ = 0;
};

// A new variable already holds a type and a class set. Reading the type twice yields the same
// object, and putref_Type replaces it with the object passed, which get_Type then returns.
TEST_F(VariableClasses, VariableHoldsTypeAndClassSetFromCreationAndTypeSetReplaces) {
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    ComPtr<IDDVariableType> first, again, replaced;
    ComPtr<IDDClassSet> classes;
    ASSERT_EQ(variable->get_Type(&first), S_OK);
    ASSERT_EQ(variable->get_ClassSet(&classes), S_OK);
    ASSERT_TRUE(first);
    ASSERT_TRUE(classes);
    ASSERT_EQ(variable->get_Type(&again), S_OK);
    // ComPtr equality compares interface pointers, so this checks that both reads return the same
    // object, not objects with equal contents.
    EXPECT_EQ(first, again);

    auto fresh = create<IDDVariableType>(CLSID_DDVariableType);
    ASSERT_EQ(variable->putref_Type(fresh.get()), S_OK);
    ASSERT_EQ(variable->get_Type(&replaced), S_OK);
    EXPECT_EQ(replaced, fresh);
}

// The lookup by value returns the entry added last for that value. A value with no entry still
// returns S_OK, with the dispatch left null.
TEST_F(VariableClasses, EnumValueFindsTheEntryWithThatValue) {
    auto type = create<IDDVariableType>(CLSID_DDVariableType);
    // Fills an entry's value and description, then hands it to AddEnumValue through the address of
    // a local interface pointer, which is how the method takes it.
    auto add = [&](LONG value, const char16_t* text) {
        auto entry = create<IDDEnumValue>(CLSID_DDEnumValue);
        Bstr d(text);
        entry->put_Value(value);
        entry->put_Description(d.get());
        IDDEnumValue* e = entry.get();
        EXPECT_EQ(type->AddEnumValue(value, &e), S_OK);
    };
    add(1, u"|en|Low");
    add(0, u"|en|High");
    // Value 1 is now held twice. The lookup below expects the later description, and the final
    // count of 3 shows the earlier entry is kept as well.
    add(1, u"|en|Low again");  // a repeated computation appends again

    struct Case {
        LONG value;
        const char16_t* description;  // null: Nothing
    };
    // The case for 7 has no matching entry, so it expects S_OK with found still null.
    for (const Case& c : {Case{0, u"|en|High"}, Case{1, u"|en|Low again"}, Case{7, nullptr}}) {
        SCOPED_TRACE(c.value);
        ComPtr<IDispatch> found;
        ASSERT_EQ(type->get_EnumValue(c.value, &found), S_OK);
        if (!c.description) {
            EXPECT_FALSE(found);
            continue;
        }
        ComPtr<IDDEnumValue> entry;
        ASSERT_EQ(found.as(entry), S_OK);
        Bstr d;
        ASSERT_EQ(entry->get_Description(&d), S_OK);
        EXPECT_EQ(d.view(), std::u16string_view(c.description));
    }
    // Three adds, two of them for the same value, leave three entries: a repeated value is not
    // merged.
    EXPECT_EQ(hostCast<DDVariableType>(type.get())->enumEntries().size(), 3u);
}

// Each indexed flag setter takes its index by pointer. Indices 0 and count-1 succeed, -1 and count
// give E_INVALIDARG, and a null index gives E_POINTER. For the class set, with a count of 13,
// indices 0 and 12 are accepted and -1 and 13 are refused.
TEST_F(VariableClasses, IndexedFlagsAcceptTheirRangeOnly) {
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    ComPtr<IDDClassSet> classes;
    variable->get_ClassSet(&classes);
    auto status = create<IDDStatusClassSet>(CLSID_DDStatusClassSet);
    auto output = create<IDDOutputClass>(CLSID_DDOutputClass);

    struct Case {
        const char* name;
        std::function<HRESULT(LONG*, VARIANT_BOOL)> put;
        LONG count;
    };
    // The count of each case is the number of indices its setter accepts, as the loop below
    // checks.
    const Case cases[] = {
        {"class set", [&](LONG* i, VARIANT_BOOL v) { return classes->put_Flag(i, v); }, 13},
        {"handling", [&](LONG* i, VARIANT_BOOL v) { return variable->put_Handling(i, v); }, 2},
        {"status classes", [&](LONG* i, VARIANT_BOOL v) { return status->put_Flag(i, v); }, 16},
        {"output class", [&](LONG* i, VARIANT_BOOL v) { return output->put_Flag(i, v); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets both ends of the accepted range to true; these settings stay in place for the
        // checks after the loop.
        for (LONG i : {LONG{0}, c.count - 1}) EXPECT_EQ(c.put(&i, VARIANT_TRUE), S_OK) << i;
        // One below and one past the accepted range.
        for (LONG i : {LONG{-1}, c.count}) EXPECT_EQ(c.put(&i, VARIANT_TRUE), E_INVALIDARG) << i;
        EXPECT_EQ(c.put(nullptr, VARIANT_TRUE), E_POINTER);
    }
    // The loop above set handling indices 0 and 1 to true, and readable and writable both report
    // true at this point.
    auto* v = hostCast<DDVariable>(variable.get());
    EXPECT_TRUE(v->readable());
    EXPECT_TRUE(v->writable());
    LONG read = DDHandling_Read;
    // Clearing the flag at index DDHandling_Read makes readable() false, so readable reads that
    // index.
    variable->put_Handling(&read, VARIANT_FALSE);
    EXPECT_FALSE(v->readable());
    // The loop set class-set flag 12 (count-1 for a count of 13) and never touched flag 5.
    EXPECT_TRUE(hostCast<DDClassSet>(classes.get())->flag(12));
    EXPECT_FALSE(hostCast<DDClassSet>(classes.get())->flag(5));
}

// A variant given to the type is kept by value. A by-reference VT_I4 stored as a maximum is kept
// as the plain I4 it pointed at, while objects passed by putref are kept as the same object.
TEST_F(VariableClasses, TypeKeepsVariantsByValueAndTheObjectsLastSet) {
    auto type = create<IDDVariableType>(CLSID_DDVariableType);
    LONG source = 16777215, index = 0;
    VARIANT byRef{};
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &source;
    // Index 0 is the slot written; maxValues().at(0) reads it back below.
    ASSERT_EQ(type->put_MaxValue(&index, &byRef), S_OK);
    Variant scaling = Variant::r8(0.01);
    ASSERT_EQ(type->put_ScalingFactor(scaling.get()), S_OK);
    // Had the host kept the reference, the maximum would now read I4:1; the expectation below is
    // I4:16777215.
    source = 1;  // the host keeps the value it was given, not the caller's variable
    auto* t = hostCast<DDVariableType>(type.get());
    // fmt writes a variant as its type and value, the form the trace shows.
    EXPECT_EQ(fmt(t->maxValues().at(0).raw()), "I4:16777215");
    EXPECT_EQ(fmt(t->scalingFactor().raw()), "R8:0.01");

    auto list = create<IDDIndexList>(CLSID_DDIndexList);
    IDDIndexList* l = list.get();
    // putref_IndexValues takes the address of an interface pointer, and get_IndexValues returns
    // that same object.
    ASSERT_EQ(type->putref_IndexValues(&l), S_OK);
    ComPtr<IDDIndexList> back;
    ASSERT_EQ(type->get_IndexValues(&back), S_OK);
    EXPECT_EQ(back, list);
    ComPtr<IDDItemArray> noArray;
    // IndexedArray was never set, so the read succeeds with a null result.
    ASSERT_EQ(type->get_IndexedArray(&noArray), S_OK);
    EXPECT_FALSE(noArray);
}

// get_Value gives VT_EMPTY until the host-side setValue stores a value. After that, get_Value
// hands out a copy: the returned BSTR is a different pointer from the one the variable keeps.
TEST_F(VariableClasses, ValueIsEmptyUntilTheHostSetsOne) {
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    Variant v;
    ASSERT_EQ(variable->get_Value(&v), S_OK);
    EXPECT_EQ(v.type(), VT_EMPTY);
    hostCast<DDVariable>(variable.get())->setValue(Variant::str(u"abc"));
    ASSERT_EQ(variable->get_Value(&v), S_OK);
    ASSERT_EQ(v.type(), VT_BSTR);
    EXPECT_EQ(bstrView(v.raw().bstrVal), u"abc");
    EXPECT_NE(v.raw().bstrVal, hostCast<DDVariable>(variable.get())->value().raw().bstrVal);  // a copy
}

// putref_StatusClasses stores the set it is given, and passing null clears it. A new status class
// set has no output class list until putref_OutputClasses gives it one, which get_OutputClasses
// then returns.
TEST_F(VariableClasses, BitEntryKeepsStatusAndOutputClasses) {
    auto bit = create<IDDBitEnumValue>(CLSID_DDBitEnumValue);
    auto status = create<IDDStatusClassSet>(CLSID_DDStatusClassSet);
    auto outputs = create<IDDOutputClassList>(CLSID_DDOutputClassList);
    ASSERT_EQ(bit->putref_StatusClasses(status.get()), S_OK);
    ComPtr<IDDStatusClassSet> s;
    ASSERT_EQ(bit->get_StatusClasses(&s), S_OK);
    EXPECT_EQ(s, status);
    ComPtr<IDDOutputClassList> none;
    ASSERT_EQ(s->get_OutputClasses(&none), S_OK);
    EXPECT_FALSE(none);
    ASSERT_EQ(s->putref_OutputClasses(outputs.get()), S_OK);
    ComPtr<IDDOutputClassList> o;
    ASSERT_EQ(s->get_OutputClasses(&o), S_OK);
    EXPECT_EQ(o, outputs);
    ASSERT_EQ(bit->putref_StatusClasses(nullptr), S_OK);
    EXPECT_EQ(hostCast<DDBitEnumValue>(bit.get())->statusClasses(), nullptr);
}

// One variable type as typeOf builds it. Fields left unset are never passed to the host, so the
// host's defaults apply to them.
struct TypeRow {
    LONG code;
    std::optional<SHORT> size;
    // For a BitEnumerated row, the first of each pair is the bit passed to AddBitEnumValue. For
    // any other code it is the enumeration value, written both into the entry and as the key.
    std::vector<std::pair<LONG, const char16_t*>> entries;  // enumeration values, or bits
    std::optional<LONG> min, max;
    const char16_t* format = nullptr;  // display format
    const char16_t* unit = nullptr;    // constant unit
    std::optional<double> scaling;     // scaling factor
};

// Value types: what a variable's computed type and a local's VARIANT type take from a written value, how it
// is kept, and how it shows.
class ValueTypes : public VariableClasses {
protected:
    // The type of a variable computed as the row gives it, through the host classes' members.
    static ValueType typeOf(const TypeRow& row) {
        // Uses the type object the new variable was created with, so everything set below is what
        // valueType reads from the variable at the end. typeOf is static, so it calls
        // CoCreateInstance directly instead of using the fixture's create.
        ComPtr<IDDVariable> variable;
        EXPECT_EQ(CoCreateInstance(CLSID_DDVariable, &variable), S_OK);
        ComPtr<IDDVariableType> type;
        EXPECT_EQ(variable->get_Type(&type), S_OK);
        LONG code = row.code;
        EXPECT_EQ(type->put_TypeCode(&code), S_OK);
        // Without a size, the host's default applies. kFloat has no size and takes the R4 range,
        // while kDouble, with size 8, takes the R8 range.
        if (row.size) {
            SHORT size = *row.size;
            EXPECT_EQ(type->put_Size(&size), S_OK);
        }
        // The minimum and maximum are both written at index 0, giving each type a single range.
        LONG index = 0;
        if (row.min) {
            EXPECT_EQ(type->put_MinValue(&index, Variant::i4(*row.min).get()), S_OK);
        }
        if (row.max) {
            EXPECT_EQ(type->put_MaxValue(&index, Variant::i4(*row.max).get()), S_OK);
        }
        for (const auto& [value, text] : row.entries) {
            Bstr description(text);
            // A bit entry carries only a description; its bit is passed as AddBitEnumValue's key.
            if (row.code == DDVariableTypeCode_BitEnumerated) {
                ComPtr<IDDBitEnumValue> entry;
                EXPECT_EQ(CoCreateInstance(CLSID_DDBitEnumValue, &entry), S_OK);
                entry->put_Description(description.get());
                IDDBitEnumValue* e = entry.get();
                EXPECT_EQ(type->AddBitEnumValue(value, &e), S_OK);
            } else {
                ComPtr<IDDEnumValue> entry;
                EXPECT_EQ(CoCreateInstance(CLSID_DDEnumValue, &entry), S_OK);
                entry->put_Value(value);
                entry->put_Description(description.get());
                IDDEnumValue* e = entry.get();
                EXPECT_EQ(type->AddEnumValue(value, &e), S_OK);
            }
        }
        if (row.format) {
            Bstr format(row.format);
            BSTR f = format.get();
            EXPECT_EQ(type->put_DisplayFormat(&f), S_OK);
        }
        if (row.unit) {
            // The constant unit is set on the variable, not on its type.
            EXPECT_EQ(variable->put_ConstantUnit(Bstr(row.unit).get()), S_OK);
        }
        if (row.scaling) {
            // As the package passes it: a whole factor as I2, any other as R8.
            Variant factor = *row.scaling == 1 ? Variant::i2(1) : Variant::r8(*row.scaling);
            EXPECT_EQ(type->put_ScalingFactor(factor.get()), S_OK);
        }
        // The ValueType is built while the variable is still held; the variable and its type are
        // released on return.
        return valueType(*hostCast<DDVariable>(variable.get()));
    }

    // A value written for a type, and what it is kept as (as the trace shows it); null: not taken.
    struct ReadCase {
        // Holds a reference, so each TypeRow must outlive the case array. The rows used are
        // namespace constants or locals of the calling test.
        const TypeRow& type;
        const char* written;
        const char* kept;
    };
    // The array bound N is deduced from the caller's array.
    template <std::size_t N>
    static void expectReads(const ReadCase (&cases)[N]) {
        for (const auto& c : cases) {
            // typeOf builds a new variable for every case, so nothing carries over from one case
            // to the next.
            const auto kept = readValue(typeOf(c.type), c.written);
            if (!c.kept) {
                // Google Test evaluates the streamed message only when the expectation fails,
                // which is exactly when kept holds a value. The dereference therefore never runs
                // on an empty result.
                EXPECT_FALSE(kept) << c.written << " taken as " << fmt(kept->raw());
                continue;
            }
            ASSERT_TRUE(kept) << c.written << " not taken";
            EXPECT_EQ(fmt(kept->raw()), c.kept) << c.written;
        }
    }
};

// Shared type rows used by several tests. Entry descriptions carry language-tagged texts that
// showValue picks from.
const TypeRow kAscii4{DDVariableTypeCode_Ascii, 4};
const TypeRow kPacked8{DDVariableTypeCode_PackedAscii, 8};
const TypeRow kFloat{DDVariableTypeCode_Float};
const TypeRow kDouble{DDVariableTypeCode_Float, 8};
// A Float with no size, narrowed by a minimum of 0 and a maximum of 100.
const TypeRow kPercent{DDVariableTypeCode_Float, std::nullopt, {}, 0, 100};
const TypeRow kInteger1{DDVariableTypeCode_Integer, 1};
const TypeRow kUnsigned3{DDVariableTypeCode_Unsigned, 3};
// A one-byte Unsigned narrowed to 5..20.
const TypeRow kPreambles{DDVariableTypeCode_Unsigned, 1, {}, 5, 20};
const TypeRow kIndex{DDVariableTypeCode_Index, 1};
const TypeRow kProtect{DDVariableTypeCode_Enumerated, 1, {{1, u"|en|On|de|Ein"}, {0, u"|en|Off|de|Aus"}, {251, u"|en|None"}}};
const TypeRow kStatus{DDVariableTypeCode_BitEnumerated, 1, {{0x01, u"|en|Low"}, {0x02, u"|en|High"}, {0x80, u"|en|Failed"}}};
// The top bit is written as LONG(0x80000000), a negative value. A read of 0x80000001 sets it
// together with bit 0x01 and is kept as I4:-2147483647.
const TypeRow kWide{DDVariableTypeCode_BitEnumerated, 4, {{0x01, u"|en|A"}, {LONG(0x80000000), u"|en|Z"}}};

// Each value read by its type: as kept (as the trace shows it), or not taken.
TEST_F(ValueTypes, AWrittenValueIsReadByTheVariablesType) {
    // Each case lists the type, the text written, and the fmt form kept, or null when the value is
    // refused. kAscii4 takes at most four characters, so "LITRE" is refused, while "Ä/mn" takes
    // five UTF-8 bytes but only four characters and is accepted. For kStatus, 0x83 is
    // 0x80|0x02|0x01 = 131 and is taken, while 0x04 is no listed bit and is refused.
    const ReadCase cases[] = {
        {kAscii4, "LITR", "BSTR:\"LITR\""},      {kAscii4, "L/MN", "BSTR:\"L/MN\""},
        {kAscii4, "1234", "BSTR:\"1234\""},      {kAscii4, "", "BSTR:\"\""},
        {kAscii4, "LITRE", nullptr},             {kAscii4, "Ä/mn", "BSTR:\"Ä/mn\""},  // characters, not bytes
        {kPacked8, "FT-101 @", "BSTR:\"FT-101 @\""}, {kPacked8, "ft-101", nullptr},  {kPacked8, "ABCDEFGHI", nullptr},
        {kFloat, "12.5", "R4:12.5"},             {kFloat, "0x20", "R4:32"},         {kFloat, "-1e-3", "R4:-0.001"},
        {kFloat, "abc", nullptr},                {kFloat, "inf", nullptr},          {kFloat, "1.5mA", nullptr},
        {kDouble, "0.1", "R8:0.1"},
        // A real is what its size holds: beyond it refused, too small for it zero.
        {kFloat, "3.4028235e38", "R4:3.4028235e+38"}, {kFloat, "-3.4028235e+38", "R4:-3.4028235e+38"},
        {kFloat, "3.4028236e38", nullptr},       {kFloat, "1e39", nullptr},         {kFloat, "-1e39", nullptr},
        {kFloat, "1e-40", "R4:1e-40"},           {kFloat, "1e-50", "R4:0"},         {kFloat, "-1e-50", "R4:-0"},
        {kFloat, "1e-400", "R4:0"},              {kFloat, "1e400", nullptr},
        {kFloat, "0.00000000000000000000000000000000000000000000001", "R4:0"},
        {kFloat, "1e-99999999999999999999", "R4:0"},                                {kFloat, "1e99999999999999999999", nullptr},
        {kDouble, "1e39", "R8:1e+39"},           {kDouble, "1e-320", "R8:1e-320"},  {kDouble, "1e-400", "R8:0"},
        {kDouble, "1e309", nullptr},             {kDouble, "-1.7976931348623157e308", "R8:-1.7976931348623157e+308"},
        {kPercent, "1e-50", "R4:0"},
        // An Ascii text holds printable ISO Latin-1 characters, one a character; packed Ascii 0x20 to 0x5F.
        {kAscii4, "\u00e9\u00e9\u00e9\u00e9", "BSTR:\"\u00e9\u00e9\u00e9\u00e9\""},
        {kAscii4, "\u00a0\u00bf\u00ff~", "BSTR:\"\u00a0\u00bf\u00ff~\""},
        {kAscii4, "\u20ac\u20ac\u20ac\u20ac", nullptr},  {kAscii4, "\U0001F600\U0001F600", nullptr},  // four UTF-16 units
        {kAscii4, "a\tb", nullptr},               {kAscii4, "\x7f", nullptr},      {kAscii4, "\u0085", nullptr},
        {kAscii4, "\xff", nullptr},               {kAscii4, "\xc3", nullptr},      {kAscii4, "\xef\xbf\xbd", nullptr},
        {kPacked8, "09 ?[\\]^", "BSTR:\"09 ?[\\\\]^\""}, {kPacked8, "`", nullptr}, {kPacked8, "{}", nullptr},
        {kPacked8, "\u00c4", nullptr},
        {kPercent, "100", "R4:100"},             {kPercent, "100.5", nullptr},      {kPercent, "-0.1", nullptr},
        {kInteger1, "-128", "I4:-128"},          {kInteger1, "127", "I4:127"},      {kInteger1, "128", nullptr},
        {kInteger1, "1.5", nullptr},             {kInteger1, "twelve", nullptr},
        {kUnsigned3, "16777215", "I4:16777215"}, {kUnsigned3, "16777216", nullptr}, {kUnsigned3, "-1", nullptr},
        {kPreambles, "5", "I4:5"},               {kPreambles, "20", "I4:20"},       {kPreambles, "4", nullptr},
        {kPreambles, "21", nullptr},
        {kIndex, "99", "I4:99"},                 {kIndex, "256", nullptr},
        {kProtect, "251", "I4:251"},             {kProtect, "0x1", "I4:1"},         {kProtect, "99", nullptr},
        {kProtect, "yes", nullptr},              {kProtect, "1.0", nullptr},
        {kStatus, "0x83", "I4:131"},             {kStatus, "0", "I4:0"},            {kStatus, "0x04", nullptr},
        {kStatus, "-1", nullptr},
        {kWide, "0x80000001", "I4:-2147483647"}, {kWide, "0x100000001", nullptr},
    };
    // Each case builds its type afresh through typeOf.
    expectReads(cases);

    // A float takes nan (devices report it), written in any case.
    for (const char* nan : {"nan", "NaN", "NAN"}) {
        // Matches nan in any letter case and keeps it as VT_R4.
        const auto kept = readValue(typeOf(kPercent), nan);
        ASSERT_TRUE(kept) << nan;
        EXPECT_EQ(kept->type(), VT_R4);
        EXPECT_TRUE(std::isnan(kept->raw().fltVal));
    }
    // An integer type refuses nan.
    EXPECT_FALSE(readValue(typeOf(kInteger1), "nan"));
    // A single's bound that is a double takes the value written as the bound.
    ValueType tenth;
    tenth.stored = VT_R4, tenth.ranges = {{0, 0.1}};
    const auto bound = readValue(tenth, "0.1");
    ASSERT_TRUE(bound);
    EXPECT_EQ(fmt(bound->raw()), "R4:0.1");
    EXPECT_FALSE(readValue(tenth, "0.11"));
    // A variable without a type takes a real, kept as R8.
    EXPECT_EQ(fmt(readValue(ValueType{}, "4.5")->raw()), "R8:4.5");
}

// A value that does not fit is refused with what the type takes: its name, its size, its range or its
// values.
TEST_F(ValueTypes, WhatATypeTakesNamesItsSizeRangeOrValues) {
    // takes() gives the text shown when a value is refused. kUnsigned3's three bytes give 0 to
    // 16777215 (2^24-1). kProtect's values are listed as 0, 1, 251 even though they were added as
    // 1, 0, 251.
    const std::pair<const TypeRow&, const char*> cases[] = {
        {kAscii4, "a text of at most 4 printable ISO Latin-1 characters (Ascii)"},
        {kPacked8, "a text of at most 8 characters of packed ASCII: blank, digits, upper-case letters and "
                   "!\"#$%&'()*+,-./:;<=>?@[\\]^_ (PackedAscii)"},
        {kFloat, "a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)"},
        {kDouble, "a real number from -1.7976931348623157e+308 to 1.7976931348623157e+308, or nan (Float)"},
        {kPercent, "a real number from 0 to 100, or nan (Float)"},
        {kInteger1, "a whole number from -128 to 127 (Integer)"},
        {kUnsigned3, "a whole number from 0 to 16777215 (Unsigned)"},
        {kPreambles, "a whole number from 5 to 20 (Unsigned)"},
        {kProtect, "one of 0, 1, 251 (Enumerated)"},
        {kStatus, "a combination of the bits 0x01, 0x02, 0x80 (BitEnumerated)"},
    };
    // Each row builds a new variable through typeOf.
    for (const auto& [type, expected] : cases) EXPECT_EQ(takes(typeOf(type)), expected);
}

// A local takes the type of its VARIANT, and an edit writes it as that type.
TEST_F(ValueTypes, ALocalTakesItsVariantType) {
    // Each local is a by-reference VARIANT pointing at a variable of its own type. localType reads
    // the type from vt: VT_BYREF|VT_I2, for example, gives an I2 local that takes -32768 to 32767.
    FLOAT single = 0;
    DOUBLE real = 0;
    SHORT small = 0;
    LONG whole = 0;
    BSTR text = nullptr;
    VARIANT r4{}, r8{}, i2{}, i4{}, bstr{}, byValue{};
    r4.vt = VT_BYREF | VT_R4, r4.pfltVal = &single;
    r8.vt = VT_BYREF | VT_R8, r8.pdblVal = &real;
    i2.vt = VT_BYREF | VT_I2, i2.piVal = &small;
    i4.vt = VT_BYREF | VT_I4, i4.plVal = &whole;
    bstr.vt = VT_BYREF | VT_BSTR, bstr.pbstrVal = &text;
    byValue.vt = VT_R4;
    // The same input can differ by local: "70000" is refused for i2 but taken for i4, and "1e-50"
    // is kept as R4:0 as it is for a Float variable.
    const struct {
        const VARIANT& local;
        const char* written;
        const char* kept;  // null: not taken
    } cases[] = {
        {r4, "2.25", "R4:2.25"},     {r4, "nan", "R4:nan"},   {r4, "x", nullptr},
        {r4, "1e39", nullptr},       {r4, "1e-50", "R4:0"},   {r8, "1e309", nullptr},
        {r8, "1e300", "R8:1e+300"},  {i2, "-32768", "I2:-32768"}, {i2, "70000", nullptr},
        {i4, "70000", "I4:70000"},   {i4, "1.5", nullptr},
    };
    for (const auto& c : cases) {
        // Every local in the cases is numeric and passed by reference, so localType is expected to
        // give a type for each.
        const auto type = localType(c.local);
        ASSERT_TRUE(type) << c.written;
        const auto kept = readValue(*type, c.written);
        if (!c.kept) {
            EXPECT_FALSE(kept) << c.written;
            continue;
        }
        ASSERT_TRUE(kept) << c.written;
        EXPECT_EQ(fmt(kept->raw()), c.kept) << c.written;
    }
    EXPECT_EQ(takes(*localType(i2)), "a whole number from -32768 to 32767 (I2 local)");
    // A by-reference BSTR gives no type here.
    EXPECT_FALSE(localType(bstr)) << "not a local GetLocalVarValue edits";
    EXPECT_FALSE(localType(byValue)) << "not by reference";
}

// A value as the edit prompt shows it, texts in the language asked for.
TEST_F(ValueTypes, AValueShowsByItsTypeInTheLanguage) {
    // A Float row with the display format ".3f" and a constant unit; 4 is shown as "4.000 mA" in
    // both languages asked.
    const TypeRow current{DDVariableTypeCode_Float, std::nullopt, {}, std::nullopt, std::nullopt, u".3f", u"mA|kt|.b.mA.e."};
    // An enumerated value is shown with the description for the requested language, and a value
    // with no entry (7) is shown alone. A bit value is shown in hex with each set bit's
    // description, in entry order: 0x81 = 0x80|0x01 gives "Low, Failed". An I2 value matches its
    // entry just as an I4 does.
    const struct {
        const TypeRow& type;
        Variant value;
        const char16_t* language;
        const char* shown;
    } cases[] = {
        {current, Variant::r4(4), u"en", "4.000 mA"},
        {current, Variant::r4(4), u"kt", "4.000 mA"},  // without the markers of the Latin-letter run
        {kFloat, Variant::r8(0.1), u"en", "0.1"},
        {kProtect, Variant::i2(1), u"en", "1 (On)"},
        {kProtect, Variant::i4(0), u"de", "0 (Aus)"},
        {kProtect, Variant::i4(7), u"en", "7"},
        {kStatus, Variant::i4(0x81), u"en", "0x81 (Low, Failed)"},
        {kAscii4, Variant::str(u"LITR"), u"en", "\"LITR\""},
        {kAscii4, Variant(), u"en", "no value"},
    };
    // Each case builds its type afresh and shows the raw VARIANT of the case.
    for (const auto& c : cases) EXPECT_EQ(showValue(typeOf(c.type), c.value.raw(), c.language), c.shown);
}

// MIN_VALUE and MAX_VALUE narrow the range that the size holds; a bound beyond it does not widen it.
TEST_F(ValueTypes, MinAndMaxNarrowTheSizesRangeAndNeverWidenIt) {
    // A one-byte Unsigned holds 0..255, and a maximum of 1000 leaves it at 0..255.
    const TypeRow unsignedMax1000{DDVariableTypeCode_Unsigned, 1, {}, std::nullopt, 1000};
    // Bounds of -1000 and 1000 lie beyond a one-byte Integer's -128..127, so that range stays.
    const TypeRow integerBeyondBoth{DDVariableTypeCode_Integer, 1, {}, -1000, 1000};
    // Bounds inside the size's range replace it: -100..50.
    const TypeRow integerWithin{DDVariableTypeCode_Integer, 1, {}, -100, 50};
    const struct {
        const TypeRow& type;
        const char* takes;
        std::vector<const char*> taken, refused;
    } cases[] = {
        {unsignedMax1000, "a whole number from 0 to 255 (Unsigned)", {"0", "255"}, {"256", "1000", "-1"}},
        {integerBeyondBoth, "a whole number from -128 to 127 (Integer)", {"-128", "127"}, {"-129", "128", "1000"}},
        {integerWithin, "a whole number from -100 to 50 (Integer)", {"-100", "50"}, {"-101", "51"}},
    };
    // Checks the stated range and probes each side of both ends.
    for (const auto& c : cases) {
        const ValueType type = typeOf(c.type);
        EXPECT_EQ(takes(type), c.takes);
        for (const char* written : c.taken) EXPECT_TRUE(readValue(type, written)) << c.takes << ": " << written;
        for (const char* written : c.refused) EXPECT_FALSE(readValue(type, written)) << c.takes << ": " << written;
    }
}

// A variable with a scaling factor holds a whole number; a person reads and writes it times the factor. What
// is written, divided by the factor, must be a whole number within the size and range, kept as that number.
TEST_F(ValueTypes, AScaledWholeNumberIsWrittenAndShownTimesItsFactor) {
    // Factor 0.1 on a two-byte Integer: written values run from -3276.8 to 3276.7. "0.5" / 0.1 = 5
    // is kept as I4:5. "0.55" gives 5.5, which is not whole, and "3276.8" gives 32768, which is
    // past the size, so both are refused.
    const TypeRow pulseWidth{DDVariableTypeCode_Integer, 2, {}, std::nullopt, std::nullopt, u".2f", u"ms", 0.1};
    // Factor 0.01: "1.005" gives 100.5 and is refused, while "327.67" gives 32767 and is taken.
    const TypeRow lineSize{DDVariableTypeCode_Integer, 2, {}, std::nullopt, std::nullopt, nullptr, nullptr, 0.01};
    // Bounds of 1 and 6500 are in stored units, so the written range is 0.1 to 650; "0" gives 0,
    // below the minimum, and is refused.
    const TypeRow bounded{DDVariableTypeCode_Unsigned, 2, {}, 1, 6500, nullptr, nullptr, 0.1};
    // Factor 1, passed as I2, leaves whole numbers only, so "1.5" is refused.
    const TypeRow unscaled{DDVariableTypeCode_Integer, 2, {}, std::nullopt, std::nullopt, u".2f", nullptr, 1};
    const ReadCase cases[] = {
        {pulseWidth, "0.5", "I4:5"},      {pulseWidth, "650", "I4:6500"},     {pulseWidth, "0.3", "I4:3"},
        {pulseWidth, "5", "I4:50"},       {pulseWidth, "0x10", "I4:160"},     {pulseWidth, "-0.1", "I4:-1"},
        {pulseWidth, "3276.7", "I4:32767"}, {pulseWidth, "-3276.8", "I4:-32768"}, {pulseWidth, "6.5e2", "I4:6500"},
        {pulseWidth, "0.55", nullptr},    {pulseWidth, "0.05", nullptr},      {pulseWidth, "3276.8", nullptr},
        {pulseWidth, "-3276.9", nullptr}, {pulseWidth, "nan", nullptr},       {pulseWidth, "1e400", nullptr},
        {pulseWidth, "0.5 ms", nullptr},
        // Too small for a double is no whole number of steps, as a small one is not; a zero is one.
        {pulseWidth, "1e-20", nullptr},   {pulseWidth, "1e-400", nullptr},    {pulseWidth, "-1e-400", nullptr},
        {pulseWidth, "0.00e-400", "I4:0"},
        {lineSize, "1.5", "I4:150"},      {lineSize, "0.07", "I4:7"},         {lineSize, "327.67", "I4:32767"},
        {lineSize, "1.005", nullptr},     {lineSize, "327.68", nullptr},
        {bounded, "0.1", "I4:1"},         {bounded, "650", "I4:6500"},        {bounded, "0", nullptr},
        {bounded, "650.1", nullptr},
        {unscaled, "12", "I4:12"},        {unscaled, "1.5", nullptr},
    };
    // Each case builds its type afresh through typeOf.
    expectReads(cases);

    // Every tenth and hundredth of the size's range reads back as its whole number, and the half step
    // beside it is refused, however the decimal rounds as a double.
    const ValueType tenths = typeOf(pulseWidth), hundredths = typeOf(lineSize);
    // Covers every two-byte value k. Take k = -5: it gives "-0.5" and "-0.05", and appending "5"
    // gives "-0.55" and "-0.055", each half a step away and required to be refused. k = 1234 gives
    // "123.4" and "12.34".
    for (long k = -32768; k <= 32767; ++k) {
        const std::string sign = k < 0 ? "-" : "";
        const long a = std::labs(k);
        const std::string tenth = sign + std::to_string(a / 10) + "." + std::to_string(a % 10);
        // Pads the hundredths to two digits, so that k = 7 gives "0.07" and not "0.7".
        const std::string hundredth = sign + std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
        const auto t = readValue(tenths, tenth), h = readValue(hundredths, hundredth);
        // ASSERT stops at the first failing k, so a fault reports one text instead of thousands.
        ASSERT_TRUE(t && t->raw().lVal == k) << tenth;
        ASSERT_TRUE(h && h->raw().lVal == k) << hundredth;
        ASSERT_FALSE(readValue(tenths, tenth + "5")) << tenth << "5";
        ASSERT_FALSE(readValue(hundredths, hundredth + "5")) << hundredth << "5";
    }

    // What it takes is said as it is written: the range and the step times the factor.
    EXPECT_EQ(takes(typeOf(pulseWidth)), "a number from -3276.8 to 3276.7 in steps of 0.1 (Integer)");
    EXPECT_EQ(takes(typeOf(lineSize)), "a number from -327.68 to 327.67 in steps of 0.01 (Integer)");
    EXPECT_EQ(takes(typeOf(bounded)), "a number from 0.1 to 650 in steps of 0.1 (Unsigned)");
    EXPECT_EQ(takes(typeOf(unscaled)), "a whole number from -32768 to 32767 (Integer)");

    // Shown by the display format, or with the factor's decimals less trailing zeros without one. An edit's
    // now line adds the whole number the device holds where that differs from what shows.
    const struct {
        // Without a display format, lineSize shows the factor's two decimals less trailing zeros:
        // 150 becomes 1.50 and shows as "1.5", and 0 shows as "0". The unscaled row adds no device
        // number, and an empty value shows "no value" in both forms.
        const TypeRow& type;
        Variant value;
        const char* shown;
        const char* held;  // as the now line shows it
    } shown[] = {
        {pulseWidth, Variant::i2(5), "0.50 ms", "0.50 ms (5 in the device)"},
        {pulseWidth, Variant::i4(6500), "650.00 ms", "650.00 ms (6500 in the device)"},
        {pulseWidth, Variant::i4(-32768), "-3276.80 ms", "-3276.80 ms (-32768 in the device)"},
        {pulseWidth, Variant(), "no value", "no value"},
        {lineSize, Variant::i2(150), "1.5", "1.5 (150 in the device)"},
        {lineSize, Variant::i4(7), "0.07", "0.07 (7 in the device)"},
        {lineSize, Variant::i4(32767), "327.67", "327.67 (32767 in the device)"},
        {lineSize, Variant::i4(0), "0", "0 (0 in the device)"},
        {bounded, Variant::i4(6500), "650", "650 (6500 in the device)"},
        {unscaled, Variant::i2(5), "5.00", "5.00"},
    };
    // showHeld is the now-line form: the shown text followed, for scaled rows, by the whole number
    // in parentheses.
    for (const auto& c : shown) EXPECT_EQ(showHeld(typeOf(c.type), c.value.raw(), u"en"), c.held);
    // showValue gives the shown text alone, without the device number.
    for (const auto& c : shown) EXPECT_EQ(showValue(typeOf(c.type), c.value.raw(), u"en"), c.shown);
}

}  // namespace
