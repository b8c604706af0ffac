// Pulse output test: fixes the pulse output at entered frequencies until End, and its abort method, which
// releases the output.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes fixed_frequency_mode{
    .label = u"|en|Pulse Output Test"_t,
    .help = u"|en|The Pulse Output Loop Test allows you to drive the frequency output at terminals 3 and 4 to a "
            u"desired value. This capability allows you to check auxiliary equipment prior to start-up. On the LOI "
            u"the test will end after five minutes if the transmitter is not returned to normal operation "
            u"manually."_t,
};
// Attributes of the abort method that fixed_frequency_mode registers under this name.
constexpr Attributes leave_fixed_pulse_output{
    .label = u"Leaving FO1 Fixed Pulse Frequency Mode"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(fixed_frequency_mode)
DD_METHOD_ATTRIBUTES(leave_fixed_pulse_output)

namespace dd::method {
namespace {
// The device variable that both methods set just before sending command 145: the entered
// frequency, or 0.
constexpr Text kPulseOutputTest = u"pulse_output_test"_t;
}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(fixed_frequency_mode) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, choice = u"choice"_t, pulse_output_test_local = u"pulse_output_test_local"_t,
                   pulse_output_value_local = u"pulse_output_value_local"_t, var_id = u"var_id"_t;
    // status receives each command's response. var_id holds the two variable ids that the
    // acknowledgements format as {0} and {1}.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice), integer(pulse_output_test_local),
                 real(pulse_output_value_local), integerArray(var_id, 2)});
    m.run([&] {
        // First byte of status, read again at each call.
        auto c = [&] { return m.item(status, 0); };
        // Both comparisons are made, each reading the value afresh.
        auto outsideRange = [&] {
            const bool below = m.iVarValue(kPulseOutputTest) < 1;
            const bool above = m.iVarValue(kPulseOutputTest) > 11000;
            return below || above;
        };
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Registered before the first command 145, so leave_fixed_pulse_output is already on the
        // list once the output has been set. That method writes 0 and sends 145.
        m.addAbortMethod(u"leave_fixed_pulse_output"_t);
        // Response code 5 to any later command takes the Abort action instead of reaching the
        // checks in the loop.
        m.setResponseCodeHandling(5, StatusHandlingAction_Abort);
        // Element 0 is the test variable and element 1 is pulse_output_value. The messages below
        // pick them as {0} and {1}.
        m.element(var_id, 0) = m.varId(kPulseOutputTest);
        m.element(var_id, 1) = m.varId(u"pulse_output_value"_t);
        // Each pass sends command 145 once. The loop goes on while the user picks Enter value
        // (index 0). End (index 1) leaves it after one last send.
        do {
            m.integer(choice) = m.selectFromList(u"|en|Set pulse output value"_t, u"|en|Enter value;End"_t);
            if (m.integer(choice) == 0) {
                do {
                    // Asks again until the value lies within 1 to 11000. Entering 0 or 11001 shows
                    // the range text and prompts again, while 1 and 11000 pass.
                    m.getDevVarValue(u"|en|Enter pulse output:"_t, kPulseOutputTest);
                    if (outsideRange())
                        m.acknowledge(u"|en|Enter pulse output test value between 1 Hz and 11000 Hz."_t);
                } while (outsideRange());
            } else {
                // End writes 0 before the send, the same value the abort method writes.
                m.assignInt(kPulseOutputTest, 0);
            }
            m.send(145, status);
            // A nonzero first status byte is shown against command 145. On success only an entered
            // value is acknowledged; End shows nothing here.
            if (c() != 0) {
                m.displayResponseStatus(145, c());
            } else if (m.integer(choice) == 0) {
                // From 10 up the two-digit format is used and below it the one-digit one, so 250
                // takes the first and 5 the second.
                if (m.iVarValue(kPulseOutputTest) == 0)
                    m.acknowledge(u"|en|Pulse output is %[.2f]{1} Hz."_t, idsOf(var_id));
                else if (m.iVarValue(kPulseOutputTest) >= 10)
                    m.acknowledge(u"|en|Pulse output now set to %[2d]{0} Hz."_t, idsOf(var_id));
                else
                    m.acknowledge(u"|en|Pulse output now set to %[1d]{0} Hz."_t, idsOf(var_id));
            }
        } while (m.integer(choice) == 0);
        m.acknowledge(kLoopReturnNotice);
    });
}

DD_METHOD_BODY(leave_fixed_pulse_output) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, var_id = u"var_id"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integerArray(var_id, 1)});
    m.run([&] {
        // All communication and device status bits are ignored, so the send and the delay below
        // run whatever the device reports.
        m.setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.assignInt(kPulseOutputTest, 0);
        m.send(145, status);
        // A refusal leaves a five-second warning. Success waits two seconds with no text.
        if (m.item(status, 0) != 0)
            m.delay(5, u"|en|Warning- Device may have 'Pulse Output' at a fixed value."_t);
        else
            m.delay(2, u""_t);
        // Shown in both cases.
        m.acknowledge(kLoopReturnNotice);
    });
}
