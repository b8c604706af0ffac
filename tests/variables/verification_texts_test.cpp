// The texts of the meter verification variables, letter for letter: labels, helps (written, empty or
// not written) and the description and help of every entry.

#include "tests/variables/texts.h"

namespace {

using ddtest::Texts;

// Every text as written: the label, the help (or none), and each entry's description and help, the
// borrowed ones as the package's own units_code describes them.
class VerificationTexts : public ddtest::TextsFixture {};

// Looks up each variable named below through the fixture and compares its label, its help and each
// entry's description and help with the strings given here. The strings are exact, the language
// prefix and the \r\n breaks of the long helps included.
TEST_F(VerificationTexts, EveryVerificationVariableTextAsWritten) {
    // ASSERT_EQ ends the test as soon as compute does not return S_OK, so no case is checked
    // against a host that could not compute units_code. The class comment ties the texts of the
    // borrowed entries to units_code.
    ASSERT_EQ(host().compute("units_code", DDItemKind_Variable), S_OK);
    // dio_ctrl_1 is named in no case below; this step only has to return S_OK for the test to go
    // on.
    ASSERT_EQ(host().compute("dio_ctrl_1", DDItemKind_Variable), S_OK);
    // Each case is a variable name, its label, its help and its entries. Help has three states:
    // std::nullopt where none is written (coil_induct_high_lim), u"" where it is written empty
    // (int_sim_high_lim, fingerprint_select), and the text otherwise. Entries are {value,
    // description, help}, with u"" for an entry without help and {} where the case lists none.
    // Similar cases stay distinct: meter_verif_test_cond_in lists values 1 to 3, while
    // meter_verif_test_cond_out and meter_verif_condition also list 0, Not Run.
    const Texts cases[] = {
        {"ao_fb_cont_expected", u"|en|Expected mA Value", u"|en|Displays the value output by the transmitter.", {}},
        {"ao_fb_cont_actual", u"|en|Actual mA Value", u"|en|Displays the actual output of the transmitter.", {}},
        {"ao_fb_cont_deviation", u"|en|mA Deviation", u"|en|Displays the deviation of the analog output.", {}},
        {"ao_fb_cont_dev_low_lim", u"|en|mA Low Limit", u"|en|Low limit for the continuous analog output test.", {}},
        {"ao_fb_cont_dev_high_lim", u"|en|mA High Limit", u"|en|High limit for the continuous analog output test.", {}},
        {"coil_induct_dev_cont",
         u"|en|Coil Signature Deviation",
         u"|en|Deviation in the flowtube sensor signature measured during the Z9K3i Calibration Verification Test.",
         {}},
        {"coil_induct_high_lim", u"|en|Tube Cal Hi Lim", std::nullopt, {}},
        {"coil_induct_low_lim", u"|en|Tube Cal Low Lim", std::nullopt, {}},
        {"coil_induct_value_cont",
         u"|en|Coil Signature",
         u"|en|Displays the value of the flowtube sensor signature measured continuously in the background.",
         {}},
        {"coil_resist_high_lim", u"|en|Coil Resist Hi Lim", std::nullopt, {}},
        {"coil_resist_low_lim", u"|en|Coil Resist Lo Lim", std::nullopt, {}},
        {"coil_resist_value_cont",
         u"|en|Coil Resistance",
         u"|en|Displays the value of the flowtube sensor coil resistance measured continuously in the background.",
         {}},
        {"elect_resist_high_lim", u"|en|Electrode Resistance Hi Lim", std::nullopt, {}},
        {"elect_resist_low_lim", u"|en|Electrode Resistance Low Lim", std::nullopt, {}},
        {"elect_resist_value_cont",
         u"|en|Electrode Resistance",
         u"|en|Displays the value of the flowtube sensor electrode resistance signature measured continuously in the "
         u"background.",
         {}},
        {"int_sim_deviation_cont",
         u"|en|Velocity Deviation",
         u"|en|Deviation seen during the continuous Internal Flow Simulator Test.",
         {}},
        {"int_sim_high_lim", u"|en|Flow Sim Hi Lim", u"", {}},
        {"int_sim_low_lim", u"|en|Flow Sim Low Lim", u"", {}},
        {"int_sim_value_cont", u"|en|Actual Velocity", std::nullopt, {}},
        {"meter_verif_condition",
         u"|en|Test Conditions",
         u"|en|Displays the test parameters after the test was performed.",
         {{0, u"|en|Not Run", u""},
          {1, u"|en|No Flow, Full Pipe", u""},
          {2, u"|en|Flow, Full Pipe", u""},
          {3, u"|en|Empty Pipe", u""}}},
        {"meter_verif_cont_enable",
         u"|en|Enable Continuous Verification",
         u"|en|Enable Continuous Flowmeter Verification",
         {{256, u"|en|Coils", u"|en|Enable the coil resistance and coil signature tests."},
          {512, u"|en|Electrodes", u"|en|Enable the electrode resistance test."},
          {1024, u"|en|Transmitter", u"|en|Enable the internal flow simulation test."},
          {2048, u"|en|Analog Output", u"|en|Enable the analog output feedback test."}}},
        {"ao_fb_result",
         u"|en|4-20 mA Verify Result",
         u"|en|Reports the results of the analog loop verification test.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"ao_fb_tst_value_0", u"|en|4 mA Measurement", u"|en|Displays the value measured during the 4 mA test.", {}},
        {"ao_fb_tst_value_1", u"|en|12 mA Measurement", u"|en|Displays the value measured during the 12 mA test.", {}},
        {"ao_fb_tst_value_2", u"|en|20 mA Measurement", u"|en|Displays the value measured during the 20 mA test.", {}},
        {"ao_fb_tst_value_3",
         u"|en|Lo Alarm Measurement",
         u"|en|Displays the value measured during the Low Alarm test.",
         {}},
        {"ao_fb_tst_value_4",
         u"|en|Hi Alarm Measurement",
         u"|en|Displays the value measured during the High Alarm test.",
         {}},
        {"ao_fb_units", u"|en|Feedback Result Units", std::nullopt, {{39, u"mA|kt|.b.mA.e.", u""}}},
        {"auto_trim_resistance",
         u"|en|Trim Resistance",
         u"|en|Trim Resistance",
         {{0, u"|en|No", u""}, {1, u"|en|Yes", u""}}},
        {"auto_trim_value", u"|en|Flow Rate", std::nullopt, {}},
        {"coil_induct_deviation",
         u"|en|Sensor Deviation",
         u"|en|Deviation in the flowtube sensor signature measured during the Z9K3i Calibration Verification Test.",
         {}},
        {"coil_induct_deviation_units", u"|en|Inductance Deviation Units", std::nullopt, {{57, u"%|kt|%", u""}}},
        {"coil_induct_fingerprint", u"|en|Coil Signature", u"|en|Displays the value of the sensor coil signature.", {}},
        {"coil_induct_result",
         u"|en|Result",
         u"|en|If the Sensor Calibration test fails, follow these steps to correct the isssue:\r\n\r\n1. Perform the "
         u"Resistance and Inductance tests outlined in the product manual and verify that the sensor is "
         u"healthy.\r\n\r\n2. Remove the meter from service and send it back for recalibration.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"coil_induct_units", u"|en|Coil Inductance Units", std::nullopt, {{245, u"|en|mH", u""}}},
        {"coil_induct_value",
         u"|en|Measured Coil Signature",
         u"|en|Displays the value of the sensor signature measured during the Z9K3i Calibration Verification Test.",
         {}},
        {"coil_resist_fingerprint",
         u"|en|Coil Resistance",
         u"|en|Displays the value of the sensor coil resistance signature.",
         {}},
        {"coil_resist_result",
         u"|en|Coil Circuit Test",
         u"|en|If the Coil Circuit test fails, follow these steps to correct the isssue:\r\n\r\n1. Perform the "
         u"Resistance and Inductance tests outlined in the product manual and verify that the sensor is "
         u"healthy.\r\n\r\n2. Remove the meter from service and send it back for recalibration.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"coil_resist_units", u"|en|Coil Resistance Units", std::nullopt, {{37, u"ohm|de|Ohm|kt|.b.ohm.e.", u""}}},
        {"coil_resist_value",
         u"|en|Measured Coil Resistance",
         u"|en|Displays the value of the sensor coil resistance signature measured during the Z9K3i Calibration "
         u"Verification test.",
         {}},
        {"elect_resist_fingerprint",
         u"|en|Electrode Resistance",
         u"|en|Displays the value of the sensor electrode resistance signature.",
         {}},
        {"elect_resist_result",
         u"|en|Electrode Circuit Test",
         u"|en|Description:\r\nDuring the electrode resistance verification test the deviation between the electrode "
         u"resistance signature and measured electrode resistance value has exceeded the specified verification limit. "
         u"There may be no electrode resistance signature for comparison, moisture in the terminal block, coating, or "
         u"shorted electrodes.\r\n\r\nRecommended Actions:\r\n1. Verify that the elecrode resistance signature has "
         u"been taken with the current process fluid.\r\n2. Perform the resistance and inductance tests outline in the "
         u"product manual to determine the cause of the failure and take the recommended actions.\r\n3. If the problem "
         u"persists, replace the sensor.\r\n\r\nTo turn off the electrode verification diagnostic, go to the 'Z9K3i' "
         u"tab in 'Manual Setup'.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"elect_resist_units", u"|en|Electrode Resistance Units", std::nullopt, {{163, u"kO|kt|.b.kO.e.", u""}}},
        {"elect_resist_value",
         u"|en|Measured Electrode Resistance",
         u"|en|Displays the value of the sensor electrode resistance signature measured during the Z9K3i Calibration "
         u"Verification test.",
         {}},
        {"int_flow_sim_dev_units",
         u"|en|Internal Flow Simulator Deviation Units",
         std::nullopt,
         {{57, u"%|kt|%", u""}}},
        {"int_flow_sim_dev_value",
         u"|en|Transmitter Deviation",
         u"|en|Deviation seen during the Internal Flow Simulator Test.",
         {}},
        {"int_sim_ref_value",
         u"|en|Simulated Velocity",
         u"|en|Displays the flow velocity simulated during the transmitter calibration verification portion of the "
         u"Z9K3i Calibration Verification test.",
         {}},
        {"int_sim_result",
         u"|en|Result",
         u"|en|If the Transmitter Calibration Verification test fails, follow these steps to correct the "
         u"issue:\r\n\r\n1. Run the Z9K3i test with no flow in the pipe.\r\n\r\n2. Check the transmitter calibration "
         u"with an external device such as the Z9K3D Calibration Standard.\r\n\r\n3. Perform a Digital Trim if "
         u"necessary (note that this requires the use of the Z9K3D Calibration Standard).\r\n\r\n4. Replace the "
         u"electronics.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"int_sim_value",
         u"|en|Actual Velocity",
         u"|en|Displays the flow velocity measured by the transmitter during the transmitter calibration verification "
         u"portion of the Z9K3i Calibration Verification test.",
         {}},
        {"int_sim_value_units", u"|en|Flow Sim Units", std::nullopt, {{20, u"ft/s|de|ft/s|kt|.b.ft/s.e.", u""}}},
        {"fingerprint_select",
         u"|en|Fingerprint Select",
         u"",
         {{0, u"|en|Coils and Electrodes", u""}, {1, u"|en|Coils only", u""}, {2, u"|en|Electrodes only", u""}}},
        {"meter_verif_criteria",
         u"|en|Test Criteria",
         u"|en|Set the test limits for the Z9K3i Calibration Verification test.",
         {}},
        {"meter_verif_ep_lim",
         u"|en|Empty Pipe Limit",
         u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with an empty pipe. "
         u"Acceptable limits are from 1 to 10%.",
         {}},
        {"meter_verif_flowing_lim",
         u"|en|Flowing Limit",
         u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with a full pipe that has "
         u"flow. Acceptable limits are from 1 to 10%.",
         {}},
        {"meter_verif_limit_cont",
         u"|en|Continuous Verification Limit",
         u"|en|Set the test criteria for the Continuous Z9K3i Calibration Verification. Valid range is 3% to 10%.",
         {}},
        {"meter_verif_no_flow_lim",
         u"|en|No Flow Limit",
         u"|en|Set the test criteria for performing the Z9K3i Calibration Verification test with a full pipe and no "
         u"flow. Acceptable limits are from 1 to 10%.",
         {}},
        {"meter_verif_result",
         u"|en|Overall Result",
         u"|en|Displays the results of the Z9K3i Calibration Verification test.",
         {{0, u"|en|Not Run", u""}, {1, u"|en|Pass", u""}, {2, u"|en|Fail", u""}}},
        {"meter_verif_test_cond_in",
         u"|en|Meter Verify Test Condition",
         u"|en|Displays the test parameters selected before the test was performed.",
         {{1, u"|en|No Flow, Full Pipe", u""}, {2, u"|en|Flow, Full Pipe", u""}, {3, u"|en|Empty Pipe", u""}}},
        {"meter_verif_test_cond_out",
         u"|en|Test Conditions",
         u"|en|Displays the test parameters after the test was performed.",
         {{0, u"|en|Not Run", u""},
          {1, u"|en|No Flow, Full Pipe", u""},
          {2, u"|en|Flow, Full Pipe", u""},
          {3, u"|en|Empty Pipe", u""}}},
        {"meter_verif_test_scope",
         u"|en|Meter Verify Test Scope",
         u"|en|Set the test parameters for the Z9K3i Calibration Verification test. Options are to verify the entire "
         u"flowmeter (All), the transmitter only, or the sensor only.",
         {{0, u"|en|Sensor and Transmitter", u""}, {1, u"|en|Sensor only", u""}, {2, u"|en|Transmitter only", u""}}},
    };
    // This counts cases, not entries, and is checked at compile time: adding or dropping a case
    // without changing 60 stops the build.
    static_assert(std::size(cases) == 60);
    // All the cases go to the fixture's check in one call, after both compute calls above have
    // returned S_OK.
    expectTexts(cases);
}

}  // namespace
