// Response preambles, burst command number and burst mode.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Command 59 writes one response_preambles value and echoes it. Codes 3 and 4 bound the value, and
// code 32, busy, is listed here but not in the two burst rows.
constexpr CommandRow write_number_of_response_preambles{
    .number = 59,
    .operation = Write,
    .request = {var(u"response_preambles"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"response_preambles"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// The burst command number is treated as a selection, so code 2 is listed instead of 3 and 4.
constexpr CommandRow write_burst_command_number{
    .number = 108,
    .operation = Write,
    .request = {var(u"burst_command_number"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"burst_command_number"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted}},
};

// Same layout and code list as 108, for burst_mode_select.
constexpr CommandRow burst_mode_control{
    .number = 109,
    .operation = Write,
    .request = {var(u"burst_mode_select"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"burst_mode_select"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted}},
};

}  // namespace dd::cmd::rows

// Named in ascending command number: 59, 108, 109.
DD_COMMAND_ROW(write_number_of_response_preambles)
DD_COMMAND_ROW(write_burst_command_number)
DD_COMMAND_ROW(burst_mode_control)
