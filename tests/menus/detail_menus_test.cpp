// The pages below the top level: one exact trace of a page with methods and both qualifier forms, a
// table of every page's label and entries as recorded in its host calls (the numbered variants
// against their base pages), and the results page that follows the verification's test condition.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "hostlib/menus.h"
#include "tests/support/package_fixture.h"

namespace {
using ddtest::Lines;

// The code the injected fault makes a host call return; tests compare compute results against it
// to tell the injected failure from any other.
constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);

using ddtest::operator+;
// A computation read back from its trace: the label and the entries in the order of their Add calls,
// each written as a page lists it ("variable loopCurrent [DisplayValue, ReadOnly]").
struct Page {
    // Stays "(none)" when the trace has no put_Label call, so it matches no real label.
    std::string label = "(none)";
    // One string per Add call, in trace order, so a page that adds the same item twice lists it
    // twice.
    std::vector<std::string> entries;
    bool appendsOnly = true;  // every Add passed Before 0 and After 0
};

// Each trace line is matched whole against the patterns below, and lines matching none, such as
// "new ..." or get_Items, are skipped. An Init records "kind name" under the reference's object
// name, putref_Reference copies that text to the item, put_Qualifier appends a name to the item's
// list, and Add emits the item's text with its qualifiers. For example, the calls of entry(2,
// "loopCurrent", Variable, kDisplayValueReadOnly) yield "variable loopCurrent [DisplayValue,
// ReadOnly]".
Page read(const Lines& trace) {
    static const std::regex label(R"re(DDMenu#\d+\.put_Label\("(.*)"\))re");
    static const std::regex init(R"re((DDItemReference#\d+)\.Init\("(.*)", I4:(\d+)\))re");
    static const std::regex reference(R"re((DDMenuItem#\d+)\.putref_Reference\((DDItemReference#\d+)\))re");
    // Only qualifiers set to true (BOOL:-1) match, so a qualifier set false is not recorded and
    // the entry shows without it.
    static const std::regex qualifier(R"re((DDMenuItem#\d+)\.put_Qualifier\(I4:(\d+), BOOL:-1\))re");
    static const std::regex add(R"re(DDMenuItemList#\d+\.Add\((DDMenuItem#\d+), (I4:-?\d+, I4:-?\d+)\))re");
    // Only kinds 0, 2 and 4 get a name; 1, 3 and any number from 5 up (checked where the table is
    // used) read as "?". The Init pattern takes digits only, so a negative kind never reaches the
    // index.
    static const char* kinds[] = {"variable", "?", "menu", "?", "method"};
    static const char* qualifierNames[] = {"DisplayValue", "ReadOnly"};
    Page page;
    // All three maps are keyed by object names such as "DDMenuItem#3", so entries resolve
    // correctly even when an item and its reference carry different numbers; operator[] yields an
    // empty string for a name never seen.
    std::map<std::string, std::string> targets, items, qualifiers;
    std::smatch m;
    for (const auto& line : trace) {
        if (std::regex_match(line, m, label)) {
            page.label = m[1];
        } else if (std::regex_match(line, m, init)) {
            const int kind = std::stoi(m[3]);
            targets[m[1]] = std::string(kind < 5 ? kinds[kind] : "?") + " " + m[2].str();
        } else if (std::regex_match(line, m, reference)) {
            // The target text is copied when the reference is bound, so this relies on Init coming
            // before putref_Reference, as in entry(); an Init after the binding would leave the
            // entry's text empty.
            items[m[1]] = targets[m[2]];
        } else if (std::regex_match(line, m, qualifier)) {
            auto& q = qualifiers[m[1]];
            // Qualifier numbers 0 and 1 are named and any other becomes "?"; names are joined in
            // call order, so DisplayValue set before ReadOnly reads "DisplayValue, ReadOnly".
            q += (q.empty() ? "" : ", ") + std::string(m[2] == "0" || m[2] == "1" ? qualifierNames[std::stoi(m[2])] : "?");
        } else if (std::regex_match(line, m, add)) {
            const auto& q = qualifiers[m[1]];
            page.entries.push_back(items[m[1]] + (q.empty() ? "" : " [" + q + "]"));
            // Any position pair other than Before 0 and After 0 marks the page as not append-only;
            // the entry is still listed.
            if (m[2] != "I4:0, I4:0") page.appendsOnly = false;
        }
    }
    return page;
}

