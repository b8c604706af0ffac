// Electronics and universal trim, the operating, empty-pipe and alarm-level modes, and the alarm and
// saturation levels of the analog output.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Command 147 sends nothing. Its code 10 is a ModeError for a configuration that is invalid for
// special calibration.
constexpr CommandRow transmitter_calibrate{
    .number = 147,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {10, ModeError, kInvalidConfigurationForSpecialCalibration}},
};

// The read and write pairs in this file (152/153, 169/170, 173/174) each use one variable. The
// read returns it, and the write sends it and gets it echoed.
constexpr CommandRow read_operate_mode{
    .number = 152,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"operate_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// The writes in this file classify code 5 as MiscError, while the common practice rows classify it
// as DataEntryError.
constexpr CommandRow write_operate_mode{
    .number = 153,
    .operation = Write,
    .request = {var(u"operate_mode"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"operate_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Command 168 sends three entries in order: the resistance, flow_units taken through info rather
// than var, and the trim value. The reply echoes all three in that order. Its code list has both
// the selection code 2 and the range codes 3 and 4.
constexpr CommandRow transmitter_u_trim{
    .number = 168,
    .operation = Write,
    .request = {var(u"auto_trim_resistance"_t), info(u"flow_units"_t), var(u"auto_trim_value"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"auto_trim_resistance"_t),
              info(u"flow_units"_t), var(u"auto_trim_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Same layout and codes as 152, for empty_pipe_mode.
constexpr CommandRow read_empty_pipe_mode{
    .number = 169,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"empty_pipe_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Same request, reply and code list as 153, for empty_pipe_mode.
constexpr CommandRow write_empty_pipe_mode{
    .number = 170,
    .operation = Write,
    .request = {var(u"empty_pipe_mode"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"empty_pipe_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Same layout as 152 and 169, for analog_standard_mode.
constexpr CommandRow read_analog_standard_mode{
    .number = 173,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"analog_standard_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Same codes as 153 and 170, for analog_standard_mode.
constexpr CommandRow write_analog_standard_mode{
    .number = 174,
    .operation = Write,
    .request = {var(u"analog_standard_mode"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"analog_standard_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The reply returns four levels after the header: high alarm, low alarm, high saturation, then low
// saturation. Only codes 0 and 6 are listed.
constexpr CommandRow flow_read_ieee_alarm_and_saturation_levels{
    .number = 175,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"high_alarm_level"_t),
              var(u"low_alarm_level"_t), var(u"high_saturation_level"_t), var(u"low_saturation_level"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

}  // namespace dd::cmd::rows

// Named in ascending command number, from 147 to 175.
DD_COMMAND_ROW(transmitter_calibrate)
DD_COMMAND_ROW(read_operate_mode)
DD_COMMAND_ROW(write_operate_mode)
DD_COMMAND_ROW(transmitter_u_trim)
DD_COMMAND_ROW(read_empty_pipe_mode)
DD_COMMAND_ROW(write_empty_pipe_mode)
DD_COMMAND_ROW(read_analog_standard_mode)
DD_COMMAND_ROW(write_analog_standard_mode)
DD_COMMAND_ROW(flow_read_ieee_alarm_and_saturation_levels)
