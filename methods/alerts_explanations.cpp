// Alert explanations: one dialog each, with the alert's priority, description and recommended actions.
// Every method has the same label and the same body; a row gives its dialog as lines, joined by CRLF.
#include <initializer_list>
#include <string>
#include <string_view>

#include "methods/frame.h"

namespace dd::method {
namespace {

// DD_ALERT_EXPLANATION copies this value into rows::name for every row, so all 26 alert
// explanations share this label. Only .label is set here; the other Attributes members keep their
// defaults. Changing this one object changes the attributes of every explanation at once.
constexpr Attributes kAlertDescription{.label = u"|en|Alert Description"_t};

// First lines: the priority group.
constexpr std::u16string_view FailedFixNow = u"|en zz|Priority: Failed-Fix Now";
// This is the first argument of the 15 maintenance rows, and FailedFixNow opens the 3 failed rows.
// Each is a string_view over a string literal, which has static storage duration. The view
// therefore stays valid wherever the initializer list carries it, and explainAlert copies the
// characters only when it joins them.
constexpr std::u16string_view MaintenanceFixSoon = u"|en zz|Priority: Maintenance-Fix Soon";
// This is the first argument of the 8 advisory rows. explainAlert joins it like any other line, so
// its text appears unchanged as the first line of those dialogs.
constexpr std::u16string_view Advisory = u"|en|Advisory";
// explainAlert puts CRLF before every line except the first, so an EmptyLine between two lines
// gives two CRLFs in a row, which shows as a blank line. For example, the lines A, empty, B give A
// CRLF CRLF B. Two EmptyLines in a row, as in the last row, give two blank lines.
constexpr std::u16string_view EmptyLine = u"";

// The body of every alert explanation: the empty locals table, then the dialog and its abort check.
void explainAlert(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                  VARIANT_BOOL* InAbort, std::initializer_list<std::u16string_view> lines) {
    // The method declares no locals, so MethodRun gets the body's own arguments and an empty
    // table. The alert refresh method in alerts_active.cpp declares its status buffer in the same
    // place.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {});
    // The lambda captures m and lines by reference. lines is a parameter of explainAlert, so it
    // refers to the initializer list built at the macro's call site for this call.
    m.run([&] {
        // The string is built afresh inside each run and starts empty, so a row with no lines
        // would give an empty dialog.
        std::u16string joined;
        // Lines are taken in the order the row writes them, and each line is appended whole.
        for (const std::u16string_view& line : lines) {
            // The range-for binds line by reference to the initializer list's own elements, so
            // &line equals lines.begin() only on the first pass. CRLF therefore goes between
            // lines, never before the first or after the last; three lines give two separators. If
            // line were taken by value, its address would never equal begin(), and the dialog
            // would start with a CRLF.
            if (&line != lines.begin()) joined += u"\r\n";
            joined += line;
        }
        // dd::text turns the joined UTF-16 string into a Bstr. It is held as a const local until
        // the lambda ends, so it outlives the acknowledge call that receives its get() value.
        const Bstr dialog = dd::text(joined);
        // acknowledge is called once per run with the whole joined text, so each alert explanation
        // gives a single dialog rather than one per line.
        m.acknowledge(dialog.get());
    });
}

}  // namespace
}  // namespace dd::method

// An alert explanation method: its attributes and its body, from the lines of its dialog.
#define DD_ALERT_EXPLANATION(name, ...)                                                                      \
    namespace dd::method::rows {                                                                             \
    constexpr Attributes name = kAlertDescription;                                                           \
    }                                                                                                        \
    DD_METHOD_ATTRIBUTES(name)                                                                               \
    DD_METHOD_BODY(name) {                                                                                   \
        using namespace dd::method;                                                                          \
        explainAlert(Kernel, ComponentModel, Name, Obj, InAbort, {__VA_ARGS__});                             \
    }

// Each argument after the name is one dialog line. Adjacent literals, such as the three pieces of
// step 2, merge into one line at compile time and get no CRLF between them; only the commas divide
// lines. This row has 9 lines, so its dialog holds 8 CRLFs. The macro defines rows::name, the
// attribute registration and the body, so defining the same name twice would redefine that
// constexpr and fail to compile.
DD_ALERT_EXPLANATION(hh_alert_coil_drive_open_method,
    FailedFixNow,
    u"|en|Description:",
    u"The transmiter has detected an open coil circuit condition.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Properly connect the wiring between the sensor and the "
    u"transmitter. Corresponding terminal block numbers in the sensor "
    u"and transmitter must be connected.",
    u"2. Perform manual sensor electrical resistance tests. Confirm "
    u"the resistance reading between coil ground (ground symbol) and "
    u"coil (1 or 2) is infinity. For more detailed information, consult the "
    u"product manual.",
    u"3. Verify transmitter electronics with Model Z9K3 reference "
    u"standard. The dial on the Z9K3 should be set at 30 ft/s (9.14"
    u"m/s).",
    u"4. The transmitter should be set up with the nominal "
    u"calibration number (1000005010000000) and 5 Hz coil drive frequency.")

