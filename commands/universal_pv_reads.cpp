// Dynamic values of the primary variable: its unit and value, loop current and percent of range, and
// the unit and value of all four dynamic variables.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Each reference gives a variable-code field, an attribute, the source ref::Univ5_2 and two
// numbers. The units and value of one variable share the first number, here 369 for command 1.
constexpr DeviceVariableReference read_pv_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 369, 52};
constexpr DeviceVariableReference read_pv_value{
    u"primary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Univ5_2, 369, 106};

// Command 3's four pairs use 415 to 418, one per dynamic variable in primary, secondary, tertiary,
// quaternary order. The PV pair is kept apart from read_pv's, even though the variable code and
// attribute match.
constexpr DeviceVariableReference dynamic_pv_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 415, 52};
constexpr DeviceVariableReference dynamic_pv_value{
    u"primary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Univ5_2, 415, 106};
constexpr DeviceVariableReference dynamic_sv_units{
    u"secondary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 416, 54};
constexpr DeviceVariableReference dynamic_sv_value{
    u"secondary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Univ5_2, 416, 110};
constexpr DeviceVariableReference dynamic_tv_units{
    u"tertiary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 417, 53};
constexpr DeviceVariableReference dynamic_tv_value{
    u"tertiary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Univ5_2, 417, 108};
constexpr DeviceVariableReference dynamic_qv_units{
    u"quaternary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 418, 55};
constexpr DeviceVariableReference dynamic_qv_value{
    u"quaternary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Univ5_2, 418, 112};

// The primary variable's unit and value come from evaluated references rather than plain vars,
// unit first, then value.
constexpr CommandRow read_pv{
    .number = 1,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(read_pv_units), evaluated(read_pv_value)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {8, MiscWarning, kUpdateFail},
              {16, ModeError, kAccessRestricted}},
};

// Loop current and percent of range are plain vars. The response codes match those of commands 1
// and 3.
constexpr CommandRow read_pv_current_and_percent_range{
    .number = 2,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loopCurrent"_t), var(u"percentRange"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {8, MiscWarning, kUpdateFail},
              {16, ModeError, kAccessRestricted}},
};

// loopCurrent comes first, then a unit-then-value pair for each dynamic variable, which makes nine
// data entries after the two status fields.
constexpr CommandRow read_dynamic_variables_and_pv_current{
    .number = 3,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loopCurrent"_t),
              evaluated(dynamic_pv_units), evaluated(dynamic_pv_value),
              evaluated(dynamic_sv_units), evaluated(dynamic_sv_value),
              evaluated(dynamic_tv_units), evaluated(dynamic_tv_value),
              evaluated(dynamic_qv_units), evaluated(dynamic_qv_value)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {8, MiscWarning, kUpdateFail},
              {16, ModeError, kAccessRestricted}},
};

}  // namespace dd::cmd::rows

// Each of the three rows defined above is passed once to DD_COMMAND_ROW.
DD_COMMAND_ROW(read_pv)
DD_COMMAND_ROW(read_pv_current_and_percent_range)
DD_COMMAND_ROW(read_dynamic_variables_and_pv_current)
