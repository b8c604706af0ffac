// The root and top-level menus, the device status page with its graded label, and the pages below the
// top level as the host sees them after a computation: label, entries, kinds and qualifiers.
#include <string>
#include <utility>

#include "tests/menus/content.h"

namespace {
using ddtest::Lines;

// The HRESULT the fault injector returns in the failing-read test. That test checks that compute
// passes exactly this value back, so it must differ from the results computations give on their
// own.
constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);

using ddtest::operator+;
// Adds nothing to the menu fixture; it groups these tests and is the base of StatusPage below.
class TopMenus : public ddtest::MenuFixture {};

// --- root and top level -------------------------------------------------------------------------

TEST_F(TopMenus, RootMenuMakesExactlyTheseHostCalls) {
    // The label is set and the empty list is created and attached before any item, so the three
    // items are added to a list the menu already holds.
    Lines expected{R"(DDMenu#1.put_Label("|en|Online"))", "new DDMenuItemList#1",
                   "DDMenu#1.putref_Items(DDMenuItemList#1)"};
    // Tracing numbers objects per class in creation order, and each item is created together with
    // its own reference, so the k-th item and the k-th reference both carry #k.
    int i = 0;
    for (const char* target : {"Overview_hh", "Configure_hh", "Service_Tools_hh"}) {
        // For the first target this gives DDMenuItem#1 and DDItemReference#1, initialised with
        // "Overview_hh", attached, and then added to the list.
        const std::string e = "DDMenuItem#" + std::to_string(++i), r = "DDItemReference#" + std::to_string(i);
        // get_Items is expected again before every Add, so the list is fetched from the menu each
        // time rather than held from its creation.
        expected = expected + Lines{"new " + e,
                                    "new " + r,
                                    r + ".Init(\"" + target + "\", I4:2)",
                                    e + ".putref_Reference(" + r + ")",
                                    "DDMenu#1.get_Items() -> DDMenuItemList#1",
                                    "DDMenuItemList#1.Add(" + e + ", I4:0, I4:0)"};
    }
    // Exact equality on the whole call trace: an extra, missing or reordered host call fails, not
    // only a wrong final state.
    EXPECT_EQ(trace("root_menu", DDItemKind_Menu), expected);
}

TEST_F(TopMenus, UploadListSetsNoLabelAndNoQualifierAndKeepsALabelTheObjectCarries) {
    // A label set on the object before the computation, to show that the computation leaves it in
    // place.
    Bstr earlier(u"|en|Earlier");
    ASSERT_EQ(menu("upload_variables")->put_Label(earlier.get()), S_OK);
    const Lines calls = trace("upload_variables", DDItemKind_Menu);
    // ASSERT so that front() below is never taken on an empty trace.
    ASSERT_FALSE(calls.empty());
    // With no label call, creating the list is the first thing this computation does.
    EXPECT_EQ(calls.front(), "new DDMenuItemList#1");
    // Neither a label nor a qualifier call may appear anywhere in the trace, not only at its
    // start.
    for (const auto& call : calls) {
        EXPECT_EQ(call.find("put_Label"), std::string::npos) << call;
        EXPECT_EQ(call.find("put_Qualifier"), std::string::npos) << call;
    }
    const Lines page = content("upload_variables");
    // 39 lines are the kept label plus 38 variables. The entries carry no qualifier brackets.
    ASSERT_EQ(page.size(), 39u);
    EXPECT_EQ(page[0], "label |en|Earlier");
    EXPECT_EQ(page[1], "variable pulse_output_units");
    // Spot checks at fixed positions pin display order, including lowerRange_value directly before
    // upperRange_value.
    EXPECT_EQ(page[15], "variable lowerRange_value");
    EXPECT_EQ(page[16], "variable upperRange_value");
    EXPECT_EQ(page[38], "variable gross_total_units");
}

