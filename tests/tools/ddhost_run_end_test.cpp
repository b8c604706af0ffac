// How ddhost ends a run that cannot end by itself: the count of exchanges in the message for lines left over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Ran {
    int status = -1;   // ddhost's exit status
    std::string text;  // standard output and error
};

// ddhost ARGS with standard input from `input`, a shell command whose output is piped into it.
Ran ddhost(const std::string& args, const std::string& input) {
    Ran r;
    const std::string command =
        input + " | " + DD_DDHOST_PATH + " --package " + DD_PACKAGE_PATH + " " + args + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[1 << 16];
        while (const std::size_t n = fread(buf, 1, sizeof buf, pipe)) r.text.append(buf, n);
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

std::string lastLine(const std::string& s) {
    const std::string body = s.ends_with('\n') ? s.substr(0, s.size() - 1) : s;
    return body.substr(body.rfind('\n') + 1);
}

// The message for lines left over counts the exchanges of the run, one in the singular.
TEST(DdhostRunEnd, LinesLeftOverCountTheExchangesOfTheRun) {
    const struct {
        const char* lines;
        const char* method;
        const char* error;
    } cases[] = {
        {"abort\\nchoice 0\\n", "device_self_test",
         "ddhost: standard input:2: \"choice 0\" answers nothing: the run ended after 1 exchange"},
        {"reply 0\\nabort\\nchoice 0\\n", "transmitter_loop_test",
         "ddhost: standard input:3: \"choice 0\" answers nothing: the run ended after 2 exchanges"},
    };
    for (const auto& c : cases) {
        const Ran o = ddhost(std::string("run ") + c.method, std::string("printf '") + c.lines + "'");
        EXPECT_EQ(o.status, 1) << o.text;
        EXPECT_EQ(lastLine(o.text), c.error) << o.text;
    }
}

}  // namespace
