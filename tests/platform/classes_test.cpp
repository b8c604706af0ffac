// Class registry, registration store, modules loaded by path, application services and pictures.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime.h"
#include "tests/support/in_child.h"
#include "tests/support/in_process.h"
#include "tests/platform/counting.h"
#include "tests/platform/store_fixture.h"
#include "tests/platform/test_module/test_module.h"

using platform_test::Counted;
using platform_test::becomeUser;
using platform_test::classLine;
using platform_test::exitStatus;
using platform_test::ScopedEnv;
using platform_test::startChild;
using platform_test::StoreTest;
namespace fs = std::filesystem;

namespace {

constexpr CLSID kLocalClass = makeGuid("0c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e");
constexpr CLSID kUnknownClass = makeGuid("deadbeef-0000-4000-8000-000000000001");

// Ends the process, naming what hung, unless it is destroyed within `seconds`: a deadlock fails the test
// instead of hanging it.
class Deadline {
public:
    Deadline(unsigned seconds, const char* what) {
        what_ = what;
        signal(SIGALRM, [](int) {
            const char head[] = "\ndeadline passed: ";
            [[maybe_unused]] ssize_t n = write(STDERR_FILENO, head, sizeof head - 1);
            n = write(STDERR_FILENO, what_, std::strlen(what_));
            _exit(3);
        });
        alarm(seconds);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        alarm(0);
        signal(SIGALRM, SIG_DFL);
    }

private:
    static inline const char* what_ = "";
};

// ---------------------------------------------------------------------------------------------
// In-process class registry
// ---------------------------------------------------------------------------------------------
using ClassRegistry = StoreTest;

TEST_F(ClassRegistry, CreatesRegisteredClassById) {
    int calls = 0;
    ASSERT_EQ(CoRegisterClass(kLocalClass, "LocalThing",
                              [&](REFIID riid, void** ppv) {
                                  ++calls;
                                  Counted* obj = Counted::make();
                                  HRESULT hr = obj->QueryInterface(riid, ppv);
                                  obj->Release();
                                  return hr;
                              }),
              S_OK);
    EXPECT_EQ(CoClassName(kLocalClass), "LocalThing");
    {
        ComPtr<IDispatch> a, b;
        ASSERT_EQ(CoCreateInstance(kLocalClass, a.put()), S_OK);
        ASSERT_EQ(CoCreateInstance(kLocalClass, b.put()), S_OK);
        EXPECT_NE(a.get(), b.get());  // a new object per call
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(static_cast<Counted*>(a.get())->refs(), 1u);
        EXPECT_EQ(Counted::live, 2);

        // The factory's own answer comes back unchanged.
        ComPtr<IClassFactory> wrong;
        EXPECT_EQ(CoCreateInstance(kLocalClass, wrong.put()), E_NOINTERFACE);
        EXPECT_FALSE(wrong);
    }
    EXPECT_EQ(Counted::live, 0);

    ASSERT_EQ(CoUnregisterClass(kLocalClass), S_OK);
    EXPECT_EQ(CoClassName(kLocalClass), "");
    ComPtr<IDispatch> gone;
    EXPECT_EQ(CoCreateInstance(kLocalClass, gone.put()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoUnregisterClass(kLocalClass), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassRegistry, RefusesUnknownIdAndBadArguments) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoGetClassObject(kUnknownClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoClassName(kUnknownClass), "");

    Counted* outer = Counted::make();
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Collection, outer, CLSCTX_INPROC_SERVER, IUnknown::iid, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    outer->Release();
    EXPECT_EQ(CoCreateInstance(CLSID_Collection, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, nullptr), E_POINTER);
    EXPECT_EQ(CoRegisterClass(kLocalClass, "Empty", CreateFn()), E_INVALIDARG);
}

TEST_F(ClassRegistry, ExceptionsFromAFactoryBecomeCodes) {
    ASSERT_EQ(CoRegisterClass(kLocalClass, "Thrower", [](REFIID, void**) -> HRESULT { throw std::bad_alloc(); }), S_OK);
    ComPtr<IUnknown> p;
    EXPECT_EQ(CoCreateInstance(kLocalClass, p.put()), E_OUTOFMEMORY);
    ASSERT_EQ(CoRegisterClass(kLocalClass, "Thrower", [](REFIID, void**) -> HRESULT { throw 1; }), S_OK);
    EXPECT_EQ(CoCreateInstance(kLocalClass, p.put()), E_UNEXPECTED);
    CoUnregisterClass(kLocalClass);
}

// A create function that is replaced or unregistered is destroyed outside the registry's lock: an object it
// holds may ask the registry from its destructor (a class's name, a creation) and is answered.
TEST_F(ClassRegistry, DroppedCreateFunctionMayAskTheRegistry) {
    struct Asker {
        Asker(std::string* name, HRESULT* made) : name_(name), made_(made) {}
        Asker(const Asker&) = delete;
        Asker& operator=(const Asker&) = delete;
        ~Asker() {
            *name_ = CoClassName(kLocalClass);
            ComPtr<ICollection> c;
            *made_ = CoCreateInstance(CLSID_Collection, c.put());
        }
        std::string* name_;
        HRESULT* made_;
    };
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "unregistered");
        std::string name = "never asked";
        HRESULT made = E_FAIL;
        auto asker = std::make_shared<Asker>(&name, &made);
        ASSERT_EQ(CoRegisterClass(kLocalClass, "First", [asker](REFIID, void**) { return E_NOTIMPL; }), S_OK);
        asker.reset();
        const Deadline deadline(10, "a dropped create function that asks the class registry");
        if (replaced) {
            ASSERT_EQ(CoRegisterClass(kLocalClass, "Second", [](REFIID, void**) { return E_NOTIMPL; }), S_OK);
        } else {
            ASSERT_EQ(CoUnregisterClass(kLocalClass), S_OK);
        }
        EXPECT_EQ(name, replaced ? "Second" : "");
        EXPECT_EQ(made, S_OK);
    }
    CoUnregisterClass(kLocalClass);
}

// ---------------------------------------------------------------------------------------------
// Registration store
// ---------------------------------------------------------------------------------------------
TEST(RegistryLocation, FollowsTheEnvironment) {
    const struct {
        std::optional<std::string> registry, xdg, home;
        std::string expected;
    } cases[] = {
        {"/r/file", "/x", "/h", "/r/file"},
        {std::nullopt, "/x", "/h", "/x/ddplatform/registry"},
        {"", "/x", "/h", "/x/ddplatform/registry"},
        {std::nullopt, std::nullopt, "/h", "/h/.local/share/ddplatform/registry"},
        {std::nullopt, "relative", "/h", "/h/.local/share/ddplatform/registry"},
    };
    for (const auto& c : cases) {
        ScopedEnv r("DDPLATFORM_REGISTRY", c.registry), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(RegistryPath(), c.expected);
    }
}

using RegistryStore = StoreTest;

TEST_F(RegistryStore, WriteLookupRemove) {
    RegisteredClass found;
    EXPECT_FALSE(RegistryLookup(kLocalClass, found));
    EXPECT_EQ(RegistryRemove(kLocalClass), S_OK);  // nothing to remove
    EXPECT_FALSE(fs::exists(store_));

    const RegisteredClass a{kLocalClass, "Local", "/opt/x/a.so", "Apartment", "LibA"};
    const RegisteredClass b{kUnknownClass, "Other", "/opt/y/b c.so", "Both", "LibB"};
    ASSERT_EQ(RegistryWrite(a), S_OK);  // creates the folders
    ASSERT_EQ(RegistryWrite(b), S_OK);
    ASSERT_TRUE(RegistryLookup(kLocalClass, found));
    EXPECT_EQ(found.className, "Local");
    EXPECT_EQ(found.modulePath, "/opt/x/a.so");
    EXPECT_EQ(found.threadingModel, "Apartment");
    EXPECT_EQ(found.libraryName, "LibA");
    EXPECT_EQ(readStore(),
              "{0C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E}\tLocal\t/opt/x/a.so\tApartment\tLibA\n"
              "{DEADBEEF-0000-4000-8000-000000000001}\tOther\t/opt/y/b c.so\tBoth\tLibB\n");

    // Writing again replaces the entry.
    ASSERT_EQ(RegistryWrite({kLocalClass, "Local2", "/opt/z/a.so", "Free", "LibA"}), S_OK);
    ASSERT_TRUE(RegistryLookup(kLocalClass, found));
    EXPECT_EQ(found.modulePath, "/opt/z/a.so");
    const std::string text = readStore();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_FALSE(RegistryLookup(kLocalClass, found));
    ASSERT_TRUE(RegistryLookup(kUnknownClass, found));
    EXPECT_EQ(found.modulePath, "/opt/y/b c.so");
    // No temporary left behind; the writers' lock file stays.
    EXPECT_EQ(filesIn(folder_ / "sub"), (std::vector<std::string>{"registry", "registry.lock"}));
}

TEST_F(RegistryStore, ForeignLinesSurviveAndBadFieldsAreRefused) {
    fs::create_directories(fs::path(store_).parent_path());
    std::ofstream(store_) << "# kept\nnot a class line\n";
    ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/a.so", "Apartment", "L"}), S_OK);
    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readStore(), "# kept\nnot a class line\n");

    EXPECT_EQ(RegistryWrite({kLocalClass, "Local", "/a\tb.so", "Apartment", "L"}), E_INVALIDARG);
    EXPECT_EQ(RegistryWrite({kLocalClass, "Lo\ncal", "/a.so", "Apartment", "L"}), E_INVALIDARG);
    RegisteredClass found;
    EXPECT_FALSE(RegistryLookup(kLocalClass, found));
}

TEST_F(RegistryStore, OnlyLinesOfExactlyFiveFieldsAreClasses) {
    const std::string id = guidToString(kLocalClass);
    const struct {
        const char* name;
        std::string line;
        bool isClass;
    } cases[] = {
        {"five fields", id + "\tLocal\t/a.so\tApartment\tL", true},
        {"empty last field", id + "\tLocal\t/a.so\tApartment\t", true},
        {"six fields", id + "\tLocal\t/a.so\tApartment\tL\textra", false},
        {"trailing tab", id + "\tLocal\t/a.so\tApartment\tL\t", false},
        {"four fields", id + "\tLocal\t/a.so\tApartment", false},
        {"bad id", "{0C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5X}\tLocal\t/a.so\tApartment\tL", false},
    };
    fs::create_directories(fs::path(store_).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(store_) << c.line << '\n';
        RegisteredClass found;
        EXPECT_EQ(RegistryLookup(kLocalClass, found), c.isClass);
        if (c.isClass) {
            EXPECT_EQ(found.modulePath, "/a.so");
        }
        // Removal drops a class line and leaves any other line as it was.
        ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
        EXPECT_EQ(readStore(), c.isClass ? "" : c.line + '\n');
    }
}

TEST_F(RegistryStore, UnwritableLocationFails) {
    std::ofstream(folder_ / "plain") << "x";
    ScopedEnv env("DDPLATFORM_REGISTRY", (folder_ / "plain" / "registry").string());
    EXPECT_EQ(RegistryWrite({kLocalClass, "Local", "/a.so", "Apartment", "L"}), REGDB_E_WRITEREGDB);
    RegisteredClass found;
    EXPECT_FALSE(RegistryLookup(kLocalClass, found));
}

TEST_F(RegistryStore, ForeignLinesKeepTheirBytes) {
    const std::string other = classLine(kUnknownClass, "Other", "\r\n");
    const std::string otherUnended = classLine(kUnknownClass, "Other", "");
    const std::string mine = classLine(kLocalClass, "Local");
    const struct {
        const char* name;
        std::string before;   // the store as another program left it
        std::string written;  // once our class is written
        std::string kept;     // once it is removed again
    } cases[] = {
        {"CRLF and empty lines", "# header\r\n\r\n" + other + "plain\n\n", "# header\r\n\r\n" + other + "plain\n\n" + mine,
         "# header\r\n\r\n" + other + "plain\n\n"},
        {"our own CRLF line is replaced", "# header\r\n" + classLine(kLocalClass, "Old", "\r\n") + other,
         "# header\r\n" + other + mine, "# header\r\n" + other},
        {"no line end at the end", "# header\r\nlast", "# header\r\n" + mine + "last", "# header\r\nlast"},
        {"a lone carriage return", "a\rb\r\n\r", "a\rb\r\n" + mine + "\r", "a\rb\r\n\r"},
        {"a class without a line end", "# header\n" + otherUnended, "# header\n" + mine + otherUnended,
         "# header\n" + otherUnended},
        {"our own line without a line end is replaced", "# header\n" + classLine(kLocalClass, "Old", ""),
         "# header\n" + mine, "# header\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(store_, c.before);
        ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
        EXPECT_EQ(readStore(), c.written);
        RegisteredClass found;
        ASSERT_TRUE(RegistryLookup(kLocalClass, found));
        EXPECT_EQ(found.className, "Local");
        ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
        EXPECT_EQ(readStore(), c.kept);
        if (c.before.find(guidToString(kUnknownClass)) != std::string::npos) {
            ASSERT_TRUE(RegistryLookup(kUnknownClass, found));
            EXPECT_EQ(found.libraryName, "L");  // the line end is no part of the last field
        }
    }
}

TEST_F(RegistryStore, LinkedStoreIsWrittenAtItsTarget) {
    const fs::path real = folder_ / "real" / "registry";
    const struct {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links;  // link -> what it points at
        std::string before;                                // the target's content ("" : no file yet)
    } cases[] = {
        {"relative link", {{store_, "../real/registry"}}, "foreign\r\n"},
        {"absolute link", {{store_, real}}, "foreign\r\n"},
        {"link to a link", {{store_, folder_ / "hop"}, {folder_ / "hop", "real/registry"}}, "foreign\r\n"},
        {"link to a file not made yet", {{store_, "../real/registry"}}, ""},
    };
    const std::string mine = classLine(kLocalClass, "Local");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sub : {"sub", "real", "hop"}) fs::remove_all(folder_ / sub);
        fs::create_directories(folder_ / "sub");
        fs::create_directories(folder_ / "real");
        if (!c.before.empty()) writeFile(real, c.before);
        for (const auto& [link, to] : c.links) fs::create_symlink(to, link);

        ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
        EXPECT_TRUE(fs::is_symlink(store_));
        EXPECT_EQ(readFile(real), c.before + mine);
        RegisteredClass found;
        EXPECT_TRUE(RegistryLookup(kLocalClass, found));
        ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
        EXPECT_TRUE(fs::is_symlink(store_));
        EXPECT_EQ(readFile(real), c.before);
        EXPECT_EQ(filesIn(folder_ / "real"), (std::vector<std::string>{"registry", "registry.lock"}));
        EXPECT_EQ(filesIn(folder_ / "sub"), std::vector<std::string>{"registry"});
    }
}

TEST_F(RegistryStore, FileModeDecidesAndStays) {
    const fs::path real = folder_ / "real" / "registry";
    const struct {
        mode_t mode;
        bool viaLink;
        HRESULT expected;
    } cases[] = {
        {0644, false, S_OK},           {0600, false, S_OK}, {0640, true, S_OK},
        {0444, false, E_ACCESSDENIED}, {0400, false, E_ACCESSDENIED}, {0444, true, E_ACCESSDENIED},
    };
    const std::string before = "foreign\r\n" + classLine(kUnknownClass, "Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.viaLink ? " via a link" : ""));
        for (const char* sub : {"sub", "real"}) fs::remove_all(folder_ / sub);
        const fs::path file = c.viaLink ? real : fs::path(store_);
        writeFile(file, before);
        if (c.viaLink) {
            fs::create_directories(folder_ / "sub");
            fs::create_symlink(real, store_);
        }
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const ino_t inode = fileStat(file).st_ino;

        EXPECT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), c.expected);
        EXPECT_EQ(RegistryRemove(kUnknownClass), c.expected);
        EXPECT_EQ(fileStat(file).st_mode & 07777, c.mode);
        if (c.expected == S_OK) {
            EXPECT_EQ(readFile(file), "foreign\r\n" + classLine(kLocalClass, "Local"));
        } else {
            EXPECT_EQ(readFile(file), before);
            EXPECT_EQ(fileStat(file).st_ino, inode);  // not replaced
            EXPECT_EQ(RegistryRemove(kLocalClass), S_OK);  // nothing to remove: nothing to refuse
        }
        if (c.viaLink) {
            EXPECT_TRUE(fs::is_symlink(store_));
        }
    }
}

// A store path that names no regular file, or a file larger than a store may be (1 MiB), is an error for
// lookups and writes (a removal from the larger file is made), and nothing waits: a FIFO without a writer is
// not waited for, /dev/zero is not read without end. Each in a child process that an alarm ends, should
// anything block.
TEST_F(RegistryStore, StoreThatIsNoRegularFileOrTooLargeIsAnError) {
    constexpr std::size_t kLimit = 1 << 20;
    const std::string line = classLine(kLocalClass, "Local");
    const auto storeOf = [&](std::size_t size) { return std::string(size - line.size() - 1, '#') + "\n" + line; };
    const fs::path pipe = folder_ / "pipe", large = folder_ / "large", folder = folder_ / "folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string tooLarge = storeOf(kLimit + line.size() + 1);  // too large even without its entry
    writeFile(large, tooLarge);
    fs::create_directory(folder);
    for (const fs::path& path : {pipe, fs::path("/dev/zero"), folder, large}) {
        SCOPED_TRACE(path);
        ScopedEnv env("DDPLATFORM_REGISTRY", path.string());
        const HRESULT removal = path == large ? S_OK : REGDB_E_WRITEREGDB;
        EXPECT_EXIT(
            {
                alarm(10);
                RegisteredClass entry;
                const bool refused = !RegistryLookup(kLocalClass, entry) &&
                                     RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}) ==
                                         REGDB_E_WRITEREGDB &&
                                     RegistryRemove(kLocalClass) == removal;
                std::_Exit(refused ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(readFile(large), tooLarge.substr(0, kLimit + 1));  // its entry removed, still too large

    // A store of the largest size is read and rewritten.
    writeFile(store_, storeOf(kLimit));
    RegisteredClass entry;
    EXPECT_TRUE(RegistryLookup(kLocalClass, entry));
    EXPECT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readStore(), storeOf(kLimit).substr(0, kLimit - line.size()));
}

// Makes every flock of this process fail with `error`, as a file system without locks would.
bool refuseFlock(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(RegistryStore, WritersInSeveralProcessesLoseNoEntry) {
    const fs::path real = folder_ / "real" / "registry";
    fs::create_directories(folder_ / "sub");
    writeFile(real, "foreign\r\n");
    fs::create_symlink(real, store_);
    constexpr int kProcesses = 4, kEach = 10;
    const auto id = [](int process, int i) {
        CLSID c = kLocalClass;
        c.Data1 = static_cast<std::uint32_t>(process * 100 + i);
        return c;
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Half of them write through the link, half at its target.
        children.push_back(startChild([&] {
            setenv("DDPLATFORM_REGISTRY", (p % 2 ? real : fs::path(store_)).c_str(), 1);
            for (int i = 0; i < kEach; ++i)
                if (RegistryWrite({id(p, i), "C", "/c.so", "Apartment", "L"}) != S_OK) return false;
            return true;
        }));
    }
    for (pid_t child : children) EXPECT_EQ(exitStatus(child), 0);

    EXPECT_TRUE(fs::is_symlink(store_));
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kEach; ++i) {
            RegisteredClass found;
            EXPECT_TRUE(RegistryLookup(id(p, i), found)) << p << " " << i;
        }
    const std::string text = readFile(real);
    EXPECT_EQ(text.rfind("foreign\r\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + kProcesses * kEach);
}

TEST_F(RegistryStore, FailedRewriteLeavesTheOldStore) {
    const std::string before = "foreign\r\n" + classLine(kUnknownClass, "Other");
    writeFile(store_, before);
    ASSERT_EQ(chmod(store_.c_str(), 0640), 0);
    // A child whose files may not grow beyond the old store: the new one cannot be written.
    const pid_t child = startChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size(), before.size()};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}) == REGDB_E_WRITEREGDB;
    });
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_EQ(readStore(), before);
    EXPECT_EQ(fileStat(store_).st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(folder_ / "sub"), (std::vector<std::string>{"registry", "registry.lock"}));
}

