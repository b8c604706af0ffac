// Reference expressions that find no element, no member or a result of the wrong kind: the messages in
// the error log, in order, and what the item holds afterwards (a member without a reference, an entry
// left out). Failures of the host end the computation with their code.
#include <functional>
#include <string>
#include <vector>

#include "tests/relations/fixture.h"

namespace {

using ddtest::Lines;
using Strings = std::vector<std::string>;

// The two message tails that relations() appends after a position. The tests compare whole report
// lists, so the order and any repeated message both count.
const std::string kNothing = ": reference evaluates to Nothing";
const std::string kNotVariable = ": reference must evaluate to variables";
// Builds one expected message as prefix, position and tail. For example, relations("  15, 27",
// kNothing) gives the prefix followed by "  15, 27: reference evaluates to Nothing". The position
// is passed already padded, so it must match the host's spacing exactly.
std::string relations(const std::string& position, const std::string& text) {
    return "00R500K90302_relations:" + position + text;
}

// Adds name readers and seeding helpers to the fixture. Each test seeds the items it changes
// before it computes the item under test.
class ReferenceReports : public ddtest::RelationsFixture {
protected:
    // Every reference of a relation's lists, by name.
    Strings dependents(std::string_view name) { return ddtest::namesOf(unitRelation(name)->dependents()); }
    // Reads the names of a refresh relation's two lists: the items it refreshes and the items that
    // trigger it.
    Strings refreshed(std::string_view name) { return ddtest::namesOf(refreshRelation(name)->refreshItems()); }
    Strings triggers(std::string_view name) { return ddtest::namesOf(refreshRelation(name)->triggerItems()); }
    // Reseeds primary_variable with DEVICE_VARIABLE and DAQ but no RANGING member. A RANGING
    // lookup reached through dynamic_variables[1] then answers Nothing.
    void withoutRanging() {
        seedCollection("primary_variable", {{u"DEVICE_VARIABLE", u"flow_rate", 9}, {u"DAQ", u"analog_io", 9}});
    }
    // Seeds dynamic_variables with indices 0, 2, 3 and 4 only. The lookup of element 1, which the
    // range expressions use, then answers Nothing.
    void withoutDynamicElementOne() { seedArray("dynamic_variables", {0, 2, 3, 4}); }
};

// The nine plain dependents that follow the evaluated entries of pv_unit_relation. Being plain
// references, they are appended whatever the evaluated entries gave.
const Strings kPvTail = {"flow_upper_sensor_limit", "flow_lower_sensor_limit", "flow_minimum_span",
                         "flow_lim_1_hi",           "flow_lim_1_lo",           "flow_lim_2_hi",
                         "flow_lim_2_lo",           "flow_lim_hysteresis",     "low_flow_cutoff"};

using ddtest::operator+;

// --- relations: the omitting form --------------------------------------------------------------------

TEST_F(ReferenceReports, MissingElementReportsEveryTestAndLeavesTheEntriesOut) {
    withoutDynamicElementOne();
    ASSERT_EQ(host().compute("range_wao", DDItemKind_WriteAsOneRelation), S_OK);
    // Each relation reports six times: for each of its two entries, once at column 27 and twice at
    // column 35. After the element lookup gives Nothing, the later tests still report but make no
    // lookups of their own.
    EXPECT_EQ(reports(), (Strings{relations("  15, 27", kNothing), relations("  15, 35", kNothing),
                                  relations("  15, 35", kNothing), relations("  16, 27", kNothing),
                                  relations("  16, 35", kNothing), relations("  16, 35", kNothing)}));
    // Both entries are left out, because neither evaluation reached a variable.
    EXPECT_TRUE(itemsOf("range_wao").empty());
    EXPECT_NE(writeAsOne("range_wao")->items(), nullptr) << "the new list is installed all the same";

    ASSERT_EQ(host().compute("pv_unit_relation", DDItemKind_UnitRelation), S_OK);
    EXPECT_EQ(reports(), (Strings{relations(" 112, 27", kNothing), relations(" 112, 35", kNothing),
                                  relations(" 112, 35", kNothing), relations(" 113, 27", kNothing),
                                  relations(" 113, 35", kNothing), relations(" 113, 35", kNothing)}));
    // flow_value comes before the two failed range entries, which are dropped. The list is
    // therefore 1 + 9 = 10 names.
    EXPECT_EQ(dependents("pv_unit_relation"), (Strings{"flow_value"} + kPvTail));
    // The unit comes from a plain reference, so the failing dependents leave it set.
    EXPECT_EQ(ddtest::nameOf(unitRelation("pv_unit_relation")->unitVariable()), "flow_units");

    ASSERT_EQ(host().compute("pv_unit_refresh", DDItemKind_RefreshRelation), S_OK);
    EXPECT_EQ(reports(), (Strings{relations(" 246, 27", kNothing), relations(" 246, 35", kNothing),
                                  relations(" 246, 35", kNothing), relations(" 247, 27", kNothing),
                                  relations(" 247, 35", kNothing), relations(" 247, 35", kNothing)}));
    // 18 refreshed names remain, and the first of them is the first plain tail entry. The
    // evaluated entries that found no element are left out.
    EXPECT_EQ(refreshed("pv_unit_refresh").size(), 18u);
    EXPECT_EQ(refreshed("pv_unit_refresh").front(), "flow_upper_sensor_limit");
    // The trigger list is still built after the refresh list, even though the refresh entries
    // reported.
    EXPECT_EQ(triggers("pv_unit_refresh"), Strings{"flow_units"});
}

TEST_F(ReferenceReports, MissingFirstMemberReportsItsTestAndTheNext) {
    withoutRanging();
    ASSERT_EQ(host().compute("di_do_reverse_refresh", DDItemKind_RefreshRelation), S_OK);
    // Two reports per expression, both at column 35. The element is found but the RANGING lookup
    // answers Nothing, and the last member's test reports without making its lookup.
    EXPECT_EQ(reports(), (Strings{relations(" 194, 35", kNothing), relations(" 194, 35", kNothing),
                                  relations(" 195, 35", kNothing), relations(" 195, 35", kNothing)}));
    // 1 + 9 + 3 = 13 names. Only the evaluated entries that failed are missing.
    EXPECT_EQ(refreshed("di_do_reverse_refresh"),
              (Strings{"reverse_flow_mode"} + kPvTail + Strings{"tot_lim_1_hi", "tot_lim_1_lo", "tot_lim_hysteresis"}));
    // The seven trigger entries are unaffected by the missing member.
    EXPECT_EQ(triggers("di_do_reverse_refresh").size(), 7u);
}

TEST_F(ReferenceReports, MissingLastMemberReportsOnce) {
    seedCollection("scaling", {{u"LOWER_RANGE_VALUE", u"lowerRange_value", 0}});
    ASSERT_EQ(host().compute("range_wao", DDItemKind_WriteAsOneRelation), S_OK);
    // Exactly one report: the failing lookup is the last one, so no later test follows it.
    EXPECT_EQ(reports(), Strings{relations("  16, 35", kNothing)});
    EXPECT_EQ(itemsOf("range_wao"), Strings{"lowerRange_value"});
}

TEST_F(ReferenceReports, WrongKindReportsOnceAndTheEntryIsLeftOut) {
    // The range values found as collections.
    seedCollection("scaling",
                   {{u"UPPER_RANGE_VALUE", u"analog_io", 9}, {u"LOWER_RANGE_VALUE", u"lowerRange_value", 0}});
    ASSERT_EQ(host().compute("pv_unit_relation", DDItemKind_UnitRelation), S_OK);
    EXPECT_EQ(reports(), Strings{relations(" 112, 35", kNotVariable)});
    // Only the wrong-kind entry is dropped, and the entries on either side keep their order.
    EXPECT_EQ(dependents("pv_unit_relation"), (Strings{"flow_value", "lowerRange_value"} + kPvTail));

    // The unit of the flow rate found as a collection: no unit variable is set.
    seedCollection("flow_rate", {{u"DIGITAL_UNITS", u"scaling", 9}});
    ASSERT_EQ(host().compute("scaling_units_relation", DDItemKind_UnitRelation), S_OK);
    EXPECT_EQ(reports(), Strings{"PV1_1: 221, 24: reference must evaluate to variables"});
    // In a fresh computation, a unit that fails the kind test leaves no unit variable at all. The
    // dependents are still added.
    EXPECT_EQ(unitRelation("scaling_units_relation")->unitVariable(), nullptr);
    EXPECT_EQ(dependents("scaling_units_relation"), (Strings{"upperRange_value", "lowerRange_value"}));
}

TEST_F(ReferenceReports, FailedUnitEvaluationKeepsTheUnitOfAnEarlierComputation) {
    ASSERT_EQ(host().compute("scaling_units_relation", DDItemKind_UnitRelation), S_OK);
    IDDItemReference* unit = unitRelation("scaling_units_relation")->unitVariable();
    // Pointer equality: the unit holds flow_units' own reference object.
    EXPECT_EQ(unit, host().find("flow_units", DDItemKind_Variable)->reference());

    // deviceVariables lacks element 0, which the unit expression indexes. Both tests at the unit
    // site then report, at the same position.
    seedArray("deviceVariables", {1, 2});
    ASSERT_EQ(host().compute("scaling_units_relation", DDItemKind_UnitRelation), S_OK);
    EXPECT_EQ(reports(), (Strings{"PV1_1: 221, 24: reference evaluates to Nothing",
                                  "PV1_1: 221, 24: reference evaluates to Nothing"}));
    // A failed unit evaluation keeps the unit set by the earlier computation instead of clearing
    // it.
    EXPECT_EQ(unitRelation("scaling_units_relation")->unitVariable(), unit);
    EXPECT_EQ(dependents("scaling_units_relation"), (Strings{"upperRange_value", "lowerRange_value"}));
}

// --- collections: the continuing form ----------------------------------------------------------------

TEST_F(ReferenceReports, MissingElementLeavesTheMemberWithoutReference) {
    // With element 0 missing, scaling's first member finds nothing to reference.
    seedArray("deviceVariables", {1, 2});
    ASSERT_EQ(host().compute("scaling", DDItemKind_Collection), S_OK);
    EXPECT_EQ(reports(), (Strings{"00R500K90302_main: 329, 64: reference evaluates to Nothing",
                                  "00R500K90302_main: 329, 64: reference evaluates to Nothing"}));
    const auto members = membersOf("scaling");
    // Collections take the continuing form. All five members are still added, and the failed one
    // keeps its name, description and help but gets no reference.
    ASSERT_EQ(members.size(), 5u);
    const auto& [name, target, description, help] = members[0];
    EXPECT_EQ(name, "RANGE_UNITS");
    EXPECT_EQ(target, "");
    EXPECT_EQ(description, "Rnge unit|fr|Unit? ?chelle|de|Einheit|kt|rennzi tanni");
    EXPECT_TRUE(help.starts_with("Range Unit- Engineering unit to be displayed"));
    EXPECT_EQ(std::get<0>(members[4]), "TRANSFER_FUNCTION");

    ASSERT_EQ(host().compute("primary_variable", DDItemKind_Collection), S_OK);
    // primary_variable's DEVICE_VARIABLE also indexes deviceVariables[0], so it reports once.
    EXPECT_EQ(reports(), Strings{"PV1_1: 173, 48: reference evaluates to Nothing"});
    // The failed member has an empty reference. Its description and help are empty because this
    // collection writes empty texts.
    EXPECT_EQ(membersOf("primary_variable")[0], (ddtest::RelationsFixture::MemberView{"DEVICE_VARIABLE", "", "", ""}));
}

TEST_F(ReferenceReports, CodeVariableSelectsTheElementAtEveryComputation) {
    // One case per collection: the collection, its index variable, and the line of its expression.
    struct Case {
        const char* collection;
        const char* code;
        int line;
    };
    for (const Case& c : {Case{"secondary_variable", "secondary_variable_code", 294},
                          Case{"tertiary_variable", "tertiary_variable_code", 301},
                          Case{"quaternary_variable", "quaternary_variable_code", 308}}) {
        SCOPED_TRACE(c.collection);
        // deviceVariables holds 18 elements at indices 0 to 17. An index of 18 therefore finds
        // nothing.
        setValue(c.code, Variant::ui1(18));
        ASSERT_EQ(host().compute(c.collection, DDItemKind_Collection), S_OK);
        EXPECT_EQ(reports(),
                  Strings{"00R500K90302_main: " + std::to_string(c.line) + ", 57: reference evaluates to Nothing"});
        // The failed member is still added, with no reference.
        EXPECT_EQ(membersOf(c.collection),
                  (std::vector<ddtest::RelationsFixture::MemberView>{{"DEVICE_VARIABLE", "", "", ""}}));

        setValue(c.code, Variant::ui1(5));
        ASSERT_EQ(host().compute(c.collection, DDItemKind_Collection), S_OK);
        setValue(c.code, Variant::i2(16));
        // The value at the last computation decides: index 16, given as I2, is element 17 of
        // deviceVariables, coil_induct_dev_var. The index is passed on in whatever subtype it
        // came, UI1 or I2.
        ASSERT_EQ(host().compute(c.collection, DDItemKind_Collection), S_OK);
        EXPECT_TRUE(reports().empty());
        EXPECT_EQ(std::get<1>(membersOf(c.collection)[0]), "coil_induct_dev_var")
            << "the value at the computation counts";
    }
}

TEST_F(ReferenceReports, CollectionSiteTakesAnItemOfAnyKind) {
    // DIGITAL_UNITS found as a collection: no kind test at a collection site, so no report.
    seedCollection("flow_rate", {{u"DIGITAL_UNITS", u"scaling", 9}});
    const Lines lines = trace("scaling", DDItemKind_Collection);
    EXPECT_TRUE(reports().empty());
    // No trace line reads a kind, so a collection site accepts any item.
    for (const std::string& line : lines) EXPECT_EQ(line.find(".get_Kind()"), std::string::npos) << line;
    const auto* members = hostlib::hostCast<hostlib::DDMemberList>(collection("scaling")->members());
    ASSERT_EQ(members->entries().size(), 5u);
    IDDItemReference* rangeUnits = hostlib::hostCast<hostlib::DDMember>(members->entries()[0].get())->reference();
    // The member holds scaling's reference, with its collection kind unchanged.
    EXPECT_EQ(ddtest::nameOf(rangeUnits), "scaling");
    EXPECT_EQ(ddtest::kindOf(rangeUnits), DDItemKind_Collection);
}

// --- failures ----------------------------------------------------------------------------------------

TEST_F(ReferenceReports, IndexVariableThatDoesNotResolveEndsTheComputation) {
    // A catalogue without the code variable: the array resolves, the index variable is Nothing.
    auto catalog = hostlib::makeHostObject<hostlib::DDItemCatalog>();
    // Copies every catalogue entry except the index variable into a new catalogue. The array still
    // resolves, but the index variable does not.
    for (const auto& e : host().catalog()->entries())
        if (e.name != u"quaternary_variable_code") {
            ASSERT_EQ(catalog->add(e.item.get()), S_OK);
        }
    host().kernel()->setCatalog(catalog.get());
    HRESULT hr = S_OK;
    const Lines lines = trace("quaternary_variable", DDItemKind_Collection, &hr);
    host().kernel()->setCatalog(host().catalog());
    EXPECT_EQ(hr, E_OBJECT_NOT_SET);
    ASSERT_FALSE(lines.empty());
    // The computation stops at ResolveVariable: no call follows it and nothing is reported.
    EXPECT_TRUE(lines.back().starts_with("DDKernel#1.ResolveVariable(")) << lines.back();
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(membersOf("quaternary_variable").empty()) << "the member is not added";
}

TEST_F(ReferenceReports, ArrayThatDoesNotResolveEndsTheComputation) {
    // A null catalogue makes every resolution, arrays included, answer Nothing.
    host().kernel()->setCatalog(nullptr);  // every resolution answers Nothing
    HRESULT hr = S_OK;
    trace("pv_unit_refresh", DDItemKind_RefreshRelation, &hr);
    EXPECT_EQ(hr, E_OBJECT_NOT_SET);
    // hr is reused; each trace call writes its own result into it.
    trace("secondary_variable", DDItemKind_Collection, &hr);
    EXPECT_EQ(hr, E_OBJECT_NOT_SET);
    host().kernel()->setCatalog(host().catalog());
    EXPECT_TRUE(reports().empty());
    EXPECT_NE(refreshRelation("pv_unit_refresh")->refreshItems(), nullptr);
    // The computation ended inside the refresh entries. Their list had been installed, but the
    // trigger list was never created.
    EXPECT_EQ(refreshRelation("pv_unit_refresh")->triggerItems(), nullptr) << "ended before the trigger list";
}

TEST_F(ReferenceReports, ResultWithoutTheInterfaceItIsTakenAsEndsTheComputation) {
    // A catalogue whose "deviceVariables" is a collection: the resolved array offers no IDDItemArray.
    auto* impostor = collection("renamer");
    // Keeps the collection's own reference alive so that it can be put back after the test.
    ComPtr<IDDItemReference> own(impostor->reference());
    auto identity = hostlib::makeHostObject<hostlib::DDItemReference>();
    // The impostor is given the name deviceVariables and the array kind. It is added to the
    // catalogue after every original entry.
    identity->set(u"deviceVariables", DDItemKind_ItemArray);
    IDDItemReference* identityArg = identity.get();
    ASSERT_EQ(impostor->putref_Reference(&identityArg), S_OK);
    auto catalog = hostlib::makeHostObject<hostlib::DDItemCatalog>();
    for (const auto& e : host().catalog()->entries()) ASSERT_EQ(catalog->add(e.item.get()), S_OK);
    ASSERT_EQ(catalog->add(impostor->itemFace()), S_OK);
    host().kernel()->setCatalog(catalog.get());

    HRESULT hr = S_OK;
    const Lines lines = trace("primary_variable", DDItemKind_Collection, &hr);
    host().kernel()->setCatalog(host().catalog());
    IDDItemReference* ownArg = own.get();
    impostor->putref_Reference(&ownArg);
    // The code comes from the query for the array interface that the resolved collection lacks.
    // The trace ends at ResolveItemArray.
    EXPECT_EQ(hr, DISP_E_TYPEMISMATCH) << "the failed query's code";
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("DDKernel#1.ResolveItemArray(")) << lines.back();
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(membersOf("primary_variable").empty());
}

