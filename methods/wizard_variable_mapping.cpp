// Variable mapping wizard: the user maps the secondary, third and fourth variables through working copies.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes variablemapping_method{
    .label = u"|en|Variable Mapping"_t,
    .help = u"|en|Configure variable mapping."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(variablemapping_method)

DD_METHOD_BODY(variablemapping_method) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text status = u"status"_t, id = u"id"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integerArray(id, 2)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Command 50 runs first, so each working copy below starts from the device's current
        // variable code.
        m.sendAndShow(50, status);
        // Each working copy is seeded from its device code right before its own edit. Leaving an
        // edit unchanged therefore writes the same code back.
        m.iAssign(u"secondVariables_local"_t, m.iVarValue(u"secondary_variable_code"_t));
        m.getDevVarValue(u"|en|Variable Mapping\r\n\r\n"
                         u"Select the 'Secondary Variable' of the transmitter to be mapped:\r\n"
                         u"Note: The Primary Variable is configured for Flow."_t,
                         u"secondVariables_local"_t);
        // The third and fourth copies follow the same seed-then-edit order as the secondary copy.
        m.iAssign(u"thirdVariables_local"_t, m.iVarValue(u"tertiary_variable_code"_t));
        m.getDevVarValue(u"|en|Variable Mapping\r\n\r\n"
                         u"Select the 'Third Variable' of the transmitter to be mapped:\r\n\r\n"
                         u"Note: The Primary Variable is configured for Flow."_t,
                         u"thirdVariables_local"_t);
        m.iAssign(u"fourthVariables_local"_t, m.iVarValue(u"quaternary_variable_code"_t));
        m.getDevVarValue(u"|en|Variable Mapping\r\n\r\n"
                         u"Select the 'Fourth Variable' of the transmitter to be mapped:\r\n\r\n"
                         u"Note: The Primary Variable is configured for Flow."_t,
                         u"fourthVariables_local"_t);
        // All three codes are copied back only after all three edits are done, and are then sent
        // together in one command 51.
        m.iAssign(u"secondary_variable_code"_t, m.iVarValue(u"secondVariables_local"_t));
        m.iAssign(u"tertiary_variable_code"_t, m.iVarValue(u"thirdVariables_local"_t));
        m.iAssign(u"quaternary_variable_code"_t, m.iVarValue(u"fourthVariables_local"_t));
        // Command 51 writes the three mappings and shows the device's response.
        m.sendAndShow(51, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
