// Icon pictures and the per-thread application services of a module.
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace {
// A picture of kind icon: the sizes of the images of the icon group it was built from.
class IconPicture final : public RefCounted<IconPicture, IPictureDisp, IDispatch> {
public:
    struct Size {
        LONG width, height;
    };

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT get_Type(SHORT* type) override {
        if (!type) return E_POINTER;
        *type = PICTYPE_ICON;
        return S_OK;
    }
    HRESULT get_ImageCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = imageCount_;
        return S_OK;
    }
    HRESULT GetImageSize(LONG index, LONG* width, LONG* height) override {
        if (!width || !height) return E_POINTER;
        if (index < 0 || index >= imageCount_) return DISP_E_BADINDEX;
        *width = sizes_[index].width;
        *height = sizes_[index].height;
        return S_OK;
    }

    void addImage(LONG width, LONG height) { sizes_[imageCount_++] = {width, height}; }

private:
    friend RefCounted;
    ~IconPicture() = default;

    LONG imageCount_ = 0;
    Size sizes_[4] = {};
};

// Builds a new picture from icon group `id` of the module.
HRESULT loadIconGroup(const ModuleDescriptor& m, int id, IPictureDisp** out) {
    const ResourceEntry* group = ModuleFindResource(m, "ICONGROUP", id);
    if (!group) return E_INVALIDARG;
    if (!group->data || group->size < sizeof(IconGroupData)) return E_FAIL;
    const auto& data = *static_cast<const IconGroupData*>(group->data);
    constexpr int kMaxImages = static_cast<int>(sizeof data.images / sizeof data.images[0]);
    if (data.imageCount < 1 || data.imageCount > kMaxImages) return E_FAIL;

    auto* picture = new (std::nothrow) IconPicture;
    if (!picture) return E_OUTOFMEMORY;
    ComPtr<IPictureDisp> holder(picture);
    for (int i = 0; i < data.imageCount; ++i) {
        const IconImageInfo& image = data.images[i];
        if (image.width <= 0 || image.height <= 0 || image.bitsPerPixel <= 0 || image.width > 4096 ||
            image.height > 4096 || image.bitsPerPixel > 64)
            return E_FAIL;
        const ResourceEntry* pixels = ModuleFindResource(m, "ICON", image.id);
        const std::size_t bytes = (std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.bitsPerPixel) + 7) / 8;
        if (!pixels || !pixels->data || pixels->size < bytes) return E_FAIL;
        picture->addImage(image.width, image.height);
    }
    *out = holder.detach();
    return S_OK;
}

// The folder of the module's file as it stands in the file's path (the root folder keeps its separator),
// or nothing when the file cannot be found.
std::optional<std::u16string> moduleFolder(const ModuleDescriptor& m) {
    const std::string file = ModuleFilePath(m);
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return fromUtf8(std::string_view(file).substr(0, slash == 0 ? 1 : slash));
}

// The default services: the module's folder, taken when they are made, and its icon groups, read only
// while the load they were made for lasts.
class AppServices final : public RefCounted<AppServices, IAppServices> {
public:
    explicit AppServices(const ModuleDescriptor& m)
        : module_(m), generation_(platform::detail::moduleGeneration(m)), folder_(moduleFolder(m)) {}

    HRESULT get_Path(BSTR* path) override {
        if (!path) return E_POINTER;
        *path = nullptr;
        if (!folder_) return E_FAIL;
        *path = SysAllocStringLen(folder_->data(), static_cast<UINT>(folder_->size()));
        return *path ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT LoadResPicture(VARIANT* id, SHORT kind, IPictureDisp** picture) override {
        if (!picture) return E_POINTER;
        *picture = nullptr;
        if (!id) return E_POINTER;
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = VariantCopyInd(&value, id);
        if (FAILED(hr)) return hr;
        int resourceId = 0;
        if (value.vt == VT_I2)
            resourceId = value.iVal;
        else if (value.vt == VT_I4)
            resourceId = value.lVal;
        else
            return VariantClear(&value), DISP_E_TYPEMISMATCH;
        if (kind != PICTYPE_ICON) return E_INVALIDARG;
        // Refused when the module is gone, or loaded again since: its resources are no longer where they were.
        return platform::detail::readModule(module_, generation_,
                                            [&] { return loadIconGroup(module_, resourceId, picture); });
    }

private:
    friend RefCounted;
    ~AppServices() = default;

    const ModuleDescriptor& module_;  // compared, read only while its load lasts
    const std::uint64_t generation_;
    const std::optional<std::u16string> folder_;
};

struct FactorySlot {
    std::mutex mutex;
    platform::testing::AppServicesFactory factory;
};
FactorySlot& factorySlot() {
    static FactorySlot* slot = new FactorySlot;
    return *slot;
}

// This thread's services, one per module, with the load of the module they were made for.
struct ThreadServices {
    std::uint64_t generation;
    ComPtr<IAppServices> services;
};
thread_local std::map<const ModuleDescriptor*, ThreadServices> threadServices;
}  // namespace

std::size_t platform::detail::threadServiceCount() { return threadServices.size(); }

HRESULT GetAppServices(const ModuleDescriptor& m, IAppServices** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        const std::uint64_t generation = platform::detail::moduleGeneration(m);
        if (auto it = threadServices.find(&m); it != threadServices.end() && it->second.generation == generation)
            return it->second.services.copyTo(out);
        // Services of modules unloaded since are dropped: their descriptors are gone or hold another load.
        std::erase_if(threadServices, [](const auto& entry) {
            return entry.second.generation != platform::detail::moduleGeneration(*entry.first);
        });
        platform::testing::AppServicesFactory factory;
        {
            FactorySlot& slot = factorySlot();
            std::lock_guard lock(slot.mutex);
            factory = slot.factory;
        }
        ComPtr<IAppServices> services;
        HRESULT hr = factory ? factory(m, &services) : platform::testing::createDefaultAppServices(m, &services);
        if (FAILED(hr)) return hr;
        if (!services) return E_UNEXPECTED;
        threadServices.insert_or_assign(&m, ThreadServices{generation, services});
        *out = services.detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

namespace platform::testing {
void setAppServicesFactory(AppServicesFactory factory) {
    AppServicesFactory dropped;  // destroyed outside the lock
    FactorySlot& slot = factorySlot();
    std::lock_guard lock(slot.mutex);
    dropped = std::exchange(slot.factory, std::move(factory));
}

HRESULT createDefaultAppServices(const ModuleDescriptor& m, IAppServices** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    AppServices* services = nullptr;
    try {
        services = new AppServices(m);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    services->AddRef();
    *out = services;
    return S_OK;
}
}  // namespace platform::testing
