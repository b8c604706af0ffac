// Pulse output mode, the local operator interface display, and discrete I/O channels 1 and 2.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Read 195 returns the pulse output mode alone.
constexpr CommandRow read_po_mode{
    .number = 195,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"po_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 196 echoes the mode. As in the rest of this file, code 5 is typed DataEntryError.
constexpr CommandRow write_po_mode{
    .number = 196,
    .operation = Write,
    .request = {var(u"po_mode"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"po_mode"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Four display settings come back in one reply, in this order: language, display lock, flow
// display and total display.
constexpr CommandRow read_loi_parameters{
    .number = 197,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loi_lang"_t), var(u"loi_display_lock"_t),
              var(u"loi_flow_display"_t), var(u"loi_tot_display"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// The request must send all four settings in the read reply's order, so changing one setting still
// transmits the other three. Range codes 3 and 4 are not listed.
constexpr CommandRow write_loi_parameters{
    .number = 198,
    .operation = Write,
    .request = {var(u"loi_lang"_t), var(u"loi_display_lock"_t), var(u"loi_flow_display"_t),
                var(u"loi_tot_display"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"loi_lang"_t), var(u"loi_display_lock"_t),
              var(u"loi_flow_display"_t), var(u"loi_tot_display"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Channel 1's control byte comes before its input and output options.
constexpr CommandRow read_dig_io_1_options{
    .number = 206,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"dio_ctrl_1"_t), var(u"dio_input_option_1"_t),
              var(u"dio_output_option_1"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 207 lists no code 5. Codes 17 and 31 both map to the same feature-not-available text,
// typed ModeError.
constexpr CommandRow write_dig_io_1_options{
    .number = 207,
    .operation = Write,
    .request = {var(u"dio_ctrl_1"_t), var(u"dio_input_option_1"_t), var(u"dio_output_option_1"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"dio_ctrl_1"_t), var(u"dio_input_option_1"_t),
              var(u"dio_output_option_1"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {17, ModeError, kFeatureNotAvailable},
              {31, ModeError, kFeatureNotAvailable}},
};

// Read 208 uses channel 1's layout with the _2 variables.
constexpr CommandRow read_dig_io_2_options{
    .number = 208,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"dio_ctrl_2"_t), var(u"dio_input_option_2"_t),
              var(u"dio_output_option_2"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 209's codes are the same as write 207's, and its request matches read 208's reply after
// the status bytes.
constexpr CommandRow write_dig_io_2_options{
    .number = 209,
    .operation = Write,
    .request = {var(u"dio_ctrl_2"_t), var(u"dio_input_option_2"_t), var(u"dio_output_option_2"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"dio_ctrl_2"_t), var(u"dio_input_option_2"_t),
              var(u"dio_output_option_2"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {17, ModeError, kFeatureNotAvailable},
              {31, ModeError, kFeatureNotAvailable}},
};

}  // namespace dd::cmd::rows

// Each line defines dd::ComputeCmdAttrs_<name> for the row of that name in dd::cmd::rows.
DD_COMMAND_ROW(read_po_mode)
DD_COMMAND_ROW(write_po_mode)
DD_COMMAND_ROW(read_loi_parameters)
DD_COMMAND_ROW(write_loi_parameters)
DD_COMMAND_ROW(read_dig_io_1_options)
DD_COMMAND_ROW(write_dig_io_1_options)
DD_COMMAND_ROW(read_dig_io_2_options)
DD_COMMAND_ROW(write_dig_io_2_options)
