// Diagnostics configuration: the diagnostics area of the manual setup and its four diagnostic pages.
#include "menus/frame.h"

namespace dd::menu::rows {

// The host shows submenus, a variable and a method in exactly this order. Enable_Diagnostics_hh
// comes from diagnostic_alert_pages.cpp; the other four pages are defined below.
constexpr Menu Diagnostics1_hh{
    .label = u"|en|Diagnostics"_t,
    .entries = {menu(u"Enable_Diagnostics_hh"_t), menu(u"Empty_Pipe_hh"_t), menu(u"Ground_Wiring_Fault_hh"_t),
                menu(u"High_Process_Noise_hh"_t), menu(u"Electrode_Coating_hh"_t),
                variable(u"temperature_value"_t, DisplayValue), method(u"diag_alarms_method_hh"_t)},
};
// Only ep_value is read-only; the set level and trigger counts carry DisplayValue alone.
constexpr Menu Empty_Pipe_hh{
    .label = u"|en|Empty Pipe"_t,
    .entries = {variable(u"ep_value"_t, DisplayValue | ReadOnly), variable(u"ep_set_level_value"_t, DisplayValue),
                variable(u"ep_trigger_counts"_t, DisplayValue)},
};
constexpr Menu Ground_Wiring_Fault_hh{
    .label = u"|en|Ground/Wiring Fault"_t,
    .entries = {variable(u"line_noise_value"_t, DisplayValue)},
};
constexpr Menu High_Process_Noise_hh{
    .label = u"|en|High Process Noise"_t,
    .entries = {variable(u"snr_5hz_value"_t, DisplayValue), variable(u"snr_37hz_value"_t, DisplayValue)},
};
constexpr Menu Electrode_Coating_hh{
    .label = u"|en|Electrode Coating"_t,
    .entries = {variable(u"elect_coat_val"_t, DisplayValue), variable(u"elect_coat_level_1"_t, DisplayValue),
                variable(u"elect_coat_level_2"_t, DisplayValue), variable(u"elect_coat_max_val"_t, DisplayValue),
                method(u"clear_electrode_coat_max_method"_t)},
};

}  // namespace dd::menu::rows

// Diagnostics1_hh shares its label with Guided Setup's Diagnostics_hh, which lists only methods.
// They are separate rows and separate procedures.
DD_MENU_ROW(Diagnostics1_hh)
DD_MENU_ROW(Empty_Pipe_hh)
DD_MENU_ROW(Ground_Wiring_Fault_hh)
DD_MENU_ROW(High_Process_Noise_hh)
DD_MENU_ROW(Electrode_Coating_hh)
