// Service tools: the alerts page and the read-out of current values by topic.
#include "menus/frame.h"

namespace dd::menu::rows {

// The refresh method comes before the status values. device_status_menu in status_page.cpp lists
// the same method and variables, adds device_specific_status_5 and computes its own label.
constexpr Menu Alerts_menu_hh{
    .label = u"|en|Alerts"_t,
    .entries = {method(u"method_refresh_alert_Y62"_t), variable(u"device_status"_t, DisplayValue | ReadOnly),
                variable(u"device_specific_status_0"_t, DisplayValue | ReadOnly),
                variable(u"device_specific_status_1"_t, DisplayValue | ReadOnly),
                variable(u"device_specific_status_2"_t, DisplayValue | ReadOnly),
                variable(u"device_specific_status_3"_t, DisplayValue | ReadOnly),
                variable(u"device_specific_status_4"_t, DisplayValue | ReadOnly)},
};
// Cont_Meter_Verif_hh here is the read-out page defined below in this file. It is a different page
// from Cont_Meter_Verif2_hh in the meter verification pages.
constexpr Menu Variables_hh{
    .label = u"|en|Variables"_t,
    .entries = {menu(u"Device_Variables_hh"_t), menu(u"Basic_Diagnostics_hh"_t), menu(u"Process_Diagnostics_hh"_t),
                menu(u"Cont_Meter_Verif_hh"_t)},
};
// The three values here are the only variables in this file given with no flags argument.
// Overview_hh and Analog_Output_1hh list loopCurrent with DisplayValue | ReadOnly instead.
constexpr Menu Device_Variables_hh{
    .label = u"|en|Device Variables"_t,
    .entries = {variable(u"flow_value"_t), variable(u"pulse_output_value"_t), variable(u"loopCurrent"_t),
                menu(u"Totalizer_Values_hh"_t)},
};
constexpr Menu Totalizer_Values_hh{
    .label = u"|en|Totalizer Values"_t,
    .entries = {variable(u"net_total_value"_t, DisplayValue), variable(u"gross_total_value"_t, DisplayValue),
                variable(u"reverse_total_value"_t, DisplayValue)},
};
constexpr Menu Basic_Diagnostics_hh{
    .label = u"|en|Basic Diagnostics"_t,
    .entries = {variable(u"ep_value"_t, DisplayValue), variable(u"temperature_value"_t, DisplayValue)},
};
constexpr Menu Process_Diagnostics_hh{
    .label = u"|en|Process Diagnostics"_t,
    .entries = {variable(u"line_noise_value"_t, DisplayValue), variable(u"elect_coat_val"_t, DisplayValue),
                menu(u"processnoise_group_hh"_t)},
};
// All three noise values are ReadOnly, while the two diagnostics on the parent page carry
// DisplayValue alone.
constexpr Menu processnoise_group_hh{
    .label = u"|en|Process Noise"_t,
    .entries = {variable(u"snr_5hz_value"_t, DisplayValue | ReadOnly),
                variable(u"snr_37hz_value"_t, DisplayValue | ReadOnly),
                variable(u"signal_power_value"_t, DisplayValue | ReadOnly)},
};
// This page holds the signature first, then the sensor, transmitter and analog output
// measurements, each on its own subpage.
constexpr Menu Cont_Meter_Verif_hh{
    .label = u"|en|Continuous Meter Verification"_t,
    .entries = {menu(u"Sensor_Signature1_hh"_t), menu(u"Sensor_Measurements_hh"_t), menu(u"Xmtr_Measurements_hh"_t),
                menu(u"Analog_Output_Meas_hh"_t)},
};
// It lists the same three fingerprints as Sensor_Signature_hh, without that page's resignature and
// recall methods.
constexpr Menu Sensor_Signature1_hh{
    .label = u"|en|Sensor Signature"_t,
    .entries = {variable(u"coil_resist_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_fingerprint"_t, DisplayValue | ReadOnly)},
};
// Of the four sensor measurements, only elect_resist_value is flagged ReadOnly.
constexpr Menu Sensor_Measurements_hh{
    .label = u"|en|Sensor Measurements"_t,
    .entries = {variable(u"coil_resist_value"_t, DisplayValue), variable(u"coil_induct_value"_t, DisplayValue),
                variable(u"coil_induct_dev_cont"_t, DisplayValue),
                variable(u"elect_resist_value"_t, DisplayValue | ReadOnly)},
};
constexpr Menu Xmtr_Measurements_hh{
    .label = u"|en|Transmitter Measurements"_t,
    .entries = {variable(u"int_sim_ref_value"_t, DisplayValue), variable(u"int_sim_value"_t, DisplayValue),
                variable(u"int_sim_deviation_cont"_t, DisplayValue)},
};
// The entries follow the order expected, actual, deviation, the same pattern as the transmitter
// page above it.
constexpr Menu Analog_Output_Meas_hh{
    .label = u"|en|Analog Output Measurements"_t,
    .entries = {variable(u"ao_fb_cont_expected"_t, DisplayValue), variable(u"ao_fb_cont_actual"_t, DisplayValue),
                variable(u"ao_fb_cont_deviation"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

// There are twelve registrations, one for each Menu defined above.
DD_MENU_ROW(Alerts_menu_hh)
DD_MENU_ROW(Variables_hh)
DD_MENU_ROW(Device_Variables_hh)
DD_MENU_ROW(Totalizer_Values_hh)
DD_MENU_ROW(Basic_Diagnostics_hh)
DD_MENU_ROW(Process_Diagnostics_hh)
DD_MENU_ROW(processnoise_group_hh)
DD_MENU_ROW(Cont_Meter_Verif_hh)
DD_MENU_ROW(Sensor_Signature1_hh)
DD_MENU_ROW(Sensor_Measurements_hh)
DD_MENU_ROW(Xmtr_Measurements_hh)
DD_MENU_ROW(Analog_Output_Meas_hh)