class DetailMenus : public ddtest::PackageFixture {
protected:
    // Computes the menu through the fixture's trace and reduces its host calls to a Page.
    Page page(std::string_view name) { return read(trace(name, DDItemKind_Menu)); }

    // Computes with host call n failing; returns the result.
    HRESULT computeFailingAt(std::string_view name, std::uint64_t n) {
        auto& in = hostlib::Instruments::get();
        // Call numbering is reset first, so n counts from the first host call of this computation,
        // 1-based as the tests compute it; faults are cleared and the count reset afterwards, so
        // later traces and computations run unaffected.
        in.resetCalls();
        in.failAt(n, kInjected);
        const HRESULT hr = host().compute(name, DDItemKind_Menu);
        in.clearFaults();
        in.resetCalls();
        return hr;
    }
    // Reads the target names of the entries in the menu's current list, in list order, without
    // kind or qualifiers; a missing menu or list gives an empty vector, while every entry is
    // expected to carry a reference.
    std::vector<std::string> currentEntries(std::string_view name) {
        std::vector<std::string> out;
        auto* menu = host().item<hostlib::DDMenu>(name);
        if (!menu || !menu->items()) return out;
        for (const auto& e : hostlib::hostCast<hostlib::DDMenuItemList>(menu->items())->entries()) {
            auto* ref = hostlib::hostCast<hostlib::DDItemReference>(hostlib::hostCast<hostlib::DDMenuItem>(e.get())->reference());
            out.push_back(toUtf8(ref->name()));
        }
        return out;
    }
};

// --- one page, call by call ----------------------------------------------------------------------

// The calls of entry i (its own DDMenuItem#i and DDItemReference#i) on DDMenu#1 with DDMenuItemList#1;
// `reference` gives the reference's number where it differs from the entry's.
Lines entry(int i, const std::string& name, int kind, Lines qualifiers = {}, int reference = 0) {
    // A reference number of 0 means the entry's own number; the results page needs another,
    // because test-condition reads create references between entries, so its fourth entry binds
    // DDItemReference#7.
    const std::string e = "DDMenuItem#" + std::to_string(i),
                      r = "DDItemReference#" + std::to_string(reference ? reference : i);
    // Per entry the host sees, in order: both objects created, the reference initialised with name
    // and kind, the reference bound, each qualifier, the list fetched, and the item appended at
    // Before 0, After 0.
    Lines l{"new " + e, "new " + r, r + ".Init(\"" + name + "\", I4:" + std::to_string(kind) + ")",
            e + ".putref_Reference(" + r + ")"};
    for (const auto& q : qualifiers) l.push_back(e + ".put_Qualifier(" + q + ")");
    return l + Lines{"DDMenu#1.get_Items() -> DDMenuItemList#1", "DDMenuItemList#1.Add(" + e + ", I4:0, I4:0)"};
}
// Kind numbers as passed to Init; read() names exactly these three.
enum { Variable = 0, Menu = 2, Method = 4 };
// Qualifier arguments as traced: number 0 is DisplayValue, 1 is ReadOnly, and BOOL:-1 is true.
const Lines kDisplayValue{"I4:0, BOOL:-1"};
const Lines kDisplayValueReadOnly{"I4:0, BOOL:-1", "I4:1, BOOL:-1"};

