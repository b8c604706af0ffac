// Device variables read by their codes: four chosen device variables, and all four dynamic variables.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Each slot of command 33 has two references keyed by device_variable_code_1 through _4: one for
// the DIGITAL_UNITS member and one for DIGITAL_VALUE. All of them use ref::Cmn7_4, and the
// trailing numbers are passed on as written.
constexpr DeviceVariableReference slot1_units{
    u"device_variable_code_1"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1872, 53};
// Differs from slot1_units only in the member name and the first trailing number. Slots 2 to 4
// repeat this pattern with their own code variable.
constexpr DeviceVariableReference slot1_value{
    u"device_variable_code_1"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 1873, 53};
constexpr DeviceVariableReference slot2_units{
    u"device_variable_code_2"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1875, 53};
constexpr DeviceVariableReference slot2_value{
    u"device_variable_code_2"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 1876, 53};
constexpr DeviceVariableReference slot3_units{
    u"device_variable_code_3"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1878, 53};
constexpr DeviceVariableReference slot3_value{
    u"device_variable_code_3"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 1879, 53};
constexpr DeviceVariableReference slot4_units{
    u"device_variable_code_4"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 1881, 53};
constexpr DeviceVariableReference slot4_value{
    u"device_variable_code_4"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 1882, 53};

// The dynamic-variable references are keyed by primary_variable_code through
// quaternary_variable_code instead of the slot codes, so command 110 needs no request entries to
// pick its variables.
constexpr DeviceVariableReference all_pv_units{
    u"primary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 3146, 52};
// The units and value references of one dynamic variable share the first trailing number and
// differ in the second.
constexpr DeviceVariableReference all_pv_value{
    u"primary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 3146, 106};
constexpr DeviceVariableReference all_sv_units{
    u"secondary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 3147, 54};
constexpr DeviceVariableReference all_sv_value{
    u"secondary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 3147, 110};
constexpr DeviceVariableReference all_tv_units{
    u"tertiary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 3148, 53};
constexpr DeviceVariableReference all_tv_value{
    u"tertiary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 3148, 108};
constexpr DeviceVariableReference all_qv_units{
    u"quaternary_variable_code"_t, u"DIGITAL_UNITS"_t, ref::Cmn7_4, 3149, 55};
constexpr DeviceVariableReference all_qv_value{
    u"quaternary_variable_code"_t, u"DIGITAL_VALUE"_t, ref::Cmn7_4, 3149, 112};

// The request sends the four slot codes. For each slot, the reply repeats the code and then its
// units and value, in the order listed here. Code 8 is the only MiscWarning listed, and its text
// is update fail.
constexpr CommandRow read_device_variables{
    .number = 33,
    .operation = Read,
    .request = {infoIndex(u"device_variable_code_1"_t), infoIndex(u"device_variable_code_2"_t),
                infoIndex(u"device_variable_code_3"_t), infoIndex(u"device_variable_code_4"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t),
              infoIndex(u"device_variable_code_1"_t), evaluated(slot1_units), evaluated(slot1_value),
              infoIndex(u"device_variable_code_2"_t), evaluated(slot2_units), evaluated(slot2_value),
              infoIndex(u"device_variable_code_3"_t), evaluated(slot3_units), evaluated(slot3_value),
              infoIndex(u"device_variable_code_4"_t), evaluated(slot4_units), evaluated(slot4_value)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {8, MiscWarning, kUpdateFail},
              {16, ModeError, kAccessRestricted}},
};

// After the header, the reply has ten entries: units and then value for PV, SV, TV and QV, in that
// order.
constexpr CommandRow read_all_dynamic_variables{
    .number = 110,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t),
              evaluated(all_pv_units), evaluated(all_pv_value),
              evaluated(all_sv_units), evaluated(all_sv_value),
              evaluated(all_tv_units), evaluated(all_tv_value),
              evaluated(all_qv_units), evaluated(all_qv_value)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {8, MiscWarning, kUpdateFail},
              {16, ModeError, kAccessRestricted}},
};

}  // namespace dd::cmd::rows

// Command 33 is named before 110, matching number order.
DD_COMMAND_ROW(read_device_variables)
DD_COMMAND_ROW(read_all_dynamic_variables)
