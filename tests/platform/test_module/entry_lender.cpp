// A library that exports a DllGetClassObject of its own, for a module that needs it and exports none itself.
#include "platform/runtime.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
    if (ppv) *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