// Every computed page starts by setting its label, then creates a new list and installs it before
// any entry is added.
Lines opening(const std::string& label) {
    return {"DDMenu#1.put_Label(\"" + label + "\")", "new DDMenuItemList#1", "DDMenu#1.putref_Items(DDMenuItemList#1)"};
}

TEST_F(DetailMenus, AnalogOutputTestPageMakesExactlyTheCallsOfItsEntriesInOrder) {
    // Entries 1 to 5 each get their own item and reference numbered alike, with the method first
    // and the two read-only values before the two range values.
    const Lines expected = opening("|en|Analog Output") + entry(1, "transmitter_loop_test", Method) +
                           entry(2, "loopCurrent", Variable, kDisplayValueReadOnly) +
                           entry(3, "percentRange", Variable, kDisplayValueReadOnly) +
                           entry(4, "lowerRange_value", Variable, kDisplayValue) +
                           entry(5, "upperRange_value", Variable, kDisplayValue);
    // Compared line by line, so any extra, missing or reordered host call fails the test.
    EXPECT_EQ(trace("Analog_Output_1hh", DDItemKind_Menu), expected);
}

// --- every page: label and entries as recorded ---------------------------------------------------

struct Row {
    const char* name;
    const char* label;
    // The number of Add calls; between first and last only the count is checked, so a change
    // inside a long page goes unnoticed here.
    std::size_t count;
    // First and last are written as read() renders entries; for a one-entry page they are the same
    // string.
    const char* first;
    const char* last;
};