// Pages whose edge cases are the whole content: counts, order, kinds, and qualifiers that belong to
// the entry (the same variable read-only on one page and editable on another).
TEST_F(TopMenus, PagesHoldTheirEntriesInDisplayOrder) {
    // Compared whole, like the fixed pages. The same variable can carry different qualifiers on
    // different pages: loop_alarm_code is read-only on AlarmTypeandSecurity_hh but editable on
    // Alarm_Sat_Levels_hh.
    const std::pair<const char*, Lines> pages[] = {
        {"Overview_hh",
         {"label |en|Overview", "menu device_status_menu", "variable flow_value [DisplayValue]",
          "variable loopCurrent [DisplayValue, ReadOnly]", "variable upperRange_value [DisplayValue]",
          "variable lowerRange_value [DisplayValue]", "method run_Z9K3i_verif_method", "menu Device_Information_hh"}},
        {"Configure_hh",
         {"label |en|Configure", "menu Guided_Setup_hh", "menu Manual_Setup_hh", "menu Alert_Setup_hh",
          "menu Calibration_hh"}},
        {"Service_Tools_hh",
         {"label |en|Service Tools", "menu Alerts_menu_hh", "menu Variables_hh", "menu Maintenance_hh",
          "menu Simulate_hh"}},
        {"Device_Information_hh",
         {"label |en|Device Information", "menu Identification1_hh", "menu Revisions_hh", "menu Sensor2_hh",
          "menu AlarmTypeandSecurity_hh"}},
        {"Device_Information1_hh",
         {"label |en|Device Information", "menu Identification_hh", "menu Revisions_hh", "menu Information_hh",
          "menu Sensor1_hh", "menu Alarm_Sat_Levels_hh"}},
        {"Sensor1_hh",
         {"label |en|Sensor", "variable flow_sensor_serial_number [DisplayValue]",
          "variable flow_tube_tag [DisplayValue]", "menu Materials_hh"}},
        {"AlarmTypeandSecurity_hh",
         {"label |en|Alarm Type and Security", "variable write_protect [DisplayValue, ReadOnly]",
          "variable loop_alarm_code [DisplayValue, ReadOnly]", "variable analog_standard_mode [DisplayValue, ReadOnly]",
          "variable high_alarm_level [DisplayValue, ReadOnly]",
          "variable high_saturation_level [DisplayValue, ReadOnly]",
          "variable low_saturation_level [DisplayValue, ReadOnly]",
          "variable low_alarm_level [DisplayValue, ReadOnly]"}},
        {"Alarm_Sat_Levels_hh",
         {"label |en|Alarm/Saturation Levels", "variable loop_alarm_code [DisplayValue]",
          "variable analog_standard_mode [DisplayValue]", "variable high_alarm_level [DisplayValue, ReadOnly]",
          "variable high_saturation_level [DisplayValue, ReadOnly]",
          "variable low_saturation_level [DisplayValue, ReadOnly]",
          "variable low_alarm_level [DisplayValue, ReadOnly]"}},
        {"Guided_Setup_hh",
         {"label |en|Guided Setup", "menu Initial_Setup_hh", "menu Outputs_hh", "menu Diagnostics_hh", "menu Alerts_hh",
          "method optimize_signal_processing_method_hh"}},
        {"Analog_Alarm_Config_hh", {"label |en|Analog Alarm Configuration", "method configure_diag_alarms_method_hh"}},
        {"Manual_Setup_hh",
         {"label |en|Manual Setup", "menu Basic_Setup_hh", "menu Outputs1_hh", "menu HART_hh", "menu Digital_I_O_hh",
          "menu Diagnostics1_hh", "menu Meter_Verification_hh", "menu Signal_Processing_hh",
          "menu Device_Information1_hh"}},
        {"Analog_Output2_hh",
         {"label |en|Analog Output", "variable loopCurrent [DisplayValue, ReadOnly]",
          "variable flow_units [DisplayValue]", "variable lowerRange_value [DisplayValue]",
          "variable upperRange_value [DisplayValue]", "variable flow_damping_value [DisplayValue]",
          "variable density_value [DisplayValue]"}},
        {"Variable_Mapping_hh",
         {"label |en|Variable Mapping", "variable primary_variable_code [DisplayValue, ReadOnly]",
          "variable secondary_variable_code [DisplayValue]", "variable tertiary_variable_code [DisplayValue]",
          "variable quaternary_variable_code [DisplayValue]"}},
        {"Signal_Processing_hh",
         {"label |en|Signal Processing", "variable flow_damping_value [DisplayValue]",
          "variable density_value [DisplayValue]", "variable coil_drive_frequency [DisplayValue]", "method auto_zero",
          "menu Operation_hh", "menu DSP_hh"}},
        {"Reverse_Flow_Config_hh",
         {"label |en|Reverse Flow Configuration", "variable reverse_flow_mode [DisplayValue]"}},
        {"Diagnostics1_hh",
         {"label |en|Diagnostics", "menu Enable_Diagnostics_hh", "menu Empty_Pipe_hh", "menu Ground_Wiring_Fault_hh",
          "menu High_Process_Noise_hh", "menu Electrode_Coating_hh", "variable temperature_value [DisplayValue]",
          "method diag_alarms_method_hh"}},
        {"Electrode_Coating_hh",
         {"label |en|Electrode Coating", "variable elect_coat_val [DisplayValue]",
          "variable elect_coat_level_1 [DisplayValue]", "variable elect_coat_level_2 [DisplayValue]",
          "variable elect_coat_max_val [DisplayValue]", "method clear_electrode_coat_max_method"}},
        {"diagnostic_status_alert_hh",
         {"label |en|Diagnostic Status Alert", "variable diag_status_alert [DisplayValue]",
          "variable diagnostic_hand_0 [DisplayValue]", "variable reverse_flow_mode [DisplayValue]"}},
    };
    // Streams the page name so a failure names its page. EXPECT lets every page be checked in one
    // run.
    for (const auto& [name, expected] : pages) EXPECT_EQ(content(name), expected) << name;
}

