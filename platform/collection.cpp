// The ordered keyed collection and its enumerator.
#include <atomic>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "platform/runtime.h"

namespace {
// Keys compare case-insensitively for ASCII letters, exactly for everything else.
char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
// Lengths are compared first, so keys of different UTF-16 lengths never match. Only A to Z fold,
// so "Key" and "kEY" match, while non-ASCII letters must agree exactly.
bool sameKey(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

// A null pointer, an empty variant and any VT_ERROR variant all count as an omitted optional
// argument, and that includes the value MissingArgument builds.
bool isMissing(const VARIANT* v) { return !v || v->vt == VT_EMPTY || v->vt == VT_ERROR; }

// A by-value copy of an argument (by-reference forms followed).
class Arg {
public:
    // Starts as VT_EMPTY, so neither the first read nor the destructor finds a stale value to
    // release.
    Arg() { VariantInit(&v_); }
    // Copying is deleted because the destructor clears the held variant, so two copies would
    // release the same string or interface twice.
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    ~Arg() { VariantClear(&v_); }
    // By-reference arguments are dereferenced here, so callers inspect only plain values.
    HRESULT read(const VARIANT* from) { return VariantCopyInd(&v_, from); }
    const VARIANT& operator*() const { return v_; }

private:
    VARIANT v_;
};

// A 1-based position from a number; nullopt when the value is not a number.
std::optional<double> number(const VARIANT& v) {
    // Only numeric tags are positions. A boolean or date gives nullopt, and strings are handled as
    // keys before this is reached.
    switch (v.vt) {
        case VT_I2: return v.iVal;
        case VT_I4: return v.lVal;
        case VT_UI1: return v.bVal;
        case VT_R4: return v.fltVal;
        case VT_R8: return v.dblVal;
        default: return std::nullopt;
    }
}

class Collection final : public RefCounted<Collection, ICollection, IDispatch, IEnumerable> {
public:
    // An entry added without a key has key unset and can only be reached by number or by
    // enumeration.
    struct Entry {
        Variant value;
        std::optional<std::u16string> key;
    };

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT get__NewEnum(IUnknown** enumerator) override;

    HRESULT Add(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) override {
        if (!item) return E_POINTER;
        try {
            Entry entry;
            HRESULT hr = VariantCopyInd(entry.value.get(), item);  // the value the item has now
            if (FAILED(hr)) return hr;
            // The key is checked and stored before anything is inserted, so every early return
            // leaves entries_ unchanged.
            if (!isMissing(key)) {
                Arg k;
                if (FAILED(hr = k.read(key))) return hr;
                if ((*k).vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
                std::u16string_view text = bstrView((*k).bstrVal);
                // Keys stay unique under case folding, so adding "a" when "A" exists fails with
                // E_INVALIDARG.
                if (find(text)) return E_INVALIDARG;
                entry.key.emplace(text);
            }
            const bool hasBefore = !isMissing(before), hasAfter = !isMissing(after);
            // Naming both a before and an after neighbour is rejected.
            if (hasBefore && hasAfter) return E_INVALIDARG;
            std::size_t at = entries_.size();
            if (hasBefore || hasAfter) {
                std::size_t pos = 0;
                if (FAILED(hr = position(hasBefore ? before : after, pos))) return hr;
                // A before neighbour gives up its slot, and an after neighbour puts the new entry
                // one past it. With entries a, b, c and after 2, pos is 1 and the entry lands at
                // index 2, between b and c.
                at = hasBefore ? pos : pos + 1;
            }
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(entries_.size());
        return S_OK;
    }

    HRESULT Item(VARIANT* index, VARIANT* item) override {
        if (!item) return E_POINTER;
        // The index is read before the result is written: the caller may pass one variant for both.
        std::size_t pos = 0;
        HRESULT hr = position(index, pos);
        // The result is reset to empty even when the index fails, so callers never get their input
        // back as a result.
        VariantInit(item);
        if (FAILED(hr)) return hr;
        // The stored value is copied, so the caller owns the result and later changes to the
        // collection do not affect it.
        return VariantCopy(item, entries_[pos].value.get());
    }

    HRESULT Remove(VARIANT* index) override {
        std::size_t pos = 0;
        HRESULT hr = position(index, pos);
        if (FAILED(hr)) return hr;
        Entry gone = std::move(entries_[pos]);  // released after the collection is consistent again
        // erase removes the moved-from slot, and gone's value is released only when the method
        // returns.
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        return S_OK;
    }

    // Positions are 1-based like Item's numbers. An entry without a key yields S_OK with a null
    // string, so null, not the result code, marks a keyless entry.
    HRESULT KeyAt(LONG position, BSTR* key) override {
        if (!key) return E_POINTER;
        *key = nullptr;
        if (position < 1 || static_cast<std::size_t>(position) > entries_.size()) return DISP_E_BADINDEX;
        const auto& k = entries_[static_cast<std::size_t>(position) - 1].key;
        if (!k) return S_OK;
        *key = SysAllocStringLen(k->data(), static_cast<UINT>(k->size()));
        return *key ? S_OK : E_OUTOFMEMORY;
    }

    // For the enumerator: a copy of the value at a 0-based position.
    HRESULT valueAt(std::size_t pos, VARIANT* out) const {
        // pos is 0-based here, unlike the public methods, and it is checked again so a stale
        // position gives DISP_E_BADINDEX rather than a read past the end.
        if (pos >= entries_.size()) return DISP_E_BADINDEX;
        return VariantCopy(out, entries_[pos].value.get());
    }
    std::size_t size() const { return entries_.size(); }

private:
    friend RefCounted;
    ~Collection() = default;

    // A linear scan that returns the first match and writes pos only then. Keyless entries are
    // skipped, and Add keeps keys unique, so at most one entry matches.
    const Entry* find(std::u16string_view key, std::size_t* pos = nullptr) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].key && sameKey(*entries_[i].key, key)) {
                if (pos) *pos = i;
                return &entries_[i];
            }
        }
        return nullptr;
    }

