// Manual meter verification set-up and outcome: the test limits and criteria, the continuous verification
// limit, the overall result, the test conditions and scope, and what a new signature covers.
#include "variables/frame.h"

namespace dd::var::rows {

// These labels are shared by the result and test condition variables below, so input and output
// lists show identical text. Their internal linkage lets other files define the same names.
constexpr Text kNotRun = u"|en|Not Run"_t;
constexpr Text kNoFlowFullPipe = u"|en|No Flow, Full Pipe"_t;
constexpr Text kFlowFullPipe = u"|en|Flow, Full Pipe"_t;
constexpr Text kEmptyPipe = u"|en|Empty Pipe"_t;

// Write-only and Local. It is one byte, where 0 covers both coils and electrodes and 1 or 2 picks
// one of them.
constexpr Variable fingerprint_select{
    .label = u"|en|Fingerprint Select"_t,
    .help = u""_t,
    .classes = {Local},
    .handling = Write,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Coils and Electrodes"_t}, {1, u"|en|Coils only"_t}, {2, u"|en|Electrodes only"_t}}},
};

// Read-only and one-byte unsigned, so it can report at most 255. The three writable limits below
// hold the values for each test condition.
constexpr Variable meter_verif_criteria{
    .label = u"|en|Test Criteria"_t,
    .help = u"|en|Set the test limits for the Z9K3i Calibration Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .constantUnit = u"%"_t,
    .type = {.code = Unsigned, .size = 1},
};

// The one-byte unsigned type allows 0 to 255. The 1 to 10% range appears only in the help text; no
// range is set in this definition.
constexpr Variable meter_verif_ep_lim{
    .label = u"|en|Empty Pipe Limit"_t,
    .help = u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with an empty pipe. "
            u"Acceptable limits are from 1 to 10%."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .constantUnit = u"%"_t,
    .type = {.code = Unsigned, .size = 1},
};

// Same shape as the empty pipe limit; there is one such limit for each test condition.
constexpr Variable meter_verif_flowing_lim{
    .label = u"|en|Flowing Limit"_t,
    .help = u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with a full pipe that "
            u"has flow. Acceptable limits are from 1 to 10%."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .constantUnit = u"%"_t,
    .type = {.code = Unsigned, .size = 1},
};

// Its help gives 3 to 10%, a higher floor than the 1 to 10% of the manual limits, with the same
// one-byte type.
constexpr Variable meter_verif_limit_cont{
    .label = u"|en|Continuous Verification Limit"_t,
    .help = u"|en|Set the test criteria for the Continuous Z9K3i Calibration Verification. Valid range is 3% to 10%."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .constantUnit = u"%"_t,
    .type = {.code = Unsigned, .size = 1},
};

constexpr Variable meter_verif_no_flow_lim{
    .label = u"|en|No Flow Limit"_t,
    .help = u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with a full pipe and "
            u"no flow. Acceptable limits are from 1 to 10%."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .constantUnit = u"%"_t,
    .type = {.code = Unsigned, .size = 1},
};

// Uses kNotRun for 0 but spells out Pass and Fail, whose text matches the other result lists.
constexpr Variable meter_verif_result{
    .label = u"|en|Overall Result"_t,
    .help = u"|en|Displays the results of the Z9K3i Calibration Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{0, kNotRun}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

// Write-only input with no entry 0, so a request names one of three conditions.
// meter_verif_test_cond_out adds 0, Not Run, to the same list.
constexpr Variable meter_verif_test_cond_in{
    .label = u"|en|Meter Verify Test Condition"_t,
    .help = u"|en|Displays the test parameters selected before the test was performed."_t,
    .classes = {Local},
    .handling = Write,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{1, kNoFlowFullPipe}, {2, kFlowFullPipe}, {3, kEmptyPipe}}},
};

constexpr Variable meter_verif_test_cond_out{
    .label = u"|en|Test Conditions"_t,
    .help = u"|en|Displays the test parameters after the test was performed."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, kNotRun}, {1, kNoFlowFullPipe}, {2, kFlowFullPipe}, {3, kEmptyPipe}}},
};

// Entry 0 covers sensor and transmitter together, while 1 and 2 narrow the test to one of them.
// Like the other Local inputs, it is write-only.
constexpr Variable meter_verif_test_scope{
    .label = u"|en|Meter Verify Test Scope"_t,
    .help = u"|en|Set the test parameters for the Z9K3i Calibration Verification test. Options are to verify the "
            u"entire flowmeter (All), the transmitter only, or the sensor only."_t,
    .classes = {Local},
    .handling = Write,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Sensor and Transmitter"_t}, {1, u"|en|Sensor only"_t},
                         {2, u"|en|Transmitter only"_t}}},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(fingerprint_select)
DD_VARIABLE_ROW(meter_verif_criteria)
DD_VARIABLE_ROW(meter_verif_ep_lim)
DD_VARIABLE_ROW(meter_verif_flowing_lim)
DD_VARIABLE_ROW(meter_verif_limit_cont)
DD_VARIABLE_ROW(meter_verif_no_flow_lim)
DD_VARIABLE_ROW(meter_verif_result)
DD_VARIABLE_ROW(meter_verif_test_cond_in)
DD_VARIABLE_ROW(meter_verif_test_cond_out)
DD_VARIABLE_ROW(meter_verif_test_scope)