TEST_F(TopMenus, NumberedAlertVariantsAreSixteenMenusEachWithTheAlertAlone) {
    // The expected page: the label and one entry, with nothing after it.
    const Lines alone{"label |en|Diagnostic Status Alert", "variable diag_status_alert [DisplayValue]"};
    // The unnumbered variant has the same single entry, unlike diagnostic_status_alert_hh above,
    // which adds two more variables.
    EXPECT_EQ(content("diagnostic_status_alert1_hh"), alone);
    // family is a std::string so that the number and suffix can be appended.
    for (const std::string family : {"diagnostic_status_alert_COND_", "diagnostic_status_alert1_COND_"}) {
        // Each of the 16 numbered pages in both families must match. The streamed family and n
        // tell which page failed.
        for (int n = 1; n <= 16; ++n) EXPECT_EQ(content(family + std::to_string(n) + "_hh"), alone) << family << n;
        // No menu _0_hh or _17_hh is registered, so the numbering runs exactly from 1 to 16. menu
        // gives nullptr for an unknown name.
        EXPECT_EQ(menu(family + "0_hh"), nullptr);
        EXPECT_EQ(menu(family + "17_hh"), nullptr);
    }
}

// --- device status page -------------------------------------------------------------------------

constexpr const char* kStatusBytes[] = {"device_status",
                                        "device_specific_status_0",
                                        "device_specific_status_1",
                                        "device_specific_status_2",
                                        "device_specific_status_3",
                                        "device_specific_status_4",
                                        "device_specific_status_5",
                                        "polling_address"};

// The entries the status page holds under every label. device_specific_status_5 is listed here;
// polling_address is read for the grade but is not an entry.
const Lines kStatusEntries{"method method_refresh_alert_Y62",
                           "variable device_status [DisplayValue, ReadOnly]",
                           "variable device_specific_status_0 [DisplayValue, ReadOnly]",
                           "variable device_specific_status_1 [DisplayValue, ReadOnly]",
                           "variable device_specific_status_2 [DisplayValue, ReadOnly]",
                           "variable device_specific_status_3 [DisplayValue, ReadOnly]",
                           "variable device_specific_status_4 [DisplayValue, ReadOnly]",
                           "variable device_specific_status_5 [DisplayValue, ReadOnly]"};

