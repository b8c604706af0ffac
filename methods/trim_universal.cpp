// Universal trim: adapts the transmitter to another make of sensor against a known flow rate.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes electronics_univ_trim{
    .label = u"|en|Universal Trim"_t,
    .help = u"|en|Universal Auto Trim - used to configure other manufacturer's sensor. The trim determines the "
            u"correct sensor gain and coil drive current."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(electronics_univ_trim)

DD_METHOD_BODY(electronics_univ_trim) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, xmtr_status = u"xmtr_status"_t, var_id = u"var_id"_t, id = u"id"_t,
                   fval = u"fval"_t, number_of_tries = u"number_of_tries"_t, delay_time = u"delay_time"_t,
                   digital_status_retries = u"digital_status_retries"_t, coil_freq = u"coil_freq"_t,
                   getdev_err = u"getdev_err"_t, flow_unit = u"flow_unit"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength), integerArray(var_id, 1),
                 integerArray(id, 2), real(fval), integer(number_of_tries), integer(delay_time),
                 integer(digital_status_retries), integer(coil_freq), integer(getdev_err), integer(flow_unit)});
    m.run([&] {
        auto c = [&] { return m.item(status, 0); };
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // var_id[0] holds the item id of flow_units, which the %{0} in the prompt below shows as
        // the unit of the entered rate.
        m.element(var_id, 0) = m.varId(u"flow_units"_t);
        m.acknowledge(u"|en|Set flow to known rate."_t);
        // Cleared to 0 before the prompt, so the dialog opens on 0 rather than on an earlier trim
        // value.
        m.assignFloat(u"auto_trim_value"_t, 0.0f);
        m.getDevVarValue(u"|en|Enter flow rate in %{0}:"_t, u"auto_trim_value"_t, idsOf(var_id));
        // Command 168 starts the trim with the entered rate; any non-zero code is shown and the
        // method aborts without polling.
        m.send(168, status);
        if (c() != 0) {
            m.displayResponseStatus(168, c());
            m.acknowledge(
                u"|en|The previous error was seen while trying to initiate universal trim. Method will abort."_t);
            m.abort();
        }
        m.integer(number_of_tries) = 0;
        m.integer(delay_time) = 10;
        // Polling starts at zero tries, waits 10 between polls and is bounded by the zero-trim
        // poll limit.
        m.integer(digital_status_retries) = PollLimit_ZeroTrimPolls;
        m.timedPolling(u"|en|Universal trim in progress..."_t, number_of_tries, delay_time, digital_status_retries,
                       status, xmtr_status);
        // No branch here calls abort: a stuck device, a set bit 0x20 in status byte 3, or a pass
        // each only shows a message before command 132 is sent.
        if (c() == HartResponseCode_UpdateInProgress) {
            m.acknowledge(u"|en|Device failure. Device may be stuck in Auto Trim"_t);
        } else if (m.item(xmtr_status, 3) & 0x20) {
            m.displayXmtrStatus(u"device_specific_status_3"_t, 0x20);
            m.acknowledge(u"|en|Device failed Auto Trim. Sensor may be bad."_t);
        } else {
            m.acknowledge(u"|en|Universal Trim passed."_t);
        }
        m.sendCommand(132);
        m.acknowledge(kLoopReturnNotice);
    });
}
