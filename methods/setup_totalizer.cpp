// Totalizer: units and control, each written once.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes configure_totalizer{
    .label = u"|en|Totalizer"_t,
    .help = u"|en|Configure the totalizer units and control."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(configure_totalizer)

DD_METHOD_BODY(configure_totalizer) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    // The only local is the status buffer, which both sends below share and overwrite in turn.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Both device variables are edited before either command goes out; command 185 is then
        // sent first and command 146 after it, each with its response shown.
        m.getDevVarValue(u"|en|Totalizer Units\r\n\r\nSelect the units for the totalizer:"_t, u"gross_total_units"_t);
        m.getDevVarValue(u"|en|Totalizer Control\r\n\r\nSelect the operating mode of the totalizer:"_t,
                         u"total_control"_t);
        m.sendAndShow(185, status);
        m.sendAndShow(146, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
