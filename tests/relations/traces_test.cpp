// Host-call traces of one item of each kind, written from the order the items' procedures fix: the list
// installed first, then per entry its object, its reference and its texts, and the list read afresh for
// every Add; the evaluated entries walk array, element and members through the kernel.
#include <string>
#include <vector>

#include "tests/relations/fixture.h"

namespace {

using ddtest::Lines;

using ddtest::operator+;
// Formatters for trace text: n writes a number in decimal, q double-quotes a string, and ref names
// the r-th reference object the trace shows.
std::string n(int v) { return std::to_string(v); }
std::string q(const std::string& s) { return "\"" + s + "\""; }
std::string ref(int r) { return "DDItemReference#" + n(r); }

// A new reference to a DD item.
Lines newReference(int r, const std::string& name, int kind) {
    // Creating a reference is two trace lines: the creation, then Init with the name and the kind
    // as I4.
    return {"new " + ref(r), ref(r) + ".Init(" + q(name) + ", I4:" + n(kind) + ")"};
}

// The array steps of an expression: its new reference r, resolved to DDItemArray#a, its item face, the
// index variable's steps (none for a constant index), ItemArray, then the element lookup.
Lines arrayWalk(int r, const std::string& array, int a, const std::string& index, const std::string& element,
                const Lines& indexSteps = {}) {
    // Steps of an array lookup. get_Item answers the array itself, and any index steps fall
    // between get_Item and get_ItemArray. The index is given as its trace text, e.g. "I2:1"; the
    // element is the text the lookup returns, "Nothing" included.
    const std::string arr = "DDItemArray#" + n(a);
    return newReference(r, array, 8) +
           Lines{"DDKernel#1.ResolveItemArray(" + ref(r) + ") -> " + arr, arr + ".get_Item() -> " + arr} + indexSteps +
           Lines{arr + ".get_ItemArray() -> " + arr,
                 "DDKernel#1.GetArrayElement(" + arr + ", " + index + ") -> " + element};
}

// One report: the error log fetched afresh, then the message.
Lines report(const std::string& message) {
    // The error log is fetched afresh for each message, so two reports make four lines.
    return {"DDComponentModel#1.get_ErrorLog() -> DDErrorLog#1", "DDErrorLog#1.ReportError(" + q(message) + ")"};
}

// One member lookup from the collection reached so far.
Lines memberWalk(const std::string& from, const std::string& member, const std::string& found) {
    // get_Collection on the object reached so far answers that object in these traces. The member
    // is then looked up by name as a BSTR.
    return {from + ".get_Collection() -> " + from,
            "DDKernel#1.GetCollectionMember(" + from + ", BSTR:" + q(member) + ") -> " + found};
}

// dynamic_variables[1].RANGING.<member> reaching `variable` whose own reference is `own`, with the kind test.
Lines rangeValue(int r, const std::string& member, const std::string& variable, int own) {
    // Element 1 of dynamic_variables reaches DDCollection#1, RANGING reaches DDCollection#2, then
    // the member reaches the variable. Its own reference is read and its kind tested; I4:0 passes
    // at a relation site.
    return arrayWalk(r, "dynamic_variables", 1, "I2:1", "DDCollection#1") +
           memberWalk("DDCollection#1", "RANGING", "DDCollection#2") + memberWalk("DDCollection#2", member, variable) +
           Lines{variable + ".get_Reference() -> " + ref(own), ref(own) + ".get_Kind() -> I4:0"};
}

class Traces : public ddtest::RelationsFixture {};

TEST_F(Traces, CollectionNamesEvaluatesAndAddsEachMember) {
    const std::string c = "DDCollection#1", list = "DDMemberList#1";
    // Builds one member's trace: the member is created and named, its reference steps run, then
    // the reference and empty texts are set. The member list is read again just before each Add.
    auto member = [&](int m, const std::string& name, const Lines& reference, int r) {
        const std::string mem = "DDMember#" + n(m);
        return Lines{"new " + mem, mem + ".put_Name(" + q(name) + ")"} + reference +
               Lines{mem + ".putref_Reference(" + ref(r) + ")", mem + R"(.put_Description(""))",
                     mem + R"(.put_Help(""))", c + ".get_Members() -> " + list, list + ".Add(" + mem + ")"};
    };
    // The list is installed before any member. DEVICE_VARIABLE indexes deviceVariables[0] and
    // takes the element's own reference (2) without a kind test. RANGING and DAQ are plain
    // references numbered 3 and 4.
    const Lines expected = Lines{"new " + list, c + ".putref_Members(" + list + ")"} +
                           member(1, "DEVICE_VARIABLE",
                                  arrayWalk(1, "deviceVariables", 1, "I2:0", "DDCollection#2") +
                                      Lines{"DDCollection#2.get_Reference() -> " + ref(2)},
                                  2) +
                           member(2, "RANGING", newReference(3, "scaling", 9), 3) +
                           member(3, "DAQ", newReference(4, "analog_io", 9), 4);
    EXPECT_EQ(trace("primary_variable", DDItemKind_Collection), expected);
    EXPECT_TRUE(reports().empty());
    // The evaluated member carries flow_rate's own reference object.
    const auto* members = hostlib::hostCast<hostlib::DDMemberList>(collection("primary_variable")->members());
    ASSERT_EQ(members->entries().size(), 3u);
    // Pointer equality: the evaluated member holds flow_rate's reference object itself.
    EXPECT_EQ(hostlib::hostCast<hostlib::DDMember>(members->entries()[0].get())->reference(),
              host().find("flow_rate", DDItemKind_Collection)->reference());
}

TEST_F(Traces, IndexVariableIsReadBetweenTheArrayItemAndItsItemArray) {
    // The index variable is computed first, then given UI1 5.
    compute({"secondary_variable_code"});
    setValue("secondary_variable_code", Variant::ui1(5));
    const std::string c = "DDCollection#1", list = "DDMemberList#1", mem = "DDMember#1";
    // The index variable's value goes to the element lookup as it came (UI1, not converted).
    const Lines indexSteps = newReference(2, "secondary_variable_code", 0) +
                             Lines{"DDKernel#1.ResolveVariable(" + ref(2) + ") -> DDVariable#1",
                                   "DDVariable#1.get_Value() -> UI1:5"};
    const Lines expected =
        Lines{"new " + list, c + ".putref_Members(" + list + ")", "new " + mem, mem + R"(.put_Name("DEVICE_VARIABLE"))"} +
        arrayWalk(1, "deviceVariables", 1, "UI1:5", "DDCollection#2", indexSteps) +
        Lines{"DDCollection#2.get_Reference() -> " + ref(3), mem + ".putref_Reference(" + ref(3) + ")",
              mem + R"(.put_Description(""))", mem + R"(.put_Help(""))", c + ".get_Members() -> " + list,
              list + ".Add(" + mem + ")"};
    EXPECT_EQ(trace("secondary_variable", DDItemKind_Collection), expected);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Traces, ScalingUnitReadsTheMemberReferenceForTheKindTestAndAgainForTheUnit) {
    const std::string u = "DDUnitRelation#1", list = "DDVariableReferenceList#1";
    auto add = [&](int r) { return Lines{u + ".get_Dependents() -> " + list, list + ".Add(" + ref(r) + ")"}; };
    // The unit is reached through deviceVariables[0] and DIGITAL_UNITS. get_Reference is read
    // twice, once for the kind test and again to set the unit. The unit is set before the
    // dependents list exists.
    const Lines expected =
        arrayWalk(1, "deviceVariables", 1, "I2:0", "DDCollection#1") +
        memberWalk("DDCollection#1", "DIGITAL_UNITS", "DDVariable#1") +
        Lines{"DDVariable#1.get_Reference() -> " + ref(2), ref(2) + ".get_Kind() -> I4:0",
              "DDVariable#1.get_Reference() -> " + ref(2), u + ".putref_UnitVariable(" + ref(2) + ")", "new " + list,
              u + ".putref_Dependents(" + list + ")"} +
        newReference(3, "upperRange_value", 0) + add(3) + newReference(4, "lowerRange_value", 0) + add(4);
    EXPECT_EQ(trace("scaling_units_relation", DDItemKind_UnitRelation), expected);
}

TEST_F(Traces, AfterNothingTheLaterTestsReportWithoutTheirLookups) {
    const std::string w = "DDWriteAsOneRelation#1", list = "DDWriteAsOneItemList#1";
    auto at = [](int line, int column, const std::string& text) {
        return "00R500K90302_relations:  " + n(line) + ", " + n(column) + ": " + text;
    };
    const std::string nothing = "reference evaluates to Nothing";
    // No element 1: three reports per expression, no member lookup, no kind test, no entry.
    seedArray("dynamic_variables", {0, 2, 3, 4});
    Lines expected = Lines{"new " + list, w + ".putref_Items(" + list + ")"};
    for (int line : {15, 16}) {
        const int r = line == 15 ? 1 : 2;
        // After the Nothing element come three reports, one at column 27 and two at column 35,
        // with no member lookup or kind test between them.
        expected = expected + arrayWalk(r, "dynamic_variables", 1, "I2:1", "Nothing") + report(at(line, 27, nothing)) +
                   report(at(line, 35, nothing)) + report(at(line, 35, nothing));
    }
    EXPECT_EQ(trace("range_wao", DDItemKind_WriteAsOneRelation), expected);

    // No RANGING: its lookup is made, the last member's is not.
    ASSERT_EQ(host().compute("dynamic_variables", DDItemKind_ItemArray), S_OK);
    seedCollection("primary_variable", {{u"DEVICE_VARIABLE", u"flow_rate", 9}});
    expected = Lines{"new " + list, w + ".putref_Items(" + list + ")"};
    for (int line : {15, 16}) {
        const int r = line == 15 ? 1 : 2;
        // The RANGING lookup is made and answers Nothing. Two reports at column 35 follow, and the
        // last member's lookup is not made.
        expected = expected + arrayWalk(r, "dynamic_variables", 1, "I2:1", "DDCollection#1") +
                   memberWalk("DDCollection#1", "RANGING", "Nothing") + report(at(line, 35, nothing)) +
                   report(at(line, 35, nothing));
    }
    EXPECT_EQ(trace("range_wao", DDItemKind_WriteAsOneRelation), expected);
}

TEST_F(Traces, DeviceVariablesHelpThenEighteenElementsAppended) {
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"flow_rate", "|en|Flow Rate"},
        {"pulse_output", "|en|Pulse Output"},
        {"gross_total", "|en|Gross Total"},
        {"net_total", "|en|Net Total"},
        {"reverse_total", "|en|Reverse"},
        {"temperature", "|en|Electronics Temperature"},
        {"line_noise", "|en|Line Noise Value"},
        {"sn_ratio_5", "|en|5 Hz Signal/Noise Value"},
        {"sn_ratio_37", "37 Hz Signal/Noise Value"},
        {"signal_power", "|en|Signal Power"},
        {"ep_read_value", "|en|Empty Pipe Value"},
        {"int_sim_dev_cont_var", "|en|Transmitter Velocity Deviation"},
        {"elect_coat_var", "|en|Electrode Coating Value"},
        {"electrode_resist_var", "|en|Electrode Resistance"},
        {"coil_resist_var", "|en|Coil Resistance"},
        {"coil_induct_var", "|en|Coil Signature"},
        {"coil_induct_dev_var", "|en|Coil Signature Deviation"},
        {"ao_fb_cont_dev_var", "|en|mA Deviation"},
    };
    const std::string help =
        "Field Device Variable- Digital measurement that changes with respect to time without user intervention."
        "|fr|Variable d'instrument- Mesure num?rique qui varie dans le temps sans intervention de l'utilisateur."
        "|de|Feldger?te Variable- digitaler Me?wert der ohne Zutun des Bedieners zeitweise seinen Wert ?ndern kann."
        "|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha "
        "eikyousaremasenn.";
    const std::string a = "DDItemArray#1", list = "DDElementList#1";
    // The help is set before the element list is created and installed.
    Lines expected{a + ".put_Help(" + q(help) + ")", "new " + list, a + ".putref_Elements(" + list + ")"};
    // Element i, for i from 0 to 17, becomes DDElement#(i+1) with index I2:i and reference number
    // i+1. Each Add reads the list again and passes two I4:0 arguments.
    for (int i = 0; i < 18; ++i) {
        const std::string e = "DDElement#" + n(i + 1);
        expected =
            expected + Lines{"new " + e, e + ".put_Index(I2:" + n(i) + ")"} +
            newReference(i + 1, elements[i].first, 9) +
            Lines{e + ".putref_Reference(" + ref(i + 1) + ")", e + ".put_Description(" + q(elements[i].second) + ")",
                  e + R"(.put_Help(""))", a + ".get_Elements() -> " + list, list + ".Add(" + e + ", I4:0, I4:0)"};
    }
    EXPECT_EQ(trace("deviceVariables", DDItemKind_ItemArray), expected);
}

