// Result codes, GUIDs, BSTR, UTF-8, SAFEARRAY-lite, VARIANT and ComPtr.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com.h"
#include "tests/platform/counting.h"

using platform_test::Counted;

namespace {

// hresultName reports a known code by its symbolic name whether it is written as the constant or
// as the raw value. Any other code, including a success code other than S_OK such as 2, is printed
// as "0x" and eight uppercase hex digits with leading zeros.
TEST(ResultCodes, NamesAndHex) {
    EXPECT_EQ(hresultName(S_OK), "S_OK");
    EXPECT_EQ(hresultName(E_INVALIDARG), "E_INVALIDARG");
    EXPECT_EQ(hresultName(static_cast<HRESULT>(0x80070057u)), "E_INVALIDARG");
    EXPECT_EQ(hresultName(DISP_E_PARAMNOTFOUND), "DISP_E_PARAMNOTFOUND");
    EXPECT_EQ(hresultName(REGDB_E_CLASSNOTREG), "REGDB_E_CLASSNOTREG");
    EXPECT_EQ(hresultName(static_cast<HRESULT>(0x8004ABCDu)), "0x8004ABCD");
    EXPECT_EQ(hresultName(2), "0x00000002");
}

TEST(Guid, TextRoundTrip) {
    // makeGuid is usable in a constant expression and takes the bare lowercase 8-4-4-4-12 form.
    // guidToString always writes uppercase inside braces, and guidFromString accepts both the
    // braced and the bare form.
    constexpr GUID g = makeGuid("a4c4671c-499f-101b-bb78-00aa00383cbb");
    EXPECT_EQ(guidToString(g), "{A4C4671C-499F-101B-BB78-00AA00383CBB}");
    GUID back;
    ASSERT_TRUE(guidFromString(guidToString(g), back));
    EXPECT_EQ(back, g);
    ASSERT_TRUE(guidFromString("a4c4671c-499f-101b-bb78-00aa00383cbb", back));
    EXPECT_EQ(back, g);
}

TEST(Guid, MalformedTextIsRefused) {
    // The last entry has the right length but a hex digit where the hyphen between the third and
    // fourth groups belongs, so the parser must check separator positions, not just the total
    // length.
    const char* bad[] = {
        "",
        "{a4c4671c-499f-101b-bb78-00aa00383cbb",   // one brace
        "a4c4671c-499f-101b-bb78-00aa00383cbb}",   // one brace
        "(a4c4671c-499f-101b-bb78-00aa00383cbb)",  // wrong brackets
        "a4c4671c-499f-101b-bb78-00aa00383cb",     // short
        "a4c4671c+499f-101b-bb78-00aa00383cbb",    // separator
        "a4c4671c-499f-101b-bb78-00aa00383cbg",    // digit
        "a4c4671c-499f-101bbbb78-00aa00383cbb",
    };
    for (const char* text : bad) {
        // The output starts with a known non-zero value, so any partial write by a failed parse
        // would show in the comparison below.
        GUID g = makeGuid("11111111-2222-3333-4444-555555555555");
        const GUID before = g;
        EXPECT_FALSE(guidFromString(text, g)) << text;
        EXPECT_EQ(g, before) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// BSTR
// ---------------------------------------------------------------------------------------------
TEST(Bstr, NullAndEmptyAreDifferent) {
    // A null BSTR counts as length zero for both length functions, and freeing it does nothing.
    // Allocating from a null source gives null rather than an empty string.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    // An empty source still allocates a real, non-null string whose terminator can be read.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    SysFreeString(empty);

    // view() cannot tell null from empty, because both give an empty view; only isNull() can.
    // Copying a Bstr keeps it non-null.
    Bstr null;
    Bstr none(u"");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(none.isNull());
    EXPECT_EQ(null.view(), none.view());  // same text, different values
    Bstr copy(none);
    EXPECT_FALSE(copy.isNull());
}

TEST(Bstr, LengthPrefixAndContents) {
    BSTR s = SysAllocString(u"Flow");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 4u);
    // SysStringByteLen counts bytes, not characters: the four UTF-16 units of "Flow" take 8 bytes.
    EXPECT_EQ(SysStringByteLen(s), 8u);
    std::uint32_t prefix = 0;
    // The byte count is stored in the four bytes just before the pointer. memcpy reads it without
    // assuming anything about alignment.
    std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(s[4], u'\0');
    SysFreeString(s);

    // Embedded NULs count; a null text gives zeros.
    const char16_t withNul[] = {u'a', 0, u'b'};
    // SysAllocStringLen keeps exactly the given number of units, embedded NULs included. bstrView
    // takes its length from the prefix rather than scanning for a terminator, so it sees all three
    // units.
    s = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(bstrView(s), std::u16string_view(withNul, 3));
    SysFreeString(s);
    // With a null source the requested length is still allocated and zero-filled, and a terminator
    // still follows it.
    s = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(bstrView(s), std::u16string_view(u"\0\0\0", 3));
    EXPECT_EQ(s[3], u'\0');
    SysFreeString(s);
}

// The callee takes an [in] string, reads it and never frees it.
UINT readOnlyCallee(BSTR text) { return SysStringLen(text); }

// StaticBstr builds the length prefix and terminator around a literal at compile time, so the
// constant can be passed wherever a BSTR is read. "m³/h" is four UTF-16 units and 8 bytes.
constexpr StaticBstr kUnit(u"m\u00b3/h");
constexpr StaticBstr kEmpty(u"");

TEST(Bstr, StaticLiteralsActAsBstr) {
    EXPECT_EQ(SysStringLen(kUnit), 4u);
    EXPECT_EQ(SysStringByteLen(kUnit), 8u);
    EXPECT_EQ(readOnlyCallee(kUnit), 4u);
    EXPECT_EQ(bstrView(kUnit.get()), u"m\u00b3/h");
    EXPECT_EQ(kUnit.get()[4], u'\0');
    // The empty literal still yields a non-null pointer, so it stays distinct from a null BSTR.
    EXPECT_NE(kEmpty.get(), nullptr);
    EXPECT_EQ(SysStringLen(kEmpty), 0u);
    // A copy is an ordinary allocated string.
    Bstr copy(kUnit.view());
    // Building a Bstr from the static view allocates new storage; the compile-time storage is
    // never handed out as if it were owned.
    EXPECT_NE(copy.get(), kUnit.get());
    EXPECT_EQ(copy.view(), kUnit.view());
}

// ---------------------------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------------------------
TEST(Utf8, RoundTrip) {
    // Each case must convert both ways. The last case shows that embedded NULs pass through
    // unchanged instead of ending the text.
    const struct {
        std::u16string_view utf16;
        std::string_view utf8;
    } cases[] = {
        {u"", ""},
        {u"Flow", "Flow"},
        {u"\u00b0C", "\xC2\xB0" "C"},         // degree sign
        {u"\u00b5S/cm", "\xC2\xB5" "S/cm"},   // micro sign
        {u"\u20ac", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},  // surrogate pair
        {std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16);
    }
    // Bstr::utf8 converts the text it holds with the same rules as toUtf8.
    EXPECT_EQ(Bstr(u"\u00b0").utf8(), "\xC2\xB0");
}

TEST(Utf8, InvalidInputBecomesReplacementCharacter) {
    const char16_t kBad = 0xFFFD;
    const std::u16string one(1, kBad);
    // Unpaired surrogates.
    EXPECT_EQ(toUtf8(std::u16string{char16_t(0xD800)}), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(std::u16string{u'a', char16_t(0xDC00), u'b'}), "a\xEF\xBF\xBD" "b");
    // Pairing is decided from left to right: the first high surrogate is followed by another high
    // surrogate, so it is replaced. The second one pairs with the low surrogate into a single
    // four-byte sequence.
    EXPECT_EQ(toUtf8(std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}),
              "\xEF\xBF\xBD\xF0\x90\x80\x80");

    // A sequence cut short gives one replacement for the whole prefix, and the ASCII byte after it
    // is kept rather than swallowed. Overlong, surrogate and out-of-range forms give one
    // replacement per byte.
    const struct {
        std::string_view utf8;
        std::u16string expected;
    } cases[] = {
        {"\x80", one},                                     // stray continuation
        {"\xC3", one},                                     // cut short
        {"\xE2\x82" "A", one + u"A"},                      // cut short before ASCII
        {"\xC0\xAF", one + one},                           // overlong
        {"\xED\xA0\x80", one + one + one},                 // encoded surrogate
        {"\xF4\x90\x80\x80", one + one + one + one},       // above U+10FFFF
        {"\xFF" "x", one + u"x"},
    };
    // PrintToString shows the raw bytes of a failing case, which would not print readably as text.
    for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.expected) << testing::PrintToString(c.utf8);
}

