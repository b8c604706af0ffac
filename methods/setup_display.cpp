// Local display: language, flow rate and totalizer screens, display lock; written and read back once.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes configure_display_method{
    .label = u"|en|Configure Display"_t,
    .help =
        u"|en|Set flow rate items, totalizer items and language that will be"
        u" displayed on the transmitter."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(configure_display_method)

DD_METHOD_BODY(configure_display_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();  // no loop warning
        // The four values are entered one after another, and nothing is sent until all four are
        // in.
        m.getDevVarValue(
            u"|en|Display Language Configuration\r\n\r\nSelect the language for the"
            u" transmitter's display:"_t,
            u"loi_lang"_t);
        m.getDevVarValue(
            u"|en|Flowrate Display Configuration\r\n\r\nThis allows you to configure"
            u" the items that the LOI will display when at the flowrate screen:"_t,
            u"loi_flow_display"_t);
        m.getDevVarValue(
            u"|en|Totalizer Display Configuration\r\n\r\n"
            u"This allows you to configure the items that the LOI will display"
            u" when at the totalizer screen:"_t,
            u"loi_tot_display"_t);
        m.getDevVarValue(
            u"|en|Display Lock Configuration\r\n"
            u"This allows you to enable or disable the display lock. Enabling the"
            u" display lock will disable the operator interface keys to prevent"
            u" inadvertent changes that may be caused by wiping the glass cover."_t,
            u"loi_display_lock"_t);
        // 198 and then 197, once each, with no loop around them, unlike editUntilAccepted.
        m.sendAndShow(198, status);
        // Unlike the other setup methods, no return notice follows.
        m.sendAndShow(197, status);
    });
}
