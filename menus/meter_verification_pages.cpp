// Meter verification setup: sensor signature, manual test limits, continuous verification.
#include "menus/frame.h"

namespace dd::menu::rows {

// Each menu() entry names a page by text, and all three names here are pages defined next in this
// file. They are listed as signature, then manual limits, then continuous verification.
constexpr Menu Meter_Verification_hh{
    .label = u"|en|Meter Verification"_t,
    .entries = {menu(u"Sensor_Signature_hh"_t), menu(u"Meter_Verif_Limits1_hh"_t), menu(u"Cont_Meter_Verif2_hh"_t)},
};
// The three fingerprints are flagged ReadOnly. Sensor_Signature1_hh in the service tools pages
// lists the same three but not these two methods.
constexpr Menu Sensor_Signature_hh{
    .label = u"|en|Sensor Signature"_t,
    .entries = {variable(u"coil_resist_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"coil_induct_fingerprint"_t, DisplayValue | ReadOnly),
                variable(u"elect_resist_fingerprint"_t, DisplayValue | ReadOnly),
                method(u"resignature_meter_method"_t), method(u"recall_last_values_method"_t)},
};
// These limits have DisplayValue without ReadOnly. Final_Results_1 to Final_Results_3 each show
// one of them, flagged ReadOnly.
constexpr Menu Meter_Verif_Limits1_hh{
    .label = u"|en|Manual Meter Verification"_t,
    .entries = {variable(u"meter_verif_no_flow_lim"_t, DisplayValue),
                variable(u"meter_verif_flowing_lim"_t, DisplayValue), variable(u"meter_verif_ep_lim"_t, DisplayValue)},
};
constexpr Menu Cont_Meter_Verif2_hh{
    .label = u"|en|Continuous Meter Verification"_t,
    .entries = {variable(u"meter_verif_limit_cont"_t, DisplayValue), menu(u"Enable_Parameters1_MeterVerif_hh"_t)},
};
constexpr Menu Enable_Parameters1_MeterVerif_hh{
    .label = u"|en|Enable Parameters"_t,
    .entries = {variable(u"meter_verif_cont_enable"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

// Each of the five Menus above has its own DD_MENU_ROW line.
DD_MENU_ROW(Meter_Verification_hh)
DD_MENU_ROW(Sensor_Signature_hh)
DD_MENU_ROW(Meter_Verif_Limits1_hh)
DD_MENU_ROW(Cont_Meter_Verif2_hh)
DD_MENU_ROW(Enable_Parameters1_MeterVerif_hh)