// ---------------------------------------------------------------------------------------------
// SAFEARRAY-lite
// ---------------------------------------------------------------------------------------------
TEST(SafeArray, CreateCopyDestroy) {
    // This creates a vector of three VT_I4 elements with lower bound 1. The data starts zeroed,
    // which the OR of all three elements checks.
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vt, VT_I4);
    EXPECT_EQ(a->lowerBound, 1);
    EXPECT_EQ(a->count, 3u);
    auto* data = static_cast<LONG*>(a->data);
    EXPECT_EQ(data[0] | data[1] | data[2], 0);
    data[0] = 7, data[2] = -9;

    SAFEARRAY* b = nullptr;
    // SafeArrayCopy allocates a new descriptor and a new data buffer. It copies the lower bound
    // and the contents, so the two arrays share nothing.
    ASSERT_EQ(SafeArrayCopy(a, &b), S_OK);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->data, a->data);
    EXPECT_EQ(static_cast<LONG*>(b->data)[0], 7);
    EXPECT_EQ(static_cast<LONG*>(b->data)[2], -9);
    EXPECT_EQ(b->lowerBound, 1);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    EXPECT_EQ(SafeArrayDestroy(b), S_OK);
    // Destroying a null array succeeds, so cleanup code need not test for null first.
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);

    // Element types without a fixed size, such as BSTR, are refused with a null result. A null
    // argument to SafeArrayCopy gives E_POINTER.
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);  // only fixed-size elements
    EXPECT_EQ(SafeArrayCopy(nullptr, nullptr), E_POINTER);
    // A zero-length array is still a real, non-null array, and copying it gives another with count
    // 0.
    SAFEARRAY* empty = SafeArrayCreateVector(VT_R8, 0, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(SafeArrayCopy(empty, &b), S_OK);
    EXPECT_EQ(b->count, 0u);
    SafeArrayDestroy(b);
    SafeArrayDestroy(empty);
}