// Rows give each page as it is recorded, including Final_Results_0 with two entries where
// Final_Results_1 to 3 have three.
const Row kPages[] = {
    // enable diagnostics and analog alert (the numbered variants are checked against these below)
    {"Enable_Diagnostics_hh", "|en|Enable Diagnostics", 2, "variable diagnostic_hand_0 [DisplayValue]",
     "variable reverse_flow_mode [DisplayValue]"},
    {"Diagnostic_Analog_Alert_hh", "|en|Diagnostic Analog Alert", 1, "variable diag_analog_alert [DisplayValue]",
     "variable diag_analog_alert [DisplayValue]"},
    // discrete I/O
    {"Digital_I_O_hh", "|en|Discrete I/O", 8, "menu Digital_I_O_1_hh", "menu diagnostic_status_alert_hh"},
    {"Digital_I_O_1_hh", "|en|Discrete I/O 1", 3, "variable dio_ctrl_1 [DisplayValue]",
     "variable dio_output_option_1 [DisplayValue]"},
    {"Digital_Output_2_hh", "|en|Discrete Output 2", 1, "variable dio_output_option_2 [DisplayValue]",
     "variable dio_output_option_2 [DisplayValue]"},
    {"Flow_Limit_11_hh", "|en|Flow Limit 1", 4, "variable flow_lim_1_hi [DisplayValue]",
     "variable flow_lim_1_ctrl [DisplayValue]"},
    {"Flow_Limit_21_hh", "|en|Flow Limit 2", 4, "variable flow_lim_2_hi [DisplayValue]",
     "variable flow_lim_2_ctrl [DisplayValue]"},
    {"Totalizer1_hh", "|en|Totalizer", 4, "variable tot_lim_1_hi [DisplayValue]", "variable tot_lim_1_ctrl [DisplayValue]"},
    {"Digital_I_O_12_hh", "|en|Discrete I/O 1", 1, "variable dio_ctrl_1", "variable dio_ctrl_1"},
    {"Digital_I_O_13_hh", "|en|Discrete I/O 1", 1, "variable dio_ctrl_1", "variable dio_ctrl_1"},
    {"Digital_I_O_14_hh", "|en|Discrete I/O 1", 1, "variable dio_ctrl_1", "variable dio_ctrl_1"},
    {"Digital_Output_22_hh", "|en|Discrete Output 2", 1, "variable operate_mode", "variable operate_mode"},
    {"Digital_Output_23_hh", "|en|Discrete Output 2", 1, "variable operate_mode", "variable operate_mode"},
    // alert setup
    {"Alert_Setup_hh", "|en|Alert Setup", 7, "menu Flow_Tot_Limits_hh", "menu DO_Alert_hh"},
    {"Flow_Tot_Limits_hh", "|en|Flow/Totalizer Limits", 3, "menu Flow_Limit_12_hh", "menu Totalizer_Limit1_hh"},
    {"Diagnostics2_hh", "|en|Diagnostics", 2, "menu Enable_Diagnostics_hh", "menu Cont_Meter_Verif2_hh"},
    {"Flow_Limit_1_hh", "|en|Flow Limit 1", 6, "variable flow_lim_1_hi [DisplayValue]",
     "variable flow_lim_hysteresis [DisplayValue]"},
    {"Flow_Limit_2_hh", "|en|Flow Limit 2", 6, "variable flow_lim_2_hi [DisplayValue]",
     "variable flow_lim_hysteresis [DisplayValue]"},
    {"Totalizer_Limit_hh", "|en|Totalizer Limit", 6, "variable tot_lim_1_hi [DisplayValue]",
     "variable tot_lim_hysteresis [DisplayValue]"},
    {"Analog_Alarm_hh", "|en|Analog Alarm", 2, "menu Alarm_Sat_Levels_hh", "menu Diagnostic_Analog_Alert_hh"},
    {"DO_Alert_hh", "|en|Discrete Output Alert", 3, "menu Digital_I_O_1_hh", "menu diagnostic_status_alert1_hh"},
    {"Flow_Limit_12_hh", "|en|Flow Limit 1", 2, "variable flow_lim_1_ctrl [DisplayValue]",
     "method configure_flow_limit1_method"},
    {"Flow_Limit_22_hh", "|en|Flow Limit 2", 2, "variable flow_lim_2_ctrl [DisplayValue]",
     "method configure_flow_limit2_method"},
    {"Totalizer_Limit1_hh", "|en|Totalizer Limit", 2, "variable tot_lim_1_ctrl [DisplayValue]",
     "method configure_totalizer_limit_method"},
    // meter verification setup
    {"Meter_Verification_hh", "|en|Meter Verification", 3, "menu Sensor_Signature_hh", "menu Cont_Meter_Verif2_hh"},
    {"Sensor_Signature_hh", "|en|Sensor Signature", 5, "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
     "method recall_last_values_method"},
    {"Meter_Verif_Limits1_hh", "|en|Manual Meter Verification", 3, "variable meter_verif_no_flow_lim [DisplayValue]",
     "variable meter_verif_ep_lim [DisplayValue]"},
    {"Cont_Meter_Verif2_hh", "|en|Continuous Meter Verification", 2, "variable meter_verif_limit_cont [DisplayValue]",
     "menu Enable_Parameters1_MeterVerif_hh"},
    {"Enable_Parameters1_MeterVerif_hh", "|en|Enable Parameters", 1, "variable meter_verif_cont_enable [DisplayValue]",
     "variable meter_verif_cont_enable [DisplayValue]"},
    // maintenance and calibration
    {"Calibration_hh", "|en|Calibration", 1, "method electronics_univ_trim", "method electronics_univ_trim"},
    {"Maintenance_hh", "|en|Maintenance", 6, "menu Manual_Meter_Verification_hh", "method master_reset"},
    {"Cont_Meter_Verif1_hh", "|en|Continuous Meter Verification", 5, "menu Sensor_Signature_hh",
     "menu Xmtr_Measurements1_hh"},
    {"cont_sensor_measurements_group_hh", "|en|Continuous Sensor Measurements", 3,
     "variable coil_resist_value_cont [DisplayValue, ReadOnly]", "variable elect_resist_value_cont [DisplayValue, ReadOnly]"},
    {"Xmtr_Measurements1_hh", "|en|Xmtr Measurements", 2, "variable int_sim_deviation_cont [DisplayValue]",
     "variable ao_fb_cont_deviation [DisplayValue]"},
    {"AO_mA_Verif_hh", "|en|4-20 mA Verification", 6, "method ao_verify_method",
     "variable ao_fb_tst_value_4 [DisplayValue]"},
    {"Analog_Calibration_hh", "|en|Analog Calibration", 6, "variable loopCurrent [DisplayValue, ReadOnly]",
     "method scaled_dac_trim"},
    // manual meter verification (the results page has its own tests below)
    {"Manual_Meter_Verification_hh", "|en|Manual Meter Verification", 5, "menu Sensor_Signature_hh",
     "menu Meter_Verif_Results_hh"},
    {"Manual_Sensor_Meas_hh", "|en|Manual Sensor Measurements", 3, "variable coil_resist_value [DisplayValue, ReadOnly]",
     "variable elect_resist_value [DisplayValue, ReadOnly]"},
    {"Sensor_Health_hh", "|en|Sensor Health", 6, "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
     "variable elect_resist_result [DisplayValue, ReadOnly]"},
    {"Sensor_Calibration_hh", "|en|Sensor Calibration", 4, "variable coil_induct_fingerprint [DisplayValue, ReadOnly]",
     "variable coil_induct_result [DisplayValue, ReadOnly]"},
    {"Transmitter_Calibration_hh", "|en|Transmitter Calibration", 4,
     "variable int_sim_ref_value [DisplayValue, ReadOnly]", "variable int_sim_result [DisplayValue, ReadOnly]"},
    {"Final_Results_0", "|en|Final Results", 2, "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
     "variable meter_verif_result [DisplayValue, ReadOnly]"},
    {"Final_Results_1", "|en|Final Results", 3, "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
     "variable meter_verif_result [DisplayValue, ReadOnly]"},
    {"Final_Results_2", "|en|Final Results", 3, "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
     "variable meter_verif_result [DisplayValue, ReadOnly]"},
    {"Final_Results_3", "|en|Final Results", 3, "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
     "variable meter_verif_result [DisplayValue, ReadOnly]"},
    // service tools and variables
    {"Alerts_menu_hh", "|en|Alerts", 7, "method method_refresh_alert_Y62",
     "variable device_specific_status_4 [DisplayValue, ReadOnly]"},
    {"Variables_hh", "|en|Variables", 4, "menu Device_Variables_hh", "menu Cont_Meter_Verif_hh"},
    {"Device_Variables_hh", "|en|Device Variables", 4, "variable flow_value", "menu Totalizer_Values_hh"},
    {"Totalizer_Values_hh", "|en|Totalizer Values", 3, "variable net_total_value [DisplayValue]",
     "variable reverse_total_value [DisplayValue]"},
    {"Basic_Diagnostics_hh", "|en|Basic Diagnostics", 2, "variable ep_value [DisplayValue]",
     "variable temperature_value [DisplayValue]"},
    {"Process_Diagnostics_hh", "|en|Process Diagnostics", 3, "variable line_noise_value [DisplayValue]",
     "menu processnoise_group_hh"},
    {"processnoise_group_hh", "|en|Process Noise", 3, "variable snr_5hz_value [DisplayValue, ReadOnly]",
     "variable signal_power_value [DisplayValue, ReadOnly]"},
    {"Cont_Meter_Verif_hh", "|en|Continuous Meter Verification", 4, "menu Sensor_Signature1_hh",
     "menu Analog_Output_Meas_hh"},
    {"Sensor_Signature1_hh", "|en|Sensor Signature", 3, "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
     "variable elect_resist_fingerprint [DisplayValue, ReadOnly]"},
    {"Sensor_Measurements_hh", "|en|Sensor Measurements", 4, "variable coil_resist_value [DisplayValue]",
     "variable elect_resist_value [DisplayValue, ReadOnly]"},
    {"Xmtr_Measurements_hh", "|en|Transmitter Measurements", 3, "variable int_sim_ref_value [DisplayValue]",
     "variable int_sim_deviation_cont [DisplayValue]"},
    {"Analog_Output_Meas_hh", "|en|Analog Output Measurements", 3, "variable ao_fb_cont_expected [DisplayValue]",
     "variable ao_fb_cont_deviation [DisplayValue]"},
    // simulate
    {"Simulate_hh", "|en|Simulate", 2, "menu Analog_Output_1hh", "menu Pulse_Output_hh"},
    {"Analog_Output_1hh", "|en|Analog Output", 5, "method transmitter_loop_test",
     "variable upperRange_value [DisplayValue]"},
    {"Pulse_Output_hh", "|en|Pulse Output", 5, "method fixed_frequency_mode", "variable pulse_width_value [DisplayValue]"},
    // detail groups
    {"processdiagnostics_info", "|en|Process Diagnostics", 3, "menu ground_faultdetection_group_hh",
     "menu processnoise_group_hh"},
    {"ground_faultdetection_group_hh", "|en|Ground/Wiring Fault Detection", 1,
     "variable line_noise_value [DisplayValue, ReadOnly]", "variable line_noise_value [DisplayValue, ReadOnly]"},
    {"electrodecoating_group_hh", "|en|Electrode Coating", 1, "variable elect_coat_val [DisplayValue, ReadOnly]",
     "variable elect_coat_val [DisplayValue, ReadOnly]"},
    {"meterverification_details_hh", "|en|Meter Verification Details", 4, "menu sensor_signature_group_hh",
     "menu cont_transmitter_measurements_group_hh"},
    {"sensor_signature_group_hh", "|en|Z9K3i Sensor Signature", 3,
     "variable coil_resist_fingerprint [DisplayValue, ReadOnly]", "variable elect_resist_fingerprint [DisplayValue, ReadOnly]"},
    {"cont_Z9K3i_meter_ver_group_hh", "|en|Continuous Z9K3i Meter Verification", 1,
     "variable meter_verif_limit_cont [DisplayValue, ReadOnly]", "variable meter_verif_limit_cont [DisplayValue, ReadOnly]"},
    {"cont_transmitter_measurements_group_hh", "|en|Transmitter Measurements", 2,
     "variable int_sim_deviation_cont [DisplayValue, ReadOnly]", "variable ao_fb_cont_deviation [DisplayValue, ReadOnly]"},
};

