// Registration store: its size limit on writing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/platform/store_fixture.h"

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
        for (const RegisteredClass& e : c.earlier) EXPECT_TRUE(RegistryLookup(e.clsid, found) && found.modulePath == e.modulePath);
        if (c.earlier.empty()) {
            EXPECT_FALSE(RegistryLookup(c.write.clsid, found));
        }
        // The store still takes what fits.
        EXPECT_EQ(RegistryRemove(c.earlier.empty() ? kSecond : c.earlier.front().clsid), S_OK);
        EXPECT_EQ(RegistryWrite(entryWithPath(kFirst, 10)), S_OK);
        EXPECT_TRUE(RegistryLookup(kFirst, found));
    }
}

}  // namespace
