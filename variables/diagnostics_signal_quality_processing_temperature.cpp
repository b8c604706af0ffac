// Electrode signal quality (line noise, signal power, signal-to-noise ratios), the averaging filter's
// settings and the electronics temperature.
#include "variables/frame.h"

namespace dd::var::rows {

// Table name passed to every borrowed() entry below, so unit texts are looked up there by code.
constexpr Text kUnits = u"units_code"_t;

// Holds a single borrowed unit code, so the noise unit list has only one choice.
constexpr Variable Line_noise_units{
    .label = u"|en|Noise Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(36, kUnits)}},
};

// Reading flagged Dynamic with Read handling, shown with two decimals. It has no constantUnit,
// unlike the fixed-unit rows further down.
constexpr Variable line_noise_value{
    .label = u"|en|Line Noise"_t,
    .help = u"|en|Line Noise - 60Hz or 50Hz line noise level seen on the electrodes."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Enumerated switch with 0 for normal mode and 1 for filter mode. Nothing in this file carries out
// the reset to nominal values that its help text describes.
constexpr Variable operate_mode{
    .label = u"|en|Operating Mode"_t,
    .help = u"|en|Operating Mode- Select between normal mode (Signal Processing OFF) or filter mode (Signal "
            u"Processing ON). Filter mode will set Signal Processing parameters to nominal values."_t,
    .classes = {Class0},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Normal Mode"_t}, {1, u"|en|Filter Mode"_t}}},
};

// Two unit choices, both borrowed by code from the units table.
constexpr Variable signal_power_units{
    .label = u"|en|Power Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(21, kUnits), borrowed(20, kUnits)}},
};

constexpr Variable signal_power_value{
    .label = u"|en|Signal Power"_t,
    .help = u"|en|Signal Power flow rate equivalent to velocity flow."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".1f"_t},
};

// Stored as a two-byte Integer but given float formats and a scaling of 0.1, so a stored 25 reads
// as 2.50 sec. Changing the scaling changes how every stored count maps to seconds.
constexpr Variable signal_processing_limit{
    .label = u"|en|Time Limit"_t,
    .help = u"|en|Signal Processing Time Limit- Used to process step changes in flow. If the input signals are "
            u"outside of the percent limit for more than the time limit, the output will be driven to the new "
            u"level, and averaging will start over at this point."_t,
    .classes = {Input},
    .constantUnit = u"|en|sec"_t,
    .type = {.code = Integer, .size = 2, .displayFormat = u"4.2f"_t, .editFormat = u"4.2f"_t, .scaling = 0.1},
};

// Same storage as the time limit: two-byte Integer, scaling 0.1, unit fixed to percent. A stored
// 100 reads as 10.00 %.
constexpr Variable signal_processing_percent{
    .label = u"|en|Percent of Rate"_t,
    .help = u"|en|Signal Processing Percent- This number sets up a limiting band around the average value to "
            u"determine when an input sample is noisy. Input samples that are outside of this band are not "
            u"included in the averaging algorithm."_t,
    .classes = {Input},
    .constantUnit = u"%|kt|%"_t,
    .type = {.code = Integer, .size = 2, .displayFormat = u"4.2f"_t, .editFormat = u"4.2f"_t, .scaling = 0.1},
};

// Its label has an untagged first segment followed by fr, de and kt segments, unlike the |en|-only
// labels around it. There is no scaling, so the count is shown as a whole number with "3d".
constexpr Variable signal_processing_samples{
    .label = u"Samples|fr|Echantillons|de|Proben|kt|sannpuru"_t,
    .help = u"|en|Signal Processing Number of Samples- Number of input samples to be averaged."_t,
    .classes = {Input},
    .type = {.code = Integer, .size = 2, .displayFormat = u"3d"_t, .editFormat = u"3d"_t},
};

// One-byte enum, 0 Off and 1 On. Each choice text carries several language segments.
constexpr Variable signal_processing_status{
    .label = u"|en|DSP Control"_t,
    .help = u"|en|Signal Processing Status- Turns signal processing on or off. Signal processing is an averaging "
            u"algorithm used to prevent noisy input signals from affecting the output."_t,
    .classes = {Input},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"Off|fr|Arr?t|de|Aus|kt|.b.Off.e."_t}, {1, u"On|fr|Marche|de|Ein|kt|.b.On.e."_t}}},
};

// Both SNR rows are Dynamic, Read-only floats with one decimal. They differ only in label and
// help.
constexpr Variable snr_5hz_value{
    .label = u"|en|5 Hz SNR"_t,
    .help = u"|en|Signal to Noise Ratio at 5 Hz coil frequency."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .constantUnit = u""_t,
    .type = {.code = Float, .displayFormat = u".1f"_t},
};

constexpr Variable snr_37hz_value{
    .label = u"|en|37 Hz SNR"_t,
    .help = u"|en|Signal to Noise Ratio at 37 Hz coil frequency."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .constantUnit = u""_t,
    .type = {.code = Float, .displayFormat = u".1f"_t},
};

// Two unit codes borrowed from the units table. Code 251 is also offered by ep_level_units in the
// empty pipe file.
constexpr Variable sn_ratio_units{
    .label = u"|en|Power Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(57, kUnits), borrowed(251, kUnits)}},
};

// Read-only Class0 enum. Its two codes, 32 and 33, carry their own texts here instead of being
// borrowed from the units table.
constexpr Variable temperature_units{
    .label = u"|en|Electronics temperature unit"_t,
    .classes = {Class0},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{32, u"degC|fr|°C|de|°C|kt|.b.degC.e."_t}, {33, u"degF|fr|°F|de|°F|kt|.b.degF.e."_t}}},
};

// Class0 and Dynamic, read-only float with one decimal. Nothing in this row ties it to
// temperature_units.
constexpr Variable temperature_value{
    .label = u"|en|Electronics Temperature"_t,
    .help = u"|en|Electronics Temperature - The temperature of the internal transmitter electronics."_t,
    .classes = {Class0, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".1f"_t},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(Line_noise_units)
DD_VARIABLE_ROW(line_noise_value)
DD_VARIABLE_ROW(operate_mode)
DD_VARIABLE_ROW(signal_power_units)
DD_VARIABLE_ROW(signal_power_value)
DD_VARIABLE_ROW(signal_processing_limit)
DD_VARIABLE_ROW(signal_processing_percent)
DD_VARIABLE_ROW(signal_processing_samples)
DD_VARIABLE_ROW(signal_processing_status)
DD_VARIABLE_ROW(snr_5hz_value)
DD_VARIABLE_ROW(snr_37hz_value)
DD_VARIABLE_ROW(sn_ratio_units)
DD_VARIABLE_ROW(temperature_units)
DD_VARIABLE_ROW(temperature_value)