TEST_F(Traces, UnitRelationSetsTheUnitThenAppendsPlainAndEvaluatedDependents) {
    const std::string u = "DDUnitRelation#1", list = "DDVariableReferenceList#1";
    auto add = [&](int r) { return Lines{u + ".get_Dependents() -> " + list, list + ".Add(" + ref(r) + ")"}; };
    // The unit is reference 1, set before the dependents list exists, and flow_value is reference
    // 2. The range values use references 3/4 and 5/6, with the even number being each variable's
    // own reference that gets added. The nine plain references start at 7.
    Lines expected = newReference(1, "flow_units", 0) + Lines{u + ".putref_UnitVariable(" + ref(1) + ")"} +
                     Lines{"new " + list, u + ".putref_Dependents(" + list + ")"} + newReference(2, "flow_value", 0) +
                     add(2) + rangeValue(3, "UPPER_RANGE_VALUE", "DDVariable#1", 4) + add(4) +
                     rangeValue(5, "LOWER_RANGE_VALUE", "DDVariable#2", 6) + add(6);
    int r = 7;
    for (const char* plain :
         {"flow_upper_sensor_limit", "flow_lower_sensor_limit", "flow_minimum_span", "flow_lim_1_hi", "flow_lim_1_lo",
          "flow_lim_2_hi", "flow_lim_2_lo", "flow_lim_hysteresis", "low_flow_cutoff"}) {
        expected = expected + newReference(r, plain, 0) + add(r);
        ++r;
    }
    EXPECT_EQ(trace("pv_unit_relation", DDItemKind_UnitRelation), expected);
    EXPECT_TRUE(reports().empty());
    // The evaluated dependents are the range variables' own reference objects.
    const auto* dependents =
        hostlib::hostCast<hostlib::DDVariableReferenceList>(unitRelation("pv_unit_relation")->dependents());
    // 1 plain + 2 evaluated + 9 plain = 12 entries.
    ASSERT_EQ(dependents->entries().size(), 12u);
    EXPECT_EQ(dependents->entries()[1].get(), host().find("upperRange_value", DDItemKind_Variable)->reference());
    EXPECT_EQ(dependents->entries()[2].get(), host().find("lowerRange_value", DDItemKind_Variable)->reference());
}

