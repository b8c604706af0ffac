// Basic setup: calibration number, line size, then the flow units and the range.
#include "methods/setup_steps.h"

namespace dd::method::rows {
constexpr Attributes basic_setup_method{
    .label = u"|en|Basic Setup"_t,
    .help =
        u"|en|Set the calibration number, line size, engineering units and analog"
        u" output scaling."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(basic_setup_method)

DD_METHOD_BODY(basic_setup_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // Each value is asked again until its command succeeds: 143 for the calibration number,
        // 138 for the line size.
        setup::editUntilAccepted(m,
                                 u"|en|Calibration Number\r\n\r\nEnter the calibration number.\r\n"
                                 u"The calibration number can be found on the sensor tag."_t,
                                 u"flow_tube_calibration_number"_t, 143, status);
        setup::editUntilAccepted(m, u"|en|Sensor Size\r\n\r\nEnter the line size of the sensor in inches:"_t,
                                 u"flow_tube_size"_t, 138, status);
        // Units and range follow; they end only when command 35 is accepted.
        setup::flowUnitsAndRangeSteps(m, status);
        // The notice comes only after all three steps.
        m.acknowledge(kLoopReturnNotice);
    });
}
