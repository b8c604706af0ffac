// Logical bit shifts of a 16-bit, 32-bit or byte value held in a variant, within the value's width.
#pragma once

#include "platform/com.h"

namespace dd {

// Shifts left (right for a negative count). A count of 0 copies the value whatever its type; any
// other type raises "wrong data type" (E_INVALIDARG, source "BinaryShift.LShift" or ".RShift").
Variant LShift(const VARIANT& value, LONG count);
Variant RShift(const VARIANT& value, LONG count);

}  // namespace dd
