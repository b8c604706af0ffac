// The item model's host classes: list positions, the exact trace of a call sequence, fault injection
// (creation included), live counts, the catalogue's identity lookup, the kernel's lookups and the
// rendering of texts in one language.
#include <gtest/gtest.h>

#include "hostlib/host.h"
#include "hostlib/inspect.h"
#include "hostlib/relations.h"
#include "hostlib/variables.h"

using namespace hostlib;

namespace {

// Fixture for the item classes: SetUp takes the live total after registration and reset, and
// TearDown checks it again once the test body's locals are gone.
class ItemClasses : public ::testing::Test {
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
    // Builds a reference through the interface's Init with the given name and kind; Init's result
    // is checked.
    static ComPtr<IDDItemReference> reference(const char16_t* name, LONG kind) {
        auto ref = create<IDDItemReference>(CLSID_DDItemReference);
        Bstr n(name);
        BSTR raw = n.get();
        EXPECT_EQ(ref->Init(&raw, &kind), S_OK);
        return ref;
    }
    // An item of class C registered in the catalogue under name.
    template <class C, class I>
    static ComPtr<I> registered(DDItemCatalog& catalog, const char16_t* name, REFCLSID clsid) {
        // C::kind gives the reference its kind, so name and kind together are what the catalogue
        // later matches on; the item joins the catalogue through its IDDItem face, obtained via
        // get_Item.
        auto item = create<I>(clsid);
        auto ref = reference(name, C::kind);
        IDDItemReference* r = ref.get();
        EXPECT_EQ(item->putref_Reference(&r), S_OK);
        ComPtr<IDispatch> face;
        EXPECT_EQ(item->get_Item(&face), S_OK);
        ComPtr<IDDItem> itemFace;
        EXPECT_EQ(face.as(itemFace), S_OK);
        IDDItem* f = itemFace.get();
        EXPECT_EQ(catalog.Add(&f), S_OK);
        return item;
    }

