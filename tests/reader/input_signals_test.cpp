// ddhost's handler of the signals that end the input, in this process, with what it sees as it runs: write, which
// it calls once it has recorded a signal, is this program's own.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "tools/ddhost/transcript.h"

namespace {

bool gWatched = false;     // a write now is the handler's
int gOthersWaited = -1;  // at the handler's write: 1 when every ending signal was blocked, else 0

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (gWatched) {
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        gOthersWaited = sigismember(&blocked, SIGINT) == 1 && sigismember(&blocked, SIGTERM) == 1 &&
                        sigismember(&blocked, SIGHUP) == 1;
    }
    return syscall(SYS_write, fd, data, size);
}

namespace {

// While the handler records one ending signal, the others wait until it returns: one that came between its look
// at what was recorded and its record would be recorded and then overwritten.
TEST(DdhostInputSignals, WhileOneEndingSignalIsHandledTheOthersWait) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const ddhost::InputSignals signals;
        gOthersWaited = -1;
        gWatched = true;
        std::raise(signal);
        gWatched = false;
        EXPECT_EQ(ddhost::InputSignals::received(), signal);
        EXPECT_EQ(gOthersWaited, 1);
    }
}

}  // namespace
