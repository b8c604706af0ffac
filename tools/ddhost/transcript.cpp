#include "tools/ddhost/transcript.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace ddhost {

std::optional<Line> Lines::next(bool wait) {
    for (;;) {
        if (done_) return std::nullopt;
        if (const void* end = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_)) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data());
            if (at - start_ <= Line::kLongest) return take(at, at + 1);
        }
        scanned_ = buffer_.size();
        if (scanned_ - start_ > Line::kLongest) {
            done_ = true;
            return Line{{}, name_ + ":" + std::to_string(++count_), true};
        }
        if (!wait && !there()) return std::nullopt;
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
            done_ = !terminal_;
            if (start_ < buffer_.size()) return take(buffer_.size(), buffer_.size());  // a last line without its end
            return std::nullopt;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait) return std::nullopt;
            pollfd in{fd_, POLLIN, 0};
            ::poll(&in, 1, -1);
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

bool Lines::there() const {
    pollfd in{fd_, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0;
}

Transcript::Transcript(int fd, const std::string& name, bool answersFile, hostlib::MethodScript& script)
    : answersFile_(answersFile) {
    Lines lines(fd, name, false);
    while (auto line = lines.next(true)) {
        Meaning m = meaningOf(*line, script);
        try {
            if (m.kind == Meaning::Kind::Unreadable) throw BadAnswer{m.why};
            if (m.kind == Meaning::Kind::AbortAt) {
                checkAbortAt(m.answer, 1);
                script.abortAt = std::move(m.answer);
            } else if (m.kind != Meaning::Kind::Blank && m.kind != Meaning::Kind::Comment) {
                whole_.push_back(std::move(m));
            }
        } catch (const BadAnswer& bad) {
            throw std::runtime_error(line->where + ": " + bad.message);
        }
    }
    if (lines.error()) throw std::runtime_error("cannot read " + name + ": " + std::strerror(lines.error()));
}

std::optional<Meaning> Transcript::next(bool wait, const hostlib::MethodScript& script) {
    if (!lines_) {
        if (whole_.empty()) return std::nullopt;
        Meaning m = std::move(whole_.front());
        whole_.pop_front();
        return m;
    }
    const auto line = lines_->next(wait);
    if (!line) return std::nullopt;
    return meaningOf(*line, script);
}

void Transcript::checkAbortAt(const hostlib::Answer& a, std::uint64_t next) {
    if (!firstAbortAt_.empty()) throw BadAnswer{"abort-at is given twice (first at " + firstAbortAt_ + ")"};
    if (a.exchange < next) throw BadAnswer{"exchange " + std::to_string(a.exchange) + " has passed"};
    firstAbortAt_ = a.where;
}

Transcript standardInput(hostlib::MethodScript& script) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0 || S_ISDIR(status.st_mode))
        throw std::runtime_error(std::string("cannot read standard input: ") +
                                 std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno));
    if (S_ISREG(status.st_mode)) return Transcript(STDIN_FILENO, "standard input", false, script);
    return Transcript(STDIN_FILENO, isatty(STDIN_FILENO) != 0);
}

Transcript readAnswers(const std::string& path, hostlib::MethodScript& script) {
    auto unreadable = [&](int error) { return std::runtime_error("cannot read " + path + ": " + std::strerror(error)); };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw unreadable(EISDIR);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw unreadable(errno);
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    return Transcript(fd, path, true, script);
}

}  // namespace ddhost
