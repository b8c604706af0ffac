// All 56 collections, item arrays and relations: how many members, elements and list entries each
// holds, that every reference names a registered item, and that a second computation installs new lists
// with the same entries instead of adding to the old ones.
#include <set>
#include <string>
#include <vector>

#include "tests/relations/fixture.h"

namespace {

using ddtest::kindOf;
using ddtest::nameOf;

// One row per item: its name, its kind, and what the second of two computations must leave on it.
struct Row {
    const char* name;
    DDItemKind kind;
    // Refresh relations have two counts, refresh entries then trigger entries, in the order
    // content fills them; every other kind has one.
    std::vector<std::size_t> counts;  // members / elements / dependents / items / re-read and trigger entries
    // Compared only for collections and arrays; the test expects false for the other kinds
    // whatever this holds.
    bool texts = true;                // label and help (collections), help (arrays)
};

// Short names for the kinds, used in kRows and the switch in content; rowsOfKind below is a
// ten-slot array indexed by these kinds' values.
constexpr auto C = DDItemKind_Collection, A = DDItemKind_ItemArray, U = DDItemKind_UnitRelation,
               W = DDItemKind_WriteAsOneRelation, R = DDItemKind_RefreshRelation;

// Exactly 56 rows, as the test asserts before its loop. For example, di_do_reverse_refresh {15, 7}
// means 15 refresh entries and 7 trigger entries.
const Row kRows[] = {
    {"analog_io", C, {2}},
    {"scaling", C, {5}},
    {"primary_variable", C, {3}, false},
    {"secondary_variable", C, {1}, false},
    {"tertiary_variable", C, {1}, false},
    {"quaternary_variable", C, {1}, false},
    {"ao_fb_cont_dev_var", C, {2}},
    {"coil_induct_dev_var", C, {2}},
    {"coil_induct_var", C, {2}},
    {"coil_resist_var", C, {2}},
    {"density_output", C, {2}},
    {"elect_coat_var", C, {2}},
    {"electrode_resist_var", C, {2}},
    {"ep_read_value", C, {2}},
    {"flow_rate", C, {7}},
    {"gross_total", C, {2}},
    {"int_sim_dev_cont_var", C, {2}},
    {"int_flow_sim_dev", C, {2}},
    {"line_noise", C, {2}},
    {"net_total", C, {2}},
    {"pulse_output", C, {2}},
    {"reverse_total", C, {2}},
    {"signal_power", C, {2}},
    {"sn_ratio_5", C, {2}},
    {"sn_ratio_37", C, {2}},
    {"temperature", C, {2}},
    {"renamer", C, {1}, false},
    {"dynamic_variables", A, {5}, false},
    {"deviceVariables", A, {18}},
    {"tertiaryVariables", A, {17}},
    {"loop_warning_variables", A, {18}},
    {"scaling_units_relation", U, {2}},
    {"Ao_fb_unit_relation", U, {5}},
    {"Coil_resist_unit_relation", U, {5}},
    {"Coil_induct_dev_unit_relation", U, {1}},
    {"Density_unit_relation", U, {1}},
    {"Electrode_coat_unit_relation", U, {4}},
    {"Intflowsim_unit_relation", U, {5}},
    {"Intflowsim_dev_unit_relation", U, {1}},
    {"Linenoise_unit_relation", U, {1}},
    {"Pulse_scaling_unit_relation", U, {1}},
    {"pv_unit_relation", U, {12}},
    {"Sigpower_unit_relation", U, {1}},
    {"sv_unit_relation", U, {1}},
    {"Temperature_unit_relation", U, {1}},
    {"tv_units_relation", U, {6}},
    {"scaling_wao", W, {2}},
    {"range_wao", W, {2}},
    {"analog_standard_refresh", R, {4, 1}},
    {"diag_handling_refresh", R, {1, 1}},
    {"di_do_reverse_refresh", R, {15, 7}},
    {"Flowtube_cal_number", R, {1, 2}},
    {"pv_unit_refresh", R, {20, 1}},
    {"operate_mode_refresh", R, {5, 1}},
    {"units_refresh", R, {4, 1}},
    {"total_units_refresh", R, {3, 1}},
};

// Reads back the lists and references a computation installed on an item, so two computations of
// the same item can be compared.
class AllItems : public ddtest::RelationsFixture {
protected:
    // What a computation left on the item: its lists (the objects), the references they hold, and whether
    // its texts are set.
    struct Content {
        // List object addresses, so a second computation that reuses a list instead of installing
        // a new one is caught.
        std::vector<const void*> lists;
        std::vector<std::size_t> counts;
        // Every reference taken from the lists, plus the unit variable for unit relations. Each
        // must name a registered item.
        std::vector<IDDItemReference*> references;
        bool texts = false;
    };

    // Casts the list to List. If the cast fails, it returns 0 and records nothing. Otherwise it
    // appends each entry's reference through refOf and returns the entry count.
    template <class List>
    static std::size_t entries(IUnknown* list, Content& c, IDDItemReference* (*refOf)(IUnknown*)) {
        auto* l = hostlib::hostCast<List>(list);
        if (!l) return 0;
        for (const auto& e : l->entries()) c.references.push_back(refOf(e.get()));
        return l->entries().size();
    }

