// Burst mode wizard: the user switches burst mode through a working copy and, when it is on, chooses the
// burst command.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes burstmode_method{
    .label = u"|en|Burst Mode"_t,
    .help = u"|en|Configure burst mode."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(burstmode_method)

DD_METHOD_BODY(burstmode_method) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t;
    // One status array serves both commands, 109 and 108.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Seeds the working copy as 0 or 1. A device value of 0 stays 0, and any other value, for
        // example 3, becomes 1.
        if (m.iVarValue(u"burst_mode_select"_t) == 0)
            m.iAssign(u"burst_mode_select_method_local"_t, 0);
        else
            m.iAssign(u"burst_mode_select_method_local"_t, 1);
        // Saves the seeded working copy before the user edits it.
        m.saveValues();
        m.getDevVarValue(u"|en|Burst Mode\r\n\r\n"
                         u"Enable or disable burst mode:\r\n"
                         u"When enabled, this function broadcasts the primary"
                         u" variables or all dynamic variables approximately three to four times a second. It"
                         u" is a specialized function used in very specific applications."_t,
                         u"burst_mode_select_method_local"_t);
        // The edited value goes back into burst_mode_select, which command 109 then sends.
        m.iAssign(u"burst_mode_select"_t, m.iVarValue(u"burst_mode_select_method_local"_t));
        m.sendAndShow(109, status);
        // The burst command is chosen only when burst mode now equals 1. Any other value skips
        // command 108.
        if (m.iVarValue(u"burst_mode_select"_t) == 1) {
            m.getDevVarValue(u"|en|Burst Options\r\n\r\n"
                             u"Select the variables to broadcast over the transmitter burst."
                             u" Choose one of the following:"_t,
                             u"burst_command_number"_t);
            // Sends the chosen burst_command_number.
            m.sendAndShow(108, status);
        }
        m.acknowledge(kLoopReturnNotice);
    });
}