TEST_F(Traces, WriteAsOneCreatesEachEntryOnlyAfterItsEvaluation) {
    const std::string w = "DDWriteAsOneRelation#1", list = "DDWriteAsOneItemList#1";
    // Builds one write-as-one entry. The item is created only after its reference is evaluated,
    // then the item list is read again and Add gets two I4:0 arguments.
    auto entry = [&](int i, int r) {
        const std::string item = "DDWriteAsOneItem#" + n(i);
        return Lines{"new " + item, item + ".putref_Reference(" + ref(r) + ")", w + ".get_Items() -> " + list,
                     list + ".Add(" + item + ", I4:0, I4:0)"};
    };
    // LOWER_RANGE_VALUE is evaluated before UPPER_RANGE_VALUE, so the items are lowerRange_value
    // then upperRange_value.
    const Lines expected = Lines{"new " + list, w + ".putref_Items(" + list + ")"} +
                           rangeValue(1, "LOWER_RANGE_VALUE", "DDVariable#1", 2) + entry(1, 2) +
                           rangeValue(3, "UPPER_RANGE_VALUE", "DDVariable#2", 4) + entry(2, 4);
    EXPECT_EQ(trace("range_wao", DDItemKind_WriteAsOneRelation), expected);
    EXPECT_EQ(itemsOf("range_wao"), (std::vector<std::string>{"lowerRange_value", "upperRange_value"}));
}