    // Dispatches on the row's kind; the default branch handles refresh relations, the only kind
    // left in kRows.
    Content content(const Row& row) {
        Content c;
        // For lists whose entries are references themselves, unlike member, element and
        // write-as-one lists, which wrap a reference.
        auto references = [](IUnknown* e) { return hostlib::hostCast<IDDItemReference>(e); };
        switch (row.kind) {
            case C: {
                auto* item = collection(row.name);
                c.lists = {item->members()};
                c.counts = {entries<hostlib::DDMemberList>(item->members(), c, [](IUnknown* e) {
                    return hostlib::hostCast<hostlib::DDMember>(e)->reference();
                })};
                // Texts count as set only when both the label and the help have a value.
                c.texts = item->label().has_value() && item->help().has_value();
                break;
            }
            case A: {
                auto* item = itemArray(row.name);
                c.lists = {item->elements()};
                c.counts = {entries<hostlib::DDElementList>(item->elements(), c, [](IUnknown* e) {
                    return hostlib::hostCast<hostlib::DDElement>(e)->reference();
                })};
                c.texts = item->help().has_value();
                break;
            }
            case U: {
                auto* item = unitRelation(row.name);
                c.lists = {item->dependents()};
                c.counts = {entries<hostlib::DDVariableReferenceList>(item->dependents(), c, references)};
                // Appended after the dependents are counted, so the unit variable is checked for
                // registration without adding to the count.
                c.references.push_back(item->unitVariable());
                break;
            }
            case W: {
                auto* item = writeAsOne(row.name);
                c.lists = {item->items()};
                c.counts = {entries<hostlib::DDWriteAsOneItemList>(item->items(), c, [](IUnknown* e) {
                    return hostlib::hostCast<hostlib::DDWriteAsOneItem>(e)->reference();
                })};
                break;
            }
            default: {
                auto* item = refreshRelation(row.name);
                // Both lists are kept so that each one is checked for replacement.
                c.lists = {item->refreshItems(), item->triggerItems()};
                c.counts = {entries<hostlib::DDVariableReferenceList>(item->refreshItems(), c, references),
                            entries<hostlib::DDVariableReferenceList>(item->triggerItems(), c, references)};
                break;
            }
        }
        return c;
    }
};

TEST_F(AllItems, EveryItemHoldsItsEntriesOnceAfterEveryComputation) {
    // These codes are set before the loop, so every computation below sees the same values.
    setValue("secondary_variable_code", Variant::ui1(1));
    setValue("tertiary_variable_code", Variant::ui1(2));
    setValue("quaternary_variable_code", Variant::ui1(3));
    ASSERT_EQ(std::size(kRows), 56u);
    // Rows per kind, compared after the loop with the registered items. This shows that kRows
    // covers every collection and array, and as many relations as are registered.
    std::size_t rowsOfKind[10] = {};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ++rowsOfKind[row.kind];
        // Two computations in a row. The second must install fresh lists holding the same entries:
        // were it to append, analog_io's expected {2} would read {4}.
        ASSERT_EQ(host().compute(row.name, row.kind), S_OK);
        const Content first = content(row);
        ASSERT_EQ(host().compute(row.name, row.kind), S_OK);
        const Content second = content(row);

        EXPECT_EQ(second.counts, row.counts);
        EXPECT_EQ(second.texts, row.texts && (row.kind == C || row.kind == A));
        // Compared by address: every list of the second computation must be a new object.
        for (std::size_t i = 0; i < first.lists.size(); ++i) EXPECT_NE(second.lists[i], first.lists[i]) << "list " << i;
        for (IDDItemReference* r : second.references) {
            ASSERT_NE(r, nullptr);
            // The reference's name and kind must find an item in the host.
            EXPECT_NE(host().find(nameOf(r), static_cast<DDItemKind>(kindOf(r))), nullptr)
                << nameOf(r) << " is no registered item of kind " << kindOf(r);
        }
    }
    EXPECT_EQ(rowsOfKind[C], host().items(C).size());
    EXPECT_EQ(rowsOfKind[A], host().items(A).size());
    EXPECT_EQ(rowsOfKind[U] + rowsOfKind[W] + rowsOfKind[R],
              host().items(U).size() + host().items(W).size() + host().items(R).size());
    // The whole loop must have left no error messages.
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

TEST_F(AllItems, OnlyItemsWithExpressionsCallTheKernelOrTheComponentModel) {
    // Only these items have expressions to evaluate, so only their traces may hold kernel calls.
    const std::set<std::string> evaluating = {"scaling",          "primary_variable",       "secondary_variable",
                                              "tertiary_variable", "quaternary_variable",    "scaling_units_relation",
                                              "pv_unit_relation",  "range_wao",              "di_do_reverse_refresh",
                                              "pv_unit_refresh"};
    // All three codes are set to 1, unlike the first test.
    for (const char* code : {"secondary_variable_code", "tertiary_variable_code", "quaternary_variable_code"})
        setValue(code, Variant::ui1(1));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        bool kernel = false, componentModel = false;
        // The trace holds only the computed item's own calls, because the fixture computed the
        // arrays, collections and end variables beforehand.
        for (const std::string& line : trace(row.name, row.kind)) {
            kernel = kernel || line.starts_with("DDKernel#");
            componentModel = componentModel || line.starts_with("DDComponentModel#");
        }
        EXPECT_EQ(kernel, evaluating.contains(row.name));
        // No row may reach the component model, since nothing here has anything to report.
        EXPECT_FALSE(componentModel) << "nothing to report";
    }
}

