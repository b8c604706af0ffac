// The menu model's host classes: the entry list a menu holds, list positions and qualifiers.
#include <gtest/gtest.h>

#include "hostlib/inspect.h"
#include "hostlib/items.h"
#include "hostlib/menus.h"

using namespace hostlib;

namespace {

// Fixture for the menu tests: SetUp records how many host objects are alive, and TearDown requires
// the count to be back to that number, so every object a test creates must be released by the end
// of its body.
class MenuClasses : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before any create call, because create builds objects through CoCreateInstance by
        // class id.
        registerMenuClasses();
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
    }
    void TearDown() override {
        Instruments::get().reset();
        // Runs after the test body's smart pointers have gone out of scope, so any object still
        // alive here was leaked.
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }
    // If creation fails, this records a test failure and returns an empty pointer instead of
    // stopping the test.
    template <class I>
    static ComPtr<I> create(REFCLSID clsid) {
        ComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, &p), S_OK);
        return p;
    }
    long before_ = 0;
};

TEST_F(MenuClasses, MenuReturnsTheListSetLastAndEntriesStandInAddOrder) {
    auto menu = create<IDDMenu>(CLSID_DDMenu);
    ComPtr<IDDMenuItemList> none;
    ASSERT_EQ(menu->get_Items(&none), S_OK);
    // A new menu reports success on get_Items but yields no list.
    EXPECT_FALSE(none);

    auto old = create<IDDMenuItemList>(CLSID_DDMenuItemList);
    auto list = create<IDDMenuItemList>(CLSID_DDMenuItemList);
    ASSERT_EQ(menu->putref_Items(old.get()), S_OK);
    // The second putref replaces the first list; the end of the test checks that the replaced list
    // stayed empty.
    ASSERT_EQ(menu->putref_Items(list.get()), S_OK);

    std::vector<IDDMenuItem*> added;
    for (int i = 0; i < 3; ++i) {
        auto entry = create<IDDMenuItem>(CLSID_DDMenuItem);
        ComPtr<IDDMenuItemList> current;
        ASSERT_EQ(menu->get_Items(&current), S_OK);
        // get_Items hands back the very list object that was set, not a copy.
        ASSERT_EQ(current.get(), list.get());
        LONG zero = 0, zero2 = 0;
        IDDMenuItem* raw = entry.get();
        // Add takes the entry by pointer to pointer plus two zeroed LONGs. raw is recorded after
        // the call, so added holds whatever Add left in it.
        ASSERT_EQ(current->Add(&raw, &zero, &zero2), S_OK);
        added.push_back(raw);
    }
    const auto& entries = hostCast<DDMenuItemList>(list.get())->entries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries must sit in the list in the same order they were added.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(entries[i].get(), added[i]);
    EXPECT_TRUE(hostCast<DDMenuItemList>(old.get())->entries().empty());
}

TEST_F(MenuClasses, QualifiersAreKeptPerIndexAndOtherIndexesRefused) {
    auto entry = create<IDDMenuItem>(CLSID_DDMenuItem);
    const auto* held = hostCast<DDMenuItem>(entry.get());
    // bad is 2, one past the two qualifier indexes, so put_Qualifier refuses it with
    // DISP_E_BADINDEX.
    LONG display = DDMenuItemQualifier_DisplayValue, readOnly = DDMenuItemQualifier_ReadOnly, bad = 2;
    ASSERT_EQ(entry->put_Qualifier(&display, VARIANT_TRUE), S_OK);
    EXPECT_EQ(held->qualifier(DDMenuItemQualifier_DisplayValue), true);
    // qualifier returns an optional, so an index never set reads as empty rather than false.
    EXPECT_FALSE(held->qualifier(DDMenuItemQualifier_ReadOnly).has_value());
    ASSERT_EQ(entry->put_Qualifier(&readOnly, VARIANT_TRUE), S_OK);
    EXPECT_EQ(held->qualifier(DDMenuItemQualifier_ReadOnly), true);
    EXPECT_EQ(entry->put_Qualifier(&bad, VARIANT_TRUE), DISP_E_BADINDEX);
    EXPECT_EQ(entry->put_Qualifier(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(MenuClasses, EntryKeepsItsReferenceAndTheItemFaceLeadsBackToTheMenu) {
    auto menu = create<IDDMenu>(CLSID_DDMenu);
    auto entry = create<IDDMenuItem>(CLSID_DDMenuItem);
    auto reference = makeHostObject<DDItemReference>();
    reference->set(u"root_menu", DDItemKind_Menu);
    ASSERT_EQ(entry->putref_Reference(reference.get()), S_OK);
    EXPECT_EQ(hostCast<DDMenuItem>(entry.get())->reference(), reference.get());

    ComPtr<IDispatch> face;
    // The menu's item face comes back as IDispatch. Querying it for IDDItem gives a get_Menu whose
    // result must be the same menu object, compared by pointer.
    ASSERT_EQ(menu->get_Item(&face), S_OK);
    ComPtr<IDDItem> item;
    ASSERT_EQ(face.as(item), S_OK);
    ComPtr<IDispatch> typed;
    ASSERT_EQ(item->get_Menu(&typed), S_OK);
    ComPtr<IDDMenu> again;
    ASSERT_EQ(typed.as(again), S_OK);
    EXPECT_EQ(again.get(), menu.get());
}

TEST_F(MenuClasses, InspectShowsLabelAndEntriesWithQualifiers) {
    auto menu = create<IDDMenu>(CLSID_DDMenu);
    ASSERT_EQ(menu->put_Label(StaticBstr(u"|en|Configure")), S_OK);
    auto list = create<IDDMenuItemList>(CLSID_DDMenuItemList);
    ASSERT_EQ(menu->putref_Items(list.get()), S_OK);
    struct Entry {
        const char16_t* name;
        DDItemKind kind;
        int qualifiers;  // how many, from DisplayValue on
    };
    for (const Entry& e : {Entry{u"Guided_Setup_hh", DDItemKind_Menu, 0}, Entry{u"tag", DDItemKind_Variable, 1},
                           Entry{u"write_protect", DDItemKind_Variable, 2}}) {
        auto entry = create<IDDMenuItem>(CLSID_DDMenuItem);
        auto reference = makeHostObject<DDItemReference>();
        reference->set(e.name, e.kind);
        ASSERT_EQ(entry->putref_Reference(reference.get()), S_OK);
        // q counts from zero, so a count of 2 sets indexes 0 and 1, which the expected text shows
        // as DisplayValue, ReadOnly.
        for (LONG q = 0; q < e.qualifiers; ++q) ASSERT_EQ(entry->put_Qualifier(&q, VARIANT_TRUE), S_OK);
        LONG zero = 0, zero2 = 0;
        IDDMenuItem* raw = entry.get();
        ASSERT_EQ(list->Add(&raw, &zero, &zero2), S_OK);
    }
    // The rendered text lists entries in add order, each as kind then name, with its set
    // qualifiers in brackets; an entry with no qualifiers gets no brackets.
    EXPECT_EQ(renderText(inspect(menu.get())),
              "Menu\n"
              "  label: |en|Configure\n"
              "  entries\n"
              "    entry: Menu Guided_Setup_hh\n"
              "    entry: Variable tag [DisplayValue]\n"
              "    entry: Variable write_protect [DisplayValue, ReadOnly]\n");
}

}  // namespace