// Fixture for device_status_menu. It prepares the eight variables the grade reads, and it records
// which of them one computation resolved and what label it left.
class StatusPage : public TopMenus {
protected:
    void SetUp() override {
        // Base setup runs first so that host() is ready before the variables are computed.
        TopMenus::SetUp();
        std::vector<std::string_view> names(std::begin(kStatusBytes), std::end(kStatusBytes));
        // Each of the eight variables is computed before any test sets or reads it. ASSERT in
        // SetUp stops the test at the first one that fails.
        for (auto name : names) ASSERT_EQ(host().compute(name, DDItemKind_Variable), S_OK) << name;
        // Zeroes all eight, so every test starts from the Good grade.
        clear();
        // Resets the call count, so numbered calls and traces in the tests count from here and not
        // from the setup work.
        hostlib::Instruments::get().resetCalls();
    }
    void clear() {
        // All eight are zeroed, polling_address included, which is what makes the empty case grade
        // Good.
        for (const char* name : kStatusBytes) setValue(name, Variant::i2(0));
    }
    // The names resolved by one computation, in order (traced), and the label it left.
    std::pair<Lines, std::string> grade(HRESULT expected = S_OK) {
        // Stays S_OK unless trace writes the computation's result into it.
        HRESULT hr = S_OK;
        const Lines calls = trace("device_status_menu", DDItemKind_Menu, &hr);
        // hresultName prints the result in readable form on a mismatch.
        EXPECT_EQ(hr, expected) << hresultName(hr);
        Lines resolved;
        // The i > 0 test keeps the lookup of the preceding call from indexing before the first
        // call.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(".ResolveVariable(") != std::string::npos && i > 0) {
                const auto& init = calls[i - 1];  // the reference's Init just before
                // 6 is the length of Init(" , so open points at the first character of the name.
                // For Init("device_status", ...), the substring up to the next quote is
                // device_status.
                const auto open = init.find("Init(\"") + 6;
                resolved.push_back(init.substr(open, init.find('"', open) - open));
            }
        auto* page = menu("device_status_menu");
        // A label that was never set reads as "(none)", distinct from an emptied label, which
        // reads as "".
        return {resolved, page->label() ? page->label()->utf8() : "(none)"};
    }
};

// The four labels share the same prefix and differ only in the grade word.
const std::string kFailed = "|en zz|Device Status: Failed", kMaintenance = "|en zz|Device Status: Maintenance",
                  kAdvisory = "|en zz|Device Status: Advisory", kGood = "|en zz|Device Status: Good";

TEST_F(StatusPage, LabelFollowsTheMostSevereGradeOfTheStatusBits) {
    // One case: the values set on top of all zeros, and the label expected from them.
    struct Case {
        std::vector<std::pair<const char*, SHORT>> values;
        // A reference to one of the four label constants, which outlive the cases.
        const std::string& label;
    };
    // device_specific_status_0 at 0x80 is advisory and at 0xC0 failed, so 0x40 is a failed bit,
    // while 0x3F grades Good. device_status 0x08 is advisory only with polling_address 0, as the
    // case with address 5 shows. The last case pairs an advisory bit with a maintenance bit and
    // expects the more severe Maintenance.
    const Case cases[] = {
        {{}, kGood},
        {{{"polling_address", 5}}, kGood},
        {{{"device_specific_status_0", 0xC0}}, kFailed},
        {{{"device_specific_status_0", 0x3F}}, kGood},
        {{{"device_specific_status_0", 0x80}}, kAdvisory},
        {{{"device_specific_status_2", 0x20}}, kMaintenance},
        {{{"device_specific_status_2", 0x01}}, kAdvisory},
        {{{"device_specific_status_2", 0x80}}, kFailed},
        {{{"device_specific_status_2", 0x1C}}, kGood},
        {{{"device_status", 0x08}}, kAdvisory},
        {{{"device_status", 0x08}, {"polling_address", 5}}, kGood},
        {{{"device_status", 0x80}}, kGood},
        {{{"device_status", 0x72}}, kGood},
        {{{"device_status", 0x04}}, kMaintenance},
        {{{"device_status", 0x01}}, kMaintenance},
        {{{"device_specific_status_1", 0x08}}, kMaintenance},
        {{{"device_specific_status_1", 0x82}}, kAdvisory},
        {{{"device_specific_status_1", 0x74}}, kGood},
        {{{"device_specific_status_3", 0x21}}, kMaintenance},
        {{{"device_specific_status_3", 0xD0}}, kAdvisory},
        {{{"device_specific_status_3", 0x0E}}, kGood},
        {{{"device_specific_status_4", 0x01}}, kFailed},
        {{{"device_specific_status_4", 0x10}}, kGood},
        {{{"device_specific_status_5", 0xFF}}, kGood},
        {{{"device_specific_status_2", 0x01}, {"device_specific_status_4", 0x80}}, kMaintenance},
    };
    for (const auto& c : cases) {
        // Each case starts from all zeros, so bits left by the previous case cannot raise the
        // grade.
        clear();
        std::string what;
        for (const auto& [name, value] : c.values) {
            setValue(name, Variant::i2(value));
            // Collects name=value pairs for the failure message. The values print in decimal, so
            // 0xC0 shows as 192.
            what += std::string(name) + "=" + std::to_string(value) + " ";
        }
        EXPECT_EQ(grade().second, c.label) << what;
        // The entries stay the same under every grade; only the label changes.
        EXPECT_EQ(content("device_status_menu"), Lines{"label " + c.label} + kStatusEntries) << what;
    }
    // Every single bit of the last status byte but 0x01 and 0x10 is a maintenance bit.
    for (SHORT bit : {0x02, 0x04, 0x08, 0x20, 0x40, 0x80}) {
        // Zeroed each time, so only one bit is set at once.
        clear();
        setValue("device_specific_status_4", Variant::i2(bit));
        EXPECT_EQ(grade().second, kMaintenance) << "device_specific_status_4=" << bit;
    }
}

