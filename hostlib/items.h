// Host item model: item references, reference lists, the catalogue, the error log, the kernel
// (resolver) and the component model. Every interface member is one counted, traced host call.
#pragma once

#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/items.h"
#include "hostlib/item_base.h"
#include "hostlib/object.h"

namespace hostlib {

// Runs a member's body so that no C++ exception leaves it.
template <class F>
HRESULT guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Inserts entry by a DDListPosition pair: (0, 0) appends, (1, 0) inserts in front of the first entry.
// E_POINTER for a missing argument or entry, E_INVALIDARG for any other pair.
template <class T>
HRESULT insertAt(std::vector<ComPtr<T>>& list, T* entry, const LONG* before, const LONG* after) {
    if (!entry || !before || !after) return E_POINTER;
    return guarded([&] {
        if (*before == DDListPosition_None && *after == DDListPosition_None)
            list.emplace_back(entry);
        else if (*before == DDListPosition_First && *after == DDListPosition_None)
            list.emplace(list.begin(), entry);
        else
            return E_INVALIDARG;
        return S_OK;
    });
}

// Text of a BSTR, for the host's own keeping.
inline std::u16string text(BSTR s) { return std::u16string(bstrView(s)); }

// A text setter's copy of its argument: E_OUTOFMEMORY when the copy cannot be made (the slot keeps
// what it held). A null text is kept as an empty one, or as null in a Bstr slot.
inline HRESULT setText(std::u16string& slot, BSTR value) noexcept {
    return guarded([&] {
        slot = text(value);
        return S_OK;
    });
}
inline HRESULT setText(std::optional<std::u16string>& slot, BSTR value) noexcept {
    return guarded([&] {
        slot = text(value);
        return S_OK;
    });
}
inline HRESULT setText(std::optional<Bstr>& slot, BSTR value) noexcept {
    Bstr copy = value ? Bstr(bstrView(value)) : Bstr();
    if (value && copy.isNull()) return E_OUTOFMEMORY;
    slot = std::move(copy);
    return S_OK;
}

class DDItemReference : public HostObject<DDItemReference, IDDItemReference> {
public:
    static constexpr const char* className = "DDItemReference";

    HRESULT get_Name(BSTR* result) override;
    HRESULT get_Kind(LONG* result) override;
    HRESULT Init(BSTR* Name, LONG* Kind) override;

    const std::u16string& name() const { return name_; }
    LONG kind() const { return kind_; }
    bool initialised() const { return initialised_; }
    // Host side: sets the identity without a host call.
    void set(std::u16string name, LONG kind) {
        name_ = std::move(name);
        kind_ = kind;
        initialised_ = true;
    }

private:
    std::u16string name_;
    LONG kind_ = 0;
    bool initialised_ = false;
};

class DDReferenceList : public HostObject<DDReferenceList, IDDReferenceList> {
public:
    static constexpr const char* className = "DDReferenceList";

    HRESULT Add(IDDItemReference** Reference, LONG* Before, LONG* After) override;

    const std::vector<ComPtr<IDDItemReference>>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<ComPtr<IDDItemReference>> entries_;
};

// Keeps every added item under its identity (name and kind); Item finds it from any reference object
// with the same name and kind.
class DDItemCatalog : public HostObject<DDItemCatalog, IDDItemCatalog> {
public:
    static constexpr const char* className = "DDItemCatalog";

    HRESULT get_Item(IDDItemReference** Reference, IDispatch** result) override;
    HRESULT Add(IDDItem** Item) override;

    struct Entry {
        std::u16string name;
        LONG kind = 0;
        ComPtr<IDDItem> item;
        ItemCore* core = nullptr;  // null for an item that is not a host object
    };
    // Entries in the order first added (a re-added identity keeps its place and takes the new item).
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(std::u16string_view name, LONG kind) const;
    ItemCore* findItem(std::u16string_view name, LONG kind) const {
        const Entry* e = find(name, kind);
        return e ? e->core : nullptr;
    }
    // Host side: adds without a host call.
    HRESULT add(IDDItem* item);
    void clear();

private:
    std::vector<Entry> entries_;
    std::map<std::pair<LONG, std::u16string>, std::size_t, std::less<>> index_;
};

class DDErrorLog : public HostObject<DDErrorLog, IDDErrorLog> {
public:
    static constexpr const char* className = "DDErrorLog";

