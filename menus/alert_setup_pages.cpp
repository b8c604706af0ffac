// Alert setup: the limit alerts (full pages and switch pages), diagnostics, analog alarm and the
// discrete output alert.
#include "menus/frame.h"

namespace dd::menu::rows {

// The top alert setup page. Entries appear in the order listed, and each menu entry names another
// page by the identifier it is declared under.
constexpr Menu Alert_Setup_hh{
    .label = u"|en|Alert Setup"_t,
    .entries = {menu(u"Flow_Tot_Limits_hh"_t), menu(u"Diagnostics2_hh"_t), menu(u"Flow_Limit_1_hh"_t),
                menu(u"Flow_Limit_2_hh"_t), menu(u"Totalizer_Limit_hh"_t), menu(u"Analog_Alarm_hh"_t),
                menu(u"DO_Alert_hh"_t)},
};
// Gathers the switch pages declared below, whereas Flow_Limit_1_hh and the next two pages show
// every setting of an alert.
constexpr Menu Flow_Tot_Limits_hh{
    .label = u"|en|Flow/Totalizer Limits"_t,
    .entries = {menu(u"Flow_Limit_12_hh"_t), menu(u"Flow_Limit_22_hh"_t), menu(u"Totalizer_Limit1_hh"_t)},
};
constexpr Menu Diagnostics2_hh{
    .label = u"|en|Diagnostics"_t,
    .entries = {menu(u"Enable_Diagnostics_hh"_t), menu(u"Cont_Meter_Verif2_hh"_t)},
};
// High, low, mode and control, then the configuration method, then the hysteresis. Both flow limit
// pages list the same flow_lim_hysteresis variable.
constexpr Menu Flow_Limit_1_hh{
    .label = u"|en|Flow Limit 1"_t,
    .entries = {variable(u"flow_lim_1_hi"_t, DisplayValue), variable(u"flow_lim_1_lo"_t, DisplayValue),
                variable(u"flow_lim_1_mode"_t, DisplayValue), variable(u"flow_lim_1_ctrl"_t, DisplayValue),
                method(u"configure_flow_limit1_method"_t), variable(u"flow_lim_hysteresis"_t, DisplayValue)},
};
constexpr Menu Flow_Limit_2_hh{
    .label = u"|en|Flow Limit 2"_t,
    .entries = {variable(u"flow_lim_2_hi"_t, DisplayValue), variable(u"flow_lim_2_lo"_t, DisplayValue),
                variable(u"flow_lim_2_mode"_t, DisplayValue), variable(u"flow_lim_2_ctrl"_t, DisplayValue),
                method(u"configure_flow_limit2_method"_t), variable(u"flow_lim_hysteresis"_t, DisplayValue)},
};
// Same layout as the flow limit pages, but with its own tot_lim_hysteresis variable.
constexpr Menu Totalizer_Limit_hh{
    .label = u"|en|Totalizer Limit"_t,
    .entries = {variable(u"tot_lim_1_hi"_t, DisplayValue), variable(u"tot_lim_1_lo"_t, DisplayValue),
                variable(u"tot_lim_1_mode"_t, DisplayValue), variable(u"tot_lim_1_ctrl"_t, DisplayValue),
                method(u"configure_totalizer_limit_method"_t), variable(u"tot_lim_hysteresis"_t, DisplayValue)},
};
constexpr Menu Analog_Alarm_hh{
    .label = u"|en|Analog Alarm"_t,
    .entries = {menu(u"Alarm_Sat_Levels_hh"_t), menu(u"Diagnostic_Analog_Alert_hh"_t)},
};
constexpr Menu DO_Alert_hh{
    .label = u"|en|Discrete Output Alert"_t,
    .entries = {menu(u"Digital_I_O_1_hh"_t), menu(u"Digital_Output_2_hh"_t), menu(u"diagnostic_status_alert1_hh"_t)},
};
// Switch pages: the alert's on/off switch, then its configuration method.
constexpr Menu Flow_Limit_12_hh{
    .label = u"|en|Flow Limit 1"_t,
    .entries = {variable(u"flow_lim_1_ctrl"_t, DisplayValue), method(u"configure_flow_limit1_method"_t)},
};
// Carries the same label as Flow_Limit_2_hh, so both pages read "Flow Limit 2" to a person.
constexpr Menu Flow_Limit_22_hh{
    .label = u"|en|Flow Limit 2"_t,
    .entries = {variable(u"flow_lim_2_ctrl"_t, DisplayValue), method(u"configure_flow_limit2_method"_t)},
};
constexpr Menu Totalizer_Limit1_hh{
    .label = u"|en|Totalizer Limit"_t,
    .entries = {variable(u"tot_lim_1_ctrl"_t, DisplayValue), method(u"configure_totalizer_limit_method"_t)},
};

}  // namespace dd::menu::rows

// One DD_MENU_ROW for each page declared above, in the same order.
DD_MENU_ROW(Alert_Setup_hh)
DD_MENU_ROW(Flow_Tot_Limits_hh)
DD_MENU_ROW(Diagnostics2_hh)
DD_MENU_ROW(Flow_Limit_1_hh)
DD_MENU_ROW(Flow_Limit_2_hh)
DD_MENU_ROW(Totalizer_Limit_hh)
DD_MENU_ROW(Analog_Alarm_hh)
DD_MENU_ROW(DO_Alert_hh)
DD_MENU_ROW(Flow_Limit_12_hh)
DD_MENU_ROW(Flow_Limit_22_hh)
DD_MENU_ROW(Totalizer_Limit1_hh)