TEST_F(ReferenceReports, MemberLookupInAnItemThatIsNoCollectionIsTheHostsAffair) {
    // RANGING found as a variable: its Collection (Nothing here) goes to the member lookup as it came,
    // and this host refuses it; the computation ends with that code and reports nothing.
    seedCollection("primary_variable", {{u"RANGING", u"upperRange_value", 0}});
    HRESULT hr = S_OK;
    // range_wao evaluates LOWER_RANGE_VALUE first, so that is the first member lookup made on the
    // variable's Nothing.
    const Lines lines = trace("range_wao", DDItemKind_WriteAsOneRelation, &hr);
    // The host's refusal code ends the computation unchanged, and no report is made.
    EXPECT_EQ(hr, E_POINTER);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "DDVariable#1.get_Collection() -> Nothing");
    EXPECT_TRUE(lines.back().starts_with("DDKernel#1.GetCollectionMember(Nothing, BSTR:\"LOWER_RANGE_VALUE\")"))
        << lines.back();
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(itemsOf("range_wao").empty());
}

TEST_F(ReferenceReports, KernelThatFailsForAnIndexEndsWithoutReport) {
    // The host's kernel refuses an index of a subtype it cannot use; the value is handed on unchanged.
    setValue("tertiary_variable_code", Variant::r8(2.5));
    HRESULT hr = S_OK;
    const Lines lines = trace("tertiary_variable", DDItemKind_Collection, &hr);
    EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(lines.back().starts_with("DDKernel#1.GetArrayElement(DDItemArray#1, R8:2.5)")) << lines.back();
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(membersOf("tertiary_variable").empty()) << "the member is not added";
}

