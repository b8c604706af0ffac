#include "tools/ddhost/transcript.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ddhost {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gReceived = 0;  // the first signal (SIGHUP for a hang-up), which later ones keep
volatile std::sig_atomic_t gHungUp = 0;    // it was the terminal's hang-up where SIGHUP is ignored
volatile std::sig_atomic_t gEndedOtherwise = 0;  // the input ended first for another cause: no signal is taken
int gWake[2] = {-1, -1};  // a pipe the handler writes to, so that a poll waiting for input wakes
struct sigaction gBefore[std::size(kEndingSignals)];
bool gHandled[std::size(kEndingSignals)];

// The signal recorded wakes a wait for input; one that changes nothing leaves nothing to read, so that a wait
// after it blocks.
extern "C" void onEndingSignal(int signal) {
    if (gReceived != 0 || gEndedOtherwise != 0) return;
    gReceived = signal;
    if (gWake[1] >= 0) {
        const int saved = errno;
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
        errno = saved;
    }
}

sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals) sigaddset(&ending, signal);
    return ending;
}

// While it lives, the ending signals wait: what records the input's end is not cut short by one.
struct EndingSignalsWait {
    sigset_t before;
    EndingSignalsWait() {
        const sigset_t ending = endingSignals();
        ::sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~EndingSignalsWait() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

std::string signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace

InputSignals::InputSignals() {
    gReceived = 0;
    gHungUp = 0;
    gEndedOtherwise = 0;
    // The pipe stays clear of standard input, output and error, which may be closed.
    int made[2];
    if (::pipe2(made, O_CLOEXEC | O_NONBLOCK) == 0) {
        for (int i = 0; i < 2; ++i) {
            gWake[i] = made[i] > STDERR_FILENO ? made[i] : ::fcntl(made[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (gWake[i] != made[i]) ::close(made[i]);
        }
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        // One ignored from the start (nohup, a script's background job) stays ignored.
        gHandled[i] = ::sigaction(kEndingSignals[i], nullptr, &gBefore[i]) == 0 && gBefore[i].sa_handler != SIG_IGN;
        if (!gHandled[i]) continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        action.sa_mask = endingSignals();  // one handled at a time: the first stays recorded
        // No SA_RESTART: a read that waits returns. A second SIGINT takes its default action.
        action.sa_flags = kEndingSignals[i] == SIGINT ? SA_RESETHAND : 0;
        ::sigaction(kEndingSignals[i], &action, nullptr);
    }
}

InputSignals::~InputSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (gHandled[i]) ::sigaction(kEndingSignals[i], &gBefore[i], nullptr);
    for (int& fd : gWake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int InputSignals::received() { return gReceived; }

std::string InputSignals::ending() {
    return (gHungUp ? "the terminal's hang-up" : signalName(gReceived)) + " ended the input";
}

bool InputSignals::handled(int signal) {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == signal) return gHandled[i];
    return false;
}

void InputSignals::hangUp() {
    // As if SIGHUP had come (it may come still, or never). Where SIGHUP is ignored the hang-up is named, there
    // being no signal.
    const EndingSignalsWait wait;
    if (gReceived == 0 && gEndedOtherwise == 0 && !handled(SIGHUP)) gHungUp = 1;
    onEndingSignal(SIGHUP);
}

void InputSignals::endedOtherwise() {
    const EndingSignalsWait wait;
    if (gReceived == 0) gEndedOtherwise = 1;
}

void endBy(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);  // not reached
}

std::optional<Line> Lines::next(bool wait) {
    for (;;) {
        if (InputSignals::received()) done_ = true;
        if (done_) return std::nullopt;
        if (const void* end = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_)) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data());
            if (at - start_ <= Line::kLongest + crAt(at)) return take(at, at + 1);
        }
        scanned_ = buffer_.size();
        if (scanned_ - start_ > Line::kLongest + crAt(scanned_)) {
            done_ = true;
            return Line{{}, name_ + ":" + std::to_string(++count_), true};
        }
        if (!wait && !there()) return std::nullopt;
        if (wait && !ready()) continue;
        if (start_ > 0) {  // only the start of a line is left: it moves to the front
            buffer_.erase(0, start_);
            scanned_ -= start_;
            start_ = 0;
        }
        char chunk[16384];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            if (terminal_ && hungUp()) {  // no line is read after a hang-up, whatever ended the input first
                InputSignals::hangUp();
                done_ = true;
                return std::nullopt;
            }
            done_ = !terminal_;
            if (start_ < buffer_.size()) return take(buffer_.size(), buffer_.size());  // a last line without its end
            return std::nullopt;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait) return std::nullopt;
        } else if (errno != EINTR) {
            done_ = true;
            error_ = errno;
        }
    }
}

