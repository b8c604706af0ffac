// Registration store: its size limit on writing, and the lock its writers take.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/platform/store_fixture.h"

using platform_test::becomeUser;
using platform_test::classLine;
using platform_test::exitStatus;
using platform_test::startChild;
using platform_test::StoreTest;
namespace fs = std::filesystem;

namespace {

constexpr CLSID kFirst = makeGuid("5a1e0c3d-1b2a-4c3d-9e8f-0a1b2c3d4e5f");
constexpr CLSID kSecond = makeGuid("5a1e0c3d-1b2a-4c3d-9e8f-0a1b2c3d4e60");
constexpr std::size_t kLimit = 1 << 20;

// An entry whose module path is `length` bytes long.
RegisteredClass entryWithPath(const CLSID& id, std::size_t length, const char* name = "C") {
    return {id, name, "/" + std::string(length - 1, 'p'), "Apartment", "L"};
}
// The length of the store line that holds an entry.
std::size_t lineLength(const RegisteredClass& e) {
    return guidToString(e.clsid).size() + e.className.size() + e.modulePath.size() + e.threadingModel.size() +
           e.libraryName.size() + 5;
}
// Lines of another program that leave `room` bytes below the limit.
std::string filler(std::size_t room) { return "# kept\r\n" + std::string(kLimit - room - 9, '#') + "\n"; }

bool temporaryLeft(const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.find(".tmp.") != f.npos; });
}

using RegistryStoreLimit = StoreTest;

// A write whose store would be larger than a store may be read (1 MiB) is refused with the reason, and the
// store stays as it was: every entry in it is still found, and later writes and removals work.
TEST_F(RegistryStoreLimit, WriteThatWouldPassTheLimitIsRefused) {
    const RegisteredClass small = entryWithPath(kSecond, 100);
    const struct {
        const char* name;
        std::string foreign;                   // the store as another program left it
        std::vector<RegisteredClass> earlier;  // then written, each within the limit
        RegisteredClass write;
        bool fits;
    } cases[] = {
        {"two entries with 600 KiB paths", "", {entryWithPath(kFirst, 600 << 10)}, entryWithPath(kSecond, 600 << 10),
         false},
        {"one byte past the limit", filler(lineLength(small) - 1), {}, small, false},
        {"exactly at the limit", filler(lineLength(small)), {}, small, true},
        {"an entry replaced at the limit counts once", filler(lineLength(small)), {small},
         entryWithPath(kSecond, 100, "D"), true},
        {"an entry replaced by a longer one", filler(lineLength(small)), {small}, entryWithPath(kSecond, 101), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "sub");
        writeFile(store_, c.foreign);
        for (const RegisteredClass& e : c.earlier) ASSERT_EQ(RegistryWrite(e), S_OK);
        const std::string before = readStore();
        const ino_t inode = fileStat(store_).st_ino;

        ClearErrorInfo();
        const HRESULT hr = RegistryWrite(c.write);
        RegisteredClass found;
        if (c.fits) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(readStore().size(), kLimit);
            ASSERT_TRUE(RegistryLookup(c.write.clsid, found));
            EXPECT_EQ(found.className, c.write.className);
            continue;
        }
        EXPECT_EQ(hr, REGDB_E_WRITEREGDB);
        const ErrorInfo info = GetErrorInfo();
        EXPECT_EQ(info.number, REGDB_E_WRITEREGDB);
        EXPECT_NE(toUtf8(info.description).find("1048576"), std::string::npos) << toUtf8(info.description);
        EXPECT_TRUE(readStore() == before);  // byte for byte (too long to print)
        EXPECT_EQ(fileStat(store_).st_ino, inode);
        EXPECT_FALSE(temporaryLeft(filesIn(folder_ / "sub")));
        for (const RegisteredClass& e : c.earlier)
            EXPECT_TRUE(RegistryLookup(e.clsid, found) && found.modulePath == e.modulePath);
        if (c.earlier.empty()) {
            EXPECT_FALSE(RegistryLookup(c.write.clsid, found));
        }
        // The store still takes what fits.
        EXPECT_EQ(RegistryRemove(c.earlier.empty() ? kSecond : c.earlier.front().clsid), S_OK);
        EXPECT_EQ(RegistryWrite(entryWithPath(kFirst, 10)), S_OK);
        EXPECT_TRUE(RegistryLookup(kFirst, found));
    }
}

using RegistryStoreLock = StoreTest;

// Writers take turns through a lock file beside the store that only its owner may open, whatever the
// umask; the folder itself is not locked, so whoever holds it (anybody who may read it could) holds up no
// write. The writer runs in a child that an alarm ends, should it wait.
TEST_F(RegistryStoreLock, IsAFileOnlyTheOwnerOpensNotTheFolder) {
    const fs::path sub = folder_ / "sub", lock = sub / "registry.lock";
    fs::create_directories(sub);
    const int folder = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    EXPECT_EQ(exitStatus(startChild([&] {
                  alarm(10);
                  umask(0);
                  return RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}) == S_OK &&
                         RegistryWrite({kSecond, "Second", "/opt/Second.so", "Apartment", "L"}) == S_OK &&
                         RegistryRemove(kFirst) == S_OK;
              })),
              0);
    close(folder);
    EXPECT_EQ(readStore(), classLine(kSecond, "Second"));

    struct stat st {};
    ASSERT_EQ(lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(RegistryRemove(kSecond), S_OK);
    EXPECT_EQ(fileStat(lock).st_ino, st.st_ino);  // kept, the same file
    EXPECT_EQ(filesIn(sub), (std::vector<std::string>{"registry", "registry.lock"}));

    if (geteuid() != 0) return;
    // Another user who may read the folder cannot open the lock file.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    EXPECT_EQ(exitStatus(startChild([&] {
                  if (!becomeUser(65534, 65534)) return false;
                  const int readable = open(sub.c_str(), O_RDONLY | O_DIRECTORY);
                  return readable >= 0 && open(lock.c_str(), O_RDONLY) < 0 && errno == EACCES;
              })),
              0);
}

