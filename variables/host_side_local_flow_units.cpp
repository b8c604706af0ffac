// The flow unit the electronics trim saves before it changes the unit, and its abort method puts back:
// the list of the flow units, 38 of them described by the engineering-units table at run time.
#include "variables/flow_unit_list.h"

namespace dd::var::rows {

constexpr Variable local_flow_units{
    .label = u"|en|Flow Units"_t,
    .help = kFlowUnitsHelp,
    .classes = {Local},
    .type = kFlowUnitList,
    .order = {Label, Classes, Help, Type},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(local_flow_units)
