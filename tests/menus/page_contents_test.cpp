// Every fixed page in full as the host holds it after a computation (label, each entry with its kind
// and qualifiers, in display order), and the tree below root_menu: every entry names a registered item
// of its kind, and the pages that no menu names stay outside the tree.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/menus/content.h"

namespace {
using ddtest::Lines;

// Adds to the menu fixture one helper that reads a computed menu's item list back as names and
// kinds. The tree walk below uses it to find the next menus to compute.
class PageContents : public ddtest::MenuFixture {
protected:
    // The menu's entries as (name, kind) pairs, from its current list.
    static std::vector<std::pair<std::string, LONG>> targets(hostlib::DDMenu* m) {
        // Stays empty for a null menu or for an item list that does not cast. Such a menu
        // contributes no entries, and the walk does not descend from it.
        std::vector<std::pair<std::string, LONG>> out;
        // The null check on m comes first, so a missing menu gives an empty result instead of a
        // call through a null pointer. The cast result is checked on the next line.
        auto* list = m ? hostlib::hostCast<hostlib::DDMenuItemList>(m->items()) : nullptr;
        if (!list) return out;
        // Entries are visited in list order, so the pairs keep display order. Each entry is read
        // on its own and none is skipped.
        for (const auto& e : list->entries()) {
            std::u16string name;
            // Starts at -1, so an entry whose reference cannot be read carries a kind that is none
            // of variable, menu or method. That entry then fails the kind check in the tree walk
            // instead of being dropped.
            LONG kind = -1;
            auto* item = hostlib::hostCast<hostlib::DDMenuItem>(e.get());
            // Covers both an entry that is not a menu item and a reference that referenceIdentity
            // cannot resolve. The placeholder name then shows in the SCOPED_TRACE text of the
            // failure.
            if (!item || !hostlib::referenceIdentity(item->reference(), name, kind)) name = u"(no reference)";
            // Converted to UTF-8 because the walk keys its sets by std::string and compares them
            // with the nameUtf8 of registered menus.
            out.emplace_back(toUtf8(name), kind);
        }
        return out;
    }
};

// Pages whose every entry matters: a wrong, missing or moved entry in the middle, or a qualifier on the
// wrong entry, shows here.
const std::pair<const char*, Lines> kPages[] = {
    {"Identification1_hh",
     {"label |en|Identification", "variable tag [DisplayValue, ReadOnly]",
      "variable manufacturer_id [DisplayValue, ReadOnly]", "variable device_type [DisplayValue, ReadOnly]",
      "variable final_assembly_number [DisplayValue, ReadOnly]", "variable device_id [DisplayValue, ReadOnly]",
      "variable date [DisplayValue, ReadOnly]", "variable descriptor [DisplayValue, ReadOnly]",
      "variable message [DisplayValue, ReadOnly]"}},
    {"Revisions_hh",
     {"label |en|Revisions", "variable universal_revision [DisplayValue, ReadOnly]",
      "variable transmitter_revision [DisplayValue, ReadOnly]", "variable dd_revision [DisplayValue, ReadOnly]",
      "variable software_revision [DisplayValue, ReadOnly]", "variable hardware_revision [DisplayValue, ReadOnly]"}},
    {"Sensor2_hh",
     {"label |en|Sensor", "variable flow_sensor_serial_number [DisplayValue, ReadOnly]",
      "variable flow_tube_tag [DisplayValue, ReadOnly]",
      "variable flow_tube_calibration_number [DisplayValue, ReadOnly]",
      "variable flow_tube_size [DisplayValue, ReadOnly]",
      "variable flow_lower_sensor_limit [DisplayValue, ReadOnly]",
      "variable flow_upper_sensor_limit [DisplayValue, ReadOnly]",
      "variable flow_minimum_span [DisplayValue, ReadOnly]", "menu Materials_hh_ro"}},
    {"Materials_hh_ro",
     {"label |en|Materials", "variable liner_material [DisplayValue, ReadOnly]",
      "variable electrode_type [DisplayValue, ReadOnly]", "variable electrode_material [DisplayValue, ReadOnly]",
      "variable rmt_flow_flange_type [DisplayValue, ReadOnly]",
      "variable rmt_flow_flange_material [DisplayValue, ReadOnly]"}},
    {"Identification_hh",
     {"label |en|Identification", "variable tag [DisplayValue]", "variable manufacturer_id [DisplayValue]",
      "variable device_type [DisplayValue]", "variable final_assembly_number [DisplayValue]",
      "variable device_id [DisplayValue]", "variable write_protect [DisplayValue]"}},
    {"Information_hh",
     {"label |en|Information", "variable date [DisplayValue]", "variable descriptor [DisplayValue]",
      "variable message [DisplayValue]"}},
    {"Materials_hh",
     {"label |en|Materials", "variable liner_material [DisplayValue]", "variable electrode_type [DisplayValue]",
      "variable electrode_material [DisplayValue]", "variable rmt_flow_flange_type [DisplayValue]",
      "variable rmt_flow_flange_material [DisplayValue]"}},
    {"Initial_Setup_hh",
     {"label |en|Initial Setup", "method basic_setup_method", "method configure_display_method",
      "method configure_special_units_method"}},
    {"Outputs_hh",
     {"label |en|Outputs", "method analog_output_method", "method pulse_output_method",
      "method digital_input_output_method", "method configure_totalizer", "method reverse_flow_method",
      "method alarm_level_method", "method burstmode_method", "method variablemapping_method"}},
    {"Diagnostics_hh",
     {"label |en|Diagnostics", "method config_basic_diag_method", "method config_process_diag_method",
      "method config_meterverification", "method resignature_meter_method"}},
    {"Alerts_hh",
     {"label |en|Alerts", "menu User_Alert_Config_hh", "menu Analog_Alarm_Config_hh"}},
    {"User_Alert_Config_hh",
     {"label |en|User Alert Configuration", "method configure_flow_limit1_method",
      "method configure_flow_limit2_method", "method configure_totalizer_limit_method",
      "method diagnostic_status_method_hh"}},
    {"Basic_Setup_hh",
     {"label |en|Basic Setup", "variable flow_value [DisplayValue, ReadOnly]", "variable flow_units [DisplayValue]",
      "menu Analog_Output_hh", "menu Sensor_hh", "menu Display_hh", "method configure_special_units_method"}},
    {"Analog_Output_hh",
     {"label |en|Analog Output", "variable loopCurrent [DisplayValue, ReadOnly]",
      "variable lowerRange_value [DisplayValue]", "variable upperRange_value [DisplayValue]",
      "variable flow_damping_value [DisplayValue]"}},
    {"Sensor_hh",
     {"label |en|Sensor", "variable flow_tube_calibration_number [DisplayValue]",
      "variable flow_tube_size [DisplayValue]", "variable flow_lower_sensor_limit [DisplayValue, ReadOnly]",
      "variable flow_upper_sensor_limit [DisplayValue, ReadOnly]",
      "variable flow_minimum_span [DisplayValue, ReadOnly]"}},
    {"Display_hh",
     {"label |en|Display", "variable loi_lang [DisplayValue]", "variable loi_flow_display [DisplayValue]",
      "variable loi_tot_display [DisplayValue]", "variable loi_display_lock [DisplayValue]"}},
    {"Outputs1_hh",
     {"label |en|Outputs", "menu Analog_Output2_hh", "menu Pulse_Output1_hh", "menu Totalizer_hh",
      "menu Reverse_Flow_Config_hh"}},
    {"Pulse_Output1_hh",
     {"label |en|Pulse Output", "variable pulse_output_value [DisplayValue]", "variable po_mode [DisplayValue]",
      "variable pulse_scaling [DisplayValue]", "variable pulse_width_value [DisplayValue]"}},
    {"Totalizer_hh",
     {"label |en|Totalizer", "variable net_total_value [DisplayValue]", "variable gross_total_value [DisplayValue]",
      "variable reverse_total_value [DisplayValue]", "variable total_control [DisplayValue]",
      "variable gross_total_units [DisplayValue]"}},
    {"HART_hh",
     {"label |en|HART", "menu Burst_Mode_Config_hh", "menu Variable_Mapping_hh"}},
    {"Burst_Mode_Config_hh",
     {"label |en|Burst Mode Configuration", "variable polling_address [DisplayValue]",
      "variable burst_mode_select [DisplayValue]", "variable burst_command_number [DisplayValue]"}},
    {"Operation_hh",
     {"label |en|Operation", "variable operate_mode [DisplayValue]", "variable low_flow_cutoff [DisplayValue]",
      "variable reverse_flow_mode [DisplayValue]", "variable empty_pipe_mode [DisplayValue]"}},
    {"DSP_hh",
     {"label |en|DSP", "variable signal_processing_status [DisplayValue]",
      "variable signal_processing_samples [DisplayValue]", "variable signal_processing_percent [DisplayValue]",
      "variable signal_processing_limit [DisplayValue]"}},
    {"Ground_Wiring_Fault_hh",
     {"label |en|Ground/Wiring Fault", "variable line_noise_value [DisplayValue]"}},
    {"High_Process_Noise_hh",
     {"label |en|High Process Noise", "variable snr_5hz_value [DisplayValue]",
      "variable snr_37hz_value [DisplayValue]"}},
    {"Digital_I_O_hh",
     {"label |en|Discrete I/O", "menu Digital_I_O_1_hh", "menu Digital_Output_2_hh", "menu Flow_Limit_11_hh",
      "menu Flow_Limit_21_hh", "menu Totalizer1_hh", "variable flow_lim_hysteresis [DisplayValue]",
      "variable tot_lim_hysteresis [DisplayValue]", "menu diagnostic_status_alert_hh"}},
    {"Digital_I_O_1_hh",
     {"label |en|Discrete I/O 1", "variable dio_ctrl_1 [DisplayValue]", "variable dio_input_option_1 [DisplayValue]",
      "variable dio_output_option_1 [DisplayValue]"}},
    {"Flow_Limit_11_hh",
     {"label |en|Flow Limit 1", "variable flow_lim_1_hi [DisplayValue]", "variable flow_lim_1_lo [DisplayValue]",
      "variable flow_lim_1_mode [DisplayValue]", "variable flow_lim_1_ctrl [DisplayValue]"}},
    {"Flow_Limit_21_hh",
     {"label |en|Flow Limit 2", "variable flow_lim_2_hi [DisplayValue]", "variable flow_lim_2_lo [DisplayValue]",
      "variable flow_lim_2_mode [DisplayValue]", "variable flow_lim_2_ctrl [DisplayValue]"}},
    {"Totalizer1_hh",
     {"label |en|Totalizer", "variable tot_lim_1_hi [DisplayValue]", "variable tot_lim_1_lo [DisplayValue]",
      "variable tot_lim_1_mode [DisplayValue]", "variable tot_lim_1_ctrl [DisplayValue]"}},
    {"Alert_Setup_hh",
     {"label |en|Alert Setup", "menu Flow_Tot_Limits_hh", "menu Diagnostics2_hh", "menu Flow_Limit_1_hh",
      "menu Flow_Limit_2_hh", "menu Totalizer_Limit_hh", "menu Analog_Alarm_hh", "menu DO_Alert_hh"}},
    {"Flow_Tot_Limits_hh",
     {"label |en|Flow/Totalizer Limits", "menu Flow_Limit_12_hh", "menu Flow_Limit_22_hh",
      "menu Totalizer_Limit1_hh"}},
    {"Flow_Limit_1_hh",
     {"label |en|Flow Limit 1", "variable flow_lim_1_hi [DisplayValue]", "variable flow_lim_1_lo [DisplayValue]",
      "variable flow_lim_1_mode [DisplayValue]", "variable flow_lim_1_ctrl [DisplayValue]",
      "method configure_flow_limit1_method", "variable flow_lim_hysteresis [DisplayValue]"}},
    {"Flow_Limit_2_hh",
     {"label |en|Flow Limit 2", "variable flow_lim_2_hi [DisplayValue]", "variable flow_lim_2_lo [DisplayValue]",
      "variable flow_lim_2_mode [DisplayValue]", "variable flow_lim_2_ctrl [DisplayValue]",
      "method configure_flow_limit2_method", "variable flow_lim_hysteresis [DisplayValue]"}},
    {"Totalizer_Limit_hh",
     {"label |en|Totalizer Limit", "variable tot_lim_1_hi [DisplayValue]", "variable tot_lim_1_lo [DisplayValue]",
      "variable tot_lim_1_mode [DisplayValue]", "variable tot_lim_1_ctrl [DisplayValue]",
      "method configure_totalizer_limit_method", "variable tot_lim_hysteresis [DisplayValue]"}},
    {"DO_Alert_hh",
     {"label |en|Discrete Output Alert", "menu Digital_I_O_1_hh", "menu Digital_Output_2_hh",
      "menu diagnostic_status_alert1_hh"}},
    {"Meter_Verification_hh",
     {"label |en|Meter Verification", "menu Sensor_Signature_hh", "menu Meter_Verif_Limits1_hh",
      "menu Cont_Meter_Verif2_hh"}},
    {"Sensor_Signature_hh",
     {"label |en|Sensor Signature", "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
      "variable coil_induct_fingerprint [DisplayValue, ReadOnly]",
      "variable elect_resist_fingerprint [DisplayValue, ReadOnly]", "method resignature_meter_method",
      "method recall_last_values_method"}},
    {"Meter_Verif_Limits1_hh",
     {"label |en|Manual Meter Verification", "variable meter_verif_no_flow_lim [DisplayValue]",
      "variable meter_verif_flowing_lim [DisplayValue]", "variable meter_verif_ep_lim [DisplayValue]"}},
    {"Maintenance_hh",
     {"label |en|Maintenance", "menu Manual_Meter_Verification_hh", "menu Cont_Meter_Verif1_hh",
      "menu AO_mA_Verif_hh", "menu Analog_Calibration_hh", "method electronics_trim", "method master_reset"}},
    {"Cont_Meter_Verif1_hh",
     {"label |en|Continuous Meter Verification", "menu Sensor_Signature_hh",
      "variable meter_verif_limit_cont [DisplayValue]", "menu Enable_Parameters1_MeterVerif_hh",
      "menu cont_sensor_measurements_group_hh", "menu Xmtr_Measurements1_hh"}},
    {"cont_sensor_measurements_group_hh",
     {"label |en|Continuous Sensor Measurements", "variable coil_resist_value_cont [DisplayValue, ReadOnly]",
      "variable coil_induct_value_cont [DisplayValue, ReadOnly]",
      "variable elect_resist_value_cont [DisplayValue, ReadOnly]"}},
    {"AO_mA_Verif_hh",
     {"label |en|4-20 mA Verification", "method ao_verify_method", "variable ao_fb_tst_value_0 [DisplayValue]",
      "variable ao_fb_tst_value_1 [DisplayValue]", "variable ao_fb_tst_value_2 [DisplayValue]",
      "variable ao_fb_tst_value_3 [DisplayValue]", "variable ao_fb_tst_value_4 [DisplayValue]"}},
    {"Analog_Calibration_hh",
     {"label |en|Analog Calibration", "variable loopCurrent [DisplayValue, ReadOnly]",
      "variable percentRange [DisplayValue, ReadOnly]", "variable lowerRange_value [DisplayValue]",
      "variable upperRange_value [DisplayValue]", "method transmitter_dac_trim", "method scaled_dac_trim"}},
    {"Manual_Meter_Verification_hh",
     {"label |en|Manual Meter Verification", "menu Sensor_Signature_hh", "menu Meter_Verif_Limits1_hh",
      "menu Manual_Sensor_Meas_hh", "method run_Z9K3i_verif_method", "menu Meter_Verif_Results_hh"}},
    {"Manual_Sensor_Meas_hh",
     {"label |en|Manual Sensor Measurements", "variable coil_resist_value [DisplayValue, ReadOnly]",
      "variable coil_induct_value [DisplayValue, ReadOnly]", "variable elect_resist_value [DisplayValue, ReadOnly]"}},
    {"Sensor_Health_hh",
     {"label |en|Sensor Health", "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
      "variable coil_resist_value [DisplayValue, ReadOnly]", "variable coil_resist_result [DisplayValue, ReadOnly]",
      "variable elect_resist_fingerprint [DisplayValue, ReadOnly]",
      "variable elect_resist_value [DisplayValue, ReadOnly]",
      "variable elect_resist_result [DisplayValue, ReadOnly]"}},
    {"Sensor_Calibration_hh",
     {"label |en|Sensor Calibration", "variable coil_induct_fingerprint [DisplayValue, ReadOnly]",
      "variable coil_induct_value [DisplayValue, ReadOnly]",
      "variable coil_induct_deviation [DisplayValue, ReadOnly]",
      "variable coil_induct_result [DisplayValue, ReadOnly]"}},
    {"Transmitter_Calibration_hh",
     {"label |en|Transmitter Calibration", "variable int_sim_ref_value [DisplayValue, ReadOnly]",
      "variable int_sim_value [DisplayValue, ReadOnly]", "variable int_flow_sim_dev_value [DisplayValue, ReadOnly]",
      "variable int_sim_result [DisplayValue, ReadOnly]"}},
    {"Final_Results_1",
     {"label |en|Final Results", "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
      "variable meter_verif_no_flow_lim [DisplayValue, ReadOnly]",
      "variable meter_verif_result [DisplayValue, ReadOnly]"}},
    {"Final_Results_2",
     {"label |en|Final Results", "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
      "variable meter_verif_flowing_lim [DisplayValue, ReadOnly]",
      "variable meter_verif_result [DisplayValue, ReadOnly]"}},
    {"Final_Results_3",
     {"label |en|Final Results", "variable meter_verif_test_cond_out [DisplayValue, ReadOnly]",
      "variable meter_verif_ep_lim [DisplayValue, ReadOnly]",
      "variable meter_verif_result [DisplayValue, ReadOnly]"}},
    {"Alerts_menu_hh",
     {"label |en|Alerts", "method method_refresh_alert_Y62", "variable device_status [DisplayValue, ReadOnly]",
      "variable device_specific_status_0 [DisplayValue, ReadOnly]",
      "variable device_specific_status_1 [DisplayValue, ReadOnly]",
      "variable device_specific_status_2 [DisplayValue, ReadOnly]",
      "variable device_specific_status_3 [DisplayValue, ReadOnly]",
      "variable device_specific_status_4 [DisplayValue, ReadOnly]"}},
    {"Variables_hh",
     {"label |en|Variables", "menu Device_Variables_hh", "menu Basic_Diagnostics_hh", "menu Process_Diagnostics_hh",
      "menu Cont_Meter_Verif_hh"}},
    {"Device_Variables_hh",
     {"label |en|Device Variables", "variable flow_value", "variable pulse_output_value", "variable loopCurrent",
      "menu Totalizer_Values_hh"}},
    {"Totalizer_Values_hh",
     {"label |en|Totalizer Values", "variable net_total_value [DisplayValue]",
      "variable gross_total_value [DisplayValue]", "variable reverse_total_value [DisplayValue]"}},
    {"Process_Diagnostics_hh",
     {"label |en|Process Diagnostics", "variable line_noise_value [DisplayValue]",
      "variable elect_coat_val [DisplayValue]", "menu processnoise_group_hh"}},
    {"processnoise_group_hh",
     {"label |en|Process Noise", "variable snr_5hz_value [DisplayValue, ReadOnly]",
      "variable snr_37hz_value [DisplayValue, ReadOnly]", "variable signal_power_value [DisplayValue, ReadOnly]"}},
    {"Cont_Meter_Verif_hh",
     {"label |en|Continuous Meter Verification", "menu Sensor_Signature1_hh", "menu Sensor_Measurements_hh",
      "menu Xmtr_Measurements_hh", "menu Analog_Output_Meas_hh"}},
    {"Sensor_Signature1_hh",
     {"label |en|Sensor Signature", "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
      "variable coil_induct_fingerprint [DisplayValue, ReadOnly]",
      "variable elect_resist_fingerprint [DisplayValue, ReadOnly]"}},
    {"Sensor_Measurements_hh",
     {"label |en|Sensor Measurements", "variable coil_resist_value [DisplayValue]",
      "variable coil_induct_value [DisplayValue]", "variable coil_induct_dev_cont [DisplayValue]",
      "variable elect_resist_value [DisplayValue, ReadOnly]"}},
    {"Xmtr_Measurements_hh",
     {"label |en|Transmitter Measurements", "variable int_sim_ref_value [DisplayValue]",
      "variable int_sim_value [DisplayValue]", "variable int_sim_deviation_cont [DisplayValue]"}},
    {"Analog_Output_Meas_hh",
     {"label |en|Analog Output Measurements", "variable ao_fb_cont_expected [DisplayValue]",
      "variable ao_fb_cont_actual [DisplayValue]", "variable ao_fb_cont_deviation [DisplayValue]"}},
    {"Pulse_Output_hh",
     {"label |en|Pulse Output", "method fixed_frequency_mode",
      "variable pulse_output_value [DisplayValue, ReadOnly]", "variable po_mode [DisplayValue]",
      "variable pulse_scaling [DisplayValue]", "variable pulse_width_value [DisplayValue]"}},
    {"processdiagnostics_info",
     {"label |en|Process Diagnostics", "menu ground_faultdetection_group_hh", "menu electrodecoating_group_hh",
      "menu processnoise_group_hh"}},
    {"meterverification_details_hh",
     {"label |en|Meter Verification Details", "menu sensor_signature_group_hh", "menu cont_Z9K3i_meter_ver_group_hh",
      "menu cont_sensor_measurements_group_hh", "menu cont_transmitter_measurements_group_hh"}},
    {"sensor_signature_group_hh",
     {"label |en|Z9K3i Sensor Signature", "variable coil_resist_fingerprint [DisplayValue, ReadOnly]",
      "variable coil_induct_fingerprint [DisplayValue, ReadOnly]",
      "variable elect_resist_fingerprint [DisplayValue, ReadOnly]"}},
};

// Each page is compared as a whole, label first, so a page that grew, shrank or was reordered
// fails even when every single entry is right. The list also includes pages no menu names, such as
// processdiagnostics_info, since content takes a page by name rather than reaching it from
// root_menu.
TEST_F(PageContents, EveryFixedPageHoldsExactlyItsEntriesInDisplayOrder) {
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every wrong page. The
    // streamed name tells which page a mismatch belongs to.
    for (const auto& [name, expected] : kPages) EXPECT_EQ(content(name), expected) << name;
}

// Walks the tree from root_menu under each test condition of the results page: every entry names a
// registered item of its kind, and the menus reached are all registered menus but those no menu names.
TEST_F(PageContents, TreeFromRootNamesOnlyRegisteredItemsAndLeavesTheUnnamedPagesOut) {
    // Holds the union over all four walks: a menu counts as reached if the walk meets it under any
    // value of meter_verif_test_cond_out, so a branch that appears under only one condition is
    // still covered.
    std::set<std::string> reached;
    // Four walks, for the values 0 through 3.
    for (SHORT condition = 0; condition <= 3; ++condition) {
        // Set before any compute of this walk, since every menu is recomputed below and must see
        // the new value. i2 holds the value as a 16-bit integer.
        setValue("meter_verif_test_cond_out", Variant::i2(condition));
        // Cleared per condition, so each walk recomputes every menu it meets under the current
        // value instead of skipping what the previous condition already computed.
        std::set<std::string> computed;
        // Used as a stack, taking from the back, so the walk is depth-first. The order does not
        // matter for the result, since only the set of names is compared.
        std::vector<std::string> pending{"root_menu"};
        while (!pending.empty()) {
            const std::string name = pending.back();
            pending.pop_back();
            // insert reports false for a name already seen in this walk. Menus named from several
            // pages, such as Sensor_Signature_hh under Meter_Verification_hh, Cont_Meter_Verif1_hh
            // and Manual_Meter_Verification_hh, are computed once, and a menu that names an
            // ancestor cannot make the walk loop forever.
            if (!computed.insert(name).second) continue;
            // The menu is computed before its entries are read, because targets takes the list the
            // last computation left. ASSERT ends the whole test here, since the entries of a
            // failed computation would mean nothing.
            ASSERT_EQ(host().compute(name, DDItemKind_Menu), S_OK) << name;
            for (const auto& [target, kind] : targets(menu(name))) {
                // Attaches the parent and target names to every failure in this iteration, so a
                // bad reference is reported together with the page that holds it.
                SCOPED_TRACE(name + " -> " + target);
                // Catches the -1 that targets gives an unreadable reference, as well as any other
                // kind value an entry might carry.
                EXPECT_TRUE(kind == DDItemKind_Variable || kind == DDItemKind_Menu || kind == DDItemKind_Method);
                // Looks the name up under the kind the entry claims. A variable referenced as a
                // menu, or a misspelt name, gives nullptr and fails.
                EXPECT_NE(host().find(std::string_view(target), static_cast<DDItemKind>(kind)), nullptr);
                // Only menus are descended into; variables and methods are leaves of the tree.
                if (kind == DDItemKind_Menu) pending.push_back(target);
            }
        }
        // Merged after the walk, so each condition's walk stays independent while reached keeps
        // everything any of them met.
        reached.insert(computed.begin(), computed.end());
    }
    // Registered menus that no page names. The final comparison checks that no walk reaches them
    // under any condition.
    std::set<std::string> unnamed{"upload_variables",
                                  "Digital_I_O_12_hh",
                                  "Digital_Output_22_hh",
                                  "Digital_I_O_13_hh",
                                  "Digital_Output_23_hh",
                                  "Digital_I_O_14_hh",
                                  "processdiagnostics_info",
                                  "ground_faultdetection_group_hh",
                                  "electrodecoating_group_hh",
                                  "meterverification_details_hh",
                                  "sensor_signature_group_hh",
                                  "cont_Z9K3i_meter_ver_group_hh",
                                  "cont_transmitter_measurements_group_hh"};
    // Three families of 16 numbered menus each add 48 names, from _1_hh to _16_hh. family is built
    // as a std::string so that the number and suffix can be appended with +.
    for (const std::string family : {"diagnostic_status_alert_COND_", "diagnostic_status_alert1_COND_",
                                     "Diagnostic_Analog_Alert_COND_"})
        for (int n = 1; n <= 16; ++n) unnamed.insert(family + std::to_string(n) + "_hh");
    // Eight more, Enable_Diagnostics_COND_1_hh to _8_hh, for 13 + 48 + 8 = 69 in all.
    for (int n = 1; n <= 8; ++n) unnamed.insert("Enable_Diagnostics_COND_" + std::to_string(n) + "_hh");
    // A typo that duplicated a name would collapse in the set and leave fewer than 69. Checking
    // the count first stops the test before comparing against a wrong exclusion list.
    ASSERT_EQ(unnamed.size(), 69u);

    // Every registered menu except the unnamed ones is what the walks together must reach.
    std::set<std::string> expected;
    // host().items lists the registered menus of the menu kind. nameUtf8 gives the same UTF-8 form
    // the walk collected through targets.
    for (auto* item : host().items(DDItemKind_Menu))
        if (!unnamed.contains(item->nameUtf8())) expected.insert(item->nameUtf8());
    // 172 registered menus minus 69 gives 103. If one of the 69 names matched no registered menu,
    // nothing would be removed for it and expected would hold 104, so this also checks that every
    // excluded name exists.
    EXPECT_EQ(expected.size(), 172u - 69u);
    // Set equality works both ways: a registered menu the walks never reach fails, and so does an
    // excluded menu that one of them does reach.
    EXPECT_EQ(reached, expected);
}

}  // namespace
