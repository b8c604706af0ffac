// The ordered keyed collection: order, keys, positions, enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/platform/counting.h"

using platform_test::Counted;

namespace {

class CollectionTest : public testing::Test {
protected:
    // ASSERT_EQ inside SetUp ends the test if creation fails, so the helpers never run on a null
    // c.
    void SetUp() override { ASSERT_EQ(CreateCollection(&c), S_OK); }

    // The defaults give an empty (VT_EMPTY) key and mark both positions as missing arguments, so
    // add(x) appends with no key; before and after are taken by value so their addresses can be
    // passed.
    HRESULT add(Variant item, const char16_t* key = nullptr, VARIANT before = MissingArgument(),
                VARIANT after = MissingArgument()) {
        Variant k = key ? Variant::str(key) : Variant();
        return c->Add(item.get(), k.get(), &before, &after);
    }
    // Inserts an unkeyed I4 before the entry named by position, an index or a key, with after
    // marked missing; addAfter mirrors it with the roles swapped.
    HRESULT addBefore(LONG value, Variant position) {
        VARIANT missing = MissingArgument();
        Variant v = Variant::i4(value), k;
        return c->Add(v.get(), k.get(), position.get(), &missing);
    }
    HRESULT addAfter(LONG value, Variant position) {
        VARIANT missing = MissingArgument();
        Variant v = Variant::i4(value), k;
        return c->Add(v.get(), k.get(), &missing, position.get());
    }
    LONG count() {
        // Starting at -1 keeps a call that fails without writing from passing for an empty
        // collection.
        LONG n = -1;
        EXPECT_EQ(c->get_Count(&n), S_OK);
        return n;
    }
    // The I4 items, first to last, through the enumerator.
    std::vector<LONG> walk() {
        std::vector<LONG> out;
        ComPtr<IUnknown> unk;
        EXPECT_EQ(c->get__NewEnum(&unk), S_OK);
        ComPtr<IEnumVARIANT> e;
        // If the returned IUnknown does not yield the enumerator interface, e stays null and walk
        // returns no items.
        EXPECT_EQ(unk.as(e), S_OK);
        if (!e) return out;
        VARIANT v;
        ULONG fetched = 0;
        // Fetches one item at a time until Next stops returning S_OK; a non-I4 item is recorded as
        // -1 so tests can spot it, and afterwards fetched must be 0, showing the end came with
        // nothing written.
        while (e->Next(1, &v, &fetched) == S_OK) {
            EXPECT_EQ(fetched, 1u);
            out.push_back(v.vt == VT_I4 ? v.lVal : -1);
            // Clearing each fetched variant releases any string or object it holds.
            VariantClear(&v);
        }
        EXPECT_EQ(fetched, 0u);
        return out;
    }
    std::u16string keyAt(LONG position) {
        Bstr key;
        EXPECT_EQ(c->KeyAt(position, &key), S_OK);
        return key.isNull() ? u"<none>" : std::u16string(key.view());
    }
    // Failing lookups pass the HRESULT they expect and still get the output variant back to
    // inspect.
    Variant item(Variant index, HRESULT expected = S_OK) {
        Variant out;
        EXPECT_EQ(c->Item(index.get(), &out), expected);
        return out;
    }

