// Meter verification run and results, analog output verification, sensor signature and the pass
// limits of the verification.
#include "commands/device_response_texts.h"
#include "commands/frame.h"

namespace dd::cmd::rows {

// Command 192 is a Write that sends meter_verif_test_scope and meter_verif_test_cond_in and echoes
// both. Here code 5 is typed MiscError, while commands 203 and 205 type it DataEntryError. Code 6
// in this file always uses kTransmitterSpecificError, whose text has only an English segment.
constexpr CommandRow start_flowmeter_verif{
    .number = 192,
    .operation = Write,
    .request = {var(u"meter_verif_test_scope"_t), var(u"meter_verif_test_cond_in"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_test_scope"_t),
              var(u"meter_verif_test_cond_in"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, MiscError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {16, ModeError, kAccessRestricted}},
};

// meter_verif_test_cond_out and meter_verif_criteria come first, then meter_verif_result, then
// coil_resist_result, coil_induct_result, elect_resist_result, int_sim_result and ao_fb_result.
// This read, like the reads 194, 199, 204, 210 and 212, offers only codes 0 and 6.
constexpr CommandRow read_verif_test_results{
    .number = 193,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_test_cond_out"_t),
              var(u"meter_verif_criteria"_t), var(u"meter_verif_result"_t), var(u"coil_resist_result"_t),
              var(u"coil_induct_result"_t), var(u"elect_resist_result"_t), var(u"int_sim_result"_t),
              var(u"ao_fb_result"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// A single ao_fb_units entry comes before the five values ao_fb_tst_value_0 to ao_fb_tst_value_4.
constexpr CommandRow read_analog_fb_test_values{
    .number = 194,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"ao_fb_units"_t),
              var(u"ao_fb_tst_value_0"_t), var(u"ao_fb_tst_value_1"_t), var(u"ao_fb_tst_value_2"_t),
              var(u"ao_fb_tst_value_3"_t), var(u"ao_fb_tst_value_4"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// The three fingerprint fields follow the same order as the coil_resist, coil_induct and
// elect_resist results in command 193.
constexpr CommandRow read_fingerprint_values{
    .number = 199,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_resist_fingerprint"_t),
              var(u"coil_induct_fingerprint"_t), var(u"elect_resist_fingerprint"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Command 201 sends no request and returns only the status fields. Besides success and code 6, it
// can report write protect mode through code 7.
constexpr CommandRow recall_fingerprint_values{
    .number = 201,
    .operation = Command,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode}},
};

// fingerprint_select is sent and echoed. Code 2 covers a bad selection and code 7 covers write
// protect mode.
constexpr CommandRow refingerprint_flowtube{
    .number = 203,
    .operation = Write,
    .request = {var(u"fingerprint_select"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"fingerprint_select"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted}},
};

// The three limits are read in the order in which command 205 writes and echoes them:
// meter_verif_no_flow_lim, meter_verif_flowing_lim, then meter_verif_ep_lim.
constexpr CommandRow read_verif_criteria{
    .number = 204,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_no_flow_lim"_t),
              var(u"meter_verif_flowing_lim"_t), var(u"meter_verif_ep_lim"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// Writing the limits can answer 3 or 4 when a value is too high or too low, and 17, a ModeError.
// The reply echoes all three limits in request order.
constexpr CommandRow write_verif_criteria{
    .number = 205,
    .operation = Write,
    .request = {var(u"meter_verif_no_flow_lim"_t), var(u"meter_verif_flowing_lim"_t), var(u"meter_verif_ep_lim"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"meter_verif_no_flow_lim"_t),
              var(u"meter_verif_flowing_lim"_t), var(u"meter_verif_ep_lim"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {3, DataEntryError, kValueWasTooHigh},
              {4, DataEntryError, kValueWasTooLow},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kTransmitterSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {17, ModeError, kFeatureNotAvailable}},
};

// int_sim_value and int_sim_ref_value follow int_sim_value_units, and int_flow_sim_dev_value
// follows int_flow_sim_dev_units.
constexpr CommandRow read_verification_test_data{
    .number = 210,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"int_sim_value_units"_t),
              var(u"int_sim_value"_t), var(u"int_sim_ref_value"_t), var(u"int_flow_sim_dev_units"_t),
              var(u"int_flow_sim_dev_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

// A write that sends no data.
constexpr CommandRow start_analog_fdback_test{
    .number = 211,
    .operation = Write,
    .reply = {var(u"response_code"_t), var(u"device_status"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError},
              {16, ModeError, kAccessRestricted}},
};

// A units field comes before each coil and electrode value, and coil_induct_deviation has its own
// units field.
constexpr CommandRow read_verification_test_tube_data{
    .number = 212,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"coil_induct_units"_t),
              var(u"coil_induct_value"_t), var(u"coil_induct_deviation_units"_t), var(u"coil_induct_deviation"_t),
              var(u"coil_resist_units"_t), var(u"coil_resist_value"_t), var(u"elect_resist_units"_t),
              var(u"elect_resist_value"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kTransmitterSpecificError}},
};

}  // namespace dd::cmd::rows

// All eleven rows are passed to DD_COMMAND_ROW in the order they are defined.
DD_COMMAND_ROW(start_flowmeter_verif)
DD_COMMAND_ROW(read_verif_test_results)
DD_COMMAND_ROW(read_analog_fb_test_values)
DD_COMMAND_ROW(read_fingerprint_values)
DD_COMMAND_ROW(recall_fingerprint_values)
DD_COMMAND_ROW(refingerprint_flowtube)
DD_COMMAND_ROW(read_verif_criteria)
DD_COMMAND_ROW(write_verif_criteria)
DD_COMMAND_ROW(read_verification_test_data)
DD_COMMAND_ROW(start_analog_fdback_test)
DD_COMMAND_ROW(read_verification_test_tube_data)
