// Guided setup: pages of methods that configure the transmitter step by step.
#include "menus/frame.h"

namespace dd::menu::rows {

// Lists four submenus, all defined below, then one method that the host shows last.
constexpr Menu Guided_Setup_hh{
    .label = u"|en|Guided Setup"_t,
    .entries = {menu(u"Initial_Setup_hh"_t), menu(u"Outputs_hh"_t), menu(u"Diagnostics_hh"_t), menu(u"Alerts_hh"_t),
                method(u"optimize_signal_processing_method_hh"_t)},
};
// configure_special_units_method also appears on Basic_Setup_hh in manual setup, so both pages
// launch the same method.
constexpr Menu Initial_Setup_hh{
    .label = u"|en|Initial Setup"_t,
    .entries = {method(u"basic_setup_method"_t), method(u"configure_display_method"_t),
                method(u"configure_special_units_method"_t)},
};
// Eight methods, shown in row order.
constexpr Menu Outputs_hh{
    .label = u"|en|Outputs"_t,
    .entries = {method(u"analog_output_method"_t), method(u"pulse_output_method"_t),
                method(u"digital_input_output_method"_t), method(u"configure_totalizer"_t),
                method(u"reverse_flow_method"_t), method(u"alarm_level_method"_t), method(u"burstmode_method"_t),
                method(u"variablemapping_method"_t)},
};
// Its label matches Diagnostics1_hh under manual setup, but this page holds only methods.
constexpr Menu Diagnostics_hh{
    .label = u"|en|Diagnostics"_t,
    .entries = {method(u"config_basic_diag_method"_t), method(u"config_process_diag_method"_t),
                method(u"config_meterverification"_t), method(u"resignature_meter_method"_t)},
};
// Alerts spans two levels: this page opens two pages, and both of them contain only methods.
constexpr Menu Alerts_hh{
    .label = u"|en|Alerts"_t,
    .entries = {menu(u"User_Alert_Config_hh"_t), menu(u"Analog_Alarm_Config_hh"_t)},
};
constexpr Menu User_Alert_Config_hh{
    .label = u"|en|User Alert Configuration"_t,
    .entries = {method(u"configure_flow_limit1_method"_t), method(u"configure_flow_limit2_method"_t),
                method(u"configure_totalizer_limit_method"_t), method(u"diagnostic_status_method_hh"_t)},
};
// A page with one method.
constexpr Menu Analog_Alarm_Config_hh{
    .label = u"|en|Analog Alarm Configuration"_t,
    .entries = {method(u"configure_diag_alarms_method_hh"_t)},
};

}  // namespace dd::menu::rows

// Seven rows, each registered once under its own name.
DD_MENU_ROW(Guided_Setup_hh)
DD_MENU_ROW(Initial_Setup_hh)
DD_MENU_ROW(Outputs_hh)
DD_MENU_ROW(Diagnostics_hh)
DD_MENU_ROW(Alerts_hh)
DD_MENU_ROW(User_Alert_Config_hh)
DD_MENU_ROW(Analog_Alarm_Config_hh)
