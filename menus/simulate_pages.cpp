// Simulate: the analog and pulse output test pages.
#include "menus/frame.h"

namespace dd::menu::rows {

// There is one subpage per output, with the analog output listed first.
constexpr Menu Simulate_hh{
    .label = u"|en|Simulate"_t,
    .entries = {menu(u"Analog_Output_1hh"_t), menu(u"Pulse_Output_hh"_t)},
};
// The loop test method comes first. The current and percent of range are ReadOnly, and the two
// range bounds are not.
constexpr Menu Analog_Output_1hh{
    .label = u"|en|Analog Output"_t,
    .entries = {method(u"transmitter_loop_test"_t), variable(u"loopCurrent"_t, DisplayValue | ReadOnly),
                variable(u"percentRange"_t, DisplayValue | ReadOnly), variable(u"lowerRange_value"_t, DisplayValue),
                variable(u"upperRange_value"_t, DisplayValue)},
};
// The fixed frequency method comes first, then the ReadOnly pulse value, then three settings
// without ReadOnly.
constexpr Menu Pulse_Output_hh{
    .label = u"|en|Pulse Output"_t,
    .entries = {method(u"fixed_frequency_mode"_t), variable(u"pulse_output_value"_t, DisplayValue | ReadOnly),
                variable(u"po_mode"_t, DisplayValue), variable(u"pulse_scaling"_t, DisplayValue),
                variable(u"pulse_width_value"_t, DisplayValue)},
};

}  // namespace dd::menu::rows

DD_MENU_ROW(Simulate_hh)
DD_MENU_ROW(Analog_Output_1hh)
DD_MENU_ROW(Pulse_Output_hh)