// ---------------------------------------------------------------------------------------------
// VARIANT
// ---------------------------------------------------------------------------------------------
TEST(Variant, ScalarsCopyByValue) {
    // These cover each scalar kind plus NULL and EMPTY. Each one must survive VariantCopy and be
    // reset to VT_EMPTY by VariantClear.
    const Variant values[] = {Variant::i2(-3),     Variant::i4(16777215), Variant::r4(1.5f), Variant::r8(-0.25),
                              Variant::ui1(200),   Variant::boolean(true), Variant::null(),  Variant()};
    for (const Variant& v : values) {
        VARIANT copy;
        VariantInit(&copy);
        ASSERT_EQ(VariantCopy(&copy, v.get()), S_OK);
        EXPECT_EQ(copy.vt, v.type());
        // Eight bytes of the value storage are compared whatever the type. To pass, the copy has
        // to reproduce those bytes exactly, including any bytes a smaller member leaves unused.
        EXPECT_EQ(std::memcmp(&copy.dblVal, &v.raw().dblVal, sizeof(double)), 0) << v.type();
        EXPECT_EQ(VariantClear(&copy), S_OK);
        EXPECT_EQ(copy.vt, VT_EMPTY);
    }
    // boolean stores the VARIANT_BOOL constants rather than C++ true and false.
    EXPECT_EQ(Variant::boolean(true).raw().boolVal, VARIANT_TRUE);
    EXPECT_EQ(Variant::boolean(false).raw().boolVal, VARIANT_FALSE);
}

