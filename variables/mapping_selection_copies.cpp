// The variable-mapping wizard's copies of the secondary, third and fourth variable codes: a fixed choice
// of the device variables 1 to 17 (the flow rate, 0, stays the primary variable).
#include "variables/frame.h"

namespace dd::var::rows {

// Codes run from 1 to 17 in order, with no gaps. 0 has no entry, so a copy holding 0 matches no
// label. Unlike the Index rows, this list is fixed at compile time and does not follow the device
// variable array; a device variable added elsewhere appears here only once it is added as an
// entry.
constexpr TypeSpec kDeviceVariableChoice{.code = Enumerated,
                                         .size = 1,
                                         .entries = {{1, u"|en|Pulse Output"_t},
                                                     {2, u"|en|Gross Total"_t},
                                                     {3, u"|en|Net Total"_t},
                                                     {4, u"|en|Reverse"_t},
                                                     {5, u"|en|Electronics Temperature"_t},
                                                     {6, u"|en|Line Noise Value"_t},
                                                     {7, u"|en|5 Hz Signal/Noise Value"_t},
                                                     {8, u"37 Hz Signal/Noise Value"_t},
                                                     {9, u"|en|Signal Power"_t},
                                                     {10, u"|en|Empty Pipe Value"_t},
                                                     {11, u"|en|Transmitter Velocity Deviation"_t},
                                                     {12, u"|en|Electrode Coating Value"_t},
                                                     {13, u"|en|Electrode Resistance"_t},
                                                     {14, u"|en|Coil Resistance"_t},
                                                     {15, u"|en|Coil Signature"_t},
                                                     {16, u"|en|Coil Signature Deviation"_t},
                                                     {17, u"|en|mA Deviation"_t}}};

// Local, with an empty label and no help or handling. The three copies are alike apart from their
// names, and each holds its own pick from kDeviceVariableChoice.
constexpr Variable secondVariables_local{
    .label = u""_t,
    .classes = {Local},
    .type = kDeviceVariableChoice,
};

constexpr Variable thirdVariables_local{
    .label = u""_t,
    .classes = {Local},
    .type = kDeviceVariableChoice,
};

constexpr Variable fourthVariables_local{
    .label = u""_t,
    .classes = {Local},
    .type = kDeviceVariableChoice,
};

}  // namespace dd::var::rows

// Registered second, third, fourth, which matches the order of the variable codes they copy.
DD_VARIABLE_ROW(secondVariables_local)
DD_VARIABLE_ROW(thirdVariables_local)
DD_VARIABLE_ROW(fourthVariables_local)
