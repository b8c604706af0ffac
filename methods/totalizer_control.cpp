// Totalizer start/stop/reset: the user edits the totalizer control and command 146 writes it.
#include "methods/frame.h"

namespace dd::method::rows {
constexpr Attributes method_startstopreset_totalizer{
    .label = u"|en|Start/Stop/Reset"_t,
    .help = u"|en|Configure the totalizer control."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(method_startstopreset_totalizer)

DD_METHOD_BODY(method_startstopreset_totalizer) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    // Named once because the same number is both sent and passed to displayResponseStatus.
    constexpr LONG totalizer_control = 146;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        m.getDevVarValue(u"|en|Totalizer Control" u"\r\n" u"\r\n" u"Select the operating mode of the totalizer:"_t,
                         u"total_control"_t);
        // The edit above is written only by this one send; there is no loop that asks again on a
        // refusal.
        m.send(totalizer_control, status);
        // Byte 0 of status holds the response code; only a non-zero code is shown, and either way
        // the method goes on to the closing notice rather than aborting.
        if (m.item(status, 0) != 0) m.displayResponseStatus(totalizer_control, m.item(status, 0));
        m.acknowledge(kLoopReturnNotice);
    });
}