TEST_F(RegistryStore, TemporaryFileFollowsNoPlantedLink) {
    const std::string before = "foreign\r\n";
    writeFile(store_, before);
    const fs::path victim = folder_ / "victim";
    writeFile(victim, "theirs\n");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    // Links at the names a writer of this process could be expected to use.
    for (const std::string& name : {store_ + ".tmp." + std::to_string(getpid()), store_ + ".tmp", store_ + "~"})
        fs::create_symlink(victim, name);

    ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readFile(victim), "theirs\n");
    EXPECT_EQ(fileStat(victim).st_mode & 07777, 0600u);
    EXPECT_EQ(readStore(), before);
    EXPECT_FALSE(fs::is_symlink(store_));
}

// The owner, group and mode of a store that root rewrites stay those of the store.
TEST_F(RegistryStore, RootRewriteKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    const std::string before = "foreign\r\n";
    writeFile(store_, before);
    ASSERT_EQ(chown(store_.c_str(), 12345, 23456), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0640), 0);
    ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
    EXPECT_EQ(readStore(), before + classLine(kLocalClass, "Local"));
    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readStore(), before);
    const struct stat st = fileStat(store_);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A rewrite the system refuses for want of permission answers as a read-only store does, and changes
// nothing. Run by an ordinary user (root is refused nothing).
TEST_F(RegistryStore, WriteRefusedByPermissionsIsAccessDenied) {
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    const std::string before = "foreign\r\n" + classLine(kUnknownClass, "Other");
    const struct {
        const char* name;
        std::optional<mode_t> store;  // none: no store yet
        mode_t folder;
        HRESULT removal;  // of a class the store holds
    } cases[] = {
        {"store without any permission", 0000, 0755, E_ACCESSDENIED},
        {"writable store in a read-only folder", 0644, 0555, E_ACCESSDENIED},
        {"no store in a read-only folder", std::nullopt, 0555, S_OK},
        {"store in a folder the caller may not search", 0644, 0644, E_ACCESSDENIED},
        {"no store in a folder the caller may not search", std::nullopt, 0644, E_ACCESSDENIED},
    };
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const fs::path sub = folder_ / "sub";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sub);
        fs::create_directories(sub);
        if (c.store) {
            writeFile(store_, before);
            ASSERT_EQ(chown(store_.c_str(), user, group), 0);
            ASSERT_EQ(chmod(store_.c_str(), *c.store), 0);
        }
        ASSERT_EQ(chown(sub.c_str(), user, group), 0);
        ASSERT_EQ(chmod(sub.c_str(), c.folder), 0);

        const pid_t child = startChild([&] {
            if (!becomeUser(user, group)) return false;
            const bool wrote = RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}) == E_ACCESSDENIED;
            const bool removed = RegistryRemove(kUnknownClass) == c.removal;
            return wrote && removed;
        });
        EXPECT_EQ(exitStatus(child), 0);
        ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
        std::vector<std::string> files;
        if (c.store) files.push_back("registry");
        if ((c.folder & 0300) == 0300) files.push_back("registry.lock");  // the writers' lock file is made
        EXPECT_EQ(filesIn(sub), files);
        if (c.store) {
            EXPECT_EQ(readStore(), before);
            EXPECT_EQ(fileStat(store_).st_mode & 07777, *c.store);
        }
    }
}

// A writer killed in the middle of a rewrite leaves its temporary file; later rewrites work and leave it
// where it is.
TEST_F(RegistryStore, KilledWritersTemporaryFileDisturbsNoLaterWrite) {
    const std::string before = "foreign\r\n";
    writeFile(store_, before);
    const pid_t child = startChild([&] {
        const rlimit noCore{0, 0}, small{4, 4};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);  // writing past it ends the process
        RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"});
        return true;
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const std::vector<std::string> files = filesIn(folder_ / "sub");
    EXPECT_EQ(files.size(), 3u) << "the lock file and its temporary file";
    EXPECT_EQ(readStore(), before);

    ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
    EXPECT_EQ(readStore(), before + classLine(kLocalClass, "Local"));
    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readStore(), before);
    EXPECT_EQ(filesIn(folder_ / "sub"), files);
}

// Files beside the store named as its temporary files are, the rewrite's own or another user's, are not
// the rewrite's to remove.
TEST_F(RegistryStore, RewriteRemovesNoFileItDidNotMake) {
    const fs::path sub = folder_ / "sub";
    const std::string before = "foreign\r\n";
    writeFile(store_, before);
    const struct {
        const char* name;
        std::string bytes;
        uid_t owner;
    } others[] = {
        {"registry.tmp.backup202401", "a backup\n", geteuid()},
        {"registry.tmp.ABCDEFGHIJKL", classLine(kUnknownClass, "Other"), geteuid()},  // a second store
        {"registry.tmp.AAAAAAAAAAAA", "theirs", geteuid() == 0 ? 65534 : geteuid()},
    };
    std::vector<std::string> files{"registry"};
    for (const auto& o : others) {
        writeFile(sub / o.name, o.bytes);
        ASSERT_EQ(chown((sub / o.name).c_str(), o.owner, o.owner), 0);
        files.push_back(o.name);
    }
    files.push_back("registry.lock");  // the writers' lock file, made by the first write
    std::sort(files.begin(), files.end());

    ASSERT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), S_OK);
    EXPECT_EQ(filesIn(sub), files);
    ASSERT_EQ(RegistryRemove(kLocalClass), S_OK);
    EXPECT_EQ(readStore(), before);
    EXPECT_EQ(filesIn(sub), files);
    for (const auto& o : others) EXPECT_EQ(readFile(sub / o.name), o.bytes) << o.name;
}

// A store whose lock cannot be taken is neither written nor changed by a removal.
TEST_F(RegistryStore, StoreThatCannotBeLockedIsNotRewritten) {
    const std::string before = "foreign\r\n" + classLine(kUnknownClass, "Other");
    writeFile(store_, before);
    const ino_t inode = fileStat(store_).st_ino;
    const pid_t child = startChild([&] {
        return refuseFlock(ENOLCK) &&
               RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}) == REGDB_E_WRITEREGDB &&
               RegistryRemove(kUnknownClass) == REGDB_E_WRITEREGDB;
    });
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_EQ(readStore(), before);
    EXPECT_EQ(fileStat(store_).st_ino, inode);
    EXPECT_EQ(filesIn(folder_ / "sub"), (std::vector<std::string>{"registry", "registry.lock"}));
}

// A store its group shares, rewritten by a member that may not give the file away: the group stays, so
// the store's former owner may still write it.
TEST_F(RegistryStore, GroupSharedStoreKeepsItsGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs users to switch to";
    constexpr uid_t owner = 12345, member = 65534;
    constexpr gid_t shared = 23456;
    const fs::path sub = folder_ / "sub";
    const std::string before = "foreign\r\n";
    writeFile(store_, before);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0770), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0660), 0);
    const auto writeAs = [&](uid_t user, const RegisteredClass& entry) {
        return exitStatus(startChild([&] { return becomeUser(user, user, {shared}) && RegistryWrite(entry) == S_OK; }));
    };

    EXPECT_EQ(writeAs(member, {kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), 0);
    const struct stat st = fileStat(store_);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(writeAs(owner, {kUnknownClass, "Other", "/opt/Other.so", "Apartment", "L"}), 0);
    EXPECT_EQ(readStore(), before + classLine(kLocalClass, "Local") + classLine(kUnknownClass, "Other"));
}

// A link at the store's path in a sticky, world-writable folder is followed only as the kernel's
// protected-symlinks rule would: when its owner is the caller or the folder's owner.
TEST_F(RegistryStore, LinkInAStickySharedFolderIsFollowedOnlyWhenTrusted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs files of other users";
    const uid_t me = geteuid(), other = 65534;
    const fs::path shared = folder_ / "shared", link = shared / "registry", real = folder_ / "real" / "registry";
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool viaOwnLink;  // the store's path is the caller's link (in a folder of its own) to that link
        HRESULT expected;
    } cases[] = {
        {"another user's link in a sticky world-writable folder", 01777, me, other, false, E_ACCESSDENIED},
        {"reached through the caller's own link", 01777, me, other, true, E_ACCESSDENIED},
        {"the caller's own link there", 01777, me, me, false, S_OK},
        {"the folder owner's link", 01777, other, other, false, S_OK},
        {"a folder that is not sticky", 0777, me, other, false, S_OK},
        {"a sticky folder that is not world-writable", 01775, me, other, false, S_OK},
    };
    const std::string before = "foreign\r\n" + classLine(kUnknownClass, "Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"sub", "shared", "real"}) fs::remove_all(folder_ / f);
        writeFile(real, before);
        fs::create_directories(shared);
        fs::create_symlink(real, link);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        if (c.viaOwnLink) {
            fs::create_directories(folder_ / "sub");
            fs::create_symlink(link, store_);
        }
        ScopedEnv env("DDPLATFORM_REGISTRY", (c.viaOwnLink ? fs::path(store_) : link).string());

        EXPECT_EQ(RegistryWrite({kLocalClass, "Local", "/opt/Local.so", "Apartment", "L"}), c.expected);
        EXPECT_EQ(readFile(real), c.expected == S_OK ? before + classLine(kLocalClass, "Local") : before);
        EXPECT_EQ(RegistryRemove(kUnknownClass), c.expected);
        EXPECT_EQ(readFile(real), c.expected == S_OK ? "foreign\r\n" + classLine(kLocalClass, "Local") : before);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(filesIn(shared), std::vector<std::string>{"registry"});
    }
}

// ---------------------------------------------------------------------------------------------
// A module loaded by path
// ---------------------------------------------------------------------------------------------
class ModuleTest : public StoreTest {
protected:
    void SetUp() override {
        ASSERT_EQ(CoLoadModule(DD_TEST_MODULE_PATH, &module), S_OK);
        ASSERT_NE(module, nullptr);
        auto fn = reinterpret_cast<TestModuleDescriptorFn>(dlsym(module->handle, "TestModuleDescriptor"));
        ASSERT_NE(fn, nullptr);
        descriptor = fn();
        ASSERT_EQ(module->canUnloadNow(), S_OK);
    }
    void TearDown() override {
        platform::testing::setAppServicesFactory({});
        if (module) {
            EXPECT_EQ(module->canUnloadNow(), S_OK) << "objects of the module left alive";
            EXPECT_EQ(CoFreeModule(module), S_OK);
        }
    }
    ComPtr<IClassFactory> factory() {
        ComPtr<IClassFactory> f;
        EXPECT_EQ(module->getClassObject(CLSID_TestWidget, IClassFactory::iid, reinterpret_cast<void**>(f.put())), S_OK);
        return f;
    }

    const LoadedModule* module = nullptr;
    const ModuleDescriptor* descriptor = nullptr;
};

TEST_F(ModuleTest, LoadedOnceWithItsEntryPoints) {
    EXPECT_NE(module->getClassObject, nullptr);
    EXPECT_NE(module->canUnloadNow, nullptr);
    EXPECT_NE(module->registerServer, nullptr);
    EXPECT_NE(module->unregisterServer, nullptr);
    EXPECT_EQ(module->path, DD_TEST_MODULE_PATH);
    const LoadedModule* again = nullptr;
    ASSERT_EQ(CoLoadModule(DD_TEST_MODULE_PATH, &again), S_OK);
    EXPECT_EQ(again, module);
    EXPECT_EQ(CoFreeModule(again), S_OK);
    const fs::path file(DD_TEST_MODULE_PATH);
    ASSERT_EQ(CoLoadModule((file.parent_path() / "." / file.filename()).string(), &again), S_OK);
    EXPECT_EQ(again, module);
    EXPECT_EQ(CoFreeModule(again), S_OK);
    EXPECT_TRUE(fs::equivalent(ModuleFilePath(*descriptor), file));
}

// A failed load says why in the thread's error info.
std::string loadFailure(const std::string& path, HRESULT expected) {
    ClearErrorInfo();
    const LoadedModule* m = reinterpret_cast<const LoadedModule*>(1);
    EXPECT_EQ(CoLoadModule(path, &m), expected) << path;
    EXPECT_EQ(m, nullptr);
    const ErrorInfo info = GetErrorInfo();
    EXPECT_EQ(info.number, expected);
    return toUtf8(info.description);
}

TEST_F(ModuleTest, LoadFailures) {
    EXPECT_EQ(loadFailure((folder_ / "missing.so").string(), CO_E_DLLNOTFOUND), "No such file or directory");
    EXPECT_EQ(loadFailure("", CO_E_DLLNOTFOUND), "no file named");
    EXPECT_EQ(loadFailure(folder_.string(), CO_E_DLLNOTFOUND), "it is a folder");
    // The runtime library itself has no DllGetClassObject, at every load.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&SysAllocString), &info), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(loadFailure(info.dli_fname, CO_E_ERRORINDLL), "it exports no DllGetClassObject");
    // The loader's own message where the loader refuses the file, less the file's name.
    EXPECT_EQ(loadFailure(DD_UNRESOLVED_TEST_MODULE_PATH, CO_E_DLLNOTFOUND),
              "undefined symbol: dd_test_function_that_nobody_defines");
    EXPECT_EQ(CoLoadModule(DD_TEST_MODULE_PATH, nullptr), E_POINTER);

    // A store entry naming a missing file.
    ASSERT_EQ(RegistryWrite({kUnknownClass, "Ghost", (folder_ / "missing.so").string(), "Apartment", "G"}), S_OK);
    ComPtr<IUnknown> p;
    EXPECT_EQ(CoCreateInstance(kUnknownClass, p.put()), CO_E_DLLNOTFOUND);
}

TEST_F(ModuleTest, ClassObjectCreatesObjects) {
    ComPtr<IClassFactory> f = factory();
    ASSERT_TRUE(f);
    ComPtr<ITestWidget> w;
    ASSERT_EQ(f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w.put())), S_OK);
    LONG value = 0;
    ASSERT_EQ(w->get_Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    ComPtr<ITestWidget> w2;
    ASSERT_EQ(f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w2.put())), S_OK);
    EXPECT_NE(w.get(), w2.get());

    ComPtr<ICollection> wrong;
    EXPECT_EQ(f->CreateInstance(nullptr, ICollection::iid, reinterpret_cast<void**>(wrong.put())), E_NOINTERFACE);
    Counted* outer = Counted::make();
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(f->CreateInstance(outer, IUnknown::iid, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    outer->Release();
    EXPECT_EQ(f->CreateInstance(nullptr, IUnknown::iid, nullptr), E_POINTER);
    ComPtr<ICollection> notFactory;
    EXPECT_EQ(f.as(notFactory), E_NOINTERFACE);
}

TEST_F(ModuleTest, UnknownClassIsNotAvailable) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(module->getClassObject(kUnknownClass, IClassFactory::iid, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module->getClassObject(CLSID_TestWidget, ITestWidget::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module->getClassObject(CLSID_TestWidget, IClassFactory::iid, nullptr), E_POINTER);
}

TEST_F(ModuleTest, CanUnloadOnlyWithoutObjectsAndLocks) {
    ComPtr<IClassFactory> f = factory();
    EXPECT_EQ(module->canUnloadNow(), S_FALSE);  // the factory itself holds the module
    ComPtr<ITestWidget> w;
    ASSERT_EQ(f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w.put())), S_OK);
    f.reset();
    EXPECT_EQ(module->canUnloadNow(), S_FALSE);
    ComPtr<ITestWidget> extra = w;
    w.reset();
    EXPECT_EQ(module->canUnloadNow(), S_FALSE);
    extra.reset();
    EXPECT_EQ(module->canUnloadNow(), S_OK);

    f = factory();
    ASSERT_EQ(f->LockServer(1), S_OK);
    f.reset();
    EXPECT_EQ(module->canUnloadNow(), S_FALSE);
    f = factory();
    ASSERT_EQ(f->LockServer(0), S_OK);
    f.reset();
    EXPECT_EQ(module->canUnloadNow(), S_OK);
}

TEST_F(ModuleTest, RegisteredThroughTheStore) {
    const RegisteredClass foreign{kLocalClass, "Foreign", "/elsewhere/f.so", "Apartment", "F"};
    ASSERT_EQ(RegistryWrite(foreign), S_OK);
    ComPtr<ITestWidget> w;
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), CLASS_E_CLASSNOTAVAILABLE);

    ASSERT_EQ(module->registerServer(), S_OK);
    RegisteredClass entry;
    ASSERT_TRUE(RegistryLookup(CLSID_TestWidget, entry));
    EXPECT_EQ(entry.className, "TestWidget");
    EXPECT_TRUE(fs::equivalent(entry.modulePath, DD_TEST_MODULE_PATH)) << entry.modulePath;
    EXPECT_EQ(entry.threadingModel, "Apartment");
    EXPECT_EQ(entry.libraryName, "TestModule");

    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), S_OK);
    LONG value = 0;
    ASSERT_EQ(w->get_Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(module->canUnloadNow(), S_FALSE);
    w.reset();
    ComPtr<IClassFactory> f;
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               reinterpret_cast<void**>(f.put())),
              S_OK);
    f.reset();

    ASSERT_EQ(module->unregisterServer(), S_OK);
    EXPECT_FALSE(RegistryLookup(CLSID_TestWidget, entry));
    EXPECT_TRUE(RegistryLookup(kLocalClass, entry));  // others stay
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(module->unregisterServer(), S_OK);  // twice is fine
}