TEST_F(Traces, RefreshFillsTheReReadListBeforeTheTriggerListExists) {
    const std::string rr = "DDRefreshRelation#1", refresh = "DDVariableReferenceList#1",
                      trigger = "DDVariableReferenceList#2";
    auto add = [&](int r, const std::string& name, const std::string& getter, const std::string& list) {
        return newReference(r, name, 0) + Lines{rr + "." + getter + "() -> " + list, list + ".Add(" + ref(r) + ")"};
    };
    // The refresh list is created and filled with four plain references before the trigger list
    // exists. Each Add reads its list again through its own getter.
    const Lines expected = Lines{"new " + refresh, rr + ".putref_RefreshItems(" + refresh + ")"} +
                           add(1, "high_alarm_level", "get_RefreshItems", refresh) +
                           add(2, "high_saturation_level", "get_RefreshItems", refresh) +
                           add(3, "low_saturation_level", "get_RefreshItems", refresh) +
                           add(4, "low_alarm_level", "get_RefreshItems", refresh) +
                           Lines{"new " + trigger, rr + ".putref_TriggerItems(" + trigger + ")"} +
                           add(5, "analog_standard_mode", "get_TriggerItems", trigger);
    EXPECT_EQ(trace("analog_standard_refresh", DDItemKind_RefreshRelation), expected);
}

}  // namespace