DD_ALERT_EXPLANATION(hh_alert_electronics_temperature_out_of_range_method,
    FailedFixNow,
    u"|en|Description:",
    u"The internal transmitter electronics temperature limit has been "
    u"exceeded. This condition will shorten the life of the transmitter. "
    u"The internal electronics are rated for operation from -40 C to 85 "
    u"C (-40 F to 185 F).",
    EmptyLine,
    u"Recommended Actions:",
    u"1. If transmitter is integrally mounted to the sensor, convert to "
    u"remote mount configuration.",
    u"2. Ensure transmitter is not heat-traced or insulated.",
    EmptyLine,
    u"To turn off the electronics temperature diagnostic, go to the "
    u"'Diagnostics' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_electronics_failure_method,
    FailedFixNow,
    u"|en|Description:",
    u" A critical problem has occurred with the electronics.",
    EmptyLine,
    u"Recommended Actions",
    u"1. Cycle power.",
    u"2. If the problem does not clear, replace the electronics.")

DD_ALERT_EXPLANATION(hh_alert_sensor_out_of_range_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The current flow rate is above the measuring limits of the sensor.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify configuration.",
    u"2. Reduce flow rate.")

DD_ALERT_EXPLANATION(hh_alert_groundwiringfault_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The transmitter detected high levels of 50/60 Hz noise caused "
    u"by improper wiring or poor grounding.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify that the transmitter is earth grounded.",
    u"2. Connect ground rings, grounding electrode, lining protector, "
    u"or grounding straps. Grounding diagrams are included in the "
    u"product manual.",
    u"3. Verify sensor is full.",
    u"4. Verify wiring between sensor and transmitter is prepared "
    u"properly. Shielding should be stripped back less than 2.5 cm (1 in).",
    u"5. Use separate shielded twisted pairs for wiring between "
    u"sensor and transmitter.",
    u"6. Properly connect the wiring between the sensor and the "
    u"transmitter. Corresponding terminal block numbers in the sensor "
    u"and transmitter must be connected.",
    u"To turn off ground/wiring diagnostic, go to the 'Diagnostics' tab in "
    u"'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_high_process_noise_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The signal-to-noise ratio is less than 25.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Increase transmitter coil drive frequency to 37 Hz and if "
    u"possible, perform Auto Zero function.",
    u"2. Verify sensor is electrically connected to the process with "
    u"grounding electrode, grounding rings with grounding straps or "
    u"lining protector with grounding straps.",
    u"3. If possible, redirect chemical additions downstream of the "
    u"magmeter.",
    u"4. Verify process fluid conductivity is above 10 "
    u"microsiemens/cm.",
    EmptyLine,
    u"To turn off high process noise detection, go to the 'Diagnostics' "
    u"in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_ElectronicsTrimFailure_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The electronics trim has failed.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify the Z9K3 calibration standard is connected correctly to "
    u"the transmitter and is set to 30 feet per second (9.14 m/s).",
    u"2. If failure message still appears, replace the electronics.")

DD_ALERT_EXPLANATION(hh_alert_AutoZeroFailure_method,
    MaintenanceFixSoon,
    u"Description:",
    u"When performing the auto zero, the amount of error attempting "
    u"to be trimmed is outside the acceptable limits.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify there is no flow in the pipe and the sensor is full.",
    u"2. Rerun the Auto Zero function.")

DD_ALERT_EXPLANATION(hh_alert_universal_auto_trim_failure_method,
    MaintenanceFixSoon,
    u"Description:",
    u"The Universal Auto Trim failed.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify the flow rate value and verify that the flow rate is steady.",
    u"2. Check the wiring between the transmitter and sensor.")

DD_ALERT_EXPLANATION(hh_alert_AnalogOutputSaturated_method,
    MaintenanceFixSoon,
    u"Description:",
    u"The measured flow rate is outside the configured limits of the "
    u"analog range.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify the analog range configuration.")