TEST_F(DetailMenus, EveryPageSetsItsLabelAndItsEntriesInDisplayOrder) {
    for (const Row& row : kPages) {
        SCOPED_TRACE(row.name);
        const Page p = page(row.name);
        EXPECT_EQ(p.label, row.label);
        // ASSERT_EQ keeps front() and back() from being read on an empty vector; a mismatch ends
        // the whole test and leaves the later rows unchecked.
        ASSERT_EQ(p.entries.size(), row.count);
        EXPECT_EQ(p.entries.front(), row.first);
        EXPECT_EQ(p.entries.back(), row.last);
        // A page that inserted at a position instead of appending fails here even when its entries
        // match.
        EXPECT_TRUE(p.appendsOnly);
    }
}

// A numbered variant differs from its base page in its name alone; the families are numbered from 1
// without a gap and registered right after their base page.
TEST_F(DetailMenus, NumberedVariantsYieldTheirBasePageAndEndAtTheirLastNumber) {
    // Each family gives its base name and its highest variant number; the variants are named
    // base_COND_n_hh for n from 1 up to it.
    const struct {
        std::string base;
        int variants;
    } families[] = {{"Enable_Diagnostics", 8}, {"Diagnostic_Analog_Alert", 16}};
    for (const auto& family : families) {
        const Page base = page(family.base + "_hh");
        // A base page without entries would make every variant comparison pass trivially, so it
        // stops the test.
        ASSERT_FALSE(base.entries.empty());
        std::vector<std::string> expectedNames{family.base + "_hh"};
        for (int n = 1; n <= family.variants; ++n) {
            const std::string name = family.base + "_COND_" + std::to_string(n) + "_hh";
            SCOPED_TRACE(name);
            expectedNames.push_back(name);
            const Page variant = page(name);
            EXPECT_EQ(variant.label, base.label);
            // Entries compare as full read() strings, so kind, target and qualifiers must all
            // match the base page.
            EXPECT_EQ(variant.entries, base.entries);
        }
        std::vector<std::string> registered;
        // Menus are taken in the host's own order and kept when their name starts with base plus
        // an underscore; the expected list is the base, then variants 1 to N by number, so for
        // instance _COND_10_hh must follow _COND_9_hh, and any other menu with that prefix fails
        // the check.
        for (auto* item : host().items(DDItemKind_Menu)) {
            const std::string name = item->nameUtf8();
            if (name.starts_with(family.base + "_")) registered.push_back(name);
        }
        EXPECT_EQ(registered, expectedNames);
    }
}

