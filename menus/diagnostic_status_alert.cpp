// The diagnostic status alert pages of the discrete outputs and their numbered variants.
#include "menus/frame.h"

namespace dd::menu::rows {

// Of the 34 procedures this file registers, only the one named diagnostic_status_alert_hh uses
// this three-entry row; the other 33 share the one-entry row below. Digital_I_O_hh names this page
// as its last entry. Its two trailing variables repeat Enable_Diagnostics_hh.
constexpr Menu diagnostic_status_alert_hh{
    .label = u"|en|Diagnostic Status Alert"_t,
    .entries = {variable(u"diag_status_alert"_t, DisplayValue), variable(u"diagnostic_hand_0"_t, DisplayValue),
                variable(u"reverse_flow_mode"_t, DisplayValue)},
};
// The alert alone: the numbered variants of both pages and the output alert's own page.
constexpr Menu diagnostic_status_alert_only{
    .label = u"|en|Diagnostic Status Alert"_t,
    .entries = {variable(u"diag_status_alert"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

// Only this DD_MENU_ROW line uses the three-entry row. Every COND_n variant maps to
// diagnostic_status_alert_only, and so does the whole diagnostic_status_alert1 family (its base
// name plus COND_1 to COND_16), which has no row of its own. Both rows carry the same label, so a
// user cannot tell the longer page from the shorter one by its title. diagnostic_status_alert_only
// is never registered under its own name, so no procedure of that name is generated and the row
// serves only as shared content.
DD_MENU_ROW(diagnostic_status_alert_hh)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_1_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_2_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_3_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_4_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_5_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_6_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_7_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_8_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_9_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_10_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_11_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_12_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_13_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_14_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_15_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert_COND_16_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_1_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_2_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_3_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_4_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_5_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_6_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_7_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_8_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_9_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_10_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_11_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_12_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_13_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_14_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_15_hh, diagnostic_status_alert_only)
DD_MENU_ROW_AS(diagnostic_status_alert1_COND_16_hh, diagnostic_status_alert_only)