    HRESULT ReportError(BSTR* Message) override;

    const std::vector<std::u16string>& messages() const { return messages_; }
    std::vector<std::string> messagesUtf8() const;
    void clear() { messages_.clear(); }

private:
    std::vector<std::u16string> messages_;
};

// Resolves items by DD name and kind from the catalogue. An item is computed (through the function
// that the host installs, normally the package's data model) the first time the kernel hands it out.
class DDKernel : public HostObject<DDKernel, IDDKernel> {
public:
    static constexpr const char* className = "DDKernel";
    using ComputeFn = std::function<HRESULT(ItemCore& item)>;

    HRESULT ResolveVariable(IDDItemReference** Reference, IDispatch** result) override;
    HRESULT ResolveItemArray(IDDItemReference** Reference, IDispatch** result) override;
    HRESULT GetArrayElement(IDDItemArray** Array, VARIANT* Index, IDispatch** result) override;
    HRESULT GetCollectionMember(IDDCollection** Collection, VARIANT* Name, IDispatch** result) override;
    HRESULT ResolveMethod(IDDItemReference** Reference, IDispatch** result) override;

    void setCatalog(DDItemCatalog* catalog) { catalog_ = ComPtr<DDItemCatalog>(catalog); }
    DDItemCatalog* catalog() const { return catalog_.get(); }
    // Without a compute function, items are handed out as they stand.
    void setComputer(ComputeFn fn) { compute_ = std::move(fn); }
    // Computes the item unless it is computed already (or being computed); a failure leaves it uncomputed.
    HRESULT ensureComputed(ItemCore& item);

private:
    HRESULT resolve(IDDItemReference** reference, DDItemKind kind, Call& call, IDispatch** result);
    HRESULT handTarget(IDDItemReference* target, Call& call, IDispatch** result);

    ComPtr<DDItemCatalog> catalog_;
    ComputeFn compute_;
};

// Gives a method run its runtime object (one offering IDDMethodRuntime and IDDMethodExecution).
using MethodRuntimeProvider = std::function<HRESULT(IDDItem* item, BSTR* name, IDispatch** out)>;

class DDComponentModel : public HostObject<DDComponentModel, IDDComponentModel> {
public:
    static constexpr const char* className = "DDComponentModel";

    HRESULT GetMethodRuntime(IDDItem* Item, BSTR* Name, IDispatch** result) override;
    HRESULT get_Catalog(IDDItemCatalog** result) override;
    HRESULT get_ErrorLog(IDDErrorLog** result) override;

    void setCatalog(DDItemCatalog* catalog) { catalog_ = ComPtr<DDItemCatalog>(catalog); }
    void setErrorLog(DDErrorLog* log) { errorLog_ = ComPtr<DDErrorLog>(log); }
    // Without a provider, GetMethodRuntime fails with E_NOTIMPL.
    void setMethodRuntimeProvider(MethodRuntimeProvider provider) { provider_ = std::move(provider); }
    DDItemCatalog* catalog() const { return catalog_.get(); }
    DDErrorLog* errorLog() const { return errorLog_.get(); }

private:
    ComPtr<DDItemCatalog> catalog_;
    ComPtr<DDErrorLog> errorLog_;
    MethodRuntimeProvider provider_;
};

// Registers host class T with the class registry: each creation is a counted, traceable, failable call.
template <class T>
void registerHostClass(const CLSID& clsid) {
    CoRegisterClass(clsid, T::className, [](REFIID riid, void** ppv) { return createHostObject<T>(riid, ppv); });
}

// Registers DDItemReference and DDReferenceList with the class registry.
void registerItemClasses();

}  // namespace hostlib