// --- the results page and the test condition ------------------------------------------------------

// One read of the test condition: a new reference (the n-th), resolved, its value read.
Lines readTestCondition(int n, const std::string& value) {
    // References are numbered by creation within the computation, so the n-th read gets
    // DDItemReference#n, while every read resolves to the same DDVariable#1; value is the traced
    // form, such as "I2:2".
    const std::string r = "DDItemReference#" + std::to_string(n);
    return {"new " + r, r + ".Init(\"meter_verif_test_cond_out\", I4:0)",
            "DDKernel#1.ResolveVariable(" + r + ") -> DDVariable#1", "DDVariable#1.get_Value() -> " + value};
}

TEST_F(DetailMenus, ResultsPageTestsTheConditionFourTimesEachWithItsOwnReadAfterTheFixedEntries) {
    compute({"meter_verif_test_cond_out"});
    setValue("meter_verif_test_cond_out", Variant::i2(2));
    const std::string two = "I2:2";
    // The three fixed entries use references 1 to 3; reads 4, 5 and 6 follow, the Final_Results_2
    // entry comes after the third read with item 4 but reference 7, and a fourth read with
    // reference 8 ends the page, so each constant has its own read even after one matched.
    const Lines expected = opening("|en|Meter Verif Results") + entry(1, "Sensor_Health_hh", Menu) +
                           entry(2, "Sensor_Calibration_hh", Menu) + entry(3, "Transmitter_Calibration_hh", Menu) +
                           readTestCondition(4, two) + readTestCondition(5, two) + readTestCondition(6, two) +
                           entry(4, "Final_Results_2", Menu, {}, 7) + readTestCondition(8, two);
    EXPECT_EQ(trace("Meter_Verif_Results_hh", DDItemKind_Menu), expected);
}

