// Steps and texts that several setup wizards share. Each step runs inside a body's MethodRun, so it hands
// over that body's locals table and leaves through that body's abort check.
#pragma once

#include "methods/frame.h"

namespace dd::method::setup {

inline constexpr SHORT kSpecialUnit = 253;  // the flow unit code "Spcl"


// The variable's dialog, then Send(command); a non-zero response code is shown and the dialog comes
// again, until the device answers 0.
void editUntilAccepted(MethodRun& m, Text prompt, Text variable, LONG command, Text status);

// The special units: base volume unit, base time unit, the conversion number (asked until it is above 0
// and at most 9,999,999; NaN is neither), special volume unit, special flow rate unit, then command 133 once.
void specialUnitsSteps(MethodRun& m, Text status);

// The flow unit (commands 44 and 15); the density for a mass unit (187, until accepted) or the special
// units for code 253; the range values held to the sensor limits (14), written with 35 until accepted.
void flowUnitsAndRangeSteps(MethodRun& m, Text status);

}  // namespace dd::method::setup
