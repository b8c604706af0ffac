// Calibration and maintenance: trims, output verification, continuous meter verification.
#include "menus/frame.h"

namespace dd::menu::rows {

// Its only entry is the method electronics_univ_trim, which is distinct from electronics_trim on
// Maintenance_hh.
constexpr Menu Calibration_hh{
    .label = u"|en|Calibration"_t,
    .entries = {method(u"electronics_univ_trim"_t)},
};
// Four submenus come first, followed by two methods.
constexpr Menu Maintenance_hh{
    .label = u"|en|Maintenance"_t,
    .entries = {menu(u"Manual_Meter_Verification_hh"_t), menu(u"Cont_Meter_Verif1_hh"_t), menu(u"AO_mA_Verif_hh"_t),
                menu(u"Analog_Calibration_hh"_t), method(u"electronics_trim"_t), method(u"master_reset"_t)},
};
// Mixes submenus with one variable, meter_verif_limit_cont, which carries no ReadOnly.
constexpr Menu Cont_Meter_Verif1_hh{
    .label = u"|en|Continuous Meter Verification"_t,
    .entries = {menu(u"Sensor_Signature_hh"_t), variable(u"meter_verif_limit_cont"_t, DisplayValue),
                menu(u"Enable_Parameters1_MeterVerif_hh"_t), menu(u"cont_sensor_measurements_group_hh"_t),
                menu(u"Xmtr_Measurements1_hh"_t)},
};
// All three continuous measurements are read-only, whereas the two deviations on
// Xmtr_Measurements1_hh are not.
constexpr Menu cont_sensor_measurements_group_hh{
    .label = u"|en|Continuous Sensor Measurements"_t,
    .entries = {variable(u"coil_resist_value_cont"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_value_cont"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_value_cont"_t, DisplayValue | ReadOnly)},
};
constexpr Menu Xmtr_Measurements1_hh{
    .label = u"|en|Xmtr Measurements"_t,
    .entries = {variable(u"int_sim_deviation_cont"_t, DisplayValue), variable(u"ao_fb_cont_deviation"_t, DisplayValue)},
};
// The verify method comes first, followed by five feedback values numbered 0 to 4, none of them
// read-only.
constexpr Menu AO_mA_Verif_hh{
    .label = u"|en|4-20 mA Verification"_t,
    .entries = {method(u"ao_verify_method"_t), variable(u"ao_fb_tst_value_0"_t, DisplayValue),
                variable(u"ao_fb_tst_value_1"_t, DisplayValue), variable(u"ao_fb_tst_value_2"_t, DisplayValue),
                variable(u"ao_fb_tst_value_3"_t, DisplayValue), variable(u"ao_fb_tst_value_4"_t, DisplayValue)},
};
// Shares loopCurrent and both range values with Analog_Output_hh. It adds a read-only percentRange
// and two trim methods.
constexpr Menu Analog_Calibration_hh{
    .label = u"|en|Analog Calibration"_t,
    .entries = {variable(u"loopCurrent"_t, DisplayValue | ReadOnly), variable(u"percentRange"_t, DisplayValue | ReadOnly),
                variable(u"lowerRange_value"_t, DisplayValue), variable(u"upperRange_value"_t, DisplayValue),
                method(u"transmitter_dac_trim"_t), method(u"scaled_dac_trim"_t)},
};

}  // namespace dd::menu::rows

// Seven rows, each registered once.
DD_MENU_ROW(Calibration_hh)
DD_MENU_ROW(Maintenance_hh)
DD_MENU_ROW(Cont_Meter_Verif1_hh)
DD_MENU_ROW(cont_sensor_measurements_group_hh)
DD_MENU_ROW(Xmtr_Measurements1_hh)
DD_MENU_ROW(AO_mA_Verif_hh)
DD_MENU_ROW(Analog_Calibration_hh)
