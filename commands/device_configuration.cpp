// Configuration writes: coil drive frequency, pulse output, low flow cutoff, line size, signal
// processing and calibration number; the pulse output test frequency and the totalizer control.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Like the calibration writes, these rows classify code 5 as MiscError. Coil drive frequency is
// treated as a selection, so code 2 is listed instead of 3 and 4.
constexpr CommandRow write_coil_drive_frequency{
    .number = 134,
    .operation = Write,
    .request = {var(u"coil_drive_frequency"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_drive_frequency"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Sends the scaling units before the scaling factor and gets both echoed in that order. Its list
// has the selection code 2 as well as the range codes 3 and 4.
constexpr CommandRow write_pulse_output_factor{
    .number = 135,
    .operation = Write,
    .request = {var(u"pulse_scaling_units"_t), var(u"pulse_scaling"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"pulse_scaling_units"_t),
              var(u"pulse_scaling"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The pulse width is a bounded value: codes 3 and 4 are listed and code 2 is not. The request and
// reply each hold the single variable.
constexpr CommandRow write_pulse_width{
    .number = 136,
    .operation = Write,
    .request = {var(u"pulse_width_value"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"pulse_width_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, MiscError, kInWriteProtectMode}},
};

// One bounded value, low_flow_cutoff, goes out and comes back. Its codes are 0, 3, 4, 5, 6 and 7.
constexpr CommandRow write_low_flow_cutoff{
    .number = 137,
    .operation = Write,
    .request = {var(u"low_flow_cutoff"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"low_flow_cutoff"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The line size write adds code 8, a DataEntryWarning meaning the value was set to the nearest
// possible one. The echoed flow_tube_size can therefore differ from the value sent.
constexpr CommandRow write_line_size{
    .number = 138,
    .operation = Write,
    .request = {var(u"flow_tube_size"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_tube_size"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {8, DataEntryWarning, kSetToNearestPossibleValue}},
};

// The signal processing switch is treated as a selection (code 2). The samples, percent and limit
// writes that follow are bounded values (codes 3 and 4).
constexpr CommandRow write_signal_processing_control{
    .number = 139,
    .operation = Write,
    .request = {var(u"signal_processing_status"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"signal_processing_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Commands 140 to 142 share one layout and code list and differ only in number and variable. This
// one writes signal_processing_samples.
constexpr CommandRow write_signal_processing_samples{
    .number = 140,
    .operation = Write,
    .request = {var(u"signal_processing_samples"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"signal_processing_samples"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Same as 140, for signal_processing_percent.
constexpr CommandRow write_signal_processing_percent{
    .number = 141,
    .operation = Write,
    .request = {var(u"signal_processing_percent"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"signal_processing_percent"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Same as 140, for signal_processing_limit.
constexpr CommandRow write_signal_processing_limit{
    .number = 142,
    .operation = Write,
    .request = {var(u"signal_processing_limit"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"signal_processing_limit"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The calibration number is one bounded value, rejected through code 3 or 4 when out of range, and
// echoed in the reply.
constexpr CommandRow write_flow_tube_calibration_number{
    .number = 143,
    .operation = Write,
    .request = {var(u"flow_tube_calibration_number"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_tube_calibration_number"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Command 145 writes pulse_output_test as one bounded value, with codes 3 and 4, and gets it
// echoed.
constexpr CommandRow fixed_frequency_mode_cmd{
    .number = 145,
    .operation = Write,
    .request = {var(u"pulse_output_test"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"pulse_output_test"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Totalizer control is treated as a selection. Its code list has only 0, 2, 5 and 6.
constexpr CommandRow totalizer_control{
    .number = 146,
    .operation = Write,
    .request = {var(u"total_control"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"total_control"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError}},
};

}  // namespace dd::cmd::rows

// Named in ascending command number, from 134 to 146.
DD_COMMAND_ROW(write_coil_drive_frequency)
DD_COMMAND_ROW(write_pulse_output_factor)
DD_COMMAND_ROW(write_pulse_width)
DD_COMMAND_ROW(write_low_flow_cutoff)
DD_COMMAND_ROW(write_line_size)
DD_COMMAND_ROW(write_signal_processing_control)
DD_COMMAND_ROW(write_signal_processing_samples)
DD_COMMAND_ROW(write_signal_processing_percent)
DD_COMMAND_ROW(write_signal_processing_limit)
DD_COMMAND_ROW(write_flow_tube_calibration_number)
DD_COMMAND_ROW(fixed_frequency_mode_cmd)
DD_COMMAND_ROW(totalizer_control)
