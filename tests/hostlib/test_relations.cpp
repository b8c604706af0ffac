// Collections, item arrays and relations: the IDDItem face of every item class, element lists
// (positions and enumeration) and the lists that owners hand back.
#include <gtest/gtest.h>

#include "hostlib/host.h"
#include "hostlib/relations.h"
#include "hostlib/variables.h"

using namespace hostlib;

namespace {

// Fixture for the item-class tests: it registers the host classes, resets the instruments and
// records the live-object total, and TearDown fails any test that ends with more or fewer host
// objects alive than it started with.
class RelationClasses : public ::testing::Test {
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

// The typed getter of kind k.
HRESULT typedGetter(IDDItem* item, LONG k, IDispatch** out) {
    switch (k) {
        case DDItemKind_Variable: return item->get_Variable(out);
        case DDItemKind_Command: return item->get_Command(out);
        case DDItemKind_Menu: return item->get_Menu(out);
        case DDItemKind_EditDisplay: return item->get_EditDisplay(out);
        case DDItemKind_Method: return item->get_Method(out);
        case DDItemKind_RefreshRelation: return item->get_RefreshRelation(out);
        case DDItemKind_UnitRelation: return item->get_UnitRelation(out);
        case DDItemKind_WriteAsOneRelation: return item->get_WriteAsOneRelation(out);
        case DDItemKind_ItemArray: return item->get_ItemArray(out);
        default: return item->get_Collection(out);
    }
}

// For each item class: set a reference through the class's own putref_Reference, read it back
// through the IDDItem face, then call every typed getter and expect a null result except for the
// object's own kind.
TEST_F(RelationClasses, ItemFaceGivesTheOwnReferenceAndOnlyTheOwnKind) {
    struct Case {
        CLSID clsid;
        DDItemKind kind;
        IID face;
    };
    const Case cases[] = {
        {CLSID_DDVariable, DDItemKind_Variable, IDDVariable::iid},
        {CLSID_DDItemArray, DDItemKind_ItemArray, IDDItemArray::iid},
        {CLSID_DDCollection, DDItemKind_Collection, IDDCollection::iid},
        {CLSID_DDUnitRelation, DDItemKind_UnitRelation, IDDUnitRelation::iid},
        {CLSID_DDRefreshRelation, DDItemKind_RefreshRelation, IDDRefreshRelation::iid},
        {CLSID_DDWriteAsOneRelation, DDItemKind_WriteAsOneRelation, IDDWriteAsOneRelation::iid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        ComPtr<IUnknown> obj;
        // The full CoCreateInstance form asks for IUnknown because the concrete class differs per
        // case; create<I> needs the interface type at compile time.
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, reinterpret_cast<void**>(&obj)), S_OK);
        auto* core = hostCast<ItemCore>(obj.get());
        ASSERT_NE(core, nullptr);
        auto ref = create<IDDItemReference>(CLSID_DDItemReference);
        IDDItemReference* r = ref.get();
        // putref_Reference takes a pointer to the interface pointer, hence the extra level.
        IDDItemReference** rr = &r;
        // Each class has its own putref_Reference, so the setter is reached through a hostCast to
        // the concrete class.
        switch (c.kind) {
            case DDItemKind_Variable: hostCast<DDVariable>(obj.get())->putref_Reference(rr); break;
            case DDItemKind_ItemArray: hostCast<DDItemArray>(obj.get())->putref_Reference(rr); break;
            case DDItemKind_Collection: hostCast<DDCollection>(obj.get())->putref_Reference(rr); break;
            case DDItemKind_UnitRelation: hostCast<DDUnitRelation>(obj.get())->putref_Reference(rr); break;
            case DDItemKind_RefreshRelation: hostCast<DDRefreshRelation>(obj.get())->putref_Reference(rr); break;
            default: hostCast<DDWriteAsOneRelation>(obj.get())->putref_Reference(rr); break;
        }
        ComPtr<IDDItem> item;
        ASSERT_EQ(obj.as(item), S_OK);
        ComPtr<IDispatch> own;
        ASSERT_EQ(item->get_Reference(&own), S_OK);
        // Compared as IDispatch pointers, so the getter must hand back the very object that was
        // set.
        EXPECT_EQ(own.get(), static_cast<IDispatch*>(ref.get()));

        // Every getter must succeed even for a kind the object is not; the wrong kinds show up
        // only as a null out-pointer.
        for (LONG k = DDItemKind_Variable; k <= DDItemKind_Collection; ++k) {
            ComPtr<IDispatch> typed;
            ASSERT_EQ(typedGetter(item.get(), k, &typed), S_OK) << kindName(k);
            if (k != c.kind) {
                EXPECT_FALSE(typed) << kindName(k);
                continue;
            }
            void* face = nullptr;
            // QueryInterface adds a reference, released at once; this only proves the typed object
            // offers the expected interface.
            ASSERT_EQ(typed->QueryInterface(c.face, &face), S_OK);
            static_cast<IUnknown*>(face)->Release();
            // The typed getter returns the same underlying ItemCore, not another object of that
            // kind.
            EXPECT_EQ(hostCast<ItemCore>(typed.get()), core);
        }
    }
}

// Walks the list through IEnumerable one element per Next call and collects each element's Index.
// It stops when Next fetches nothing or at the first failed Next, storing that code in failure
// when one is given; the indexes read so far are returned.
std::vector<SHORT> enumerate(IDDElementList* list, HRESULT* failure = nullptr) {
    std::vector<SHORT> out;
    ComPtr<IEnumerable> enumerable;
    EXPECT_EQ(ComPtr<IDDElementList>(list).as(enumerable), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(enumerable->get__NewEnum(&unknown), S_OK);
    ComPtr<IEnumVARIANT> e;
    EXPECT_EQ(unknown.as(e), S_OK);
    for (;;) {
        Variant v;
        ULONG fetched = 0;
        HRESULT hr = e->Next(1, &v, &fetched);
        if (FAILED(hr)) {
            if (failure) *failure = hr;
            break;
        }
        if (fetched == 0) break;
        ComPtr<IDDElement> element;
        EXPECT_EQ(ComPtr<IDispatch>(v.raw().pdispVal).as(element), S_OK);
        // Stays -1 if get_Index fails, so a failed read shows up in the result.
        SHORT index = -1;
        element->get_Index(&index);
        out.push_back(index);
    }
    return out;
}

TEST_F(RelationClasses, ElementListEnumeratesFirstToLastInListOrder) {
    auto list = create<IDDElementList>(CLSID_DDElementList);
    EXPECT_TRUE(enumerate(list.get()).empty());
    // Before 0 appends and Before 1 puts the element first: 1 gives [1], 2 gives [1,2], and 0 at
    // position 1 gives [0,1,2].
    const std::pair<SHORT, LONG> adds[] = {{1, 0}, {2, 0}, {0, 1}};  // index, Before
    for (auto [index, before] : adds) {
        auto element = create<IDDElement>(CLSID_DDElement);
        element->put_Index(index);
        IDDElement* e = element.get();
        LONG after = 0;
        ASSERT_EQ(list->Add(&e, &before, &after), S_OK);
    }
    EXPECT_EQ(enumerate(list.get()), (std::vector<SHORT>{0, 1, 2}));

    // A walk whose Next fails ends there with the code.
    Instruments::get().resetCalls();
    // Counting from the reset, the calls are get__NewEnum, Next, get_Index and the second Next;
    // that fourth call fails, so only index 0 is collected.
    Instruments::get().failAt(4, E_ACCESSDENIED);  // get__NewEnum, Next, get_Index, Next
    HRESULT failure = S_OK;
    EXPECT_EQ(enumerate(list.get(), &failure), (std::vector<SHORT>{0}));
    EXPECT_EQ(failure, E_ACCESSDENIED);
}

TEST_F(RelationClasses, WriteAsOneListHonoursListPositions) {
    auto list = create<IDDWriteAsOneItemList>(CLSID_DDWriteAsOneItemList);
    std::vector<IDDWriteAsOneItem*> made;
    // Positions 0, 0 and 1 give made[0]; made[0], made[1]; then made[2] moved to the front.
    for (LONG before : {0, 0, 1}) {
        auto item = create<IDDWriteAsOneItem>(CLSID_DDWriteAsOneItem);
        made.push_back(item.get());
        IDDWriteAsOneItem* i = item.get();
        LONG after = 0;
        ASSERT_EQ(list->Add(&i, &before, &after), S_OK);
    }
    // entries() is read through the concrete class so the stored order is checked directly,
    // without enumeration.
    const auto& entries = hostCast<DDWriteAsOneItemList>(list.get())->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].get(), made[2]);
    EXPECT_EQ(entries[1].get(), made[0]);
    EXPECT_EQ(entries[2].get(), made[1]);
}