DD_ALERT_EXPLANATION(hh_alert_PulseOutputRange_method,
    MaintenanceFixSoon,
    u"Description:",
    u"The pulse output has exceeded a value of 11,000 Hz.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify the pulse output configuration.",
    u"2. Reduce the flow rate.")

DD_ALERT_EXPLANATION(hh_alert_analog_outofrange_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The measured flow rate is above the measuring limits of the "
    u"sensor.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify configuration.",
    u"2. Reduce the flow rate.")

DD_ALERT_EXPLANATION(hh_alert_electrode_coating_level2_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"The electrode coating value has exceeded the electrode coating"
    u" level 2 limit. Electrode coating can result in an erratic,"
    u" inaccurate output or complete loss of flow measurement.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify that empty pipe detection is turned on. If empty"
    u" pipe detection is not activated, an empty pipe condition"
    u" can cause a false indication of coated electrodes.",
    u"2. Clean the inside surface of the sensor to remove any"
    u" coating buildup.",
    EmptyLine,
    u"To turn off electrode coating diagnostic, go to the 'Diagnostics' "
    u"in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_trans_out_of_spec_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"During the transmitter verification test the deviation between the"
    u" reference and simulated velocity has exceeded the specified verification"
    u" limit. The transmitter may no longer be within accuracy specifications."
    u" The test may be invalid if the flow value is noisy and/or fluctuating.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Rerun the transmitter verification test with a steady flow rate or no"
    u" flow and a full pipe.",
    u"2. Verify transmitter electronics with Model Z9K3 reference standard."
    u" The dial on the Z9K3 should be set at 30 ft/s (9.14 m/s). The transmitter"
    u" should be set up with the nominal calibration number (1000005010000000)"
    u" and 5 Hz coil drive frequency.",
    u"3. Perform an electronics trim using the Model Z9K3 reference standard.",
    u"4. If the electronics trim doesn't correct the issue, replace the electronics.",
    EmptyLine,
    u"To turn off the transmitter verification diagnostic, go to the"
    u" 'Meter Verification' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_ao_out_of_spec_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"During the analog output verification test the deviation between"
    u" the expected and actual mA output has exceeded the specified"
    u" verification limit. The analog output may no longer be within"
    u" accuracy specifications. The test may be invalid if the flow value"
    u" is noisy and/or fluctuating.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Rerun the analog output verification test with a steady flow rate"
    u" or no flow and a full pipe.",
    u"2. Check the analog loop wiring. Excessive loop resistance can cause"
    u" an invalid test.",
    u"3. Perform a loop test to validate the analog control loop.",
    u"4. Perform a digital to analog trim. This allows the calibration"
    u" of the analog output with an external reference at operating"
    u" endpoints of the analog output.",
    u"5. If the digital to analog trim doesn't correct the issue, replace"
    u" the electronics.",
    EmptyLine,
    u"To turn off the analog output verification diagnostic, go to the"
    u" 'Meter Verification' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_coilsign_out_of_spec_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"During the coil signature verification test the deviation"
    u" between the coil signature and measured coil signature"
    u" value has exceeded the specified verification limit. The"
    u" sensor may no longer be within accuracy specifications.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Perform the resistance and inductance tests outline in the"
    u" product manual to determine the cause of the failure and take"
    u" the recommended actions.",
    u"2. If the problem persists, send the sensor back for recalibration.",
    EmptyLine,
    u"To turn off the coil verification diagnostic, go to the"
    u" 'Meter Verification' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_coilresist_out_of_spec_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"During the coil resistance verification test the deviation"
    u" between the coil resistance signature and measured coil"
    u" resistance value has exceeded the specified verification "
    u" limit. The sensor may no longer be within accuracy specifications.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Perform the resistance and inductance tests outline in the"
    u" product manual to determine the cause of the failure and take"
    u" the recommended actions.",
    u"2. If the problem persists, send the sensor back for recalibration.",
    EmptyLine,
    u"To turn off the coil verification diagnostic, go to the"
    u" 'Meter Verification' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_electresist_out_of_spec_method,
    MaintenanceFixSoon,
    u"|en|Description:",
    u"During the electrode resistance verification test the deviation"
    u" between the electrode resistance signature and measured electrode"
    u" resistance value has exceeded the specified verification limit."
    u" There may be no electrode resistance signature for comparison,"
    u" moisture in the terminal block, coating, or shorted electrodes.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify that the elecrode resistance signature has been taken"
    u" with the current process fluid.",
    u"2. Perform the resistance and inductance tests outline in the"
    u" product manual to determine the cause of the failure and take"
    u" the recommended actions.",
    u"3. If the problem persists, replace the sensor.",
    EmptyLine,
    u"To turn off the electrode verification diagnostic, go to the"
    u" 'Meter Verification' tab in 'Manual Setup'.")

