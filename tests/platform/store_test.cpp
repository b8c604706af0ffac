// Registration store: its size limit on writing, and the lock its writers take.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/platform/store_fixture.h"

using platform_test::becomeUser;
using platform_test::classLine;
using platform_test::errorSays;
using platform_test::exitStatus;
using platform_test::modeText;
using platform_test::runAs;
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
// The store line that holds an entry, and its length.
std::string entryLine(const RegisteredClass& e) {
    return guidToString(e.clsid) + '\t' + e.className + '\t' + e.modulePath + '\t' + e.threadingModel + '\t' +
           e.libraryName + '\n';
}
std::size_t lineLength(const RegisteredClass& e) { return entryLine(e).size(); }
// Lines of another program that leave `room` bytes below the limit.
std::string filler(std::size_t room) { return "# kept\r\n" + std::string(kLimit - room - 9, '#') + "\n"; }

bool temporaryLeft(const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.find(".tmp.") != f.npos; });
}

// A figure from a /proc file: the number after `key` on its line, -1 when there is none.
long long procFigure(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stoll(line.substr(key.size()));
    return -1;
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

// A store already larger than the limit (an earlier build could leave one) takes every removal that finds
// something to remove, however large it stays; a write to it is refused with its size and changes nothing.
// Nothing to remove is no error.
TEST_F(RegistryStoreLimit, OversizedStoreTakesRemovalsAndRefusesWrites) {
    const RegisteredClass first = entryWithPath(kFirst, 600 << 10), second = entryWithPath(kSecond, 600 << 10);
    const RegisteredClass huge = entryWithPath(kFirst, 3 << 20), small = entryWithPath(kSecond, 100);
    const RegisteredClass shortFirst = entryWithPath(kFirst, 10), shortSecond = entryWithPath(kSecond, 10);
    const std::string twoLarge = "# kept\r\n" + entryLine(first) + entryLine(second);
    const std::string over = std::string(kLimit, '#') + "\r\n";  // a foreign line past the limit on its own
    const auto remove = [](const CLSID& id) { return [id] { return RegistryRemove(id); }; };
    const auto write = [](const RegisteredClass& e) { return [e] { return RegistryWrite(e); }; };
    const struct {
        const char* name;
        std::string before;
        std::function<HRESULT()> change;
        std::optional<std::string> after;  // none: refused
    } cases[] = {
        {"one of two 600 KiB entries removed", twoLarge, remove(kFirst), "# kept\r\n" + entryLine(second)},
        {"a 3 MiB entry removed before a last line without its end", "# kept\r\n" + entryLine(huge) + "last",
         remove(kFirst), "# kept\r\nlast"},
        {"one byte over, a small entry removed", filler(lineLength(small) - 1) + entryLine(small), remove(kSecond),
         filler(lineLength(small) - 1)},
        {"nothing to remove", over + entryLine(small), remove(kFirst), over + entryLine(small)},
        {"a removal that leaves it still too large", over + entryLine(small), remove(kSecond), over},
        {"a 600 KiB entry replaced by a short one", twoLarge, write(shortSecond), std::nullopt},
        {"a write to it", over + entryLine(small), write(shortFirst), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(store_, c.before);
        const ino_t inode = fileStat(store_).st_ino;
        ClearErrorInfo();
        const HRESULT hr = c.change();
        if (c.after) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_TRUE(readStore() == *c.after);  // byte for byte (too long to print)
            continue;
        }
        EXPECT_EQ(hr, REGDB_E_WRITEREGDB);
        EXPECT_TRUE(errorSays(REGDB_E_WRITEREGDB, {store_, std::to_string(c.before.size()), std::to_string(kLimit)}))
            << toUtf8(GetErrorInfo().description);
        EXPECT_TRUE(readStore() == c.before);
        EXPECT_EQ(fileStat(store_).st_ino, inode);
        EXPECT_FALSE(temporaryLeft(filesIn(folder_ / "sub")));
    }
}

// A store far over the limit is brought back by removing entries one at a time, as its refusals say: each
// removal is made; until the store fits, a write is refused and changes nothing, and lookups find nothing.
TEST_F(RegistryStoreLimit, RemovalsBringAStoreFarOverTheLimitBackUntilItFits) {
    std::vector<RegisteredClass> entries;
    for (std::uint32_t i = 0; i < 24; ++i) {
        CLSID id = kFirst;
        id.Data1 += i + 2;
        entries.push_back(entryWithPath(id, 128 << 10));
    }
    const auto storeOf = [](const std::vector<RegisteredClass>& kept) {
        std::string bytes = "# kept\r\n";
        for (const RegisteredClass& e : kept) bytes += entryLine(e);
        return bytes + "last";
    };
    writeFile(store_, storeOf(entries));
    RegisteredClass found;
    while (!entries.empty()) {
        const std::string before = readStore();
        SCOPED_TRACE(before.size());
        if (before.size() <= kLimit) break;
        ClearErrorInfo();
        EXPECT_EQ(RegistryWrite(entryWithPath(kFirst, 10)), REGDB_E_WRITEREGDB);
        EXPECT_TRUE(errorSays(REGDB_E_WRITEREGDB, {store_, std::to_string(before.size()), std::to_string(kLimit)}))
            << toUtf8(GetErrorInfo().description);
        EXPECT_TRUE(readStore() == before);
        EXPECT_FALSE(RegistryLookup(entries.back().clsid, found));

        ASSERT_EQ(RegistryRemove(entries.front().clsid), S_OK);
        entries.erase(entries.begin());
        ASSERT_TRUE(readStore() == storeOf(entries));  // byte for byte (too long to print)
    }
    ASSERT_EQ(entries.size(), 7u);  // 3 MiB brought back within 1 MiB
    EXPECT_TRUE(RegistryLookup(entries.back().clsid, found));
    ASSERT_EQ(RegistryWrite(entryWithPath(kFirst, 10)), S_OK);
    EXPECT_TRUE(RegistryLookup(kFirst, found));
    EXPECT_FALSE(temporaryLeft(filesIn(folder_ / "sub")));
}

// A store far larger than the limit (a sparse 4 GiB file) refuses a write by its size, without reading it,
// and lookups do not read it either. A removal from a large store is made reading and copying it piece by
// piece: the writer's memory does not grow with the store.
TEST_F(RegistryStoreLimit, HugeStoreRefusesWritesUnreadAndTakesRemovalsPieceByPiece) {
    const std::string line = classLine(kFirst, "First");
    constexpr off_t kHuge = off_t{4} << 30;
    writeFile(store_, line);
    ASSERT_EQ(truncate(store_.c_str(), kHuge), 0);
    const long long read = procFigure("/proc/thread-self/io", "rchar:");
    ASSERT_GE(read, 0);
    ClearErrorInfo();
    EXPECT_EQ(RegistryWrite({kSecond, "Second", "/opt/Second.so", "Apartment", "L"}), REGDB_E_WRITEREGDB);
    EXPECT_TRUE(errorSays(REGDB_E_WRITEREGDB, {store_, std::to_string(kHuge), std::to_string(kLimit)}))
        << toUtf8(GetErrorInfo().description);
    RegisteredClass found;
    EXPECT_FALSE(RegistryLookup(kFirst, found));
    EXPECT_LT(procFigure("/proc/thread-self/io", "rchar:") - read, static_cast<long long>(kLimit));
    EXPECT_EQ(fileStat(store_).st_size, kHuge);
    EXPECT_FALSE(temporaryLeft(filesIn(folder_ / "sub")));

    // 64 MiB: its entry, then a line of zero bytes without its end. The child's peak memory is measured from
    // its start (the peak set back to what it holds).
    constexpr off_t kLarge = off_t{64} << 20;
    constexpr long long kGrowthKiB = 16 << 10;
    writeFile(store_, line);
    ASSERT_EQ(truncate(store_.c_str(), kLarge), 0);
    EXPECT_EQ(exitStatus(startChild([&] {
                  std::ofstream("/proc/self/clear_refs") << "5";
                  const long long start = procFigure("/proc/self/status", "VmHWM:");
                  return start > 0 && RegistryRemove(kFirst) == S_OK &&
                         procFigure("/proc/self/status", "VmHWM:") - start < kGrowthKiB;
              })),
              0);
    EXPECT_EQ(fileStat(store_).st_size, kLarge - static_cast<off_t>(line.size()));
    EXPECT_EQ(readStore().substr(0, 4096), std::string(4096, '\0'));
    EXPECT_FALSE(temporaryLeft(filesIn(folder_ / "sub")));
}

using RegistryStoreLock = StoreTest;

// Writers take turns through a lock file beside the store that only its owner may open (beside a store and in
// a folder no group writes), whatever the umask; the folder itself is not locked, so whoever holds it (anybody
// who may read it could) holds up no write. The writer runs in a child that an alarm ends, should it wait.
TEST_F(RegistryStoreLock, IsAFileOnlyTheOwnerOpensNotTheFolder) {
    const fs::path sub = folder_ / "sub", lock = sub / "registry.lock";
    writeFile(store_, "");
    ASSERT_EQ(chmod(store_.c_str(), 0644), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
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
// refuses every rewrite with the reason (its name, owner and mode) and stays as it is; so does what a link
// there points at. Nothing to remove is still no error. In a child that an alarm ends, should anything wait.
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
        ASSERT_EQ(chmod(sub.c_str(), 0755), 0);  // no group writes the store or its folder, whatever the umask
        ASSERT_EQ(chmod(store_.c_str(), 0644), 0);
        writeFile(victim, "theirs\n");
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        c.plant();
        struct stat planted {};
        ASSERT_EQ(lstat(lock.c_str(), &planted), 0);

        // The reason names the lock file, its owner and its mode.
        const std::vector<std::string> reason{lock.string(), "uid " + std::to_string(planted.st_uid),
                                              modeText(planted.st_mode)};
        EXPECT_EQ(exitStatus(startChild([&] {
                      alarm(10);
                      ClearErrorInfo();
                      const bool written =
                          RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}) == REGDB_E_WRITEREGDB &&
                          errorSays(REGDB_E_WRITEREGDB, reason);
                      ClearErrorInfo();
                      const bool removed =
                          RegistryRemove(kSecond) == REGDB_E_WRITEREGDB && errorSays(REGDB_E_WRITEREGDB, reason);
                      RegisteredClass found;
                      return written && removed && RegistryRemove(kFirst) == S_OK && RegistryLookup(kSecond, found);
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

// A store's owner and a member of a group that shares it, each in a child process, and their entries.
class RegistryStoreUsers : public StoreTest {
protected:
    static constexpr uid_t owner = 12345, member = 65534;
    static constexpr gid_t shared = 23456;
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs users to switch to";
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    }
    // Runs `body` as `user`, a member of the shared group: 0 when it is true.
    static int as(uid_t user, const std::function<bool()>& body) { return runAs(user, {shared}, body); }

    const fs::path sub = folder_ / "sub", lock = sub / "registry.lock";
    const RegisteredClass first{kFirst, "First", "/opt/First.so", "Apartment", "L"};
    const RegisteredClass second{kSecond, "Second", "/opt/Second.so", "Apartment", "L"};
};

// Stores of another user that root writes, and stores a group shares, stay writable by all their
// writers, whoever made the lock file: it is the store owner's, and its group's where the group may write
// the store.
TEST_F(RegistryStoreUsers, StoresOfAnotherUserOrOfAGroupKeepTheirWriters) {
    // A user's own store, written first by root.
    writeFile(store_, "foreign\r\n");
    ASSERT_EQ(chown(sub.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0644), 0);
    ASSERT_EQ(RegistryWrite(first), S_OK);
    struct stat st = fileStat(lock);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(as(owner, [&] { return RegistryWrite(second) == S_OK; }), 0);
    EXPECT_EQ(RegistryRemove(kFirst), S_OK);
    EXPECT_EQ(readStore(), "foreign\r\n" + classLine(kSecond, "Second"));

    // A store its group shares; a member makes the lock file.
    fs::remove_all(sub);
    writeFile(store_, "foreign\r\n");
    ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0770), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0660), 0);
    EXPECT_EQ(as(member, [&] { return RegistryWrite(second) == S_OK; }), 0);
    st = fileStat(lock);
    EXPECT_EQ(st.st_uid, member);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(as(owner, [&] { return RegistryWrite(first) == S_OK; }), 0);
    EXPECT_EQ(readStore(), "foreign\r\n" + classLine(kSecond, "Second") + classLine(kFirst, "First"));
}

// Whether a member of the group that may write the store's folder may write the store does not depend on
// who wrote first: the lock file a writer makes before the store is (or while it is not yet) the group's
// serves the group once it is.
TEST_F(RegistryStoreUsers, GroupWriterMayWriteWhoeverWroteFirst) {
    const struct {
        const char* name;
        std::optional<std::string> store;  // none: no store yet
    } cases[] = {{"a store the group may not write", "foreign\r\n"}, {"no store yet", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sub);
        fs::create_directories(sub);
        ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
        ASSERT_EQ(chmod(sub.c_str(), 0770), 0);
        if (c.store) {
            writeFile(store_, *c.store);
            ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
            ASSERT_EQ(chmod(store_.c_str(), 0640), 0);
        }
        EXPECT_EQ(as(owner, [&] { return RegistryWrite(first) == S_OK; }), 0);
        // The store becomes the group's.
        ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
        ASSERT_EQ(chmod(store_.c_str(), 0660), 0);
        EXPECT_EQ(as(member, [&] { return RegistryWrite(second) == S_OK; }), 0);
        EXPECT_EQ(as(owner, [&] { return RegistryRemove(kFirst) == S_OK; }), 0);
        EXPECT_EQ(readStore(), c.store.value_or("") + classLine(kSecond, "Second"));
        const struct stat st = fileStat(lock);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, shared);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
    }
}