TEST_F(ModuleTest, RegistrationFailureIsReported) {
    std::ofstream(folder_ / "plain") << "x";
    ScopedEnv env("DDPLATFORM_REGISTRY", (folder_ / "plain" / "registry").string());
    EXPECT_EQ(module->registerServer(), REGDB_E_WRITEREGDB);
}

TEST_F(ModuleTest, ReadOnlyStoreRefusesBothEntryPoints) {
    ASSERT_EQ(module->registerServer(), S_OK);
    const std::string before = "# theirs\r\n" + readStore();
    writeFile(store_, before);
    ASSERT_EQ(chmod(store_.c_str(), 0444), 0);
    EXPECT_EQ(module->registerServer(), E_ACCESSDENIED);
    EXPECT_EQ(module->unregisterServer(), E_ACCESSDENIED);
    EXPECT_EQ(readStore(), before);
    RegisteredClass entry;
    EXPECT_TRUE(RegistryLookup(CLSID_TestWidget, entry));
}

TEST_F(ModuleTest, FindsResourcesByTypeAndId) {
    const ResourceEntry* r = ModuleFindResource(*descriptor, "ICONGROUP", kTestIconGroup);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, sizeof(IconGroupData));
    EXPECT_EQ(ModuleFindResource(*descriptor, "ICON", kTestIconGroup), nullptr);
    EXPECT_EQ(ModuleFindResource(*descriptor, "ICONGROUP", 101), nullptr);
    r = ModuleFindResource(*descriptor, "STRING", 1000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string_view(static_cast<const char16_t*>(r->data)), u"TestModule");
}

// ---------------------------------------------------------------------------------------------
// Modules loaded, freed and unloaded by the runtime
// ---------------------------------------------------------------------------------------------
using ModuleLifetime = StoreTest;

// Uses a loaded copy of the test module as a host would: an object of its class and its services.
void useTestModule(const LoadedModule& module, const fs::path& folder) {
    const ModuleDescriptor* descriptor = nullptr;
    ASSERT_EQ(CoModuleDescriptor(module, &descriptor), S_OK);
    EXPECT_STREQ(descriptor->libraryName, "TestModule");
    ComPtr<IClassFactory> f;
    ASSERT_EQ(module.getClassObject(CLSID_TestWidget, IClassFactory::iid, reinterpret_cast<void**>(f.put())), S_OK);
    ComPtr<ITestWidget> w;
    ASSERT_EQ(f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w.put())), S_OK);
    LONG value = 0;
    EXPECT_EQ(w->get_Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    ComPtr<IAppServices> s;
    ASSERT_EQ(GetAppServices(*descriptor, s.put()), S_OK);
    Bstr path;
    ASSERT_EQ(s->get_Path(&path), S_OK);
    EXPECT_EQ(path.utf8(), folder.string());
}

const LoadedModule* loadModule(const fs::path& file) {
    const LoadedModule* m = nullptr;
    EXPECT_EQ(CoLoadModule(file.string(), &m), S_OK) << file << ": " << toUtf8(GetErrorInfo().description);
    return m;
}

// A new object of the test module's class, made through its class object (which is released).
ComPtr<ITestWidget> makeWidget(const LoadedModule& module) {
    ComPtr<IClassFactory> f;
    EXPECT_EQ(module.getClassObject(CLSID_TestWidget, IClassFactory::iid, reinterpret_cast<void**>(f.put())), S_OK);
    ComPtr<ITestWidget> w;
    if (f) {
        EXPECT_EQ(f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w.put())), S_OK);
    }
    return w;
}

// A copy of a module, loaded.
const LoadedModule* loadCopy(const char* module, const fs::path& file) {
    fs::copy_file(module, file);
    return loadModule(file);
}

// Gives the reference back and lets the runtime unload what is unused; true when the file is gone.
bool freeAndUnload(const LoadedModule* module, const fs::path& file) {
    EXPECT_EQ(CoFreeModule(module), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    return !ddtest::inProcess(file);
}

// The descriptor a loaded copy of a test module holds, announced or not.
const ModuleDescriptor* ownDescriptor(const LoadedModule& module) {
    auto fn = reinterpret_cast<TestModuleDescriptorFn>(dlsym(module.handle, "TestModuleDescriptor"));
    EXPECT_NE(fn, nullptr);
    return fn ? fn() : nullptr;
}

// The widths of the images of a new picture of the test modules' icon group, empty when it is refused.
std::vector<LONG> iconWidths(IAppServices* services) {
    Variant id = Variant::i2(kTestIconGroup);
    ComPtr<IPictureDisp> picture;
    const HRESULT hr = services->LoadResPicture(id.get(), PICTYPE_ICON, picture.put());
    EXPECT_EQ(hr, S_OK);
    std::vector<LONG> widths;
    LONG count = 0, width = 0, height = 0;
    if (picture && picture->get_ImageCount(&count) == S_OK)
        for (LONG i = 0; i < count && picture->GetImageSize(i, &width, &height) == S_OK; ++i) widths.push_back(width);
    return widths;
}

// A hook of the test modules for the life of the object.
class ModuleHook {
public:
    ModuleHook(TestModuleHook hook, void* context) { setTestModuleHook(hook, context); }
    ModuleHook(const ModuleHook&) = delete;
    ModuleHook& operator=(const ModuleHook&) = delete;
    ~ModuleHook() { setTestModuleHook(nullptr, nullptr); }
};

// Another mapping over the page of an address in an unloaded module, for the life of the object: a read
// through a pointer into the module faults (unless something else was mapped there meanwhile).
class Unreadable {
public:
    explicit Unreadable(const void* address)
        : page_(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE))),
          at_(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page_ - 1))),
          mapped_(mmap(at_, page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) == at_) {
        EXPECT_TRUE(mapped_ || errno == EEXIST);
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
    ~Unreadable() {
        if (mapped_) munmap(at_, page_);
    }

private:
    std::uintptr_t page_;
    void* at_;
    bool mapped_;
};

// Two loads take two references: the module stays through one free, and through the second while an
// object of it lives; once none is left the runtime unloads it, and the record it handed out answers
// for nothing (it is not read: under the address sanitizer a read would be reported).
TEST_F(ModuleLifetime, CountedReferencesAndTheModulesOwnWordDecideTheUnload) {
    const fs::path file = folder_ / "counted.so";
    fs::copy_file(DD_TEST_MODULE_PATH, file);
    const LoadedModule* first = loadModule(file);
    const LoadedModule* second = loadModule(file);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, second);
    ComPtr<ITestWidget> w = makeWidget(*first);
    ASSERT_TRUE(w);

    EXPECT_FALSE(freeAndUnload(first, file)) << "unloaded with a reference left";
    EXPECT_FALSE(freeAndUnload(second, file)) << "unloaded under a live object";
    const ModuleDescriptor* d = nullptr;
    EXPECT_EQ(CoModuleDescriptor(*first, &d), S_OK) << "a loaded module without references is still known";
    w.reset();
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file)) << "left loaded with no reference, object or lock";

    d = reinterpret_cast<const ModuleDescriptor*>(1);
    EXPECT_EQ(CoModuleDescriptor(*first, &d), CO_E_DLLNOTFOUND);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(CoFreeModule(first), CO_E_DLLNOTFOUND);
    EXPECT_EQ(CoFreeModule(nullptr), E_POINTER);
    // A record the runtime never made is not read either.
    LoadedModule made;
    made.path = file.string();
    EXPECT_EQ(CoModuleDescriptor(made, &d), CO_E_DLLNOTFOUND);
    EXPECT_EQ(CoFreeModule(&made), CO_E_DLLNOTFOUND);

    // Loaded again it works as before; one more free than loads is refused.
    const LoadedModule* again = loadModule(file);
    ASSERT_NE(again, nullptr);
    useTestModule(*again, folder_);
    EXPECT_EQ(CoFreeModule(again), S_OK);
    EXPECT_EQ(CoFreeModule(again), E_UNEXPECTED);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file));
}

// Load, use, unload, another mapping over the old descriptor, load again: the runtime reads nothing of
// the old load and keeps nothing of it. A module without its unload entry is forgotten all the same.
TEST_F(ModuleLifetime, UnloadedModuleIsForgottenAndLoadsAgainElsewhere) {
    const struct {
        const char* name;
        const char* module;
    } cases[] = {
        {"with its unload entry", DD_TEST_MODULE_PATH},
        {"without its unload entry", DD_SILENT_TEST_MODULE_PATH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / ("unloaded-" + fs::path(c.module).filename().string());
        fs::copy_file(c.module, file);
        const LoadedModule* module = loadModule(file);
        ASSERT_NE(module, nullptr);
        const ModuleDescriptor* first = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*module, &first), S_OK);
        useTestModule(*module, folder_);
        const auto records = platform::testing::moduleRecords();

        ASSERT_TRUE(freeAndUnload(module, file)) << "still loaded";
        const Unreadable blocked(first);

        const LoadedModule* again = loadModule(file);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->path, file.string());
        const ModuleDescriptor* second = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*again, &second), S_OK);
        EXPECT_NE(second, first);
        useTestModule(*again, folder_);
        EXPECT_EQ(platform::testing::moduleRecords(), records);
        EXPECT_TRUE(freeAndUnload(again, file));
    }
}

// A module is a file: every path to one file (with "." or "..", a symbolic link, a hard link, relative)
// gives its one record and takes a reference of it; byte-identical copies are two modules.
TEST_F(ModuleLifetime, PathsToOneFileAreOneModuleAndCopiesAreTwo) {
    const fs::path a = folder_ / "a.so", b = folder_ / "b.so";
    fs::copy_file(DD_TEST_MODULE_PATH, a);
    fs::copy_file(DD_TEST_MODULE_PATH, b);
    fs::create_directory(folder_ / "sub");
    fs::create_hard_link(a, folder_ / "hard.so");
    const auto before = platform::testing::moduleRecords();

    const LoadedModule* m = loadModule(a);
    ASSERT_NE(m, nullptr);
    std::vector<std::string> paths = {(folder_ / "sub" / ".." / "a.so").string(), (folder_ / "hard.so").string()};
    for (int i = 0; i < 50; ++i) {
        const fs::path link = folder_ / ("link" + std::to_string(i) + ".so");
        fs::create_symlink(i % 2 ? fs::path("a.so") : a, link);
        paths.push_back(link.string());
    }
    for (const std::string& path : paths) {
        const LoadedModule* same = loadModule(path);
        EXPECT_EQ(same, m) << path;
        EXPECT_EQ(m->path, a.string());
    }
    const LoadedModule* copy = loadModule(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m);
    EXPECT_NE(copy->handle, m->handle);
    auto records = before;
    records.modules += 2;
    records.descriptors += 2;
    EXPECT_EQ(platform::testing::moduleRecords().modules, records.modules);
    const ModuleDescriptor *da = nullptr, *db = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &da), S_OK);
    ASSERT_EQ(CoModuleDescriptor(*copy, &db), S_OK);
    EXPECT_NE(da, db);

    // One reference per load: the file stays until the last of them is given back.
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_FALSE(freeAndUnload(m, a)) << i;
    EXPECT_TRUE(freeAndUnload(m, a));
    EXPECT_TRUE(ddtest::inProcess(b));
    EXPECT_EQ(CoModuleDescriptor(*copy, &db), S_OK);
    EXPECT_TRUE(freeAndUnload(copy, b));
    EXPECT_EQ(platform::testing::moduleRecords().modules, before.modules);
}

// A file replaced at the path of a loaded module is not the loaded module: the loader would hand out the
// earlier file's code under that name, so the load is refused until the earlier one is unloaded.
TEST_F(ModuleLifetime, FileReplacedUnderALoadedModuleWaitsForItsUnload) {
    const fs::path file = folder_ / "replaced.so", next = folder_ / "next.so";
    fs::copy_file(DD_TEST_MODULE_PATH, file);
    const LoadedModule* earlier = loadModule(file);
    ASSERT_NE(earlier, nullptr);
    fs::copy_file(DD_TEST_MODULE_PATH, next);
    fs::rename(next, file);
    EXPECT_EQ(loadFailure(file.string(), CO_E_DLLNOTFOUND), "an earlier file at this path is still loaded");
    useTestModule(*earlier, folder_);
    EXPECT_TRUE(freeAndUnload(earlier, file));
    const LoadedModule* now = loadModule(file);
    ASSERT_NE(now, nullptr);
    useTestModule(*now, folder_);
    EXPECT_TRUE(freeAndUnload(now, file));
}

// A relative path is taken from the working folder of each call.
TEST_F(ModuleLifetime, RelativePathFollowsTheWorkingFolder) {
    for (const char* side : {"one", "two"}) {
        fs::create_directories(folder_ / side / "mods");
        fs::copy_file(DD_TEST_MODULE_PATH, folder_ / side / "mods" / "m.so");
    }
    const fs::path home = fs::current_path();
    std::vector<const LoadedModule*> loaded;
    for (const char* side : {"one", "two", "one"}) {
        fs::current_path(folder_ / side);
        loaded.push_back(loadModule("mods/m.so"));
        ASSERT_NE(loaded.back(), nullptr);
        EXPECT_EQ(loaded.back()->path, (folder_ / side / "mods" / "m.so").string());
        useTestModule(*loaded.back(), folder_ / side / "mods");
    }
    fs::current_path(home);
    EXPECT_NE(loaded[0], loaded[1]);
    EXPECT_EQ(loaded[0], loaded[2]);
    for (const LoadedModule* m : loaded) EXPECT_EQ(CoFreeModule(m), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(folder_ / "one" / "mods" / "m.so"));
    EXPECT_FALSE(ddtest::inProcess(folder_ / "two" / "mods" / "m.so"));
}

