// The enable-diagnostics page and the diagnostic analog alert page, each with its numbered variants.
#include "menus/frame.h"

namespace dd::menu::rows {

// Shows the same diagnostic_hand_0 and reverse_flow_mode variables that diagnostic_status_alert_hh
// lists after its alert.
constexpr Menu Enable_Diagnostics_hh{
    .label = u"|en|Enable Diagnostics"_t,
    .entries = {variable(u"diagnostic_hand_0"_t, DisplayValue), variable(u"reverse_flow_mode"_t, DisplayValue)},
};
// A single entry, so the page holds only diag_analog_alert.
constexpr Menu Diagnostic_Analog_Alert_hh{
    .label = u"|en|Diagnostic Analog Alert"_t,
    .entries = {variable(u"diag_analog_alert"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

// DD_MENU_ROW_AS gives each COND_n name its own ComputeMenuAttrs_ procedure that still computes
// the family's row. All nine Enable Diagnostics procedures (the base plus COND_1 to COND_8)
// therefore build identical menus, as do all seventeen Diagnostic Analog Alert procedures (the
// base plus COND_1 to COND_16). Editing one row changes every member of its family. A member that
// needs different content needs a row of its own, and its DD_MENU_ROW_AS line must point to that
// row.
DD_MENU_ROW(Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_1_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_2_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_3_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_4_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_5_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_6_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_7_hh, Enable_Diagnostics_hh)
DD_MENU_ROW_AS(Enable_Diagnostics_COND_8_hh, Enable_Diagnostics_hh)

DD_MENU_ROW(Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_1_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_2_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_3_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_4_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_5_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_6_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_7_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_8_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_9_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_10_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_11_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_12_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_13_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_14_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_15_hh, Diagnostic_Analog_Alert_hh)
DD_MENU_ROW_AS(Diagnostic_Analog_Alert_COND_16_hh, Diagnostic_Analog_Alert_hh)
