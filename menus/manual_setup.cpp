// Manual setup: the pages of plain parameters.
#include "menus/frame.h"

namespace dd::menu::rows {

// Eight submenus. Digital_I_O_hh, Diagnostics1_hh and Device_Information1_hh are defined in other
// files of this directory.
constexpr Menu Manual_Setup_hh{
    .label = u"|en|Manual Setup"_t,
    .entries = {menu(u"Basic_Setup_hh"_t), menu(u"Outputs1_hh"_t), menu(u"HART_hh"_t), menu(u"Digital_I_O_hh"_t),
                menu(u"Diagnostics1_hh"_t), menu(u"Meter_Verification_hh"_t), menu(u"Signal_Processing_hh"_t),
                menu(u"Device_Information1_hh"_t)},
};
// flow_value is read-only and flow_units is not. Three sub-pages follow, then the special units
// method that Initial_Setup_hh also lists.
constexpr Menu Basic_Setup_hh{
    .label = u"|en|Basic Setup"_t,
    .entries = {variable(u"flow_value"_t, DisplayValue | ReadOnly), variable(u"flow_units"_t, DisplayValue),
                menu(u"Analog_Output_hh"_t), menu(u"Sensor_hh"_t), menu(u"Display_hh"_t),
                method(u"configure_special_units_method"_t)},
};
// Shares its label with Analog_Output2_hh under Outputs1_hh. That page repeats these four
// variables and adds flow_units and density_value.
constexpr Menu Analog_Output_hh{
    .label = u"|en|Analog Output"_t,
    .entries = {variable(u"loopCurrent"_t, DisplayValue | ReadOnly), variable(u"lowerRange_value"_t, DisplayValue),
                variable(u"upperRange_value"_t, DisplayValue), variable(u"flow_damping_value"_t, DisplayValue)},
};
// Calibration number and tube size carry no ReadOnly here, while limits and span do. Sensor2_hh
// shows all five as read-only.
constexpr Menu Sensor_hh{
    .label = u"|en|Sensor"_t,
    .entries = {variable(u"flow_tube_calibration_number"_t, DisplayValue),
                variable(u"flow_tube_size"_t, DisplayValue),
                variable(u"flow_lower_sensor_limit"_t, DisplayValue | ReadOnly),
                variable(u"flow_upper_sensor_limit"_t, DisplayValue | ReadOnly),
                variable(u"flow_minimum_span"_t, DisplayValue | ReadOnly)},
};
// Four display variables, none of them read-only.
constexpr Menu Display_hh{
    .label = u"|en|Display"_t,
    .entries = {variable(u"loi_lang"_t, DisplayValue), variable(u"loi_flow_display"_t, DisplayValue),
                variable(u"loi_tot_display"_t, DisplayValue), variable(u"loi_display_lock"_t, DisplayValue)},
};
// Shares its label with Guided Setup's Outputs_hh, whose entries are methods instead of pages.
constexpr Menu Outputs1_hh{
    .label = u"|en|Outputs"_t,
    .entries = {menu(u"Analog_Output2_hh"_t), menu(u"Pulse_Output1_hh"_t), menu(u"Totalizer_hh"_t),
                menu(u"Reverse_Flow_Config_hh"_t)},
};
// loopCurrent is read-only here, as on every page in the document that lists it.
constexpr Menu Analog_Output2_hh{
    .label = u"|en|Analog Output"_t,
    .entries = {variable(u"loopCurrent"_t, DisplayValue | ReadOnly), variable(u"flow_units"_t, DisplayValue),
                variable(u"lowerRange_value"_t, DisplayValue), variable(u"upperRange_value"_t, DisplayValue),
                variable(u"flow_damping_value"_t, DisplayValue), variable(u"density_value"_t, DisplayValue)},
};
constexpr Menu Pulse_Output1_hh{
    .label = u"|en|Pulse Output"_t,
    .entries = {variable(u"pulse_output_value"_t, DisplayValue), variable(u"po_mode"_t, DisplayValue),
                variable(u"pulse_scaling"_t, DisplayValue), variable(u"pulse_width_value"_t, DisplayValue)},
};
// All five variables lack ReadOnly.
constexpr Menu Totalizer_hh{
    .label = u"|en|Totalizer"_t,
    .entries = {variable(u"net_total_value"_t, DisplayValue), variable(u"gross_total_value"_t, DisplayValue),
                variable(u"reverse_total_value"_t, DisplayValue), variable(u"total_control"_t, DisplayValue),
                variable(u"gross_total_units"_t, DisplayValue)},
};
// reverse_flow_mode appears on four pages: here, Operation_hh, Enable_Diagnostics_hh and
// diagnostic_status_alert_hh.
constexpr Menu Reverse_Flow_Config_hh{
    .label = u"|en|Reverse Flow Configuration"_t,
    .entries = {variable(u"reverse_flow_mode"_t, DisplayValue)},
};
// Two submenus only, with no variables at this level.
constexpr Menu HART_hh{
    .label = u"|en|HART"_t,
    .entries = {menu(u"Burst_Mode_Config_hh"_t), menu(u"Variable_Mapping_hh"_t)},
};
constexpr Menu Burst_Mode_Config_hh{
    .label = u"|en|Burst Mode Configuration"_t,
    .entries = {variable(u"polling_address"_t, DisplayValue), variable(u"burst_mode_select"_t, DisplayValue),
                variable(u"burst_command_number"_t, DisplayValue)},
};
// Only primary_variable_code is read-only; the other three codes carry DisplayValue alone.
constexpr Menu Variable_Mapping_hh{
    .label = u"|en|Variable Mapping"_t,
    .entries = {variable(u"primary_variable_code"_t, DisplayValue | ReadOnly),
                variable(u"secondary_variable_code"_t, DisplayValue),
                variable(u"tertiary_variable_code"_t, DisplayValue),
                variable(u"quaternary_variable_code"_t, DisplayValue)},
};
// flow_damping_value also appears on both Analog Output pages and density_value on
// Analog_Output2_hh, so all of these pages display the same variables. The auto_zero method sits
// between the variables and the submenus.
constexpr Menu Signal_Processing_hh{
    .label = u"|en|Signal Processing"_t,
    .entries = {variable(u"flow_damping_value"_t, DisplayValue), variable(u"density_value"_t, DisplayValue),
                variable(u"coil_drive_frequency"_t, DisplayValue), method(u"auto_zero"_t), menu(u"Operation_hh"_t),
                menu(u"DSP_hh"_t)},
};
// operate_mode carries DisplayValue here, unlike the unqualified entry on Digital_Output_22_hh.
constexpr Menu Operation_hh{
    .label = u"|en|Operation"_t,
    .entries = {variable(u"operate_mode"_t, DisplayValue), variable(u"low_flow_cutoff"_t, DisplayValue),
                variable(u"reverse_flow_mode"_t, DisplayValue), variable(u"empty_pipe_mode"_t, DisplayValue)},
};
// Four signal processing variables, none of them read-only.
constexpr Menu DSP_hh{
    .label = u"|en|DSP"_t,
    .entries = {variable(u"signal_processing_status"_t, DisplayValue),
                variable(u"signal_processing_samples"_t, DisplayValue),
                variable(u"signal_processing_percent"_t, DisplayValue),
                variable(u"signal_processing_limit"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

// Sixteen rows and sixteen registrations, one per row. A page added above appears as a procedure
// only once it gets a line here.
DD_MENU_ROW(Manual_Setup_hh)
DD_MENU_ROW(Basic_Setup_hh)
DD_MENU_ROW(Analog_Output_hh)
DD_MENU_ROW(Sensor_hh)
DD_MENU_ROW(Display_hh)
DD_MENU_ROW(Outputs1_hh)
DD_MENU_ROW(Analog_Output2_hh)
DD_MENU_ROW(Pulse_Output1_hh)
DD_MENU_ROW(Totalizer_hh)
DD_MENU_ROW(Reverse_Flow_Config_hh)
DD_MENU_ROW(HART_hh)
DD_MENU_ROW(Burst_Mode_Config_hh)
DD_MENU_ROW(Variable_Mapping_hh)
DD_MENU_ROW(Signal_Processing_hh)
DD_MENU_ROW(Operation_hh)
DD_MENU_ROW(DSP_hh)