TEST(Variant, StringIsDeepCopied) {
    // Copying a string variant allocates a new BSTR with the same text.
    Variant s = Variant::str(u"\u00b0F");
    Variant copy(s);
    ASSERT_EQ(copy.type(), VT_BSTR);
    EXPECT_NE(copy.raw().bstrVal, s.raw().bstrVal);
    EXPECT_EQ(bstrView(copy.raw().bstrVal), u"\u00b0F");

    // A null BSTR stays null, an empty one stays empty.
    VARIANT nullStr;
    VariantInit(&nullStr);
    nullStr.vt = VT_BSTR;
    nullStr.bstrVal = nullptr;
    Variant n;
    // A VT_BSTR holding a null pointer is copied as null and is not turned into an empty string.
    // The empty case below stays a non-null string of length zero.
    ASSERT_EQ(VariantCopy(n.get(), &nullStr), S_OK);
    EXPECT_EQ(n.raw().bstrVal, nullptr);
    Variant e = Variant::str(u"");
    Variant e2(e);
    ASSERT_NE(e2.raw().bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(e2.raw().bstrVal), 0u);
}

TEST(Variant, ObjectReferencesBalance) {
    Counted* obj = Counted::make();
    {
        // The count starts at 1 from make(). Wrapping adds a reference, copying adds one, moving
        // transfers one, and Variant::unknown adds another, giving 2, 3, 3 and 4.
        Variant d = Variant::dispatch(obj);
        EXPECT_EQ(obj->refs(), 2u);
        Variant copy(d);
        EXPECT_EQ(obj->refs(), 3u);
        Variant moved(std::move(copy));
        EXPECT_EQ(obj->refs(), 3u);
        Variant u = Variant::unknown(obj);
        EXPECT_EQ(obj->refs(), 4u);
        // Copying over a variant that holds the same object keeps the count right.
        ASSERT_EQ(VariantCopy(u.get(), d.get()), S_OK);
        EXPECT_EQ(u.type(), VT_DISPATCH);
        EXPECT_EQ(obj->refs(), 4u);
        EXPECT_EQ(VariantClear(u.get()), S_OK);
        EXPECT_EQ(obj->refs(), 3u);
    }
    // Leaving the scope releases d and moved; the moved-from copy holds nothing. Only the
    // reference from make() remains.
    EXPECT_EQ(obj->refs(), 1u);
    obj->Release();
    EXPECT_EQ(Counted::live, 0);

    // A null object pointer is copied as a typed null, without any AddRef.
    Variant nothing = Variant::dispatch(nullptr);
    Variant copy(nothing);
    EXPECT_EQ(copy.type(), VT_DISPATCH);
    EXPECT_EQ(copy.raw().pdispVal, nullptr);
}

