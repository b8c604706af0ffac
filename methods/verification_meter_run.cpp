// Meter verification: confirms, takes the test scope and condition, starts the test (192), polls until the
// device no longer reports it in progress, reads the results (193, 210, 212) and shows the result.
#include "methods/frame.h"
#include "methods/verification_texts.h"

namespace dd::method::rows {
constexpr Attributes run_Z9K3i_verif_method{
    .label = u"|en|Run Meter Verification"_t,
    .help = u"|en|Run the meter verification test to check the transmitter, sensor, or entire installation"
            u" and verify that performance is within necessary tolerances. When choosing the test scope"
            u" consider the following:\r\n\r\n'Sensor and Transmitter':\r\nThe following tests will be conducted:"
            u" Sensor Cal Test, Coil Circuit Test, Electrode Circuit Test* and Transmitter Cal Test.\r\n\r\n"
            u"'Sensor only':\r\nThe following tests will be conducted: Sensor Cal Test, Coil Circuit Test"
            u" and Electrode Circuit Test*.\r\n\r\n'Transmitter only':\r\nOnly the Transmitter Cal Test will be"
            u" conducted.\r\n\r\n*Please note: Electrode Circuit Test is not conducted if the test condition"
            u" is 'Empty Pipe'."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(run_Z9K3i_verif_method)

DD_METHOD_BODY(run_Z9K3i_verif_method) {
    using namespace dd::method;
    using namespace dd::method::verification;
    constexpr Text id = u"id"_t, choice = u"choice"_t, result = u"result"_t, number_of_tries = u"number_of_tries"_t,
                   delay_time = u"delay_time"_t, digital_status_retries = u"digital_status_retries"_t,
                   status = u"status"_t, xmtr_status = u"xmtr_status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {integerArray(id, 2), integer(choice), integer(result), integer(number_of_tries), integer(delay_time),
                 integer(digital_status_retries), charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength)});
    m.run([&] {
        // The counters and the result id are set before the prologue; id[0] is the item id of
        // meter_verif_result, shown through %{0} at the end.
        m.integer(number_of_tries) = 0;
        m.integer(delay_time) = 10;
        m.integer(digital_status_retries) = PollLimit_LongTestPolls;
        m.element(id, 0) = m.varId(u"meter_verif_result"_t);
        m.standardPrologue();
        m.loopWarning();
        // The lambda is called at once so that each early return leaves the test steps but still
        // reaches the closing notice after it.
        [&] {
            m.integer(choice) = m.selectFromList(
                u"|en|Running flowmeter verification will take up to 5 minutes. Do you want to proceed?"_t, kYesNo);
            // Any answer other than 0, the first entry of kYesNo, returns here without contacting
            // the device.
            if (m.integer(choice) != 0) return;
            m.acknowledge(u"|en|Please note that if the flow is changing, the"
                          u" transmitter meter verification test may fail."_t);
            // getDevVarValue's result is kept; a non-zero result from either dialog returns before
            // command 192, so the test starts only after both the scope and the condition dialogs
            // return 0.
            m.integer(result) =
                m.getDevVarValue(u"|en|Select system components to verify:"_t, u"meter_verif_test_scope"_t);
            if (m.integer(result) != 0) return;
            m.integer(result) =
                m.getDevVarValue(u"|en|Select test condition of the process:"_t, u"meter_verif_test_cond_in"_t);
            if (m.integer(result) != 0) return;

            // A failed start is shown and the method calls abort rather than returning from the
            // lambda.
            m.send(192, status);
            if (m.item(status, 0) != HartResponseCode_Success) {
                m.displayResponseStatus(192, m.item(status, 0));
                m.acknowledge(u"|en|The previous error was seen while trying to initiate"
                              u" a transmitter verification test."_t);
                m.abort();
            }
            m.timedPolling(u"|en|Transmitter verification in progress...."_t, number_of_tries, delay_time,
                           digital_status_retries, status, xmtr_status);
            // A response code still reporting update in progress after the poll limit means the
            // test did not end; the results are then not read.
            if (m.item(status, 0) == HartResponseCode_UpdateInProgress) {
                m.acknowledge(u"|en|Device failure. Device may be stuck in verification test."_t);
                return;
            }
            // The three reads share status, so each overwrites the previous response code before
            // the result is shown.
            m.send(193, status);
            m.send(210, status);
            m.send(212, status);
            m.acknowledge(u"|en|Meter Verification result: %{0}"_t, idsOf(id));
        }();
        m.acknowledge(kLoopReturnNotice);
    });
}
