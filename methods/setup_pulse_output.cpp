// Pulse output: mode, scaling and, in pulse output mode, the pulse width.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes pulse_output_method{
    .label = u"|en|Pulse Output"_t,
    .help = u"|en|Configure the pulse output mode, scaling and pulse width."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(pulse_output_method)

DD_METHOD_BODY(pulse_output_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, choice = u"choice"_t, po_mode = u"po_mode"_t;
    // The po_mode value for Pulse Output. The pulse width is asked only in this mode.
    constexpr SHORT kPulseOutputMode = 0;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        m.getDevVarValue(
            u"|en|Pulse Mode\r\n\r\nSelect the pulse output mode of operation.\r\n"
            u"This sets the pulse output to either Pulse Output or Frequency Output."
            u" In Frequency Output, the pulse width is automatically set to 50% duty cycle."
            u" If a specific pulse width is required select Pulse Output."_t,
            po_mode);
        // The mode goes out with 196 before scaling, so the mode test below reads po_mode after
        // that command.
        m.sendAndShow(196, status);
        // Scaling is asked again until command 135 succeeds.
        setup::editUntilAccepted(m,
                                 u"|en|Pulse Scaling\r\n\r\n"
                                 u"The pulse output scaling is designed to operate between 0 and 10000 Hz."
                                 u" Enter the pulse scaling for the pulse output.\r\n1 pulse =:"_t,
                                 u"pulse_scaling"_t, 135, status);
        // With any mode other than 0 the width step is skipped. In mode 0 the width is asked again
        // until command 136 succeeds.
        if (m.iVarValue(po_mode) == kPulseOutputMode)
            setup::editUntilAccepted(m,
                                     u"|en|Pulse Width\r\n\r\nEnter the pulse width for the pulse output.\r\n"
                                     u"The pulse width or duration of the pulse can be adjusted to match"
                                     u" the requirements of different counters or controllers."
                                     u" The acceptable values are between 0.1 and 650 ms."_t,
                                     u"pulse_width_value"_t, 136, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