TEST_F(StatusPage, EachTestReadsAllItsOperandsInOrderAndLaterTestsNone) {
    // With a failed bit set, the failed test still reads all three of its operands, and nothing
    // after them is read. Evaluation stops at the first grade that holds, but not partway through
    // a test.
    const Lines failed{"device_specific_status_0", "device_specific_status_2", "device_specific_status_4"};
    // The maintenance test adds ten reads, 13 in all. Some bytes appear more than once because
    // each term reads its own operand.
    const Lines maintenance =
        failed + Lines{"device_specific_status_2", "device_specific_status_1", "device_specific_status_2",
                       "device_specific_status_2", "device_specific_status_3", "device_specific_status_4",
                       "device_specific_status_4", "device_specific_status_4", "device_status",
                       "device_specific_status_3"};
    // The advisory test adds seven more reads, 20 in all.
    const Lines all = maintenance + Lines{"device_status",
                                          "polling_address",
                                          "device_specific_status_0",
                                          "device_specific_status_1",
                                          "device_specific_status_1",
                                          "device_specific_status_3",
                                          "device_specific_status_2"};
    // 0x40 of device_specific_status_0 is a failed bit, so the computation stops after the first
    // test's three reads.
    setValue("device_specific_status_0", Variant::i2(0x40));
    EXPECT_EQ(grade(), std::pair(failed, kFailed));
    clear();
    setValue("device_specific_status_3", Variant::i2(0x01));  // the last maintenance term
    // Only the last maintenance term holds, yet every read of the first two tests is made.
    EXPECT_EQ(grade(), std::pair(maintenance, kMaintenance));
    clear();
    setValue("device_specific_status_2", Variant::i2(0x01));  // the last advisory term
    EXPECT_EQ(grade(), std::pair(all, kAdvisory));
    clear();
    // With every byte zero, no test holds. The reads are the same 20 as for advisory, so the Good
    // label needs no test of its own.
    EXPECT_EQ(grade(), std::pair(all, kGood));
}

TEST_F(StatusPage, LabelIsEmptiedFirstAndTheListBuiltOnlyAfterTheGrade) {
    // Runs on the all-zero values left by SetUp, so the grade reached is Good.
    const Lines calls = trace("device_status_menu", DDItemKind_Menu);
    // ASSERT so that front() below has a call to look at.
    ASSERT_GE(calls.size(), 2u);
    // The label is emptied before anything is read.
    EXPECT_EQ(calls.front(), R"(DDMenu#1.put_Label(""))");
    // The indices start at 0, so a call that never occurs leaves 0 there and makes one of the
    // checks below fail.
    std::size_t lastRead = 0, grade = 0, list = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].find("get_Value") != std::string::npos) lastRead = i;
        if (calls[i] == "DDMenu#1.put_Label(\"" + kGood + "\")") grade = i;
        if (calls[i] == "new DDMenuItemList#1") list = i;
    }
    // Every value read comes before the grade label is set.
    EXPECT_LT(lastRead, grade);
    // The list is created directly after the label is set, with no host call in between.
    EXPECT_EQ(list, grade + 1);
}

