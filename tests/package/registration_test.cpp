// Registration: one host item per DD item, with its identity, in the catalogue (and the command or
// relation list), in DD source order.
#include <gtest/gtest.h>

#include <malloc.h>

#include "hostlib/host.h"
#include "hostlib/items.h"
#include "tests/support/in_process.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostlib::Instruments::get().reset();
        ASSERT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
        hostlib::Instruments::get().resetCalls();
    }
    void TearDown() override { hostlib::Instruments::get().reset(); }

    std::vector<std::string> names(DDItemKind kind) {
        std::vector<std::string> out;
        for (auto* item : host.items(kind)) out.push_back(item->nameUtf8());
        return out;
    }
    std::vector<std::string> listNames(hostlib::DDReferenceList* list) {
        std::vector<std::string> out;
        for (const auto& ref : list->entries()) {
            std::u16string name;
            LONG kind = 0;
            hostlib::referenceIdentity(ref.get(), name, kind);
            out.push_back(toUtf8(name));
        }
        return out;
    }

    hostlib::Host host;
};

struct KindCase {
    DDItemKind kind;
    std::size_t count;
    const char* first;
    const char* last;
};

const KindCase kKinds[] = {
    {DDItemKind_Variable, 270, "units_code", "elect_resist_value_local_hh"},
    {DDItemKind_Command, 110, "read_unique_identifier", "clear_electrode_coat_max_value"},
    {DDItemKind_Menu, 172, "Overview_hh", "upload_variables"},
    {DDItemKind_Method, 73, "transmitter_loop_test", "master_reset"},
    {DDItemKind_UnitRelation, 15, "scaling_units_relation", "tv_units_relation"},
    {DDItemKind_WriteAsOneRelation, 2, "scaling_wao", "range_wao"},
    {DDItemKind_RefreshRelation, 8, "analog_standard_refresh", "total_units_refresh"},
    {DDItemKind_ItemArray, 4, "dynamic_variables", "loop_warning_variables"},
    {DDItemKind_Collection, 27, "analog_io", "renamer"},
};

TEST_F(RegistrationTest, EveryKindInSourceOrder) {
    ASSERT_EQ(host.registerAll(), S_OK);
    std::size_t total = 0;
    for (const auto& k : kKinds) {
        const auto n = names(k.kind);
        ASSERT_EQ(n.size(), k.count) << hostlib::kindName(k.kind);
        EXPECT_EQ(n.front(), k.first);
        EXPECT_EQ(n.back(), k.last);
        total += n.size();
    }
    EXPECT_EQ(total, 681u);
    EXPECT_TRUE(host.items(DDItemKind_EditDisplay).empty());

    // Commands in the command list; unit and refresh relations (not write-as-one) in the relation list,
    // each entry the very reference object of its item.
    const auto commands = listNames(host.commandList());
    EXPECT_EQ(commands, names(DDItemKind_Command));
    const auto relations = listNames(host.relationList());
    ASSERT_EQ(relations.size(), 23u);
    EXPECT_EQ(relations.front(), "scaling_units_relation");
    EXPECT_EQ(relations[1], "Ao_fb_unit_relation");
    EXPECT_EQ(relations.back(), "total_units_refresh");
    for (const char* wao : {"scaling_wao", "range_wao"})
        EXPECT_EQ(std::count(relations.begin(), relations.end(), wao), 0) << wao;
    for (std::size_t i = 0; i < host.commandList()->entries().size(); ++i)
        EXPECT_EQ(host.commandList()->entries()[i].get(), host.items(DDItemKind_Command)[i]->reference());
    auto relationItems = host.items(DDItemKind_UnitRelation);
    EXPECT_EQ(host.relationList()->entries().front().get(), relationItems.front()->reference());

    // Menu order is the description's, not alphabetical: Final_Results_3 .. _0 at positions 47 to 50.
    const auto menus = names(DDItemKind_Menu);
    EXPECT_EQ(menus[46], "Final_Results_3");
    EXPECT_EQ(menus[49], "Final_Results_0");
    EXPECT_EQ(menus[170], "root_menu");
}