TEST_F(AllItems, ArraysEnumerateTheirIndexesInListOrder) {
    struct Case {
        const char* name;
        std::vector<SHORT> indexes;
        LONG targetKind;
    };
    // Indexes 0 to 17: 18 values, matching deviceVariables and loop_warning_variables in kRows;
    // tertiaryVariables drops index 0, giving its 17.
    std::vector<SHORT> zeroTo17;
    for (SHORT i = 0; i <= 17; ++i) zeroTo17.push_back(i);
    // dynamic_variables lists its indexes in descending order, so the test checks list order, not
    // sorted order.
    const Case cases[] = {
        {"dynamic_variables", {4, 3, 2, 1, 0}, DDItemKind_Collection},
        {"deviceVariables", zeroTo17, DDItemKind_Collection},
        {"tertiaryVariables", {zeroTo17.begin() + 1, zeroTo17.end()}, DDItemKind_Collection},
        {"loop_warning_variables", zeroTo17, DDItemKind_Variable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SHORT> indexes;
        for (const auto& e : hostlib::hostCast<hostlib::DDElementList>(itemArray(c.name)->elements())->entries()) {
            auto* element = hostlib::hostCast<hostlib::DDElement>(e.get());
            indexes.push_back(element->index());
            EXPECT_EQ(kindOf(element->reference()), c.targetKind);
            EXPECT_TRUE(element->help().empty());
            // In the arrays of collections, the element at index 8 carries this description.
            if (element->index() == 8 && c.targetKind == DDItemKind_Collection) {
                EXPECT_EQ(element->description(), u"37 Hz Signal/Noise Value");
            }
        }
        EXPECT_EQ(indexes, c.indexes);
    }
    // dynamic_variables: indexes 0 and 1 both name primary_variable; only 0 is described.
    const auto& dynamic =
        hostlib::hostCast<hostlib::DDElementList>(itemArray("dynamic_variables")->elements())->entries();
    // With list order 4, 3, 2, 1, 0, position 3 holds index 1 and position 4 holds index 0.
    auto* one = hostlib::hostCast<hostlib::DDElement>(dynamic[3].get());
    auto* zero = hostlib::hostCast<hostlib::DDElement>(dynamic[4].get());
    EXPECT_EQ(nameOf(one->reference()), "primary_variable");
    EXPECT_EQ(nameOf(zero->reference()), "primary_variable");
    EXPECT_TRUE(one->description().empty());
    EXPECT_EQ(zero->description(), u"PV|fr|VP|de|PV|kt|.b.PV.e.");
}

TEST_F(AllItems, CollectionsWithoutTextsKeepWhatTheObjectHolds) {
    // renamer's row has texts false: its computation must leave whatever label and help the object
    // already holds.
    auto* renamer = collection("renamer");
    Bstr label(u"kept label"), help(u"kept help");
    // Set before the computation, so any overwrite or clearing by it would show in the checks
    // below.
    renamer->put_Label(label.get());
    renamer->put_Help(help.get());
    ASSERT_EQ(host().compute("renamer", DDItemKind_Collection), S_OK);
    EXPECT_EQ(renamer->label(), u"kept label");
    EXPECT_EQ(renamer->help(), u"kept help");
    EXPECT_EQ(membersOf("renamer"), (std::vector<MemberView>{{"ELECTRONICS_TEMP", "temperature_value", "", ""}}));
    // The empty-pipe help ends in a line break.
    EXPECT_TRUE(collection("ep_read_value")->help()->ends_with(u"set to zero.\r\n"));
    // Both collections carry the same help text.
    EXPECT_EQ(collection("ep_read_value")->help(), collection("electrode_resist_var")->help());
}

using IndexVariables = ddtest::PackageFixture;

// Uses the plain package fixture, without the relation setup, and computes one variable alone.
TEST_F(IndexVariables, DeviceVariableCodeTakesItsValuesFromTheDeviceVariables) {
    ASSERT_EQ(host().compute("device_variable_code_1", DDItemKind_Variable), S_OK);
    auto* type = typeOf("device_variable_code_1");
    ASSERT_NE(type, nullptr);
    std::vector<LONG> values;
    if (auto* list = hostlib::hostCast<hostlib::DDIndexList>(type->indexValues()))
        for (const Variant& v : list->values()) values.push_back(v.raw().vt == VT_I2 ? v.raw().iVal : -1);
    std::vector<LONG> expected;
    // 0 to 17, the same indexes as the deviceVariables elements.
    for (LONG i = 0; i <= 17; ++i) expected.push_back(i);
    EXPECT_EQ(values, expected);
}

}  // namespace
