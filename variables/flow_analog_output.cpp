// The analog current output: its value, the alarm and saturation levels and the alarm-level standard.
#include "variables/frame.h"

namespace dd::var::rows {

// Enumerated with only codes 0 and 1. No handling is given here, while the four level rows below
// are ReadWrite.
constexpr Variable analog_standard_mode{
    .label = u"|en|Alarm Level"_t,
    .help = u"Analog Alarm Level Standard- This function will set the analog alarm level to Talvernik or NAMUR "
            u"standard."_t,
    .classes = {Class0},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Talvernik"_t}, {1, u"|en|NAMUR"_t}}},
};

// Dynamic output value whose unit is fixed to mA by constantUnit. It has no handling field, and
// its label and help carry several language segments.
constexpr Variable flow_analog_value{
    .label = u"AO1|fr|SA1|de|AA1|kt|.b.AO1.e."_t,
    .help = u"Analog Output Value- Value that tracks the Digital Value representation, under normal operating "
            u"modes.|fr|Valeur de sortie analogique- Valeur qui suit la repr?sentation num?rique dans les modes de "
            u"fonctionnement normaux.|de|Wert Analogausgang- Wert der direkt der digitalen Variable folgt, unter "
            u"normalen Betriebsbedingungen.|kt|.b.AO (.e.anarogusyuturyokuti) - no-maru opere-thinngu mo-dodeno "
            u"dezitarutide hyouzisimasu."_t,
    .classes = {AnalogOutput, Dynamic},
    .constantUnit = u"mA|kt|.b.mA.e."_t,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// The four level rows share one shape: AnalogOutput class, ReadWrite, unit fixed to mA, float
// shown as "4.2f". Keep them alike when editing one.
constexpr Variable high_alarm_level{
    .label = u"|en|High Alarm"_t,
    .help = u"|en|High Alarm Level- The current to which the Analog Output is set when the transmitter is alarming "
            u"high."_t,
    .classes = {AnalogOutput},
    .handling = ReadWrite,
    .constantUnit = u"mA"_t,
    .type = {.code = Float, .displayFormat = u"4.2f"_t},
};

// By its help this level lies above 20 mA, and low_saturation_level lies below 4 mA. The float
// type itself sets no range for either.
constexpr Variable high_saturation_level{
    .label = u"|en|High Saturation"_t,
    .help = u"High Saturation Level- The current above 20 milliamperes at which the Analog Output no longer tracks "
            u"the Primary Variable."_t,
    .classes = {AnalogOutput},
    .handling = ReadWrite,
    .constantUnit = u"mA"_t,
    .type = {.code = Float, .displayFormat = u"4.2f"_t},
};

// Same shape as high_alarm_level apart from label and help.
constexpr Variable low_alarm_level{
    .label = u"|en|Low Alarm"_t,
    .help = u"Low Alarm Level- The current to which the Analog Output is set when the transmitter is alarming low."_t,
    .classes = {AnalogOutput},
    .handling = ReadWrite,
    .constantUnit = u"mA"_t,
    .type = {.code = Float, .displayFormat = u"4.2f"_t},
};

constexpr Variable low_saturation_level{
    .label = u"|en|Low Saturation"_t,
    .help = u"|en|Low Saturation Level- The current below 4 milliamperes at which the Analog Output no longer tracks "
            u"the PV."_t,
    .classes = {AnalogOutput},
    .handling = ReadWrite,
    .constantUnit = u"mA"_t,
    .type = {.code = Float, .displayFormat = u"4.2f"_t},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(analog_standard_mode)
DD_VARIABLE_ROW(flow_analog_value)
DD_VARIABLE_ROW(high_alarm_level)
DD_VARIABLE_ROW(high_saturation_level)
DD_VARIABLE_ROW(low_alarm_level)
DD_VARIABLE_ROW(low_saturation_level)