// Values of other variant kinds: the integer they stand for, or an error when they have none.
TEST_F(StatusPage, StatusValuesOfOtherKindsCountAsTheirIntegerOrFail) {
    // device_specific_status_0 set to 0x40 as i4, as ui1 or as r8 64.0 grades Failed. r8 63.5 also
    // grades Failed, so it is not truncated to 63 (0x3F, which grades Good above). A string, even
    // a numeric one, and NULL give a type mismatch, and 1e12 overflows.
    const std::pair<Variant, HRESULT> values[] = {
        {Variant::i4(0x40), S_OK},
        {Variant::ui1(0x40), S_OK},
        {Variant::r8(64.0), S_OK},
        {Variant::r8(63.5), S_OK},
        {Variant::boolean(true), S_OK},
        {Variant::str(u"64"), DISP_E_TYPEMISMATCH},
        {Variant::null(), DISP_E_TYPEMISMATCH},
        {Variant::r8(1e12), DISP_E_OVERFLOW},
    };
    for (const auto& [value, result] : values) {
        clear();
        setValue("device_specific_status_0", value);
        // On error, the label stays the empty one set at the start, since it is emptied before any
        // read.
        EXPECT_EQ(grade(result).second, result == S_OK ? kFailed : "") << hresultName(result);
    }
    clear();
    setValue("device_specific_status_0", Variant());  // Empty is 0
    EXPECT_EQ(grade().second, kGood);
}

// The polling address is compared with 0 as a value: one that cannot be read as a number is not 0.
TEST_F(StatusPage, PollingAddressOfOtherKindsIsComparedAsAValue) {
    // Each case sets device_status 0x08, which is advisory only when the polling address is 0. r8
    // 0.0 and EMPTY count as 0. 0.25 is not rounded to 0, and the string "0" and NULL are not 0,
    // so those cases grade Good.
    const struct {
        const char* shown;
        Variant value;
        const std::string& label;
    } cases[] = {
        {"R8 0", Variant::r8(0.0), kAdvisory},   {"EMPTY", Variant(), kAdvisory}, {"R8 0.25", Variant::r8(0.25), kGood},
        {"text", Variant::str(u"0"), kGood},     {"NULL", Variant::null(), kGood},
    };
    for (const auto& c : cases) {
        clear();
        setValue("device_status", Variant::i2(0x08));
        setValue("polling_address", c.value);
        // grade expects S_OK here, so a polling address of another kind never fails the
        // computation, unlike a status byte of another kind.
        EXPECT_EQ(grade().second, c.label) << c.shown;
    }
}

TEST_F(StatusPage, FailingReadEndsTheComputationKeepingTheEmptyLabelAndTheEarlierList) {
    // Computes the page once, so a list with the full entries exists before the failing runs.
    ASSERT_EQ(content("device_status_menu"), Lines{"label " + kGood} + kStatusEntries);
    auto* page = menu("device_status_menu");
    // Kept to check, by pointer, that a failed run does not replace the list.
    IDDMenuItemList* earlier = page->items();
    // 1 Label, then per read: new reference, Init, ResolveVariable, Value.
    for (std::uint64_t failing : {4u, 5u, 8u, 13u}) {
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        // Makes the call with this number return kInjected. Call 1 is the label and each read
        // takes four calls, so 4 is the first read's ResolveVariable, 5 its Value, 8 the second
        // read's ResolveVariable and 13 the third read's Value.
        in.failAt(failing, kInjected);
        EXPECT_EQ(host().compute("device_status_menu", DDItemKind_Menu), kInjected) << failing;
        // Cleared before the page is inspected, so the fault cannot touch any later call.
        in.clearFaults();
        // No call is made after the failing one; the count stops exactly at it.
        EXPECT_EQ(in.calls(), failing);
        // The label exists and is the empty one set by call 1, not the Good label from before.
        ASSERT_TRUE(page->label().has_value());
        EXPECT_EQ(page->label()->utf8(), "");
        // The same list object, with its entries unchanged, as the next line checks. The list is
        // built only after the grade, which a failing read never reaches.
        EXPECT_EQ(page->items(), earlier);
        EXPECT_EQ(entriesOf(page->items()), kStatusEntries);
    }
}

}  // namespace
