// ddhost's method runs: the numbered run log and the person at the terminal.
#pragma once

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

// Runs a method item of the host, writing its run log to standard output. Throws std::runtime_error
// (one line) for an answers file that cannot be read or does not fit the run, an exchange that found no
// answer, a transcript's lines left over when the run ended, and a failing run.
void runMethod(hostlib::Host& host, hostlib::ItemCore& method, const RunOptions& options);

}  // namespace ddhost