TEST(Variant, ByReferenceForms) {
    LONG l = 12;
    FLOAT f = 2.5f;
    SHORT i = -4;
    Counted* obj = Counted::make();
    IDispatch* disp = obj;
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    static_cast<LONG*>(array->data)[1] = 99;

    VARIANT refs[4];
    for (VARIANT& v : refs) VariantInit(&v);
    // The by-reference and array flags are separate bits combined with the base type, as the hex
    // values below show.
    refs[0].vt = VT_BYREF | VT_I4, refs[0].plVal = &l;                    // 0x4003
    refs[1].vt = VT_BYREF | VT_R4, refs[1].pfltVal = &f;                  // 0x4004
    refs[2].vt = VT_BYREF | VT_DISPATCH, refs[2].ppdispVal = &disp;       // 0x4009
    refs[3].vt = VT_BYREF | VT_ARRAY | VT_I4, refs[3].pparray = &array;   // 0x6003
    EXPECT_EQ(refs[0].vt, 0x4003);
    EXPECT_EQ(refs[3].vt, 0x6003);

    // Copy keeps the reference: same pointer, nothing owned.
    for (const VARIANT& r : refs) {
        VARIANT copy;
        VariantInit(&copy);
        ASSERT_EQ(VariantCopy(&copy, &r), S_OK);
        EXPECT_EQ(copy.vt, r.vt);
        // Comparing pvarVal checks the shared pointer slot whichever member is in use. A
        // by-reference copy duplicates only the pointer, and clearing it frees and releases
        // nothing, so the object stays at one reference.
        EXPECT_EQ(copy.pvarVal, r.pvarVal);
        EXPECT_EQ(VariantClear(&copy), S_OK);
    }
    EXPECT_EQ(obj->refs(), 1u);

    // CopyInd takes the value the reference points at, now.
    l = 13;
    Variant v;
    // VariantCopyInd reads through the pointer at call time, so the value assigned just before,
    // 13, is the one copied.
    ASSERT_EQ(VariantCopyInd(v.get(), &refs[0]), S_OK);
    EXPECT_EQ(v.type(), VT_I4);
    EXPECT_EQ(v.raw().lVal, 13);
    ASSERT_EQ(VariantCopyInd(v.get(), &refs[1]), S_OK);
    EXPECT_EQ(v.type(), VT_R4);
    EXPECT_EQ(v.raw().fltVal, 2.5f);
    // Copying out of a by-reference object takes a new reference, giving 2.
    ASSERT_EQ(VariantCopyInd(v.get(), &refs[2]), S_OK);
    EXPECT_EQ(v.type(), VT_DISPATCH);
    EXPECT_EQ(v.raw().pdispVal, disp);
    EXPECT_EQ(obj->refs(), 2u);
    // Copying into v first clears its old content, releasing the object back to 1. The array is
    // then copied deeply rather than shared.
    ASSERT_EQ(VariantCopyInd(v.get(), &refs[3]), S_OK);  // releases the object it held
    EXPECT_EQ(obj->refs(), 1u);
    EXPECT_EQ(v.type(), VT_ARRAY | VT_I4);
    ASSERT_NE(v.raw().parray, array);
    EXPECT_EQ(static_cast<LONG*>(v.raw().parray->data)[1], 99);
    // Clearing v frees only its private copy of the array; the original keeps its data.
    VariantClear(v.get());  // frees the copy, not the original
    EXPECT_EQ(static_cast<LONG*>(array->data)[1], 99);

    // A plain value passes through CopyInd unchanged.
    Variant plain = Variant::i2(i);
    ASSERT_EQ(VariantCopyInd(v.get(), plain.get()), S_OK);
    EXPECT_EQ(v.type(), VT_I2);
    EXPECT_EQ(v.raw().iVal, -4);

    // The array and the reference from make() belong to the test, since the by-reference variants
    // owned neither.
    SafeArrayDestroy(array);
    obj->Release();
    EXPECT_EQ(Counted::live, 0);
}

TEST(Variant, CopyIndFollowsVariantReference) {
    // For VT_BYREF|VT_VARIANT, VariantCopyInd follows the pointer to the inner variant and
    // deep-copies its string.
    Variant inner = Variant::str(u"abc");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = inner.get();
    Variant out;
    ASSERT_EQ(VariantCopyInd(out.get(), &ref), S_OK);
    ASSERT_EQ(out.type(), VT_BSTR);
    EXPECT_NE(out.raw().bstrVal, inner.raw().bstrVal);
    EXPECT_EQ(bstrView(out.raw().bstrVal), u"abc");

    // A variant reference to a by-reference value gives the value.
    BSTR text = SysAllocString(u"xyz");
    VARIANT middle;
    VariantInit(&middle);
    middle.vt = VT_BYREF | VT_BSTR;
    middle.pbstrVal = &text;
    ref.pvarVal = &middle;
    ASSERT_EQ(VariantCopyInd(out.get(), &ref), S_OK);
    ASSERT_EQ(out.type(), VT_BSTR);
    EXPECT_NE(out.raw().bstrVal, text);
    EXPECT_EQ(bstrView(out.raw().bstrVal), u"xyz");
    SysFreeString(text);

    // A reference to a reference to a variant is refused.
    VARIANT outer;
    VariantInit(&outer);
    outer.vt = VT_BYREF | VT_VARIANT;
    outer.pvarVal = &ref;
    EXPECT_EQ(VariantCopyInd(out.get(), &outer), E_INVALIDARG);
}

