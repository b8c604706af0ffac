// Manual meter verification of the flowtube coils: signatures, measured values, the signature deviation,
// the two coil test results and their unit variables.
#include "variables/frame.h"

namespace dd::var::rows {

constexpr Variable coil_induct_deviation{
    .label = u"|en|Sensor Deviation"_t,
    .help = u"|en|Deviation in the flowtube sensor signature measured during the Z9K3i Calibration Verification "
            u"Test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.2f"_t},
};

// Unlike every other variable in this file, it is in Class0 rather than Device. Its one entry is
// borrowed as code 57 from units_code, the same pair int_flow_sim_dev_units uses.
constexpr Variable coil_induct_deviation_units{
    .label = u"|en|Inductance Deviation Units"_t,
    .classes = {Class0},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(57, u"units_code"_t)}},
};

// Signature values come in pairs: this one is the signature itself and coil_induct_value is the
// reading from the test. Both use 7.1f, so they line up.
constexpr Variable coil_induct_fingerprint{
    .label = u"|en|Coil Signature"_t,
    .help = u"|en|Displays the value of the sensor coil signature."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// Uses the same Not Run, Pass, Fail enumeration as the other results; only the help differs. Apart
// from its first line, that help matches coil_resist_result.
constexpr Variable coil_induct_result{
    .label = u"|en|Result"_t,
    .help = u"|en|If the Sensor Calibration test fails, follow these steps to correct the isssue:\r\n\r\n"
            u"1. Perform the Resistance and Inductance tests outlined in the product manual and verify that the "
            u"sensor is healthy.\r\n\r\n"
            u"2. Remove the meter from service and send it back for recalibration."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

// The only unit variable in this file that lists its entry in place instead of borrowing it. It is
// one byte, and only the value 245 has a label.
constexpr Variable coil_induct_units{
    .label = u"|en|Coil Inductance Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{245, u"|en|mH"_t}}},
};

constexpr Variable coil_induct_value{
    .label = u"|en|Measured Coil Signature"_t,
    .help = u"|en|Displays the value of the sensor signature measured during the Z9K3i Calibration Verification "
            u"Test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// Resistance follows the same pairing, with coil_resist_value as the test reading and
// coil_resist_units as the unit of both.
constexpr Variable coil_resist_fingerprint{
    .label = u"|en|Coil Resistance"_t,
    .help = u"|en|Displays the value of the sensor coil resistance signature."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// The recovery steps in this help repeat those of coil_induct_result word for word, so any change
// to them should be made in both.
constexpr Variable coil_resist_result{
    .label = u"|en|Coil Circuit Test"_t,
    .help = u"|en|If the Coil Circuit test fails, follow these steps to correct the isssue:\r\n\r\n"
            u"1. Perform the Resistance and Inductance tests outlined in the product manual and verify that the "
            u"sensor is healthy.\r\n\r\n"
            u"2. Remove the meter from service and send it back for recalibration."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

// Borrows code 37 from units_code.
constexpr Variable coil_resist_units{
    .label = u"|en|Coil Resistance Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(37, u"units_code"_t)}},
};

constexpr Variable coil_resist_value{
    .label = u"|en|Measured Coil Resistance"_t,
    .help = u"|en|Displays the value of the sensor coil resistance signature measured during the Z9K3i Calibration "
            u"Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

}  // namespace dd::var::rows

// One row per variable, in the alphabetical order of the definitions above.
DD_VARIABLE_ROW(coil_induct_deviation)
DD_VARIABLE_ROW(coil_induct_deviation_units)
DD_VARIABLE_ROW(coil_induct_fingerprint)
DD_VARIABLE_ROW(coil_induct_result)
DD_VARIABLE_ROW(coil_induct_units)
DD_VARIABLE_ROW(coil_induct_value)
DD_VARIABLE_ROW(coil_resist_fingerprint)
DD_VARIABLE_ROW(coil_resist_result)
DD_VARIABLE_ROW(coil_resist_units)
DD_VARIABLE_ROW(coil_resist_value)