// A file that is not a whole shared object is refused before the loader maps any of it (a mapping past a
// cut file's end faults when touched, and the process dies), with the reason.
TEST_F(ModuleLifetime, FileThatIsNotAWholeSharedObjectIsRefusedWithTheReason) {
    const std::string module = StoreTest::readFile(DD_TEST_MODULE_PATH);
    ASSERT_GT(module.size(), 8192u);
    const std::string size = std::to_string(module.size());
    // The module with its first segment's file offset so far on that the offset and the size overflow.
    std::string overflowing = module;
    {
        ElfW(Ehdr) h{};
        std::memcpy(&h, overflowing.data(), sizeof h);
        ElfW(Phdr) p{};
        std::memcpy(&p, overflowing.data() + h.e_phoff, sizeof p);
        ASSERT_NE(p.p_type, PT_NULL);
        p.p_offset = std::numeric_limits<decltype(p.p_offset)>::max() - p.p_filesz / 2;
        std::memcpy(overflowing.data() + h.e_phoff, &p, sizeof p);
    }
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "it is empty"},
        {"text", "#!/bin/sh\necho this is no library\n", "it is not a shared object (no ELF header)"},
        {"header only", module.substr(0, 64), "it is not a whole shared object (64 bytes of at least "},
        {"cut in the middle", module.substr(0, module.size() / 2), "it is not a whole shared object ("},
        {"of another machine", module.substr(0, 18) + std::string("\x28\x00", 2) + module.substr(20),
         "it is built for another machine (ELF machine 40)"},
        {"one byte short", module.substr(0, module.size() - 1),
         "it is not a whole shared object (" + std::to_string(module.size() - 1) + " bytes of at least " + size + ")"},
        {"a segment past any size", overflowing, "it is not a whole shared object (its headers point past its end)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / (std::string(c.name) + ".so");
        writeFile(file, c.bytes);
        // In a child process: the old way of loading such a file killed its host.
        EXPECT_EXIT(
            {
                const std::string reason = loadFailure(file.string(), CO_E_DLLNOTFOUND);
                std::_Exit(reason.rfind(c.reason, 0) == 0 && !ddtest::inProcess(file) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    // Neither a pipe nor a device is read as a library, and a pipe without a writer does not block.
    ASSERT_EQ(mkfifo((folder_ / "pipe.so").c_str(), 0600), 0);
    EXPECT_EQ(loadFailure((folder_ / "pipe.so").string(), CO_E_DLLNOTFOUND), "it is not a regular file");
    EXPECT_EQ(loadFailure("/dev/zero", CO_E_DLLNOTFOUND), "it is not a regular file");
}

// The first program header of a type in a shared object's image.
std::optional<ElfW(Phdr)> firstSegment(const std::string& image, ElfW(Word) type) {
    ElfW(Ehdr) h{};
    std::memcpy(&h, image.data(), sizeof h);
    for (std::size_t i = 0; i < h.e_phnum; ++i) {
        ElfW(Phdr) p{};
        std::memcpy(&p, image.data() + h.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type == type) return p;
    }
    return std::nullopt;
}

// A shared object's image with the value of one tag of its dynamic section changed.
std::string withDynamicEntry(std::string image, ElfW(Sxword) tag, ElfW(Xword) value) {
    if (const auto p = firstSegment(image, PT_DYNAMIC))
        for (std::size_t at = p->p_offset; at + sizeof(ElfW(Dyn)) <= p->p_offset + p->p_filesz;
             at += sizeof(ElfW(Dyn))) {
            ElfW(Dyn) d{};
            std::memcpy(&d, image.data() + at, sizeof d);
            if (d.d_tag != tag) continue;
            d.d_un.d_val = value;
            std::memcpy(image.data() + at, &d, sizeof d);
            return image;
        }
    ADD_FAILURE() << "no such tag";
    return image;
}

constexpr const char* kUnreadableSymbols = "its dynamic symbol table cannot be read";
constexpr ElfW(Xword) kNowhere = 0x7fff0000;  // an address that no segment of a test library holds

// Whether a module loaded in a child process's body gives a class object; its reference then goes back, and a
// pass unloads it.
bool givesAClassObjectThenGoes(const LoadedModule* m) {
    ComPtr<IClassFactory> f;
    const bool given =
        m->getClassObject(CLSID_TestWidget, IClassFactory::iid, reinterpret_cast<void**>(f.put())) == S_OK;
    f.reset();
    CoFreeModule(m);
    CoFreeUnusedModulesEx(0);
    return given;
}

// Whether a file is a module is read from the symbol table that the loader looks names up in: through the GNU
// hash table where there is one (a damaged SysV table beside it is not read), else through the SysV one. A
// file whose table cannot be read (the one the loader reads damaged, or its symbol entry size, which the
// loader does not look at) is refused before it is mapped, with the reason: none of its code runs, and the
// loader never meets a table it might crash on. In a child process, which a loader that met one would end.
TEST_F(ModuleLifetime, ModuleIsToldByTheTableTheLoaderReadsAndOneThatCannotBeReadIsRefused) {
    const std::string both = StoreTest::readFile(DD_BOTH_HASHES_TEST_MODULE_PATH);
    const std::string sysv = StoreTest::readFile(DD_SYSV_HASH_TEST_MODULE_PATH);
    const struct {
        const char* name;
        std::string bytes;
        const char* refused;  // the reason, or null where it loads
    } cases[] = {
        {"both hash tables", both, nullptr},
        {"the SysV hash table alone", sysv, nullptr},
        {"a damaged SysV hash table beside an intact GNU one", withDynamicEntry(both, DT_HASH, kNowhere), nullptr},
        {"a damaged GNU hash table beside an intact SysV one", withDynamicEntry(both, DT_GNU_HASH, kNowhere),
         kUnreadableSymbols},
        {"a damaged SysV hash table alone", withDynamicEntry(sysv, DT_HASH, kNowhere), kUnreadableSymbols},
        {"a damaged symbol entry size", withDynamicEntry(StoreTest::readFile(DD_TEST_MODULE_PATH), DT_SYMENT, 25),
         kUnreadableSymbols},
    };
    const fs::path folder = folder_;
    const auto found = ddtest::inChild(
        [&] {
            std::string wrong;
            int entries = 0;  // load entries run
            const ModuleHook hook(
                [](TestModuleEntry where, const ModuleDescriptor&, void* context) {
                    if (where == TestModuleEntry::load) ++*static_cast<int*>(context);
                },
                &entries);
            int n = 0;
            for (const auto& c : cases) {
                const std::string what = std::string(c.name) + ": ";
                const fs::path file = folder / ("m" + std::to_string(n++) + ".so");
                writeFile(file, c.bytes);
                const int before = entries;
                const LoadedModule* m = nullptr;
                ClearErrorInfo();
                const HRESULT hr = CoLoadModule(file.string(), &m);
                const std::string said = toUtf8(GetErrorInfo().description);
                if (c.refused) {
                    if (hr != CO_E_ERRORINDLL || said != c.refused) wrong += what + "load: " + said + "\n";
                    if (entries != before) wrong += what + "its load entry ran\n";
                    if (ddtest::inProcess(file)) wrong += what + "mapped\n";
                    if (m) CoFreeModule(m);
                    continue;
                }
                if (hr != S_OK || !m) {
                    wrong += what + "refused: " + said + "\n";
                    continue;
                }
                if (!givesAClassObjectThenGoes(m)) wrong += what + "gives no class object\n";
                if (ddtest::inProcess(file)) wrong += what + "still mapped\n";
            }
            return wrong;
        },
        ddtest::Proc::mounted);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "");
}

// The start of a shared object of `size` bytes (its ELF header taken from `module`, of this machine), the rest
// zeros, whose one segment, symbol table and string table claim all of it, with a hash table (DT_HASH or
// DT_GNU_HASH) whose one chain does not end: a SysV chain that comes back to its symbol, or a GNU chain of zero
// entries, each symbol an undefined one.
std::string claimingTheWholeFile(const std::string& module, std::uint64_t size, ElfW(Sxword) hashTag) {
    constexpr ElfW(Addr) kDynamic = 0x200, kHash = 0x1000, kTables = 0x10000;
    std::string image(kHash, '\0');
    ElfW(Ehdr) h{};
    std::memcpy(&h, module.data(), sizeof h);
    h.e_phoff = sizeof h;
    h.e_phnum = 2;
    h.e_shoff = h.e_shnum = h.e_shstrndx = 0;
    const ElfW(Dyn) dynamic[] = {
        {hashTag, {kHash}}, {DT_SYMTAB, {kTables}}, {DT_STRTAB, {kTables}}, {DT_STRSZ, {size - kTables}},
        {DT_SYMENT, {sizeof(ElfW(Sym))}}, {DT_NULL, {0}},
    };
    ElfW(Phdr) segments[2]{};
    segments[0].p_type = PT_LOAD;
    segments[0].p_flags = PF_R;
    segments[0].p_filesz = segments[0].p_memsz = size;
    segments[0].p_align = 0x1000;
    segments[1].p_type = PT_DYNAMIC;
    segments[1].p_flags = PF_R;
    segments[1].p_offset = segments[1].p_vaddr = kDynamic;
    segments[1].p_filesz = segments[1].p_memsz = sizeof dynamic;
    segments[1].p_align = 8;
    std::memcpy(image.data(), &h, sizeof h);
    std::memcpy(image.data() + sizeof h, segments, sizeof segments);
    std::memcpy(image.data() + kDynamic, dynamic, sizeof dynamic);
    std::vector<std::uint32_t> hash;
    if (hashTag == DT_HASH) {
        // One bucket, every symbol a chain entry; the bucket's chain starts at symbol 1, which is its own next.
        const std::uint64_t symbols = (size - kTables) / sizeof(ElfW(Sym));
        hash = {1, static_cast<std::uint32_t>(std::min<std::uint64_t>(symbols, UINT32_MAX)), 1, 0, 1};
    } else {
        // One bucket, symbol 1 the first hashed, a bloom filter that lets every name through, the bucket's chain
        // from symbol 1 on.
        hash = {1, 1, 1, 0};
        hash.insert(hash.end(), sizeof(ElfW(Addr)) / 4, 0xffffffff);
        hash.push_back(1);
    }
    image.append(reinterpret_cast<const char*>(hash.data()), hash.size() * 4);
    return image;
}

// A file whose tables claim a sparse gibibyte and whose hash chain does not end: the check reads a bounded
// number of symbols, in little memory, and refuses the file before it is mapped. In a child process, whose peak
// of memory tells.
TEST_F(ModuleLifetime, SymbolTableThatClaimsTheWholeFileIsReadAtABoundedCost) {
    constexpr std::uint64_t kSize = std::uint64_t{1} << 30;
    constexpr long kMostKiB = 64 * 1024;  // the most the check may add to the peak (the tables claim 2 GiB)
    const fs::path folder = folder_;
    const std::string module = StoreTest::readFile(DD_TEST_MODULE_PATH);
    const auto found = ddtest::inChild(
        [&folder, &module] {
            std::string wrong;
            for (const ElfW(Sxword) tag : {DT_HASH, DT_GNU_HASH}) {
                const std::string what = tag == DT_HASH ? "a SysV hash table: " : "a GNU hash table: ";
                const fs::path file = folder / (tag == DT_HASH ? "sysv.so" : "gnu.so");
                writeFile(file, claimingTheWholeFile(module, kSize, tag));
                fs::resize_file(file, kSize);  // sparse
                rusage before{}, after{};
                getrusage(RUSAGE_SELF, &before);
                const LoadedModule* m = nullptr;
                ClearErrorInfo();
                const HRESULT hr = CoLoadModule(file.string(), &m);
                getrusage(RUSAGE_SELF, &after);
                const std::string said = toUtf8(GetErrorInfo().description);
                if (hr != CO_E_ERRORINDLL || said != kUnreadableSymbols) wrong += what + "load: " + said + "\n";
                if (ddtest::inProcess(file)) wrong += what + "mapped\n";
                if (after.ru_maxrss - before.ru_maxrss > kMostKiB)
                    wrong += what + "the peak grew by " + std::to_string(after.ru_maxrss - before.ru_maxrss) + " KiB\n";
                if (m) CoFreeModule(m);
                fs::remove(file);
            }
            return wrong;
        },
        ddtest::Proc::mounted, 120);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "");
}

// A module found idle (no reference, and its DllCanUnloadNow says S_OK) becomes a candidate; a later call
// unloads it once it has stayed one for the delay. A load, a class object or object handed out by the
// runtime, or the module's own S_FALSE ends the candidacy, and the wait starts again. Only what cannot
// depend on the machine's speed is asserted: a call made right after a module became a candidate keeps
// it, one made after a sleep longer than its delay unloads it.
TEST_F(ModuleLifetime, IdleModuleIsUnloadedOnceItStayedIdleForTheDelay) {
    constexpr DWORD kLong = 3600 * 1000, kShort = 20;
    const auto pastShort = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3 * kShort)); };
    const fs::path file = folder_ / "delayed.so";
    fs::copy_file(DD_TEST_MODULE_PATH, file);
    const auto makeObject = [] {
        ComPtr<ITestWidget> w;
        EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), S_OK);
    };
    const struct {
        const char* name;
        std::function<void(const ModuleDescriptor&)> between;
        bool unloaded;
    } cases[] = {
        {"nothing in between", [](const ModuleDescriptor&) {}, true},
        {"a load", [&](const ModuleDescriptor&) { EXPECT_EQ(CoFreeModule(loadModule(file)), S_OK); }, false},
        {"a class object from the runtime",
         [](const ModuleDescriptor&) {
             ComPtr<IClassFactory> f;
             EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                        reinterpret_cast<void**>(f.put())),
                       S_OK);
         },
         false},
        {"an object from the runtime", [&](const ModuleDescriptor&) { makeObject(); }, false},
        {"the module's S_FALSE",
         [&](const ModuleDescriptor& d) {
             ModuleLock::lock(d, true);
             EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
             EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded while locked";
             ModuleLock::lock(d, false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedModule* m = loadModule(file);
        ASSERT_NE(m, nullptr);
        const ModuleDescriptor* d = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
        ASSERT_EQ(m->registerServer(), S_OK);
        EXPECT_EQ(CoFreeModule(m), S_OK);
        EXPECT_EQ(CoFreeUnusedModules(), S_OK);
        EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded by the default delay the moment it was idle";
        EXPECT_EQ(CoFreeUnusedModulesEx(kLong), S_OK);
        EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded within the delay";
        pastShort();
        c.between(*d);
        EXPECT_EQ(CoFreeUnusedModulesEx(kShort), S_OK);
        EXPECT_EQ(!ddtest::inProcess(file), c.unloaded);
        if (c.unloaded) continue;
        pastShort();
        EXPECT_EQ(CoFreeUnusedModulesEx(kShort), S_OK);
        EXPECT_FALSE(ddtest::inProcess(file)) << "kept after it stayed idle for the delay";
    }

    // An object alive keeps its module whatever the delay; Ex(0) unloads at once what is idle.
    const LoadedModule* m = loadModule(file);
    ASSERT_NE(m, nullptr);
    ComPtr<ITestWidget> w = makeWidget(*m);
    ASSERT_TRUE(w);
    EXPECT_EQ(CoFreeModule(m), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    pastShort();
    EXPECT_EQ(CoFreeUnusedModulesEx(kShort), S_OK);
    EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded under a live object";
    w.reset();
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file));
}

// Unload entries that call the runtime. Three idle modules; the unload entry the runtime comes to first
// frees the unused modules once more, or loads the other two: nothing is read after it is freed (the
// address sanitizer would report it), and a module the entry took a reference of stays, with its record.
struct UnloadEntryCall {
    const std::function<void(const fs::path& self)>* call;
    bool* called;
    fs::path self;
};
void callFromUnloadEntry(void* context) {
    const auto& c = *static_cast<const UnloadEntryCall*>(context);
    if (std::exchange(*c.called, true)) return;
    (*c.call)(c.self);
}

TEST_F(ModuleLifetime, UnloadEntryMayCallTheRuntime) {
    for (const bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "loads the others" : "frees unused modules");
        const auto before = platform::testing::moduleRecords().modules;
        std::vector<fs::path> files;
        for (int i = 0; i < 3; ++i) {
            files.push_back(folder_ / ((loads ? "loads" : "frees") + std::to_string(i) + ".so"));
            fs::copy_file(DD_TEST_MODULE_PATH, files.back());
        }
        std::vector<std::pair<fs::path, const LoadedModule*>> taken;
        const std::function<void(const fs::path&)> call = [&](const fs::path& self) {
            if (!loads) {
                EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
                return;
            }
            for (const fs::path& other : files)
                if (other != self) taken.emplace_back(other, loadModule(other));
        };
        bool called = false;
        std::vector<UnloadEntryCall> contexts;
        contexts.reserve(files.size());
        for (const fs::path& file : files) {
            const LoadedModule* m = loadModule(file);
            ASSERT_NE(m, nullptr);
            auto onUnload = reinterpret_cast<TestModuleOnUnloadFn>(dlsym(m->handle, "TestModuleOnUnload"));
            ASSERT_NE(onUnload, nullptr);
            contexts.push_back({&call, &called, file});
            onUnload(callFromUnloadEntry, &contexts.back());
            EXPECT_EQ(CoFreeModule(m), S_OK);
        }
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        EXPECT_TRUE(called);
        EXPECT_EQ(platform::testing::moduleRecords().modules, before + taken.size());
        for (const auto& [file, m] : taken) {
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(ddtest::inProcess(file)) << file << " unloaded while the unload entry held it";
            const ModuleDescriptor* d = nullptr;
            EXPECT_EQ(CoModuleDescriptor(*m, &d), S_OK) << file;
            if (d) useTestModule(*m, folder_);
            EXPECT_EQ(CoFreeModule(m), S_OK);
        }
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        for (const fs::path& file : files) EXPECT_FALSE(ddtest::inProcess(file)) << file;
        EXPECT_EQ(platform::testing::moduleRecords().modules, before);
    }
}

// Services held past their module's unload read nothing of it: the folder and what the pictures need were
// taken when they were made, and they answer from those.
TEST_F(ModuleLifetime, ServicesHeldPastTheUnloadReadNothingOfTheModule) {
    const fs::path file = folder_ / "served.so";
    const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, file);
    ASSERT_NE(m, nullptr);
    const ModuleDescriptor* d = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
    ComPtr<IAppServices> s;
    ASSERT_EQ(GetAppServices(*d, s.put()), S_OK);
    Variant id = Variant::i2(kTestIconGroup);
    ComPtr<IPictureDisp> picture;
    ASSERT_EQ(s->LoadResPicture(id.get(), PICTYPE_ICON, picture.put()), S_OK);
    ASSERT_TRUE(freeAndUnload(m, file));
    const Unreadable blocked(d);

    Bstr path;
    EXPECT_EQ(s->get_Path(&path), S_OK);
    EXPECT_EQ(path.utf8(), folder_.string());
    EXPECT_EQ(iconWidths(s.get()), (std::vector<LONG>{32, 16}));
    LONG count = 0;
    EXPECT_EQ(picture->get_ImageCount(&count), S_OK);  // a picture made before is the runtime's
    EXPECT_EQ(count, 2);
}

// Services answer from what they took when they were made once their module is unmapped, with nothing
// left to tell that it is gone: a module that announced nothing (its services know no folder), and one that
// the host's own handle kept mapped past the runtime's unload and then closed, with another library mapped
// since, likely at the same place and loader entry. That library, which announces nothing, is not given the
// gone module's descriptor nor its services either.
TEST_F(ModuleLifetime, HeldServicesAnswerFromWhatTheyTookOnceTheModuleIsUnmapped) {
    {
        SCOPED_TRACE("a module that announces nothing");
        const fs::path file = folder_ / "unannounced.so";
        const LoadedModule* m = loadCopy(DD_UNANNOUNCED_TEST_MODULE_PATH, file);
        ASSERT_NE(m, nullptr);
        const ModuleDescriptor* d = ownDescriptor(*m);
        ASSERT_NE(d, nullptr);
        ComPtr<IAppServices> s;
        ASSERT_EQ(GetAppServices(*d, s.put()), S_OK);
        ASSERT_TRUE(freeAndUnload(m, file));
        const Unreadable blocked(d);
        EXPECT_EQ(iconWidths(s.get()), (std::vector<LONG>{16}));
        Bstr path;
        EXPECT_EQ(s->get_Path(&path), E_FAIL);
    }
    {
        SCOPED_TRACE("a module kept by the host's handle, then closed");
        const fs::path file = folder_ / "kept-by-host.so", next = folder_ / "mapped-next.so";
        const LoadedModule* m = loadCopy(DD_SILENT_TEST_MODULE_PATH, file);
        ASSERT_NE(m, nullptr);
        const ModuleDescriptor* d = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
        ComPtr<IAppServices> s;
        ASSERT_EQ(GetAppServices(*d, s.put()), S_OK);
        void* host = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(host, nullptr);
        EXPECT_FALSE(freeAndUnload(m, file)) << "unmapped under the host's handle";
        ASSERT_EQ(dlclose(host), 0);
        ASSERT_FALSE(ddtest::inProcess(file));

        const LoadedModule* other = loadCopy(DD_UNANNOUNCED_TEST_MODULE_PATH, next);
        ASSERT_NE(other, nullptr);
        const ModuleDescriptor* none = d;
        ClearErrorInfo();
        EXPECT_EQ(CoModuleDescriptor(*other, &none), CO_E_ERRORINDLL) << (ownDescriptor(*other) == d ? "at its place" : "elsewhere");
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(toUtf8(GetErrorInfo().description), "it announced no descriptor");
        EXPECT_EQ(iconWidths(s.get()), (std::vector<LONG>{32, 16}));
        Bstr path;
        EXPECT_EQ(s->get_Path(&path), S_OK);
        EXPECT_EQ(path.utf8(), folder_.string());
        // Its own services are its own, even where its descriptor lies where the gone one's did.
        ComPtr<IAppServices> its;
        ASSERT_EQ(GetAppServices(*ownDescriptor(*other), its.put()), S_OK);
        EXPECT_NE(its.get(), s.get());
        EXPECT_EQ(iconWidths(its.get()), (std::vector<LONG>{16}));
        EXPECT_EQ(its->get_Path(&path), E_FAIL);
        its.reset();
        EXPECT_TRUE(freeAndUnload(other, next));
    }
}

