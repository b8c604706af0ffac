// Manual meter verification and its results: the results page adds the final-results page of the
// test condition the last verification ran under, read afresh for each of its four tests.
#include "menus/frame.h"

namespace dd::menu::rows {
namespace {

// ranUnder reads this variable to choose a results page. Every Final_Results page also shows it
// first, so the page on screen displays the condition that chose it.
constexpr Text test_condition = u"meter_verif_test_cond_out"_t;

// One separate test: a fresh read of the test condition, compared with `condition`.
template <SHORT condition>
bool ranUnder(Frame& f) {
    // Any nonzero result from equals counts as a match.
    return f.equals(test_condition, condition) != 0;
}

}  // namespace

// This page reuses Sensor_Signature_hh and Meter_Verif_Limits1_hh from the meter verification
// pages. It then adds the measurements, the run method and the results page, in that order.
constexpr Menu Manual_Meter_Verification_hh{
    .label = u"|en|Manual Meter Verification"_t,
    .entries = {menu(u"Sensor_Signature_hh"_t), menu(u"Meter_Verif_Limits1_hh"_t), menu(u"Manual_Sensor_Meas_hh"_t),
                method(u"run_Z9K3i_verif_method"_t), menu(u"Meter_Verif_Results_hh"_t)},
};
constexpr Menu Manual_Sensor_Meas_hh{
    .label = u"|en|Manual Sensor Measurements"_t,
    .entries = {variable(u"coil_resist_value"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_value"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_value"_t, DisplayValue | ReadOnly)},
};
// The three fixed subpages come first. Each of the four when entries makes its own read of the
// test condition through ranUnder. For example, with condition 2 only ranUnder<2> matches, so only
// Final_Results_2 is added. A value outside 0 to 3 matches none of the four.
constexpr Menu Meter_Verif_Results_hh{
    .label = u"|en|Meter Verif Results"_t,
    .entries = {menu(u"Sensor_Health_hh"_t), menu(u"Sensor_Calibration_hh"_t), menu(u"Transmitter_Calibration_hh"_t),
                when(ranUnder<0>, menu(u"Final_Results_0"_t)), when(ranUnder<1>, menu(u"Final_Results_1"_t)),
                when(ranUnder<2>, menu(u"Final_Results_2"_t)), when(ranUnder<3>, menu(u"Final_Results_3"_t))},
};
// This page shows signature, measured value and result for coil resistance, then the same three
// for electrode resistance, all ReadOnly.
constexpr Menu Sensor_Health_hh{
    .label = u"|en|Sensor Health"_t,
    .entries = {variable(u"coil_resist_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"coil_resist_value"_t, DisplayValue | ReadOnly),
                variable(u"coil_resist_result"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_value"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_result"_t, DisplayValue | ReadOnly)},
};
// For inductance, a deviation entry sits between the measured value and the result.
constexpr Menu Sensor_Calibration_hh{
    .label = u"|en|Sensor Calibration"_t,
    .entries = {variable(u"coil_induct_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_value"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_deviation"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_result"_t, DisplayValue | ReadOnly)},
};
// The transmitter page follows the inductance pattern: reference, simulated value, deviation,
// result.
constexpr Menu Transmitter_Calibration_hh{
    .label = u"|en|Transmitter Calibration"_t,
    .entries = {variable(u"int_sim_ref_value"_t, DisplayValue | ReadOnly),
                variable(u"int_sim_value"_t, DisplayValue | ReadOnly),
                variable(u"int_flow_sim_dev_value"_t, DisplayValue | ReadOnly),
                variable(u"int_sim_result"_t, DisplayValue | ReadOnly)},
};
// Final results per test condition: the condition, the limit of that condition (none when not run),
// the overall result.
constexpr Menu Final_Results_0{
    .label = u"|en|Final Results"_t,
    .entries = {variable(test_condition, DisplayValue | ReadOnly),
                variable(u"meter_verif_result"_t, DisplayValue | ReadOnly)},
};
// Condition 1 places the no-flow limit between the condition and the overall result.
constexpr Menu Final_Results_1{
    .label = u"|en|Final Results"_t,
    .entries = {variable(test_condition, DisplayValue | ReadOnly),
                variable(u"meter_verif_no_flow_lim"_t, DisplayValue | ReadOnly),
                variable(u"meter_verif_result"_t, DisplayValue | ReadOnly)},
};
// Condition 2 places the flowing limit between the condition and the overall result.
constexpr Menu Final_Results_2{
    .label = u"|en|Final Results"_t,
    .entries = {variable(test_condition, DisplayValue | ReadOnly),
                variable(u"meter_verif_flowing_lim"_t, DisplayValue | ReadOnly),
                variable(u"meter_verif_result"_t, DisplayValue | ReadOnly)},
};
// Condition 3 places the meter_verif_ep_lim limit between the condition and the overall result.
constexpr Menu Final_Results_3{
    .label = u"|en|Final Results"_t,
    .entries = {variable(test_condition, DisplayValue | ReadOnly),
                variable(u"meter_verif_ep_lim"_t, DisplayValue | ReadOnly),
                variable(u"meter_verif_result"_t, DisplayValue | ReadOnly)},
};

}  // namespace dd::menu::rows

// There are ten registrations, one for each Menu above. test_condition and ranUnder are helpers in
// the unnamed namespace and get none.
DD_MENU_ROW(Manual_Meter_Verification_hh)
DD_MENU_ROW(Manual_Sensor_Meas_hh)
DD_MENU_ROW(Meter_Verif_Results_hh)
DD_MENU_ROW(Sensor_Health_hh)
DD_MENU_ROW(Sensor_Calibration_hh)
DD_MENU_ROW(Transmitter_Calibration_hh)
DD_MENU_ROW(Final_Results_0)
DD_MENU_ROW(Final_Results_1)
DD_MENU_ROW(Final_Results_2)
DD_MENU_ROW(Final_Results_3)
