// How ddhost ends a run that cannot end by itself: a signal that ends its input, and the count of exchanges in
// the message for lines left over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/sanitized.h"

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

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string signalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

std::string lastLine(const std::string& s) {
    const std::string body = s.ends_with('\n') ? s.substr(0, s.size() - 1) : s;
    return body.substr(body.rfind('\n') + 1);
}

// How ddhost is started: in a session of its own, whose controlling terminal is its standard input, so that the
// terminal's interrupt key and hang-up reach it (else in the test's session, with no controlling terminal of its
// own); and the signals it finds ignored, as `nohup` or a script's background job leaves them.
struct Start {
    bool session = false;
    std::vector<int> ignored;
};

// ddhost ARGS in a child with standard input `in`, standard output `out` and standard error `err` (the child's
// copies; it closes every other descriptor), started as `how` says.
pid_t spawn(const std::vector<std::string>& args, int in, int out, int err, const Start& how = {}) {
    std::vector<std::string> words{DD_DDHOST_PATH, "--package", DD_PACKAGE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        if (setsid() < 0 || (how.session && ioctl(in, TIOCSCTTY, 0) != 0)) _exit(126);
        for (const int signal : how.ignored) std::signal(signal, SIG_IGN);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        close_range(3, ~0U, 0);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A child that writes `line` to `fd` until the reader is gone, as `yes` does.
pid_t endlessly(int fd, const std::string& line) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (dup2(fd, 1) < 0) _exit(126);
        close_range(3, ~0U, 0);
        while (write(1, line.data(), line.size()) > 0) {
        }
        _exit(0);
    }
    return pid;
}

// How long a test waits for ddhost to write or to end: past it the test fails instead of waiting for ever.
constexpr std::chrono::seconds kDeadline{60};

// Reads `fd` until `until` shows in what was read (empty: until its end), keeping no more than the last `keep`
// bytes. True when `until` showed (or the end came); false at the end or at the deadline first.
bool readUntil(int fd, std::string& text, const std::string& until = "", std::size_t keep = std::string::npos,
               std::chrono::seconds deadline = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::array<char, 1 << 16> buf;
    for (;;) {
        if (!until.empty() && text.find(until) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd in{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) == 0) return false;
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return until.empty();
        text.append(buf.data(), static_cast<std::size_t>(n));
        if (text.size() > keep) text.erase(0, text.size() - keep);
    }
}

// The exit status of the child `pid`, or minus the signal that ended it; kStillRunning when it had not ended by
// the deadline (it is then killed).
constexpr int kStillRunning = -1000;
int exitStatus(pid_t pid, std::chrono::seconds deadline = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (got == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return kStillRunning;
    }
    if (got != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -2000;
}

// Whether `signal` waits for delivery to the process `pid` (is pending for it, and the process has not ended).
bool pending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:") && line.find('Z') != std::string::npos) return false;
        if ((line.starts_with("ShdPnd:") || line.starts_with("SigPnd:")) &&
            (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))))
            return true;
    }
    return false;
}

// Whether the process `pid` waits in a write.
bool writing(pid_t pid) {
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return call >> number && number == SYS_write;
}