// A module whose load entry announces no descriptor, or one that lies in no module (on the heap, where the
// runtime cannot tell whose it is), has none, and CoModuleDescriptor says which.
TEST_F(ModuleLifetime, ModuleWithoutADescriptorSaysWhy) {
    struct Announce {
        std::string file;
        bool onTheHeap;
        ModuleDescriptor copy;
    };
    const struct {
        const char* name;
        bool onTheHeap;
        const char* reason;
    } cases[] = {
        {"announces nothing", false, "it announced no descriptor"},
        {"announces a descriptor on the heap", true, "the descriptor it announced lies in no module"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / ("without" + std::to_string(n++) + ".so");
        fs::copy_file(DD_UNANNOUNCED_TEST_MODULE_PATH, file);
        auto heap = std::make_unique<Announce>(Announce{file.string(), c.onTheHeap, {}});
        const ModuleHook hook(
            [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
                auto& a = *static_cast<Announce*>(context);
                if (!a.onTheHeap || where != TestModuleEntry::load || ModuleFilePath(module) != a.file) return;
                a.copy = module;
                ModuleLoaded(a.copy);
            },
            heap.get());
        const LoadedModule* m = loadModule(file);
        ASSERT_NE(m, nullptr);
        ClearErrorInfo();
        const ModuleDescriptor* d = nullptr;
        EXPECT_EQ(CoModuleDescriptor(*m, &d), CO_E_ERRORINDLL);
        const ErrorInfo info = GetErrorInfo();
        EXPECT_EQ(info.number, CO_E_ERRORINDLL);
        EXPECT_EQ(toUtf8(info.description), c.reason);
        EXPECT_TRUE(freeAndUnload(m, file));
    }
}

// The host loads a module without its unload entry by its own handle, leaves an object of it alive (its
// lock count at 1) and closes it. The runtime then loads the file, which the loader likely maps at the same
// place: the new load's announcement replaces the gone one with its lock count, so the module is unloaded
// once idle and no count is left behind.
TEST_F(ModuleLifetime, ReplacedAnnouncementTakesItsLockCountAlong) {
    const fs::path file = folder_ / "left.so";
    fs::copy_file(DD_SILENT_TEST_MODULE_PATH, file);
    const auto before = platform::testing::moduleRecords();
    void* host = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(host, nullptr);
    auto fn = reinterpret_cast<TestModuleDescriptorFn>(dlsym(host, "TestModuleDescriptor"));
    ASSERT_NE(fn, nullptr);
    const ModuleDescriptor* gone = fn();
    ModuleLock::lock(*gone, true);
    ASSERT_EQ(dlclose(host), 0);
    ASSERT_FALSE(ddtest::inProcess(file));

    const LoadedModule* m = loadModule(file);
    ASSERT_NE(m, nullptr);
    const ModuleDescriptor* d = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
    EXPECT_EQ(ModuleLock::count(*d), 0) << (d == gone ? "at its place" : "elsewhere");
    EXPECT_TRUE(freeAndUnload(m, file));
    EXPECT_EQ(platform::testing::moduleRecords().lockCounts, before.lockCounts);
}

// A DllCanUnloadNow that throws leaves its module to be asked again by the next pass.
TEST_F(ModuleLifetime, DllCanUnloadNowThatThrowsIsAskedAgain) {
    const fs::path file = folder_ / "throws.so";
    const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, file);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CoFreeModule(m), S_OK);
    struct Once {
        std::string file;
        bool thrown = false;
    } once{file.string()};
    const ModuleHook hook(
        [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
            auto& o = *static_cast<Once*>(context);
            if (where == TestModuleEntry::canUnloadNow && ModuleFilePath(module) == o.file && !std::exchange(o.thrown, true))
                throw std::runtime_error("DllCanUnloadNow failed");
        },
        &once);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), E_UNEXPECTED);
    EXPECT_TRUE(once.thrown);
    EXPECT_TRUE(ddtest::inProcess(file));
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file)) << "never asked again";
}

// A path is resolved as the kernel resolves it: "link/.." is the folder above the link's target, not the
// folder that holds the link.
TEST_F(ModuleLifetime, DotDotAfterALinkIsTheFolderAboveItsTarget) {
    fs::create_directories(folder_ / "far" / "inner");
    fs::create_directories(folder_ / "near");
    fs::create_directory_symlink(folder_ / "far" / "inner", folder_ / "near" / "link");
    const fs::path far = folder_ / "far" / "m.so", near = folder_ / "near" / "m.so";
    fs::copy_file(DD_TEST_MODULE_PATH, far);
    const fs::path home = fs::current_path();
    const struct {
        const char* name;
        fs::path path;
        bool nearFile;
    } cases[] = {
        {"absolute", folder_ / "near" / "link" / ".." / "m.so", false},
        {"absolute, with a file beside the link", folder_ / "near" / "link" / ".." / "m.so", true},
        {"relative", fs::path("link") / ".." / "m.so", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nearFile && !fs::exists(near)) fs::copy_file(DD_TEST_MODULE_PATH, near);
        fs::current_path(folder_ / "near");
        const LoadedModule* m = loadModule(c.path);
        fs::current_path(home);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(fs::equivalent(m->path, far)) << m->path;
        EXPECT_TRUE(ddtest::inProcess(far));
        EXPECT_FALSE(ddtest::inProcess(near));
        useTestModule(*m, far.parent_path());
        EXPECT_TRUE(freeAndUnload(m, far));
    }
}

// A module the loader keeps mapped after its close (here linked "-z nodelete"; a unique symbol or another
// library that needs it does the same) runs no load entry when it is loaded again: its descriptor is
// found all the same, and it works as before.
TEST_F(ModuleLifetime, ModuleTheLoaderKeepsMappedLoadsAgainWithItsDescriptor) {
    const fs::path file = folder_ / "kept.so";
    const LoadedModule* m = loadCopy(DD_KEPT_TEST_MODULE_PATH, file);
    ASSERT_NE(m, nullptr);
    const ModuleDescriptor* first = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &first), S_OK);
    useTestModule(*m, folder_);
    EXPECT_FALSE(freeAndUnload(m, file)) << "the loader unmapped a module linked -z nodelete";
    for (int i = 0; i < 2; ++i) {
        const LoadedModule* again = loadModule(file);
        ASSERT_NE(again, nullptr);
        const ModuleDescriptor* d = nullptr;
        EXPECT_EQ(CoModuleDescriptor(*again, &d), S_OK);
        EXPECT_EQ(d, first);
        if (d) useTestModule(*again, folder_);
        EXPECT_EQ(CoFreeModule(again), S_OK);
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    }
}

// A class belongs to the file of the module that registered it, not to one load: a module that the loader keeps
// mapped after its unload (linked -z nodelete, or held by a handle of the host) runs no load entry at its next
// load, and its class is made again at every load of the file. While no load of the file is live, a creation
// is refused with the reason.
TEST_F(ModuleLifetime, ClassOfAKeptModuleIsMadeAtEveryLoadOfItsFile) {
    const struct {
        const char* name;
        const char* module;
        bool hostHolds;
    } cases[] = {
        {"linked -z nodelete", DD_KEPT_REGISTERING_TEST_MODULE_PATH, false},
        {"held by the host", DD_REGISTERING_TEST_MODULE_PATH, true},
    };
    const auto create = [] {
        ComPtr<ITestWidget> w;
        return CoCreateInstance(CLSID_TestWidgetInProcess, w.put());
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / ("kept" + std::to_string(n++) + ".so");
        const LoadedModule* m = loadCopy(c.module, file);
        ASSERT_NE(m, nullptr);
        void* host = c.hostHolds ? dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        EXPECT_EQ(create(), S_OK);
        EXPECT_FALSE(freeAndUnload(m, file)) << "unmapped";
        ClearErrorInfo();
        EXPECT_EQ(create(), CLASS_E_CLASSNOTAVAILABLE);
        const ErrorInfo info = GetErrorInfo();
        EXPECT_EQ(info.number, CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(toUtf8(info.description), "its module is not loaded");
        for (int load = 2; load <= 3; ++load) {
            m = loadModule(file);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(create(), S_OK) << "load " << load;
            EXPECT_FALSE(freeAndUnload(m, file));
        }
        if (host) {
            EXPECT_EQ(dlclose(host), 0);
            EXPECT_FALSE(ddtest::inProcess(file));
        }
    }
    CoUnregisterClass(CLSID_TestWidgetInProcess);  // the module linked -z nodelete is still mapped
}

// A module that the loader keeps mapped (linked -z nodelete) is an earlier build once another file takes its
// place at its path (renamed over it, or a folder link switched to another folder): the loader would hand
// out the earlier build under that name, so the load is refused with the reason and nothing of it is kept.
TEST_F(ModuleLifetime, EarlierBuildStillMappedIsNeverLoadedForTheFileAtItsPath) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a folder link switched" : "renamed over it");
        const fs::path base = folder_ / (link ? "linked" : "renamed");
        fs::create_directories(base / "v1");
        fs::create_directories(base / "v2");
        fs::path named = base / "m.so";
        if (link) {
            fs::copy_file(DD_KEPT_TEST_MODULE_PATH, base / "v1" / "m.so");
            fs::copy_file(DD_TEST_MODULE_PATH, base / "v2" / "m.so");
            fs::create_directory_symlink("v1", base / "current");
            named = base / "current" / "m.so";
        } else {
            fs::copy_file(DD_KEPT_TEST_MODULE_PATH, named);
        }
        const auto before = platform::testing::moduleRecords();
        const LoadedModule* m = loadModule(named);
        ASSERT_NE(m, nullptr);
        useTestModule(*m, named.parent_path());
        EXPECT_FALSE(freeAndUnload(m, named)) << "the loader unmapped a module linked -z nodelete";
        if (link) {
            fs::remove(base / "current");
            fs::create_directory_symlink("v2", base / "current");
        } else {
            fs::copy_file(DD_TEST_MODULE_PATH, base / "next.so");
            fs::rename(base / "next.so", named);
        }
        EXPECT_EQ(loadFailure(named.string(), CO_E_DLLNOTFOUND), "an earlier build of this file is still mapped");
        EXPECT_EQ(platform::testing::moduleRecords().modules, before.modules);
    }
}

// The type of the first note in a shared object's first note segment.
ElfW(Word) firstNoteType(const std::string& image) {
    const auto p = firstSegment(image, PT_NOTE);
    if (!p) return 0;
    ElfW(Nhdr) note{};
    std::memcpy(&note, image.data() + p->p_offset, sizeof note);
    return note.n_type;
}

// Where /proc is not mounted (a chroot, a small container), modules load all the same: a library the loader
// did not hold before is the file checked; one it held is told by its build id (the note of that kind, wherever
// it lies among the notes) where the file and the library both carry one, so a module another handle holds (or
// the host mapped) loads, and an earlier build under a replaced file is refused, as with /proc, whatever was
// unloaded meanwhile. A library without a build id is the file the runtime checked when it mapped it, while no
// library was unloaded since; else what it is cannot be told, and it is refused with the reason.
TEST_F(ModuleLifetime, ModulesLoadWhereProcIsNotMounted) {
    for (const char* noted : {DD_NOTED_TEST_MODULE_PATH, DD_NOTED_OTHER_BUILD_TEST_MODULE_PATH})
        ASSERT_EQ(firstNoteType(StoreTest::readFile(noted)), ElfW(Word){NT_GNU_ABI_TAG}) << noted;
    const fs::path folder = folder_;
    const auto found = ddtest::inChild(
        [&folder] {
            std::string wrong;
            const auto load = [&wrong](const fs::path& file, const char* what) {
                const LoadedModule* m = nullptr;
                if (CoLoadModule(file.string(), &m) != S_OK)
                    wrong += std::string(what) + ": refused: " + toUtf8(GetErrorInfo().description) + "\n";
                return m;
            };
            // The build whose code answers through a loader handle.
            const auto build = [](void* handle) {
                if (!handle) return 0;
                const auto fn = reinterpret_cast<TestModuleBuildFn>(dlsym(handle, "TestModuleBuild"));
                return fn ? fn() : 0;
            };
            // Uses the module (its descriptor, an object of its class, the build that answers) and gives its
            // reference back.
            const auto useAndFree = [&wrong, &build](const LoadedModule* m, const char* what, int expectedBuild = 1) {
                const ModuleDescriptor* d = nullptr;
                ComPtr<IClassFactory> f;
                ComPtr<ITestWidget> w;
                LONG value = 0;
                if (CoModuleDescriptor(*m, &d) != S_OK ||
                    m->getClassObject(CLSID_TestWidget, IClassFactory::iid, reinterpret_cast<void**>(f.put())) !=
                        S_OK ||
                    f->CreateInstance(nullptr, ITestWidget::iid, reinterpret_cast<void**>(w.put())) != S_OK ||
                    w->get_Value(&value) != S_OK || value != 42)
                    wrong += std::string(what) + ": cannot be used\n";
                if (const int b = build(m->handle); b != expectedBuild)
                    wrong += std::string(what) + ": build " + std::to_string(b) + " answers\n";
                w.reset();
                f.reset();
                if (CoFreeModule(m) != S_OK) wrong += std::string(what) + ": cannot be freed\n";
            };
            const auto refused = [&wrong](const fs::path& file, const std::string& reason, const char* what) {
                const LoadedModule* m = nullptr;
                ClearErrorInfo();
                const HRESULT hr = CoLoadModule(file.string(), &m);
                const std::string said = toUtf8(GetErrorInfo().description);
                if (hr != CO_E_DLLNOTFOUND || said != reason) wrong += std::string(what) + ": " + said + "\n";
                if (m) CoFreeModule(m);
            };
            const auto unloaded = [&wrong](const fs::path& file, bool mapped, const char* what) {
                CoFreeUnusedModulesEx(0);
                if (ddtest::inProcess(file) != mapped)
                    wrong += std::string(what) + (mapped ? ": unmapped\n" : ": mapped\n");
            };
            // Loads the file, uses it and lets a pass unload it: whether it stays mapped, and which build answers.
            const auto loadAndUse = [&](const fs::path& file, bool staysMapped, const char* what,
                                        int expectedBuild = 1) {
                if (const LoadedModule* m = load(file, what)) useAndFree(m, what, expectedBuild);
                unloaded(file, staysMapped, what);
            };
            // Loads and unloads a library of its own: the process's count of unloads moves on.
            int others = 0;
            const auto anotherUnloaded = [&] {
                const fs::path other = folder / ("other" + std::to_string(others++) + ".so");
                fs::copy_file(DD_TEST_MODULE_PATH, other);
                loadAndUse(other, false, "another library");
            };
            // Closes a handle of the host's, which then leaves nothing mapped.
            const auto hostCloses = [&wrong](void* host, const fs::path& file, const char* what) {
                if (host) dlclose(host);
                if (ddtest::inProcess(file)) wrong += std::string(what) + ": mapped once the host's handle is closed\n";
            };

            const fs::path fresh = folder / "fresh.so";
            fs::copy_file(DD_TEST_MODULE_PATH, fresh);
            for (int i = 0; i < 2; ++i) loadAndUse(fresh, false, "a fresh mapping");

            const fs::path kept = folder / "kept.so";
            fs::copy_file(DD_KEPT_TEST_MODULE_PATH, kept);
            for (int i = 0; i < 2; ++i) loadAndUse(kept, true, "a module linked -z nodelete");
            fs::copy_file(DD_TEST_MODULE_PATH, folder / "next.so");
            fs::rename(folder / "next.so", kept);
            refused(kept, "an earlier build of this file is still mapped", "a file renamed over a kept module");

            const fs::path shared = folder / "shared.so";
            fs::copy_file(DD_TEST_MODULE_PATH, shared);
            if (const LoadedModule* m = load(shared, "a module the host holds since")) {
                void* host = dlopen(shared.c_str(), RTLD_NOW | RTLD_LOCAL);
                useAndFree(m, "a module the host holds since");
                unloaded(shared, true, "a module the host holds since");
                loadAndUse(shared, true, "a module the host holds since, again");
                anotherUnloaded();
                loadAndUse(shared, true, "a module the host holds since, after an unload");
                hostCloses(host, shared, "a module the host holds since");
            }

            const fs::path hosts = folder / "hosts.so";
            fs::copy_file(DD_TEST_MODULE_PATH, hosts);
            void* host = dlopen(hosts.c_str(), RTLD_NOW | RTLD_LOCAL);
            loadAndUse(hosts, true, "a module the host mapped");
            hostCloses(host, hosts, "a module the host mapped");

            // Another build renamed over a build that the host mapped: refused while the host's build answers;
            // also where the first note of both builds is another one than the build id, and the same.
            const struct {
                const char* name;
                const char* first;
                const char* other;
            } builds[] = {
                {"built", DD_TEST_MODULE_PATH, DD_OTHER_BUILD_TEST_MODULE_PATH},
                {"noted", DD_NOTED_TEST_MODULE_PATH, DD_NOTED_OTHER_BUILD_TEST_MODULE_PATH},
            };
            for (const auto& b : builds) {
                const std::string what = std::string(b.name) + ": ";
                const fs::path built = folder / (std::string(b.name) + ".so");
                fs::copy_file(b.first, built);
                host = dlopen(built.c_str(), RTLD_NOW | RTLD_LOCAL);
                anotherUnloaded();
                fs::copy_file(b.other, folder / "next.so");
                fs::rename(folder / "next.so", built);
                refused(built, "an earlier build of this file is still mapped",
                        (what + "another build over the host's").c_str());
                if (const int answers = build(host); answers != 1)
                    wrong += what + "the host's build: build " + std::to_string(answers) + " answers\n";
                hostCloses(host, built, (what + "the host's build").c_str());
                loadAndUse(built, false, (what + "another build, once the host's is closed").c_str(), 2);
            }

            // A module without a build id: the runtime's record, while no library was unloaded since it mapped it.
            const fs::path anonymous = folder / "anonymous.so";
            fs::copy_file(DD_ANONYMOUS_TEST_MODULE_PATH, anonymous);
            if (const LoadedModule* m = load(anonymous, "a module without a build id")) {
                host = dlopen(anonymous.c_str(), RTLD_NOW | RTLD_LOCAL);
                useAndFree(m, "a module without a build id");
                unloaded(anonymous, true, "a module without a build id");
                loadAndUse(anonymous, true, "a module without a build id, again");
                anotherUnloaded();
                refused(anonymous, "what the loader mapped cannot be told",
                        "a module without a build id, after an unload");
                hostCloses(host, anonymous, "a module without a build id");
                loadAndUse(anonymous, false, "a module without a build id, once the host's is closed");
            }
            return wrong;
        },
        ddtest::Proc::unmounted);
    if (!found) GTEST_SKIP() << "no mount namespace without /proc can be made here";
    EXPECT_EQ(*found, "");
}