    ComPtr<ICollection> c;
};

TEST_F(CollectionTest, KeepsInsertionOrderAndKeys) {
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(add(Variant::i4(10), u"first"), S_OK);
    ASSERT_EQ(add(Variant::i4(20)), S_OK);
    ASSERT_EQ(add(Variant::i4(30), u"third"), S_OK);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(walk(), (std::vector<LONG>{10, 20, 30}));
    EXPECT_EQ(keyAt(1), u"first");
    EXPECT_EQ(keyAt(2), u"<none>");
    EXPECT_EQ(keyAt(3), u"third");

    // Numeric indexes are one-based and may be I4, I2 or R8, so 1.0 selects the first entry;
    // string indexes match keys with ASCII case folded.
    EXPECT_EQ(item(Variant::i4(2)).raw().lVal, 20);
    EXPECT_EQ(item(Variant::i2(3)).raw().lVal, 30);
    EXPECT_EQ(item(Variant::r8(1.0)).raw().lVal, 10);
    EXPECT_EQ(item(Variant::str(u"third")).raw().lVal, 30);
    EXPECT_EQ(item(Variant::str(u"FIRST")).raw().lVal, 10);  // ASCII case does not matter
}

TEST_F(CollectionTest, MissingEntriesAndBadArguments) {
    ASSERT_EQ(add(Variant::i4(1), u"a"), S_OK);
    // A failed lookup leaves the result VT_EMPTY; 0 fails because positions start at 1, and 2 is
    // past the single entry.
    EXPECT_EQ(item(Variant::i4(0), DISP_E_BADINDEX).type(), VT_EMPTY);
    item(Variant::i4(2), DISP_E_BADINDEX);
    item(Variant::str(u"b"), DISP_E_BADINDEX);
    // A boolean is neither a position nor a key, so it is a type mismatch rather than a bad index.
    item(Variant::boolean(true), DISP_E_TYPEMISMATCH);
    VARIANT missing = MissingArgument();
    EXPECT_EQ(c->Item(&missing, nullptr), E_POINTER);
    Bstr key;
    EXPECT_EQ(c->KeyAt(0, &key), DISP_E_BADINDEX);
    EXPECT_EQ(c->KeyAt(2, &key), DISP_E_BADINDEX);
    // Null arguments give E_POINTER and a numeric key gives DISP_E_TYPEMISMATCH; the count shows
    // neither refused call added an entry.
    EXPECT_EQ(c->Add(nullptr, nullptr, nullptr, nullptr), E_POINTER);
    Variant notAKey = Variant::i4(5);
    Variant v = Variant::i4(2);
    EXPECT_EQ(c->Add(v.get(), notAKey.get(), nullptr, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(count(), 1);
}

// The index is read before the result is written, so one variant can carry both.
TEST_F(CollectionTest, ItemTakesOneVariantAsIndexAndResult) {
    ASSERT_EQ(add(Variant::i4(10), u"first"), S_OK);
    ASSERT_EQ(add(Variant::i4(20), u"second"), S_OK);
    static constexpr StaticBstr second(u"second");
    VARIANT byNumber{}, byKey{}, missing{};
    byNumber.vt = VT_I4, byNumber.lVal = 1;
    byKey.vt = VT_BSTR, byKey.bstrVal = second;  // not owned: the result overwrites it
    missing.vt = VT_I4, missing.lVal = 3;
    // Each case passes the same variant as index and result; the last checks that a failed lookup
    // still leaves that variant VT_EMPTY.
    const struct {
        VARIANT* v;
        HRESULT hr;
        VARTYPE vt;
        LONG value;
    } cases[] = {{&byNumber, S_OK, VT_I4, 10}, {&byKey, S_OK, VT_I4, 20}, {&missing, DISP_E_BADINDEX, VT_EMPTY, 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(c->Item(k.v, k.v), k.hr);
        EXPECT_EQ(k.v->vt, k.vt);
        if (k.vt == VT_I4) {
            EXPECT_EQ(k.v->lVal, k.value);
        }
    }
}

TEST_F(CollectionTest, DuplicateKeyIsRefused) {
    ASSERT_EQ(add(Variant::i4(1), u"Span"), S_OK);
    // Keys compare with ASCII case folded, so "Span" and "sPAN" clash with the first key and both
    // adds leave the count at 1.
    EXPECT_EQ(add(Variant::i4(2), u"Span"), E_INVALIDARG);
    EXPECT_EQ(add(Variant::i4(3), u"sPAN"), E_INVALIDARG);
    EXPECT_EQ(count(), 1);
    // Only ASCII letters fold.
    ASSERT_EQ(add(Variant::i4(4), u"\u00c4"), S_OK);
    ASSERT_EQ(add(Variant::i4(5), u"\u00e4"), S_OK);
    // Ä and ä stay distinct keys, so looking up ä finds 5, not 4.
    EXPECT_EQ(item(Variant::str(u"\u00e4")).raw().lVal, 5);
    // The empty key is a key like any other.
    ASSERT_EQ(add(Variant::i4(6), u""), S_OK);
    EXPECT_EQ(add(Variant::i4(7), u""), E_INVALIDARG);
    // Four entries remain: items 1, 4, 5 and 6.
    EXPECT_EQ(count(), 4);
}

TEST_F(CollectionTest, BeforeAndAfterPositions) {
    ASSERT_EQ(add(Variant::i4(1), u"one"), S_OK);
    ASSERT_EQ(add(Variant::i4(3), u"three"), S_OK);
    // Trace from [1,3]: before position 1 gives [0,1,3]; after key ONE gives [0,1,2,3]; after
    // position 4, the last, appends 4; before key three gives [0,1,2,-1,3,4]. Keys move with their
    // items, so "one" ends at 2 and "three" at 5.
    ASSERT_EQ(addBefore(0, Variant::i4(1)), S_OK);              // front
    ASSERT_EQ(addAfter(2, Variant::str(u"ONE")), S_OK);        // by key
    ASSERT_EQ(addAfter(4, Variant::i4(4)), S_OK);              // after the last
    ASSERT_EQ(addBefore(-1, Variant::str(u"three")), S_OK);
    EXPECT_EQ(walk(), (std::vector<LONG>{0, 1, 2, -1, 3, 4}));
    EXPECT_EQ(keyAt(2), u"one");
    EXPECT_EQ(keyAt(5), u"three");

    // Position 7 of 6 entries, position 0 and an unknown key are all bad indexes, and none of them
    // inserts.
    EXPECT_EQ(addBefore(9, Variant::i4(7)), DISP_E_BADINDEX);
    EXPECT_EQ(addAfter(9, Variant::i4(0)), DISP_E_BADINDEX);
    EXPECT_EQ(addAfter(9, Variant::str(u"none")), DISP_E_BADINDEX);
    Variant v = Variant::i4(9), k, one = Variant::i4(1);
    // Giving both before and after is E_INVALIDARG even though position 1 alone is valid.
    EXPECT_EQ(c->Add(v.get(), k.get(), one.get(), one.get()), E_INVALIDARG);  // both positions
    EXPECT_EQ(count(), 6);

    // A refused add with a key leaves the key free.
    VARIANT missing = MissingArgument();
    Variant key = Variant::str(u"nine"), far = Variant::i4(99);
    // Position 99 is out of range, so this keyed add is refused and "nine" can still be used just
    // after.
    EXPECT_EQ(c->Add(v.get(), key.get(), far.get(), &missing), DISP_E_BADINDEX);
    EXPECT_EQ(add(Variant::i4(9), u"nine"), S_OK);
}

TEST_F(CollectionTest, RemoveByIndexAndKey) {
    // Items 1 to 4 get the one-letter keys "a" to "d".
    for (LONG i = 1; i <= 4; ++i) ASSERT_EQ(add(Variant::i4(i), std::u16string(1, char16_t(u'a' + i - 1)).c_str()), S_OK);
    Variant two = Variant::i4(2), keyC = Variant::str(u"C");
    // Removing index 2 drops item 2 and shifts later entries down; key "C" then removes item 3 by
    // folded match, leaving [1,4] with "d" at position 2.
    ASSERT_EQ(c->Remove(two.get()), S_OK);
    ASSERT_EQ(c->Remove(keyC.get()), S_OK);
    EXPECT_EQ(walk(), (std::vector<LONG>{1, 4}));
    EXPECT_EQ(keyAt(2), u"d");
    // An absent key and an index past the end both fail with DISP_E_BADINDEX.
    EXPECT_EQ(c->Remove(keyC.get()), DISP_E_BADINDEX);
    Variant five = Variant::i4(5);
    EXPECT_EQ(c->Remove(five.get()), DISP_E_BADINDEX);
    EXPECT_EQ(add(Variant::i4(3), u"c"), S_OK);  // the removed key is free again
}

TEST_F(CollectionTest, EnumeratorCountsSkipsAndClones) {
    for (LONG i = 1; i <= 5; ++i) ASSERT_EQ(add(Variant::i4(i * 10)), S_OK);
    ComPtr<IUnknown> unk;
    ASSERT_EQ(c->get__NewEnum(&unk), S_OK);
    ComPtr<IEnumVARIANT> e;
    ASSERT_EQ(unk.as(e), S_OK);

    VARIANT items[3];
    ULONG fetched = 0;
    // Trace over 10..50: Next(2) yields 10 and 20, Skip(1) passes 30, and the clone is taken here,
    // so its cursor sits at 40.
    ASSERT_EQ(e->Next(2, items, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].lVal, 10);
    EXPECT_EQ(items[1].lVal, 20);
    EXPECT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // Asking for 3 with 2 left returns both and S_FALSE.
    ASSERT_EQ(e->Next(3, items, &fetched), S_FALSE);  // fewer than asked
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].lVal, 40);
    EXPECT_EQ(items[1].lVal, 50);
    EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // A null fetched pointer is accepted when asking for a single item.
    ASSERT_EQ(clone->Next(1, items, nullptr), S_OK);  // the clone keeps its own place
    EXPECT_EQ(items[0].lVal, 40);
    EXPECT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Next(1, items, &fetched), S_OK);
    EXPECT_EQ(items[0].lVal, 10);
    // Skipping past the end reports S_FALSE.
    EXPECT_EQ(e->Skip(10), S_FALSE);

    // The enumerator keeps the collection alive.
    c.reset();
    // The clone read 40 earlier, so its next item is 50.
    ASSERT_EQ(clone->Next(1, items, &fetched), S_OK);
    EXPECT_EQ(items[0].lVal, 50);
}

TEST_F(CollectionTest, ItemsAreValuesAndObjectsAreHeld) {
    // A by-reference item is stored as the value it has now.
    LONG local = 5;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &local;
    VARIANT missing = MissingArgument();
    Variant key = Variant::str(u"local");
    ASSERT_EQ(c->Add(&ref, key.get(), &missing, &missing), S_OK);
    // Changing local after the add leaves the stored value at 5, since the reference was read when
    // the item was added.
    local = 6;
    Variant got = item(Variant::str(u"local"));
    EXPECT_EQ(got.type(), VT_I4);
    EXPECT_EQ(got.raw().lVal, 5);

    Counted* obj = Counted::make();
    ASSERT_EQ(add(Variant::dispatch(obj), u"obj"), S_OK);
    // The collection holds its own reference on top of the one from make, so the count is 2.
    EXPECT_EQ(obj->refs(), 2u);
    {
        Variant out = item(Variant::str(u"obj"));
        EXPECT_EQ(out.raw().pdispVal, obj);
        // Item hands out an added reference, which out releases when it leaves the block.
        EXPECT_EQ(obj->refs(), 3u);
    }
    ASSERT_EQ(add(Variant::str(u"text")), S_OK);
    EXPECT_EQ(bstrView(item(Variant::i4(3)).raw().bstrVal), u"text");
    c.reset();
    // Releasing the collection drops its reference, leaving only the one from make; the final
    // Release brings Counted::live to 0, showing nothing leaked.
    EXPECT_EQ(obj->refs(), 1u);
    obj->Release();
    EXPECT_EQ(Counted::live, 0);
}

TEST(Collection, CreatedByClassIdAndAnswersDispatchWithNotImpl) {
    ComPtr<ICollection> c;
    ASSERT_EQ(CoCreateInstance(CLSID_Collection, c.put()), S_OK);
    ASSERT_TRUE(c);
    EXPECT_EQ(CoClassName(CLSID_Collection), "Collection");
    ComPtr<IEnumerable> e;
    ComPtr<IDispatch> d;
    EXPECT_EQ(c.as(e), S_OK);
    ASSERT_EQ(c.as(d), S_OK);
    UINT n = 0;
    void* info = nullptr;
    DISPID id = 0;
    // The dispatch interface is exposed, but each of its four methods answers E_NOTIMPL.
    EXPECT_EQ(d->GetTypeInfoCount(&n), E_NOTIMPL);
    EXPECT_EQ(d->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(d->GetIDsOfNames(IID{}, nullptr, 0, 0, &id), E_NOTIMPL);
    EXPECT_EQ(d->Invoke(0, IID{}, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    ComPtr<IEnumVARIANT> notThis;
    // The collection does not itself expose the enumerator interface; enumeration goes through
    // get__NewEnum.
    EXPECT_EQ(c.as(notThis), E_NOINTERFACE);

    // The missing-argument marker is a VT_ERROR variant carrying DISP_E_PARAMNOTFOUND, also pinned
    // as a raw 32-bit value.
    VARIANT m = MissingArgument();
    EXPECT_EQ(m.vt, VT_ERROR);
    EXPECT_EQ(m.scode, DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(static_cast<std::uint32_t>(m.scode), 0x80020004u);
}

}  // namespace
