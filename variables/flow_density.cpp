// The process density and its unit; the density is writable only while the flow unit is a mass unit.
#include "package/resolve.h"
#include "variables/frame.h"

namespace dd::var::rows {
namespace {

// Read and Write for the fourteen mass flow units, else Read only. All fourteen comparisons are made,
// each reading flow_units afresh, and their results are joined by Or.
void densityHandling(Frame& f) {
    f.resetHandling();
    bool massUnit = false;
    for (double code : {73, 74, 75, 76, 79, 78, 77, 83, 82, 81, 80, 86, 85, 84})
        massUnit = equals(f.valueOf(u"flow_units"_t).raw(), code) || massUnit;
    f.setHandling(DDHandling_Read);
    if (massUnit) f.setHandling(DDHandling_Write);
}

}  // namespace

constexpr Variable density_units{
    .label = u"|en|Density Units"_t,
    .classes = {Input},
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(92, u"units_code"_t), borrowed(94, u"units_code"_t)}},
};

constexpr Variable density_value{
    .label = u"|en|Density"_t,
    .help = u"|en|Density of process fluid used in calculations for mass flow output units."_t,
    .classes = {Class0},
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"8.2f"_t},
    .order = {Label, Classes, Help, Handling, Type},
    .handlingRule = densityHandling,
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(density_units)
DD_VARIABLE_ROW(density_value)