// A module that registers its class after its load entry, and leaves it at its unload entry, takes it along
// once the loader unmaps it: the class is never made through the gone module's code. Loaded again, it
// registers it again.
TEST_F(ModuleLifetime, ClassLeftByAnUnmappedModuleGoesWithIt) {
    const fs::path file = folder_ / "left.so";
    fs::copy_file(DD_TEST_MODULE_PATH, file);
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const LoadedModule* m = loadModule(file);
        ASSERT_NE(m, nullptr);
        auto registerClass = reinterpret_cast<TestModuleRegisterClassFn>(dlsym(m->handle, "TestModuleRegisterClass"));
        ASSERT_NE(registerClass, nullptr);
        ASSERT_EQ(registerClass(false), S_OK);
        ComPtr<ITestWidget> w;
        EXPECT_EQ(CoCreateInstance(CLSID_TestWidgetInProcess, w.put()), S_OK);
        w.reset();
        EXPECT_TRUE(freeAndUnload(m, file));
        ASSERT_EQ(CoClassName(CLSID_TestWidgetInProcess), "") << "left to the gone module's code";
        EXPECT_EQ(CoCreateInstance(CLSID_TestWidgetInProcess, w.put()), CLASS_E_CLASSNOTAVAILABLE);
    }
}

// A folder link in the path a module is loaded by stays in its name: the runtime's path, the loader's name,
// the folder of its services and the path it registers are the ones it was loaded by, so that pointing
// the link elsewhere switches the module that the store loads.
TEST_F(ModuleLifetime, FolderLinkStaysInTheModulesName) {
    for (const char* version : {"v1", "v2"}) {
        fs::create_directory(folder_ / version);
        fs::copy_file(DD_TEST_MODULE_PATH, folder_ / version / "m.so");
    }
    const auto mapped = [](const fs::path& file) {  // by the kernel's name of the mapped file
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.ends_with(" " + file.string())) return true;
        return false;
    };
    const fs::path current = folder_ / "current", named = current / "m.so";
    fs::create_directory_symlink("v1", current);
    const LoadedModule* m = loadModule(named);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->path, named.string());
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(m->handle, RTLD_DI_LINKMAP, &map), 0);
    EXPECT_STREQ(map->l_name, named.c_str());
    const ModuleDescriptor* d = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
    EXPECT_EQ(ModuleFilePath(*d), named.string());
    useTestModule(*m, current);
    ASSERT_EQ(m->registerServer(), S_OK);
    RegisteredClass entry;
    ASSERT_TRUE(RegistryLookup(CLSID_TestWidget, entry));
    EXPECT_EQ(entry.modulePath, named.string());
    EXPECT_TRUE(mapped(folder_ / "v1" / "m.so"));
    EXPECT_EQ(CoFreeModule(m), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(mapped(folder_ / "v1" / "m.so"));

    fs::remove(current);
    fs::create_directory_symlink("v2", current);
    ComPtr<ITestWidget> w;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), S_OK);
    EXPECT_TRUE(mapped(folder_ / "v2" / "m.so"));
    EXPECT_FALSE(mapped(folder_ / "v1" / "m.so"));
    w.reset();
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(mapped(folder_ / "v2" / "m.so"));
}

// Whether a module the runtime closed is still mapped is asked of the loader's memory, never of its file:
// the file may be held by another handle, have another file renamed over it or be a FIFO by then. Services
// made before answer from what they took, never from the module, and nothing blocks. Each case in a child process
// with an alarm: asking the file blocked every load, unload and new thread of the process.
TEST_F(ModuleLifetime, GoneModuleIsToldByTheLoadersMemoryNeverByItsFile) {
    const struct {
        const char* name;
        // Runs after the runtime took the module's file in, before it closes it; says what to do once it
        // did.
        std::function<std::function<void()>(const fs::path& file)> before;
    } cases[] = {
        {"kept by another handle",
         [](const fs::path& file) -> std::function<void()> {
             void* other = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
             EXPECT_NE(other, nullptr);
             return [other] {
                 EXPECT_TRUE(other && dlclose(other) == 0);
             };
         }},
        {"another loaded file renamed over it",
         [this](const fs::path& file) -> std::function<void()> {
             const fs::path next = file.string() + ".next";
             const LoadedModule* other = loadCopy(DD_TEST_MODULE_PATH, next);
             fs::rename(next, file);
             return [other, this] {
                 if (other) useTestModule(*other, folder_);
                 EXPECT_EQ(CoFreeModule(other), S_OK);
                 EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
             };
         }},
        {"replaced by a FIFO",
         [](const fs::path& file) -> std::function<void()> {
             fs::remove(file);
             EXPECT_EQ(mkfifo(file.c_str(), 0600), 0);
             return [] {};
         }},
    };
    const auto run = [](const char* module, const auto& c, const fs::path& file) {
        const auto before = platform::testing::moduleRecords();
        const LoadedModule* m = loadCopy(module, file);
        const ModuleDescriptor* d = nullptr;
        ComPtr<IAppServices> s;
        ASSERT_TRUE(m && CoModuleDescriptor(*m, &d) == S_OK && GetAppServices(*d, s.put()) == S_OK);
        Variant id = Variant::i2(kTestIconGroup);
        ComPtr<IPictureDisp> picture;
        EXPECT_EQ(s->LoadResPicture(id.get(), PICTYPE_ICON, picture.put()), S_OK);
        const std::function<void()> after = c.before(file);
        EXPECT_EQ(CoFreeModule(m), S_OK);
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        after();
        EXPECT_FALSE(ddtest::inProcess(file));
        const Unreadable blocked(d);
        EXPECT_EQ(iconWidths(s.get()), (std::vector<LONG>{32, 16}));
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);  // forgets a module without an unload entry once unmapped
        const auto now = platform::testing::moduleRecords();
        EXPECT_EQ(now.modules, before.modules);
        EXPECT_EQ(now.descriptors, before.descriptors);
        EXPECT_EQ(now.lockCounts, before.lockCounts);
    };
    int n = 0;
    for (const char* module : {DD_TEST_MODULE_PATH, DD_SILENT_TEST_MODULE_PATH})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + fs::path(module).filename().string());
            const fs::path file = folder_ / ("gone" + std::to_string(n++) + ".so");
            EXPECT_EXIT(
                {
                    alarm(20);
                    run(module, c, file);
                    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
                },
                testing::ExitedWithCode(0), "");
        }
}

// A module whose last object, made through the in-process class registry (no load), was released just
// now is not unloaded, however long ago it became a candidate: the delay counts from its last use.
TEST_F(ModuleLifetime, DelayCountsFromTheLastRelease) {
    constexpr DWORD kDelay = 500;
    const auto pastDelay = [] { std::this_thread::sleep_for(std::chrono::milliseconds(kDelay + kDelay / 5)); };
    const fs::path file = folder_ / "used.so";
    const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, file);
    ASSERT_NE(m, nullptr);
    const ModuleDescriptor* d = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
    ASSERT_EQ(CoRegisterClass(kLocalClass, "ModuleWidget", [create = d->classes[0].create](REFIID riid, void** ppv) {
                  return create(riid, ppv);
              }),
              S_OK);
    EXPECT_EQ(CoFreeModule(m), S_OK);
    EXPECT_EQ(CoFreeUnusedModulesEx(kDelay), S_OK);  // a candidate from here
    pastDelay();
    {
        ComPtr<ITestWidget> w;
        EXPECT_EQ(CoCreateInstance(kLocalClass, w.put()), S_OK);
    }
    EXPECT_EQ(CoFreeUnusedModulesEx(kDelay), S_OK);
    EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded right after its last object was released";
    EXPECT_EQ(CoUnregisterClass(kLocalClass), S_OK);
    pastDelay();
    EXPECT_EQ(CoFreeUnusedModulesEx(kDelay), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file));
}

// Load entries, DllCanUnloadNow and unload entries that call the runtime about their own module: a load of
// its own file while it is being loaded or unloaded is refused with the reason (the outer load or unload
// goes on), a pass made inside them leaves the module alone, and the module is loaded, unloaded and loaded
// again with nothing left over, under an immediate unload and under a short delay.
TEST_F(ModuleLifetime, EntriesThatCallTheRuntimeAboutTheirOwnModule) {
    enum class Action { loadOwnFile, makeOwnObject, freeUnused, unloadIdle, loadFreeAnotherAndUnload };
    struct Case {
        TestModuleEntry where;
        Action what;
        fs::path self, other;
        bool done = false;
        HRESULT result = E_FAIL;
        std::string reason;
    };
    const auto act = [](TestModuleEntry where, const ModuleDescriptor& m, void* context) {
        Case& c = *static_cast<Case*>(context);
        if (where != c.where || c.done || ModuleFilePath(m) != c.self.string()) return;
        c.done = true;
        ClearErrorInfo();
        const LoadedModule* loaded = nullptr;
        ComPtr<ITestWidget> w;
        switch (c.what) {
            case Action::loadOwnFile:
                c.result = CoLoadModule(c.self.string(), &loaded);
                if (loaded) CoFreeModule(loaded);
                break;
            case Action::makeOwnObject: c.result = CoCreateInstance(CLSID_TestWidget, w.put()); break;
            case Action::freeUnused: c.result = CoFreeUnusedModules(); break;
            case Action::unloadIdle: c.result = CoFreeUnusedModulesEx(0); break;
            case Action::loadFreeAnotherAndUnload:
                c.result = CoLoadModule(c.other.string(), &loaded);
                if (loaded) CoFreeModule(loaded);
                if (SUCCEEDED(c.result)) c.result = CoFreeUnusedModulesEx(0);
                break;
        }
        c.reason = toUtf8(GetErrorInfo().description);
    };
    const struct {
        TestModuleEntry where;
        const char* name;
        const char* refusal;  // of a load of its own file
    } places[] = {
        {TestModuleEntry::load, "load entry", "it is being loaded"},
        {TestModuleEntry::canUnloadNow, "DllCanUnloadNow", nullptr},
        {TestModuleEntry::unload, "unload entry", "it is being unloaded"},
    };
    const struct {
        Action what;
        const char* name;
    } actions[] = {
        {Action::loadOwnFile, "loads its own file"},
        {Action::makeOwnObject, "makes an object of its own class"},
        {Action::freeUnused, "frees unused modules"},
        {Action::unloadIdle, "unloads idle modules at once"},
        {Action::loadFreeAnotherAndUnload, "loads and frees another, then unloads at once"},
    };
    constexpr DWORD kShort = 20;
    int n = 0;
    for (const DWORD delay : {DWORD{0}, kShort})
        for (const auto& place : places)
            for (const auto& action : actions) {
                SCOPED_TRACE(std::string(place.name) + " " + action.name + ", delay " + std::to_string(delay));
                Case c{place.where, action.what, folder_ / ("self" + std::to_string(n) + ".so"),
                       folder_ / ("other" + std::to_string(n) + ".so")};
                ++n;
                fs::copy_file(DD_TEST_MODULE_PATH, c.other);
                const auto before = platform::testing::moduleRecords();
                const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, c.self);
                ASSERT_NE(m, nullptr);
                ASSERT_EQ(m->registerServer(), S_OK);
                ASSERT_TRUE(freeAndUnload(m, c.self));
                {
                    const ModuleHook hook(act, &c);
                    m = loadModule(c.self);
                    if (m) {
                        EXPECT_TRUE(makeWidget(*m));
                        EXPECT_EQ(CoFreeModule(m), S_OK);
                    }
                    for (int pass = 0; pass < 10 && ddtest::inProcess(c.self); ++pass) {
                        if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(3 * delay));
                        EXPECT_EQ(CoFreeUnusedModulesEx(delay), S_OK);
                    }
                    EXPECT_FALSE(ddtest::inProcess(c.self)) << "never unloaded";
                }
                EXPECT_TRUE(c.done);
                const bool refused = place.refusal && (action.what == Action::loadOwnFile || action.what == Action::makeOwnObject);
                EXPECT_EQ(c.result, refused ? CO_E_DLLNOTFOUND : S_OK) << c.reason;
                if (refused) {
                    EXPECT_EQ(c.reason, place.refusal);
                }
                EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
                EXPECT_FALSE(ddtest::inProcess(c.other));
                const auto after = platform::testing::moduleRecords();
                EXPECT_EQ(after.modules, before.modules);
                EXPECT_EQ(after.descriptors, before.descriptors);
                EXPECT_EQ(after.lockCounts, before.lockCounts);

                // It loads and makes objects again, by path and through the store.
                m = loadModule(c.self);
                if (!m) continue;
                useTestModule(*m, folder_);
                ComPtr<ITestWidget> w;
                EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), S_OK);
                w.reset();
                EXPECT_TRUE(freeAndUnload(m, c.self));
            }
}

// Two threads load, use, free and unload the same file over and over, beside a third that keeps a module
// of its own loaded and asks for it: each works on its own reference, no thread's unload takes a module
// from under another, and nothing stays loaded when all are done.
using ModuleThreads = StoreTest;

TEST_F(ModuleThreads, TwoUsersOfOneFileBesideAThirdWithItsOwn) {
    const fs::path s = folder_ / "s.so", k = folder_ / "k.so";
    fs::copy_file(DD_TEST_MODULE_PATH, s);
    fs::copy_file(DD_TEST_MODULE_PATH, k);
    std::atomic<bool> done{false};
    const auto cycles = [&](int count) {
        for (int i = 0; i < count && !HasFailure(); ++i) {
            const LoadedModule* m = nullptr;
            ASSERT_EQ(CoLoadModule(s, &m), S_OK) << i;
            useTestModule(*m, folder_);
            ASSERT_EQ(CoFreeModule(m), S_OK) << i;
            ASSERT_EQ(CoFreeUnusedModulesEx(0), S_OK) << i;
        }
    };
    std::thread one(cycles, 3000), two(cycles, 3000);
    std::thread keeper([&] {
        const LoadedModule* m = nullptr;
        ASSERT_EQ(CoLoadModule(k, &m), S_OK);
        const ModuleDescriptor* d = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
        while (!done && !HasFailure()) {
            const ModuleDescriptor* again = nullptr;
            EXPECT_EQ(CoModuleDescriptor(*m, &again), S_OK);
            EXPECT_EQ(again, d);
            useTestModule(*m, folder_);
            const LoadedModule* same = nullptr;
            EXPECT_EQ(CoLoadModule(k, &same), S_OK);
            EXPECT_EQ(same, m);
            EXPECT_EQ(CoFreeModule(same), S_OK);
        }
        EXPECT_TRUE(freeAndUnload(m, k));
    });
    one.join();
    two.join();
    done = true;
    keeper.join();
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(s));
}

// Threads that each load the module, make an object, give the reference back and then release the object
// (its last release, the rest of which runs in the module's code), beside a thread that frees unused
// modules all along: the module is unloaded while they pause, never while a thread can still be inside it.
TEST_F(ModuleThreads, LastReleaseBesideUnloads) {
    const fs::path file = folder_ / "released.so";
    const LoadedModule* first = loadCopy(DD_TEST_MODULE_PATH, file);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->registerServer(), S_OK);
    ASSERT_EQ(CoFreeModule(first), S_OK);
    ddtest::releaseLastBesideUnloads(file, 1500, [&](bool throughTheStore) -> ComPtr<IUnknown> {
        ComPtr<ITestWidget> w;
        if (throughTheStore) {
            EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, w.put()), S_OK);
        } else if (const LoadedModule* m = loadModule(file)) {
            w = makeWidget(*m);
            EXPECT_EQ(CoFreeModule(m), S_OK);
        }
        LONG value = 0;
        if (w) {
            EXPECT_EQ(w->get_Value(&value), S_OK);
        }
        return w;
    });
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(file));
}

// A module's worker thread that asks for the module's services, or for a picture of services made before,
// while the module's unload entry stops it and waits for it (a common way to end a background thread): the
// services call no loader function and wait on nothing an unload holds, so the worker is answered and the
// unload goes on.
TEST_F(ModuleThreads, WorkerAskingForServicesJoinedByTheUnloadEntry) {
    struct Worker {
        const ModuleDescriptor* descriptor;
        IAppServices* made;  // services made before, or null for the worker to make its own
        HRESULT services = E_FAIL;
        std::vector<LONG> widths;
        std::string folder;
    };
    const auto ask = [](Worker& w) {
        ComPtr<IAppServices> own;
        IAppServices* s = w.made;
        if (!s) {
            w.services = GetAppServices(*w.descriptor, own.put());
            s = own.get();
        }
        if (!s) return;
        w.widths = iconWidths(s);
        Bstr path;
        if (s->get_Path(&path) == S_OK) w.folder = path.utf8();
    };
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "reads a picture of services made before" : "makes its services");
        const fs::path file = folder_ / (madeBefore ? "worker-reads.so" : "worker-makes.so");
        const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, file);
        ASSERT_NE(m, nullptr);
        const ModuleDescriptor* d = nullptr;
        ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
        ComPtr<IAppServices> before;
        if (madeBefore) {
            ASSERT_EQ(GetAppServices(*d, before.put()), S_OK);
        }
        Worker worker{d, before.get()};
        struct Joined {
            decltype(ask)* run;
            Worker* worker;
        } joined{&ask, &worker};
        auto onUnload = reinterpret_cast<TestModuleOnUnloadFn>(dlsym(m->handle, "TestModuleOnUnload"));
        ASSERT_NE(onUnload, nullptr);
        onUnload(
            [](void* context) {
                auto& j = *static_cast<Joined*>(context);
                std::thread([&j] { (*j.run)(*j.worker); }).join();
            },
            &joined);
        {
            const Deadline deadline(20, "an unload entry joining a worker that asks for its module's services");
            EXPECT_TRUE(freeAndUnload(m, file));
        }
        EXPECT_EQ(worker.services, madeBefore ? E_FAIL : S_OK);
        EXPECT_EQ(worker.widths, (std::vector<LONG>{32, 16}));
        EXPECT_EQ(worker.folder, folder_.string());
    }
}

