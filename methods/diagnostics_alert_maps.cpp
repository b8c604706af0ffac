// Alert maps: the user switches the entries of the analog or the status alert map on or off in a
// method-side copy, which goes back to the map and out with command 222.
#include "methods/diagnostics_frame.h"

namespace dd::method::rows {
constexpr Attributes configure_diag_alarms_method_hh{
    .label = u"|en|Configure Diagnostic Alarms"_t,
    .help = diagnostics::kAnalogAlertHelp,
};
constexpr Attributes diag_alarms_method_hh{
    .label = u"|en|Diag Analog Alarm"_t,
    .help = diagnostics::kAnalogAlertHelp,
};
constexpr Attributes diagnostic_status_method_hh{
    .label = u"|en|Diagnostic Status"_t,
    .help = u"|en|Select the diagnostics that will activate the status alert."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(configure_diag_alarms_method_hh)
DD_METHOD_ATTRIBUTES(diag_alarms_method_hh)
DD_METHOD_ATTRIBUTES(diagnostic_status_method_hh)

namespace {

using namespace dd;
using namespace dd::method;
using namespace dd::method::diagnostics;

// The one script of the three bodies, over a map and its method-side copy.
void editAlertMap(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                  VARIANT_BOOL* InAbort, Text map, Text copy) {
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        opening(m);
        workingCopy(m, map, copy);
        m.getDevVarValue(kTurnAlertsPrompt, copy);
        workingCopy(m, copy, map);
        writeStep(m, 222);
        closingText(m);
    });
}

}  // namespace

DD_METHOD_BODY(configure_diag_alarms_method_hh) {
    editAlertMap(Kernel, ComponentModel, Name, Obj, InAbort, u"diag_analog_alert"_t, u"diag_analog_alert_local"_t);
}

DD_METHOD_BODY(diag_alarms_method_hh) {
    editAlertMap(Kernel, ComponentModel, Name, Obj, InAbort, u"diag_analog_alert"_t, u"diag_analog_alert_local"_t);
}

DD_METHOD_BODY(diagnostic_status_method_hh) {
    editAlertMap(Kernel, ComponentModel, Name, Obj, InAbort, u"diag_status_alert"_t, u"diag_status_alert_local"_t);
}
