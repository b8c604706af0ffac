// Device information: a read-only tree below the overview and an editable one below the manual setup;
// the revisions page belongs to both.
#include "menus/frame.h"

namespace dd::menu::rows {

// Root of one of the two device information trees. It shares its label with
// Device_Information1_hh, so the host shows the same title for both and only the DD name tells
// them apart. Each child name here matches a row registered at the end of this file.
constexpr Menu Device_Information_hh{
    .label = u"|en|Device Information"_t,
    .entries = {menu(u"Identification1_hh"_t), menu(u"Revisions_hh"_t), menu(u"Sensor2_hh"_t),
                menu(u"AlarmTypeandSecurity_hh"_t)},
};
// Every variable carries ReadOnly, and each time it is paired with DisplayValue, because
// variable() rejects ReadOnly alone at compile time. The page gathers what the other tree splits
// over Identification_hh and Information_hh (tag to device_id, then date, descriptor, message). It
// leaves out write_protect, which this tree shows on AlarmTypeandSecurity_hh instead.
constexpr Menu Identification1_hh{
    .label = u"|en|Identification"_t,
    .entries = {variable(u"tag"_t, DisplayValue | ReadOnly), variable(u"manufacturer_id"_t, DisplayValue | ReadOnly),
                variable(u"device_type"_t, DisplayValue | ReadOnly),
                variable(u"final_assembly_number"_t, DisplayValue | ReadOnly),
                variable(u"device_id"_t, DisplayValue | ReadOnly), variable(u"date"_t, DisplayValue | ReadOnly),
                variable(u"descriptor"_t, DisplayValue | ReadOnly), variable(u"message"_t, DisplayValue | ReadOnly)},
};
// Device_Information_hh and Device_Information1_hh both name this page, so its ReadOnly qualifiers
// apply in both trees, and any edit here changes both.
constexpr Menu Revisions_hh{
    .label = u"|en|Revisions"_t,
    .entries = {variable(u"universal_revision"_t, DisplayValue | ReadOnly),
                variable(u"transmitter_revision"_t, DisplayValue | ReadOnly),
                variable(u"dd_revision"_t, DisplayValue | ReadOnly),
                variable(u"software_revision"_t, DisplayValue | ReadOnly),
                variable(u"hardware_revision"_t, DisplayValue | ReadOnly)},
};
// Holds everything on Sensor1_hh plus calibration number, tube size, both sensor limits and
// minimum span; the other tree shows those on Sensor_hh under Basic Setup. The nested page is
// Materials_hh_ro rather than Materials_hh, so the materials stay read-only too.
constexpr Menu Sensor2_hh{
    .label = u"|en|Sensor"_t,
    .entries = {variable(u"flow_sensor_serial_number"_t, DisplayValue | ReadOnly),
                variable(u"flow_tube_tag"_t, DisplayValue | ReadOnly),
                variable(u"flow_tube_calibration_number"_t, DisplayValue | ReadOnly),
                variable(u"flow_tube_size"_t, DisplayValue | ReadOnly),
                variable(u"flow_lower_sensor_limit"_t, DisplayValue | ReadOnly),
                variable(u"flow_upper_sensor_limit"_t, DisplayValue | ReadOnly),
                variable(u"flow_minimum_span"_t, DisplayValue | ReadOnly), menu(u"Materials_hh_ro"_t)},
};
// Lists the same five variables in the same order as Materials_hh, differing only by ReadOnly. A
// variable added to one page does not appear on the other.
constexpr Menu Materials_hh_ro{
    .label = u"|en|Materials"_t,
    .entries = {variable(u"liner_material"_t, DisplayValue | ReadOnly),
                variable(u"electrode_type"_t, DisplayValue | ReadOnly),
                variable(u"electrode_material"_t, DisplayValue | ReadOnly),
                variable(u"rmt_flow_flange_type"_t, DisplayValue | ReadOnly),
                variable(u"rmt_flow_flange_material"_t, DisplayValue | ReadOnly)},
};
// Combines write_protect with the six alarm and saturation variables that Alarm_Sat_Levels_hh
// shows, all of them read-only here.
constexpr Menu AlarmTypeandSecurity_hh{
    .label = u"|en|Alarm Type and Security"_t,
    .entries = {variable(u"write_protect"_t, DisplayValue | ReadOnly),
                variable(u"loop_alarm_code"_t, DisplayValue | ReadOnly),
                variable(u"analog_standard_mode"_t, DisplayValue | ReadOnly),
                variable(u"high_alarm_level"_t, DisplayValue | ReadOnly),
                variable(u"high_saturation_level"_t, DisplayValue | ReadOnly),
                variable(u"low_saturation_level"_t, DisplayValue | ReadOnly),
                variable(u"low_alarm_level"_t, DisplayValue | ReadOnly)},
};
// Has five children where the other root has four, because date, descriptor and message get their
// own Information_hh page in this tree. Manual_Setup_hh names this root.
constexpr Menu Device_Information1_hh{
    .label = u"|en|Device Information"_t,
    .entries = {menu(u"Identification_hh"_t), menu(u"Revisions_hh"_t), menu(u"Information_hh"_t),
                menu(u"Sensor1_hh"_t), menu(u"Alarm_Sat_Levels_hh"_t)},
};
// No entry sets ReadOnly, so Frame::add puts only the DisplayValue qualifier on these items.
// write_protect sits here rather than next to the alarm settings.
constexpr Menu Identification_hh{
    .label = u"|en|Identification"_t,
    .entries = {variable(u"tag"_t, DisplayValue), variable(u"manufacturer_id"_t, DisplayValue),
                variable(u"device_type"_t, DisplayValue), variable(u"final_assembly_number"_t, DisplayValue),
                variable(u"device_id"_t, DisplayValue), variable(u"write_protect"_t, DisplayValue)},
};
constexpr Menu Information_hh{
    .label = u"|en|Information"_t,
    .entries = {variable(u"date"_t, DisplayValue), variable(u"descriptor"_t, DisplayValue),
                variable(u"message"_t, DisplayValue)},
};
// Keeps only serial number and tube tag. The remaining sensor variables of Sensor2_hh appear on
// Sensor_hh, where calibration number and tube size carry no ReadOnly.
constexpr Menu Sensor1_hh{
    .label = u"|en|Sensor"_t,
    .entries = {variable(u"flow_sensor_serial_number"_t, DisplayValue), variable(u"flow_tube_tag"_t, DisplayValue),
                menu(u"Materials_hh"_t)},
};
constexpr Menu Materials_hh{
    .label = u"|en|Materials"_t,
    .entries = {variable(u"liner_material"_t, DisplayValue), variable(u"electrode_type"_t, DisplayValue),
                variable(u"electrode_material"_t, DisplayValue), variable(u"rmt_flow_flange_type"_t, DisplayValue),
                variable(u"rmt_flow_flange_material"_t, DisplayValue)},
};
// The qualifiers are mixed: loop_alarm_code and analog_standard_mode lack ReadOnly, while all four
// levels have it, just as every entry of AlarmTypeandSecurity_hh does.
constexpr Menu Alarm_Sat_Levels_hh{
    .label = u"|en|Alarm/Saturation Levels"_t,
    .entries = {variable(u"loop_alarm_code"_t, DisplayValue), variable(u"analog_standard_mode"_t, DisplayValue),
                variable(u"high_alarm_level"_t, DisplayValue | ReadOnly),
                variable(u"high_saturation_level"_t, DisplayValue | ReadOnly),
                variable(u"low_saturation_level"_t, DisplayValue | ReadOnly),
                variable(u"low_alarm_level"_t, DisplayValue | ReadOnly)},
};

}  // namespace dd::menu::rows

// A row becomes a menu procedure only through one of these lines. A row defined above but missing
// here yields no ComputeMenuAttrs_ function, so each of the twelve rows has its own line.
DD_MENU_ROW(Device_Information_hh)
DD_MENU_ROW(Identification1_hh)
DD_MENU_ROW(Revisions_hh)
DD_MENU_ROW(Sensor2_hh)
DD_MENU_ROW(Materials_hh_ro)
DD_MENU_ROW(AlarmTypeandSecurity_hh)
DD_MENU_ROW(Device_Information1_hh)
DD_MENU_ROW(Identification_hh)
DD_MENU_ROW(Information_hh)
DD_MENU_ROW(Sensor1_hh)
DD_MENU_ROW(Materials_hh)
DD_MENU_ROW(Alarm_Sat_Levels_hh)
