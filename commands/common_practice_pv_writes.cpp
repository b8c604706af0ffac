// Writes of the primary variable's damping value, units and sensor serial number, each a member of the
// device variable that the primary variable is mapped to.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Each primary variable member has two references with different trailing numbers. The request
// list uses the _request reference and the reply list uses the _reply one, both resolved through
// primary_variable_code.
constexpr DeviceVariableReference damping_request{
    u"primary_variable_code"_t, u"DAMPING_VALUE"_t, ref::Cmn7_4, 1718, 52};
constexpr DeviceVariableReference damping_reply{
    u"primary_variable_code"_t, u"DAMPING_VALUE"_t, ref::Cmn7_4, 1722, 82};
// The same request and reply pairing, for the DIGITAL_UNITS member.
constexpr DeviceVariableReference units_request{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1771, 52};
constexpr DeviceVariableReference units_reply{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1775, 82};
// The same request and reply pairing, for the SENSOR_SERIAL_NUMBER member.
constexpr DeviceVariableReference serial_number_request{
    u"primary_variable_code"_t, u"SENSOR_SERIAL_NUMBER"_t, ref::Cmn7_4, 1825, 52};
constexpr DeviceVariableReference serial_number_reply{
    u"primary_variable_code"_t, u"SENSOR_SERIAL_NUMBER"_t, ref::Cmn7_4, 1829, 82};

// Command 34 sends one damping value and gets one back. Code 8 is a DataEntryWarning meaning the
// value was set to the nearest possible one, so the echoed value can differ from the value sent.
constexpr CommandRow write_pv_damping_value{
    .number = 34,
    .operation = Write,
    .request = {evaluated(damping_request)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(damping_reply)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {8, DataEntryWarning, kSetToNearestPossibleValue},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Units are treated as a selection: code 2 is listed, and 3 and 4 are not.
constexpr CommandRow write_pv_units{
    .number = 44,
    .operation = Write,
    .request = {evaluated(units_request)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(units_reply)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// The serial number write lists neither selection nor range codes. After success it lists only 5,
// 6, 7, 16 and 32.
constexpr CommandRow write_pv_sensor_serial_number{
    .number = 49,
    .operation = Write,
    .request = {evaluated(serial_number_request)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), evaluated(serial_number_reply)},
    .codes = {{0, Success, kNoSpecificError},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

}  // namespace dd::cmd::rows

// Named in ascending command number: 34, 44, 49.
DD_COMMAND_ROW(write_pv_damping_value)
DD_COMMAND_ROW(write_pv_units)
DD_COMMAND_ROW(write_pv_sensor_serial_number)
