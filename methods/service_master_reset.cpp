// Master reset: resets the transmitter with command 42 after the gate and two warnings.
#include "methods/frame.h"

namespace dd::method::rows {
constexpr Attributes master_reset{
    .label = u"|en|Master Reset"_t,
    .help = u"|en|Reset the transmitter."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(master_reset)

DD_METHOD_BODY(master_reset) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // The retry count is set to 3 before the warnings, so it is already in place when command
        // 42 goes out.
        m.setNumberOfRetries(3);
        // The user must acknowledge the warning, and a five-second delay then precedes the
        // command.
        m.acknowledge(u"|en|Warning: Resetting the transmitter will affect all outputs."_t);
        m.delay(5, u"|en|Resetting transmitter..."_t);
        m.send(42, status);
        // Only a successful reset tells the user the loop may return to automatic control.
        if (m.item(status, 0) != HartResponseCode_Success)
            m.displayResponseStatus(42, m.item(status, 0));
        else
            m.acknowledge(u"|en|Transmitter has been reset. Loop may be returned to automatic control."_t);
    });
}
