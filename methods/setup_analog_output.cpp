// Analog output: the flow units and the range, then the damping.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes analog_output_method{
    .label = u"|en|Analog Output"_t,
    .help = u"|en|Configure the analog output units, scaling and damping."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(analog_output_method)

DD_METHOD_BODY(analog_output_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, choice = u"choice"_t, flow_damping_value = u"flow_damping_value"_t;
    // Upper damping bound in seconds, matching the 0 to 256 of the prompt.
    constexpr DOUBLE kMaxDamping = 256.0;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Units and range are finished, with command 35 accepted, before damping is asked.
        setup::flowUnitsAndRangeSteps(m, status);
        // Both bounds are tested, each on a fresh read.
        auto outOfRange = [&] {
            // 256 passes and 256.5 fails, and any value below zero fails too. The prompt then
            // repeats with no message.
            const bool tooLong = m.fVarValue(flow_damping_value) > kMaxDamping;
            const bool negative = m.fVarValue(flow_damping_value) < 0.0;
            return tooLong || negative;
        };
        do {
            m.getDevVarValue(
                u"|en|Damping\r\n\r\nEnter the damping value for the analog output:\r\n"
                u"This value is used to smooth fluctuations in output by damping"
                u" the response time, in seconds, to a step change in flow rate."
                u" It can be configured for 0 to 256 seconds."_t,
                flow_damping_value);
        } while (outOfRange());
        // Command 34 is sent once, only after an accepted value.
        m.sendAndShow(34, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