// Sends `signal` to `pid` and waits until it is delivered.
void deliver(pid_t pid, int signal) {
    ASSERT_EQ(kill(pid, signal), 0);
    for (int i = 0; pending(pid, signal); ++i) {
        ASSERT_LT(i, 100000) << "the signal was never delivered";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// A pseudo-terminal whose slave side is the standard input and error of `ddhost ARGS`, started as `how` says
// (with `session`, the slave is its controlling terminal); standard output goes to the terminal too, or to
// `logFile`. Nothing typed is echoed, and line ends show as written.
struct Terminal {
    int master = -1;
    pid_t pid = -1;

    Terminal(const std::vector<std::string>& args, const std::string& logFile = "", const Start& how = {.session = true}) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        termios mode{};
        tcgetattr(slave, &mode);
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &mode);
        const int log = logFile.empty() ? slave : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid = spawn(args, slave, log, slave, how);
        if (log != slave) close(log);
        close(slave);
    }
    void type(const std::string& keys) const { ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The loop test at a terminal up to the acknowledgement of the fixed output: command 15, the warning, 4 mA,
// command 40.
const std::string kToFixed = "0\n\n0\n0\n";
const std::string kAtFixed = "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n    Enter to go on, a to abort: ";
// From there the input has ended: the acknowledgement is a user abort with no answer, and the abort method runs
// unanswered (its command is not sent).
std::string endedAtFixed(const std::string& ending) {
    return "    -> no answer (" + ending + " ended the input): the user aborts\nrun leave_fixed_current_mode\n"
           "DDMethodRuntime#2.AssignFloat(\"loopCurrent\", R4:0) -> BOOL:-1\n"
           "DDMethodRuntime#2.SetAllResponseCodesHandling(I4:0)\n[6] Delay 3 s: Returning field device to original output.\n[7] Send 40\n"
           "    -> no answer (" + ending + " ended the input): the user aborts\n"
           "[8] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: aborted\n"
           "run transmitter_loop_test: aborted\n";
}
// The loop test waiting at its first exchange, command 15, where no abort stands.
const std::string kAtCommand = "[1] SendCommand 15\n    device's reply: CODE: ";
// From there the input has ended: the command is not sent, and the run ends there, no abort method registered.
std::string endedAtCommand(const std::string& ending) {
    return "[1] SendCommand 15\n    -> no answer (" + ending + " ended the input): the user aborts\n"
           "run transmitter_loop_test: aborted\n";
}

// Ctrl-C at the acknowledgement of the fixed output ends the input there: the run goes on as a user abort, its
// abort method runs, the screen shows the last lines, standard error names the signal, and then SIGINT ends
// ddhost, so that a shell sees a program that Ctrl-C ended.
TEST(DdhostSignals, CtrlCAtATerminalEndsTheInputAndTheAbortMethodRuns) {
    Terminal t({"run", "transmitter_loop_test"});
    ASSERT_GT(t.pid, 0);
    t.type(kToFixed);
    std::string screen;
    ASSERT_TRUE(readUntil(t.master, screen, kAtFixed)) << screen;
    t.type("\x03");
    readUntil(t.master, screen);
    close(t.master);
    EXPECT_EQ(exitStatus(t.pid), -SIGINT) << screen;
    EXPECT_TRUE(has(screen, kAtFixed + "\n" + endedAtFixed("SIGINT"))) << screen;
    EXPECT_TRUE(screen.ends_with("ddhost: exchange 5, Acknowledge \"Field device output is fixed at 4.000 mA.\" had no "
                                 "answer (SIGINT ended the input): the run stopped as a user abort\n"))
        << screen;
}

// A terminal that hangs up (a dropped connection) ends the input there, whether or not SIGHUP reaches ddhost:
// the run goes on as for Ctrl-C and writes its log to the end though the terminal is gone. ddhost then ends by
// SIGHUP, or, where SIGHUP was ignored when it started, there is no signal to end by: it exits with 128 + SIGHUP
// and names the hang-up. A terminal that is not ddhost's controlling one hangs up with no SIGHUP. (Where the
// input ended only by its end, a command would refuse it for ever.)
TEST(DdhostSignals, ATerminalThatHangsUpEndsTheInput) {
    // Made by a constructor: GCC 12 at -O3 takes the aggregate's vector, when the table is undone, for one that
    // may be uninitialised.
    struct Case {
        Case(const char* what, Start how, std::string typed, std::string waiting, int status, std::string end)
            : what(what), how(std::move(how)), typed(std::move(typed)), waiting(std::move(waiting)), status(status),
              end(std::move(end)) {}
        const char* what;
        Start how;
        std::string typed;    // before the hang-up
        std::string waiting;  // the screen when the terminal hangs up
        int status;
        std::string end;      // of the log
    };
    const Case cases[] = {
        {"at a dialog", {.session = true}, kToFixed, kAtFixed, -SIGHUP,
         "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n" + endedAtFixed("SIGHUP")},
        {"at a command", {.session = true}, "", kAtCommand, -SIGHUP, endedAtCommand("SIGHUP")},
        {"at a command, no SIGHUP coming", {.session = false}, "", kAtCommand, -SIGHUP, endedAtCommand("SIGHUP")},
        {"at a dialog, SIGHUP ignored", {.session = true, .ignored = {SIGHUP}}, kToFixed, kAtFixed, 128 + SIGHUP,
         "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n" + endedAtFixed("the terminal's hang-up")},
        {"at a command, SIGHUP ignored", {.session = true, .ignored = {SIGHUP}}, "", kAtCommand, 128 + SIGHUP,
         endedAtCommand("the terminal's hang-up")},
    };
    const std::string log = testing::TempDir() + "ddhost_hangup_" + std::to_string(getpid()) + ".txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terminal t({"run", "transmitter_loop_test"}, log, c.how);
        ASSERT_GT(t.pid, 0);
        t.type(c.typed);
        std::string screen;
        ASSERT_TRUE(readUntil(t.master, screen, c.waiting)) << screen;
        close(t.master);
        EXPECT_EQ(exitStatus(t.pid), c.status) << screen;
        const std::string written = fileText(log);
        EXPECT_TRUE(written.ends_with(c.end)) << written.substr(written.size() - std::min<std::size_t>(written.size(), 2000));
    }
    std::filesystem::remove(log);
}

// Fills the pipe whose read end is `fd` through a writer of its own that does not wait, so that the next write to
// it waits; returns the bytes written.
std::size_t fill(int fd) {
    const int filler = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_NONBLOCK);
    const std::string block(4096, '.');
    std::size_t filled = 0;
    for (ssize_t n; filler >= 0 && (n = write(filler, block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
    if (filler >= 0) close(filler);
    return filled;
}

// Reads the pipe `fd` to its end and adds what comes after the `filled` bytes of fill() to `text`.
void readPast(int fd, std::size_t filled, std::string& text) {
    ASSERT_GT(filled, 0u) << "the pipe was not filled";
    std::string all;
    readUntil(fd, all);
    ASSERT_GE(all.size(), filled);
    text += all.substr(filled);
}

// Sends `signal` to `pid` once it waits in a write (to a pipe that fill() filled), and waits until it is delivered.
void signalWhileWriting(pid_t pid, int signal) {
    for (int i = 0; !writing(pid); ++i) {
        ASSERT_LT(i, 600000) << "ddhost never waited to write";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    deliver(pid, signal);
}

// Where SIGHUP was ignored and the terminal hangs up, the hang-up is the run's one cause of its end: a SIGTERM or
// SIGINT that comes later, while the abort method runs, changes nothing in the log, the message or the exit.
// The dialogs and the message go to a pipe of their own, and the log to one that is full when the abort method
// writes, so that the signal meets ddhost there.
TEST(DdhostSignals, ASignalAfterTheTerminalHungUpChangesNothing) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        int log[2], seen[2];
        ASSERT_EQ(pipe(log), 0);
        ASSERT_EQ(pipe(seen), 0);
        const pid_t pid = spawn({"run", "transmitter_loop_test"}, slave, log[1], seen[1], {.session = true, .ignored = {SIGHUP}});
        ASSERT_GT(pid, 0);
        close(slave);
        close(log[1]);
        close(seen[1]);
        ASSERT_EQ(write(master, kToFixed.data(), kToFixed.size()), static_cast<ssize_t>(kToFixed.size()));
        std::string shown, written;
        ASSERT_TRUE(readUntil(seen[0], shown, kAtFixed)) << shown;
        ASSERT_TRUE(readUntil(log[0], written, "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n")) << written;
        const std::size_t filled = fill(log[0]);
        close(master);
        signalWhileWriting(pid, signal);
        readPast(log[0], filled, written);
        readUntil(seen[0], shown);
        close(log[0]);
        close(seen[0]);
        EXPECT_EQ(exitStatus(pid), 128 + SIGHUP) << shown;
        EXPECT_TRUE(written.ends_with("[5] Acknowledge: Field device output is fixed at 4.000 mA.\n" +
                                      endedAtFixed("the terminal's hang-up")))
            << written;
        EXPECT_TRUE(shown.ends_with("ddhost: exchange 5, Acknowledge \"Field device output is fixed at 4.000 mA.\" had no "
                                    "answer (the terminal's hang-up ended the input): the run stopped as a user abort\n"))
            << shown;
    }
}

// ddhost reading a transcript from a pipe, and writing its log to another: `in` is written to, `out` read.
struct Piped {
    pid_t pid = -1;
    int in = -1;
    int out = -1;

    explicit Piped(const std::vector<std::string>& args, const Start& how = {}) {
        int input[2], output[2];
        if (pipe(input) != 0) return;
        if (pipe(output) != 0) return;
        pid = spawn(args, input[0], output[1], output[1], how);
        close(input[0]);
        close(output[1]);
        in = input[1];
        out = output[0];
    }
    ~Piped() {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
    }
};

// Answers that run out end the input, and so does a line that does not fit: what ended it first is its one cause,
// and a signal that comes later, while the abort method runs, changes nothing in the log, the message or the exit.
// The log's pipe is full when the abort method writes, so that the signal meets ddhost there.
TEST(DdhostSignals, ASignalAfterTheInputEndedChangesNothing) {
    const struct {
        const char* what;
        std::string last;  // written after the list's question, before the input's end
        std::string end;   // of the log, from the list's question on, and the message
    } ends[] = {
        {"the answers ran out", "",
         "    choice (a to abort): \n    -> no answer (input ended): the user aborts\nrun return_to_normal\n"
         "[4] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
         "run transmitter_loop_test: aborted\nddhost: exchange 3, SelectFromList \"Choose Analog Output level:\" had no "
         "answer (standard input ended): the run stopped as a user abort\n"},
        {"a line that does not fit", "9\n",
         "    choice (a to abort): 9\n    -> no answer (standard input:2 does not fit: the input ends): the user aborts\n"
         "run return_to_normal\n[4] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
         "run transmitter_loop_test: aborted\nddhost: standard input:2: exchange 3, SelectFromList \"Choose Analog "
         "Output level:\", asks for a choice; the line gives \"9\": out of range: the list has 5 options (0 to 4)\n"},
    };
    for (const auto& e : ends)
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(e.what + std::string(", then ") + strsignal(signal));
            Piped p({"run", "transmitter_loop_test"});
            ASSERT_GT(p.pid, 0);
            ASSERT_EQ(write(p.in, "0\n", 2), 2);
            std::string log;
            ASSERT_TRUE(readUntil(p.out, log, "      4) End\n    choice (a to abort): ")) << log;
            const std::size_t filled = fill(p.out);
            ASSERT_EQ(write(p.in, e.last.data(), e.last.size()), static_cast<ssize_t>(e.last.size()));
            close(std::exchange(p.in, -1));
            signalWhileWriting(p.pid, signal);
            readPast(p.out, filled, log);
            EXPECT_EQ(exitStatus(p.pid), 1) << log;
            EXPECT_TRUE(log.ends_with("      4) End\n" + e.end)) << log;
        }
}

// SIGTERM while ddhost waits for a line ends the input there: the list has no answer, a user abort, and the abort
// method registered by then runs; then SIGTERM ends ddhost.
TEST(DdhostSignals, ATerminationWhileWaitingForALineEndsTheInput) {
    Piped p({"run", "transmitter_loop_test"});
    ASSERT_GT(p.pid, 0);
    ASSERT_EQ(write(p.in, "0\n", 2), 2);
    std::string log;
    ASSERT_TRUE(readUntil(p.out, log, "[3] SelectFromList: Choose Analog Output level:\n")) << log;
    ASSERT_TRUE(readUntil(p.out, log, "    choice (a to abort): ")) << log;
    ASSERT_EQ(kill(p.pid, SIGTERM), 0);
    readUntil(p.out, log);
    EXPECT_EQ(exitStatus(p.pid), -SIGTERM) << log;
    EXPECT_TRUE(log.ends_with("      4) End\n    choice (a to abort): \n"
                              "    -> no answer (SIGTERM ended the input): the user aborts\nrun return_to_normal\n"
                              "[4] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
                              "run transmitter_loop_test: aborted\nddhost: exchange 3, SelectFromList \"Choose Analog "
                              "Output level:\" had no answer (SIGTERM ended the input): the run stopped as a user abort\n"))
        << log;
}

// Endless answers (each list's first option, each command answered 0) run until a signal ends the input, beyond
// the million runtime calls that the runaway guard allows between two answers: the run then ends as a user
// abort, and its abort method runs. Under a sanitizer, many times slower, a tenth of the way serves.
TEST(DdhostSignals, EndlessAnswersRunUntilASignalEndsThem) {
    Piped p({"run", "transmitter_loop_test"});
    ASSERT_GT(p.pid, 0);
    const pid_t writer = endlessly(p.in, "0\n");
    close(std::exchange(p.in, -1));
    std::string tail;
    // An exchange of this loop is about 3.7 runtime calls: 300,000 exchanges are some 1,100,000 calls.
    const std::string exchange = DD_SANITIZED ? "\n[30000] " : "\n[300000] ";
    const bool far = readUntil(p.out, tail, exchange, 1 << 17, std::chrono::seconds(240));
    if (far) kill(p.pid, SIGTERM);
    readUntil(p.out, tail, "", 1 << 17);
    const int status = exitStatus(p.pid);
    kill(writer, SIGTERM);
    exitStatus(writer);
    ASSERT_TRUE(far) << tail;
    EXPECT_FALSE(has(tail, "stopped after")) << tail;
    EXPECT_EQ(status, -SIGTERM) << tail;
    EXPECT_TRUE(has(tail, "run leave_fixed_current_mode\n")) << tail;
    EXPECT_TRUE(has(tail, "run leave_fixed_current_mode: aborted\nrun transmitter_loop_test: aborted\nddhost: exchange "))
        << tail;
    EXPECT_TRUE(tail.ends_with(" had no answer (SIGTERM ended the input): the run stopped as a user abort\n")) << tail;
}

// A second SIGINT ends ddhost at once, as a person pressing Ctrl-C again expects; a repeated SIGTERM changes
// nothing. ddhost is kept from its end by its log, which nobody reads, so that each signal meets it running.
TEST(DdhostSignals, ASecondInterruptEndsDdhostARepeatedTerminationChangesNothing) {
    for (const int signal : {SIGINT, SIGTERM}) {
        Piped p({"run", "transmitter_loop_test"});
        ASSERT_GT(p.pid, 0);
        const pid_t writer = endlessly(p.in, "0\n");
        close(std::exchange(p.in, -1));
        for (int i = 0; !writing(p.pid); ++i) {  // until the log has filled its pipe
            ASSERT_LT(i, 1000000);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        SCOPED_TRACE(strsignal(signal));
        deliver(p.pid, signal);
        EXPECT_EQ(waitpid(p.pid, nullptr, WNOHANG), 0) << "the first one ended ddhost";
        deliver(p.pid, signal);
        std::string tail;
        readUntil(p.out, tail, "", 1 << 16);
        const int status = exitStatus(p.pid);
        kill(writer, SIGTERM);
        exitStatus(writer);
        if (signal == SIGINT) {
            EXPECT_EQ(status, -SIGINT) << tail;
        } else {
            EXPECT_EQ(status, -SIGTERM) << tail;
            EXPECT_TRUE(tail.ends_with(" had no answer (SIGTERM ended the input): the run stopped as a user abort\n"))
                << tail;
        }
    }
}

// A signal ignored when ddhost starts stays ignored, as `nohup` and a script's background job leave SIGHUP and
// SIGINT: it changes nothing, and the run goes on to its end.
TEST(DdhostSignals, ASignalIgnoredWhenDdhostStartsStaysIgnored) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Piped p({"run", "transmitter_loop_test"}, {.ignored = {signal}});
        ASSERT_GT(p.pid, 0);
        ASSERT_EQ(write(p.in, "0\n", 2), 2);
        std::string log;
        ASSERT_TRUE(readUntil(p.out, log, "      4) End\n    choice (a to abort): ")) << log;
        deliver(p.pid, signal);
        ASSERT_EQ(write(p.in, "4\n", 2), 2);
        close(std::exchange(p.in, -1));
        readUntil(p.out, log);
        EXPECT_EQ(exitStatus(p.pid), 0) << log;
        EXPECT_TRUE(log.ends_with("    -> choice 4\nDDMethodRuntime#1.ProcessAbort()\nrun return_to_normal\n"
                                  "[4] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
                                  "run transmitter_loop_test: aborted\n"))
            << log;
    }
}

