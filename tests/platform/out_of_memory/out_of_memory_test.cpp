// Loads, unload passes and calls that run out of memory: a program of its own, since it replaces operator new
// to fail an allocation on demand.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/runtime.h"
#include "tests/platform/test_module/test_module.h"
#include "tests/support/in_process.h"

namespace {
// The next allocation on this thread fails once when set.
thread_local bool failNext = false;
}  // namespace

void* operator new(std::size_t size) {
    if (failNext) {
        failNext = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
namespace fs = std::filesystem;

// A copy of a test module under a name of this process.
fs::path copyOf(const char* module, const std::string& name) {
    const fs::path file =
        fs::temp_directory_path() / ("dd-out-of-memory-" + std::to_string(getpid()) + "-" + name + ".so");
    fs::copy_file(module, file, fs::copy_options::overwrite_existing);
    return file;
}

// Fails the first allocation after a copy of a test module reaches an entry (once), while it lives.
class FailAt {
public:
    FailAt(TestModuleEntry where, const fs::path& file) : where_(where), file_(file.string()) {
        setTestModuleHook(
            [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
                auto& f = *static_cast<FailAt*>(context);
                if (where == f.where_ && !f.armed && ModuleFilePath(module) == f.file_) failNext = f.armed = true;
            },
            this);
    }
    FailAt(const FailAt&) = delete;
    FailAt& operator=(const FailAt&) = delete;
    ~FailAt() {
        setTestModuleHook(nullptr, nullptr);
        failNext = false;
    }

    bool armed = false;

private:
    TestModuleEntry where_;
    std::string file_;
};

// A pass that finds no memory once it has decided to unload a module (the first allocation after the
// module's DllCanUnloadNow said yes) fails, but never loses the module: a later pass unloads it. The pass
// runs in another module's unload entry, so that its mark of the module being unloaded is the first one
// made beside another in this process: the list of such marks has no room for it yet.
TEST(ModuleLifetime, PassOutOfMemoryLosesNoModule) {
    const fs::path outer = copyOf(DD_TEST_MODULE_PATH, "outer"), inner = copyOf(DD_TEST_MODULE_PATH, "inner");
    const LoadedModule* a = nullptr;
    const LoadedModule* b = nullptr;
    ASSERT_EQ(CoLoadModule(outer.string(), &a), S_OK);
    ASSERT_EQ(CoLoadModule(inner.string(), &b), S_OK);
    struct Nested {
        const LoadedModule* inner;
        HRESULT freed = E_FAIL, passed = E_FAIL;
    } nested{b};
    auto onUnload = reinterpret_cast<TestModuleOnUnloadFn>(dlsym(a->handle, "TestModuleOnUnload"));
    ASSERT_NE(onUnload, nullptr);
    onUnload(
        [](void* context) {
            auto& n = *static_cast<Nested*>(context);
            n.freed = CoFreeModule(n.inner);
            n.passed = CoFreeUnusedModulesEx(0);
        },
        &nested);
    ASSERT_EQ(CoFreeModule(a), S_OK);
    {
        const FailAt fail(TestModuleEntry::canUnloadNow, inner);
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        EXPECT_TRUE(fail.armed);
    }
    EXPECT_EQ(nested.freed, S_OK);
    EXPECT_EQ(nested.passed, E_OUTOFMEMORY);
    EXPECT_FALSE(ddtest::inProcess(outer));
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(inner)) << "lost by the pass that ran out of memory";
    fs::remove(outer);
    fs::remove(inner);
}

// A load that runs out of memory after the loader mapped the module gives the loader's reference back:
// the module is unmapped (its unload entry ran) and nothing of it stays. A module the loader keeps mapped
// keeps the class it registered for its file: it is made once a load of the file succeeds.
TEST(ModuleLifetime, LoadOutOfMemoryLeavesNothingBehind) {
    const struct {
        const char* module;
        bool kept;
    } cases[] = {{DD_TEST_MODULE_PATH, false}, {DD_KEPT_REGISTERING_TEST_MODULE_PATH, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fs::path(c.module).filename().string());
        const fs::path file = copyOf(c.module, c.kept ? "kept" : "plain");
        const auto before = platform::testing::moduleRecords();
        const LoadedModule* m = reinterpret_cast<const LoadedModule*>(1);
        {
            const FailAt fail(TestModuleEntry::load, file);
            EXPECT_EQ(CoLoadModule(file.string(), &m), E_OUTOFMEMORY);
            EXPECT_TRUE(fail.armed);
        }
        EXPECT_EQ(m, nullptr);
        if (!c.kept) {
            EXPECT_FALSE(ddtest::inProcess(file)) << "left mapped";
            EXPECT_EQ(platform::testing::moduleRecords(), before);
        } else {
            ComPtr<IUnknown> w;
            EXPECT_EQ(CoCreateInstance(CLSID_TestWidgetInProcess, w.put()), CLASS_E_CLASSNOTAVAILABLE);
            ASSERT_EQ(CoLoadModule(file.string(), &m), S_OK);
            EXPECT_EQ(CoCreateInstance(CLSID_TestWidgetInProcess, w.put()), S_OK);
            w.reset();
            EXPECT_EQ(CoFreeModule(m), S_OK);
            EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        }
        fs::remove(file);
    }
}

// A load entry whose announcement finds no memory leaves its module without a descriptor, and
// CoModuleDescriptor says so.
TEST(ModuleLifetime, AnnouncementOutOfMemorySaysSo) {
    const fs::path file = copyOf(DD_TEST_MODULE_PATH, "announced");
    const LoadedModule* m = nullptr;
    {
        const FailAt fail(TestModuleEntry::announce, file);
        ASSERT_EQ(CoLoadModule(file.string(), &m), S_OK);
        EXPECT_TRUE(fail.armed);
    }
    ClearErrorInfo();
    const ModuleDescriptor* d = nullptr;
    EXPECT_EQ(CoModuleDescriptor(*m, &d), CO_E_ERRORINDLL);
    EXPECT_EQ(toUtf8(GetErrorInfo().description), "there was no memory to take in the descriptor it announced");
    EXPECT_EQ(CoFreeModule(m), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file));
    fs::remove(file);
}
}  // namespace
