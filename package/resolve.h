// Reaching other items through the kernel: a new item reference per resolution, nothing cached.
#pragma once

#include "host/items.h"
#include "host/relations.h"
#include "host/variables.h"
#include "package/frame.h"
#include "package/text.h"

namespace dd {

// A new DDItemReference with its identity (name and kind, both passed by reference to Init).
ComPtr<IDDItemReference> newReference(BSTR name, LONG kind);

// ResolveVariable with a new reference of kind 0, taken as IDDVariable (Nothing stays Nothing).
ComPtr<IDDVariable> resolveVariable(IDDKernel* Kernel, Text name);
// ResolveItemArray with a new reference of kind 8, taken as IDDItemArray (Nothing stays Nothing).
ComPtr<IDDItemArray> resolveItemArray(IDDKernel* Kernel, Text name);
// The current Value of a variable, resolved afresh.
Variant currentValue(IDDKernel* Kernel, Text name);

// The integer a condition sees in a variant value (Empty is 0, reals round to the nearest, ties to
// even); a value with no integer meaning is a type mismatch, one out of 32-bit range an overflow.
LONG integerOf(const VARIANT& v);
// A variable's current value as an integer, resolved afresh.
inline LONG currentInteger(IDDKernel* Kernel, Text name) { return integerOf(currentValue(Kernel, name).raw()); }

// The equality test of a condition: a value against a numeric constant (the platform's VarEqualsNumber, so a
// value that cannot be read as a number is not equal).
bool equals(const VARIANT& v, double constant);
// Whether a variable's current value, resolved afresh, equals the constant.
inline bool currentEquals(IDDKernel* Kernel, Text name, double constant) {
    return equals(currentValue(Kernel, name).raw(), constant);
}

}  // namespace dd
