// What the diagnostics and signal processing bodies share beyond the general method frame: the opening
// (prologue, write-protect gate, loop warning), the closing text, and the device-variable edit step with
// its working copy, range repeat, write step and response display. Every body has the local "status".
#pragma once

#include "methods/frame.h"

namespace dd::method::diagnostics {

// --- shared texts ---------------------------------------------------------------------------------

inline constexpr Text kAnalogAlertHelp = u"|en|Select the diagnostics that will activate an analog alert."_t;
inline constexpr Text kTurnAlertsPrompt = u"|en|Turn ON/OFF the alerts"_t;
inline constexpr Text kEnableDiagnosticsPrompt = u"|en|Select which diagnostics to enable:"_t;
inline constexpr Text kYesNo = u"|en|Yes;No"_t;

// The status local of every body.
inline constexpr Text status = u"status"_t;

// --- 16-bit and 32-bit arithmetic of the scripts ------------------------------------------------------

// a - b on 32-bit locals; an overflow is an error.
LONG subtract(LONG a, LONG b);
// A 32-bit value handed to IAssign; a value outside 16 bits is an overflow error.
SHORT narrow(LONG value);

// --- frame pieces ---------------------------------------------------------------------------------------

// Prologue, write-protect gate with command 15, loop warning.
void opening(MethodRun& m);
// Acknowledge(the closing text).
void closingText(MethodRun& m);

// The runtime's value of `from` given to `to` (IVarValue, IAssign).
void workingCopy(MethodRun& m, Text from, Text to);

// Response display and write step on the status local (the frame's showResponse / sendAndShow).
inline void responseDisplay(MethodRun& m, LONG command) { m.showResponse(command, status); }
inline void writeStep(MethodRun& m, LONG command) { m.sendAndShow(command, status); }

// Prompt with range repeat: GetDevVarValue until two readings of the variable lie in [low, high].
// The integer form reads with IVarValue, the first reading against low, the second against high.
void editInRange(MethodRun& m, Prompt prompt, Text variable, SHORT low, SHORT high);
// The real form reads with FVarValue. AgainstLow: accepted when the first reading is at least low and the
// second at most high. AgainstHigh: accepted when the first is not above high and the second not below low.
enum class FirstReading { AgainstLow, AgainstHigh };
void editRealInRange(MethodRun& m, Prompt prompt, Text variable, DOUBLE low, DOUBLE high,
                     FirstReading first = FirstReading::AgainstLow);

}  // namespace dd::method::diagnostics