TEST_F(RegistrationTest, HostCallsOfOneItem) {
    auto& in = hostlib::Instruments::get();
    in.setTracing(true);
    ASSERT_EQ(host.registerKind(DDItemKind_Command), S_OK);
    in.setTracing(false);
    const Lines lines = ddtest::renumber(in.trace());
    ASSERT_EQ(lines.size(), 110u * 8);
    const Lines first(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(first, (Lines{
                         "new DDCommand#1",
                         "new DDItemReference#1",
                         "DDItemReference#1.Init(\"read_unique_identifier\", I4:1)",
                         "DDReferenceList#1.Add(DDItemReference#1, I4:0, I4:0)",
                         "DDCommand#1.putref_Reference(DDItemReference#1)",
                         "DDComponentModel#1.get_Catalog() -> DDItemCatalog#1",
                         "DDCommand#1.get_Item() -> DDCommand#1",
                         "DDItemCatalog#1.Add(DDCommand#1)",
                     }));
    in.clearTrace();

    // A variable goes into no list.
    in.setTracing(true);
    ASSERT_EQ(host.registerKind(DDItemKind_Variable), S_OK);
    in.setTracing(false);
    const Lines variables = ddtest::renumber(in.trace());
    EXPECT_EQ(Lines(variables.begin(), variables.begin() + 7),
              (Lines{
                  "new DDVariable#1",
                  "new DDItemReference#1",
                  "DDItemReference#1.Init(\"units_code\", I4:0)",
                  "DDVariable#1.putref_Reference(DDItemReference#1)",
                  "DDComponentModel#1.get_Catalog() -> DDItemCatalog#1",
                  "DDVariable#1.get_Item() -> DDVariable#1",
                  "DDItemCatalog#1.Add(DDVariable#1)",
              }));
    EXPECT_EQ(variables.size(), 270u * 7);
}

// The host calls of one item: Init, the list's Add (commands, unit and refresh relations), Reference,
// Catalog, Item, the catalogue's Add, after the item and its reference were created.
Lines oneItem(const std::string& cls, const std::string& name, int kind, bool listed) {
    Lines l = {"new " + cls + "#1", "new DDItemReference#1",
               "DDItemReference#1.Init(\"" + name + "\", I4:" + std::to_string(kind) + ")"};
    if (listed) l.push_back("DDReferenceList#1.Add(DDItemReference#1, I4:0, I4:0)");
    l.push_back(cls + "#1.putref_Reference(DDItemReference#1)");
    l.push_back("DDComponentModel#1.get_Catalog() -> DDItemCatalog#1");
    l.push_back(cls + "#1.get_Item() -> " + cls + "#1");
    l.push_back("DDItemCatalog#1.Add(" + cls + "#1)");
    return l;
}

TEST_F(RegistrationTest, HostCallsOfOneItemOfEveryKind) {
    const struct {
        DDItemKind init;  // the kind whose Init member runs
        std::size_t firstLine;  // where the item's calls begin in that run
        const char* cls;
        const char* name;
        int kind;
        bool listed;
    } cases[] = {
        {DDItemKind_Variable, 0, "DDVariable", "units_code", 0, false},
        {DDItemKind_Variable, 269 * 7, "DDVariable", "elect_resist_value_local_hh", 0, false},
        {DDItemKind_Command, 0, "DDCommand", "read_unique_identifier", 1, true},
        {DDItemKind_Command, 109 * 8, "DDCommand", "clear_electrode_coat_max_value", 1, true},
        {DDItemKind_Menu, 0, "DDMenu", "Overview_hh", 2, false},
        {DDItemKind_Menu, 171 * 7, "DDMenu", "upload_variables", 2, false},
        {DDItemKind_Method, 0, "DDMethod", "transmitter_loop_test", 4, false},
        {DDItemKind_Method, 72 * 7, "DDMethod", "master_reset", 4, false},
        {DDItemKind_UnitRelation, 0, "DDUnitRelation", "scaling_units_relation", 6, true},
        {DDItemKind_UnitRelation, 8, "DDWriteAsOneRelation", "scaling_wao", 7, false},
        {DDItemKind_UnitRelation, 8 + 2 * 7 + 14 * 8, "DDRefreshRelation", "analog_standard_refresh", 5, true},
        {DDItemKind_UnitRelation, 8 + 2 * 7 + 21 * 8, "DDRefreshRelation", "total_units_refresh", 5, true},
        {DDItemKind_ItemArray, 0, "DDItemArray", "dynamic_variables", 8, false},
        {DDItemKind_Collection, 0, "DDCollection", "analog_io", 9, false},
        {DDItemKind_Collection, 26 * 7, "DDCollection", "renamer", 9, false},
    };
    auto& in = hostlib::Instruments::get();
    for (const auto& c : cases) {
        in.clearTrace();
        in.setTracing(true);
        ASSERT_EQ(host.registerKind(c.init), S_OK);
        in.setTracing(false);
        const Lines& all = in.trace();
        const std::size_t n = c.listed ? 8 : 7;
        ASSERT_LE(c.firstLine + n, all.size()) << c.name;
        EXPECT_EQ(ddtest::renumber(Lines(all.begin() + c.firstLine, all.begin() + c.firstLine + n)),
                  oneItem(c.cls, c.name, c.kind, c.listed))
            << c.name;
    }
    in.clearTrace();
}

TEST_F(RegistrationTest, CatalogueAddFailingAtTheTenthItemKeepsTheNineBefore) {
    const struct {
        DDItemKind kind;
        std::uint64_t callsPerItem;
        bool listed;
    } cases[] = {
        {DDItemKind_Variable, 7, false},   {DDItemKind_Command, 8, true},    {DDItemKind_Menu, 7, false},
        {DDItemKind_Method, 7, false},     {DDItemKind_Collection, 7, false},
        {DDItemKind_UnitRelation, 8, true},  // the relations' tenth item is a unit relation
    };
    for (const auto& c : cases) {
        hostlib::Host fresh;
        ASSERT_EQ(fresh.loadPackage(DD_PACKAGE_PATH), S_OK);
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        // The relations' first ten items hold two write-as-one relations, which go into no list.
        const std::uint64_t tenthAdd = c.kind == DDItemKind_UnitRelation ? 8 * 8 + 2 * 7 : 10 * c.callsPerItem;
        in.failAt(tenthAdd, E_ACCESSDENIED);
        const HRESULT hr = fresh.registerKind(c.kind);
        in.clearFaults();
        EXPECT_EQ(hr, E_ACCESSDENIED) << hostlib::kindName(c.kind);
        std::size_t registered = 0;
        for (const auto& k : kKinds)
            if (k.kind == c.kind || (c.kind == DDItemKind_UnitRelation && (k.kind == DDItemKind_RefreshRelation ||
                                                                          k.kind == DDItemKind_WriteAsOneRelation)))
                registered += fresh.items(k.kind).size();
        EXPECT_EQ(registered, 9u) << hostlib::kindName(c.kind);
        if (c.listed) {
            const auto& list = c.kind == DDItemKind_Command ? fresh.commandList() : fresh.relationList();
            EXPECT_EQ(list->entries().size(), c.kind == DDItemKind_Command ? 10u : 8u)
                << "the failing item's reference is already in its list";
        }
    }
}

TEST_F(RegistrationTest, EditDisplaysAndUnusedListsAreUntouched) {
    auto& in = hostlib::Instruments::get();
    ComPtr<IDDDataModel> dm(host.dataModel());
    in.resetCalls();
    EXPECT_EQ(dm->InitEditDisplays(nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(in.calls(), 0u);
    // Kinds without a list accept no lists at all.
    EXPECT_EQ(dm->InitVariables(host.componentModel(), nullptr, nullptr), S_OK);
    EXPECT_EQ(dm->InitMenus(host.componentModel(), nullptr, nullptr), S_OK);
    // A kind that needs its list fails with object-not-set when there is none.
    EXPECT_EQ(dm->InitCommands(host.componentModel(), nullptr, nullptr), E_POINTER);
}

TEST_F(RegistrationTest, SecondRegistrationRegistersAgainWithNewObjects) {
    auto& in = hostlib::Instruments::get();
    in.setTracing(true);
    ASSERT_EQ(host.registerKind(DDItemKind_ItemArray), S_OK);
    ASSERT_EQ(host.registerKind(DDItemKind_ItemArray), S_OK);
    in.setTracing(false);
    const Lines lines = ddtest::renumber(in.trace());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DDItemCatalog#1.Add(DDItemArray#8)"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("new DDItemArray#", 0) == 0; }),
              8);
}

// A host that unloads the package once it may and loads it again, over and over: the package works
// every time, and neither the runtime's records nor the memory in use grow.
TEST(PackageUnloading, LoadRegisterComputeReleaseUnloadCycles) {
    const auto cycle = [] {
        {
            hostlib::Host host;
            ASSERT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
            ASSERT_EQ(host.registerAll(), S_OK);
            ASSERT_EQ(host.compute("units_code", DDItemKind_Variable), S_OK);
            ASSERT_EQ(host.compute("root_menu", DDItemKind_Menu), S_OK);
            Bstr path;  // through the runtime's services of the module
            ASSERT_EQ(host.kernelInformation()->get_ServerPath(&path), S_OK);
            ASSERT_TRUE(ddtest::inProcess(DD_PACKAGE_PATH));
        }
        // The host gave its reference back when it went.
        ASSERT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        ASSERT_FALSE(ddtest::inProcess(DD_PACKAGE_PATH)) << "the package stayed loaded";
    };
    for (int i = 0; i < 3 && !HasFatalFailure(); ++i) cycle();  // what the first loads set up once
    const auto records = platform::testing::moduleRecords();
    const std::size_t memory = mallinfo2().uordblks;
    constexpr int kCycles = 200;
    for (int i = 0; i < kCycles && !HasFatalFailure(); ++i) cycle();
    EXPECT_EQ(platform::testing::moduleRecords(), records);
    // The loader keeps some bookkeeping of its own, a few hundred bytes now and then until it settles
    // (up to 3 KiB seen); anything kept per cycle, 48 bytes or more, would grow past this.
    constexpr std::size_t kLoaderSlack = 8 * 1024;
    static_assert(kCycles * 48 > kLoaderSlack);
    const std::size_t now = mallinfo2().uordblks;
    EXPECT_LE(now, memory + kLoaderSlack) << "grew by " << now - memory << " bytes";
}

}  // namespace
