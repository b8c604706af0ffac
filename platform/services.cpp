// Icon pictures and the per-thread application services of a module.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    void addImage(Size size) { sizes_[imageCount_++] = size; }

private:
    friend RefCounted;
    ~IconPicture() = default;

    LONG imageCount_ = 0;
    Size sizes_[4] = {};
};

// What a picture of an icon group needs: the sizes of its images, or why the group is broken (E_FAIL).
struct IconGroup {
    int id;
    HRESULT result;
    int count;
    IconPicture::Size sizes[4];
};

// Icon group `group` of the module, checked: its data, its images' sizes and each image's pixels.
IconGroup readIconGroup(const ModuleDescriptor& m, const ResourceEntry& group) {
    IconGroup read{group.id, E_FAIL, 0, {}};
    if (!group.data || group.size < sizeof(IconGroupData)) return read;
    const auto& data = *static_cast<const IconGroupData*>(group.data);
    constexpr int kMaxImages = static_cast<int>(sizeof data.images / sizeof data.images[0]);
    if (data.imageCount < 1 || data.imageCount > kMaxImages) return read;
    for (int i = 0; i < data.imageCount; ++i) {
        const IconImageInfo& image = data.images[i];
        if (image.width <= 0 || image.height <= 0 || image.bitsPerPixel <= 0 || image.width > 4096 ||
            image.height > 4096 || image.bitsPerPixel > 64)
            return read;
        const ResourceEntry* pixels = ModuleFindResource(m, "ICON", image.id);
        const std::size_t bytes = (std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.bitsPerPixel) + 7) / 8;
        if (!pixels || !pixels->data || pixels->size < bytes) return read;
        read.sizes[read.count++] = {image.width, image.height};
    }
    read.result = S_OK;
    return read;
}

// Every icon group of the module, the first of each id (as ModuleFindResource finds it).
std::vector<IconGroup> readIconGroups(const ModuleDescriptor& m) {
    std::vector<IconGroup> groups;
    for (std::size_t i = 0; m.resources && i < m.resourceCount; ++i) {
        const ResourceEntry& r = m.resources[i];
        if (r.type && std::string_view(r.type) == "ICONGROUP" &&
            std::none_of(groups.begin(), groups.end(), [&](const IconGroup& g) { return g.id == r.id; }))
            groups.push_back(readIconGroup(m, r));
    }
    return groups;
}

// The folder of a file as it stands in its path (the root folder keeps its separator), or nothing.
std::optional<std::u16string> folderOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return fromUtf8(file.substr(0, slash == 0 ? 1 : slash));
}

// The default services: what they answer with is taken from the module when they are made, while their
// caller (the module's code) holds it, and the module is never read again: the folder of the file the
// runtime found when the module announced itself (none for a descriptor it did not announce), and what
// each icon group's pictures need.
class AppServices final : public RefCounted<AppServices, IAppServices> {
public:
    explicit AppServices(const ModuleDescriptor& m) : icons_(readIconGroups(m)) {
        if (const auto announced = platform::detail::announcement(m)) folder_ = folderOf(announced->file);
    }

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
        const auto group =
            std::find_if(icons_.begin(), icons_.end(), [&](const IconGroup& g) { return g.id == resourceId; });
        if (group == icons_.end()) return E_INVALIDARG;
        if (FAILED(group->result)) return group->result;
        auto* made = new (std::nothrow) IconPicture;
        if (!made) return E_OUTOFMEMORY;
        for (int i = 0; i < group->count; ++i) made->addImage(group->sizes[i]);
        made->AddRef();
        *picture = made;
        return S_OK;
    }

private:
    friend RefCounted;
    ~AppServices() = default;

    const std::vector<IconGroup> icons_;
    std::optional<std::u16string> folder_;
};

struct FactorySlot {
    std::mutex mutex;
    platform::testing::AppServicesFactory factory;
};
FactorySlot& factorySlot() {
    static FactorySlot* slot = new FactorySlot;
    return *slot;
}

// This thread's services, one per announced descriptor, with the announcement they were made for: a module
// loaded again (at the same place or not) announces itself again, and gets new services. Services of a
// descriptor that was not announced are not kept: nothing tells its loads apart without the loader.
struct ThreadServices {
    std::uint64_t generation;
    ComPtr<IAppServices> services;
};
using ServicesMap = std::map<const ModuleDescriptor*, ThreadServices>;

// Kept under a thread key (a module's threads ask for services). None when the system has no key left or no
// memory for the map: then services are made for the call and not kept.
using ServicesSlot = platform::detail::ThreadSlot<ServicesMap>;

std::uint64_t generationOf(const ModuleDescriptor& m) {
    const auto announced = platform::detail::announcement(m);
    return announced ? announced->generation : 0;
}
}  // namespace

std::size_t platform::detail::threadServiceCount() {
    const ServicesMap* services = ServicesSlot::find();
    return services ? services->size() : 0;
}

HRESULT GetAppServices(const ModuleDescriptor& m, IAppServices** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        const std::uint64_t generation = generationOf(m);
        ServicesMap* kept = ServicesSlot::own();
        if (kept) {
            if (auto it = kept->find(&m); it != kept->end() && it->second.generation == generation)
                return it->second.services.copyTo(out);
            // Services of modules unloaded since are dropped: their descriptors are gone or hold another load.
            std::erase_if(*kept, [](const auto& entry) { return entry.second.generation != generationOf(*entry.first); });
        }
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
        if (kept && generation != 0) kept->insert_or_assign(&m, ThreadServices{generation, services});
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