// A writer's lock file that its group cannot open (as an earlier build made them) refuses the group's other
// writers with its name, owner and mode until its owner's next write opens it to the group: the same file,
// reached through no link.
TEST_F(RegistryStoreUsers, OwnersWriteOpensAnEarlierLockFileToTheGroup) {
    writeFile(store_, "foreign\r\n");
    ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0770), 0);
    ASSERT_EQ(chown(store_.c_str(), owner, shared), 0);
    ASSERT_EQ(chmod(store_.c_str(), 0660), 0);
    writeFile(lock, "");
    ASSERT_EQ(chown(lock.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
    const ino_t inode = fileStat(lock).st_ino;

    EXPECT_EQ(as(member,
                 [&] {
                     ClearErrorInfo();
                     return RegistryWrite(second) == E_ACCESSDENIED &&
                            errorSays(E_ACCESSDENIED, {lock.string(), "uid 12345", "0600"});
                 }),
              0);
    EXPECT_EQ(readStore(), "foreign\r\n");
    EXPECT_EQ(as(owner, [&] { return RegistryWrite(first) == S_OK; }), 0);
    const struct stat st = fileStat(lock);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(as(member, [&] { return RegistryWrite(second) == S_OK; }), 0);
    EXPECT_EQ(readStore(), "foreign\r\n" + classLine(kFirst, "First") + classLine(kSecond, "Second"));
}

using RegistryStoreMode = StoreTest;

// A store the runtime makes has the mode of any new file, 0666 less the umask; one that is there keeps its
// mode whatever the umask. Each write in a child, whose umask it is.
TEST_F(RegistryStoreMode, NewStoreHonoursTheUmask) {
    const struct {
        mode_t umask;
        std::optional<mode_t> existing;  // none: no store yet
        mode_t expected;
    } cases[] = {
        {022, std::nullopt, 0644}, {002, std::nullopt, 0664}, {077, std::nullopt, 0600},
        {0, std::nullopt, 0666},   {0, 0640, 0640},           {077, 0664, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("umask " + modeText(c.umask) + (c.existing ? ", a store of mode " + modeText(*c.existing) : ""));
        fs::remove_all(folder_ / "sub");
        if (c.existing) {
            writeFile(store_, "");
            ASSERT_EQ(chmod(store_.c_str(), *c.existing), 0);
        }
        EXPECT_EQ(exitStatus(startChild([&] {
                      umask(c.umask);
                      return RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}) == S_OK;
                  })),
                  0);
        EXPECT_EQ(fileStat(store_).st_mode & 07777, c.expected);
        EXPECT_EQ(readStore(), classLine(kFirst, "First"));
    }
}