TEST_F(DetailMenus, ResultsPageEndsWithTheFinalResultsOfTheCurrentConditionOrWithoutOne) {
    compute({"meter_verif_test_cond_out"});
    const std::vector<std::string> fixed{"Sensor_Health_hh", "Sensor_Calibration_hh", "Transmitter_Calibration_hh"};
    // Values 0 to 3 each pick their own Final_Results page; 4, 255 and -1 pick none; the final 1
    // after -1 shows the page follows the latest read and nothing from earlier rows stays.
    const struct {
        SHORT condition;
        const char* finalResults;  // null: none
    } cases[] = {{0, "Final_Results_0"}, {1, "Final_Results_1"}, {2, "Final_Results_2"}, {3, "Final_Results_3"},
                 {4, nullptr},       {255, nullptr},          {-1, nullptr},           {1, "Final_Results_1"}};
    // In turn on the same object: each computation follows the value it reads, nothing is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE("condition " + std::to_string(c.condition));
        setValue("meter_verif_test_cond_out", Variant::i2(c.condition));
        // Only the label is taken from the trace; the entries are read from the menu's current
        // list below.
        const Page p = page("Meter_Verif_Results_hh");
        EXPECT_EQ(p.label, "|en|Meter Verif Results");
        auto expected = fixed;
        if (c.finalResults) expected.push_back(c.finalResults);
        // Names only: the fixed three, followed by at most one Final_Results page.
        EXPECT_EQ(currentEntries("Meter_Verif_Results_hh"), expected);
    }
}

