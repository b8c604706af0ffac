// Empty pipe detection: its on/off switch, trigger level and counts, the measured value and its unit.
#include "variables/frame.h"

namespace dd::var::rows {

// Name of the shared units table. Each borrowed() entry in this file takes its text from that
// table by code instead of spelling the text out here.
constexpr Text kUnits = u"units_code"_t;

// Two-choice switch stored as a one-byte enumerated value, 0 for Off and 1 for On. No handling is
// given in this row, unlike ep_value below.
constexpr Variable empty_pipe_mode{
    .label = u"|en|Empty Pipe Mode"_t,
    .help = u"|en|Empty Pipe- This function will force the output to 4mA when an empty pipe condition exists. To "
            u"enable this function, set to On."_t,
    .classes = {Class0},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Off"_t}, {1, u"|en|On"_t}}},
};

// Offers exactly two unit codes, both borrowed from the units table, so their texts live there and
// not in this file.
constexpr Variable ep_level_units{
    .label = u"|en|EP Level Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(36, kUnits), borrowed(251, kUnits)}},
};

// Float that the help text pairs with ep_value. By that text the pipe counts as empty when
// ep_value is larger than this level, so the two must be read on the same scale when either is
// changed.
constexpr Variable ep_set_level_value{
    .label = u"|en|Trigger Level"_t,
    .help = u"|en|The Empty Pipe Trigger Level represents the level that the empty pipe diagnostic is activated. "
            u"The Empty Pipe Value is compared to the Empty Pipe Trigger Level to determine if an Empty Pipe "
            u"condition exists. If the Empty Pipe Value is larger than the Empty Pipe Trigger Level, then the pipe "
            u"is considered empty and the flow rate is set to zero."_t,
    .classes = {Input},
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"7.2f"_t},
};

// One-byte integer. The 5 to 50 range and the default of 5 appear only in the help text; the type
// here carries no limits, so nothing in this row keeps a value such as 2 or 80 out.
constexpr Variable ep_trigger_counts{
    .label = u"|en|Counts"_t,
    .help = u"|en|The Empty Pipe Counts is the number of consecutive Empty Pipe Value readings above the Empty Pipe "
            u"Trigger Level required to set the Empty Pipe diagnostic. The count range is 5-50, with factory "
            u"default set at 5.\r\n"
            u"Before modifying this parameter, verify that the Empty Pipe Trigger Level is greater than the Empty "
            u"Pipe Value seen with a full pipe condition.\r\n"
            u"Increasing the Empty Pipe Counts can help eliminate the reporting of false empty pipe conditions. The "
            u"default value of 5 samples (sample rate = 1.5 seconds) should be adequate in most cases."_t,
    .classes = {Class0},
    .type = {.code = Integer, .size = 1, .displayFormat = u"3d"_t, .editFormat = u"3d"_t},
};

// Measured reading, flagged Dynamic with Read handling, so it is shown rather than set. It is the
// side that is compared against ep_set_level_value.
constexpr Variable ep_value{
    .label = u"|en|Empty Pipe Value"_t,
    .help = u"|en|The Empty Pipe Value represents the level of the empty pipe signal. This unitless value is "
            u"compared to the Empty Pipe Trigger Level to determine if an Empty Pipe condition exists. If the Empty "
            u"Pipe Value is larger than the Empty Pipe Trigger Level, then the pipe is considered empty and the "
            u"flow value is set to zero.\r\n"_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(empty_pipe_mode)
DD_VARIABLE_ROW(ep_level_units)
DD_VARIABLE_ROW(ep_set_level_value)
DD_VARIABLE_ROW(ep_trigger_counts)
DD_VARIABLE_ROW(ep_value)