// In a group's folder (set-group-id, 2775) under umask 002, the store that one member makes is the group's to
// write, as its lock file is: the group's other writers write and remove in turn.
TEST_F(RegistryStoreUsers, GroupFolderUnderUmask002TakesEveryWriterOfTheGroup) {
    fs::create_directories(sub);
    ASSERT_EQ(chown(sub.c_str(), 0, shared), 0);
    ASSERT_EQ(chmod(sub.c_str(), 02775), 0);
    const auto under002 = [](std::function<bool()> body) {
        return [body] {
            umask(002);
            return body();
        };
    };
    EXPECT_EQ(as(owner, under002([&] { return RegistryWrite(first) == S_OK; })), 0);
    const struct stat made = fileStat(store_);
    EXPECT_EQ(made.st_gid, shared);
    EXPECT_EQ(made.st_mode & 07777, 0664u);
    EXPECT_EQ(as(member, under002([&] { return RegistryWrite(second) == S_OK; })), 0);
    EXPECT_EQ(as(owner, under002([&] { return RegistryRemove(kFirst) == S_OK; })), 0);
    EXPECT_EQ(readStore(), classLine(kSecond, "Second"));
    const struct stat st = fileStat(store_);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(fileStat(lock).st_mode & 07777, 0660u);
}

