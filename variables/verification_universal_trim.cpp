// The universal trim's working variables: the flow rate the user enters and the trim-resistance choice.
// Both set their class first and leave the handling as the host holds it.
#include "variables/frame.h"

namespace dd::var::rows {

constexpr Variable auto_trim_resistance{
    .label = u"|en|Trim Resistance"_t,
    .help = u"|en|Trim Resistance"_t,
    .classes = {Local},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|No"_t}, {1, u"|en|Yes"_t}}},
    .order = {Classes, Label, Help, Type},
};

constexpr Variable auto_trim_value{
    .label = u"|en|Flow Rate"_t,
    .classes = {Local},
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"9.2f"_t},
    .order = {Classes, Label, Help, Type},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(auto_trim_resistance)
DD_VARIABLE_ROW(auto_trim_value)
