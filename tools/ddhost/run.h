// ddhost's method runs: the answers file, the numbered run log and the person at the terminal.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

namespace hostlib {
class Host;
class ItemCore;
}  // namespace hostlib

namespace ddhost {

struct RunOptions {
    std::string answers;             // the answers file; empty: standard input (a terminal, a pipe, a file)
    bool verbose = false;            // also every other host call, the locals tables and abort-method lists
    std::u16string language = u"en";  // the language segment of the texts shown
};

// The lines of an answers file, for the usage text.
std::string answersUsage();

// Text that a user wrote, as messages and the log show it: control bytes and bytes of no UTF-8 character as
// \xNN, and no more than 80 characters of it.
std::string readable(std::string_view text);

// Runs a method item of the host, writing its run log to standard output. Throws std::runtime_error
// (one line) for an answers file that cannot be read or does not fit the run, an exchange that found no
// answer, a transcript's lines left over when the run ended, and a failing run.
void runMethod(hostlib::Host& host, hostlib::ItemCore& method, const RunOptions& options);

}  // namespace ddhost
