// The bit shifts: logical shifts within the value's own width and type.
#include <gtest/gtest.h>

#include "package/frame.h"
#include "package/shift.h"
#include "platform/runtime.h"

namespace {

// One shift to check: the input value, the count, the direction, and the expected result, which
// must also have the same type.
struct ShiftCase {
    const char* what;
    Variant value;
    // A negative count shifts the other way; for example, -1 with left set acts as a right shift
    // by 1.
    LONG count;
    bool left;
    Variant expected;
};

// Types are compared first, and the ASSERT leaves the helper on a mismatch, so the union member
// read below is always the one that type uses.
void expectSame(const Variant& actual, const Variant& expected, const char* what) {
    ASSERT_EQ(actual.type(), expected.type()) << what;
    switch (expected.type()) {
        case VT_I2: EXPECT_EQ(actual.raw().iVal, expected.raw().iVal) << what; break;
        case VT_I4: EXPECT_EQ(actual.raw().lVal, expected.raw().lVal) << what; break;
        case VT_UI1: EXPECT_EQ(actual.raw().bVal, expected.raw().bVal) << what; break;
        case VT_R8: EXPECT_EQ(actual.raw().dblVal, expected.raw().dblVal) << what; break;
        // Strings are compared by content, since the two values hold separate strings.
        case VT_BSTR: EXPECT_EQ(bstrView(actual.raw().bstrVal), bstrView(expected.raw().bstrVal)) << what; break;
        // A case with any type not listed above fails.
        default: FAIL() << what << ": unexpected type";
    }
}

TEST(BitShift, EdgeCases) {
    // The shifts are logical and keep the type's width: a 16-bit -1 is 0xFFFF, and shifting it
    // right by 1 gives 0x7FFF = 32767. A byte 255 shifted left by 1 is 510, cut to 0xFE = 254. A
    // count at or past the width gives a zero of that type, and a count of 0 returns the value
    // unchanged.
    const ShiftCase cases[] = {
        {"32-bit 1 << 1", Variant::i4(1), 1, true, Variant::i4(2)},
        {"32-bit 128 << 1", Variant::i4(128), 1, true, Variant::i4(256)},
        {"32-bit 2^30 << 1 sets only the sign bit", Variant::i4(1 << 30), 1, true, Variant::i4(INT32_MIN)},
        {"16-bit -1 << 4", Variant::i2(-1), 4, true, Variant::i2(-16)},
        {"16-bit 16384 << 1", Variant::i2(16384), 1, true, Variant::i2(-32768)},
        {"byte 255 << 1", Variant::ui1(255), 1, true, Variant::ui1(254)},
        {"16-bit -1 >> 1", Variant::i2(-1), 1, false, Variant::i2(32767)},
        {"16-bit -32768 >> 15", Variant::i2(-32768), 15, false, Variant::i2(1)},
        {"32-bit -1 >> 31", Variant::i4(-1), 31, false, Variant::i4(1)},
        {"16-bit 7 >> 1", Variant::i2(7), 1, false, Variant::i2(3)},
        {"byte 200 >> 3", Variant::ui1(200), 3, false, Variant::ui1(25)},
        {"16-bit -2 << -1 is >> 1", Variant::i2(-2), -1, true, Variant::i2(32767)},
        {"16-bit << 16 is zero", Variant::i2(5), 16, true, Variant::i2(0)},
        {"32-bit << 40 is a 32-bit zero", Variant::i4(5), 40, true, Variant::i4(0)},
        {"byte >> 8 is zero", Variant::ui1(255), 8, false, Variant::ui1(0)},
        {"count 0 copies a string", Variant::str(u"abc"), 0, true, Variant::str(u"abc")},
        {"count 0 copies a real, no type test", Variant::r8(2.5), 0, false, Variant::r8(2.5)},
        {"32-bit INT32_MIN >> 1 is never negative", Variant::i4(INT32_MIN), 1, false, Variant::i4(0x40000000)},
        {"32-bit -16 >> 2 moves the sign bit to bit 29", Variant::i4(-16), 2, false, Variant::i4(0x3FFFFFFC)},
        {"16-bit -32768 << 1 loses the sign bit", Variant::i2(-32768), 1, true, Variant::i2(0)},
        {"byte 1 << 7", Variant::ui1(1), 7, true, Variant::ui1(128)},
        {"32-bit 1 >> -3 is << 3", Variant::i4(1), -3, false, Variant::i4(8)},
        {"16-bit >> -16 is zero", Variant::i2(1), -16, false, Variant::i2(0)},
        {"32-bit >> 32 is a 32-bit zero", Variant::i4(-1), 32, false, Variant::i4(0)},
    };
    for (const auto& c : cases) {
        // raw() passes the underlying VARIANT that the shift functions take.
        const Variant result = c.left ? dd::LShift(c.value.raw(), c.count) : dd::RShift(c.value.raw(), c.count);
        expectSame(result, c.expected, c.what);
    }
}

TEST(BitShift, ByReferenceValueCountsAsItsType) {
    LONG x = 64;
    VARIANT ref;
    VariantInit(&ref);
    // A by-reference I4 that points at x; the shift must read through the pointer.
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &x;
    expectSame(dd::LShift(ref, 1), Variant::i4(128), "by-ref I4");
    // Shifting right by -1 is shifting left by 1, so 64 becomes 128.
    expectSame(dd::RShift(ref, -1), Variant::i4(128), "by-ref I4, negative count");
    EXPECT_EQ(x, 64) << "the value is read, not changed";

    // A count of 0 hands back the value, not a reference into the caller's storage.
    const Variant same = dd::LShift(ref, 0);
    // Changing x after the call shows whether `same` still points into x; it must still read 64.
    x = 7;
    expectSame(same, Variant::i4(64), "by-ref I4, count 0");
}

// The type test belongs to whichever shift actually runs. An LShift with a negative count runs
// RShift and names it as the source. A count of 40 still raises, because only a count of 0 skips
// the test.
TEST(BitShift, WrongDataTypeRaisesFromTheShiftThatTested) {
    struct {
        Variant value;
        LONG count;
        bool left;
        const char16_t* source;
    } cases[] = {
        {Variant::str(u"abc"), 1, true, u"BinaryShift.LShift"},
        {Variant::str(u"abc"), -1, true, u"BinaryShift.RShift"},
        {Variant::str(u"abc"), 1, false, u"BinaryShift.RShift"},
        {Variant::str(u"abc"), -1, false, u"BinaryShift.LShift"},
        {Variant::r8(1.5), 2, true, u"BinaryShift.LShift"},
        {Variant::r4(1.5f), 40, false, u"BinaryShift.RShift"},
        {Variant(), 3, true, u"BinaryShift.LShift"},
        {Variant::boolean(true), 1, true, u"BinaryShift.LShift"},
    };
    for (const auto& c : cases) {
        // Cleared so that error info left by an earlier case cannot satisfy the checks below.
        ClearErrorInfo();
        try {
            (void)(c.left ? dd::LShift(c.value.raw(), c.count) : dd::RShift(c.value.raw(), c.count));
            // Reached only when the shift returned instead of throwing.
            ADD_FAILURE() << "no error for count " << c.count;
        } catch (const dd::Failure& f) {
            EXPECT_EQ(f.code, E_INVALIDARG);
            // Besides the thrown Failure, the shift also sets the thread's error info, with the
            // shift that tested as its source.
            const ErrorInfo info = GetErrorInfo();
            EXPECT_EQ(info.number, E_INVALIDARG);
            EXPECT_EQ(info.source, c.source);
            EXPECT_EQ(info.description, u"wrong data type");
        }
    }
}

}  // namespace
