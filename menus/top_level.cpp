// The root of the menu tree, the three top-level pages and the upload list.
#include "menus/frame.h"

namespace dd::menu::rows {

// The three entries name the top-level pages defined next. Those pages in turn name pages from
// other menu files, such as device_status_menu, Alerts_menu_hh, Variables_hh and Simulate_hh.
constexpr Menu root_menu{
    .label = u"|en|Online"_t,
    .entries = {menu(u"Overview_hh"_t), menu(u"Configure_hh"_t), menu(u"Service_Tools_hh"_t)},
};
// loopCurrent is the only ReadOnly variable on this page. The upper range bound is listed before
// the lower one, the reverse of the order on Analog_Output_1hh.
constexpr Menu Overview_hh{
    .label = u"|en|Overview"_t,
    .entries = {menu(u"device_status_menu"_t), variable(u"flow_value"_t, DisplayValue),
                variable(u"loopCurrent"_t, DisplayValue | ReadOnly), variable(u"upperRange_value"_t, DisplayValue),
                variable(u"lowerRange_value"_t, DisplayValue), method(u"run_Z9K3i_verif_method"_t),
                menu(u"Device_Information_hh"_t)},
};
constexpr Menu Configure_hh{
    .label = u"|en|Configure"_t,
    .entries = {menu(u"Guided_Setup_hh"_t), menu(u"Manual_Setup_hh"_t), menu(u"Alert_Setup_hh"_t),
                menu(u"Calibration_hh"_t)},
};
// Alerts_menu_hh and Variables_hh come from the service tools pages, and Simulate_hh comes from
// the simulate pages.
constexpr Menu Service_Tools_hh{
    .label = u"|en|Service Tools"_t,
    .entries = {menu(u"Alerts_menu_hh"_t), menu(u"Variables_hh"_t), menu(u"Maintenance_hh"_t),
                menu(u"Simulate_hh"_t)},
};
// No label: a label the host object already carries stays.
constexpr Menu upload_variables{
    .entries = {variable(u"pulse_output_units"_t), variable(u"flow_units"_t), variable(u"flow_tube_size"_t),
                variable(u"flow_tube_calibration_number"_t), variable(u"empty_pipe_mode"_t),
                variable(u"reverse_flow_mode"_t), variable(u"operate_mode"_t), variable(u"low_flow_cutoff"_t),
                variable(u"pulse_scaling"_t), variable(u"pulse_scaling_units"_t), variable(u"pulse_width_value"_t),
                variable(u"total_control"_t), variable(u"flow_damping_value"_t), variable(u"coil_drive_frequency"_t),
                variable(u"lowerRange_value"_t), variable(u"upperRange_value"_t), variable(u"special_vol_unit"_t),
                variable(u"special_base_vol_unit"_t), variable(u"special_unit_conv_number"_t),
                variable(u"special_base_time_units"_t), variable(u"special_flow_rate_unit"_t),
                variable(u"signal_processing_status"_t), variable(u"signal_processing_samples"_t),
                variable(u"signal_processing_percent"_t), variable(u"signal_processing_limit"_t),
                variable(u"tag"_t), variable(u"descriptor"_t), variable(u"message"_t), variable(u"date"_t),
                variable(u"rmt_flow_meter_installation"_t), variable(u"flow_tube_tag"_t),
                variable(u"flow_sensor_serial_number"_t), variable(u"liner_material"_t),
                variable(u"electrode_type"_t), variable(u"electrode_material"_t),
                variable(u"rmt_flow_flange_type"_t), variable(u"rmt_flow_flange_material"_t),
                variable(u"gross_total_units"_t)},
};

}  // namespace dd::menu::rows

// There are five registrations, one for each Menu above, including upload_variables.
DD_MENU_ROW(root_menu)
DD_MENU_ROW(Overview_hh)
DD_MENU_ROW(Configure_hh)
DD_MENU_ROW(Service_Tools_hh)
DD_MENU_ROW(upload_variables)