    // 0-based position of an entry given by 1-based number or key.
    HRESULT position(const VARIANT* index, std::size_t& pos) const {
        if (!index) return E_POINTER;
        Arg v;
        HRESULT hr = v.read(index);
        if (FAILED(hr)) return hr;
        // A string index is always a key and is never parsed as a number, so "2" looks up the key
        // "2".
        if ((*v).vt == VT_BSTR) return find(bstrView((*v).bstrVal), &pos) ? S_OK : DISP_E_BADINDEX;
        std::optional<double> n = number(*v);
        if (!n) return DISP_E_TYPEMISMATCH;
        if (!std::isfinite(*n)) return DISP_E_OVERFLOW;
        const double i = std::nearbyint(*n);  // to nearest, ties to even
        // Example: with three entries, 3.4 becomes 3 and selects the last one, 3.5 rounds to 4 and
        // gives DISP_E_BADINDEX, and 0.4 becomes 0 and is also out of range.
        if (i < 1 || i > static_cast<double>(entries_.size())) return DISP_E_BADINDEX;
        pos = static_cast<std::size_t>(i) - 1;
        return S_OK;
    }

    std::vector<Entry> entries_;
};

// Walks a collection first to last; sees the collection as it is at each step.
class Enumerator final : public RefCounted<Enumerator, IEnumVARIANT> {
public:
    // next is the 0-based position of the next entry to return.
    Enumerator(Collection* c, std::size_t next) : collection_(c), next_(next) {}

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        // A request for zero items succeeds before items is checked, so items may be null then.
        if (count == 0) return S_OK;
        if (!items) return E_POINTER;
        ULONG n = 0;
        // Example: with two entries left and count 5, two items are filled, fetched becomes 2 and
        // the result is S_FALSE.
        for (; n < count && next_ < collection_->size(); ++n, ++next_) {
            VariantInit(&items[n]);
            HRESULT hr = collection_->valueAt(next_, &items[n]);
            if (FAILED(hr)) {
                // On failure the items already filled are cleared and fetched stays 0, but next_
                // stays advanced past the entries copied before the failure.
                for (ULONG i = 0; i < n; ++i) VariantClear(&items[i]);
                return hr;
            }
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // left is clamped to 0 when next_ is already past the end, which can happen after entries
        // are removed.
        const std::size_t left = collection_->size() > next_ ? collection_->size() - next_ : 0;
        next_ += std::min<std::size_t>(count, left);
        // Example: with five entries and next_ at 3, Skip(4) moves next_ to 5 and returns S_FALSE
        // because only two entries remained.
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The clone starts at the same position over the same collection. After that, each one
        // advances on its own.
        auto* copy = new (std::nothrow) Enumerator(collection_.get(), next_);
        if (!copy) return E_OUTOFMEMORY;
        // The reference taken here is the one handed to the caller.
        copy->AddRef();
        *out = copy;
        return S_OK;
    }

private:
    friend RefCounted;
    ~Enumerator() = default;

    ComPtr<Collection> collection_;
    std::size_t next_;
};

HRESULT Collection::get__NewEnum(IUnknown** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    // Every new enumerator starts at the first entry.
    auto* e = new (std::nothrow) Enumerator(this, 0);
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *enumerator = e;
    return S_OK;
}

HRESULT createCollection(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* c = new (std::nothrow) Collection;
    if (!c) return E_OUTOFMEMORY;
    c->AddRef();
    // The temporary reference keeps the object alive during QueryInterface. After Release, the
    // reference from a successful query is the one the caller holds.
    HRESULT hr = c->QueryInterface(riid, ppv);
    c->Release();
    return hr;
}

// The runtime offers the collection class from the start.
[[maybe_unused]] const bool collectionRegistered = SUCCEEDED(CoRegisterClass(CLSID_Collection, "Collection", createCollection));
}  // namespace

// Requests the ICollection interface directly and writes it through out.
HRESULT CreateCollection(ICollection** out) { return createCollection(ICollection::iid, reinterpret_cast<void**>(out)); }

// The VT_ERROR tag makes isMissing treat this value as an omitted argument.
VARIANT MissingArgument() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}
