// Electrode coating maximum reset: command 237 once, confirmed when the device accepts it.
#include "methods/frame.h"
#include "methods/verification_texts.h"

namespace dd::method::rows {
constexpr Attributes clear_electrode_coat_max_method{
    .label = u"|en|Reset Maximum Coating Value"_t,
    .help = u"|en|This method will clear the electrode coating maximum value."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(clear_electrode_coat_max_method)

DD_METHOD_BODY(clear_electrode_coat_max_method) {
    using namespace dd::method;
    using namespace dd::method::verification;
    constexpr Text status = u"status"_t, choice = u"choice"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice)});
    m.run([&] {
        m.standardPrologue();
        m.loopWarning();
        m.integer(choice) = m.selectFromList(u"|en|Reset 'Electrode Coating' maximum value?"_t, kYesNo);
        // Only choice 0, the first entry of kYesNo, sends command 237; any other choice goes
        // straight to the closing notice.
        if (m.integer(choice) == 0) {
            m.send(237, status);
            // The two checks are exclusive: a non-success code is shown, a success is confirmed,
            // and in neither case does the method abort.
            if (m.item(status, 0) != HartResponseCode_Success) m.displayResponseStatus(237, m.item(status, 0));
            if (m.item(status, 0) == HartResponseCode_Success)
                m.acknowledge(u"|en|'Electrode Coating' maximum value reset."_t);
        }
        m.acknowledge(kLoopReturnNotice);
    });
}
