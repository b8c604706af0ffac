// Float values the host keeps for itself, carried by no command: the working upper range value of the
// primary variable and thirteen limits for temperature, signal to noise and line noise.
#include "variables/frame.h"

namespace dd::var::rows {

// Every Variable in this file takes this one TypeSpec, so an edit to its code or display format
// reaches all fourteen rows at once. It gives no size, no bounds and no enumeration entries.
constexpr TypeSpec kWorkingValue{.code = Float, .displayFormat = u".2f"_t};
// This label text is shared by four rows: temperature_zone1 and temperature_zone, in both the
// _local set and the _f set. The zone2 row of each set writes the empty label instead.
constexpr Text kTemperatureLimits = u"|en zz|Electronics Temp Limits"_t;
constexpr Text kEmpty = u""_t;  // written, so it replaces what the host held

// No row in this file sets .handling or .handlingRule. Most rows in the I/O limit files state
// ReadWrite, Write or a rule explicitly.
constexpr Variable pv_upper_range_value_local{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable temperature_zone1_local{
    .label = kTemperatureLimits,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable temperature_zone_local{
    .label = kTemperatureLimits,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

// In each temperature set, zone1 and zone carry the label, while zone2 carries kEmpty for both
// label and help.
constexpr Variable temperature_zone2_local{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable empty_pipe_local{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable pulse_gray_value_local{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable analog_local{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

// The one of them that writes no help.
constexpr Variable snr_red{
    .label = u"|en zz|SNR Limit"_t,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable snr_green{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable line_noise_green{
    .label = u"|en zz|Line Noise Limit"_t,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable line_noise_red{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

// The _f rows repeat the _local temperature rows field for field. Nothing in this file links the
// two sets, so an edit to one set does not reach the other.
constexpr Variable temperature_zone1_f{
    .label = kTemperatureLimits,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable temperature_zone_f{
    .label = kTemperatureLimits,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

constexpr Variable temperature_zone2_f{
    .label = kEmpty,
    .help = kEmpty,
    .classes = {Local},
    .type = kWorkingValue,
};

}  // namespace dd::var::rows

// One macro call registers each constexpr Variable above, in the order they are defined. A row
// that is defined but left off this list has no registration in this file.
DD_VARIABLE_ROW(pv_upper_range_value_local)
DD_VARIABLE_ROW(temperature_zone1_local)
DD_VARIABLE_ROW(temperature_zone_local)
DD_VARIABLE_ROW(temperature_zone2_local)
DD_VARIABLE_ROW(empty_pipe_local)
DD_VARIABLE_ROW(pulse_gray_value_local)
DD_VARIABLE_ROW(analog_local)
DD_VARIABLE_ROW(snr_red)
DD_VARIABLE_ROW(snr_green)
DD_VARIABLE_ROW(line_noise_green)
DD_VARIABLE_ROW(line_noise_red)
DD_VARIABLE_ROW(temperature_zone1_f)
DD_VARIABLE_ROW(temperature_zone_f)
DD_VARIABLE_ROW(temperature_zone2_f)
