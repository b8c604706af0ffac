// An unload pass that runs out of memory: a program of its own, since it replaces operator new to fail an
// allocation on demand.
#include <gtest/gtest.h>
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
namespace fs = std::filesystem;

// A pass that finds no memory once it has decided to unload a module (the first allocation after the
// module's DllCanUnloadNow said yes) fails, but never loses the module: a later pass unloads it.
TEST(ModuleLifetime, PassOutOfMemoryLosesNoModule) {
    const fs::path file = fs::temp_directory_path() / ("dd-out-of-memory-" + std::to_string(getpid()) + ".so");
    fs::copy_file(DD_TEST_MODULE_PATH, file, fs::copy_options::overwrite_existing);
    const LoadedModule* m = nullptr;
    ASSERT_EQ(CoLoadModule(file.string(), &m), S_OK);
    ASSERT_EQ(CoFreeModule(m), S_OK);
    struct Once {
        std::string file;
        bool armed = false;
    } once{file.string()};
    setTestModuleHook(
        [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
            auto& o = *static_cast<Once*>(context);
            if (where == TestModuleEntry::canUnloadNow && !o.armed && ModuleFilePath(module) == o.file)
                failNext = o.armed = true;
        },
        &once);
    CoFreeUnusedModulesEx(0);  // unloads it, or fails with E_OUTOFMEMORY before it took the module
    setTestModuleHook(nullptr, nullptr);
    failNext = false;
    EXPECT_TRUE(once.armed);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file)) << "lost by the pass that ran out of memory";
    fs::remove(file);
}
}  // namespace