// A script that runs ddhost stops at Ctrl-C as it stops for any program that Ctrl-C ends: bash goes on to its
// next command only when the program handled the signal and exited. The interrupt reaches the script and
// ddhost together, as a terminal's interrupt key sends it to the foreground process group.
TEST(DdhostSignals, CtrlCStopsAScriptThatRunsDdhost) {
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string script = std::string("for i in 1 2 3; do ") + DD_DDHOST_PATH + " --package " + DD_PACKAGE_PATH +
                               " run transmitter_loop_test; echo \"carried on $i\"; done";
    const pid_t pid = fork();
    if (pid == 0) {
        if (setsid() < 0 || dup2(input[0], 0) < 0 || dup2(output[1], 1) < 0 || dup2(output[1], 2) < 0) _exit(126);
        close_range(3, ~0U, 0);
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    ASSERT_EQ(write(input[1], "0\n", 2), 2);
    std::string log;
    ASSERT_TRUE(readUntil(output[0], log, "      4) End\n    choice (a to abort): ")) << log;
    ASSERT_EQ(kill(-pid, SIGINT), 0);
    close(input[1]);  // a script that carried on would find its input ended
    readUntil(output[0], log);
    close(output[0]);
    EXPECT_EQ(exitStatus(pid), -SIGINT) << log;
    EXPECT_TRUE(has(log, "run return_to_normal: ended\nrun transmitter_loop_test: aborted\nddhost: exchange 3, ")) << log;
    EXPECT_FALSE(has(log, "carried on")) << log;
}

// Whether the process `pid` catches `signal` and sleeps (its state, after the label and blanks, is S).
bool catchesAndSleeps(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool sleeps = false;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:")) {
            const auto state = line.find_first_not_of(" \t", 6);
            sleeps = state != std::string::npos && line[state] == 'S';
        }
        if (line.starts_with("SigCgt:") && !(std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))))
            return false;
    }
    return sleeps;
}