// A lock file that is not a regular file that only the store's writers may open, whoever put it there,
// refuses every rewrite with the reason and stays as it is; so does what a link there points at. Nothing
// to remove is still no error. In a child that an alarm ends, should anything wait.
TEST_F(RegistryStoreLock, LockFileThatIsNotTheWritersRefusesRewritesAndStays) {
    const fs::path sub = folder_ / "sub", lock = sub / "registry.lock", victim = folder_ / "victim";
    const std::string before = "foreign\r\n" + classLine(kSecond, "Second");
    const struct {
        const char* name;
        std::function<void()> plant;
        bool needsRoot;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, false},
        {"a link to a file of ours", [&] { fs::create_symlink(victim, lock); }, false},
        {"a link to nothing", [&] { fs::create_symlink(folder_ / "nothing", lock); }, false},
        {"a folder", [&] { fs::create_directory(lock); }, false},
        {"a file others may open",
         [&] {
             writeFile(lock, "");
             ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
         },
         false},
        {"a file the group may open, beside a store the group may not write",
         [&] {
             writeFile(lock, "");
             ASSERT_EQ(chmod(lock.c_str(), 0640), 0);
         },
         false},
        {"another user's file",
         [&] {
             writeFile(lock, "");
             ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
             ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;
        fs::remove_all(sub);
        writeFile(store_, before);
        writeFile(victim, "theirs\n");
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        c.plant();
        struct stat planted {};
        ASSERT_EQ(lstat(lock.c_str(), &planted), 0);

        EXPECT_EQ(exitStatus(startChild([&] {
                      alarm(10);
                      ClearErrorInfo();
                      RegisteredClass found;
                      const bool written =
                          RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}) == REGDB_E_WRITEREGDB;
                      const ErrorInfo info = GetErrorInfo();
                      return written && info.number == REGDB_E_WRITEREGDB &&
                             toUtf8(info.description).find(lock.string()) != std::string::npos &&
                             RegistryRemove(kSecond) == REGDB_E_WRITEREGDB && RegistryRemove(kFirst) == S_OK &&
                             RegistryLookup(kSecond, found);
                  })),
                  0);
        EXPECT_EQ(readStore(), before);
        EXPECT_EQ(filesIn(sub), (std::vector<std::string>{"registry", "registry.lock"}));
        struct stat after {};
        ASSERT_EQ(lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_uid, planted.st_uid);
        EXPECT_EQ(readFile(victim), "theirs\n");
        EXPECT_EQ(fileStat(victim).st_mode & 07777, 0600u);
        EXPECT_FALSE(fs::exists(folder_ / "nothing"));
    }
}

// Stores of another user that root writes, and stores a group shares, stay writable by all their
// writers, whoever made the lock file: it is the store owner's, and its group's where the group may write
// the store.
TEST_F(RegistryStoreLock, StoresOfAnotherUserOrOfAGroupKeepTheirWriters) {
    if (geteuid() != 0) GTEST_SKIP() << "needs users to switch to";
    constexpr uid_t owner = 12345, member = 65534;
    constexpr gid_t shared = 23456;
    const fs::path sub = folder_ / "sub", lock = sub / "registry.lock";
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const auto as = [&](uid_t user, const std::function<bool()>& body) {
        return exitStatus(startChild([&] { return becomeUser(user, user, {shared}) && body(); }));
    };
    const RegisteredClass first{kFirst, "First", "/opt/First.so", "Apartment", "L"};
    const RegisteredClass second{kSecond, "Second", "/opt/Second.so", "Apartment", "L"};

    // A user's own store, written first by root.
    writeFile(store_, "foreign\r\n");
    ASSERT_EQ(chown(sub.c_str(), owner, owner), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, owner), 0);
    ASSERT_EQ(RegistryWrite(first), S_OK);
    struct stat st = fileStat(lock);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(as(owner, [&] { return RegistryWrite(second) == S_OK; }), 0);
    EXPECT_EQ(RegistryRemove(kFirst), S_OK);
    EXPECT_EQ(readStore(), "foreign\r\n" + classLine(kSecond, "Second"));

    // A store its group shares; a member makes the lock file, by a removal that has nothing to remove.
    fs::remove_all(sub);
    writeFile(store_, "foreign\r\n");
    ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0770), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0660), 0);
    EXPECT_EQ(as(member, [&] { return RegistryRemove(kFirst) == S_OK; }), 0);
    st = fileStat(lock);
    EXPECT_EQ(st.st_uid, member);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(as(owner, [&] { return RegistryWrite(first) == S_OK; }), 0);
    EXPECT_EQ(as(member, [&] { return RegistryWrite(second) == S_OK; }), 0);
    EXPECT_EQ(readStore(), "foreign\r\n" + classLine(kFirst, "First") + classLine(kSecond, "Second"));
}

}  // namespace