    long before_ = 0;
};

// Names of the list's references in list order, read through the implementation.
std::vector<std::string> names(const DDReferenceList& list) {
    std::vector<std::string> out;
    for (const auto& r : list.entries()) out.push_back(toUtf8(hostCast<DDItemReference>(r.get())->name()));
    return out;
}

TEST_F(ItemClasses, ReferenceListAddHonoursListPositions) {
    struct Case {
        const char* name;
        std::vector<std::pair<LONG, LONG>> positions;  // (Before, After) for a, b, c
        std::vector<std::string> expected;
    };
    // The mixed case traced: a is appended giving [a], b goes in front giving [b, a], and c is
    // appended giving [b, a, c].
    const Case cases[] = {
        {"(0, 0) appends", {{0, 0}, {0, 0}, {0, 0}}, {"a", "b", "c"}},
        {"(1, 0) inserts in front", {{1, 0}, {1, 0}, {1, 0}}, {"c", "b", "a"}},
        {"mixed", {{0, 0}, {1, 0}, {0, 0}}, {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = create<IDDReferenceList>(CLSID_DDReferenceList);
        const char16_t* n[] = {u"a", u"b", u"c"};
        for (int i = 0; i < 3; ++i) {
            auto ref = reference(n[i], DDItemKind_Method);
            IDDItemReference* r = ref.get();
            LONG before = c.positions[i].first, after = c.positions[i].second;
            ASSERT_EQ(list->Add(&r, &before, &after), S_OK);
        }
        EXPECT_EQ(names(*hostCast<DDReferenceList>(list.get())), c.expected);
    }
}

TEST_F(ItemClasses, ReferenceListRejectsOtherPositionsAndNothing) {
    auto list = create<IDDReferenceList>(CLSID_DDReferenceList);
    auto ref = reference(u"a", DDItemKind_Method);
    IDDItemReference* r = ref.get();
    // Only (0, 0) and (1, 0) are accepted; these three pairs each give E_INVALIDARG.
    for (auto [b, a] : {std::pair<LONG, LONG>{0, 1}, {1, 1}, {2, 0}}) {
        EXPECT_EQ(list->Add(&r, &b, &a), E_INVALIDARG) << b << "," << a;
    }
    IDDItemReference* nothing = nullptr;
    LONG zero = 0;
    // A null reference or a null Before gives E_POINTER, and none of the refused calls leave an
    // entry.
    EXPECT_EQ(list->Add(&nothing, &zero, &zero), E_POINTER);
    EXPECT_EQ(list->Add(&r, nullptr, &zero), E_POINTER);
    EXPECT_TRUE(hostCast<DDReferenceList>(list.get())->entries().empty());
}

TEST_F(ItemClasses, TraceOfACallSequence) {
    // Tracing is on before the first creation, so creations appear as "new" lines and count toward
    // calls().
    Instruments::get().setTracing(true);
    ComPtr<IDDItemReference> ref;
    ASSERT_EQ(CoCreateInstance(CLSID_DDItemReference, &ref), S_OK);
    Bstr name(u"loop_alarm_code");
    BSTR n = name.get();
    LONG kind = DDItemKind_Variable;
    ASSERT_EQ(ref->Init(&n, &kind), S_OK);
    ComPtr<IDDVariable> variable;
    ASSERT_EQ(CoCreateInstance(CLSID_DDVariable, &variable), S_OK);
    IDDItemReference* r = ref.get();
    ASSERT_EQ(variable->putref_Reference(&r), S_OK);
    static constexpr StaticBstr label(u"|en|Alarm Direction");
    ASSERT_EQ(variable->put_Label(label), S_OK);
    ComPtr<IDDVariableType> type;
    // get_Type is traced with the object it hands out, DDVariableType#1; no creation line appears
    // for that type.
    ASSERT_EQ(variable->get_Type(&type), S_OK);
    LONG index = 0;
    Variant max = Variant::i4(16777215);
    ASSERT_EQ(type->put_MaxValue(&index, max.get()), S_OK);
    VARIANT_BOOL no = VARIANT_FALSE;
    ASSERT_EQ(type->put_ArithmeticFlag(&no), S_OK);

    EXPECT_EQ(Instruments::get().traceText(),
              "new DDItemReference#1\n"
              "DDItemReference#1.Init(\"loop_alarm_code\", I4:0)\n"
              "new DDVariable#1\n"
              "DDVariable#1.putref_Reference(DDItemReference#1)\n"
              "DDVariable#1.put_Label(\"|en|Alarm Direction\")\n"
              "DDVariable#1.get_Type() -> DDVariableType#1\n"
              "DDVariableType#1.put_MaxValue(I4:0, I4:16777215)\n"
              "DDVariableType#1.put_ArithmeticFlag(BOOL:0)\n");
    // Eight counted calls, one per trace line: two creations and six members.
    EXPECT_EQ(Instruments::get().calls(), 8u);
}

TEST_F(ItemClasses, FaultInjectionFailsCallNOnceOrFromThereOn) {
    const HRESULT code = static_cast<HRESULT>(0x8004DEADu);
    auto ref = create<IDDItemReference>(CLSID_DDItemReference);
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    Bstr name(u"x");
    // Five host calls, the last one a creation.
    auto run = [&] {
        BSTR n = name.get();
        LONG kind = 0;
        IDDItemReference* r = ref.get();
        ComPtr<IDDVariableType> type;
        ComPtr<IDDEnumValue> entry;
        // Elements of a braced initialiser list are evaluated left to right, so the five calls run
        // and are counted in the order listed; a failed call does not stop the later ones.
        std::vector<HRESULT> codes{ref->Init(&n, &kind), variable->putref_Reference(&r),
                                   variable->put_Label(name.get()), variable->get_Type(&type),
                                   CoCreateInstance(CLSID_DDEnumValue, &entry)};
        // A failing get_Type or creation must leave its output null, and a successful one must
        // fill it.
        EXPECT_EQ(codes[3] == S_OK, type != nullptr);
        EXPECT_EQ(codes[4] == S_OK, entry != nullptr);
        return codes;
    };
    // For each call n, once and from there on: with n = 2 once the codes are OK, fail, OK, OK, OK;
    // from there on they are OK, fail, fail, fail, fail.
    for (std::uint64_t n = 1; n <= 5; ++n) {
        for (bool fromThereOn : {false, true}) {
            SCOPED_TRACE("call " + std::to_string(n) + (fromThereOn ? " on" : " once"));
            // Resetting restarts the call count, so the five calls in run are numbered 1 to 5
            // whatever creations came before them.
            Instruments::get().reset();
            Instruments::get().failAt(n, code, fromThereOn);
            const auto codes = run();
            for (std::uint64_t i = 1; i <= 5; ++i)
                EXPECT_EQ(codes[i - 1], i == n || (fromThereOn && i > n) ? code : S_OK) << "call " << i;
        }
    }
}

TEST_F(ItemClasses, FailedCallChangesNothingAndIsTraced) {
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    Instruments::get().setTracing(true);
    // The creation above was counted, so the count is restarted here to make put_Label call 1.
    Instruments::get().resetCalls();
    Instruments::get().failAt(1, E_ACCESSDENIED);
    Bstr label(u"L");
    EXPECT_EQ(variable->put_Label(label.get()), E_ACCESSDENIED);
    EXPECT_FALSE(hostCast<DDVariable>(variable.get())->label().has_value());
    // A failed call is still traced, with its code after !!, and it leaves the label unset; the
    // retry succeeds because the failure fired once.
    EXPECT_EQ(Instruments::get().traceText(), "DDVariable#1.put_Label(\"L\") !! E_ACCESSDENIED\n");
    EXPECT_EQ(variable->put_Label(label.get()), S_OK);
    EXPECT_EQ(hostCast<DDVariable>(variable.get())->label(), u"L");
}

TEST_F(ItemClasses, LiveCountsFollowReleases) {
    {
        auto variable = create<IDDVariable>(CLSID_DDVariable);
        auto type = create<IDDVariableType>(CLSID_DDVariableType);
        // The variable starts with a type of its own; replacing it releases that one, so only one
        // DDVariableType stays live, and a single DDClassSet is live alongside.
        EXPECT_EQ(variable->putref_Type(type.get()), S_OK);
        EXPECT_EQ(Instruments::get().live("DDVariable"), 1);
        EXPECT_EQ(Instruments::get().live("DDVariableType"), 1);  // the replaced one is gone
        EXPECT_EQ(Instruments::get().live("DDClassSet"), 1);
    }
    // Once the pointers leave the scope, the variable, the type and the class set are all
    // released.
    EXPECT_EQ(Instruments::get().liveTotal(), before_);
}

TEST_F(ItemClasses, CatalogueFindsAnItemFromAnotherReference) {
    auto catalog = makeHostObject<DDItemCatalog>();
    // Both items share the name pv_units but differ in kind, and the catalogue keeps them apart.
    auto variable = registered<DDVariable, IDDVariable>(*catalog.get(), u"pv_units", CLSID_DDVariable);
    auto array = registered<DDItemArray, IDDItemArray>(*catalog.get(), u"pv_units", CLSID_DDItemArray);

    struct Case {
        const char16_t* name;
        LONG kind;
        IUnknown* expected;
    };
    // Matching is on exact name and kind: different case, a different kind or a shorter name all
    // find nothing, yet get_Item still answers S_OK.
    const Case cases[] = {
        {u"pv_units", DDItemKind_Variable, static_cast<IDDVariable*>(hostCast<DDVariable>(variable.get()))},
        {u"pv_units", DDItemKind_ItemArray, static_cast<IDDItemArray*>(hostCast<DDItemArray>(array.get()))},
        {u"PV_UNITS", DDItemKind_Variable, nullptr},
        {u"pv_units", DDItemKind_Method, nullptr},
        {u"pv", DDItemKind_Variable, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.name) + " kind " + std::to_string(c.kind));
        auto other = reference(c.name, c.kind);
        IDDItemReference* r = other.get();
        ComPtr<IDispatch> found;
        ASSERT_EQ(catalog->get_Item(&r, &found), S_OK);
        if (!c.expected) {
            EXPECT_FALSE(found);
            continue;
        }
        ComPtr<IDDItem> item;
        ASSERT_EQ(found.as(item), S_OK);
        // Each lookup uses a separate reference object with equal name and kind, so an item is
        // found by those values, not by the reference pointer.
        EXPECT_EQ(hostCast<ItemCore>(item.get()), hostCast<ItemCore>(c.expected));
        // The item's Reference is its own reference object, not the one asked with.
        ComPtr<IDispatch> own;
        ASSERT_EQ(item->get_Reference(&own), S_OK);
        EXPECT_EQ(static_cast<IDispatch*>(hostCast<ItemCore>(item.get())->reference()), own.get());
        EXPECT_NE(static_cast<IDispatch*>(other.get()), own.get());
    }
    catalog->clear();
}

TEST_F(ItemClasses, CatalogueRefusesAnItemWithoutIdentity) {
    auto catalog = makeHostObject<DDItemCatalog>();
    auto variable = create<IDDVariable>(CLSID_DDVariable);
    ComPtr<IDispatch> face;
    ASSERT_EQ(variable->get_Item(&face), S_OK);
    ComPtr<IDDItem> item;
    ASSERT_EQ(face.as(item), S_OK);
    IDDItem* i = item.get();
    // A variable with no reference has no identity and is refused with E_INVALIDARG; nothing is
    // added.
    EXPECT_EQ(catalog->Add(&i), E_INVALIDARG);
    EXPECT_TRUE(catalog->entries().empty());
}

// A catalogue with an array `arr` (elements 0 -> collection c0, 3 -> collection c3) and collection c0
// with member DIGITAL_UNITS -> variable units; c3 is not registered.
class KernelLookups : public ItemClasses {
protected:
    // The base SetUp runs first so its baseline is taken before any of these objects exist.
    void SetUp() override {
        ItemClasses::SetUp();
        catalog_ = makeHostObject<DDItemCatalog>();
        kernel_ = makeHostObject<DDKernel>();
        kernel_->setCatalog(catalog_.get());
        // units, arr and c0 are registered; c3 is named by element 3 but never registered, so that
        // element resolves to nothing.
        units_ = registered<DDVariable, IDDVariable>(*catalog_.get(), u"units", CLSID_DDVariable);
        array_ = registered<DDItemArray, IDDItemArray>(*catalog_.get(), u"arr", CLSID_DDItemArray);
        c0_ = registered<DDCollection, IDDCollection>(*catalog_.get(), u"c0", CLSID_DDCollection);

        auto elements = create<IDDElementList>(CLSID_DDElementList);
        for (auto [index, target] : {std::pair<SHORT, const char16_t*>{0, u"c0"}, {3, u"c3"}}) {
            auto element = create<IDDElement>(CLSID_DDElement);
            element->put_Index(index);
            element->putref_Reference(reference(target, DDItemKind_Collection).get());
            IDDElement* e = element.get();
            LONG zero = 0;
            // Elements are appended with (0, 0), so element 0 comes before element 3.
            ASSERT_EQ(elements->Add(&e, &zero, &zero), S_OK);
        }
        array_->putref_Elements(elements.get());

        auto members = create<IDDMemberList>(CLSID_DDMemberList);
        auto member = create<IDDMember>(CLSID_DDMember);
        Bstr name(u"DIGITAL_UNITS");
        member->put_Name(name.get());
        member->putref_Reference(reference(u"units", DDItemKind_Variable).get());
        IDDMember* m = member.get();
        ASSERT_EQ(members->Add(&m), S_OK);
        c0_->putref_Members(members.get());
    }
    // Empties the catalogue and drops every pointer the fixture holds before the base TearDown
    // checks the live total.
    void TearDown() override {
        catalog_->clear();
        units_.reset();
        array_.reset();
        c0_.reset();
        kernel_.reset();
        catalog_.reset();
        ItemClasses::TearDown();
    }

    // Checks the kernel's HRESULT against expected and returns the output, which is null when
    // nothing was found.
    ComPtr<IDispatch> element(VARIANT* index, HRESULT expected = S_OK) {
        IDDItemArray* a = array_.get();
        ComPtr<IDispatch> out;
        EXPECT_EQ(kernel_->GetArrayElement(&a, index, &out), expected);
        return out;
    }
    ComPtr<IDispatch> member(VARIANT* name, HRESULT expected = S_OK) {
        IDDCollection* c = c0_.get();
        ComPtr<IDispatch> out;
        EXPECT_EQ(kernel_->GetCollectionMember(&c, name, &out), expected);
        return out;
    }
    // Maps any host face back to its implementation core, so different interfaces of one item
    // compare equal.
    static ItemCore* core(const ComPtr<IDispatch>& p) { return hostCast<ItemCore>(p.get()); }

    ComPtr<DDItemCatalog> catalog_;
    ComPtr<DDKernel> kernel_;
    ComPtr<IDDVariable> units_;
    ComPtr<IDDItemArray> array_;
    ComPtr<IDDCollection> c0_;
};

TEST_F(KernelLookups, ResolveFindsRegisteredItemsAndAnswersNothingForUnknownNames) {
    auto known = reference(u"units", DDItemKind_Variable);
    auto unknown = reference(u"no_such_variable", DDItemKind_Variable);
    IDDItemReference* r = known.get();
    ComPtr<IDispatch> found;
    // A known name resolves to the very object that was registered.
    ASSERT_EQ(kernel_->ResolveVariable(&r, &found), S_OK);
    ComPtr<IDDVariable> variable;
    ASSERT_EQ(found.as(variable), S_OK);
    EXPECT_EQ(variable.get(), units_.get());

    r = unknown.get();
    ComPtr<IDispatch> none;
    // An unknown name is not an error: S_OK with a null result.
    ASSERT_EQ(kernel_->ResolveVariable(&r, &none), S_OK);
    EXPECT_FALSE(none);

    auto arrayRef = reference(u"arr", DDItemKind_ItemArray);
    r = arrayRef.get();
    ComPtr<IDispatch> array;
    ASSERT_EQ(kernel_->ResolveItemArray(&r, &array), S_OK);
    EXPECT_EQ(core(array), hostCast<ItemCore>(array_.get()));

    IDDItemReference* missing = nullptr;
    ComPtr<IDispatch> unused;
    EXPECT_EQ(kernel_->ResolveVariable(&missing, &unused), E_POINTER);
}

TEST_F(KernelLookups, GetArrayElementTakesEveryIntegerFormAndAnswersNothingForMissingOnes) {
    LONG l0 = 0;
    SHORT s0 = 0;
    VARIANT byRefI4{};
    byRefI4.vt = VT_BYREF | VT_I4;
    byRefI4.plVal = &l0;
    VARIANT byRefI2{};
    byRefI2.vt = VT_BYREF | VT_I2;
    byRefI2.piVal = &s0;
    Variant i2 = Variant::i2(0), i4 = Variant::i4(0), ui1 = Variant::ui1(0);
    // VT_I2, VT_I4 and VT_UI1 values and by-reference I4 and I2 all mean index 0 and so give
    // element c0.
    for (VARIANT* index : {i2.get(), i4.get(), ui1.get(), &byRefI4, &byRefI2}) {
        SCOPED_TRACE(fmt(*index));
        EXPECT_EQ(core(element(index)), hostCast<ItemCore>(c0_.get()));
    }
    // Index 1 has no element, index 3 has an unregistered target, and an empty variant matches
    // nothing; all three answer S_OK with null. A string index, even "0", is a type mismatch.
    Variant absent = Variant::i2(1), unregistered = Variant::i2(3), empty;
    EXPECT_FALSE(element(absent.get()));
    EXPECT_FALSE(element(unregistered.get()));
    EXPECT_FALSE(element(empty.get()));
    Variant text = Variant::str(u"0");
    EXPECT_FALSE(element(text.get(), DISP_E_TYPEMISMATCH));
}

// A by-reference variant is followed one level; a chain of them (here one pointing at itself) is
// refused, both by the lookup and by the trace line that records it.
TEST_F(KernelLookups, ByReferenceVariantArgumentsAreFollowedOneLevel) {
    Instruments::get().setTracing(true);
    Variant zero = Variant::i2(0), units = Variant::str(u"DIGITAL_UNITS");
    VARIANT toZero{}, toUnits{}, loop{}, chain{};
    // toZero and toUnits point at plain values and are followed; loop points at itself and chain
    // points at toZero, which is by-reference again, so both lie two or more levels deep.
    toZero.vt = toUnits.vt = loop.vt = chain.vt = VT_BYREF | VT_VARIANT;
    toZero.pvarVal = zero.get();
    toUnits.pvarVal = units.get();
    loop.pvarVal = &loop;
    chain.pvarVal = &toZero;

    EXPECT_EQ(core(element(&toZero)), hostCast<ItemCore>(c0_.get()));
    EXPECT_EQ(core(member(&toUnits)), hostCast<ItemCore>(units_.get()));
    for (VARIANT* bad : {&loop, &chain}) {
        EXPECT_FALSE(element(bad, DISP_E_TYPEMISMATCH));
        EXPECT_FALSE(member(bad, DISP_E_TYPEMISMATCH));
    }
    const auto& lines = Instruments::get().trace();
    ASSERT_FALSE(lines.empty());
    // The last trace line comes from member(&chain): a by-reference argument is written as ByRef
    // with its vt in hex, VT_BYREF | VT_VARIANT giving 400C, then the value reached, or ? when it
    // was refused.
    EXPECT_NE(lines.back().find("ByRef400C:?"), std::string::npos) << lines.back();
    EXPECT_NE(Instruments::get().traceText().find("GetArrayElement(DDItemArray#1, ByRef400C:I2:0)"), std::string::npos)
        << Instruments::get().traceText();
}

TEST_F(KernelLookups, GetCollectionMemberComparesNamesAsStored) {
    Variant name = Variant::str(u"DIGITAL_UNITS");
    ComPtr<IDispatch> found = member(name.get());
    ComPtr<IDDItem> item;
    ASSERT_EQ(found.as(item), S_OK);
    EXPECT_EQ(hostCast<ItemCore>(item.get()), hostCast<ItemCore>(units_.get()));

    // The stored name DIGITAL_UNITS matches only when given exactly; a lowercase or absent name
    // finds nothing with S_OK, while a numeric name is a type mismatch.
    Variant lower = Variant::str(u"digital_units"), other = Variant::str(u"RANGING");
    EXPECT_FALSE(member(lower.get()));
    EXPECT_FALSE(member(other.get()));
    Variant number = Variant::i2(1);
    EXPECT_FALSE(member(number.get(), DISP_E_TYPEMISMATCH));
}

// The text rendering shows a marked text in one language's segment: an untagged lead counts as
// English, a text without the language's segment shows the English one, and no language keeps the
// whole text. Unmarked values and the JSON rendering always keep the whole text.
TEST(Rendering, MarkedTextsInOneLanguage) {
    // The label has an untagged lead and two tagged segments; the help is all tagged and has no fr
    // or de segment; the value node is not made with textNode, so it is never split.
    const Node node{"Variable",
                    "flow",
                    {textNode("label", u"Flow|fr|Debit|de|Durchfluss"), textNode("help", u"|en|Rate|kt|ryuuryou"),
                     Node{"value", "BSTR:a|de|b", {}}}};
    // Traced: fr finds Debit for the label but no fr help, so the help falls back to the en
    // segment Rate; kt finds ryuuryou in the help but none in the label, so the label falls back
    // to its untagged lead Flow.
    const struct {
        const char16_t* language;
        const char* label;
        const char* help;
    } cases[] = {
        {u"", "Flow|fr|Debit|de|Durchfluss", "|en|Rate|kt|ryuuryou"},
        {u"en", "Flow", "Rate"},
        {u"fr", "Debit", "Rate"},
        {u"de", "Durchfluss", "Rate"},
        {u"kt", "Flow", "ryuuryou"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderText(node, c.language),
                  std::string("Variable: flow\n  label: ") + c.label + "\n  help: " + c.help + "\n  value: BSTR:a|de|b\n")
            << toUtf8(c.language);
    EXPECT_EQ(renderJson(node),
              R"({"key":"Variable","value":"flow","children":[{"key":"label","value":"Flow|fr|Debit|de|Durchfluss"},)"
              R"({"key":"help","value":"|en|Rate|kt|ryuuryou"},{"key":"value","value":"BSTR:a|de|b"}]})");
}

}  // namespace
