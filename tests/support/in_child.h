// Runs a test's body in a child process, with /proc or in a mount namespace of its own without it (as in a
// chroot or a small container), and gives what the body found wrong.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace ddtest {
enum class Proc { mounted, unmounted };

// Runs `body` in a child process and gives what it returned: what it found wrong, one line each, "" for
// nothing (no assertion of the child reaches the test). How the child ended is added when it crashed, failed
// to answer or took longer than `seconds` (then it is killed). Nothing when /proc is to be unmounted and this
// machine cannot make a mount namespace without it.
inline std::optional<std::string> inChild(const std::function<std::string()>& body, Proc proc,
                                          unsigned seconds = 60) {
    constexpr int kNoNamespace = 77;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "no pipe: " + std::string(std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0) return "no child: " + std::string(std::strerror(errno));
    if (pid == 0) {
        close(pipeEnds[0]);
        if (proc == Proc::unmounted) {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                _exit(kNoNamespace);
            while (umount2("/proc", MNT_DETACH) == 0) {
            }
            if (access("/proc/self/maps", F_OK) == 0) _exit(kNoNamespace);
        }
        std::string found;
        try {
            found = body();
        } catch (const std::exception& e) {
            found = std::string("threw ") + e.what();
        } catch (...) {
            found = "threw";
        }
        for (std::size_t at = 0; at < found.size();) {
            const ssize_t n = write(pipeEnds[1], found.data() + at, found.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(2);
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string found;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            found += "\n(the child took longer than " + std::to_string(seconds) + " seconds)";
            break;
        }
        pollfd p{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;
        char buffer[4096];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        found.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace && proc == Proc::unmounted) return std::nullopt;
    if (WIFSIGNALED(status))
        found += "\n(the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        found += "\n(the child exited with " + std::to_string(WEXITSTATUS(status)) + ")";
    return found;
}
}  // namespace ddtest