// A module whose DllCanUnloadNow takes a lock of its own, and a thread that holds that lock while it loads
// another module: the pass asks DllCanUnloadNow with no lock of the runtime held, so neither waits for the
// other. In every round the two meet, the loader holding its lock and the pass inside DllCanUnloadNow, before
// each goes on to take what the other holds, and again once the pass had the lock.
TEST_F(ModuleThreads, DllCanUnloadNowTakingALockHeldWhileLoading) {
    constexpr int kRounds = 10;
    const fs::path a = folder_ / "locked.so", b = folder_ / "loaded.so";
    fs::copy_file(DD_TEST_MODULE_PATH, b);
    const LoadedModule* m = loadCopy(DD_TEST_MODULE_PATH, a);
    ASSERT_NE(m, nullptr);
    const ModuleDescriptor* d = nullptr;
    ASSERT_EQ(CoModuleDescriptor(*m, &d), S_OK);
    ModuleLock::lock(*d, true);  // it stays, and is asked once at every pass
    EXPECT_EQ(CoFreeModule(m), S_OK);
    struct Own {
        std::mutex lock;
        std::barrier<> met{2};
        std::string file;
    } own;
    own.file = a.string();
    {
        const Deadline deadline(5, "DllCanUnloadNow taking a lock that a thread holds while it loads");
        const ModuleHook hook(
            [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
                auto& o = *static_cast<Own*>(context);
                if (where == TestModuleEntry::canUnloadNow && ModuleFilePath(module) == o.file) {
                    o.met.arrive_and_wait();
                    {
                        const std::lock_guard held(o.lock);  // as a module's own lock would be
                    }
                    o.met.arrive_and_wait();
                }
            },
            &own);
        std::thread loader([&] {
            for (int i = 0; i < kRounds; ++i) {
                {
                    const std::lock_guard held(own.lock);
                    own.met.arrive_and_wait();
                    const LoadedModule* other = loadModule(b);
                    EXPECT_EQ(CoFreeModule(other), S_OK);
                }
                own.met.arrive_and_wait();  // the pass had the lock
            }
        });
        for (int i = 0; i < kRounds; ++i) EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        loader.join();
    }
    ModuleLock::lock(*d, false);
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(a));
    EXPECT_FALSE(ddtest::inProcess(b));
}

// A new object of the class that test modules put in the in-process class registry, checked when made.
HRESULT createInProcessWidget() {
    ComPtr<ITestWidget> w;
    const HRESULT hr = CoCreateInstance(CLSID_TestWidgetInProcess, w.put());
    LONG value = 0;
    if (w) {
        EXPECT_EQ(w->get_Value(&value), S_OK);
        EXPECT_EQ(value, 42);
    }
    return hr;
}

// A creation of that class on a thread that the caller joins (an entry of a test module), as a worker of the
// module would: its result and the error info it left.
struct MadeOnAJoinedThread {
    HRESULT made = E_FAIL;
    ErrorInfo info;
    void make() {
        std::thread([this] {
            made = createInProcessWidget();
            info = GetErrorInfo();
        }).join();
    }
};

// A creation of that class that waits inside the create function of the module at `file` until a pass has
// run beside it (the module has no reference of a load): the module stays mapped, and the object is made.
void expectHeldUnderAPass(const fs::path& file) {
    struct Step {
        std::mutex mutex;
        std::condition_variable changed;
        bool inside = false, passed = false, over = false;
        std::string file;
    } step;
    step.file = file.string();
    const ModuleHook hook(
        [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
            auto& s = *static_cast<Step*>(context);
            if (where != TestModuleEntry::create || ModuleFilePath(module) != s.file) return;
            std::unique_lock lock(s.mutex);
            s.inside = true;
            s.changed.notify_all();
            s.changed.wait(lock, [&] { return s.passed; });
        },
        &step);
    const Deadline deadline(20, "a creation under way beside a pass");
    HRESULT made = E_FAIL;
    std::thread creator([&] {
        made = createInProcessWidget();
        std::lock_guard lock(step.mutex);
        step.over = true;
        step.changed.notify_all();
    });
    {
        std::unique_lock lock(step.mutex);
        step.changed.wait(lock, [&] { return step.inside || step.over; });
    }
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_TRUE(ddtest::inProcess(file)) << "unloaded under a creation";
    {
        std::lock_guard lock(step.mutex);
        step.passed = true;
    }
    step.changed.notify_all();
    creator.join();
    EXPECT_EQ(made, S_OK);
}

