// ddhost's line reader in this process, with the wait it makes for input seen from outside: poll is this
// program's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "tests/support/in_child.h"
#include "tools/ddhost/transcript.h"

namespace {

int gWaits = 0;           // the waits without end the reader began
bool gWaitedOut = false;  // one of them ended only at its time limit

}  // namespace

// A wait without end (the reader waiting for input) meets SIGTERM just before it begins, as a signal may come
// between the reader's last look and its wait; the wait is then bounded to 10 s. Every other poll is passed on.
extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
    const bool endless = timeout < 0;
    if (endless) {
        ++gWaits;
        std::raise(SIGTERM);
        timeout = 10'000;
    }
    const timespec limit{timeout / 1000, (timeout % 1000) * 1'000'000L};
    const int ready = static_cast<int>(syscall(SYS_ppoll, fds, count, &limit, nullptr, 0));
    if (endless && ready == 0) gWaitedOut = true;
    return ready;
}

namespace {

// The reader waits for its input and for the signals that end it at once: a signal that came just before the
// wait ends it at its start. (A wait for the input alone would see nothing of that signal, and last until the
// input came.)
TEST(DdhostLineWait, ASignalJustBeforeTheWaitEndsIt) {
    int input[2];
    ASSERT_EQ(pipe(input), 0);  // a writer that writes nothing
    {
        const ddhost::InputSignals signals;
        ddhost::Lines lines(input[0], "pipe", false);
        EXPECT_FALSE(lines.next(true));
        EXPECT_EQ(ddhost::InputSignals::received(), SIGTERM);
    }
    EXPECT_EQ(gWaits, 1);
    EXPECT_FALSE(gWaitedOut) << "the signal that came just before the wait did not end it";
    close(input[0]);
    close(input[1]);
}

// A terminal that hangs up ends its lines, whatever ended the input first: where the input had ended for another
// cause, the hang-up is not its cause, nor is the SIGTERM that meets the wait, and reading stops all the same. In a
// child process, so that a reader that never stops fails within seconds.
TEST(DdhostLineWait, ATerminalThatHangsUpEndsTheLinesAfterTheInputEndedOtherwise) {
    const auto found = ddtest::inChild(
        [] {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return std::string("no terminal");
            const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
            if (terminal < 0) return std::string("no terminal");
            std::string wrong;
            const ddhost::InputSignals signals;
            ddhost::InputSignals::endedOtherwise();
            ddhost::Lines lines(terminal, "terminal", true);
            close(master);
            if (lines.next(true)) wrong += "a line after the hang-up\n";
            if (lines.next(true)) wrong += "a line at the next look\n";
            if (const int cause = ddhost::InputSignals::received(); cause != 0)
                wrong += "the input ended by signal " + std::to_string(cause) + "\n";
            return wrong;
        },
        ddtest::Proc::mounted, 10);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "");
}

}  // namespace