// A signal while an answers file that is a named pipe waits for its writer ends the input as anywhere else: it is
// named, and ddhost ends by it.
TEST(DdhostSignals, ASignalWhileANamedPipeWaitsForItsWriterEndsTheInput) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string fifo = testing::TempDir() + "ddhost_fifo_" + std::to_string(getpid());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        Piped p({"run", "transmitter_loop_test", "--answers", fifo});
        ASSERT_GT(p.pid, 0);
        for (int i = 0; !catchesAndSleeps(p.pid, signal); ++i) {
            ASSERT_LT(i, 600000) << "ddhost never waited";
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_EQ(kill(p.pid, signal), 0);
        std::string log;
        readUntil(p.out, log);
        EXPECT_EQ(exitStatus(p.pid), -signal) << log;
        EXPECT_TRUE(log.ends_with("(" + signalName(signal) + " ended the input): the run stopped as a user abort\n"))
            << log;
        std::filesystem::remove(fifo);
    }
}

// Whether the pipe that `fd` is an end of holds nothing: its reader has taken every byte written.
bool drained(int fd) {
    int held = -1;
    return ioctl(fd, FIONREAD, &held) == 0 && held == 0;
}

// The loop test's list of output levels, waiting for its answer.
const std::string kLevels = "SelectFromList: Choose Analog Output level:\n      0) 4 mA\n      1) 20 mA\n      2) Simulate Alarm\n"
                            "      3) Other\n      4) End\n    choice (a to abort): ";

