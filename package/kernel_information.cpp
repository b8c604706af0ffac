// KernelInformation: who the device package is.
#include "host/package.h"
#include "package/frame.h"
#include "package/module.h"

namespace dd {
namespace {

// Each constant is copied into a new BSTR on every request, so the caller owns, and must free,
// each string it receives.
constexpr std::u16string_view kManufacturerName = u"TALVERNIK";
constexpr std::u16string_view kDeviceName = u"Q4T7 V03.02";
constexpr std::u16string_view kDeviceDescription = u"Flow()";
constexpr std::u16string_view kServerName = u"KDXQVLHR500K90302.dll";
constexpr std::u16string_view kLocalVersion = u" 1.4.181.2";

// These group ids match the ICONGROUP resources 100 and 101 listed in module.cpp.
constexpr SHORT kManufacturerIconGroup = 100;
constexpr SHORT kDeviceIconGroup = 101;

// Standard menu entries by id; ids outside 1..12 have none (a null string).
constexpr std::u16string_view kStdMenuEntries[12] = {
    u"upload_variables", u"upload_variables", u"root_menu", u"__KDX__process_variables",
    u"__KDX__process_variables", u"__KDX__status_display", u"", u"", u"", u"", u"", u"",
};

// A new string for the caller; allocation failure is the only way it fails.
BSTR newString(std::u16string_view s) {
    // The length is passed explicitly, so exactly s.size() code units are copied; the only failure
    // is a failed allocation.
    BSTR b = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    if (!b) fail(E_OUTOFMEMORY);
    return b;
}

class KernelInformation final : public PackageObject<KernelInformation, _KernelInformation, IKernelInformation> {
public:
    HRESULT get_ManufacturerIcon(IPictureDisp** result) override { return icon(kManufacturerIconGroup, result); }
    HRESULT get_ManufacturerName(BSTR* result) override { return constant(kManufacturerName, result); }
    HRESULT get_DeviceIcon(IPictureDisp** result) override { return icon(kDeviceIconGroup, result); }
    HRESULT get_DeviceName(BSTR* result) override { return constant(kDeviceName, result); }
    HRESULT get_DeviceDescription(BSTR* result) override { return constant(kDeviceDescription, result); }
    HRESULT get_ExternalHelpFile(BSTR* result) override { return constant(u"", result); }

    HRESULT get_StdMenuEntry(LONG MenuId, BSTR* result) override {
        return answer(result, [&]() -> BSTR {
            // For example, MenuId 3 reads index 2, "root_menu". An id of 0 or 13 yields a null
            // string with S_OK, and ids 7 to 12 yield an allocated empty string.
            if (MenuId < 1 || MenuId > 12) return nullptr;
            return newString(kStdMenuEntries[MenuId - 1]);
        });
    }

    HRESULT get_ExtMenuEntry(LONG, BSTR* result) override {
        // Every id succeeds with a null string.
        return answer(result, []() -> BSTR { return nullptr; });
    }

    // There are no extended menu entries: nothing is read or written.
    HRESULT GetExtMenuDescription(LONG, LONG*, BSTR*, BSTR*) override { return S_OK; }

    HRESULT get_ServerPath(BSTR* result) override {
        return answer(result, []() -> BSTR {
            ComPtr<IAppServices> services;
            // The host's app services are fetched again for each call; need turns a missing object
            // into E_OBJECT_NOT_SET.
            hr(GetAppServices(module(), &services));
            BSTR path = nullptr;
            hr(need(services)->get_Path(&path));
            // The string the host returned goes to the caller as it is, without a copy.
            return path;
        });
    }

    HRESULT get_ServerName(BSTR* result) override { return constant(kServerName, result); }
    HRESULT get_GetLocalVersion(BSTR* result) override { return constant(kLocalVersion, result); }

private:
    // The result convention: empty the result, compute, store only on success.
    template <class T, class F>
    HRESULT answer(T** result, F&& compute) {
        if (!result) return E_POINTER;
        *result = nullptr;
        // Hold keeps this object alive until the computation finishes, even if the host drops its
        // last reference in the meantime.
        Hold hold(this);
        T* value = nullptr;
        HRESULT code = boundary([&] { value = compute(); });
        // On failure *result keeps the null set above, and the failing code is returned.
        if (SUCCEEDED(code)) *result = value;
        return code;
    }

    HRESULT constant(std::u16string_view s, BSTR* result) {
        return answer(result, [&] { return newString(s); });
    }

    // A new picture from one of the package's icon groups, every call.
    HRESULT icon(SHORT group, IPictureDisp** result) {
        return answer(result, [&] {
            ComPtr<IAppServices> services;
            hr(GetAppServices(module(), &services));
            Variant id = Variant::i2(group);
            ComPtr<IPictureDisp> picture;
            // The group id is passed as a two-byte integer variant, and the picture is requested
            // as an icon.
            hr(need(services)->LoadResPicture(id.get(), PICTYPE_ICON, &picture));
            // detach hands this reference to the caller, so the local ComPtr does not release it.
            return picture.detach();
        });
    }
};

}  // namespace

// This is the factory that module.cpp registers for the KernelInformation class.
HRESULT CreateKernelInformation(REFIID riid, void** ppv) { return KernelInformation::create(riid, ppv); }

}  // namespace dd
