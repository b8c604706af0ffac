// How each source of answers is read: the bounded lines of a file, a pipe or a terminal, and the transcript
// they make for a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hostlib/runtime.h"
#include "tools/ddhost/line.h"

namespace ddhost {

// While it lives, the first SIGINT, SIGTERM or SIGHUP ends the input of a run: no line is read after it, and a
// read that waits wakes. A second SIGINT ends the process at once; any other later one changes nothing: what ended
// the input first is its one cause. A signal ignored when it is made stays ignored. A terminal that hangs up ends
// the input as SIGHUP does, whether or not the signal comes.
class InputSignals {
public:
    InputSignals();
    ~InputSignals();
    InputSignals(const InputSignals&) = delete;
    InputSignals& operator=(const InputSignals&) = delete;

    // The signal that ended the input first (SIGHUP for a terminal that hung up); 0: none.
    static int received();
    // What ended the input, as messages name it: "SIGINT ended the input".
    static std::string ending();
    // Whether `signal` was handled (it was not ignored when this was made), so that it can end the process.
    static bool handled(int signal);
    // The terminal that is the input hung up.
    static void hangUp();
    // The input ended for another cause (the answers ran out, a line that does not fit): where no signal came
    // first, no signal that comes later is taken.
    static void endedOtherwise();
};

// Ends the process by `signal`, its default action restored.
[[noreturn]] void endBy(int signal);

// The lines of an answers file or of standard input (a pipe, a file, a terminal), read no further than asked.
// The first line loses a UTF-8 byte-order mark; each line has its place ("answers.txt:4"). A line longer than
// Line::kLongest bytes is read no further: it ends the lines. At a terminal the end of the input is not final:
// each end (Ctrl-D) is one, and reading goes on after it; but a terminal that has hung up ends the lines, as a
// hang-up (see InputSignals).
class Lines {
public:
    Lines(int fd, std::string name, bool terminal) : fd_(fd), name_(std::move(name)), terminal_(terminal) {}

    // The next line: with `wait` the next one at all, else only one that is there already (in a file every
    // line is); none at an end of the input (a signal's too), or without `wait` when no whole line is there yet.
    // Each byte is searched once.
    std::optional<Line> next(bool wait);

    int error() const { return error_; }  // why reading failed (the input then ends); 0: it did not

private:
    Line take(std::size_t end, std::size_t next);
    std::size_t crAt(std::size_t end) const;

    // Whether reading now finds something (or the end) without waiting.
    bool there() const;
    // Whether the terminal has hung up.
    bool hungUp() const;
    // Waits until reading finds something (or the end); false when a signal came first.
    bool ready() const;

    int fd_;
    std::string name_;
    bool terminal_;
    std::string buffer_;
    std::size_t start_ = 0;    // where the next line begins in the buffer
    std::size_t scanned_ = 0;  // no line end from start_ up to here
    std::uint64_t count_ = 0;
    bool done_ = false;  // nothing more is read: the end of a file or pipe, a line too long, an error
    int error_ = 0;
};

// The lines of answers for a run, read as the run needs them: from a pipe, a terminal or a file alike. A regular
// file (an answers file, standard input) is first scanned once, keeping nothing, so that a line that cannot be
// read is named before anything runs; then it is read as a pipe that already holds every line is read. Each line
// is what meaningOf says it is. No line is read after a signal has ended the input (see InputSignals).
class Transcript {
public:
    // The lines of `fd`, placed by `name`; the transcript closes `fd` when it `owns` it. Throws std::runtime_error
    // for input that cannot be read and for a line of a regular file that cannot be read.
    Transcript(int fd, const std::string& name, bool answersFile, bool owns, const hostlib::MethodScript& script);
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // The next line: with `wait` the next one at all, else only one that is there already; none at an end of
    // the input.
    std::optional<Meaning> next(bool wait, const hostlib::MethodScript& script);

    // Whether an abort-at can stand: given once, and for an exchange from `next` on.
    void checkAbortAt(const hostlib::Answer& a, std::uint64_t next);

    bool answersFile() const { return answersFile_; }
    bool terminal() const { return terminal_; }
    int error() const { return lines_.error(); }

private:
    struct Owned {  // a descriptor closed with the transcript (-1: none)
        int fd;
        ~Owned();
    };

    Owned owned_;
    bool answersFile_;
    bool terminal_;
    Lines lines_;
    std::string firstAbortAt_;  // where abort-at was given
};

// Standard input as the run's answers. Throws std::runtime_error as Transcript does.
Transcript standardInput(const hostlib::MethodScript& script);

// An answers file as the run's answers. Throws std::runtime_error as Transcript does.
Transcript readAnswers(const std::string& path, const hostlib::MethodScript& script);

}  // namespace ddhost
