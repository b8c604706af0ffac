// Detail group pages: read-only process diagnostics and meter verification values by topic.
#include "menus/frame.h"

namespace dd::menu::rows {

// Each of its group pages holds a single value.
constexpr Menu processdiagnostics_info{
    .label = u"|en|Process Diagnostics"_t,
    .entries = {menu(u"ground_faultdetection_group_hh"_t), menu(u"electrodecoating_group_hh"_t),
                menu(u"processnoise_group_hh"_t)},
};
// Entries on these pages pair ReadOnly with DisplayValue, unlike the alert setup pages, which use
// DisplayValue alone.
constexpr Menu ground_faultdetection_group_hh{
    .label = u"|en|Ground/Wiring Fault Detection"_t,
    .entries = {variable(u"line_noise_value"_t, DisplayValue | ReadOnly)},
};
constexpr Menu electrodecoating_group_hh{
    .label = u"|en|Electrode Coating"_t,
    .entries = {variable(u"elect_coat_val"_t, DisplayValue | ReadOnly)},
};
// Four group pages: the sensor signature, the continuous verification limit, and the sensor and
// transmitter measurements.
constexpr Menu meterverification_details_hh{
    .label = u"|en|Meter Verification Details"_t,
    .entries = {menu(u"sensor_signature_group_hh"_t), menu(u"cont_Z9K3i_meter_ver_group_hh"_t),
                menu(u"cont_sensor_measurements_group_hh"_t), menu(u"cont_transmitter_measurements_group_hh"_t)},
};
// Three fingerprint values: coil resistance, coil inductance and electrode resistance.
constexpr Menu sensor_signature_group_hh{
    .label = u"|en|Z9K3i Sensor Signature"_t,
    .entries = {variable(u"coil_resist_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_fingerprint"_t, DisplayValue | ReadOnly)},
};
constexpr Menu cont_Z9K3i_meter_ver_group_hh{
    .label = u"|en|Continuous Z9K3i Meter Verification"_t,
    .entries = {variable(u"meter_verif_limit_cont"_t, DisplayValue | ReadOnly)},
};
// Two deviation values, both carrying the same ReadOnly flag as the other group pages.
constexpr Menu cont_transmitter_measurements_group_hh{
    .label = u"|en|Transmitter Measurements"_t,
    .entries = {variable(u"int_sim_deviation_cont"_t, DisplayValue | ReadOnly),
                variable(u"ao_fb_cont_deviation"_t, DisplayValue | ReadOnly)},
};

}  // namespace dd::menu::rows

// One DD_MENU_ROW for each page declared above, in the same order.
DD_MENU_ROW(processdiagnostics_info)
DD_MENU_ROW(ground_faultdetection_group_hh)
DD_MENU_ROW(electrodecoating_group_hh)
DD_MENU_ROW(meterverification_details_hh)
DD_MENU_ROW(sensor_signature_group_hh)
DD_MENU_ROW(cont_Z9K3i_meter_ver_group_hh)
DD_MENU_ROW(cont_transmitter_measurements_group_hh)
