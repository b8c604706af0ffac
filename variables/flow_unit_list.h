// The flow unit choices shared by the flow unit variables: 46 unit codes, most described by the
// engineering-units table at run time, and their help text.
#pragma once

#include "variables/frame.h"

namespace dd::var::rows {

// One help text shared by every flow unit variable that takes its type from kFlowUnitList;
// Frame::help writes it unchanged when the Help group runs. The first segment carries no language
// tag, unlike the |en| labels, and the segments after |fr|, |de| and |kt| are the other language
// versions within the same Text.
inline constexpr Text kFlowUnitsHelp =
    u"Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum "
    u"Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit.|fr|Unit? de variable "
    u"d'instrument- Unit? physique ? afficher avec la repr?sentation num?rique, l'?tendue de mesure r?gl?e minimum, "
    u"la valeur haute d'?chelle, la valeur basse d'?chelle, le maxi de gamme et le mini de gamme.|de|Einheit "
    u"Variable Feldger?t- Physikal.Einheit angezeigt mit dem digitalen Wert f?r min.Me?spanne, Me?ende, Me?anfang, "
    u"untere Me?bereichsgrenze und obere Me?bereichsgrenze.|kt|fwi-rudodebaisu bariaburu tanni - tanniha "
    u"dezitaruti, saisyousupann, .b.Upper .e.rennziti, .b.Lower .e.rennziti, .b.Lower .e.sennsa-rimiltuto, "
    u".b.Upper .e.sennsa-rimiltutono hyouzini siyousaremasu."_t;

// Volume units, mass units (73 to 86), the two velocities and the special unit, per day to per second.
inline constexpr TypeSpec kFlowUnitList{
    .code = Enumerated,
    .size = 1,
    .entries = {{244, u"|en|bbl 31/d"_t},
                {243, u"|en|bbl 31/h"_t},
                {242, u"|en|bbl 31/m"_t},
                {241, u"|en|bb1 31/s"_t},
                borrowed(135, u"units_code"_t),
                borrowed(134, u"units_code"_t),
                borrowed(133, u"units_code"_t),
                borrowed(132, u"units_code"_t),
                {248, u"|en|CuCm/min"_t},
                borrowed(27, u"units_code"_t),
                borrowed(130, u"units_code"_t),
                borrowed(15, u"units_code"_t),
                borrowed(26, u"units_code"_t),
                borrowed(29, u"units_code"_t),
                borrowed(19, u"units_code"_t),
                borrowed(131, u"units_code"_t),
                borrowed(28, u"units_code"_t),
                borrowed(235, u"units_code"_t),
                borrowed(136, u"units_code"_t),
                borrowed(16, u"units_code"_t),
                borrowed(22, u"units_code"_t),
                borrowed(31, u"units_code"_t),
                borrowed(30, u"units_code"_t),
                {18, u"|en|Impgal/m"_t},
                borrowed(137, u"units_code"_t),
                {240, u"|en|L/d"_t},
                borrowed(138, u"units_code"_t),
                borrowed(17, u"units_code"_t),
                borrowed(24, u"units_code"_t),
                borrowed(83, u"units_code"_t),
                borrowed(82, u"units_code"_t),
                borrowed(81, u"units_code"_t),
                borrowed(80, u"units_code"_t),
                borrowed(86, u"units_code"_t),
                borrowed(85, u"units_code"_t),
                borrowed(84, u"units_code"_t),
                borrowed(76, u"units_code"_t),
                borrowed(75, u"units_code"_t),
                borrowed(74, u"units_code"_t),
                borrowed(73, u"units_code"_t),
                borrowed(79, u"units_code"_t),
                borrowed(78, u"units_code"_t),
                {77, u"|en|MetTon/m"_t},
                borrowed(20, u"units_code"_t),
                borrowed(21, u"units_code"_t),
                borrowed(253, u"units_code"_t)},
};

}  // namespace dd::var::rows
