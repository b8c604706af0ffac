// How ddhost ends a run that cannot end by itself: the runaway guard, and the count of exchanges in the
// message for lines left over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Ran {
    int status = -1;   // ddhost's exit status
    std::string text;  // standard output and error
};

// ddhost ARGS with standard input from `input`, a shell command whose output is piped into it (or a
// redirection of ddhost's standard input, beginning with '<').
Ran ddhost(const std::string& args, const std::string& input) {
    Ran r;
    const std::string ddhost = std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args + " 2>&1";
    const std::string command = input.starts_with('<') ? ddhost + " " + input : input + " | " + ddhost;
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

// True when `parts` stand in `text` in this order, one after the other.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const auto& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos) return ::testing::AssertionFailure() << "not found in order: " << part;
        at += part.size();
    }
    return ::testing::AssertionSuccess();
}

const std::string kGuard = "stopped after 1000000 runtime calls: a run this long is taken as a loop its answers never end";

// Answers that never end the loop (each list's first option, each command answered 0): the runaway guard says
// where it stops the run, as a user abort there, so that the abort method returns the loop to normal, to its
// end; then ddhost names the guard and exits 1.
TEST(DdhostRunEnd, TheRunawayGuardEndsAnEndlessRunAsAUserAbort) {
    const Ran o = ddhost("run transmitter_loop_test", "yes 0");
    EXPECT_EQ(o.status, 1) << lastLine(o.text);
    EXPECT_TRUE(inOrder(o.text, {"\n    " + kGuard + "\n", "run leave_fixed_current_mode\n", "] Send 40\n",
                                 "] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: ended\n"
                                 "run transmitter_loop_test: aborted\nddhost: " + kGuard + "\n"}))
        << o.text.substr(o.text.size() - std::min<std::size_t>(o.text.size(), 2000));
    EXPECT_EQ(lastLine(o.text), "ddhost: " + kGuard);
}

// The message for lines left over counts the exchanges of the run, one in the singular. The pipe holds every
// line, its writer gone, before ddhost starts.
TEST(DdhostRunEnd, LinesLeftOverCountTheExchangesOfTheRun) {
    const struct {
        const char* lines;
        const char* method;
        const char* error;
    } cases[] = {
        {"abort\nchoice 0\n", "device_self_test",
         "ddhost: standard input:2: \"choice 0\" answers nothing: the run ended after 1 exchange"},
        {"reply 0\nabort\nchoice 0\n", "transmitter_loop_test",
         "ddhost: standard input:3: \"choice 0\" answers nothing: the run ended after 2 exchanges"},
    };
    for (const auto& c : cases) {
        int held[2];
        ASSERT_EQ(pipe(held), 0);
        const std::string lines = c.lines;
        ASSERT_EQ(write(held[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        close(held[1]);
        const Ran o = ddhost(std::string("run ") + c.method, "<&" + std::to_string(held[0]));
        close(held[0]);
        EXPECT_EQ(o.status, 1) << o.text;
        EXPECT_EQ(lastLine(o.text), c.error) << o.text;
    }
}

}  // namespace
