// Discrete I/O: the channel pages, the limit values pages, and the bare channel pages no menu names.
#include "menus/frame.h"

namespace dd::menu::rows {

// The two hysteresis variables sit at this level rather than on the limit pages. The last entry
// opens the three-entry diagnostic_status_alert_hh row, not the one-entry variant.
constexpr Menu Digital_I_O_hh{
    .label = u"|en|Discrete I/O"_t,
    .entries = {menu(u"Digital_I_O_1_hh"_t), menu(u"Digital_Output_2_hh"_t), menu(u"Flow_Limit_11_hh"_t),
                menu(u"Flow_Limit_21_hh"_t), menu(u"Totalizer1_hh"_t),
                variable(u"flow_lim_hysteresis"_t, DisplayValue), variable(u"tot_lim_hysteresis"_t, DisplayValue),
                menu(u"diagnostic_status_alert_hh"_t)},
};
// Channel 1 has direction, input option and output option. Discrete Output 2 has only an output
// option.
constexpr Menu Digital_I_O_1_hh{
    .label = u"|en|Discrete I/O 1"_t,
    .entries = {variable(u"dio_ctrl_1"_t, DisplayValue), variable(u"dio_input_option_1"_t, DisplayValue),
                variable(u"dio_output_option_1"_t, DisplayValue)},
};
constexpr Menu Digital_Output_2_hh{
    .label = u"|en|Discrete Output 2"_t,
    .entries = {variable(u"dio_output_option_2"_t, DisplayValue)},
};
// Flow_Limit_21_hh repeats this hi, lo, mode, ctrl pattern with the flow_lim_2 variables.
// Totalizer1_hh repeats it with tot_lim_1.
constexpr Menu Flow_Limit_11_hh{
    .label = u"|en|Flow Limit 1"_t,
    .entries = {variable(u"flow_lim_1_hi"_t, DisplayValue), variable(u"flow_lim_1_lo"_t, DisplayValue),
                variable(u"flow_lim_1_mode"_t, DisplayValue), variable(u"flow_lim_1_ctrl"_t, DisplayValue)},
};
constexpr Menu Flow_Limit_21_hh{
    .label = u"|en|Flow Limit 2"_t,
    .entries = {variable(u"flow_lim_2_hi"_t, DisplayValue), variable(u"flow_lim_2_lo"_t, DisplayValue),
                variable(u"flow_lim_2_mode"_t, DisplayValue), variable(u"flow_lim_2_ctrl"_t, DisplayValue)},
};
// Its label matches Totalizer_hh in manual setup, which lists totals and units instead of limits.
constexpr Menu Totalizer1_hh{
    .label = u"|en|Totalizer"_t,
    .entries = {variable(u"tot_lim_1_hi"_t, DisplayValue), variable(u"tot_lim_1_lo"_t, DisplayValue),
                variable(u"tot_lim_1_mode"_t, DisplayValue), variable(u"tot_lim_1_ctrl"_t, DisplayValue)},
};
// Named by no menu: the channel direction alone, and the operating mode, both without qualifiers.
constexpr Menu Digital_I_O_12_hh{
    .label = u"|en|Discrete I/O 1"_t,
    .entries = {variable(u"dio_ctrl_1"_t)},
};
// With NoQualifier, Frame::add skips both put_Qualifier calls, so the item carries only its
// reference. Operation_hh shows operate_mode with DisplayValue.
constexpr Menu Digital_Output_22_hh{
    .label = u"|en|Discrete Output 2"_t,
    .entries = {variable(u"operate_mode"_t)},
};

}  // namespace dd::menu::rows

// Eight rows yield eleven procedures. Digital_I_O_13_hh and Digital_I_O_14_hh reuse
// Digital_I_O_12_hh, and Digital_Output_23_hh reuses Digital_Output_22_hh.
DD_MENU_ROW(Digital_I_O_hh)
DD_MENU_ROW(Digital_I_O_1_hh)
DD_MENU_ROW(Digital_Output_2_hh)
DD_MENU_ROW(Flow_Limit_11_hh)
DD_MENU_ROW(Flow_Limit_21_hh)
DD_MENU_ROW(Totalizer1_hh)
DD_MENU_ROW(Digital_I_O_12_hh)
DD_MENU_ROW_AS(Digital_I_O_13_hh, Digital_I_O_12_hh)
DD_MENU_ROW_AS(Digital_I_O_14_hh, Digital_I_O_12_hh)
DD_MENU_ROW(Digital_Output_22_hh)
DD_MENU_ROW_AS(Digital_Output_23_hh, Digital_Output_22_hh)
