// The menu procedure on fixed pages: the exact host calls of one page, what a second computation
// leaves on the same object, and where a failing host call stops a computation.
#include <string>

#include "hostlib/menus.h"
#include "tests/support/package_fixture.h"

namespace {
using ddtest::Lines;

constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);

using ddtest::operator+;
// The calls of entry i (its own DDMenuItem#i and DDItemReference#i) on DDMenu#1 with list DDMenuItemList#1.
Lines entry(int i, const std::string& name, int kind, Lines qualifiers = {}) {
    const std::string e = "DDMenuItem#" + std::to_string(i), r = "DDItemReference#" + std::to_string(i);
    Lines l{"new " + e, "new " + r, r + ".Init(\"" + name + "\", I4:" + std::to_string(kind) + ")",
            e + ".putref_Reference(" + r + ")"};
    for (const auto& q : qualifiers) l.push_back(e + ".put_Qualifier(" + q + ")");
    return l + Lines{"DDMenu#1.get_Items() -> DDMenuItemList#1", "DDMenuItemList#1.Add(" + e + ", I4:0, I4:0)"};
}
const Lines kDisplayValue{"I4:0, BOOL:-1"};
const Lines kDisplayValueReadOnly{"I4:0, BOOL:-1", "I4:1, BOOL:-1"};

const Lines kEmptyPipe =
    Lines{"DDMenu#1.put_Label(\"|en|Empty Pipe\")", "new DDMenuItemList#1", "DDMenu#1.putref_Items(DDMenuItemList#1)"} +
    entry(1, "ep_value", 0, kDisplayValueReadOnly) + entry(2, "ep_set_level_value", 0, kDisplayValue) +
    entry(3, "ep_trigger_counts", 0, kDisplayValue);

class MenuFrame : public ddtest::PackageFixture {
protected:
    hostlib::DDMenu* menu(std::string_view name) { return host().item<hostlib::DDMenu>(name); }
    static const std::vector<ComPtr<IDDMenuItem>>& entriesOf(IDDMenuItemList* list) {
        return hostlib::hostCast<hostlib::DDMenuItemList>(list)->entries();
    }
    static std::string targetOf(IDDMenuItem* e) {
        auto* reference =
            hostlib::hostCast<hostlib::DDItemReference>(hostlib::hostCast<hostlib::DDMenuItem>(e)->reference());
        return toUtf8(reference->name());
    }
};

TEST_F(MenuFrame, PageMakesLabelNewListThenPerEntryItsOwnObjectsQualifiersInOrderAndAnAppend) {
    EXPECT_EQ(trace("Empty_Pipe_hh", DDItemKind_Menu), kEmptyPipe);
}

TEST_F(MenuFrame, SecondComputationInstallsANewListWithOnlyItsOwnEntries) {
    ASSERT_EQ(trace("Empty_Pipe_hh", DDItemKind_Menu), kEmptyPipe);
    auto* page = menu("Empty_Pipe_hh");
    ComPtr<IDDMenuItemList> first(page->items());

    EXPECT_EQ(trace("Empty_Pipe_hh", DDItemKind_Menu), kEmptyPipe);  // the label again, a new list, new entries
    ASSERT_NE(page->items(), first.get());
    const auto& current = entriesOf(page->items());
    ASSERT_EQ(current.size(), 3u);
    EXPECT_EQ(targetOf(current[0].get()), "ep_value");
    EXPECT_EQ(targetOf(current[2].get()), "ep_trigger_counts");
    EXPECT_EQ(entriesOf(first.get()).size(), 3u);  // the old list is neither read nor cleared
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(current[i].get(), entriesOf(first.get())[i].get());
}

// A failing host call ends the computation at once with its code; what was done before it stays.
// The rows run in order on the same object, from a page that was never computed.
TEST_F(MenuFrame, FailingHostCallEndsTheComputationWithItsCodeAndLeavesWhatWasDone) {
    struct Row {
        std::uint64_t failing;  // host call number, as in kEmptyPipe
        bool labelled;
        int entries;  // entries in the page's current list; -1: no list set yet
    };
    const Row rows[] = {
        {1, false, -1},                // Label
        {2, true, -1},                 // new list
        {3, true, -1},                 // Items (set)
        {6, true, 0},                  // Init of the first entry's reference
        {8, true, 0},                  // DisplayValue of the first entry
        {9, true, 0},                  // ReadOnly of the first entry
        {10, true, 0},                 // Items (get) before the first Add
        {11, true, 0},                 // the first Add
        {12, true, 1},                 // the second entry's creation
        {kEmptyPipe.size(), true, 2},  // the last Add
    };
    auto& in = hostlib::Instruments::get();
    auto* page = menu("Empty_Pipe_hh");
    for (const Row& row : rows) {
        SCOPED_TRACE("failing call " + std::to_string(row.failing) + ": " + kEmptyPipe[row.failing - 1]);
        in.resetCalls();
        in.failAt(row.failing, kInjected);
        EXPECT_EQ(host().compute("Empty_Pipe_hh", DDItemKind_Menu), kInjected);
        in.clearFaults();
        EXPECT_EQ(in.calls(), row.failing) << "calls after the failing one";
        EXPECT_EQ(page->label().has_value(), row.labelled);
        const int entries = page->items() ? static_cast<int>(entriesOf(page->items()).size()) : -1;
        EXPECT_EQ(entries, row.entries);
    }
    EXPECT_EQ(trace("Empty_Pipe_hh", DDItemKind_Menu), kEmptyPipe);  // nothing held over from the failures
}

}  // namespace
