/*
 * Implements the diagnostics helpers: checked 32-bit subtraction and 16-bit narrowing, which fail
 * with DISP_E_OVERFLOW instead of wrapping, the opening and closing steps, and the prompt loops
 * that repeat GetDevVarValue until the entered value passes the range test.
 */
#include "methods/diagnostics_frame.h"

#include <limits>

namespace dd::method::diagnostics {

LONG subtract(LONG a, LONG b) {
    const long long difference = static_cast<long long>(a) - b;
    if (difference > std::numeric_limits<LONG>::max() || difference < std::numeric_limits<LONG>::min())
        fail(DISP_E_OVERFLOW);
    return static_cast<LONG>(difference);
}

SHORT narrow(LONG value) {
    if (value > std::numeric_limits<SHORT>::max() || value < std::numeric_limits<SHORT>::min()) fail(DISP_E_OVERFLOW);
    return static_cast<SHORT>(value);
}

void opening(MethodRun& m) {
    m.standardPrologue();
    m.writeProtectGate();
    m.loopWarning();
}

void closingText(MethodRun& m) { m.acknowledge(kLoopReturnNotice); }

void workingCopy(MethodRun& m, Text from, Text to) { m.iAssign(to, m.iVarValue(from)); }

void editInRange(MethodRun& m, Prompt prompt, Text variable, SHORT low, SHORT high) {
    for (;;) {
        m.getDevVarValue(prompt, variable);
        const SHORT first = m.iVarValue(variable);
        const SHORT second = m.iVarValue(variable);
        // Each pass reads the variable twice. With low 3 and high 2000, an entry of 2 repeats the
        // prompt and an entry of 2000 ends it.
        if (first >= low && second <= high) return;
    }
}

void editRealInRange(MethodRun& m, Prompt prompt, Text variable, DOUBLE low, DOUBLE high, FirstReading first) {
    for (;;) {
        m.getDevVarValue(prompt, variable);
        const DOUBLE a = m.fVarValue(variable);
        const DOUBLE b = m.fVarValue(variable);
        // In the AgainstHigh form with [0, 256], 300 fails the first test and -1 fails the second.
        const bool inRange = first == FirstReading::AgainstLow ? (a >= low && b <= high) : !(a > high) && !(b < low);
        if (inRange) return;
    }
}

}  // namespace dd::method::diagnostics
