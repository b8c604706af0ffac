// The totalizer: the unit of the totals, the gross, net and reverse totals and the control code.
#include "variables/frame.h"

namespace dd::var::rows {

// Same code list as pulse_scaling_units except for the text of 247. The reset to the base flow
// unit that its help describes is not done by anything in this file.
constexpr Variable gross_total_units{
    .label = u"|en|Totalizer Units"_t,
    .help = u"Engineering units to be displayed with the totalizer value. Changing PV Units will change totalizer "
            u"units to the base flow unit."_t,
    .classes = {Totalizer},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{247, u"|en|bbl 31"_t,
                          u"Liquid barrel.|fr|Baril liquide|de|Barrel fl?ssig|kt|ekitai bareru."_t},
                         borrowed(46, u"units_code"_t),
                         {246, u"|en|CuCm"_t, u"|en|Cubic Centimeters"_t},
                         borrowed(112, u"units_code"_t),
                         borrowed(43, u"units_code"_t),
                         borrowed(44, u"units_code"_t),
                         borrowed(40, u"units_code"_t),
                         borrowed(42, u"units_code"_t),
                         borrowed(61, u"units_code"_t),
                         borrowed(41, u"units_code"_t),
                         borrowed(45, u"units_code"_t),
                         borrowed(62, u"units_code"_t),
                         borrowed(63, u"units_code"_t),
                         borrowed(64, u"units_code"_t),
                         borrowed(253, u"units_code"_t)}},
};

// The three totals are Dynamic, Read-only floats. Gross and reverse are described as
// non-resettable and net as resettable.
constexpr Variable gross_total_value{
    .label = u"|en|Gross Total"_t,
    .help = u"|en|Gross Total Value- Non-resettable totalizer value. Total forward flow while total control is "
            u"turned on. This value will be reset to 0 when the line size is changed."_t,
    .classes = {Totalizer, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// By its help net is forward minus reverse. So 10 forward and 3 reverse read 7.00 under the ".2f"
// format.
constexpr Variable net_total_value{
    .label = u"|en|Net Total"_t,
    .help = u"|en|Net Total Value- Resettable totalizer value. Total forward flow minus reverse flow while total "
            u"control is turned on.  This value will be reset to 0 when the line size is changed, power is cycled "
            u"or totalizer reset is activated."_t,
    .classes = {Totalizer, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

constexpr Variable reverse_total_value{
    .label = u"|en|Reverse"_t,
    .help = u"|en|Reverse Total Value- Non-resettable totalizer value. Total reverse flow while total control is "
            u"turned on and flow is in the reverse direction. This value will be reset to 0 when the line size is "
            u"changed."_t,
    .classes = {Totalizer, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Write-only handling, so it acts as a command rather than a value read back. Its codes are 1, 2
// and 4; 3 is not a choice.
constexpr Variable total_control{
    .label = u"|en|Totalizer Control"_t,
    .help = u"|en|Totalizer Control Code- Controls the operation of all available totalizers."_t,
    .classes = {Totalizer},
    .handling = Write,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{1, u"Start|fr|Marche|de|Start|kt|suta-to"_t},
                         {2, u"Stop|fr|Arr?t|de|Stop|kt|sutoltupu"_t},
                         {4, u"Reset|fr|RAZ|de|R?cksetzen|kt|riseltuto"_t}}},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(gross_total_units)
DD_VARIABLE_ROW(gross_total_value)
DD_VARIABLE_ROW(net_total_value)
DD_VARIABLE_ROW(reverse_total_value)
DD_VARIABLE_ROW(total_control)
