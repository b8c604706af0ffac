// The pulse output: mode, scaling and its unit, pulse width, output value and its unit, test frequency.
#include "variables/frame.h"

namespace dd::var::rows {

// Enum with 0 for pulse output and 1 for frequency output. It sits in the Device class rather than
// PulseOutput like the other pulse settings.
constexpr Variable po_mode{
    .label = u"|en|Pulse Mode"_t,
    .help = u"|en|Pulse Mode- Configures the frequency output of the pulse to either Pulse Output or Frequency "
            u"Output. Pulse width is set to 50% duty cycle when in Frequency Output mode."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Pulse Output"_t}, {1, u"|en|Frequency Output"_t}}},
};

// Two-byte integer in hertz with no scaling, so "5d" shows whole hertz. The 0 to 11000 range is
// stated only in its help.
constexpr Variable pulse_output_test{
    .label = u"|en|Pulse Output Test Value"_t,
    .help = u"|en|Pulse Output Test Value- Scaled frequency output from 0-11000 Hz, linear with input."_t,
    .classes = {Local},
    .constantUnit = u"Hz|kt|.b.Hz.e."_t,
    .type = {.code = Integer, .size = 2, .displayFormat = u"5d"_t, .editFormat = u"5d"_t},
};

// A single borrowed unit code, so this unit has just one choice.
constexpr Variable pulse_output_units{
    .label = u"FO1 Puls out unit|fr|Unit? sortie fq 1|de|FO1 Einh.Freq.aus|kt|.b.FO1 .e.parususyuturyoku tanni"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(38, u"units_code"_t)}},
};

// Dynamic, Read-only float. Its help gives a top of 10000 Hz, while the test value's help gives
// 11000.
constexpr Variable pulse_output_value{
    .label = u"|en|Pulse Output Value"_t,
    .help = u"|en|Pulse Output Value- scaled frequency output from 0-10000 Hz, linear with input."_t,
    .classes = {PulseOutput, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Flow per pulse, edited with seven decimals ("10.7f") so that small factors can be entered.
constexpr Variable pulse_scaling{
    .label = u"|en|Pulse Scaling"_t,
    .help = u"|en|Pulse Scaling Factor- Amount of flow per pulse."_t,
    .classes = {PulseOutput},
    .type = {.code = Float, .displayFormat = u".7f"_t, .editFormat = u"10.7f"_t},
};

// Codes 247 and 246 are defined here with a label and a description, and the rest are borrowed.
// gross_total_units repeats this list with another 247 label, and special_base_vol_unit repeats it
// without 253. Editing one of these lists does not change the others.
constexpr Variable pulse_scaling_units{
    .label = u"|en|Pulse Scale Factor Units"_t,
    .classes = {PulseOutput},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{247, u"bbl(liq)|fr|bbl(liq)|de|bbl(fl.)|kt|.b.bbl(liq).e."_t,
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

// Two-byte integer scaled by 0.1 in ms, so a stored 50 reads 5.00 ms. By its help it has no effect
// while po_mode holds 1, frequency output.
constexpr Variable pulse_width_value{
    .label = u"|en|Pulse Width"_t,
    .help = u"|en|Pulse Width- Width of the frequency output pulse. Has no effect when Pulse Mode is configured to "
            u"frequency mode."_t,
    .classes = {PulseOutput},
    .constantUnit = u"ms"_t,
    .type = {.code = Integer, .size = 2, .displayFormat = u".2f"_t, .editFormat = u"4.2f"_t, .scaling = 0.1},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(po_mode)
DD_VARIABLE_ROW(pulse_output_test)
DD_VARIABLE_ROW(pulse_output_units)
DD_VARIABLE_ROW(pulse_output_value)
DD_VARIABLE_ROW(pulse_scaling)
DD_VARIABLE_ROW(pulse_scaling_units)
DD_VARIABLE_ROW(pulse_width_value)
