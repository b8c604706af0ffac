// Signal processing optimisation: damping, low flow cutoff and coil drive frequency; the digital signal
// processing switch and values; and, at 37 Hz, an optional auto zero polled to its end.
#include "methods/diagnostics_frame.h"
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes optimize_signal_processing_method_hh{
    .label = u"|en|Optimize Signal Processing"_t,
    .help = u"|en|Set the coil drive frequency and digital signal"
            u" processing parameters."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(optimize_signal_processing_method_hh)

namespace {

using namespace dd;
using namespace dd::method;
using namespace dd::method::diagnostics;

// Locals of the body. status comes from the diagnostics frame, and the polling locals are handed
// to autoZeroRun by name.
constexpr Text result = u"result"_t, selection = u"selection"_t, xmtr_status = u"xmtr_status"_t,
               number_of_tries = u"number_of_tries"_t, delay_time = u"delay_time"_t,
               digital_status_retries = u"digital_status_retries"_t;

void dampingCutoffAndFrequency(MethodRun& m) {
    // AgainstHigh accepts when the first reading is at most 256 and the second is at least 0, so
    // entering 300 or -1 repeats the prompt.
    editRealInRange(m,
                    u"|en|Damping\r\n\r\nEnter the primary variable damping:|en|\r\n"
                    u"This value is used to smooth fluctuations in output by damping"
                    u" the response time, in seconds, to a step change in flow rate."
                    u" It can be configured for 0 to 256 seconds."_t,
                    u"flow_damping_value"_t, 0, 256, FirstReading::AgainstHigh);
    // Command 34 writes the damping. A non-success code is displayed, but the prompt is not
    // repeated.
    writeStep(m, 34);

    // There is no range test here: the cutoff prompt repeats until command 137 answers with code
    // 0.
    do {
        m.getDevVarValue(u"|en|Low Flow Cutoff\r\n\r\nEnter the low flow cutoff:\r\nThis value allows the flow rate"
                         u" to be specified, below which the outputs are driven to zero"
                         u" flow. It applies to both forward and reverse flows."_t,
                         u"low_flow_cutoff"_t);
        writeStep(m, 137);
    } while (m.item(status, 0) != 0);

    m.getDevVarValue(u"|en|Coil Drive Frequency\r\nSelect coil drive frequency: This value drives pulse-rate selection"
                     u" of the sensor coils. The standard coil drive frequency is 5 Hz,"
                     u" which is sufficient for nearly all applications.\r\n"_t,
                     u"coil_drive_frequency"_t);
    // Command 134 writes the frequency that autoZero reads later.
    writeStep(m, 134);
}

void digitalSignalProcessing(MethodRun& m) {
    constexpr Text state = u"signal_processing_status"_t, stateCopy = u"signal_processing_status_local"_t;
    // Command 131 refreshes the processing state before it is copied into the local variable that
    // the user edits.
    m.sendCommand(131);
    workingCopy(m, state, stateCopy);
    m.getDevVarValue(u"|en|Digital Signal Processing\r\n\r\nSelect to enable or disable digital signal processing:"
                     u"\r\nThis capability can be used to condition the output from"
                     u" the transmitter by enabling noise rejection."_t,
                     stateCopy);
    // The choice goes back to the device variable only after the prompt. Then 139 writes it and
    // 131 reads it back, so the test below sees the device's state.
    workingCopy(m, stateCopy, state);
    m.saveValues();
    writeStep(m, 139);
    writeStep(m, 131);
    // State 1 opens the three processing values. Each one is range-checked and written by its own
    // command: 140, 141 or 142.
    if (m.iVarValue(state) == 1) {
        editInRange(m,
                    u"|en|Digital Signal Processing: Samples\r\n"
                    u"Enter the number of samples: It can be configured for 0 to 125 samples."_t,
                    u"signal_processing_samples"_t, 0, 125);
        writeStep(m, 140);
        editInRange(m, u"|en|Digital Signal Processing: Percent of Rate\r\nEnter the percent limit:"_t,
                    u"signal_processing_percent"_t, 0, 100);
        writeStep(m, 141);
        editInRange(m,
                    u"|en|Digital Signal Processing: Time Limit\r\n"
                    u"Enter the time limit: It can be configured for  0 to 256 seconds."_t,
                    u"signal_processing_limit"_t, 0, 256);
        writeStep(m, 142);
    }
}

void autoZero(MethodRun& m) {
    // Auto zero is offered only when coil_drive_frequency reads 1.
    if (m.iVarValue(u"coil_drive_frequency"_t) != 1) return;
    m.integer(result) = m.selectFromList(u"|en|Conduct Auto Zero?\r\nPerforming the auto zero trim is recommended when "
                                         u"the Coil Drive Frequency is set to 37 Hz. This requires a full sensor and "
                                         u"no flow."_t,
                                         kYesNo);
    // Any selection other than 0, the first option (Yes), skips the auto zero.
    if (m.integer(result) != 0) return;
    // autoZeroRun gets this limit by name, together with the status, more-status, try-count and
    // delay locals.
    m.integer(digital_status_retries) = PollLimit_ZeroTrimPolls;
    wiztrim::autoZeroRun(m, status, xmtr_status, number_of_tries, delay_time, digital_status_retries);
}

}  // namespace

DD_METHOD_BODY(optimize_signal_processing_method_hh) {
    // The table must cover every local name used by the steps and by autoZeroRun, because local()
    // fails on an unknown name.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(result), integer(selection),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength), integer(number_of_tries),
                 integer(delay_time), integer(digital_status_retries)});
    m.run([&] {
        // The order matters: autoZero reads the coil_drive_frequency that
        // dampingCutoffAndFrequency wrote.
        opening(m);
        dampingCutoffAndFrequency(m);
        digitalSignalProcessing(m);
        autoZero(m);
        m.acknowledge(u"|en|Optimize Signal Processing complete."_t);
        closingText(m);
    });
}