// A log whose reader left is no end of the input. The log is lost at a command (its reader leaves at the list
// before it), which is then a user abort; the abort method that runs waits for its line, and a signal or the
// terminal's hang-up there ends the input as anywhere else: ddhost names it and ends by it (where SIGHUP was
// ignored, the hang-up is named and the exit is 129). From a terminal the dialogs and the message go to a pipe of
// their own; from a pipe the message does.
TEST(DdhostSignals, ASignalOrAHangUpAfterTheLogsReaderLeftEndsTheInput) {
    const struct {
        const char* what;
        bool terminal;    // the input is a terminal, ddhost's controlling one but where `noSession`; else a pipe
        int signal;       // sent while the abort method waits (at a terminal SIGINT is its key); 0: the terminal hangs up
        bool noSession;   // no SIGHUP comes with the hang-up
        bool hupIgnored;  // SIGHUP was ignored when ddhost started
        int status;
        const char* ending;  // as the message names it
    } cases[] = {
        {"Ctrl-C at a terminal", true, SIGINT, false, false, -SIGINT, "SIGINT"},
        {"SIGTERM at a terminal", true, SIGTERM, false, false, -SIGTERM, "SIGTERM"},
        {"SIGHUP at a terminal", true, SIGHUP, false, false, -SIGHUP, "SIGHUP"},
        {"a terminal that hangs up", true, 0, false, false, -SIGHUP, "SIGHUP"},
        {"a terminal that hangs up, no SIGHUP coming", true, 0, true, false, -SIGHUP, "SIGHUP"},
        {"a terminal that hangs up, SIGHUP ignored", true, 0, false, true, 128 + SIGHUP, "the terminal's hang-up"},
        {"SIGINT at a pipe", false, SIGINT, false, false, -SIGINT, "SIGINT"},
        {"SIGTERM at a pipe", false, SIGTERM, false, false, -SIGTERM, "SIGTERM"},
        {"SIGHUP at a pipe", false, SIGHUP, false, false, -SIGHUP, "SIGHUP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int input[2] = {-1, -1}, log[2], seen[2];
        if (c.terminal) {
            input[1] = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(input[1], 0);
            ASSERT_EQ(grantpt(input[1]), 0);
            ASSERT_EQ(unlockpt(input[1]), 0);
            input[0] = open(ptsname(input[1]), O_RDWR | O_NOCTTY);
        } else {
            ASSERT_EQ(pipe(input), 0);
        }
        ASSERT_GE(input[0], 0);
        ASSERT_EQ(pipe(log), 0);
        ASSERT_EQ(pipe(seen), 0);
        Start how{.session = c.terminal && !c.noSession};
        if (c.hupIgnored) how.ignored.push_back(SIGHUP);
        const pid_t pid = spawn({"run", "transmitter_loop_test"}, input[0], log[1], seen[1], how);
        ASSERT_GT(pid, 0);
        close(input[0]);
        close(log[1]);
        close(seen[1]);
        // Up to the list (at a terminal [3], from a pipe [6]), whose answer is taken after the log's reader left.
        const std::string before = c.terminal ? "0\n\n" : "0\n0\n0\n";
        ASSERT_EQ(write(input[1], before.data(), before.size()), static_cast<ssize_t>(before.size()));
        std::string shown, written;
        ASSERT_TRUE(readUntil(c.terminal ? seen[0] : log[0], c.terminal ? shown : written,
                              (c.terminal ? "[3] " : "[6] ") + kLevels))
            << shown << written;
        close(log[0]);
        ASSERT_EQ(write(input[1], "0\n", 2), 2);
        if (c.terminal) {  // the command [4] lost the log, unasked; the abort method's acknowledgement waits
            ASSERT_TRUE(readUntil(seen[0], shown,
                                  "[4] Send 40\n[5] Acknowledge: Return loop to automatic control.\n"
                                  "    Enter to go on, a to abort: "))
                << shown;
        } else {  // the command [7] lost the log; the abort method's command waits for its line
            for (int i = 0; !drained(input[1]) || !catchesAndSleeps(pid, c.signal); ++i) {
                ASSERT_LT(i, 600000) << "ddhost never waited";
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        if (c.signal == 0) {
            close(std::exchange(input[1], -1));
        } else if (c.terminal && c.signal == SIGINT) {
            ASSERT_EQ(write(input[1], "\x03", 1), 1);
        } else {
            ASSERT_EQ(kill(pid, c.signal), 0);
        }
        // Within seconds: a dropped signal leaves ddhost running, and it is then killed at once.
        const bool ended = readUntil(seen[0], shown, "", std::string::npos, std::chrono::seconds(10));
        close(seen[0]);
        if (input[1] >= 0) close(input[1]);
        EXPECT_EQ(exitStatus(pid, ended ? kDeadline : std::chrono::seconds(0)), c.status) << shown;
        EXPECT_TRUE(shown.ends_with(std::string("ddhost: ") + c.ending +
                                    " ended the input\nddhost: cannot write output: Broken pipe\n"))
            << shown;
    }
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
