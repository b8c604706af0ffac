// Electronics trim against a calibration standard, and its restore method, which writes the saved flow
// units, coil drive frequency and calibration number back when the trim is aborted.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes electronics_trim{
    .label = u"|en|Electronics Trim"_t,
    .help = u"|en|Electronics trim is the function by which the factory "
            u"calibrates the transmitter. This procedure is rarely needed by customers. It "
            u"is only necessary if you suspect the Talvernik Q4T7E is no longer accurate. "
            u"A Talvernik Z9K3 Calibration Standard is required to complete a digital trim. "
            u"Attempting a digital trim without a Talvernik Z9K3 Field Calibrator may result "
            u"in an inaccurate transmitter or an error message. Electronics trim must be performed "
            u"only with the coil drive set to 5 Hz and with a nominal sensor calibration "
            u"number stored in memory."_t,
};
constexpr Attributes abortmethod_reutrn_trim_params{
    .label = u"|en|Electronics Trim"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(electronics_trim)
DD_METHOD_ATTRIBUTES(abortmethod_reutrn_trim_params)

namespace dd::method {
namespace {
// The restore body's name as a Text, used both to register it as the trim's abort method and to
// unregister it afterwards.
constexpr Text kRestoreMethod = u"abortmethod_reutrn_trim_params"_t;
}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(electronics_trim) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, xmtr_status = u"xmtr_status"_t, var_id = u"var_id"_t, result = u"result"_t,
                   number_of_tries = u"number_of_tries"_t, delay_time = u"delay_time"_t,
                   digital_status_retries = u"digital_status_retries"_t, coil_freq = u"coil_freq"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength), integerArray(var_id, 1), integer(result),
                 integer(number_of_tries), integer(delay_time), integer(digital_status_retries),
                 integer(coil_freq)});
    m.run([&] {
        // c reads byte 0 of status, the response code of the latest send.
        auto c = [&] { return m.item(status, 0); };
        // Send the command that writes one trim parameter; a refusal is shown and the trim goes on.
        auto write = [&](LONG command) {
            m.send(command, status);
            if (c() != 0)
                m.acknowledge(u"|en|There was an error while writing the parameter. Try writing the value"
                              u" from the 'Electronics Trim' screen in Service Tools and restart the method."_t);
        };
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // The three current values are copied into locals before anything changes them; the
        // restore body reads these same locals back, so the copies must exist before the abort
        // method is registered below.
        m.iAssign(u"local_flow_units"_t, m.iVarValue(u"flow_units"_t));
        m.iAssign(u"local_coil_drive_frequency"_t, m.iVarValue(u"coil_drive_frequency"_t));
        m.iAssign(u"local_flow_tube_calibration_number"_t, m.iVarValue(u"flow_tube_calibration_number"_t));
        // saveValues runs after the three copies and before any device variable is changed.
        m.saveValues();
        m.acknowledge(u"|en|Required Device Configuration for Electronics Trim:\r\n\r\n"
                      u"In order to proceed with the electronics trim, the"
                      u" calibration number, flow units and coil drive frequency"
                      u" must be configured as follows:\r\n\r\n"
                      u"Calibration Number: 1000005010000000\r\n"
                      u"Flow Units: ft/s\r\n"
                      u"Coil Drive Frequency: 5 Hz\r\n\r\n"_t);
        // Registered after the saved copies exist and before the first write, so from here on the
        // restore body is registered with the saved values already in place.
        m.addAbortMethod(kRestoreMethod);
        // Each variable is assigned and then written by its own command: coil drive frequency with
        // 134, the calibration number string with 143, flow units with 44; the restore body sends
        // the same three commands in the same order.
        m.iAssign(u"coil_drive_frequency"_t, 0);
        write(134);
        m.assignString(u"flow_tube_calibration_number"_t, u"1000005010000000"_t);
        write(143);
        m.iAssign(u"flow_units"_t, 20);
        write(44);
        // Command 15 follows the writes, and the coil drive frequency is read back only after it;
        // the check treats any value other than 0 as not 5 Hz and aborts.
        m.sendCommand(15);
        m.integer(coil_freq) = m.iVarValue(u"coil_drive_frequency"_t);
        // Upper bound on the number of polls timedPolling makes, taken from the electronics-trim
        // limit.
        m.integer(digital_status_retries) = PollLimit_ElectronicsTrimPolls;
        if (m.integer(coil_freq) != 0) {
            m.acknowledge(u"|en|Coil Drive Frequency is not 5 Hz. Method will abort."_t);
            m.processAbort();
        }
        m.acknowledge(u"|en|Set flow rate to 30 ft/s."_t);
        // Command 147 starts the trim once the user has set the flow rate; a non-zero code is
        // shown and the method aborts with the restore body still registered.
        m.send(147, status);
        if (c() != 0) {
            m.displayResponseStatus(147, c());
            m.processAbort();
        }
        // Polling starts from zero tries with a delay of 10 between polls.
        m.integer(delay_time) = 10;
        m.integer(number_of_tries) = 0;
        m.timedPolling(u"|en|Electronics Trim in progress..."_t, number_of_tries, delay_time, digital_status_retries,
                       status, xmtr_status);
        // A response code still reporting update in progress after polling means the device never
        // finished; this check comes first, so a stuck device is reported as stuck even if bit
        // 0x08 is also set.
        if (c() == HartResponseCode_UpdateInProgress) {
            m.acknowledge(u"|en|Device failure. Device may be stuck in Electronics Trim."_t);
            m.processAbort();
        } else if (m.item(xmtr_status, 4) & 0x08) {
            m.displayXmtrStatus(u"device_specific_status_4"_t, 0x08);
            m.acknowledge(u"|en|Device failed Electronics trim. Device may be out of calibration."_t);
            m.processAbort();
        } else {
            m.acknowledge(u"|en|Electronics trim passed.\r\n\r\n"
                          u"Continue to return"
                          u" configuration parameters to normal operation values."_t);
        }
        // Both failure branches call processAbort while the restore body is still registered; the
        // removal here comes after the whole branch.
        m.removeAbortMethod(kRestoreMethod);
        m.acknowledge(kLoopReturnNotice);
    });
}

DD_METHOD_BODY(abortmethod_reutrn_trim_params) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        // Unlike the trim, this body runs only the standard prologue, with no write-protect gate
        // or loop warning.
        m.standardPrologue();
        // Copies the locals saved by electronics_trim back into the device variables; they hold
        // the saved values only if that method stored them first.
        m.iAssign(u"flow_units"_t, m.iVarValue(u"local_flow_units"_t));
        m.iAssign(u"coil_drive_frequency"_t, m.iVarValue(u"local_coil_drive_frequency"_t));
        m.iAssign(u"flow_tube_calibration_number"_t, m.iVarValue(u"local_flow_tube_calibration_number"_t));
        // The three commands go in the order the trim used, and a failed write only shows a
        // message, so the remaining commands are still sent.
        for (LONG command : {134, 143, 44}) {
            m.send(command, status);
            if (m.item(status, 0) != 0)
                m.acknowledge(u"|en|There was a problem in writing back the normal operation value.\r\n\r\n"
                              u"Please try from the Electronics Trim screen in Service Tools."_t);
        }
    });
}
