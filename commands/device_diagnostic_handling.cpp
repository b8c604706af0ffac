// Reverse flow mode, diagnostic handling bytes, totalizer units, process density and the empty-pipe
// trigger, each as a read and write pair.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Read 176 sends no request. Its reply carries the reverse flow mode after the response code and
// device status. Only codes 0 and 6 are described.
constexpr CommandRow read_reverse_flow{
    .number = 176,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"reverse_flow_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 177 sends the mode alone and expects it echoed in the reply. In this file code 5 is typed
// MiscError, while the display and limit files type it DataEntryError.
constexpr CommandRow write_reverse_flow{
    .number = 177,
    .operation = Write,
    .request = {var(u"reverse_flow_mode"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"reverse_flow_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Both diagnostic handling bytes travel in one reply, with hand_0 before hand_1, so a read always
// returns the pair.
constexpr CommandRow read_diagnostic_handling{
    .number = 181,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"diagnostic_hand_0"_t),
              var(u"diagnostic_hand_1"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// The request sends both bytes in the same order as the read reply, so changing one byte still
// transmits the other. Selection error 2 is listed, but range codes 3 and 4 are not.
constexpr CommandRow write_diagnostic_handling{
    .number = 182,
    .operation = Write,
    .request = {var(u"diagnostic_hand_0"_t), var(u"diagnostic_hand_1"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"diagnostic_hand_0"_t),
              var(u"diagnostic_hand_1"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Read 184 returns the gross total units as a single variable.
constexpr CommandRow read_totalizer_units{
    .number = 184,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"gross_total_units"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 185 mirrors read 184: the units go out in the request and come back echoed.
constexpr CommandRow write_totalizer_units{
    .number = 185,
    .operation = Write,
    .request = {var(u"gross_total_units"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"gross_total_units"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// In the reply the units come before the value. Write 187 keeps the same order in both its request
// and its echo.
constexpr CommandRow read_process_density{
    .number = 186,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"density_units"_t), var(u"density_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 187 is the only row in this file that lists selection code 2 together with range codes 3
// and 4.
constexpr CommandRow write_process_density{
    .number = 187,
    .operation = Write,
    .request = {var(u"density_units"_t), var(u"density_value"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"density_units"_t), var(u"density_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The trigger counts come before the set level value on the wire.
constexpr CommandRow read_ep_trigger{
    .number = 189,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"ep_trigger_counts"_t),
              var(u"ep_set_level_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Unlike the other writes in this file, code 2 is absent. The listed codes cover range, byte
// count, device-specific and write-protect failures.
constexpr CommandRow write_ep_trigger{
    .number = 190,
    .operation = Write,
    .request = {var(u"ep_trigger_counts"_t), var(u"ep_set_level_value"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"ep_trigger_counts"_t),
              var(u"ep_set_level_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

}  // namespace dd::cmd::rows

// Each line defines dd::ComputeCmdAttrs_<name>, which hands the row of the same name to compute.
// The lines sit outside the namespace because the definition is qualified from dd, and each such
// function must already be declared there.
DD_COMMAND_ROW(read_reverse_flow)
DD_COMMAND_ROW(write_reverse_flow)
DD_COMMAND_ROW(read_diagnostic_handling)
DD_COMMAND_ROW(write_diagnostic_handling)
DD_COMMAND_ROW(read_totalizer_units)
DD_COMMAND_ROW(write_totalizer_units)
DD_COMMAND_ROW(read_process_density)
DD_COMMAND_ROW(write_process_density)
DD_COMMAND_ROW(read_ep_trigger)
DD_COMMAND_ROW(write_ep_trigger)
