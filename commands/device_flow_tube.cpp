// Static data of the flow tube: its construction data, the special units, the setup data and the
// calibration number.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Read 128 returns seven variables plus a constant item of value 250, which sits between the
// flange material and the meter installation. That entry is built as a constant, not as a variable
// reference, and it has to stay at this wire position.
constexpr CommandRow flow_read_static_data_material{
    .number = 128,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"rmt_flow_flange_type"_t),
              var(u"rmt_flow_flange_material"_t), constant(250), var(u"rmt_flow_meter_installation"_t),
              var(u"liner_material"_t), var(u"electrode_type"_t), var(u"electrode_material"_t),
              var(u"flow_tube_tag"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 129 repeats the read layout, constant included, in both its request and its echo. A change
// to 128's layout therefore has to be made twice here. Codes 3 and 4 are not listed.
constexpr CommandRow flow_write_static_data_material{
    .number = 129,
    .operation = Write,
    .request = {var(u"rmt_flow_flange_type"_t), var(u"rmt_flow_flange_material"_t), constant(250),
                var(u"rmt_flow_meter_installation"_t), var(u"liner_material"_t), var(u"electrode_type"_t),
                var(u"electrode_material"_t), var(u"flow_tube_tag"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"rmt_flow_flange_type"_t),
              var(u"rmt_flow_flange_material"_t), constant(250), var(u"rmt_flow_meter_installation"_t),
              var(u"liner_material"_t), var(u"electrode_type"_t), var(u"electrode_material"_t),
              var(u"flow_tube_tag"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Read 130 returns five special-unit values, in the same order that write 133 sends them.
constexpr CommandRow read_static_data_special_units{
    .number = 130,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"special_base_vol_unit"_t),
              var(u"special_base_time_units"_t), var(u"special_unit_conv_number"_t),
              var(u"special_flow_rate_unit"_t), var(u"special_vol_unit"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Read 131 packs ten setup values into one reply, from the coil drive frequency to the signal
// processing limit. Their order in the list is their order on the wire.
constexpr CommandRow read_static_data_setup{
    .number = 131,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_drive_frequency"_t),
              var(u"pulse_scaling_units"_t), var(u"pulse_scaling"_t), var(u"pulse_width_value"_t),
              var(u"low_flow_cutoff"_t), var(u"flow_tube_size"_t), var(u"signal_processing_status"_t),
              var(u"signal_processing_samples"_t), var(u"signal_processing_percent"_t),
              var(u"signal_processing_limit"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Read 132 returns the calibration number alone, and only codes 0 and 6 are described.
constexpr CommandRow read_flow_tube_calibration_number{
    .number = 132,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"flow_tube_calibration_number"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Write 133 carries read 130's layout, although its number is not adjacent to 130. Among the rows
// in this file, it is the one that lists range codes 3 and 4.
constexpr CommandRow write_static_data_special_units{
    .number = 133,
    .operation = Write,
    .request = {var(u"special_base_vol_unit"_t), var(u"special_base_time_units"_t),
                var(u"special_unit_conv_number"_t), var(u"special_flow_rate_unit"_t), var(u"special_vol_unit"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"special_base_vol_unit"_t),
              var(u"special_base_time_units"_t), var(u"special_unit_conv_number"_t),
              var(u"special_flow_rate_unit"_t), var(u"special_vol_unit"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

}  // namespace dd::cmd::rows

// Each name must match a row in dd::cmd::rows above. The texts these rows use all come from
// response_texts.h.
DD_COMMAND_ROW(flow_read_static_data_material)
DD_COMMAND_ROW(flow_write_static_data_material)
DD_COMMAND_ROW(read_static_data_special_units)
DD_COMMAND_ROW(read_static_data_setup)
DD_COMMAND_ROW(read_flow_tube_calibration_number)
DD_COMMAND_ROW(write_static_data_special_units)
