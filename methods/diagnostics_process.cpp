// Process diagnostics: process noise, line noise and electrode coating on or off (command 182), and the
// two electrode coating limits (command 236) when coating is chosen.
#include "methods/diagnostics_frame.h"

namespace dd::method::rows {
constexpr Attributes config_process_diag_method{
    .label = u"|en|Configure Process Diagnostics"_t,
    .help = u"|en|Enable or disable the process diagnostics and configure settings."
            u" Advanced process diagnostics include: 'Line Noise', 'Process Noise'"
            u" and 'Electrode Coating'."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(config_process_diag_method)

namespace {
// The options the prompt offers: process noise, line noise, electrode coating.
constexpr LONG kOfferedOptions = 0x02 | 0x04 | 0x10;
}  // namespace

DD_METHOD_BODY(config_process_diag_method) {
    using namespace dd::method;
    using namespace dd::method::diagnostics;
    constexpr Text value = u"value"_t, total = u"total"_t;
    constexpr Text options = u"adv_diagnostics_options_local"_t, handling = u"diagnostic_hand_0"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(value), integer(total)});
    m.run([&] {
        opening(m);
        m.getDevVarValue(kEnableDiagnosticsPrompt, options);
        m.saveValues();
        // Bits outside the offered ones are dropped: the merge below must not clear a basic diagnostic.
        m.integer(value) = m.iVarValue(options) & kOfferedOptions;

        // Only the process noise, line noise and coating bits (0x02, 0x04, 0x10) of the handling byte change.
        m.iAssign(handling, narrow(m.iVarValue(handling) | m.integer(value)));
        m.integer(total) = kOfferedOptions;
        m.iAssign(handling,
                  narrow(m.iVarValue(handling) & subtract(255, subtract(m.integer(total), m.integer(value)))));
        writeStep(m, 182);

        if ((m.iVarValue(options) & 0x10) != 0) {
            editRealInRange(m,
                            u"|en|Electrode Coating Level 1 Limit\r\n\r\nEnter electrode coating level 1 limit:\r\n"
                            u"Set the criteria for the electrode coating"
                            u" limit 1 which indicates when coating is starting to occur, but has not compromised"
                            u" the flow measurement. It can be configured between 0 and 100,000 kOhms."_t,
                            u"elect_coat_level_1"_t, 0, 100000);
            do {
                editRealInRange(m,
                                u"|en|Electrode Coating Level 2 Limit\r\n\r\nSet the criteria for the electrode coating"
                                u" limit 2 which indicates when coating is affecting the flow measurement, and the"
                                u" meter should be serviced immediately.  It can be configured between 0 and 100,000"
                                u" kOhms. The value of this limit must be greater than the level 1 limit"
                                u" configuration."_t,
                                u"elect_coat_level_2"_t, 0, 100000);
                writeStep(m, 236);
            } while (m.codeIsAnyOf(status, {65, 112}));
        }
        closingText(m);
    });
}
