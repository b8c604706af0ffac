/*
 * Shifts the bits of a 16-bit, 32-bit or byte variant within its own width and returns a variant
 * of the same type; a negative count becomes the opposite shift, a zero count copies the value,
 * and other types raise E_INVALIDARG.
 */
#include "package/shift.h"

#include <cstdint>

#include "package/frame.h"

namespace dd {
namespace {

enum class Direction { Left, Right };

// The value's width and bits, looking through one by-reference level.
struct Bits {
    VARTYPE type;
    int width;
    std::uint32_t pattern;
};

bool readBits(const VARIANT& v, Bits& out) {
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const VARTYPE base = v.vt & ~VT_BYREF;
    if ((v.vt & VT_ARRAY) || (byRef && !v.piVal)) return false;
    switch (base) {
        // Casting to uint16_t keeps only the value's own 16 bits, so -1 becomes 0xFFFF, not
        // 0xFFFFFFFF.
        case VT_I2: out = {VT_I2, 16, static_cast<std::uint16_t>(byRef ? *v.piVal : v.iVal)}; return true;
        case VT_I4: out = {VT_I4, 32, static_cast<std::uint32_t>(byRef ? *v.plVal : v.lVal)}; return true;
        case VT_UI1: out = {VT_UI1, 8, byRef ? *v.pbVal : v.bVal}; return true;
        default: return false;
    }
}

Variant ofType(VARTYPE type, std::uint32_t pattern) {
    switch (type) {
        case VT_I2: return Variant::i2(static_cast<SHORT>(static_cast<std::uint16_t>(pattern)));
        case VT_I4: return Variant::i4(static_cast<LONG>(pattern));
        default: return Variant::ui1(static_cast<BYTE>(pattern));
    }
}

Variant shift(Direction dir, const VARIANT& value, LONG count) {
    if (count < 0) {
        // The other shift, which makes its own type test. The count with no negation shifts everything out.
        const LONG n = count == INT32_MIN ? INT32_MAX : -count;
        return shift(dir == Direction::Left ? Direction::Right : Direction::Left, value, n);
    }
    if (count == 0) {
        // The value itself, not a reference into the caller's storage.
        Variant copy;
        hr(VariantCopyInd(copy.get(), &value));
        return copy;
    }
    Bits bits;
    if (!readBits(value, bits)) {
        SetErrorInfo(E_INVALIDARG, dir == Direction::Left ? u"BinaryShift.LShift" : u"BinaryShift.RShift",
                     u"wrong data type");
        fail(E_INVALIDARG);
    }
    // Shifting a 32-bit pattern by 32 or more is undefined in C++, so any count at or past the
    // width yields zero directly; e.g. a byte shifted by 8.
    if (count >= bits.width) return ofType(bits.type, 0);
    // E.g. a byte 0x81 shifted left by 1 is 0x102, masked to 0x02.
    const std::uint32_t mask = bits.width == 32 ? 0xFFFFFFFFu : ((1u << bits.width) - 1u);
    // Right shifts are logical on the unsigned pattern: VT_I2 -2 is 0xFFFE, shifted right by 1
    // gives 0x7FFF, 32767.
    const std::uint32_t shifted = dir == Direction::Left ? (bits.pattern << count) : (bits.pattern >> count);
    return ofType(bits.type, shifted & mask);
}

}  // namespace

Variant LShift(const VARIANT& value, LONG count) { return shift(Direction::Left, value, count); }
Variant RShift(const VARIANT& value, LONG count) { return shift(Direction::Right, value, count); }

}  // namespace dd
