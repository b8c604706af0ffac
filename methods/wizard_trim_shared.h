// What the setup wizards, the zero and trim methods and the pulse output test share: texts, the
// edit-send-show step, the real arithmetic of their scripts and the method form of a reference expression.
#pragma once

#include "methods/frame.h"

namespace dd::method::wiztrim {


// --- zeroing ----------------------------------------------------------------------------------------

// The zero run of the auto zero and of signal processing's auto zero step: command 43 started, the polling
// while the device zeroes, and its outcome shown. The poll limit is already set in digital_status_retries.
void autoZeroRun(MethodRun& m, Text status, Text xmtr_status, Text number_of_tries, Text delay_time,
                 Text digital_status_retries);

// --- real arithmetic ------------------------------------------------------------------------------------

// The real operations of the scripts, in double precision. An operation that overflows, divides by zero or
// has no result (NaN) is an error; infinities and NaNs that are already operands pass on without one.
double sum(double a, double b);
double difference(double a, double b);
double product(double a, double b);
double quotient(double a, double b);
// A double rounded to single precision; beyond the single range it becomes infinite, without error.
FLOAT toSingle(double value);
// The same rounding where a value outside the single range (or NaN) is an overflow error.
FLOAT toSingleChecked(double value);

// --- reference expressions in method bodies ---------------------------------------------------------

inline constexpr Text kNothingName = u"!Nothing!"_t;

// array[index].member.finalMember, with the columns of its three report sites on one source line.
struct MethodReference {
    Text array;
    SHORT index;
    Text member;
    Text finalMember;
    int line;
    int elementColumn;
    int memberColumn;
    int finalColumn;
};

// The DD name of the variable the expression denotes, or "!Nothing!" (at most one report to the error
// log on the way). Walked afresh through the kernel at every call; host failures throw dd::Failure.
Bstr variableName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const MethodReference& r);

}  // namespace dd::method::wiztrim
