// A method runtime that hands every call on to another runtime, for tests that watch a few members: derive,
// override those and call inner()'s. Derived declares `static constexpr const char* className`.
#pragma once

#include "host/methods.h"
#include "hostlib/items.h"
#include "hostlib/object.h"
#include "hostlib/runtime.h"

namespace ddtest {

// Derived is passed to HostObject as the object's own type, and Faces are further interfaces the
// object exposes beside IDDMethodRuntime. Each member below is a virtual override, so Derived
// replaces just the ones it watches by overriding them again.
template <class Derived, class... Faces>
class ForwardingRuntime : public hostlib::HostObject<Derived, IDDMethodRuntime, Faces...> {
public:
    // The inner runtime must not be null, because every forwarding call dereferences it unchecked.
    // The ComPtr holds it for the wrapper's whole lifetime.
    explicit ForwardingRuntime(IDDMethodRuntime* inner) : in_(inner) {}

    // Each forwarder passes its arguments and out-parameters straight to the inner runtime, which
    // fills them. It returns the inner HRESULT unchanged, so a failure reaches the caller as the
    // inner runtime gave it.
    HRESULT get_Aborted(VARIANT_BOOL* r) override { return in_->get_Aborted(r); }
    HRESULT get_AbortMethods(IDispatch** r) override { return in_->get_AbortMethods(r); }
    HRESULT SetCommStatusHandling(BYTE m, LONG a) override { return in_->SetCommStatusHandling(m, a); }
    HRESULT SetAllResponseCodesHandling(LONG a) override { return in_->SetAllResponseCodesHandling(a); }
    HRESULT SetNoDeviceHandling(LONG a) override { return in_->SetNoDeviceHandling(a); }
    HRESULT SetResponseCodeHandling(BYTE c, LONG a) override { return in_->SetResponseCodeHandling(c, a); }
    HRESULT SetDeviceStatusHandling(BYTE m, LONG a) override { return in_->SetDeviceStatusHandling(m, a); }
    HRESULT SetCommErrorHandling(LONG a) override { return in_->SetCommErrorHandling(a); }
    HRESULT Abort(VARIANT_BOOL* f) override { return in_->Abort(f); }
    HRESULT Acknowledge(BSTR p, VARIANT* i, LONG* r) override { return in_->Acknowledge(p, i, r); }
    HRESULT AddAbortMethod(BSTR n, VARIANT_BOOL* r) override { return in_->AddAbortMethod(n, r); }
    HRESULT AssignFloat(BSTR n, FLOAT v, VARIANT_BOOL* r) override { return in_->AssignFloat(n, v, r); }
    HRESULT AssignInt(BSTR n, LONG v, VARIANT_BOOL* r) override { return in_->AssignInt(n, v, r); }
    HRESULT Delay(LONG s, BSTR p, VARIANT* i) override { return in_->Delay(s, p, i); }
    HRESULT DisplayResponseStatus(LONG c, BYTE r) override { return in_->DisplayResponseStatus(c, r); }
    HRESULT DisplayXmtrStatus(BSTR n, SHORT v) override { return in_->DisplayXmtrStatus(n, v); }
    HRESULT FAssign(BSTR n, FLOAT v, VARIANT_BOOL* r) override { return in_->FAssign(n, v, r); }
    HRESULT FVarValue(BSTR n, DOUBLE* r) override { return in_->FVarValue(n, r); }
    HRESULT GetDevVarValue(BSTR p, VARIANT* i, BSTR n, LONG* r) override { return in_->GetDevVarValue(p, i, n, r); }
    HRESULT GetLocalVarValue(BSTR p, VARIANT* i, VARIANT* l, LONG* r) override {
        return in_->GetLocalVarValue(p, i, l, r);
    }
    HRESULT GetMoreStatus(IDDCharArray** s, IDDCharArray** m, LONG* r) override { return in_->GetMoreStatus(s, m, r); }
    HRESULT IAssign(BSTR n, SHORT v, VARIANT_BOOL* r) override { return in_->IAssign(n, v, r); }
    HRESULT IVarValue(BSTR n, SHORT* r) override { return in_->IVarValue(n, r); }
    HRESULT ProcessAbort() override { return in_->ProcessAbort(); }
    HRESULT PutMessage(BSTR t, VARIANT* i) override { return in_->PutMessage(t, i); }
    HRESULT RemoveAbortMethod(BSTR n, VARIANT_BOOL* r) override { return in_->RemoveAbortMethod(n, r); }
    HRESULT SaveValues(LONG* r) override { return in_->SaveValues(r); }
    HRESULT SelectFromList(BSTR p, VARIANT* i, BSTR o, LONG* r) override { return in_->SelectFromList(p, i, o, r); }
    HRESULT Send(LONG c, IDDCharArray** s, LONG* r) override { return in_->Send(c, s, r); }
    HRESULT SendCommand(LONG c, LONG* r) override { return in_->SendCommand(c, r); }
    HRESULT SetNumberOfRetries(LONG c) override { return in_->SetNumberOfRetries(c); }
    HRESULT VarId(BSTR n, SHORT* r) override { return in_->VarId(n, r); }
    HRESULT AssignString(BSTR n, BSTR v, VARIANT_BOOL* r) override { return in_->AssignString(n, v, r); }
    HRESULT GetLanguageText(BSTR t, BSTR* r) override { return in_->GetLanguageText(t, r); }
    HRESULT SetLocals(ICollection** l) override { return in_->SetLocals(l); }

protected:
    // Gives the raw pointer without adding a reference, so it is only valid while this wrapper is
    // alive.
    IDDMethodRuntime* inner() const { return in_.get(); }

private:
    ComPtr<IDDMethodRuntime> in_;
};

// A provider of the script's runtimes, each handed out inside a Wrapper made with `args` (which must
// outlive the provider).
template <class Wrapper, class... Args>
hostlib::MethodRuntimeProvider wrappedScriptedRuntimes(hostlib::MethodScript& script, Args&... args) {
    // The lambda captures the script and args by reference, which is why they must outlive the
    // provider. Each call of the provider makes a fresh scripted runtime and a fresh wrapper
    // around it.
    return [&script, &args...](IDDItem* item, BSTR* name, IDispatch** out) {
        ComPtr<IDispatch> inner;
        HRESULT hr = hostlib::createScriptedRuntime(script, item, name, &inner);
        ComPtr<IDDMethodRuntime> runtime;
        // The runtime made for the item must also expose IDDMethodRuntime. If it does not, the
        // conversion's failing HRESULT is returned and out is left unwritten.
        if (SUCCEEDED(hr)) hr = inner.as(runtime);
        if (FAILED(hr)) return hr;
        // Wrapper is constructed from the inner runtime followed by args, so Derived needs a
        // constructor taking (IDDMethodRuntime*, Args&...). The pointer is handed out through
        // IDDMethodRuntime so the IDispatch comes from that interface, and AddRef gives the caller
        // a reference of its own beside the local wrapper's.
        auto wrapper = hostlib::makeHostObject<Wrapper>(runtime.get(), args...);
        *out = static_cast<IDDMethodRuntime*>(wrapper.get());
        (*out)->AddRef();
        // Reached only after the inner runtime was created, converted and wrapped, so out is
        // written exactly when S_OK is returned.
        return S_OK;
    };
}

}  // namespace ddtest
