// Auto zero: with the tube full and no flow, the device zeroes its flow measurement at 37 Hz coil drive.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes auto_zero{
    .label = u"|en|Auto Zero"_t,
    .help = u"|en|Auto Zero"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(auto_zero)

void dd::method::wiztrim::autoZeroRun(MethodRun& m, Text status, Text xmtr_status, Text number_of_tries,
                                      Text delay_time, Text digital_status_retries) {
    // The user confirms the tube and coil conditions before command 43 starts the zero.
    m.acknowledge(u"|en|Fill tube with no flow and set coil frequency to 37 Hz."_t);
    // Command 43 starts the zero. Its response code is in byte 0 of status.
    m.send(43, status);
    // Any nonzero response code is shown with a context message, and the method aborts before
    // polling.
    if (m.item(status, 0) != 0) {
        m.displayResponseStatus(43, m.item(status, 0));
        m.acknowledge(u"|en|The previous error was seen while trying to initiate auto zero"_t);
        m.abort();
    }
    // The counter and delay are reset on every run. The poll limit is left to the caller.
    m.integer(number_of_tries) = 0;
    m.integer(delay_time) = 10;
    m.timedPolling(u"|en|Auto Zero in progress.."_t, number_of_tries, delay_time, digital_status_retries, status,
                   xmtr_status);
    // Outcomes are checked in order: a stuck UpdateInProgress first, then bit 0x40 of byte 4 of
    // xmtr_status, and otherwise a pass.
    if (m.item(status, 0) == HartResponseCode_UpdateInProgress) {
        m.acknowledge(u"|en|Device failure. Device may be stuck in Auto Zero."_t);
    } else if ((m.item(xmtr_status, 4) & 0x40) != 0) {
        // Shows device_specific_status_4 limited to the 0x40 bit that failed the zero.
        m.displayXmtrStatus(u"device_specific_status_4"_t, 0x40);
        m.acknowledge(u"|en|Device failure in Auto Zero."_t);
    } else {
        m.acknowledge(u"|en|Auto Zero passed"_t);
    }
}

DD_METHOD_BODY(auto_zero) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, xmtr_status = u"xmtr_status"_t, number_of_tries = u"number_of_tries"_t,
                   delay_time = u"delay_time"_t, digital_status_retries = u"digital_status_retries"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength), integer(number_of_tries),
                 integer(delay_time), integer(digital_status_retries)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // A coil_drive_frequency of 1 is the only value accepted, and it also sets the zero-trim
        // poll limit. Any other value aborts before command 43 is sent.
        if (m.iVarValue(u"coil_drive_frequency"_t) == 1) {
            m.integer(digital_status_retries) = PollLimit_ZeroTrimPolls;
        } else {
            m.acknowledge(u"|en|The coil frequency is not 37 Hz. Set the coil frequency to 37 Hz and retry the"
                          u" auto zero. The method will now abort."_t);
            m.abort();
        }
        // Runs the shared zero sequence with this method's locals. The poll limit was set just
        // above.
        autoZeroRun(m, status, xmtr_status, number_of_tries, delay_time, digital_status_retries);
        m.acknowledge(kLoopReturnNotice);
    });
}
