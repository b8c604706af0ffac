// Flow limits 1 and 2, the totalizer limit and the hysteresis of the limits.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Each limit reads as control, mode, low and high, in that wire order.
constexpr CommandRow read_flow_lim_1{
    .number = 213,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_1_ctrl"_t), var(u"flow_lim_1_mode"_t),
              var(u"flow_lim_1_lo"_t), var(u"flow_lim_1_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 214 sends all four limit values together and expects them echoed. Its codes cover a bad
// selection, values too high or too low, and too few bytes, with 5 typed DataEntryError.
constexpr CommandRow write_flow_lim_1{
    .number = 214,
    .operation = Write,
    .request = {var(u"flow_lim_1_ctrl"_t), var(u"flow_lim_1_mode"_t), var(u"flow_lim_1_lo"_t),
                var(u"flow_lim_1_hi"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_1_ctrl"_t), var(u"flow_lim_1_mode"_t),
              var(u"flow_lim_1_lo"_t), var(u"flow_lim_1_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Limit 2 repeats limit 1's layout with the _2 variables, and its command numbers are two higher.
constexpr CommandRow read_flow_lim_2{
    .number = 215,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_2_ctrl"_t), var(u"flow_lim_2_mode"_t),
              var(u"flow_lim_2_lo"_t), var(u"flow_lim_2_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 216's codes match write 214's, value for value and type for type.
constexpr CommandRow write_flow_lim_2{
    .number = 216,
    .operation = Write,
    .request = {var(u"flow_lim_2_ctrl"_t), var(u"flow_lim_2_mode"_t), var(u"flow_lim_2_lo"_t),
                var(u"flow_lim_2_hi"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_2_ctrl"_t), var(u"flow_lim_2_mode"_t),
              var(u"flow_lim_2_lo"_t), var(u"flow_lim_2_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The totalizer limit uses the same four-field layout as the flow limits, with the tot_lim_1
// variables.
constexpr CommandRow read_tot_lim_1{
    .number = 217,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"tot_lim_1_ctrl"_t), var(u"tot_lim_1_mode"_t),
              var(u"tot_lim_1_lo"_t), var(u"tot_lim_1_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 218 sends control, mode, low and high in the read order, and it lists the same codes as
// the flow limit writes.
constexpr CommandRow write_tot_lim_1{
    .number = 218,
    .operation = Write,
    .request = {var(u"tot_lim_1_ctrl"_t), var(u"tot_lim_1_mode"_t), var(u"tot_lim_1_lo"_t), var(u"tot_lim_1_hi"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"tot_lim_1_ctrl"_t), var(u"tot_lim_1_mode"_t),
              var(u"tot_lim_1_lo"_t), var(u"tot_lim_1_hi"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Read 219 returns the flow hysteresis before the totalizer hysteresis, and write 220 keeps that
// order.
constexpr CommandRow read_limit_hysteresis{
    .number = 219,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_hysteresis"_t),
              var(u"tot_lim_hysteresis"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Both hysteresis values travel together, so writing one sends both.
constexpr CommandRow write_limit_hysteresis{
    .number = 220,
    .operation = Write,
    .request = {var(u"flow_lim_hysteresis"_t), var(u"tot_lim_hysteresis"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_lim_hysteresis"_t),
              var(u"tot_lim_hysteresis"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

}  // namespace dd::cmd::rows

// Each name must match a row above. Write 220 lists no selection code 2, only range, byte count,
// device and write-protect codes.
DD_COMMAND_ROW(read_flow_lim_1)
DD_COMMAND_ROW(write_flow_lim_1)
DD_COMMAND_ROW(read_flow_lim_2)
DD_COMMAND_ROW(write_flow_lim_2)
DD_COMMAND_ROW(read_tot_lim_1)
DD_COMMAND_ROW(write_tot_lim_1)
DD_COMMAND_ROW(read_limit_hysteresis)
DD_COMMAND_ROW(write_limit_hysteresis)
