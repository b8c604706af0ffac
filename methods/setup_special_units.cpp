// Special units: makes sure the flow unit is the special unit, then defines it.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes configure_special_units_method{
    .label = u"|en|Special Units"_t,
    .help = u"|en|Configure the special units name, base units and conversion factor."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(configure_special_units_method)

DD_METHOD_BODY(configure_special_units_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, result = u"result"_t, flow_units = u"flow_units"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(result)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Only a flow unit other than the special unit raises the question. Otherwise the
        // definition steps start at once.
        if (m.iVarValue(flow_units) != setup::kSpecialUnit) {
            // Yes is index 0 and No is index 1.
            m.integer(result) = m.selectFromList(
                u"|en|Flow units must be set to 'Spcl'.\r\n"
                u"Do you want to set the flow units to 'Spcl'"
                u" and proceed? Select No to exit method."_t,
                u"|en|Yes;No"_t);
            switch (m.integer(result)) {
                case 0:
                    // The unit is set, then commands 44 and 15 are sent, in the same order
                    // flowUnitsAndRangeSteps uses after a unit edit.
                    m.iAssign(flow_units, setup::kSpecialUnit);
                    m.sendCommand(44);
                    m.sendCommand(15);
                    break;
                // No goes to processAbort.
                case 1: m.processAbort(); break;
                // Any other result leaves the unit as it is and goes on to the steps.
                default: break;
            }
        }
        // These steps end with command 133.
        setup::specialUnitsSteps(m, status);
        m.acknowledge(kLoopReturnNotice);
    });
}
