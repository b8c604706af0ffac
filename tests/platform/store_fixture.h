// What the tests of the registration store share: a store of the test's own, child processes, users.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace platform_test {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder and a registration store of this test's own.
class StoreTest : public testing::Test {
protected:
    StoreTest()
        : folder_(makeFolder()), store_((folder_ / "sub" / "registry").string()), env_("DDPLATFORM_REGISTRY", store_) {}
    ~StoreTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    static fs::path makeFolder() {
        std::string pattern = (fs::temp_directory_path() / "ddplatform-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        return pattern;
    }
    std::string readStore() const { return readFile(store_); }
    static std::string readFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writeFile(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static struct stat fileStat(const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
        return st;
    }
    // Files left in a folder besides the expected ones (temporaries of a rewrite).
    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    std::string store_;
    ScopedEnv env_;
};

// A store line of one class, as the runtime writes it.
inline std::string classLine(const CLSID& id, const std::string& name, const char* end = "\n") {
    return guidToString(id) + "\t" + name + "\t/opt/" + name + ".so\tApartment\tL" + end;
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit normally).
template <class Body>
pid_t startChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}
inline int exitStatus(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes a child process another user, with these groups (a process that is not root stays as it is).
inline bool becomeUser(uid_t user, gid_t group, const std::vector<gid_t>& groups = {}) {
    if (getuid() != 0) return true;
    return setgroups(groups.size(), groups.data()) == 0 && setgid(group) == 0 && setuid(user) == 0;
}

// Runs `body` in a child process as `user` (its own group too) with these groups; the child's exit status.
template <class Body>
int runAs(uid_t user, const std::vector<gid_t>& groups, Body body) {
    return exitStatus(startChild([&] { return becomeUser(user, user, groups) && body(); }));
}

// Whether this thread's error info is `number` and its description holds every one of `words`.
inline bool errorSays(HRESULT number, const std::vector<std::string>& words) {
    const ErrorInfo info = GetErrorInfo();
    const std::string text = toUtf8(info.description);
    return info.number == number &&
           std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != text.npos; });
}

// A file mode as the runtime's messages give it: "0600".
inline std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace platform_test
