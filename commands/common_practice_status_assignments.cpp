// Additional device status, and the read and write of the device-variable assignments of PV, SV, TV, QV.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// The reply carries device_specific_status_0 through _5 after the header. Code 8 here is a
// MiscWarning for an update in progress, a different text from code 8 in command 33.
constexpr CommandRow read_additional_device_status{
    .number = 48,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"device_specific_status_0"_t),
              var(u"device_specific_status_1"_t), var(u"device_specific_status_2"_t),
              var(u"device_specific_status_3"_t), var(u"device_specific_status_4"_t),
              var(u"device_specific_status_5"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {8, MiscWarning, kUpdateInProgress},
              {16, ModeError, kAccessRestricted}},
};

// Returns the four variable codes that key the dynamic-variable references of command 110 and the
// primary variable writes.
constexpr CommandRow read_device_variable_assignments{
    .number = 50,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"primary_variable_code"_t),
              var(u"secondary_variable_code"_t), var(u"tertiary_variable_code"_t),
              var(u"quaternary_variable_code"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {16, ModeError, kAccessRestricted}},
};

// Writes all four assignments in one request, PV first, and the reply echoes them in the same
// order. Code 2 is listed for an invalid selection, and code 32 for a busy device.
constexpr CommandRow write_device_variable_assignments{
    .number = 51,
    .operation = Write,
    .request = {var(u"primary_variable_code"_t), var(u"secondary_variable_code"_t), var(u"tertiary_variable_code"_t),
                var(u"quaternary_variable_code"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"primary_variable_code"_t),
              var(u"secondary_variable_code"_t), var(u"tertiary_variable_code"_t),
              var(u"quaternary_variable_code"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

}  // namespace dd::cmd::rows

// Named in ascending command number: 48, 50, 51.
DD_COMMAND_ROW(read_additional_device_status)
DD_COMMAND_ROW(read_device_variable_assignments)
DD_COMMAND_ROW(write_device_variable_assignments)
