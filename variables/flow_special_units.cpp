// The user-defined special volume unit: its base volume and time units, conversion number and unit texts.
#include "variables/frame.h"

namespace dd::var::rows {

// Four time-unit choices, all borrowed by code from the units_code table.
constexpr Variable special_base_time_units{
    .label = u"|en|Base Time Unit"_t,
    .classes = {Input},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {borrowed(50, u"units_code"_t),
                         borrowed(51, u"units_code"_t),
                         borrowed(52, u"units_code"_t),
                         borrowed(53, u"units_code"_t)}},
};

// Same code list as gross_total_units without 253. Codes 247 and 246 carry their own label and
// description, while the rest come from the units table.
constexpr Variable special_base_vol_unit{
    .label = u"|en|Base Volume Unit"_t,
    .help = u"|en|Process Variable Base Unit- Special units reference to create a custom unit."_t,
    .classes = {Input},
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
                         borrowed(64, u"units_code"_t)}},
};

// Free Ascii text of size 4 instead of a code picked from a list.
constexpr Variable special_flow_rate_unit{
    .label = u"|en|Flow Rate Unit"_t,
    .help = u"|en|Special Flow Rate Unit- Text string used to designate special flow rate units."_t,
    .classes = {Input},
    .type = {.code = Ascii, .size = 4},
};

// Factor between the base volume unit and the special unit, entered and shown with five decimals
// in a width of 9.
constexpr Variable special_unit_conv_number{
    .label = u"|en|Conversion Number"_t,
    .help = u"|en|Special Unit Conversion Number- Arithmetic factor used in converting Base Volume units to special "
            u"units."_t,
    .classes = {Input},
    .type = {.code = Float, .displayFormat = u"9.5f"_t, .editFormat = u"9.5f"_t},
};

// Same shape as special_flow_rate_unit: Ascii text of size 4.
constexpr Variable special_vol_unit{
    .label = u"|en|Volume Unit"_t,
    .help = u"|en|Special Volume Unit- Text string used to designate special volumetric unit."_t,
    .classes = {Input},
    .type = {.code = Ascii, .size = 4},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(special_base_time_units)
DD_VARIABLE_ROW(special_base_vol_unit)
DD_VARIABLE_ROW(special_flow_rate_unit)
DD_VARIABLE_ROW(special_unit_conv_number)
DD_VARIABLE_ROW(special_vol_unit)