// Each owner's list getter yields null until a list is set, then exactly the list last set.
TEST_F(RelationClasses, OwnersHandBackTheListLastSet) {
    auto collection = create<IDDCollection>(CLSID_DDCollection);
    auto array = create<IDDItemArray>(CLSID_DDItemArray);
    auto unit = create<IDDUnitRelation>(CLSID_DDUnitRelation);
    auto refresh = create<IDDRefreshRelation>(CLSID_DDRefreshRelation);
    auto wao = create<IDDWriteAsOneRelation>(CLSID_DDWriteAsOneRelation);

    // set and get wrap one owner's pair of accessors; List is taken from fresh's pointee, so one
    // lambda serves every list type.
    auto check = [](auto set, auto get, auto fresh) {
        using List = std::remove_reference_t<decltype(*fresh.get())>;
        ComPtr<List> before;
        ASSERT_EQ(get(&before), S_OK);
        EXPECT_FALSE(before) << "Nothing until one is set";
        ASSERT_EQ(set(fresh.get()), S_OK);
        ComPtr<List> after;
        ASSERT_EQ(get(&after), S_OK);
        EXPECT_EQ(after, fresh);
    };
    check([&](auto* l) { return collection->putref_Members(l); }, [&](auto** l) { return collection->get_Members(l); },
          create<IDDMemberList>(CLSID_DDMemberList));
    check([&](auto* l) { return array->putref_Elements(l); }, [&](auto** l) { return array->get_Elements(l); },
          create<IDDElementList>(CLSID_DDElementList));
    check([&](auto* l) { return unit->putref_Dependents(l); }, [&](auto** l) { return unit->get_Dependents(l); },
          create<IDDVariableReferenceList>(CLSID_DDVariableReferenceList));
    // A refresh relation holds two lists, each checked with its own fresh list.
    check([&](auto* l) { return refresh->putref_RefreshItems(l); },
          [&](auto** l) { return refresh->get_RefreshItems(l); },
          create<IDDVariableReferenceList>(CLSID_DDVariableReferenceList));
    check([&](auto* l) { return refresh->putref_TriggerItems(l); },
          [&](auto** l) { return refresh->get_TriggerItems(l); },
          create<IDDVariableReferenceList>(CLSID_DDVariableReferenceList));
    check([&](auto* l) { return wao->putref_Items(l); }, [&](auto** l) { return wao->get_Items(l); },
          create<IDDWriteAsOneItemList>(CLSID_DDWriteAsOneItemList));
}

}  // namespace
