// Alarm level wizard: the user chooses the alarm level standard of the analog output.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes alarm_level_method{
    .label = u"|en|Alarm Level"_t,
    .help = u"|en|Configure the alarm level that sets that alarm and saturation values."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(alarm_level_method)

DD_METHOD_BODY(alarm_level_method) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t;
    // The only local is the status array that sendAndShow fills for command 174.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // The result of the edit is not checked, so command 174 is sent even if the user leaves
        // the edit unchanged.
        m.getDevVarValue(u"|en|Analog Alarm Level Configuration\r\n\r\n"
                         u"Select the %[L]{analog_standard_mode}:"_t,
                         u"analog_standard_mode"_t);
        // Sends command 174 with the chosen standard and shows its response status.
        m.sendAndShow(174, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
