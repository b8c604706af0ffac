// The texts of the status and diagnostics variables, letter for letter: labels, helps (line breaks,
// trailing blanks and the degree sign included) and the description and help of every entry.

#include "tests/variables/texts.h"

namespace {

using ddtest::Texts;

// Every text as written: the label, the help (or none), and each entry's description and help, the
// borrowed ones as the package's own units_code describes them.
class DiagnosticTexts : public ddtest::TextsFixture {};

// Runs in two stages. It first asks the host to compute units_code and dio_ctrl_1, and then builds
// one table of expected texts for 27 variables and passes it whole to the fixture's expectTexts.
// Each case lists a variable name, its label, its help and its entries in the order written, so
// any change to a visible text must be made to the matching string here. That includes a language
// marker, a "\r\n" pair or a trailing blank, such as the one after "Limit 1. " in
// diag_analog_alert_local.
TEST_F(DiagnosticTexts, EveryDiagnosticVariableTextAsWritten) {
    // ASSERT_EQ ends the test at the first failing step. If units_code cannot be computed as a
    // variable, or returns anything but S_OK, the test stops and no text in the table is compared.
    // Both compute calls run before the table is built, so every expectation below is checked
    // against a host that has already computed both items.
    ASSERT_EQ(host().compute("units_code", DDItemKind_Variable), S_OK);
    // dio_ctrl_1 is computed and asserted in the same way as units_code. The helps of
    // dio_input_option_1_local_ex and dio_output_option_1_local name a Discrete I/O Control that
    // must be set to Input or to Output.
    ASSERT_EQ(host().compute("dio_ctrl_1", DDItemKind_Variable), S_OK);
    // Each Texts is {name, label, help, entries}, and each entry is {value, description, help}. A
    // help of std::nullopt means the variable is expected to have no help at all, which differs
    // from an empty u"". For example, diag_select_option has the empty label u"" and no help,
    // while most entries carry the help u"". Unit entries such as 36 in ep_level_units start with
    // a unit name and then "|kt|" and other markers, with no leading "|en|". Non-ASCII characters
    // such as the degree sign in temperature_units sit inside u"" literals, so the source must be
    // read in its own encoding for them to match.
    const Texts cases[] = {
        {"empty_pipe_mode",
         u"|en|Empty Pipe Mode",
         u"|en|Empty Pipe- This function will force the output to 4mA when an empty pipe condition exists. To enable "
         u"this function, set to On.",
         {{0, u"|en|Off", u""}, {1, u"|en|On", u""}}},
        {"ep_level_units",
         u"|en|EP Level Units",
         std::nullopt,
         {{36, u"mV|kt|.b.mV.e.", u""}, {251, u"None|fr|N?ant|de|Kein|kt|nasi", u""}}},
        {"ep_set_level_value",
         u"|en|Trigger Level",
         u"|en|The Empty Pipe Trigger Level represents the level that the empty pipe diagnostic is activated. The "
         u"Empty Pipe Value is compared to the Empty Pipe Trigger Level to determine if an Empty Pipe condition "
         u"exists. If the Empty Pipe Value is larger than the Empty Pipe Trigger Level, then the pipe is considered "
         u"empty and the flow rate is set to zero.",
         {}},
        {"ep_trigger_counts",
         u"|en|Counts",
         u"|en|The Empty Pipe Counts is the number of consecutive Empty Pipe Value readings above the Empty Pipe "
         u"Trigger Level required to set the Empty Pipe diagnostic. The count range is 5-50, with factory default set "
         u"at 5.\r\nBefore modifying this parameter, verify that the Empty Pipe Trigger Level is greater than the "
         u"Empty Pipe Value seen with a full pipe condition.\r\nIncreasing the Empty Pipe Counts can help eliminate "
         u"the reporting of false empty pipe conditions. The default value of 5 samples (sample rate = 1.5 seconds) "
         u"should be adequate in most cases.",
         {}},
        {"ep_value",
         u"|en|Empty Pipe Value",
         u"|en|The Empty Pipe Value represents the level of the empty pipe signal. This unitless value is compared to "
         u"the Empty Pipe Trigger Level to determine if an Empty Pipe condition exists. If the Empty Pipe Value is "
         u"larger than the Empty Pipe Trigger Level, then the pipe is considered empty and the flow value is set to "
         u"zero.\r\n",
         {}},
        {"Line_noise_units", u"|en|Noise Units", std::nullopt, {{36, u"mV|kt|.b.mV.e.", u""}}},
        {"line_noise_value",
         u"|en|Line Noise",
         u"|en|Line Noise - 60Hz or 50Hz line noise level seen on the electrodes.",
         {}},
        {"operate_mode",
         u"|en|Operating Mode",
         u"|en|Operating Mode- Select between normal mode (Signal Processing OFF) or filter mode (Signal Processing "
         u"ON). Filter mode will set Signal Processing parameters to nominal values.",
         {{0, u"|en|Normal Mode", u""}, {1, u"|en|Filter Mode", u""}}},
        {"signal_power_units",
         u"|en|Power Units",
         std::nullopt,
         {{21, u"m/s|de|m/s|kt|.b.m/s.e.", u""}, {20, u"ft/s|de|ft/s|kt|.b.ft/s.e.", u""}}},
        {"signal_power_value", u"|en|Signal Power", u"|en|Signal Power flow rate equivalent to velocity flow.", {}},
        {"signal_processing_limit",
         u"|en|Time Limit",
         u"|en|Signal Processing Time Limit- Used to process step changes in flow. If the input signals are outside of "
         u"the percent limit for more than the time limit, the output will be driven to the new level, and averaging "
         u"will start over at this point.",
         {}},
        {"signal_processing_percent",
         u"|en|Percent of Rate",
         u"|en|Signal Processing Percent- This number sets up a limiting band around the average value to determine "
         u"when an input sample is noisy. Input samples that are outside of this band are not included in the "
         u"averaging algorithm.",
         {}},
        {"signal_processing_samples",
         u"Samples|fr|Echantillons|de|Proben|kt|sannpuru",
         u"|en|Signal Processing Number of Samples- Number of input samples to be averaged.",
         {}},
        {"signal_processing_status",
         u"|en|DSP Control",
         u"|en|Signal Processing Status- Turns signal processing on or off. Signal processing is an averaging "
         u"algorithm used to prevent noisy input signals from affecting the output.",
         {{0, u"Off|fr|Arr?t|de|Aus|kt|.b.Off.e.", u""}, {1, u"On|fr|Marche|de|Ein|kt|.b.On.e.", u""}}},
        {"snr_5hz_value", u"|en|5 Hz SNR", u"|en|Signal to Noise Ratio at 5 Hz coil frequency.", {}},
        {"snr_37hz_value", u"|en|37 Hz SNR", u"|en|Signal to Noise Ratio at 37 Hz coil frequency.", {}},
        {"sn_ratio_units",
         u"|en|Power Units",
         std::nullopt,
         {{57, u"%|kt|%", u""}, {251, u"None|fr|N?ant|de|Kein|kt|nasi", u""}}},
        {"temperature_units",
         u"|en|Electronics temperature unit",
         std::nullopt,
         {{32, u"degC|fr|°C|de|°C|kt|.b.degC.e.", u""}, {33, u"degF|fr|°F|de|°F|kt|.b.degF.e.", u""}}},
        {"temperature_value",
         u"|en|Electronics Temperature",
         u"|en|Electronics Temperature - The temperature of the internal transmitter electronics.",
         {}},
        {"dio_input_option_1_local_ex",
         u"|en|Discrete Input 1 Mode",
         u"|en|Sets the input option for Discrete Input 1. The Discrete I/O Control must be set to Input.",
         {{0, u"|en|Positive Zero Return", u""}, {1, u"|en|Net Totalizer Reset", u""}, {251, u"|en|Off", u""}}},
        {"dio_output_option_2_local_ex",
         u"|en|Mode",
         u"|en|Sets the parameter for Discrete Output 2.",
         {{0, u"|en|Reverse Flow", u""},
          {1, u"|en|Zero Flow", u""},
          {2, u"|en|Transmitter Fault", u""},
          {3, u"|en|Empty Pipe", u""},
          {4, u"|en|Flow Limit 1", u""},
          {5, u"|en|Flow Limit 2", u""},
          {6, u"|en|Diagnostic Status Alert", u""},
          {7, u"|en|Totalizer Limit", u""},
          {251, u"|en|Off", u""}}},
        {"dio_output_option_1_local",
         u"|en|Discrete Output 1 Mode",
         u"|en|Sets the output option for Discrete I/O 1. The Discrete I/O Control must be set to Output.",
         {{0, u"|en|Reverse Flow", u""},
          {1, u"|en|Zero Flow", u""},
          {2, u"|en|Transmitter Fault", u""},
          {3, u"|en|Empty Pipe", u""},
          {4, u"|en|Flow Limit 1", u""},
          {5, u"|en|Flow Limit 2", u""},
          {6, u"|en|Diagnostic Status Alert", u""},
          {7, u"|en|Totalizer Limit", u""},
          {251, u"|en|Off", u""}}},
        {"diag_select_option",
         u"",
         std::nullopt,
         {{0, u"|en|Check Individually", u""}, {1, u"|en|Check All", u""}, {2, u"|en|Check None", u""}}},
        {"basic_diagnostics_options_local",
         u"|en|Basic Diagnostics",
         std::nullopt,
         {{1, u"|en|Empty Pipe", u""}, {32, u"|en|Reverse Flow", u""}, {8, u"|en|Electronics Temperature", u""}}},
        {"adv_diagnostics_options_local",
         u"|en|Advanced Diagnostics",
         std::nullopt,
         {{2, u"|en|Process Noise", u""}, {4, u"|en|Line Noise", u""}, {16, u"|en|Electrode Coating", u""}}},
        {"diag_status_alert_local",
         u"|en|Diagnostic Status Alert",
         u"|en|Diagnostic Status Alert - This allows the user to map multiple status messages to a discrete output.",
         {{1, u"|en|Electronics Failure",
           u"|en|Selecting Electronics Failure will activate the Diagnostic Status Alert if a problem occurs with the "
           u"electronics."},
          {2, u"|en|Coil Open Circuit",
           u"|en|Selecting Coil Open Circuit will activate the Diagnostic Status Alert if the transmitter detects an "
           u"open coil circuit condition."},
          {4, u"|en|Empty Pipe",
           u"|en|Selecting Empty Pipe will activate the Diagnostic Status Alert if the transmitter detects an empty "
           u"pipe condition."},
          {8, u"|en|Reverse Flow",
           u"|en|Selecting Reverse Flow will activate the Diagnostic Status Alert if the transmitter detects a reverse "
           u"flow condition."},
          {16, u"|en|Ground/Wiring Fault",
           u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Status Alert if the transmitter detects a "
           u"line noise problem."},
          {32, u"|en|High Process Noise",
           u"|en|Selecting High Process Noise will activate the Diagnostic Status Alert if the transmitter detects a "
           u"process noise problem."},
          {64, u"|en|Electronics Temperature Out of Range",
           u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Status Alert if the "
           u"transmitter detects an internal temperature outside the operating range."},
          {128, u"|en|Electrode Coating Limit 1",
           u"|en|Selecting Electrode Coat Limit 1 will activate the Diagnostic Status Alert if the electrode coating "
           u"value is greater thanElectrode Coat Limit 1 level."},
          {256, u"|en|Electrode Coating Limit 2",
           u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Status Alert if the electrode coating "
           u"value is greater thanElectrode Coat Limit 2 level."},
          {4096, u"|en|Continuous Meter Verification",
           u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Status Alert if any of the "
           u"continuous meter verification status bits are active."}}},
        {"diag_analog_alert_local",
         u"|en|AO Diagnostic Alarm",
         u"|en|Allows certain warning statuses and diagnostics to trigger an analog alarm on the 4-20 mA loop.",
         {{4, u"|en|Empty Pipe",
           u"|en|Selecting Empty Pipe will activate the Diagnostic Analog Alert if the transmitter detects an empty "
           u"pipe condition."},
          {8, u"|en|Reverse Flow",
           u"|en|Selecting Reverse Flow will activate the Diagnostic Analog Alert if the transmitter detects a reverse "
           u"flow condition."},
          {16, u"|en|Ground/Wiring Fault",
           u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Analog Alert if the transmitter detects a "
           u"line noise problem."},
          {32, u"|en|High Process Noise",
           u"|en|Selecting High Process Noise will activate the Diagnostic Analog Alert if the transmitter detects a "
           u"process noise problem."},
          {64, u"|en|Electronics Temperature Out of Range",
           u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Analog Alert if the "
           u"transmitter detects an internal temperature outside the operating range."},
          {256, u"|en|Electrode Coating Limit 2",
           u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Analog Alert if the electrode coating "
           u"value is greater thanElectrode Coat Limit 2 level."},
          {512, u"|en|Totalizer Limit",
           u"|en|Selecting Totalizer Limit 1 will activate the Diagnostic Analog Alert if the net totalizer value "
           u"activates the Totalizer Limit."},
          {1024, u"|en|Flow Limit 1",
           u"|en|Selecting Flow Limit 1 will activate the Diagnostic Analog Alert if the flow value activates Flow "
           u"Limit 1. "},
          {2048, u"|en|Flow Limit 2",
           u"|en|Selecting Flow Limit 2 will activate the Diagnostic Analog Alert if the flow value activates Flow "
           u"Limit 2. "},
          {4096, u"|en|Continuous Meter Verification",
           u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Analog Alert if any of the "
           u"continuous meter verification status bits are active."}}},
    };
    // Values are listed as written, not sorted: basic_diagnostics_options_local gives 1, 32, 8 and
    // signal_power_units gives 21 before 20. The status and analog alert sets use single bits. In
    // diag_status_alert_local, 128 is 1<<7, 256 is 1<<8 and 4096 is 1<<12. diag_analog_alert_local
    // reuses 4 through 256 except 128, and adds 512, 1024 and 2048. The count of 27 is fixed at
    // compile time, so adding or dropping a case fails to build until this number is changed with
    // it.
    static_assert(std::size(cases) == 27);
    // The whole table goes to the fixture's expectTexts in one call. The cases are still in their
    // written order: the empty pipe items first, then the noise, signal processing, temperature
    // and discrete I/O items, and the two alert sets last. Several sets reuse the value 251 for an
    // Off or None entry, so a case cannot be told apart from another by that value alone.
    expectTexts(cases);
}

}  // namespace