DD_ALERT_EXPLANATION(hh_alert_ReverseFlowDetected_method,
    Advisory,
    u"|en|Description:",
    u"The magmeter is measuring flow in the reverse direction.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. If flow is not in the reverse direction, verify the wiring from the "
    u"sensor to the transmitter is correct.",
    u"2. Verify the sensor is installed in the correct direction according "
    u"to the flow arrow on the sensor.")

DD_ALERT_EXPLANATION(hh_alert_empty_pipe_method,
    Advisory,
    u"|en|Description:",
    u"The sensor is not full of fluid. The flow rate is set to zero.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. Verify sensor is full.",
    u"2. Set the 'Empty Pipe Trigger Level' to a value above the 'Empty Pipe Value'"
    u" seen with a full pipe.",
    u"3. Increase the 'Empty Pipe Counts' on the diagnostic tab of the"
    u" configuration screen to compensate for process noise. The"
    u" 'Empty Pipe Counts' is the number of consecutive 'Empty Pipe"
    u" Value' readings above the 'Empty Pipe Trigger Level' required to"
    u" set the Empty Pipe diagnostic. The count range is 5-50, with"
    u" factory default set at 5.",
    u"4. Increase process fluid conductivity above 50"
    u" microsiemens/cm.",
    u"5. Properly connect the wiring between the sensor and the"
    u" transmitter at the sensor. Corresponding terminal block numbers"
    u" in the sensor and transmitter must be connected.",
    u"6. Perform manual sensor electrical resistance tests. Confirm"
    u" the resistance reading between coil ground (ground symbol) and"
    u" coil (1 and 2) is infinity. Confirm the resistance reading between"
    u" electrode ground (17) and an electrode (18 or 19) is greater than"
    u" 2 kOhms and rises.",
    EmptyLine,
    u"For more detailed information, consult the product manual.")

DD_ALERT_EXPLANATION(hh_alert_AnalogOutputFixed_method,
    Advisory,
    u"|en|Description:",
    u"The analog output has been set to a fixed value by the Loop "
    u"Test. It is not reacting to changes in the flow rate value.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. This is an informational alert only.")

DD_ALERT_EXPLANATION(hh_alert_PulseOutputFixed_method,
    Advisory,
    u"|en|Description:",
    u"The pulse output has been set to a fixed value by the Pulse "
    u"Loop Test. It is not reacting to changes in the flow rate value.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. This is an informational alert only.")

DD_ALERT_EXPLANATION(hh_alert_flowlimit1active_method,
    Advisory,
    u"|en|Description:",
    u"The primary variable value has activated Flow Limit 1 "
    u"based on the control setting.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. This is an informational alert only.")

DD_ALERT_EXPLANATION(hh_alert_flowlimit2active_method,
    Advisory,
    u"|en|Description:",
    u"The primary variable value has activated Flow Limit 2 "
    u"based on the control setting.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. This is an informational alert only.")

DD_ALERT_EXPLANATION(hh_alert_totlimitactive_method,
    Advisory,
    u"|en|Description:",
    u"The totalizer value has activated Totalizer Limit "
    u"based on the control setting.",
    EmptyLine,
    u"Recommended Actions:",
    u"1. This is an informational alert only.")

DD_ALERT_EXPLANATION(hh_alert_ecl1exceeded_method,
    Advisory,
    u"|en|Description:",
    u"The electrode coating value has exceeded the electrode"
    u" coating level 1 limit. Electrode coating can result in an"
    u" erratic inaccurate output or complete loss of flow measurement.",
    u"Recommended Actions:",
    u"1. Verify that empty pipe detection is turned on."
    u" If empty pipe detection is not activated, an empty pipe"
    u" condition can cause a false indication of coated electrodes.",
    u"2. Clean the inside surface of the sensor to remove any coating buildup.",
    EmptyLine,
    EmptyLine,
    u"To turn off the electrode coating diagnostic, go to the"
    u" 'Diagnostics' tab in 'Manual Setup'.")

#undef DD_ALERT_EXPLANATION
