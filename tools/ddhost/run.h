// ddhost's method runs: the numbered run log and the person at the terminal.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com.h"

namespace hostlib {
class Host;
class ItemCore;
}  // namespace hostlib

namespace ddhost {

struct RunOptions {
    std::string answers;             // the answers file; empty or "-": standard input (a terminal, a pipe, a file)
    bool verbose = false;            // also every other host call, the locals tables and abort-method lists
    std::u16string language = u"en";  // the language segment of the texts shown
};

// What went wrong in a run, in one line, with the exit status it gives: 128 + the number of a signal that ended
// the input, else 1; and the signal that then ends ddhost (0: none).
struct RunFailure : std::runtime_error {
    RunFailure(const std::string& message, int exitStatus, int endingSignal = 0)
        : std::runtime_error(message), status(exitStatus), signal(endingSignal) {}
    int status;
    int signal;
};

// Runs a method item of the host, writing its run log to standard output. While it runs, SIGINT, SIGTERM and
// SIGHUP end its input (see InputSignals). Throws std::runtime_error (one line) for an answers file that cannot
// be read; RunFailure for a line that does not fit the run, an exchange that found no answer, a transcript's
// lines left over when the run ended, a failing run and a signal.
void runMethod(hostlib::Host& host, hostlib::ItemCore& method, const RunOptions& options);

}  // namespace ddhost
