// Basic diagnostics: empty pipe, reverse flow and electronics temperature on or off (commands 177 and
// 182), and the empty pipe trigger level and counts (command 190) when empty pipe is chosen.
#include "methods/diagnostics_frame.h"

namespace dd::method::rows {
constexpr Attributes config_basic_diag_method{
    .label = u"|en|Configure Basic Diagnostics"_t,
    .help = u"Enable or disable the basic diagnostics and configure settings. Basic diagnostics"
            u" include: 'Empty Pipe', 'Reverse Flow' and 'Electronics Temperature Out of Range'."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(config_basic_diag_method)

DD_METHOD_BODY(config_basic_diag_method) {
    using namespace dd::method;
    using namespace dd::method::diagnostics;
    constexpr Text selection = u"selection"_t, value = u"value"_t, total = u"total"_t;
    constexpr Text options = u"basic_diagnostics_options_local"_t, handling = u"diagnostic_hand_0"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(selection), integer(value), integer(total)});
    m.run([&] {
        opening(m);
        // The user edits the basic options bit set. saveValues runs before the bits are read back
        // into value.
        m.getDevVarValue(kEnableDiagnosticsPrompt, options);
        m.saveValues();
        m.integer(value) = m.iVarValue(options);

        // Bit 0x20 of the options selects reverse flow. reverse_flow_mode gets 1 or 0, and command
        // 177 writes it.
        m.iAssign(u"reverse_flow_mode"_t, (m.integer(value) & 0x20) != 0 ? 1 : 0);
        writeStep(m, 177);

        // Only the empty pipe (0x01) and electronics temperature (0x08) bits of the handling byte change.
        m.integer(value) = m.integer(value) & 9;
        // First set, then clear: the OR turns on the chosen bits, and the mask 255 - (9 - value)
        // turns off the ones not chosen. This works because value is a subset of 9. With value
        // 0x08 the mask is 254, so 0x01 is cleared and 0x08 is kept. With value 0 the mask is 246,
        // and with 9 it is 255.
        m.iAssign(handling, narrow(m.iVarValue(handling) | m.integer(value)));
        m.iAssign(handling, narrow(m.iVarValue(handling) & subtract(255, subtract(9, m.integer(value)))));
        writeStep(m, 182);

        // The options are read again here. When empty pipe (0x01) is on, the trigger level (3 to
        // 2000) and the counts (5 to 50) are asked for with range repeat, and command 190 writes
        // both together.
        if ((m.iVarValue(options) & 0x01) != 0) {
            editInRange(m,
                        u"|en|Empty Pipe Trigger Level\r\n\r\nEnter empty pipe trigger level:\r\n"
                        u"This values configures the"
                        u" threshold limit that the Empty Pipe Value must exceed before"
                        u" the Empty Pipe diagnostic alert activates. It can be configured"
                        u" between 3 and 2000."_t,
                        u"ep_set_level_value"_t, 3, 2000);
            editInRange(m,
                        u"|en|Empty Pipe Counts\r\n\r\nEnter empty pipe counts:\r\nThis value configures the number of "
                        u"consecutive updates that the Empty Pipe Value must exceed the Empty Pipe Trigger Level"
                        u" before the empty Pipe diagnostic alert activates. It can be configured"
                        u" between 5 and 50."_t,
                        u"ep_trigger_counts"_t, 5, 50);
            writeStep(m, 190);
        }
        // Ends by acknowledging the shared notice to return the loop to automatic control.
        closingText(m);
    });
}
