// Verification tube data read-back: command 212, then the measured coil and electrode values copied into
// their host-side working copies, which are kept.
#include "methods/frame.h"

namespace dd::method::rows {
constexpr Attributes method_read_assign_212{
    .label = u"|en|Meas Coil Resist"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(method_read_assign_212)

DD_METHOD_BODY(method_read_assign_212) {
    using namespace dd::method;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {});
    m.run([&] {
        m.standardPrologue();
        m.sendCommand(212);
        m.fAssign(u"coil_resist_value_local_hh"_t, static_cast<FLOAT>(m.fVarValue(u"coil_resist_value"_t)));
        m.fAssign(u"coil_induct_value_local_hh"_t, static_cast<FLOAT>(m.fVarValue(u"coil_induct_value"_t)));
        m.fAssign(u"elect_resist_value_local_hh"_t, static_cast<FLOAT>(m.fVarValue(u"elect_resist_value"_t)));
        m.saveValues();
    });
}
