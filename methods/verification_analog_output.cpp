// Analog output verification: starts the analog feedback test (211), polls until the device no longer
// reports it in progress, reads the results (193, 194) and shows the overall result.
#include "methods/frame.h"
#include "methods/verification_texts.h"

namespace dd::method::rows {
constexpr Attributes ao_verify_method{
    .label = u"|en|Run 4-20 mA Verification"_t,
    .help = u"|en|The 4-20 mA Loop Verification diagnostic provides a means of verifying the"
            u" analog output loop is functioning properly. This diagnostic checks the"
            u" integrity of the analog loop and provides a health status of the circuit."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(ao_verify_method)

DD_METHOD_BODY(ao_verify_method) {
    using namespace dd::method;
    using namespace dd::method::verification;
    constexpr Text id = u"id"_t, choice = u"choice"_t, number_of_tries = u"number_of_tries"_t,
                   delay_time = u"delay_time"_t, digital_status_retries = u"digital_status_retries"_t,
                   status = u"status"_t, xmtr_status = u"xmtr_status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {integerArray(id, 2), integer(choice), integer(number_of_tries), integer(delay_time),
                 integer(digital_status_retries), charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength)});
    m.run([&] {
        // The polling counters and the result id are set before the prologue; id[0] is the item id
        // of ao_fb_result, shown through %{0} in the final message.
        m.integer(number_of_tries) = 0;
        m.integer(delay_time) = 10;
        m.integer(digital_status_retries) = PollLimit_LongTestPolls;
        m.element(id, 0) = m.varId(u"ao_fb_result"_t);
        m.standardPrologue();
        m.loopWarning();
        m.integer(choice) =
            m.selectFromList(u"|en|Analog feedback test will take up to 5 minutes. Proceed?"_t, kYesNo);
        // 0 is the first entry of kYesNo; any other choice skips straight to the closing notice.
        if (m.integer(choice) == 0) {
            m.send(211, status);
            // Compared against HartResponseCode_Success; a failure to start is shown and the
            // method aborts before any polling.
            if (m.item(status, 0) != HartResponseCode_Success) {
                m.displayResponseStatus(211, m.item(status, 0));
                m.acknowledge(u"|en|The previous error was seen while trying to initiate the analog feedback test."_t);
                m.abort();
            }
            m.timedPolling(u"|en|Analog feedback test in progress..."_t, number_of_tries, delay_time,
                           digital_status_retries, status, xmtr_status);
            // Still reporting update in progress after the poll limit means the test did not
            // finish, so no results are read; otherwise 193 and 194 are sent before the result is
            // shown.
            if (m.item(status, 0) == HartResponseCode_UpdateInProgress) {
                m.acknowledge(u"|en|Device failure. Device may be stuck in analog feedback test."_t);
            } else {
                m.sendCommand(193);
                m.sendCommand(194);
                m.acknowledge(u"|en|4-20 mA Verification result: %{0}"_t, idsOf(id));
            }
        }
        m.acknowledge(kLoopReturnNotice);
    });
}