// A creation of that class on a thread that the unload entry of `module` (the file's last reference) joins,
// while a pass unloads it: refused at once with the reason `why`, without waiting on the loader.
void expectRefusedWhileUnloading(const LoadedModule* module, const fs::path& file, const char* why) {
    MadeOnAJoinedThread joined;
    auto onUnload = reinterpret_cast<TestModuleOnUnloadFn>(dlsym(module->handle, "TestModuleOnUnload"));
    ASSERT_NE(onUnload, nullptr);
    onUnload(
        [](void* context) { static_cast<MadeOnAJoinedThread*>(context)->make(); }, &joined);
    {
        const Deadline deadline(20, "an unload entry joining a thread that makes the class");
        EXPECT_TRUE(freeAndUnload(module, file));
    }
    EXPECT_EQ(joined.made, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(joined.info.number, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(toUtf8(joined.info.description), why);
}

// A class that a module's code put in the in-process class registry (at its load entry, by a later call, or
// from a thread it started), or that a library the module needs put there while the module loaded, is made
// while its module is held, as a load holds it: a pass meanwhile leaves the module alone. Once a pass has
// taken the module, a creation of its class is refused at once with the reason, without waiting on the loader
// (here a thread that the unload entry waits for, as for a worker of its own that makes its class).
TEST_F(ModuleThreads, CreationThroughTheClassRegistryHoldsItsModule) {
    enum class Registered { atItsLoadEntry, byALaterCall, fromItsOwnThread, byItsHelperAtItsLoad };
    for (const Registered registered : {Registered::atItsLoadEntry, Registered::byALaterCall,
                                        Registered::fromItsOwnThread, Registered::byItsHelperAtItsLoad}) {
        SCOPED_TRACE("a creation under way beside a pass, registered " +
                     std::to_string(static_cast<int>(registered)));
        const fs::path file = folder_ / ("creating" + std::to_string(static_cast<int>(registered)) + ".so");
        const bool atLoad = registered == Registered::atItsLoadEntry;
        const bool byHelper = registered == Registered::byItsHelperAtItsLoad;
        const LoadedModule* m = loadCopy(atLoad     ? DD_REGISTERING_TEST_MODULE_PATH
                                         : byHelper ? DD_HELPED_TEST_MODULE_PATH
                                                    : DD_TEST_MODULE_PATH,
                                         file);
        ASSERT_NE(m, nullptr);
        if (!atLoad && !byHelper) {
            auto registerClass =
                reinterpret_cast<TestModuleRegisterClassFn>(dlsym(m->handle, "TestModuleRegisterClass"));
            ASSERT_NE(registerClass, nullptr);
            ASSERT_EQ(registerClass(registered == Registered::fromItsOwnThread), S_OK);
        }
        EXPECT_EQ(CoFreeModule(m), S_OK);
        expectHeldUnderAPass(file);
        EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
        EXPECT_FALSE(ddtest::inProcess(file));
        EXPECT_EQ(createInProcessWidget(), CLASS_E_CLASSNOTAVAILABLE);  // gone with its module
    }
    {
        SCOPED_TRACE("a creation once a pass took the module");
        const fs::path file = folder_ / "taken.so";
        const LoadedModule* m = loadCopy(DD_REGISTERING_TEST_MODULE_PATH, file);
        ASSERT_NE(m, nullptr);
        expectRefusedWhileUnloading(m, file, "its module is not loaded");
    }
}

// A class goes with the library that holds its create function's code, not with the module whose load ran when it was
// registered: the host's own class (of the program, or of a library it holds), registered by host code that a module's
// load entry calls; the class of a helper that two modules need (directly, or through another library), registered at
// the helper's load entry within the first one's load; the class of a module that the first module links (mapped within
// its load), registered at its own load entry and then loaded by the runtime too; the class of a helper that leaves it
// registered when it goes, registered at its load entry or after the first load. While that first load is under way,
// the host's class is made (its library was mapped before the load) and the others are refused (a failed load would
// unmap their libraries). Once the first module is unloaded, the class is still made. Where live modules hold the code
// (the second module: one that needs the helper, or the linked module itself), a creation holds them, so that a pass
// meanwhile leaves the code mapped; while the last of them is being unloaded, a creation is refused at once with the
// reason. A class left registered is refused, with the reason, from the moment the pass has unmapped its library: from
// the DllCanUnloadNow of a module that the same pass asks next (on its thread and on another), and after the pass.
TEST_F(ModuleThreads, ClassGoesWithTheLibraryThatHoldsItsCode) {
    struct HostWidget final : RefCounted<HostWidget, ITestWidget> {
        HRESULT get_Value(LONG* value) override {
            if (!value) return E_POINTER;
            *value = 42;
            return S_OK;
        }
    };
    enum class Host { none, program, library };  // the host's code that registers at the first load entry
    const struct {
        const char* name;
        const char* first;   // copied, loaded first and unloaded first
        const char* second;  // loaded next (a copy when `copied`) and holding the class's code, or null
        bool copied;
        Host registers;
        bool later;   // its helper registers the class when asked, once the first load is over
        bool leaves;  // its helper leaves the class registered when it goes
    } cases[] = {
        {"the host program's, registered from a module's load entry", DD_TEST_MODULE_PATH, nullptr, false,
         Host::program, false, false},
        {"a host library's, registered from a module's load entry", DD_TEST_MODULE_PATH, nullptr, false,
         Host::library, false, false},
        {"a helper's that two modules need", DD_HELPED_TEST_MODULE_PATH, DD_HELPED_TEST_MODULE_PATH, true, Host::none,
         false, false},
        {"a helper's that two modules need through another library", DD_THROUGH_HELPED_TEST_MODULE_PATH,
         DD_THROUGH_HELPED_TEST_MODULE_PATH, true, Host::none, false, false},
        {"a module's that the first module links", DD_NEEDING_TEST_MODULE_PATH, DD_NEEDED_TEST_MODULE_PATH, false,
         Host::none, false, false},
        {"a library's that leaves it registered, registered at its load entry", DD_LEAVING_HELPED_TEST_MODULE_PATH,
         DD_LEAVING_HELPED_TEST_MODULE_PATH, true, Host::none, false, true},
        {"a library's that leaves it registered, registered after the load", DD_LEAVING_LATER_HELPED_TEST_MODULE_PATH,
         DD_LEAVING_LATER_HELPED_TEST_MODULE_PATH, true, Host::none, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(n++);
        const fs::path first = folder_ / ("first" + tag + ".so");
        const fs::path second = c.copied ? folder_ / ("second" + tag + ".so") : fs::path(c.second ? c.second : "");
        // At the first module's load entry, the host's row registers its class; then a thread that the entry
        // joins makes the class: a library that the load maps may go with it if it fails, the program not.
        struct Loading : MadeOnAJoinedThread {
            Host registers = Host::none;
        } loading;
        loading.registers = c.registers;
        const LoadedModule* m = nullptr;
        {
            const ModuleHook atLoad(
                [](TestModuleEntry where, const ModuleDescriptor&, void* context) {
                    auto& l = *static_cast<Loading*>(context);
                    if (where != TestModuleEntry::load) return;
                    const auto make = [](REFIID riid, void** ppv) {
                        auto* w = new HostWidget;
                        w->AddRef();
                        const HRESULT hr = w->QueryInterface(riid, ppv);
                        w->Release();
                        return hr;
                    };
                    if (l.registers == Host::program) CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", make);
                    if (l.registers == Host::library) registerThroughHooks(make);
                    l.make();
                },
                &loading);
            const Deadline deadline(20, "a load entry joining a thread that makes the class");
            m = loadCopy(c.first, first);
        }
        ASSERT_NE(m, nullptr);
        if (!c.second) {
            EXPECT_EQ(loading.made, S_OK);
        } else {
            EXPECT_EQ(loading.made, CLASS_E_CLASSNOTAVAILABLE);
            if (!c.later) {
                EXPECT_EQ(toUtf8(loading.info.description), "its library may go with a load under way");
            }
        }
        if (c.later) {
            auto registerClass =
                reinterpret_cast<TestHelperRegisterClassFn>(dlsym(m->handle, "testHelperRegisterClass"));
            ASSERT_NE(registerClass, nullptr);
            ASSERT_EQ(registerClass(), S_OK);
        }
        EXPECT_EQ(createInProcessWidget(), S_OK);
        const LoadedModule* holder = c.second ? (c.copied ? loadCopy(c.second, second) : loadModule(second)) : nullptr;
        ASSERT_EQ(holder != nullptr, c.second != nullptr);
        EXPECT_TRUE(freeAndUnload(m, first));
        if (holder) {
            EXPECT_EQ(CoFreeModule(holder), S_OK);
        }
        EXPECT_EQ(createInProcessWidget(), S_OK) << toUtf8(GetErrorInfo().description);
        if (!c.second) {
            EXPECT_EQ(CoUnregisterClass(CLSID_TestWidgetInProcess), S_OK);
            continue;
        }

        expectHeldUnderAPass(second);
        holder = loadModule(second);
        ASSERT_NE(holder, nullptr);
        // Where the class is left registered, a module whose DllCanUnloadNow makes it: a copy of the test module
        // that the pass asks after the holder (a pass takes modules in the order of their files' device and inode).
        struct Asked : MadeOnAJoinedThread {
            std::string file;
            fs::path holder;
            bool holderMapped = true;
            HRESULT madeHere = E_FAIL;
            ErrorInfo infoHere;
        } asked;
        asked.holder = second;
        if (c.leaves) {
            const LoadedModule* asking = nullptr;
            for (int i = 0; !asking && i < 100; ++i) {
                const fs::path file = folder_ / ("asking" + tag + "-" + std::to_string(i) + ".so");
                fs::copy_file(DD_TEST_MODULE_PATH, file);
                const struct stat at = fileStat(file), after = fileStat(second);
                if (std::pair(at.st_dev, at.st_ino) > std::pair(after.st_dev, after.st_ino)) {
                    asked.file = file.string();
                    asking = loadModule(file);
                }
            }
            ASSERT_NE(asking, nullptr);
            EXPECT_EQ(CoFreeModule(asking), S_OK);
        }
        {
            const ModuleHook askedAfter(
                [](TestModuleEntry where, const ModuleDescriptor& module, void* context) {
                    auto& a = *static_cast<Asked*>(context);
                    if (where != TestModuleEntry::canUnloadNow || ModuleFilePath(module) != a.file) return;
                    a.holderMapped = ddtest::inProcess(a.holder);
                    ClearErrorInfo();
                    a.madeHere = createInProcessWidget();
                    a.infoHere = GetErrorInfo();
                    a.make();
                },
                &asked);
            expectRefusedWhileUnloading(holder, second, "its library may go with a module being unloaded");
        }
        ClearErrorInfo();
        EXPECT_EQ(createInProcessWidget(), CLASS_E_CLASSNOTAVAILABLE);  // gone with its library
        if (!c.leaves) continue;
        EXPECT_EQ(toUtf8(GetErrorInfo().description), "its library was unmapped");
        EXPECT_FALSE(ddtest::inProcess(asked.file));
        EXPECT_FALSE(asked.holderMapped) << "asked before the pass took the holder";
        EXPECT_EQ(asked.madeHere, CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(toUtf8(asked.infoHere.description), "its library was unmapped");
        EXPECT_EQ(asked.made, CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(toUtf8(asked.info.description), "its library was unmapped");
    }
}

// A library of the host's own (no module needs it) whose load entry registers a class, opened by a thread of the
// host while the runtime loads a module: the host's dlopen waits for the loader's lock, which the load holds, and
// lands while the load goes on. The class is made at the library's load entry and as its dlopen returns: the load
// did not map it. A refusal, if any, names the load under way: only in the instant as the load's own dlopen
// returns can the runtime not tell the host's library from the load's. (The module's load entry starts the host's
// thread and waits until it calls dlopen, so that its dlopen lands once the load's own has returned; the library's
// load entry holds the loader's lock, which the load waits for before it is over.)
TEST_F(ModuleThreads, HostsOwnLibraryOpenedBesideALoadIsMadeAtOnce) {
    struct Beside {
        std::string module, library;
        std::thread host;
        std::atomic<bool> opening{false}, loaded{false};
        HRESULT atEntry = E_FAIL, atOnce = E_FAIL;
        bool duringTheLoad = false;
        std::string wrong;
    } b;
    const fs::path module = folder_ / "loaded.so", library = folder_ / "host.so";
    fs::copy_file(DD_TEST_MODULE_PATH, module);
    fs::copy_file(DD_REGISTERING_TEST_MODULE_PATH, library);  // a file the runtime never loads here
    b.module = module.string();
    b.library = library.string();
    const Deadline deadline(20, "a library of the host's opened beside a load");
    const ModuleHook hook(
        [](TestModuleEntry where, const ModuleDescriptor& m, void* context) {
            auto& b = *static_cast<Beside*>(context);
            if (where != TestModuleEntry::load) return;
            const std::string file = ModuleFilePath(m);
            if (file == b.module) {
                b.host = std::thread([&b] {
                    b.opening = true;
                    void* opened = dlopen(b.library.c_str(), RTLD_NOW | RTLD_LOCAL);
                    b.atOnce = createInProcessWidget();
                    if (opened) dlclose(opened);
                });
                while (!b.opening) std::this_thread::yield();
                return;
            }
            if (file != b.library) return;
            // Refused at most in the instant as the load's dlopen returns, with the reason: asked again then (the
            // load cannot be over while this entry holds the loader's lock).
            for (;;) {
                ClearErrorInfo();
                b.atEntry = createInProcessWidget();
                if (b.atEntry == S_OK || b.loaded) break;
                if (const std::string why = toUtf8(GetErrorInfo().description);
                    why != "its library may go with a load under way") {
                    b.wrong += why + "\n";
                    break;
                }
                std::this_thread::yield();
            }
            b.duringTheLoad = !b.loaded;
        },
        &b);
    int duringTheLoad = 0;
    for (int round = 0; round < 50 && duringTheLoad < 5 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        b.opening = b.loaded = false;
        b.atEntry = b.atOnce = E_FAIL;
        const LoadedModule* m = loadModule(module);
        b.loaded = true;
        if (b.host.joinable()) b.host.join();
        EXPECT_EQ(b.atEntry, S_OK);
        EXPECT_EQ(b.atOnce, S_OK);
        duringTheLoad += b.duringTheLoad;
        if (m) {
            EXPECT_TRUE(freeAndUnload(m, module));
        }
        EXPECT_FALSE(ddtest::inProcess(library));
    }
    EXPECT_EQ(b.wrong, "");
    EXPECT_GT(duringTheLoad, 0) << "the host's library never landed while the load was under way";
}

// A file that is no module is refused before the loader maps it, with the reason: a library that exports no
// DllGetClassObject (here one whose load entry starts a thread that runs on in its code; also where the SysV
// hash table beside its GNU one, which the loader reads, is damaged), one whose dynamic symbols cannot be read,
// and a module that takes its DllGetClassObject only from a library it needs. None of its code runs and nothing
// of it stays, so the module put at its path later (renamed over it, or a folder link switched to its folder)
// loads. With /proc and without.
TEST_F(ModuleThreads, FileThatIsNoModuleNeverRunsAndTheModuleLaterAtItsPathLoads) {
    const fs::path folder = folder_;
    const std::string threaded = StoreTest::readFile(DD_THREADED_LIBRARY_PATH);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"no DllGetClassObject", threaded, "it exports no DllGetClassObject"},
        {"no DllGetClassObject, its SysV hash table damaged", withDynamicEntry(threaded, DT_HASH, kNowhere),
         "it exports no DllGetClassObject"},
        {"dynamic symbols that cannot be read", withDynamicEntry(threaded, DT_SYMENT, 25), kUnreadableSymbols},
        {"DllGetClassObject only in a library it needs", StoreTest::readFile(DD_BORROWING_TEST_MODULE_PATH),
         "it exports no DllGetClassObject"},
    };
    const auto body = [&folder, &cases] {
        std::string wrong;
        std::atomic<int> entries{0};  // load entries run
        const ModuleHook hook(
            [](TestModuleEntry where, const ModuleDescriptor&, void* context) {
                if (where == TestModuleEntry::load) ++*static_cast<std::atomic<int>*>(context);
            },
            &entries);
        int n = 0;
        for (const auto& c : cases)
            for (const bool link : {false, true}) {
                const std::string what =
                    std::string(c.name) + (link ? ", a folder link switched: " : ", renamed over: ");
                const fs::path base = folder / (std::to_string(getpid()) + "-" + std::to_string(n++));
                fs::path named = base / "m.so";
                fs::create_directories(base / "v1");
                fs::create_directories(base / "v2");
                if (link) {
                    writeFile(base / "v1" / "m.so", c.bytes);
                    fs::copy_file(DD_TEST_MODULE_PATH, base / "v2" / "m.so");
                    fs::create_directory_symlink("v1", base / "current");
                    named = base / "current" / "m.so";
                } else {
                    writeFile(named, c.bytes);
                }
                entries = 0;
                for (int load = 1; load <= 2; ++load) {
                    const LoadedModule* m = nullptr;
                    ClearErrorInfo();
                    const HRESULT hr = CoLoadModule(named.string(), &m);
                    const std::string said = toUtf8(GetErrorInfo().description);
                    if (hr != CO_E_ERRORINDLL || said != c.reason)
                        wrong += what + "load " + std::to_string(load) + ": " + said + "\n";
                    if (m) CoFreeModule(m);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a thread of it would run
                }
                if (entries != 0) wrong += what + "its load entry ran\n";
                if (ddtest::inProcess(named)) wrong += what + "mapped\n";
                if (link) {
                    fs::remove(base / "current");
                    fs::create_directory_symlink("v2", base / "current");
                } else {
                    fs::copy_file(DD_TEST_MODULE_PATH, base / "next.so");
                    fs::rename(base / "next.so", named);
                }
                const LoadedModule* m = nullptr;
                if (CoLoadModule(named.string(), &m) != S_OK) {
                    wrong += what + "the module refused: " + toUtf8(GetErrorInfo().description) + "\n";
                    continue;
                }
                if (!givesAClassObjectThenGoes(m)) wrong += what + "the module gives no class object\n";
            }
        return wrong;
    };
    const auto withProc = ddtest::inChild(body, ddtest::Proc::mounted, 20);
    ASSERT_TRUE(withProc);
    EXPECT_EQ(*withProc, "") << "with /proc";
    const auto withoutProc = ddtest::inChild(body, ddtest::Proc::unmounted, 20);
    if (!withoutProc) GTEST_SKIP() << "no mount namespace without /proc can be made here";
    EXPECT_EQ(*withoutProc, "") << "without /proc";
}

// ---------------------------------------------------------------------------------------------
// Application services and pictures
// ---------------------------------------------------------------------------------------------
TEST_F(ModuleTest, ServicesGiveTheModuleFolder) {
    ComPtr<IAppServices> s;
    ASSERT_EQ(GetAppServices(*descriptor, s.put()), S_OK);
    Bstr path;
    ASSERT_EQ(s->get_Path(&path), S_OK);
    EXPECT_EQ(path.utf8(), fs::path(DD_TEST_MODULE_PATH).parent_path().string());
    EXPECT_NE(path.view().back(), u'/');
    EXPECT_EQ(s->get_Path(nullptr), E_POINTER);

    // One object per thread, another on another thread.
    ComPtr<IAppServices> again;
    ASSERT_EQ(GetAppServices(*descriptor, again.put()), S_OK);
    EXPECT_EQ(again.get(), s.get());
    IAppServices* other = nullptr;
    std::thread([&] {
        ComPtr<IAppServices> t;
        EXPECT_EQ(GetAppServices(*descriptor, t.put()), S_OK);
        other = t.get();
        EXPECT_NE(other, s.get());
    }).join();
}

// A copy of the runtime library loaded while the system has no thread key left, for a child process: every key
// is taken from the process until given back.
class RuntimeWithoutThreadKeys {
public:
    explicit RuntimeWithoutThreadKeys(const fs::path& folder) {
        Dl_info info{};
        const fs::path copy = folder / "runtime-copy.so";
        if (!dladdr(reinterpret_cast<void*>(&SysAllocString), &info) || !fs::copy_file(info.dli_fname, copy)) return;
        for (pthread_key_t k{}; pthread_key_create(&k, nullptr) == 0;) taken_.push_back(k);
        runtime_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    RuntimeWithoutThreadKeys(const RuntimeWithoutThreadKeys&) = delete;
    RuntimeWithoutThreadKeys& operator=(const RuntimeWithoutThreadKeys&) = delete;
    ~RuntimeWithoutThreadKeys() { giveKeysBack(); }

    // The copy's function of the runtime's `own` (found by its name), or null.
    template <class Fn>
    Fn* copyOf(Fn* own) const {
        Dl_info info{};
        if (!runtime_ || !dladdr(reinterpret_cast<void*>(own), &info) || !info.dli_sname) return nullptr;
        return reinterpret_cast<Fn*>(dlsym(runtime_, info.dli_sname));
    }
    void giveKeysBack() {
        for (pthread_key_t k : taken_) pthread_key_delete(k);
        taken_.clear();
    }

private:
    std::vector<pthread_key_t> taken_;
    void* runtime_ = nullptr;
};

// Runs `body` with such a copy of the runtime in a child process; what it found wrong.
std::string withoutThreadKeys(const fs::path& folder,
                              const std::function<std::string(RuntimeWithoutThreadKeys&)>& body) {
    const auto found = ddtest::inChild(
        [&] {
            RuntimeWithoutThreadKeys runtime(folder);
            return body(runtime);
        },
        ddtest::Proc::mounted);
    return found ? *found : "no child";
}

// A runtime that finds no thread key left makes services for each call and keeps none; once the system has a
// key for it again, it keeps them (the module announces itself to the copy of the runtime, which would keep
// its services at once with a key).
TEST_F(ModuleTest, ServicesWithoutAThreadKeyAreMadeForEachCall) {
    EXPECT_EQ(withoutThreadKeys(folder_, [this](RuntimeWithoutThreadKeys& runtime) {
        const auto announce = runtime.copyOf(&ModuleLoaded);
        const auto get = runtime.copyOf(&GetAppServices);
        const auto unannounce = runtime.copyOf(&ModuleUnloaded);
        if (!announce || !get || !unannounce) return std::string("the copy of the runtime cannot be used");
        announce(*descriptor);
        std::string wrong;
        // Whether two calls give one services object, and that it works.
        const auto twoCalls = [&](const char* when) {
            ComPtr<IAppServices> first, second;
            if (get(*descriptor, first.put()) != S_OK || get(*descriptor, second.put()) != S_OK || !first ||
                !second) {
                wrong += std::string("no services ") + when + "\n";
                return false;
            }
            if (iconWidths(first.get()) != std::vector<LONG>{32, 16} ||
                iconWidths(second.get()) != std::vector<LONG>{32, 16})
                wrong += std::string("services that do not work ") + when + "\n";
            return first.get() == second.get();
        };
        if (twoCalls("without a thread key")) wrong += "services kept without a thread key\n";
        runtime.giveKeysBack();
        if (!twoCalls("once a key is free")) wrong += "services made for each call once a key is free\n";
        unannounce(*descriptor);
        return wrong;
    }), "");
}

TEST_F(ModuleTest, PathFailsWhenTheFileIsUnknown) {
    ModuleDescriptor heap = *descriptor;
    auto local = std::make_unique<int>(0);
    heap.anchor = local.get();  // heap memory belongs to no file
    ComPtr<IAppServices> s;
    ASSERT_EQ(platform::testing::createDefaultAppServices(heap, s.put()), S_OK);
    Bstr path;
    EXPECT_EQ(s->get_Path(&path), E_FAIL);
    EXPECT_TRUE(path.isNull());
}

TEST_F(ModuleTest, LoadResPictureMakesANewIconPerCall) {
    ComPtr<IAppServices> s;
    ASSERT_EQ(GetAppServices(*descriptor, s.put()), S_OK);
    Variant id = Variant::i2(kTestIconGroup);
    ComPtr<IPictureDisp> a, b;
    ASSERT_EQ(s->LoadResPicture(id.get(), PICTYPE_ICON, a.put()), S_OK);
    Variant id4 = Variant::i4(kTestIconGroup);
    ASSERT_EQ(s->LoadResPicture(id4.get(), PICTYPE_ICON, b.put()), S_OK);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());

    SHORT type = 0;
    ASSERT_EQ(a->get_Type(&type), S_OK);
    EXPECT_EQ(type, PICTYPE_ICON);
    LONG count = 0, width = 0, height = 0;
    ASSERT_EQ(a->get_ImageCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(a->GetImageSize(0, &width, &height), S_OK);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    ASSERT_EQ(a->GetImageSize(1, &width, &height), S_OK);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(a->GetImageSize(2, &width, &height), DISP_E_BADINDEX);
    EXPECT_EQ(a->GetImageSize(-1, &width, &height), DISP_E_BADINDEX);
    ComPtr<IDispatch> d;
    EXPECT_EQ(a.as(d), S_OK);
    EXPECT_EQ(b->GetTypeInfoCount(nullptr), E_NOTIMPL);
}

TEST_F(ModuleTest, LoadResPictureFailures) {
    ComPtr<IAppServices> s;
    ASSERT_EQ(GetAppServices(*descriptor, s.put()), S_OK);
    Variant missing = Variant::i2(101), good = Variant::i2(kTestIconGroup), text = Variant::str(u"100");
    ComPtr<IPictureDisp> p;
    EXPECT_EQ(s->LoadResPicture(missing.get(), PICTYPE_ICON, p.put()), E_INVALIDARG);
    EXPECT_FALSE(p);
    EXPECT_EQ(s->LoadResPicture(good.get(), 0, p.put()), E_INVALIDARG);
    EXPECT_EQ(s->LoadResPicture(good.get(), 2, p.put()), E_INVALIDARG);
    EXPECT_EQ(s->LoadResPicture(text.get(), PICTYPE_ICON, p.put()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(s->LoadResPicture(nullptr, PICTYPE_ICON, p.put()), E_POINTER);
    EXPECT_EQ(s->LoadResPicture(good.get(), PICTYPE_ICON, nullptr), E_POINTER);
    EXPECT_FALSE(p);
}

TEST_F(ModuleTest, BrokenIconGroupFails) {
    const IconGroupData tooMany{5, {}};
    const IconGroupData noPixels{1, {{7, 32, 32, 32}}};
    const std::uint32_t fewPixels[8] = {};
    const IconGroupData shortPixels{1, {{8, 32, 32, 32}}};
    const ResourceEntry resources[] = {
        {"ICONGROUP", 1, 0, &tooMany, sizeof tooMany},
        {"ICONGROUP", 2, 0, &noPixels, sizeof noPixels},
        {"ICONGROUP", 3, 0, &shortPixels, sizeof shortPixels},
        {"ICON", 8, 0, fewPixels, sizeof fewPixels},
        {"ICONGROUP", 4, 0, &tooMany, 4},  // cut short
    };
    ModuleDescriptor broken = *descriptor;
    broken.resources = resources;
    broken.resourceCount = std::size(resources);
    ComPtr<IAppServices> s;
    ASSERT_EQ(platform::testing::createDefaultAppServices(broken, s.put()), S_OK);
    for (SHORT id = 1; id <= 4; ++id) {
        Variant v = Variant::i2(id);
        ComPtr<IPictureDisp> p;
        EXPECT_EQ(s->LoadResPicture(v.get(), PICTYPE_ICON, p.put()), E_FAIL) << id;
        EXPECT_FALSE(p);
    }
}

TEST_F(ModuleTest, TestingFactoryDecidesOnFreshThreads) {
    ComPtr<IAppServices> mine;
    ASSERT_EQ(GetAppServices(*descriptor, mine.put()), S_OK);
    int calls = 0;
    platform::testing::setAppServicesFactory([&](const ModuleDescriptor&, IAppServices**) {
        ++calls;
        return E_ACCESSDENIED;
    });
    // This thread keeps the services it has.
    ComPtr<IAppServices> same;
    ASSERT_EQ(GetAppServices(*descriptor, same.put()), S_OK);
    EXPECT_EQ(same.get(), mine.get());
    EXPECT_EQ(calls, 0);

    std::thread([&] {
        IAppServices* s = reinterpret_cast<IAppServices*>(1);
        EXPECT_EQ(GetAppServices(*descriptor, &s), E_ACCESSDENIED);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(GetAppServices(*descriptor, &s), E_ACCESSDENIED);  // a failure is not kept
        EXPECT_EQ(s, nullptr);
    }).join();
    EXPECT_EQ(calls, 2);

    // A factory that wraps the default one is asked once per thread.
    calls = 0;
    platform::testing::setAppServicesFactory([&](const ModuleDescriptor& m, IAppServices** out) {
        ++calls;
        return platform::testing::createDefaultAppServices(m, out);
    });
    std::thread([&] {
        ComPtr<IAppServices> a, b;
        EXPECT_EQ(GetAppServices(*descriptor, a.put()), S_OK);
        EXPECT_EQ(GetAppServices(*descriptor, b.put()), S_OK);
        EXPECT_EQ(a.get(), b.get());
    }).join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetAppServices(*descriptor, nullptr), E_POINTER);
}

// ---------------------------------------------------------------------------------------------
// Error info
// ---------------------------------------------------------------------------------------------
TEST(ErrorInfoTest, OneSlotPerThread) {
    ClearErrorInfo();
    EXPECT_EQ(GetErrorInfo().number, S_OK);
    SetErrorInfo(DISP_E_TYPEMISMATCH, u"LShift", u"Wrong data type \u00b0");
    ErrorInfo e = GetErrorInfo();
    EXPECT_EQ(e.number, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(e.source, u"LShift");
    EXPECT_EQ(e.description, u"Wrong data type \u00b0");

    std::thread([] {
        EXPECT_EQ(GetErrorInfo().number, S_OK);
        EXPECT_TRUE(GetErrorInfo().source.empty());
        SetErrorInfo(E_FAIL, u"other", u"");
        EXPECT_EQ(GetErrorInfo().number, E_FAIL);
    }).join();
    EXPECT_EQ(GetErrorInfo().number, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(GetErrorInfo().source, u"LShift");

    SetErrorInfo(E_INVALIDARG, u"", u"second");  // the last raised error replaces the one before
    EXPECT_EQ(GetErrorInfo().number, E_INVALIDARG);
    EXPECT_TRUE(GetErrorInfo().source.empty());
    ClearErrorInfo();
    e = GetErrorInfo();
    EXPECT_EQ(e.number, S_OK);
    EXPECT_TRUE(e.source.empty());
    EXPECT_TRUE(e.description.empty());
}


// With no thread key left, error info keeps its texts (the reason cut to 512 code units, at a whole character),
// one for each thread.
using ErrorInfoWithoutAThreadKey = StoreTest;

TEST_F(ErrorInfoWithoutAThreadKey, KeepsTheReasonOfEachThread) {
    EXPECT_EQ(withoutThreadKeys(folder_, [](RuntimeWithoutThreadKeys& runtime) {
        const auto set = runtime.copyOf(&SetErrorInfo);
        const auto get = runtime.copyOf(&GetErrorInfo);
        const auto clear = runtime.copyOf(&ClearErrorInfo);
        if (!set || !get || !clear) return std::string("the copy of the runtime cannot be used");
        std::string wrong;
        const auto expect = [&](HRESULT number, std::u16string_view source, std::u16string_view description,
                                const char* what) {
            const ErrorInfo info = get();
            if (info.number != number || info.source != source || info.description != description)
                wrong += std::string(what) + ": \"" + toUtf8(info.source) + "\", \"" +
                         toUtf8(info.description) + "\"\n";
        };
        set(CO_E_DLLNOTFOUND, u"CoLoadModule", u"No such file or directory");
        expect(CO_E_DLLNOTFOUND, u"CoLoadModule", u"No such file or directory", "kept");
        std::thread([&] {
            expect(S_OK, u"", u"", "another thread");
            set(E_FAIL, u"Other", u"its own");
            expect(E_FAIL, u"Other", u"its own", "another thread's own");
        }).join();
        expect(CO_E_DLLNOTFOUND, u"CoLoadModule", u"No such file or directory", "kept beside another thread's");
        set(E_FAIL, u"Long", std::u16string(600, u'x'));
        expect(E_FAIL, u"Long", std::u16string(512, u'x'), "a long reason");
        // A character of two code units that the room would split is left out whole.
        set(E_FAIL, std::u16string(63, u's') + u"\U0001F600", std::u16string(511, u'x') + u"\U0001F600");
        expect(E_FAIL, std::u16string(63, u's'), std::u16string(511, u'x'), "a reason cut inside a character");
        set(E_FAIL, u"Pair", std::u16string(510, u'x') + u"\U0001F600\U0001F600");
        expect(E_FAIL, u"Pair", std::u16string(510, u'x') + u"\U0001F600", "a reason cut after a character");
        clear();
        expect(S_OK, u"", u"", "cleared");
        return wrong;
    }), "");
}
}  // namespace
