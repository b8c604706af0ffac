// Shared base of the host's item classes (DDVariable, DDCommand, DDMenu, DDMethod, DDItemArray,
// DDCollection and the three relations): the item's reference, its registration face
// (putref_Reference, get_Item) and its common IDDItem face.
#pragma once

#include <string>

#include "host/items.h"
#include "hostlib/object.h"

namespace hostlib {

// Name and kind of a reference object: read directly from a host reference, through its interface
// from a foreign one. False when the reference is null or cannot be read.
bool referenceIdentity(IDDItemReference* reference, std::u16string& name, LONG& kind);

// What every item class shares, reachable from any of its interfaces with hostCast<ItemCore>().
class ItemCore {
public:
    virtual DDItemKind itemKind() const = 0;
    // The item under its kind interface (IDDVariable, IDDCommand, ...) and under IDDItem; no new reference.
    virtual IDispatch* kindFace() = 0;
    virtual IDDItem* itemFace() = 0;
    virtual const char* itemClassName() const = 0;

    // The reference object last set through putref_Reference (the very object), or null.
    IDDItemReference* reference() const { return reference_.get(); }
    // Name from the reference ("" when none is set).
    std::u16string name() const {
        std::u16string n;
        LONG k = 0;
        referenceIdentity(reference_.get(), n, k);
        return n;
    }
    std::string nameUtf8() const { return toUtf8(name()); }

    // Whether the host has computed the item (the kernel computes it the first time it hands it out).
    enum class ComputeState { None, Running, Done };
    ComputeState computeState() const { return computeState_; }
    void setComputeState(ComputeState s) { computeState_ = s; }

protected:
    ~ItemCore() = default;
    ComPtr<IDDItemReference> reference_;
    ComputeState computeState_ = ComputeState::None;
};

// The host object behind an interface pointer, or null when the object is not of class C.
template <class C, class I>
C* hostCast(I* p) {
    return p ? dynamic_cast<C*>(p) : nullptr;
}

// Hands out a new reference to obj (null is Nothing) through an out-parameter and records it as the
// call's result.
template <class R, class T>
HRESULT handOut(Call& call, T* obj, R** result) {
    if (!result) return E_POINTER;
    *result = obj;
    if (obj) obj->AddRef();
    call.result(static_cast<IUnknown*>(*result));
    return S_OK;
}

// Derived: the item class; Face: its kind interface; K: its kind; More: further interfaces.
// Derived declares `static constexpr const char* className`.
template <class Derived, class Face, DDItemKind K, class... More>
class ItemBase : public HostObject<Derived, Face, IDDItem, More...>, public ItemCore {
public:
    static constexpr DDItemKind kind = K;

    DDItemKind itemKind() const override { return K; }
    IDispatch* kindFace() override { return static_cast<Face*>(this); }
    IDDItem* itemFace() override { return static_cast<IDDItem*>(this); }
    const char* itemClassName() const override { return Derived::className; }

    // --- registration face ---
    HRESULT putref_Reference(IDDItemReference** Value) override {
        HOST_CALL("putref_Reference", Value);
        if (!Value) return E_POINTER;
        reference_ = ComPtr<IDDItemReference>(*Value);
        return S_OK;
    }
    HRESULT get_Item(IDispatch** result) override {
        HOST_CALL("get_Item");
        return handOut<IDispatch>(call_, static_cast<IDDItem*>(this), result);
    }

    // --- IDDItem ---
    HRESULT get_Reference(IDispatch** result) override {
        HOST_CALL("get_Reference");
        return handOut<IDispatch>(call_, reference_.get(), result);
    }
    HRESULT get_Variable(IDispatch** result) override { return typed("get_Variable", DDItemKind_Variable, result); }
    HRESULT get_Command(IDispatch** result) override { return typed("get_Command", DDItemKind_Command, result); }
    HRESULT get_Menu(IDispatch** result) override { return typed("get_Menu", DDItemKind_Menu, result); }
    HRESULT get_EditDisplay(IDispatch** result) override {
        return typed("get_EditDisplay", DDItemKind_EditDisplay, result);
    }
    HRESULT get_Method(IDispatch** result) override { return typed("get_Method", DDItemKind_Method, result); }
    HRESULT get_RefreshRelation(IDispatch** result) override {
        return typed("get_RefreshRelation", DDItemKind_RefreshRelation, result);
    }
    HRESULT get_UnitRelation(IDispatch** result) override {
        return typed("get_UnitRelation", DDItemKind_UnitRelation, result);
    }
    HRESULT get_WriteAsOneRelation(IDispatch** result) override {
        return typed("get_WriteAsOneRelation", DDItemKind_WriteAsOneRelation, result);
    }
    HRESULT get_ItemArray(IDispatch** result) override { return typed("get_ItemArray", DDItemKind_ItemArray, result); }
    HRESULT get_Collection(IDispatch** result) override {
        return typed("get_Collection", DDItemKind_Collection, result);
    }

private:
    HRESULT typed(const char* member, DDItemKind k, IDispatch** result) {
        HOST_CALL(member);
        return handOut<IDispatch>(call_, k == K ? kindFace() : nullptr, result);
    }
};

}  // namespace hostlib
