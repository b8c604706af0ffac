// Manual meter verification of the electrodes and of the transmitter through its internal flow simulator:
// signature, measured values, deviations, test results and their unit variables.
#include "variables/frame.h"

namespace dd::var::rows {

// The signature and measured value follow the same 7.1f pairing as the coil variables, with
// elect_resist_units as the unit for both.
constexpr Variable elect_resist_fingerprint{
    .label = u"|en|Electrode Resistance"_t,
    .help = u"|en|Displays the value of the sensor electrode resistance signature."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// The longest help in these files, with CR LF pairs separating its sections. The enumeration is
// the shared Not Run, Pass, Fail list.
constexpr Variable elect_resist_result{
    .label = u"|en|Electrode Circuit Test"_t,
    .help = u"|en|Description:\r\n"
            u"During the electrode resistance verification test the deviation between the electrode resistance "
            u"signature and measured electrode resistance value has exceeded the specified verification limit. "
            u"There may be no electrode resistance signature for comparison, moisture in the terminal block, "
            u"coating, or shorted electrodes.\r\n\r\n"
            u"Recommended Actions:\r\n"
            u"1. Verify that the elecrode resistance signature has been taken with the current process fluid.\r\n"
            u"2. Perform the resistance and inductance tests outline in the product manual to determine the cause "
            u"of the failure and take the recommended actions.\r\n"
            u"3. If the problem persists, replace the sensor.\r\n\r\n"
            u"To turn off the electrode verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

// Borrows code 163 from units_code, a different code from the coil resistance units, which borrow
// 37.
constexpr Variable elect_resist_units{
    .label = u"|en|Electrode Resistance Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(163, u"units_code"_t)}},
};

// Paired with elect_resist_fingerprint and using the same format, so the two values line up in a
// display.
constexpr Variable elect_resist_value{
    .label = u"|en|Measured Electrode Resistance"_t,
    .help = u"|en|Displays the value of the sensor electrode resistance signature measured during the Z9K3i "
            u"Calibration Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// Unlike the others in this file, it sets no handling, so it takes whatever default Variable
// gives. It is in the Input class and borrows code 57, like coil_induct_deviation_units.
constexpr Variable int_flow_sim_dev_units{
    .label = u"|en|Internal Flow Simulator Deviation Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(57, u"units_code"_t)}},
};

// Uses .2f with no minimum width, so 1.234 shows as "1.23" and -0.5 as "-0.50". Its unit comes
// from int_flow_sim_dev_units.
constexpr Variable int_flow_sim_dev_value{
    .label = u"|en|Transmitter Deviation"_t,
    .help = u"|en|Deviation seen during the Internal Flow Simulator Test."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Simulated and actual velocity both use 5.2f, so they line up with two decimals: 3.1 shows as "
// 3.10".
constexpr Variable int_sim_ref_value{
    .label = u"|en|Simulated Velocity"_t,
    .help = u"|en|Displays the flow velocity simulated during the transmitter calibration verification portion of "
            u"the Z9K3i Calibration Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.2f"_t},
};

// Same Not Run, Pass, Fail list as the other results. Its help gives four recovery steps separated
// by blank lines.
constexpr Variable int_sim_result{
    .label = u"|en|Result"_t,
    .help = u"|en|If the Transmitter Calibration Verification test fails, follow these steps to correct the "
            u"issue:\r\n\r\n"
            u"1. Run the Z9K3i test with no flow in the pipe.\r\n\r\n"
            u"2. Check the transmitter calibration with an external device such as the Z9K3D Calibration "
            u"Standard.\r\n\r\n"
            u"3. Perform a Digital Trim if necessary (note that this requires the use of the Z9K3D Calibration "
            u"Standard).\r\n\r\n"
            u"4. Replace the electronics."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

// The velocity the transmitter read, shown alongside int_sim_ref_value in the same format.
constexpr Variable int_sim_value{
    .label = u"|en|Actual Velocity"_t,
    .help = u"|en|Displays the flow velocity measured by the transmitter during the transmitter calibration "
            u"verification portion of the Z9K3i Calibration Verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.2f"_t},
};

// Borrows code 20 from units_code. Neither simulator velocity variable sets a constantUnit.
constexpr Variable int_sim_value_units{
    .label = u"|en|Flow Sim Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(20, u"units_code"_t)}},
};

}  // namespace dd::var::rows

// One row per variable, in alphabetical order, matching the definitions.
DD_VARIABLE_ROW(elect_resist_fingerprint)
DD_VARIABLE_ROW(elect_resist_result)
DD_VARIABLE_ROW(elect_resist_units)
DD_VARIABLE_ROW(elect_resist_value)
DD_VARIABLE_ROW(int_flow_sim_dev_units)
DD_VARIABLE_ROW(int_flow_sim_dev_value)
DD_VARIABLE_ROW(int_sim_ref_value)
DD_VARIABLE_ROW(int_sim_result)
DD_VARIABLE_ROW(int_sim_value)
DD_VARIABLE_ROW(int_sim_value_units)