TEST_F(ReferenceReports, FailingHostCallEndsTheComputationWithItsCode) {
    // The code injected into the failing call; it must come back unchanged.
    constexpr HRESULT kCode = static_cast<HRESULT>(0x8004D0A1u);
    withoutDynamicElementOne();
    // The first report of pv_unit_relation fails: flow_value stays the only dependent.
    EXPECT_EQ(computeFailingAt("pv_unit_relation", DDItemKind_UnitRelation, "DDErrorLog#1.ReportError", kCode), kCode);
    EXPECT_EQ(dependents("pv_unit_relation"), Strings{"flow_value"});
    EXPECT_TRUE(reports().empty());

    // The error log cannot be had for the first report of scaling.
    seedArray("deviceVariables", {1});
    EXPECT_EQ(computeFailingAt("scaling", DDItemKind_Collection, "DDComponentModel#1.get_ErrorLog", kCode), kCode);
    EXPECT_EQ(reports().size(), 0u);
    EXPECT_TRUE(membersOf("scaling").empty());

    // The element lookup of range_wao fails.
    EXPECT_EQ(computeFailingAt("range_wao", DDItemKind_WriteAsOneRelation, "DDKernel#1.GetArrayElement", kCode), kCode);
    EXPECT_TRUE(itemsOf("range_wao").empty());
}

}  // namespace
