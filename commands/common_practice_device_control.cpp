// Commands that make the device act: configuration flag reset, EEPROM control, fixed current, self test,
// reset, PV zero and the D/A trims of the loop current.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Command 38 uses operation Command rather than Read or Write and sends no data. Its reply holds
// only response_code and device_status. Every row in this file lists code 6, field device specific
// error, and code 16, access restricted.
constexpr CommandRow reset_configuration_change_flag{
    .number = 38,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted}},
};

// Sends a single eeprom_select value and receives it back. Code 2 is listed for an invalid
// selection and code 32 for a busy device.
constexpr CommandRow eeprom_control{
    .number = 39,
    .operation = Command,
    .request = {var(u"eeprom_select"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"eeprom_select"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Command 40 sends loopCurrent and gets it echoed. Besides the range codes 3 and 4 for the value
// sent, its list has code 11 for multidrop mode.
constexpr CommandRow enter_exit_fixed_pv_current_mode{
    .number = 40,
    .operation = Command,
    .request = {var(u"loopCurrent"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loopCurrent"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {11, ModeError, kInMultidropMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Self test (41) and reset (42) share the same four codes. Neither lists code 7 for write-protect
// mode, while 38, 39, 40 and 43 do.
constexpr CommandRow perform_self_test{
    .number = 41,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Same reply and code list as 41; only the command number differs.
constexpr CommandRow perform_device_reset{
    .number = 42,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Command 43 sends nothing. Here codes 9 and 10 are ProcessError entries for an applied process
// too high or too low, so code 9 means something different here than in the trims below.
constexpr CommandRow set_pv_zero{
    .number = 43,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {9, ProcessError, kAppliedProcessTooHigh},
              {10, ProcessError, kAppliedProcessTooLow},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Trim 45 uses the same loopCurrent request and reply as 40. Its code 9 reports that fixed current
// mode is not active, and command 40 is the row that enters and exits that mode.
constexpr CommandRow trim_pv_current_dac_zero{
    .number = 45,
    .operation = Command,
    .request = {var(u"loopCurrent"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loopCurrent"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {9, ModeError, kNotInFixedCurrentMode},
              {11, ModeError, kInMultidropMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Identical to 45 field by field except for its number, 46.
constexpr CommandRow trim_pv_current_dac_gain{
    .number = 46,
    .operation = Command,
    .request = {var(u"loopCurrent"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loopCurrent"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {9, ModeError, kNotInFixedCurrentMode},
              {11, ModeError, kInMultidropMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

}  // namespace dd::cmd::rows

// Rows are named in ascending command number. Number 44 is defined with the primary variable
// writes instead.
DD_COMMAND_ROW(reset_configuration_change_flag)
DD_COMMAND_ROW(eeprom_control)
DD_COMMAND_ROW(enter_exit_fixed_pv_current_mode)
DD_COMMAND_ROW(perform_self_test)
DD_COMMAND_ROW(perform_device_reset)
DD_COMMAND_ROW(set_pv_zero)
DD_COMMAND_ROW(trim_pv_current_dac_zero)
DD_COMMAND_ROW(trim_pv_current_dac_gain)
