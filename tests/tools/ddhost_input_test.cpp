// What ddhost keeps of its input: a file of answers is read as the run needs it, whatever its length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Ran {
    int status = -1;   // ddhost's exit status; -1: it did not exit (a signal ended it)
    std::string text;  // standard output and error
};

// ddhost ARGS in a child whose address space is limited to `limit` bytes, with standard input from `input`.
Ran underLimit(const std::string& args, const std::string& input, rlim_t limit) {
    Ran r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t child = fork();
    if (child == 0) {
        const rlimit as{limit, limit};
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0 || setrlimit(RLIMIT_AS, &as) != 0) _exit(126);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in);
        close(out[0]);
        close(out[1]);
        const std::string command = std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args;
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string lastLine(const std::string& s) {
    const std::string body = s.ends_with('\n') ? s.substr(0, s.size() - 1) : s;
    return body.substr(body.rfind('\n') + 1);
}

// A file of a million lines takes no more memory than a file of two: a run that uses two of its lines ends at
// the second as it would anyway, in an address space of 200 MB, whether the file is an answers file or standard
// input. (The sanitizers' own reservations do not fit such a limit.)
TEST(DdhostInput, AFileOfAMillionLinesIsNotKept) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not fit a sanitizer's reservations";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "an address-space limit does not fit a sanitizer's reservations";
#endif
#endif
    const std::string file = testing::TempDir() + "ddhost_million_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(file);
        for (int i = 0; i < 1000000; ++i) out << "reply 0\n";
    }
    const std::string misfit = ":2: exchange 3, SelectFromList \"Choose Analog Output level:\", asks for a choice; "
                               "the line gives \"reply 0\"";
    const Ran redirected = underLimit("run transmitter_loop_test", file, 200u << 20);
    EXPECT_EQ(redirected.status, 1) << redirected.text.substr(0, 2000);
    EXPECT_EQ(lastLine(redirected.text), "ddhost: standard input" + misfit);
    const Ran answers = underLimit("run transmitter_loop_test --answers " + file, "/dev/null", 200u << 20);
    EXPECT_EQ(answers.status, 1) << answers.text.substr(0, 2000);
    EXPECT_EQ(lastLine(answers.text), "ddhost: " + file + misfit);
    std::filesystem::remove(file);
}

}  // namespace
