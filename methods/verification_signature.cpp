// Sensor signature: a new signature calculated by the transmitter (203, polled, read back with 199), and the
// recall of the last saved one (201, read back with 199).
#include "methods/frame.h"
#include "methods/verification_texts.h"

namespace dd::method::rows {
// Attributes of the re-signature method. The DD_METHOD_BODY below uses the same name, and its list
// choice is made through the fingerprint_select variable.
constexpr Attributes resignature_meter_method{
    .label = u"|en|Resignature Sensor"_t,
    .help = u"|en|Re-Signature Meter is the function that causes the transmitter to measure and store"
            u" the sensor signature values. These values will then be used as the baseline for the meter"
            u" verification test. Perform this function when first connecting to a sensor. Note that when"
            u" a re-signature is done, it overwrites the existing signature values stored in the non-volatile memory."
            u" When choosing which sensor components to signature, consider the following:\r\n\r\n"
            u"'Coils and Electrodes':\r\nRe-signatures all values for the sensor including coil signature, coil "
            u"resistance, and electrode resistance.\r\n\r\n'Coils only':\r\nRe-signatures the coil values only which "
            u"includes coil signature and coil resistance.\r\n\r\n'Electrodes only':\r\nRe-signatures the electrode "
            u"resistance value only. This should be done for new installations once the sensor is installed and the "
            u"pipe is filled with the process fluid."_t,
};
constexpr Attributes recall_last_values_method{
    .label = u"|en|Recall Last Signature"_t,
    .help = u"|en|Recalls the last saved 'good' values for the sensor signature."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(resignature_meter_method)
DD_METHOD_ATTRIBUTES(recall_last_values_method)

DD_METHOD_BODY(resignature_meter_method) {
    using namespace dd::method;
    using namespace dd::method::verification;
    // Names of the method-local variables. They must match the declarations passed to MethodRun
    // next, because m.integer and m.item look the variables up by these names.
    constexpr Text choice = u"choice"_t, result = u"result"_t, number_of_tries = u"number_of_tries"_t,
                   delay_time = u"delay_time"_t, digital_status_retries = u"digital_status_retries"_t,
                   status = u"status"_t, xmtr_status = u"xmtr_status"_t;
    // Declares five integers and two character arrays. The arrays are sized for the HART status
    // bytes (status) and the extra transmitter status bytes (xmtr_status).
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {integer(choice), integer(result), integer(number_of_tries), integer(delay_time),
                 integer(digital_status_retries), charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength)});
    m.run([&] {
        // Polling parameters read later by timedPolling: a try counter starting at 0, a delay of
        // 10 between polls, and the long-test poll limit.
        m.integer(number_of_tries) = 0;
        m.integer(delay_time) = 10;
        m.integer(digital_status_retries) = PollLimit_LongTestPolls;
        // The prologue, the write-protect gate and the loop warning all run before the user is
        // asked anything.
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // An immediately invoked lambda, so that each early return skips only to the loop-return
        // notice after it and does not leave the method.
        [&] {
            m.integer(choice) = m.selectFromList(
                u"|en|Calculating meter signature will take up to 5 minutes. Do you want to proceed?"_t, kYesNo);
            // selectFromList gives the index into kYesNo ("Yes;No"), so 0 means Yes. Any other
            // value ends the lambda without touching the device.
            if (m.integer(choice) != 0) return;
            // Any nonzero result from editing fingerprint_select ends the lambda before command
            // 203 is sent.
            m.integer(result) =
                m.getDevVarValue(u"|en|Select sensor components to signature:"_t, u"fingerprint_select"_t);
            if (m.integer(result) != 0) return;

            // Command 203 starts the calculation. Byte 0 of status holds the response code.
            m.send(203, status);
            // A failed start shows the code and aborts, so polling is never entered with a command
            // that was rejected.
            if (m.item(status, 0) != HartResponseCode_Success) {
                m.displayResponseStatus(203, m.item(status, 0));
                m.abort();
            }
            // Uses the counter, delay and limit set above, and leaves the last poll's response in
            // status and xmtr_status.
            m.timedPolling(u"|en|Transmitter signature calculation in progress..."_t, number_of_tries, delay_time,
                           digital_status_retries, status, xmtr_status);
            // If the response is still UpdateInProgress after polling, the device is reported as
            // stuck and command 199 is not sent.
            if (m.item(status, 0) == HartResponseCode_UpdateInProgress) {
                m.acknowledge(u"|en|Device failure. Device may be stuck calculating signature."_t);
            } else {
                // Command 199 reads the new signature values back, but only when polling did not
                // end in UpdateInProgress.
                m.sendCommand(199);
                m.acknowledge(u"|en|Signature completed."_t);
            }
        }();
        // Reached on every path through the lambda, including both early returns.
        m.acknowledge(kLoopReturnNotice);
    });
}

// Recalls the saved signature with command 201, then reads it back with command 199, after the
// user confirms with Yes.
DD_METHOD_BODY(recall_last_values_method) {
    using namespace dd::method;
    using namespace dd::method::verification;
    constexpr Text status = u"status"_t, choice = u"choice"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        m.integer(choice) = m.selectFromList(u"|en|Recalling last saved sensor signature will overwrite the"
                                             u" current signature. Proceed?"_t,
                                             kYesNo);
        // 0 is the Yes entry of kYesNo. On No, only the loop-return notice follows.
        if (m.integer(choice) == 0) {
            // A failure of command 201 is shown but does not abort. Command 199 is still sent.
            m.send(201, status);
            if (m.item(status, 0) != HartResponseCode_Success) m.displayResponseStatus(201, m.item(status, 0));
            // status is overwritten here, so the success message depends only on the response code
            // of command 199.
            m.send(199, status);
            if (m.item(status, 0) != HartResponseCode_Success) m.displayResponseStatus(199, m.item(status, 0));
            if (m.item(status, 0) == HartResponseCode_Success)
                m.acknowledge(u"|en|Last saved values have been recalled."_t);
        }
        m.acknowledge(kLoopReturnNotice);
    });
}
