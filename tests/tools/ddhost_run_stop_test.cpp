// Long runs and runs whose input ends early: a long transcript runs to its end in bounded memory from every
// source, and a line that does not fit ends the input, the abort methods running unanswered.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/support/sanitized.h"

namespace {

struct Ran {
    int status = -1;   // ddhost's exit status
    std::string tail;  // the end of standard output and error
};

constexpr long kCeilingBytes = 100'000'000;

// ddhost ARGS (which may redirect its standard input) in a child held to kCeilingBytes of address space (its
// RLIMIT_AS), with standard input piped from the shell command `input` when given. Only the end of what it
// writes is kept.
Ran ddhost(const std::string& args, const std::string& input = "") {
    Ran r;
    // A sanitizer reserves far more address space than the run uses: there the run goes without a ceiling.
    const std::string ceiling = DD_SANITIZED ? "" : "ulimit -v " + std::to_string(kCeilingBytes / 1024) + " && ";
    const std::string command = (input.empty() ? "" : input + " | ") + "(" + ceiling + "exec " + DD_DDHOST_PATH +
                                " --package " + DD_PACKAGE_PATH + " " + args + ") 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[1 << 16];
        while (const std::size_t n = fread(buf, 1, sizeof buf, pipe)) {
            r.tail.append(buf, n);
            if (r.tail.size() > 2 * sizeof buf) r.tail.erase(0, r.tail.size() - sizeof buf);
        }
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The loop test held at 4 mA for `rounds` rounds, then ended: the abort method returns the loop to normal.
std::string soak(int rounds) {
    std::string text = "reply 0\n";
    for (int i = 0; i < rounds; ++i) text += "choice 0\nreply 0\n";
    return text + "choice 4\nreply 0\n";
}

// A file in a folder of this test program's own, removed at its end.
std::string scratch(const std::string& name, const std::string& text) {
    static const struct Folder {
        std::filesystem::path path = std::filesystem::path(testing::TempDir()) / ("ddhost_stop_" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    const auto path = folder.path / name;
    std::ofstream(path) << text;
    return path.string();
}

const std::string kEnd = "] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: ended\n"
                         "run transmitter_loop_test: aborted\n";

// How a transcript reaches the run: an answers file, standard input redirected from it, a pipe.
enum class Source { AnswersFile, Redirected, Piped };

std::string runFrom(Source source, const std::string& file, std::string& input) {
    switch (source) {
        case Source::AnswersFile: return "run transmitter_loop_test --answers " + file;
        case Source::Redirected: return "run transmitter_loop_test < " + file;
        case Source::Piped: input = "cat " + file; return "run transmitter_loop_test";
    }
    return {};
}

std::string sourceName(const testing::TestParamInfo<Source>& source) {
    const char* const names[] = {"AnswersFile", "Redirected", "Piped"};
    return names[static_cast<int>(source.param)];
}

class DdhostLongRun : public testing::TestWithParam<Source> {};

// 100,000 rounds of the loop test (about 1,100,000 runtime calls, each round taking its answers) run to their
// end, the abort method's too, and exit 0, within the ceiling (a run that kept what it printed would need some
// hundreds of MB). Under a sanitizer, which sets no ceiling and runs many times slower, 10,000 rounds do.
TEST_P(DdhostLongRun, ASoakTranscriptRunsToItsEndInBoundedMemory) {
    static const std::string file = scratch("soak.txt", soak(DD_SANITIZED ? 10000 : 100000));
    std::string input;
    const Ran o = ddhost(runFrom(GetParam(), file, input), input);
    EXPECT_EQ(o.status, 0) << o.tail;
    EXPECT_TRUE(o.tail.ends_with(kEnd)) << o.tail;
}

INSTANTIATE_TEST_SUITE_P(EverySource, DdhostLongRun,
                         testing::Values(Source::AnswersFile, Source::Redirected, Source::Piped), sourceName);

// The run keeps no history of what it printed: twice as long a run keeps within the same ceiling.
TEST(DdhostLongRuns, MemoryStaysFlatHoweverLongTheRun) {
    if (DD_SANITIZED) GTEST_SKIP() << "no ceiling under a sanitizer";
    const Ran o = ddhost("run transmitter_loop_test",
                         "awk 'BEGIN { print \"reply 0\"; for (i = 0; i < 200000; i++) print \"choice 0\\nreply 0\"; "
                         "print \"choice 4\\nreply 0\" }'");
    EXPECT_EQ(o.status, 0) << o.tail;
    EXPECT_TRUE(o.tail.ends_with(kEnd)) << o.tail;
}

// A line that does not fit its exchange (or cannot be read) ends the input there, from every source: the abort
// methods registered by then run, unanswered (their commands are not sent), the line is named and the exit is 1.
TEST(DdhostLongRuns, ALineThatDoesNotFitEndsTheInputAndTheAbortMethodsRunUnanswered) {
    const struct {
        const char* method;
        std::string lines;
        std::string end;  // the end of the log, up to the error line
    } cases[] = {
        {"transmitter_loop_test", "reply 0\nchoice 0\nreply 0\nchoice 9\nreply 0\n",
         "[8] Send 40\n    -> no answer (the input ended): the user aborts\n"
         "[9] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: aborted\n"
         "run transmitter_loop_test: aborted\n"},
        {"transmitter_dac_trim", "reply 0\nreply 0\nchoice 0\nreply 0\n",
         "[8] Send 40\n    -> no answer (the input ended): the user aborts\n"
         "[9] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: aborted\nrun burn_eeprom\n"
         "DDMethodRuntime#3.SetCommStatusHandling(UI1:255, I4:0)\nDDMethodRuntime#3.SetDeviceStatusHandling(UI1:255, I4:0)\n"
         "DDMethodRuntime#3.AssignInt(\"eeprom_select\", I4:0) -> BOOL:-1\n[10] Send 39\n    -> no answer (the input ended): the user aborts\nrun burn_eeprom: aborted\n"
         "run transmitter_dac_trim: aborted\n"},
        {"transmitter_loop_test", "choice 0\n",  // none registered yet
         "    -> no answer (@:1 does not fit: the input ends): the user aborts\n"
         "run transmitter_loop_test: aborted\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = scratch("misfit" + std::to_string(++n) + ".txt", c.lines);
        for (const auto& [args, input, where] : {std::tuple<std::string, std::string, std::string>{"--answers " + file, "", file},
                                                 {"", "cat " + file, "standard input"}}) {
            std::string end = c.end;
            if (const auto at = end.find('@'); at != std::string::npos) end.replace(at, 1, where);
            const Ran o = ddhost(std::string("run ") + c.method + " " + args, input);
            EXPECT_EQ(o.status, 1) << c.lines << o.tail;
            EXPECT_TRUE(has(o.tail, "\n" + end + "ddhost: " + where + ":")) << c.lines << o.tail;
            EXPECT_FALSE(has(o.tail, "did not run")) << o.tail;
        }
    }
    // A line that cannot be read, met in a pipe where the run has come to it, ends the input too.
    const Ran o = ddhost("run transmitter_loop_test", "printf 'reply 0\\nchoice 0\\nreply 0\\nvalue nosuch=1\\n'");
    EXPECT_EQ(o.status, 1) << o.tail;
    EXPECT_TRUE(has(o.tail, "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n"
                            "    -> no answer (standard input:4 does not fit: the input ends): the user aborts\n"
                            "run leave_fixed_current_mode\n"))
        << o.tail;
    EXPECT_TRUE(has(o.tail, "run leave_fixed_current_mode: aborted\nrun transmitter_loop_test: aborted\n"
                            "ddhost: standard input:4: no variable named nosuch\n"))
        << o.tail;
}

}  // namespace