Line Lines::take(std::size_t end, std::size_t next) {
    Line line{buffer_.substr(start_, end - start_), name_ + ":" + std::to_string(++count_)};
    start_ = scanned_ = next;
    if (count_ == 1 && line.text.starts_with("\xEF\xBB\xBF")) line.text.erase(0, 3);  // a byte-order mark
    return line;
}

// 1 when a CR stands before `end`, the end of a line (a CR before its LF is no part of the line's length).
std::size_t Lines::crAt(std::size_t end) const { return end > start_ && buffer_[end - 1] == '\r' ? 1 : 0; }

// A terminal that hung up reports it with each end of input it gives; an end typed (Ctrl-D) reports none.
bool Lines::hungUp() const {
    pollfd in{fd_, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && (in.revents & POLLHUP) != 0;
}

bool Lines::there() const {
    pollfd in{fd_, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0;
}

bool Lines::ready() const {
    pollfd in[] = {{fd_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
    return ::poll(in, 2, -1) > 0 && in[0].revents != 0;
}

Transcript::Owned::~Owned() {
    if (fd >= 0) ::close(fd);
}

Transcript::Transcript(int fd, const std::string& name, bool answersFile, bool owns, const hostlib::MethodScript& script)
    : owned_{owns ? fd : -1}, answersFile_(answersFile), terminal_(!answersFile && isatty(fd) != 0),
      lines_(fd, name, terminal_) {
    const auto unreadable = [&](int error) { return std::runtime_error("cannot read " + name + ": " + std::strerror(error)); };
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw unreadable(errno);
    if (S_ISDIR(status.st_mode)) throw unreadable(EISDIR);
    if (!S_ISREG(status.st_mode)) return;
    // The scan: each line is read as the run will read it.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    Lines scan(fd, name, false);
    while (const auto line = scan.next(true)) {
        const Meaning m = meaningOf(*line, script);
        if (m.kind == Meaning::Kind::Unreadable) throw std::runtime_error(line->where + ": " + m.why);
    }
    if (scan.error()) throw unreadable(scan.error());
    if (start < 0 || ::lseek(fd, start, SEEK_SET) != start) throw unreadable(errno);
}

std::optional<Meaning> Transcript::next(bool wait, const hostlib::MethodScript& script) {
    const auto line = lines_.next(wait);
    if (!line) return std::nullopt;
    return meaningOf(*line, script);
}

void Transcript::checkAbortAt(const hostlib::Answer& a, std::uint64_t next) {
    if (!firstAbortAt_.empty()) throw BadAnswer{"abort-at is given twice (first at " + firstAbortAt_ + ")"};
    abortAtInTime(a, next, false);
    firstAbortAt_ = a.where;
}

Transcript standardInput(const hostlib::MethodScript& script) {
    return Transcript(STDIN_FILENO, "standard input", false, false, script);
}

Transcript readAnswers(const std::string& path, const hostlib::MethodScript& script) {
    // A named pipe is opened without waiting for its writer: the run waits for its lines as for a pipe's, where a
    // signal ends the wait (an open that waited would miss one that came just before it).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
    }
    return Transcript(fd, path, true, true, script);
}

}  // namespace ddhost