// A removal that finds nothing to remove writes nothing: it makes no lock file, nor the store's folder.
TEST_F(RegistryStoreLock, RemovalThatWritesNothingMakesNoLockFile) {
    const fs::path sub = folder_ / "sub";
    const struct {
        const char* name;
        std::optional<std::string> store;  // none: no store
    } cases[] = {
        {"no store", std::nullopt},
        {"an empty store", ""},
        {"a store of other classes", "foreign\r\n" + classLine(kSecond, "Second")},
        {"a last line without its end", "foreign\r\n" + classLine(kSecond, "Second", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sub);
        if (c.store) writeFile(store_, *c.store);
        EXPECT_EQ(RegistryRemove(kFirst), S_OK);
        if (!c.store) {
            EXPECT_FALSE(fs::exists(sub));
            continue;
        }
        EXPECT_EQ(filesIn(sub), std::vector<std::string>{"registry"});
        EXPECT_EQ(readStore(), *c.store);
    }
}

using RegistryStoreRefusal = StoreTest;

// Every refusal of a write or a removal says why in the error info: the file it concerns and the reason.
// Run by an ordinary user (root is refused nothing).
TEST_F(RegistryStoreRefusal, SaysWhy) {
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    const fs::path sub = folder_ / "sub";
    const std::string before = "foreign\r\n" + classLine(kSecond, "Second");
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const struct {
        const char* name;
        mode_t store, folder;
        HRESULT expected;
        std::vector<std::string> reason;
    } cases[] = {
        {"a read-only store", 0444, 0755, E_ACCESSDENIED, {store_, "read-only", "0444"}},
        {"a folder the user may not write", 0644, 0555, E_ACCESSDENIED,
         {(sub / "registry.lock").string(), "Permission denied"}},
        {"a folder the user may not search", 0644, 0644, E_ACCESSDENIED, {store_, "Permission denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sub);
        writeFile(store_, before);
        ASSERT_EQ(chown(store_.c_str(), user, group), 0);
        ASSERT_EQ(chmod(store_.c_str(), c.store), 0);
        ASSERT_EQ(chown(sub.c_str(), user, group), 0);
        ASSERT_EQ(chmod(sub.c_str(), c.folder), 0);
        EXPECT_EQ(exitStatus(startChild([&] {
                      if (!becomeUser(user, group)) return false;
                      ClearErrorInfo();
                      const bool written =
                          RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}) == c.expected &&
                          errorSays(c.expected, c.reason);
                      ClearErrorInfo();
                      return written && RegistryRemove(kSecond) == c.expected && errorSays(c.expected, c.reason);
                  })),
                  0);
        ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
        EXPECT_EQ(readStore(), before);
    }

    // A store that is no regular file, or that cannot be made at all (where nothing can be removed either).
    const struct {
        const char* name;
        std::function<void()> plant;
        HRESULT removal;
    } stores[] = {
        {"a folder", [&] { fs::create_directories(store_); }, REGDB_E_WRITEREGDB},
        {"under a file", [&] { writeFile(sub, "plain"); }, S_OK},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sub);
        c.plant();
        ClearErrorInfo();
        EXPECT_EQ(RegistryWrite({kFirst, "First", "/opt/First.so", "Apartment", "L"}), REGDB_E_WRITEREGDB);
        EXPECT_TRUE(errorSays(REGDB_E_WRITEREGDB, {sub.string()})) << toUtf8(GetErrorInfo().description);
        ClearErrorInfo();
        EXPECT_EQ(RegistryRemove(kSecond), c.removal);
        if (c.removal != S_OK) {
            EXPECT_TRUE(errorSays(c.removal, {store_, "directory"})) << toUtf8(GetErrorInfo().description);
        }
    }
}

}  // namespace
