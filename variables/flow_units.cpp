// The flow units of the device and of its local display copy.
#include "variables/flow_unit_list.h"

namespace dd::var::rows {

constexpr Variable flow_units{
    .label = u"|en|Flow Units"_t,
    .help = kFlowUnitsHelp,
    .classes = {Input},
    .type = kFlowUnitList,
};

constexpr Variable u_flow_units{
    .label = u"|en|Flow Units"_t,
    .help = kFlowUnitsHelp,
    .classes = {Local},
    .type = kFlowUnitList,
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(flow_units)
DD_VARIABLE_ROW(u_flow_units)
