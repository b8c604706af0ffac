// Reverse flow wizard: the user enables or disables reading reverse flow, through a working copy.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes reverse_flow_method{
    .label = u"|en|Reverse Flow"_t,
    .help = u"|en|Configure the transmitter's ability to read reverse flow."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(reverse_flow_method)

DD_METHOD_BODY(reverse_flow_method) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Command 176 runs first, so the working copy starts from the device's current
        // reverse_flow_mode.
        m.sendCommand(176);
        // The user edits the copy, not reverse_flow_mode itself, which changes only after the edit
        // is done.
        m.iAssign(u"reverse_flow_mode_local"_t, m.iVarValue(u"reverse_flow_mode"_t));
        m.getDevVarValue(u"|en|Configure Reverse Flow\r\n"
                         u"Enable or disable the transmitter's ability to read reverse flow."_t,
                         u"reverse_flow_mode_local"_t);
        // Copies the edited value back so that command 177 sends it.
        m.iAssign(u"reverse_flow_mode"_t, m.iVarValue(u"reverse_flow_mode_local"_t));
        // Writes the mode and shows the device's response.
        m.sendAndShow(177, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
