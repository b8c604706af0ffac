// Diagnostic alert maps, continuous meter verification and electrode coating.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Command 221 sends no request data. Its reply carries the status and analog alert maps after
// response_code and device_status, and every reply in this file opens with those two. Only codes 0
// and 6 are listed for this read, so it has no data-entry or mode codes.
constexpr CommandRow read_diag_alerts{
    .number = 221,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"diag_status_alert"_t),
              var(u"diag_analog_alert"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Command 222 writes both alert maps in one request. The reply echoes the same two variables in
// the same order, so the host can compare what the device kept with what it sent. Code 2 is listed
// for an invalid selection and code 7 for write-protect mode.
constexpr CommandRow write_diag_status_alert{
    .number = 222,
    .operation = Write,
    .request = {var(u"diag_status_alert"_t), var(u"diag_analog_alert"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"diag_status_alert"_t),
              var(u"diag_analog_alert"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// Reads the continuous verification enable flag together with its limit. Command 224 writes the
// same pair.
constexpr CommandRow read_verif_cont_mode_enable{
    .number = 223,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_cont_enable"_t),
              var(u"meter_verif_limit_cont"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Command 224 follows the pattern of 222: the request and the reply carry the enable flag and its
// limit in the same order, and the code list has the same five entries as 222's.
constexpr CommandRow write_verif_cont_mode_enable{
    .number = 224,
    .operation = Write,
    .request = {var(u"meter_verif_cont_enable"_t), var(u"meter_verif_limit_cont"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_cont_enable"_t),
              var(u"meter_verif_limit_cont"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// The continuous reads from 225 to 229 each return a measured value followed by its limits. This
// one returns the coil resistance, then its low limit, then its high limit: three values after the
// two header fields.
constexpr CommandRow read_cont_coil_resist{
    .number = 225,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_resist_value_cont"_t),
              var(u"coil_resist_low_lim"_t), var(u"coil_resist_high_lim"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Same layout as 225, with a fourth value, coil_induct_dev_cont, after the high limit, so the
// reply has six entries.
constexpr CommandRow read_cont_coil_induct{
    .number = 226,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_induct_value_cont"_t),
              var(u"coil_induct_low_lim"_t), var(u"coil_induct_high_lim"_t), var(u"coil_induct_dev_cont"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Same layout as 225, for electrode resistance: the value, the low limit, then the high limit.
constexpr CommandRow read_cont_electrode_resist{
    .number = 227,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"elect_resist_value_cont"_t),
              var(u"elect_resist_low_lim"_t), var(u"elect_resist_high_lim"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Same layout as 226: the value, the low limit and the high limit, followed by a deviation entry.
constexpr CommandRow read_cont_int_flow_sim{
    .number = 228,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"int_sim_value_cont"_t),
              var(u"int_sim_low_lim"_t), var(u"int_sim_high_lim"_t), var(u"int_sim_deviation_cont"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// The analog output feedback reply puts the expected value, the actual value and the deviation
// before the two deviation limits, giving seven reply entries. Code that reads the limits has to
// skip the three values before them.
constexpr CommandRow read_cont_ao_feedback{
    .number = 229,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"ao_fb_cont_expected"_t),
              var(u"ao_fb_cont_actual"_t), var(u"ao_fb_cont_deviation"_t), var(u"ao_fb_cont_dev_low_lim"_t),
              var(u"ao_fb_cont_dev_high_lim"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Command 235 returns both coating levels, the current and maximum coating values, and the units
// variable. Command 236 writes only the two levels, and 237 sends nothing.
constexpr CommandRow read_electrode_coat_params{
    .number = 235,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"elect_coat_level_1"_t),
              var(u"elect_coat_level_2"_t), var(u"elect_coat_val"_t), var(u"elect_coat_max_val"_t),
              var(u"elect_coat_units"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Both levels go in one request, level 1 first. Code 65 is listed for level 1 being above level 2,
// which ties the two values together. Code 112 is classed as a DataEntryWarning rather than an
// error, the only warning among this file's rows, and its text refers to the empty pipe trigger
// level.
constexpr CommandRow write_electrode_coat_params{
    .number = 236,
    .operation = Write,
    .request = {var(u"elect_coat_level_1"_t), var(u"elect_coat_level_2"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"elect_coat_level_1"_t),
              var(u"elect_coat_level_2"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {65, DataEntryError, kElectrodeCoatingLevel1AboveLevel2},
              {112, DataEntryWarning, kElectrodeCoatingLevelAboveEmptyPipeTriggerLevel}},
};

// A write that sends no data.
constexpr CommandRow clear_electrode_coat_max_value{
    .number = 237,
    .operation = Write,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

}  // namespace dd::cmd::rows

// Each row defined in the namespace above is named here once, in ascending command number from 221
// to 237.
DD_COMMAND_ROW(read_diag_alerts)
DD_COMMAND_ROW(write_diag_status_alert)
DD_COMMAND_ROW(read_verif_cont_mode_enable)
DD_COMMAND_ROW(write_verif_cont_mode_enable)
DD_COMMAND_ROW(read_cont_coil_resist)
DD_COMMAND_ROW(read_cont_coil_induct)
DD_COMMAND_ROW(read_cont_electrode_resist)
DD_COMMAND_ROW(read_cont_int_flow_sim)
DD_COMMAND_ROW(read_cont_ao_feedback)
DD_COMMAND_ROW(read_electrode_coat_params)
DD_COMMAND_ROW(write_electrode_coat_params)
DD_COMMAND_ROW(clear_electrode_coat_max_value)