// Each test compares the value with its constant: a real by its numeric value; a text or Null equals none of
// them, so the page keeps its three detail pages and the computation succeeds.
TEST_F(DetailMenus, ResultsPageComparesTheConditionAsAValue) {
    compute({"meter_verif_test_cond_out"});
    const std::vector<std::string> fixed{"Sensor_Health_hh", "Sensor_Calibration_hh", "Transmitter_Calibration_hh"};
    const struct {
        const char* shown;
        Variant value;
        const char* finalResults;  // null: none
    } cases[] = {{"R8 3", Variant::r8(3.0), "Final_Results_3"},
                 {"R8 2.5", Variant::r8(2.5), nullptr},
                 {"text", Variant::str(u"Flow, Full Pipe"), nullptr},
                 {"NULL", Variant::null(), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setValue("meter_verif_test_cond_out", c.value);
        // Compute is checked directly for S_OK, so a text or Null value that made the comparison
        // fail shows here and not only in the entries.
        EXPECT_EQ(host().compute("Meter_Verif_Results_hh", DDItemKind_Menu), S_OK);
        auto expected = fixed;
        if (c.finalResults) expected.push_back(c.finalResults);
        EXPECT_EQ(currentEntries("Meter_Verif_Results_hh"), expected);
    }
}

// A read that fails ends the computation with its code; the entries appended before it stay.
TEST_F(DetailMenus, FailedReadOfTheConditionKeepsTheEntriesAppendedBeforeIt) {
    compute({"meter_verif_test_cond_out"});
    setValue("meter_verif_test_cond_out", Variant::i2(0));
    // A full trace with value 0 gives the call numbers to fail at; with 0 the first test matches,
    // so Final_Results_0 is appended right after the first read.
    const Lines calls = trace("Meter_Verif_Results_hh", DDItemKind_Menu);
    std::vector<std::uint64_t> resolves, values;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Call numbers are stored 1-based, the numbering failAt uses.
        if (calls[i].find(".ResolveVariable(") != std::string::npos) resolves.push_back(i + 1);
        if (calls[i].find(".get_Value()") != std::string::npos) values.push_back(i + 1);
    }
    // One resolve and one value read per tested constant.
    ASSERT_EQ(resolves.size(), 4u);
    ASSERT_EQ(values.size(), 4u);
    const struct {
        std::uint64_t failing;
        std::size_t entries;
    } cases[] = {{resolves[0], 3}, {values[0], 3}, {resolves[1], 4}, {values[3], 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("failing call " + std::to_string(c.failing) + ": " + calls[c.failing - 1]);
        // The computation returns the injected code itself, not some other failure.
        EXPECT_EQ(computeFailingAt("Meter_Verif_Results_hh", c.failing), kInjected);
        auto* menu = host().item<hostlib::DDMenu>("Meter_Verif_Results_hh");
        // The label set before the first read stays in place.
        ASSERT_TRUE(menu->label().has_value());
        EXPECT_EQ(toUtf8(menu->label()->view()), "|en|Meter Verif Results");
        const auto entries = currentEntries("Meter_Verif_Results_hh");
        ASSERT_EQ(entries.size(), c.entries);
        // The last entry shows where the computation stopped: the third fixed page, or
        // Final_Results_0 once the first test has matched.
        EXPECT_EQ(entries.back(), c.entries == 3 ? "Transmitter_Calibration_hh" : "Final_Results_0");
    }
}

}  // namespace
