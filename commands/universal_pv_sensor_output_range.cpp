// The primary variable's sensor data and output settings, and the write of its range values.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// The five sensor references feed command 14 in the order listed. All of them use
// primary_variable_code and ref::Univ5_2, with consecutive first numbers 506 to 510.
constexpr DeviceVariableReference sensor_serial_number{
    u"primary_variable_code"_t, u"SENSOR_SERIAL_NUMBER"_t, ref::Univ5_2, 506, 52};
constexpr DeviceVariableReference sensor_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 507, 52};
constexpr DeviceVariableReference upper_sensor_limit{
    u"primary_variable_code"_t, u"UPPER_SENSOR_LIMIT"_t, ref::Univ5_2, 508, 52};
constexpr DeviceVariableReference lower_sensor_limit{
    u"primary_variable_code"_t, u"LOWER_SENSOR_LIMIT"_t, ref::Univ5_2, 509, 52};
constexpr DeviceVariableReference minimum_span{
    u"primary_variable_code"_t, u"MINIMUM_SPAN"_t, ref::Univ5_2, 510, 52};

// Command 15 reads units through its own reference, 533, not the sensor reference 507, though both
// name DIGITAL_UNITS.
constexpr DeviceVariableReference output_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Univ5_2, 533, 52};
constexpr DeviceVariableReference output_damping{
    u"primary_variable_code"_t, u"DAMPING_VALUE"_t, ref::Univ5_2, 536, 52};

// Command 35 takes its units from ref::Cmn7_4 through separate request (115) and reply (120)
// references. Both are passed to evaluated with a second argument of true, which no other
// reference in these files gets.
constexpr DeviceVariableReference range_request_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 115, 52};
constexpr DeviceVariableReference range_reply_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 120, 52};

// The reply holds five evaluated references after the status fields. The only codes are success,
// 16 and 32.
constexpr CommandRow read_pv_sensor_info{
    .number = 14,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(sensor_serial_number),
              evaluated(sensor_units), evaluated(upper_sensor_limit), evaluated(lower_sensor_limit),
              evaluated(minimum_span)},
    .codes = {{0, Success, kNoSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Evaluated references are mixed with plain vars. upperRange_value comes before lowerRange_value,
// the same order command 35 uses in both its request and its reply.
constexpr CommandRow read_pv_output_info{
    .number = 15,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loop_alarm_code"_t),
              var(u"transfer_function"_t), evaluated(output_units), var(u"upperRange_value"_t),
              var(u"lowerRange_value"_t), evaluated(output_damping), var(u"write_protect"_t),
              var(u"private_label_distributor"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// The request sends units, then the upper, then the lower range value, and the reply echoes all
// three. Codes 9 to 13 tell which end failed: 9 and 10 mean the lower value is too high or too
// low, 11 and 12 the same for the upper, and 13 both. Code 14 is typed DataEntryWarning rather
// than an error.
constexpr CommandRow write_pv_range_values{
    .number = 35,
    .operation = Write,
    .request = {evaluated(range_request_units, true), var(u"upperRange_value"_t), var(u"lowerRange_value"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(range_reply_units, true),
              var(u"upperRange_value"_t), var(u"lowerRange_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {9, DataEntryError, kLowerRangeValueTooHigh},
              {10, DataEntryError, kLowerRangeValueTooLow},
              {11, DataEntryError, kUpperRangeValueTooHigh},
              {12, DataEntryError, kUpperRangeValueTooLow},
              {13, DataEntryError, kLowerRangeValueAndUpperRangeValueOutOfLimits},
              {14, DataEntryWarning, kSpanTooSmall},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

}  // namespace dd::cmd::rows

DD_COMMAND_ROW(read_pv_sensor_info)
DD_COMMAND_ROW(read_pv_output_info)
DD_COMMAND_ROW(write_pv_range_values)