TEST(Variant, BadArgumentsFailWithoutTouchingTheTarget) {
    VARIANT bad;
    VariantInit(&bad);
    // This is a type code the functions do not recognize. Each function reports DISP_E_BADVARTYPE,
    // and VariantClear does not reset the type.
    bad.vt = 0x7F;
    Variant target = Variant::i4(5);
    EXPECT_EQ(VariantCopy(target.get(), &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopyInd(target.get(), &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(bad.vt, 0x7F);
    // By-reference arrays of BSTR and by-reference NULL are rejected too. The checks run before
    // the target is cleared, so the target keeps its I4 value of 5.
    bad.vt = VT_BYREF | VT_ARRAY | VT_BSTR;  // no such arrays here
    EXPECT_EQ(VariantCopy(target.get(), &bad), DISP_E_BADVARTYPE);
    bad.vt = VT_BYREF | VT_NULL;
    EXPECT_EQ(VariantCopy(target.get(), &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(target.type(), VT_I4);
    EXPECT_EQ(target.raw().lVal, 5);

    VARIANT nullRef;
    VariantInit(&nullRef);
    nullRef.vt = VT_BYREF | VT_I4;
    nullRef.plVal = nullptr;
    // A by-reference variant with a null pointer gives E_POINTER and leaves the target as it was.
    EXPECT_EQ(VariantCopyInd(target.get(), &nullRef), E_POINTER);
    EXPECT_EQ(target.raw().lVal, 5);

    // A null VARIANT argument gives E_INVALIDARG here, unlike SafeArrayCopy, which gives
    // E_POINTER.
    EXPECT_EQ(VariantCopy(nullptr, target.get()), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(target.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(VariantCopyInd(nullptr, target.get()), E_INVALIDARG);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    // Copying a variant onto itself must not clear the source before reading it; the value 5
    // survives.
    EXPECT_EQ(VariantCopy(target.get(), target.get()), S_OK);
    EXPECT_EQ(target.raw().lVal, 5);
}

TEST(Variant, OwnedArrayIsCopiedAndFreed) {
    Variant v;
    // Setting the raw fields hands the array to v, and its destructor frees it. The copy gets its
    // own array with the same contents.
    v.raw().vt = VT_ARRAY | VT_I2;
    v.raw().parray = SafeArrayCreateVector(VT_I2, 0, 4);
    static_cast<SHORT*>(v.raw().parray->data)[3] = 7;
    Variant copy(v);
    ASSERT_EQ(copy.type(), VT_ARRAY | VT_I2);
    ASSERT_NE(copy.raw().parray, v.raw().parray);
    EXPECT_EQ(static_cast<SHORT*>(copy.raw().parray->data)[3], 7);
}

// ---------------------------------------------------------------------------------------------
// Numbers in conditions
// ---------------------------------------------------------------------------------------------

// A value that refers to `target` (one by-reference level); it owns nothing.
Variant referenceTo(SHORT* target) {
    Variant ref;
    ref.raw().vt = VT_BYREF | VT_I2;
    ref.raw().piVal = target;
    return ref;
}
Variant referenceTo(VARIANT* target) {
    Variant ref;
    ref.raw().vt = VT_BYREF | VT_VARIANT;
    ref.raw().pvarVal = target;
    return ref;
}

// Only the type tag is set, and the value storage is left as a default Variant holds it. The "null
// text" case below relies on that storage reading as a null BSTR.
Variant ofKind(VARTYPE vt) {
    Variant v;
    v.raw().vt = vt;
    return v;
}

// The number a condition reads in a value, and the equality test with a constant, which never fails for a
// value that has no numeric reading: such a value is simply not equal.
TEST(VarEqualsNumber, NumbersCompareByValueAnythingElseIsNotEqual) {
    SHORT seven = 7;
    Variant output = Variant::str(u"Output");
    const struct {
        const char* shown;
        Variant value;
        // VarNumber gives S_OK with a number for numeric kinds, and for EMPTY, which reads as 0.
        // NULL gives S_FALSE. Text, even numeric text, objects, DATE and ERROR give a type
        // mismatch, with no conversion.
        HRESULT read;   // VarNumber's result
        double number;  // and number
        double constant;
        bool equal;
    } cases[] = {
        {"I2 equal", Variant::i2(1), S_OK, 1, 1, true},
        {"I2 other", Variant::i2(251), S_OK, 251, 1, false},
        {"I4", Variant::i4(70000), S_OK, 70000, 70000, true},
        {"UI1", Variant::ui1(2), S_OK, 2, 2, true},
        {"R8 whole", Variant::r8(2.0), S_OK, 2, 2, true},
        {"R8 fraction", Variant::r8(1.5), S_OK, 1.5, 1, false},
        {"R4", Variant::r4(73.5f), S_OK, 73.5, 73.5, true},
        {"BOOL true", Variant::boolean(true), S_OK, -1, -1, true},
        {"EMPTY is 0", Variant(), S_OK, 0, 0, true},
        {"I2 by reference", referenceTo(&seven), S_OK, 7, 7, true},
        {"NULL", Variant::null(), S_FALSE, 0, 0, false},
        {"text", output, DISP_E_TYPEMISMATCH, 0, 2, false},
        {"numeric text", Variant::str(u"2"), DISP_E_TYPEMISMATCH, 0, 2, false},
        {"empty text", Variant::str(u""), DISP_E_TYPEMISMATCH, 0, 0, false},
        {"null text", ofKind(VT_BSTR), DISP_E_TYPEMISMATCH, 0, 0, false},
        {"text by variant reference", referenceTo(output.get()), DISP_E_TYPEMISMATCH, 0, 0, false},
        {"object", Variant::dispatch(nullptr), DISP_E_TYPEMISMATCH, 0, 0, false},
        {"DATE", ofKind(VT_DATE), DISP_E_TYPEMISMATCH, 0, 0, false},
        {"ERROR", ofKind(VT_ERROR), DISP_E_TYPEMISMATCH, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Starting at 99 shows that VarNumber writes 0 on S_FALSE and on a mismatch instead of
        // leaving the output alone.
        DOUBLE number = 99;
        EXPECT_EQ(VarNumber(c.value.get(), &number), c.read);
        EXPECT_EQ(number, c.number);
        // The value 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the result must have been
        // written.
        VARIANT_BOOL equal = 7;
        EXPECT_EQ(VarEqualsNumber(c.value.get(), c.constant, &equal), S_OK);
        EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // An object is only looked at.
    Counted* obj = Counted::make();
    Variant object = Variant::dispatch(obj);
    VARIANT_BOOL equal = 7;
    EXPECT_EQ(VarEqualsNumber(object.get(), 0, &equal), S_OK);
    // Checking an object leaves its count at 2, so no reference is kept. Assigning an empty
    // Variant then releases the wrapper's reference.
    EXPECT_EQ(obj->refs(), 2u);
    object = Variant();
    obj->Release();
    EXPECT_EQ(Counted::live, 0);
}

TEST(VarEqualsNumber, MalformedValuesAndMissingArgumentsAreErrors) {
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x7F;
    SHORT* nowhere = nullptr;
    Variant nullRef = referenceTo(nowhere);
    Variant one = Variant::i2(1);
    VARIANT_BOOL equal = 7;
    // A bad type, a null by-reference pointer and a null variant each fail with their own code.
    // The output flag is then left at 7.
    EXPECT_EQ(VarEqualsNumber(&bad, 0, &equal), DISP_E_BADVARTYPE);
    EXPECT_EQ(VarEqualsNumber(nullRef.get(), 0, &equal), E_POINTER);
    EXPECT_EQ(VarEqualsNumber(nullptr, 0, &equal), E_INVALIDARG);
    EXPECT_EQ(equal, 7) << "untouched on failure";
    EXPECT_EQ(VarEqualsNumber(one.get(), 1, nullptr), E_INVALIDARG);
    DOUBLE number = 0;
    EXPECT_EQ(VarNumber(&bad, &number), DISP_E_BADVARTYPE);
    EXPECT_EQ(VarNumber(one.get(), nullptr), E_INVALIDARG);
}

// ---------------------------------------------------------------------------------------------
// ComPtr
// ---------------------------------------------------------------------------------------------
TEST(ComPtrTest, ReferencesBalance) {
    Counted* obj = Counted::make();
    {
        // Constructing from a raw pointer adds a reference. Moving leaves the source empty, and a
        // converting copy to IUnknown adds a reference.
        ComPtr<IDispatch> a(obj);
        EXPECT_EQ(obj->refs(), 2u);
        ComPtr<IDispatch> b = a;
        EXPECT_EQ(obj->refs(), 3u);
        ComPtr<IDispatch> c = std::move(b);
        EXPECT_EQ(obj->refs(), 3u);
        EXPECT_FALSE(b);
        ComPtr<IUnknown> u = a;  // converting copy
        EXPECT_EQ(obj->refs(), 4u);
        // Assigning a pointer to the object already held leaves the count unchanged.
        a = c;  // self-same object
        EXPECT_EQ(obj->refs(), 4u);
        IDispatch* out = nullptr;
        // copyTo hands out a new reference, which the caller must release.
        ASSERT_EQ(c.copyTo(&out), S_OK);
        EXPECT_EQ(obj->refs(), 5u);
        out->Release();
        EXPECT_EQ(c.copyTo(nullptr), E_POINTER);

        ComPtr<IUnknown> asked;
        // as() takes one reference into asked, giving 5. reset() drops c's reference, giving 4.
        // detach and attach pass a reference out and back without touching the count.
        ASSERT_EQ(c.as(asked), S_OK);
        EXPECT_EQ(obj->refs(), 5u);
        c.reset();
        EXPECT_EQ(obj->refs(), 4u);
        IDispatch* raw = a.detach();
        EXPECT_EQ(obj->refs(), 4u);
        a.attach(raw);
        EXPECT_EQ(obj->refs(), 4u);
    }
    // The end of the scope releases a, u and asked, leaving only the reference from make().
    EXPECT_EQ(obj->refs(), 1u);
    obj->Release();
    EXPECT_EQ(Counted::live, 0);
}

// Counted does not implement this interface, so querying for it has to fail.
struct IOther : IUnknown {
    static constexpr GUID iid = makeGuid("01234567-89ab-cdef-0123-456789abcdef");
};

TEST(ComPtrTest, QueryForMissingInterfaceFails) {
    ComPtr<IDispatch> p;
    ComPtr<IUnknown> out;
    // Querying an empty pointer gives E_OBJECT_NOT_SET. On E_NOINTERFACE the output is left empty.
    EXPECT_EQ(p.as(out), E_OBJECT_NOT_SET);
    Counted* obj = Counted::make();
    // attach adopts the reference from make(), so reset() below destroys the object.
    p.attach(obj);
    ComPtr<IOther> other;
    EXPECT_EQ(p.as(other), E_NOINTERFACE);
    EXPECT_FALSE(other);
    p.reset();
    EXPECT_EQ(Counted::live, 0);
}

TEST(ComPtrTest, AddressOfEmptyPointerTakesOwnership) {
    ComPtr<IDispatch> p;
    // Taking the address of an empty ComPtr gives a slot an out-parameter can fill; whatever is
    // written there becomes the ComPtr's reference.
    IDispatch** slot = &p;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    *slot = Counted::make();  // as an out-parameter would: the reference is now p's
    EXPECT_EQ(Counted::live, 1);
    p.reset();
    EXPECT_EQ(Counted::live, 0);
}

TEST(ComPtrDeathTest, AddressOfFullPointerAborts) {
    // The threadsafe style re-runs the test binary for the death check. The empty pattern accepts
    // any message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ComPtr<IDispatch> p;
            p.attach(Counted::make());
            IDispatch** slot = &p;  // would leak the object it holds
            (void)slot;
        },
        "");
}

}  // namespace
