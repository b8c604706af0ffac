// The variable model's host classes: what a variable holds from creation, type replacement, the
// enumeration lookup, indexed flags, stored variants and the current value.
#include <gtest/gtest.h>

#include "hostlib/host.h"
#include "hostlib/variables.h"

using namespace hostlib;

namespace {

class VariableClasses : public ::testing::Test {
protected:
    void SetUp() override {
        registerHostClasses();
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
    }
    void TearDown() override {
        Instruments::get().reset();
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }
    template <class I>
    static ComPtr<I> create(REFCLSID clsid) {
        ComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, &p), S_OK);
        return p;
    }
    long before_ = 0;
};

TEST_F(VariableClasses, VariableHoldsTypeAndClassSetFromCreationAndTypeSetReplaces) {
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    ComPtr<IDDVariableType> first, again, replaced;
    ComPtr<IDDClassSet> classes;
    ASSERT_EQ(variable->get_Type(&first), S_OK);
    ASSERT_EQ(variable->get_ClassSet(&classes), S_OK);
    ASSERT_TRUE(first);
    ASSERT_TRUE(classes);
    ASSERT_EQ(variable->get_Type(&again), S_OK);
    EXPECT_EQ(first, again);

    auto fresh = create<IDDVariableType>(CLSID_DDVariableType);
    ASSERT_EQ(variable->putref_Type(fresh.get()), S_OK);
    ASSERT_EQ(variable->get_Type(&replaced), S_OK);
    EXPECT_EQ(replaced, fresh);
}

TEST_F(VariableClasses, EnumValueFindsTheEntryWithThatValue) {
    auto type = create<IDDVariableType>(CLSID_DDVariableType);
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
    add(1, u"|en|Low again");  // a repeated computation appends again

    struct Case {
        LONG value;
        const char16_t* description;  // null: Nothing
    };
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
    EXPECT_EQ(hostCast<DDVariableType>(type.get())->enumEntries().size(), 3u);
}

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
    const Case cases[] = {
        {"class set", [&](LONG* i, VARIANT_BOOL v) { return classes->put_Flag(i, v); }, 13},
        {"handling", [&](LONG* i, VARIANT_BOOL v) { return variable->put_Handling(i, v); }, 2},
        {"status classes", [&](LONG* i, VARIANT_BOOL v) { return status->put_Flag(i, v); }, 16},
        {"output class", [&](LONG* i, VARIANT_BOOL v) { return output->put_Flag(i, v); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (LONG i : {LONG{0}, c.count - 1}) EXPECT_EQ(c.put(&i, VARIANT_TRUE), S_OK) << i;
        for (LONG i : {LONG{-1}, c.count}) EXPECT_EQ(c.put(&i, VARIANT_TRUE), E_INVALIDARG) << i;
        EXPECT_EQ(c.put(nullptr, VARIANT_TRUE), E_POINTER);
    }
    auto* v = hostCast<DDVariable>(variable.get());
    EXPECT_TRUE(v->readable());
    EXPECT_TRUE(v->writable());
    LONG read = DDHandling_Read;
    variable->put_Handling(&read, VARIANT_FALSE);
    EXPECT_FALSE(v->readable());
    EXPECT_TRUE(hostCast<DDClassSet>(classes.get())->flag(12));
    EXPECT_FALSE(hostCast<DDClassSet>(classes.get())->flag(5));
}

TEST_F(VariableClasses, TypeKeepsVariantsByValueAndTheObjectsLastSet) {
    auto type = create<IDDVariableType>(CLSID_DDVariableType);
    LONG source = 16777215, index = 0;
    VARIANT byRef{};
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &source;
    ASSERT_EQ(type->put_MaxValue(&index, &byRef), S_OK);
    Variant scaling = Variant::r8(0.01);
    ASSERT_EQ(type->put_ScalingFactor(scaling.get()), S_OK);
    source = 1;  // the host keeps the value it was given, not the caller's variable
    auto* t = hostCast<DDVariableType>(type.get());
    EXPECT_EQ(fmt(t->maxValues().at(0).raw()), "I4:16777215");
    EXPECT_EQ(fmt(t->scalingFactor().raw()), "R8:0.01");

    auto list = create<IDDIndexList>(CLSID_DDIndexList);
    IDDIndexList* l = list.get();
    ASSERT_EQ(type->putref_IndexValues(&l), S_OK);
    ComPtr<IDDIndexList> back;
    ASSERT_EQ(type->get_IndexValues(&back), S_OK);
    EXPECT_EQ(back, list);
    ComPtr<IDDItemArray> noArray;
    ASSERT_EQ(type->get_IndexedArray(&noArray), S_OK);
    EXPECT_FALSE(noArray);
}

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

}  // namespace
