// The command-line host, run as a user runs it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Output {
    int status;
    std::string text;
};

Output run(const std::string& command);
Output typedInto(const std::string& format, const std::string& args);

// ddhost with a terminal for standard input, as a person runs it, and for standard output unless `logFile`
// names a file for it (which then takes no more than `logLimit` bytes, when given). `typed` is what the person
// types (the terminal does not echo it; "\x04" is Ctrl-D); the input ends for good after it (Ctrl-D twice).
// `screen` is what the terminal shows.
struct AtTerminal {
    int status = -1;
    std::string screen;
};
AtTerminal atTerminal(const std::string& args, const std::string& typed, const std::string& logFile = "",
                      rlim_t logLimit = RLIM_INFINITY);

Output ddhost(const std::string& args) {
    return run(std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args + " 2>&1");
}

// ddhost with standard input fed by printf (FORMAT in printf's syntax), as a person typing.
Output typedInto(const std::string& format, const std::string& args) {
    return run("printf '" + format + "' | " + std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " +
               args + " 2>&1");
}

Output run(const std::string& command) {
    Output out{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.text.append(buf.data(), n);
    out.status = pclose(pipe);
    return out;
}

// A file in a folder of this test run's own (apart from other runs at the same time), removed at its end.
std::string scratch(const std::string& name) {
    static const struct Folder {
        std::string path = testing::TempDir() + "ddhost_" + std::to_string(getpid()) + "/";
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path + name;
}

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(Ddhost, InfoShowsTheIdentity) {
    const Output o = ddhost("info");
    EXPECT_EQ(o.status, 0) << o.text;
    for (const char* expected : {"ManufacturerName: \"TALVERNIK\"", "DeviceName: \"Q4T7 V03.02\"",
                                 "Version: \" 1.4.181.2\"", "ServerName: \"KDXQVLHR500K90302.dll\"",
                                 "  3: \"root_menu\"", "  7: \"\"", "DeviceIcon: icon 32x32, 16x16"})
        EXPECT_NE(o.text.find(expected), std::string::npos) << expected << "\n" << o.text;
}

TEST(Ddhost, LoadsThePackageBesideItByDefault) {
    const Output o = run(std::string(DD_DDHOST_PATH) + " info 2>&1");
    EXPECT_EQ(o.status, 0) << o.text;
    const std::string folder = std::filesystem::canonical(DD_DDHOST_PATH).parent_path().string();
    EXPECT_NE(o.text.find("ServerPath: \"" + folder + "\"\n"), std::string::npos) << o.text;

    const Output missing = run(std::string(DD_DDHOST_PATH) + " --package /nonexistent/package.so info 2>&1");
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(lines(missing.text), 1u) << missing.text;
}

// A package file that does not load says why, in one form: no such file, a folder, a file that is no
// shared library, the loader's own message for a library it refuses, a library without the entry points.
TEST(Ddhost, APackageThatDoesNotLoadSaysWhy) {
    const std::string notLibrary = scratch("not_a_library.so");
    std::ofstream(notLibrary) << std::string(200, '#') << "\n";
    const std::string unresolved = DD_UNRESOLVED_TEST_MODULE_PATH;
    ASSERT_EQ(dlopen(unresolved.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
    std::string loaderSays = dlerror();
    ASSERT_EQ(loaderSays.rfind(unresolved + ": ", 0), 0u) << loaderSays;
    loaderSays.erase(0, unresolved.size() + 2);
    const std::string platform = std::filesystem::path(DD_DDHOST_PATH).parent_path() / "libddplatform.so";
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/nonexistent/package.so", "cannot load the package /nonexistent/package.so: No such file or directory"},
        {testing::TempDir(), "cannot load the package " + testing::TempDir() + ": it is a folder"},
        {notLibrary, "cannot load the package " + notLibrary + ": it is not a shared object (no ELF header)"},
        {unresolved, "cannot load the package " + unresolved + ": " + loaderSays},
        {platform, "cannot load the package " + platform + ": it exports no DllGetClassObject"},
        {"''", "--package needs a path"},
    };
    for (const auto& c : cases) {
        const Output o = run(std::string(DD_DDHOST_PATH) + " --package " + c.path + " info 2>&1");
        EXPECT_NE(o.status, 0) << c.path;
        EXPECT_EQ(o.text, "ddhost: " + c.error + "\n");
    }
    // A package cut short (a copy broken off midway) is refused before it is mapped: mapped, it killed the host.
    const std::string cut = scratch("cut_short.so");
    {
        std::ifstream in(DD_PACKAGE_PATH, std::ios::binary);
        std::string bytes(1000000, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(in.gcount(), 1000000);
        std::ofstream(cut, std::ios::binary) << bytes;
    }
    const Output broken = run(std::string(DD_DDHOST_PATH) + " --package " + cut + " info 2>&1");
    EXPECT_NE(broken.status, 0) << broken.text;
    EXPECT_EQ(broken.text.rfind("ddhost: cannot load the package " + cut +
                                    ": it is not a whole shared object (1000000 bytes of at least ",
                                0),
              0u)
        << broken.text;
    // A bare file name is a file in the working folder, not a name for the loader to search.
    const auto package = std::filesystem::path(DD_PACKAGE_PATH);
    const Output here = run("cd '" + package.parent_path().string() + "' && " + DD_DDHOST_PATH + " --package " +
                            package.filename().string() + " info 2>&1");
    EXPECT_EQ(here.status, 0) << here.text;
    const Output missing = run(std::string(DD_DDHOST_PATH) + " --package libc.so.6 info 2>&1");
    EXPECT_EQ(missing.text, "ddhost: cannot load the package libc.so.6: No such file or directory\n");
}

TEST(Ddhost, ListsEveryItemOrOneKind) {
    EXPECT_EQ(lines(ddhost("list").text), 681u);
    const Output arrays = ddhost("list arrays");
    EXPECT_EQ(arrays.text,
              "ItemArray dynamic_variables\nItemArray deviceVariables\nItemArray tertiaryVariables\n"
              "ItemArray loop_warning_variables\n");
}

TEST(Ddhost, ListsTheRelationsInRegistrationOrder) {
    const Output all = ddhost("list relation");
    EXPECT_EQ(all.status, 0) << all.text;
    EXPECT_EQ(lines(all.text), 25u);
    EXPECT_EQ(all.text.rfind("UnitRelation scaling_units_relation\nWriteAsOneRelation scaling_wao\n"
                             "WriteAsOneRelation range_wao\nUnitRelation Ao_fb_unit_relation\n",
                             0),
              0u)
        << all.text;
    EXPECT_NE(all.text.find("RefreshRelation total_units_refresh\n"), std::string::npos);
    EXPECT_EQ(lines(ddhost("list unit").text), 15u);
    EXPECT_EQ(lines(ddhost("list refresh").text), 8u);
    EXPECT_EQ(ddhost("list writeasone").text, "WriteAsOneRelation scaling_wao\nWriteAsOneRelation range_wao\n");
}

TEST(Ddhost, TracesTheHostCallsOfOneComputation) {
    const Output o = ddhost("trace loop_alarm_code");
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_EQ(o.text.rfind("DDVariable#", 0), 0u) << o.text.substr(0, 200);
    EXPECT_NE(o.text.find(".put_Label(\"|en|Alarm Direction\")\n"), std::string::npos) << o.text.substr(0, 400);
    EXPECT_NE(o.text.find(".put_Flag(I4:12, BOOL:0)\n"), std::string::npos) << "the class flags are cleared";
}

TEST(Ddhost, ShowsComputedAttributesWithBorrowedTexts) {
    const Output o = ddhost("show flow_units");
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_NE(o.text.find("      241: bb1 31/s\n"), std::string::npos) << "texts shown in English";
    const Output json = ddhost("show loop_alarm_code --json");
    EXPECT_EQ(json.text.front(), '{');
    EXPECT_NE(json.text.find("|en|Alarm Direction"), std::string::npos);
}

TEST(Ddhost, MenuTreeInTheChosenLanguage) {
    const Output o = ddhost("menu");
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_EQ(o.text.rfind("Online (root_menu)\n", 0), 0u) << o.text.substr(0, 200);
    const Output de = ddhost("menu Overview_hh --lang de");
    EXPECT_NE(de.text.find("Zustandsgruppe 0 (device_specific_status_0)"), std::string::npos) << de.text;
}

// An answers file in the test's temporary folder.
std::string answersFile(const std::string& name, const std::string& text) {
    const std::string path = scratch(name + ".txt");
    std::ofstream(path) << text;
    return path;
}

std::string lastLine(const std::string& s) {
    const std::string body = s.ends_with('\n') ? s.substr(0, s.size() - 1) : s;
    return body.substr(body.rfind('\n') + 1);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The usage names every form of a line of answers, "a" and a bare value too, as the README does.
TEST(Ddhost, TheUsageNamesEveryFormOfALine) {
    const Output o = ddhost("--help");
    EXPECT_EQ(WEXITSTATUS(o.status), 0) << o.text;
    const std::string text = std::regex_replace(o.text, std::regex("\\s+"), " ");
    for (const char* form : {"choice N |", "| keep |", "| reply CODE [STATUS BYTE...] |", "| abort | a;",
                             "a bare number or value answers what its exchange asks;", "value NAME=VALUE, abort-at N",
                             "--answers FILE (run; - for standard input)"})
        EXPECT_TRUE(has(text, form)) << form << "\n" << o.text;
}

TEST(Ddhost, RunsAMethodFromAnAnswersFile) {
    const std::string answers = answersFile(
        "loop", "reply 0    # command 15\nchoice 0   # 4 mA\nreply 0    # command 40\nchoice 4   # End\n"
                "reply 0    # leave_fixed_current_mode: command 40\n");
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    for (const std::string& part : std::vector<std::string>{"[1] SendCommand 15\n    -> reply 0  (" + answers + ":1)\n",
                                   "[3] SelectFromList: Choose Analog Output level:\n      0) 4 mA\n      1) 20 mA\n"
                                   "      2) Simulate Alarm\n      3) Other\n      4) End\n    -> choice 0  (" +
                                       answers + ":2)\n",
                                   std::string("DDMethodRuntime#1.AssignFloat(\"loopCurrent\", R4:4) -> BOOL:-1\n"),
                                   "run leave_fixed_current_mode\n", "[8] Send 40\n    -> reply 0  (" + answers + ":5)\n",
                                   std::string("[9] Acknowledge: Return loop to automatic control.\n"),
                                   std::string("run leave_fixed_current_mode: ended\n")})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
    EXPECT_FALSE(has(o.text, "SetLocals")) << "the frame's own calls show with --verbose only";
}

// Written in the order the scaled trim's dialogs come: the scale edits are local edits, the meter readings
// device-variable edits, each taking its own line.
TEST(Ddhost, AnswersInDialogOrderReachTheirExchanges) {
    const std::string answers = answersFile("scaled", R"(reply 0        # write protection
choice 1       # Change the scale
edit 0         # low
edit 100       # high
choice 0       # Proceed
reply 0        # 40: 4 mA
edit 4.5       # reference meter
reply 0        # 45
choice 0       # equal
reply 0        # 40: 20 mA
edit 100       # reference meter
reply 0        # 46
choice 0       # equal
reply 0        # leaving fixed current mode: 40
)");
    const Output o = ddhost("run scaled_dac_trim --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    for (const std::string& part : std::vector<std::string>{"[4] GetLocalVarValue: Set scale- Low output value\n    now: 4\n"
                                   "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (R4 local)\n"
                                   "    -> edit 0  (" + answers + ":3)",
                                   "[5] GetLocalVarValue: Set scale- High output value\n    now: 20\n"
                                   "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (R4 local)\n"
                                   "    -> edit 100  (" + answers + ":4)",
                                   "[10] GetDevVarValue loopCurrent: Enter reference meter value:\n    now: 0.000 mA\n"
                                   "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)\n"
                                   "    -> edit 4.5  (" + answers + ":7)",
                                   std::string("FVarValue(\"loopCurrent\") -> R8:4.5\n"),
                                   std::string("AssignFloat(\"loopCurrent\", R4:4.72)"),  // 16/100 * 4.5 + 4
                                   "[19] Send 40\n    -> reply 0  (" + answers + ":14)"})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
}

// The write-protect check's command 15 takes the first reply line; a value line after a reply plays the
// device's reply data in before the method reads it.
TEST(Ddhost, RepliesAndValuesStandWhereTheCommandsAre) {
    const std::string two = answersFile("reset", "reply 0\nreply 16\n");
    const Output reset = ddhost("run master_reset --answers " + two);
    EXPECT_EQ(reset.status, 0) << reset.text;
    EXPECT_TRUE(has(reset.text, "[1] SendCommand 15\n    -> reply 0  (" + two + ":1)")) << reset.text;
    EXPECT_TRUE(has(reset.text, "[5] Send 42\n    -> reply 16  (" + two + ":2)\n"
                                "[6] DisplayResponseStatus command 42, response code 16: Access restricted (mode error)\n"))
        << reset.text;

    const std::string protectedFile = answersFile("protected", "reply 0\nvalue write_protect=1  # command 15's data\n");
    const Output gate = ddhost("run master_reset --answers " + protectedFile);
    EXPECT_EQ(gate.status, 0) << gate.text;
    EXPECT_TRUE(has(gate.text, "    -> reply 0  (" + protectedFile + ":1)\n"
                               "    value write_protect=1  (" + protectedFile + ":2)\n"
                               "DDMethodRuntime#1.IVarValue(\"write_protect\") -> I2:1\n"
                               "[2] Acknowledge: Aborting\n"))
        << gate.text;
    EXPECT_TRUE(has(gate.text, "run master_reset: aborted\n")) << gate.text;
}

// A line whose kind does not fit the exchange it meets ends the input there: that exchange has no answer, a user
// abort, and the abort methods registered by then run unanswered; the error names the line's place, what the
// method asks and what the line gives. The lines after it are not read.
TEST(Ddhost, AnAnswerThatDoesNotFitEndsTheInput) {
    const struct {
        const char* text;
        const char* error;  // after "ddhost: FILE:"
        const char* end;    // the end of the log
    } cases[] = {
        {"choice 0\nreply 0\n", "1: exchange 1, SendCommand 15, waits for the device's reply; the line gives \"choice 0\"",
         "run transmitter_loop_test: aborted\n"},
        {"reply 0\nchoice 5\nchoice 0\n",
         "2: exchange 3, SelectFromList \"Choose Analog Output level:\", asks for a choice; the line gives "
         "\"choice 5\": out of range: the list has 5 options (0 to 4)",
         "run return_to_normal\n[4] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
         "run transmitter_loop_test: aborted\n"},
        {"reply 0\nchoice 3\nreply 0\n",
         "3: exchange 4, GetDevVarValue loopCurrent \"Output\", asks for an edit, keep or reject; the line gives \"reply 0\"",
         "run return_to_normal\n[5] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
         "run transmitter_loop_test: aborted\n"},
        {"reply 0 0x40\n", "1: exchange 1, SendCommand 15, waits for the device's reply; the line gives \"reply 0 "
                           "0x40\": SendCommand fills no status array: give the response code alone",
         "run transmitter_loop_test: aborted\n"},
    };
    for (const auto& c : cases) {
        const std::string answers = answersFile("misfit", c.text);
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        EXPECT_EQ(WEXITSTATUS(o.status), 1) << c.text;
        EXPECT_EQ(lastLine(o.text), "ddhost: " + answers + ":" + c.error) << o.text;
        const std::string line = std::string(c.error).substr(0, std::string(c.error).find(':'));
        EXPECT_TRUE(has(o.text, "    -> no answer (" + answers + ":" + line + " does not fit: the input ends): the user "
                                "aborts\n" + c.end + "ddhost: "))
            << o.text;
    }
}

// When the answers run out the run stops as a user abort: the abort methods run (and may take further
// lines), the exit is non-zero and the message names the exchange. No default answer is taken.
TEST(Ddhost, AnswersThatRunOutEndTheRunAsAUserAbort) {
    const std::string answers = answersFile("short", "reply 0\nchoice 0\n");
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_NE(o.status, 0) << o.text;
    EXPECT_TRUE(has(o.text, "[4] Send 40\n    -> no answer (the answers ran out): the user aborts\n"
                            "run return_to_normal\n[5] Acknowledge: Return loop to automatic control.\n"))
        << o.text;
    EXPECT_TRUE(has(o.text, "[5] Acknowledge: Return loop to automatic control.\nrun return_to_normal: ended\n"
                            "run transmitter_loop_test: aborted\n"))
        << "the abort method ends before the run that it ends\n" << o.text;
    EXPECT_EQ(lastLine(o.text), "ddhost: exchange 4, Send 40 had no answer (the answers in " + answers +
                                    " ran out): the run stopped as a user abort");

    const Output empty = typedInto("\\n", "run master_reset");
    EXPECT_NE(empty.status, 0) << empty.text;
    EXPECT_FALSE(has(empty.text, "[2]")) << "nothing runs on a default answer\n" << empty.text;
    EXPECT_EQ(lastLine(empty.text),
              "ddhost: exchange 1, SendCommand 15 had no answer (standard input ended): the run stopped as a user abort");

    const Output typed = typedInto("0\\n0\\n", "run master_reset");
    EXPECT_EQ(typed.status, 0) << typed.text;
    EXPECT_TRUE(has(typed.text, "[5] Send 42\n    device's reply: CODE [STATUS BYTE...]: 0\n    -> reply 0\n"
                                "[6] Acknowledge: Transmitter has been reset."))
        << typed.text;
}

// A user abort is written at its dialog: an abort line answers the next dialog, abort-at N names the
// exchange as the log numbers it. Answers left over when the run ends are an error.
TEST(Ddhost, AUserAbortStandsAtItsDialog) {
    const struct {
        const char* text;
        std::vector<std::string> parts;  // "@" stands for the file
    } cases[] = {
        {"reply 0\nabort\n",
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort  (@:2)\n"
          "run transmitter_loop_test: aborted\n"}},
        {"reply 0\nchoice 0\nreply 0\nabort-at 5\nreply 0\n",
         {"[5] Acknowledge: Field device output is fixed at ", "    -> abort-at 5  (@:4)\nrun leave_fixed_current_mode\n",
          "[7] Send 40\n    -> reply 0  (@:5)\n"}},
        // At a command the abort stands at the first dialog after it, as at a terminal.
        {"abort-at 1\nreply 0\n",
         {"[1] SendCommand 15\n    -> reply 0  (@:2)\n",
          "[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort-at 1  (@:1)\n"
          "run transmitter_loop_test: aborted\n"}},
    };
    for (const auto& c : cases) {
        const std::string answers = answersFile("abort", c.text);
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        EXPECT_EQ(o.status, 0) << o.text;
        for (std::string part : c.parts) {
            if (const auto at = part.find('@'); at != std::string::npos) part.replace(at, 1, answers);
            EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
        }
    }

    for (const char* text : {"reply 0\nabort\nchoice 0\n", "reply 0\nabort\nabort-at 40\n"}) {
        const std::string left = answersFile("left", text);
        const Output over = ddhost("run transmitter_loop_test --answers " + left);
        EXPECT_NE(over.status, 0) << text;
        EXPECT_EQ(lastLine(over.text), "ddhost: " + left + ":3: \"" + std::string(text).substr(14, std::string(text).size() - 15) +
                                           "\" answers nothing: the run ended after 2 exchanges")
            << over.text;
    }
}

// Numbers of an answers file have one syntax: decimal or 0x hexadecimal whole numbers, and for edit also
// a sign, a fraction and an exponent; anything after a number is an error of its line.
TEST(Ddhost, AnswersFileNumbersAreCheckedByLine) {
    const struct {
        const char* line;
        const char* error;  // null: read
    } cases[] = {
        {"reply 0x00 0x40 0", nullptr},   {"more 0 0x81 255", nullptr},  {"abort-at 0x10", nullptr},
        {"edit 0x20", nullptr},           {"edit -1.5e3", nullptr},      {"edit +.5", nullptr},
        {"edit 5abc", nullptr},           {"edit \"L/MN\"", nullptr},    {"keep", nullptr},
        {"edit \"#1\"  # a comment", nullptr}, {"edit \"a \\\"b\\\" c\"", nullptr},
        {"choice 0x1", nullptr},          {"value write_protect=0x1", nullptr},
        {"reply 256", "out of range: 256 (0 to 255)"},
        {"reply 0 0x1FF", "out of range: 0x1FF (0 to 255)"},
        {"more 0 12abc", "not a whole number: 12abc"},
        {"choice 1x", "not a whole number: 1x"},
        {"edit", "edit takes one value (in quotes where it holds blanks or begins with #)"},
        {"edit 1 2", "edit takes one value (in quotes where it holds blanks or begins with #)"},
        {"edit \"a b", "a quote is not closed"},
        {"edit \"a\"b", "a blank must follow a closing quote"},
        {"keep 1", "keep takes nothing"},
        {"choice -1", nullptr},  // the list refuses it, naming its own range
        {"choice 99999999999999999999", "too large: 99999999999999999999"},
        {"abort-at 99999999999999999999", "too large: 99999999999999999999"},
        {"reply 0x1FFFFFFFFFFFFFFFF", "too large: 0x1FFFFFFFFFFFFFFFF"},
        {"more 0 -99999999999999999999", "out of range: -99999999999999999999 (0 to 255)"},
        {"choice 010", nullptr},
        {"reply", "reply takes a response code and then status bytes"},
        {"more 0 -1", "out of range: -1 (0 to 255)"},
        {"abort-at 0", "abort-at takes an exchange number from 1, not 0"},
        {"abort-at -3", "abort-at takes an exchange number from 1, not -3"},
        {"abort-at later", "not a whole number: later"},
        {"choice 1 2", "choice takes one number: the option, counted from 0"},
        {"reject 1", "reject takes nothing"},
        {"value nosuch=1", "no variable named nosuch"},
        {"value =1", "value takes NAME=VALUE"},
        {"frobnicate", nullptr},  // a word of no keyword answers what its exchange asks
    };
    for (const auto& c : cases) {
        const std::string answers = answersFile("numbers", std::string("reply 0\n") + c.line + "\n");
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        if (!c.error) {
            EXPECT_EQ(o.text.rfind("run transmitter_loop_test\n", 0), 0u) << c.line << ": " << o.text;
            continue;
        }
        EXPECT_NE(o.status, 0) << c.line;
        EXPECT_EQ(o.text, "ddhost: " + answers + ":2: " + c.error + "\n") << c.line;
    }
    const Output edit = ddhost("run transmitter_loop_test --answers " +
                               answersFile("edit", "reply 0\nchoice 3\nedit 0x20\nreply 0\nchoice 4\nreply 0\n"));
    EXPECT_EQ(edit.status, 0) << edit.text;
    EXPECT_TRUE(has(edit.text, "[6] Acknowledge: Field device output is fixed at 32.000 mA.\n")) << edit.text;
}

// The special units wizard up to its edits: write protection, Spcl, command 44, command 15.
constexpr const char* kSpecialUnitsStart = "reply 0\nchoice 0\nreply 0\nreply 0\n";

// An edit takes its variable's type: a text for an Ascii variable (in quotes where it holds blanks), an
// enumeration's values only, a real for a float. The prompt shows the value as it stands and what the
// variable takes, an enumeration with its texts.
TEST(Ddhost, EditsTakeTheVariablesType) {
    const std::string answers = answersFile(
        "types", std::string(kSpecialUnitsStart) + "edit 41\nedit 50\nedit 1.5\nedit LITR\nedit \"L MN\"\nreply 0\n");
    const Output o = ddhost("run configure_special_units_method --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    for (const std::string& part : std::vector<std::string>{
             "    Select the base volume unit you want to use for conversion:\n    now: no value\n"
             "    takes one of (Enumerated):\n      247: bbl 31\n      46: bbl\n      246: CuCm\n",
             "      64: STon\n    -> edit 41  (" + answers + ":5)\n",
             "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)\n"
             "    -> edit 1.5  (" + answers + ":7)\n",
             "[9] GetDevVarValue special_vol_unit: Special Volume Unit\n",
             "    takes a text of at most 4 printable ISO Latin-1 characters (Ascii)\n"
             "    -> edit LITR  (" + answers + ":8)\n",
             "    -> edit \"L MN\"  (" + answers + ":9)\n"})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;

    // A 16-digit calibration number stays the text it is; a range value shows with the unit of its unit
    // relation, in the --lang language.
    const std::string basicAnswers = answersFile(
        "calibration", "reply 0\nedit 1000005010000000\nreply 0\nedit 300\nreply 0\nkeep\nreply 0\nreply 0\nkeep\n");
    const Output basic = ddhost("--set lowerRange_value=2 --set flow_units=135 --lang de run basic_setup_method --answers " +
                                basicAnswers);
    EXPECT_TRUE(has(basic.text, "    takes a text of at most 16 printable ISO Latin-1 characters (Ascii)\n"
                                "    -> edit 1000005010000000  (")) << basic.text;
    EXPECT_TRUE(has(basic.text, "    Enter the lower range value for the analog output:\n    now: 2.00000 bbl/Tag\n")) << basic.text;
}

// A value line's value after its '=' may stand in quotes, in a file and at the terminal: the value is the text
// inside them.
TEST(Ddhost, AValueLineMayQuoteItsValue) {
    const std::string values = "value special_vol_unit=\"L MN\"\nvalue special_flow_rate_unit=\"\xC3\xA9\\\"\"\n";
    const std::vector<std::string> parts{"    now: \"L MN\"\n", "    now: \"\xC3\xA9\\\"\"\n"};
    const std::string answers = answersFile(
        "quoted_value", values + kSpecialUnitsStart + "edit 41\nedit 50\nedit 1.5\nkeep\nkeep\nreply 0\n");
    const Output file = ddhost("run configure_special_units_method --answers " + answers);
    EXPECT_EQ(file.status, 0) << file.text;
    EXPECT_TRUE(has(file.text, "    value special_vol_unit=\"L MN\"  (" + answers + ":1)\n")) << file.text;
    const AtTerminal typed = atTerminal("run configure_special_units_method",
                                        values + "0\n\n0\n0\n0\n41\n50\n1.5\n\n\n0\n\n");
    EXPECT_EQ(typed.status, 0) << typed.screen;
    for (const auto& part : parts) {
        EXPECT_TRUE(has(file.text, part)) << part << "\n" << file.text;
        EXPECT_TRUE(has(typed.screen, part)) << part << "\n" << typed.screen;
    }
}

// An edit that its variable's type does not take ends the input at its line, naming what the type takes.
TEST(Ddhost, AnEditItsVariableDoesNotTakeEndsTheInputAtItsLine) {
    const struct {
        const char* lines;  // after the start
        const char* error;  // the end of the error line, after "the line gives "
    } cases[] = {
        {"edit 99\n", "\"edit 99\": special_base_vol_unit takes one of 40, 41, 42, 43, 44, 45, 46, 61, 62, 63, 64, 112, "
                      "246, 247 (Enumerated)"},
        {"edit bbl\n", "\"edit bbl\": special_base_vol_unit takes one of 40, 41, 42, 43, 44, 45, 46, 61, 62, 63, 64, "
                       "112, 246, 247 (Enumerated)"},
        {"edit 41\nedit 50.5\n", "\"edit 50.5\": special_base_time_units takes one of 50, 51, 52, 53 (Enumerated)"},
        {"edit 41\nedit 50\nedit abc\n", "\"edit abc\": special_unit_conv_number takes a real number from -3.4028235e+38 "
                                         "to 3.4028235e+38, or nan (Float)"},
        {"edit 41\nedit 50\nedit 1.5\nedit LITRE\n",
         "\"edit LITRE\": special_vol_unit takes a text of at most 4 printable ISO Latin-1 characters (Ascii)"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(kSpecialUnitsStart) + c.lines;
        const std::string answers = answersFile("unfit_edit", text);
        const Output o = ddhost("run configure_special_units_method --answers " + answers);
        EXPECT_NE(o.status, 0) << c.lines;
        const std::string last = lastLine(o.text);
        EXPECT_EQ(last.rfind("ddhost: " + answers + ":" + std::to_string(lines(text)) + ": exchange ", 0), 0u) << last;
        EXPECT_TRUE(last.ends_with(", asks for an edit, keep or reject; the line gives " + std::string(c.error))) << last;
        EXPECT_TRUE(has(o.text, "    -> no answer (" + answers + ":" + std::to_string(lines(text)) +
                                    " does not fit: the input ends): the user aborts\n"))
            << o.text;
        EXPECT_TRUE(has(o.text, "run configure_special_units_method: aborted\n")) << o.text;
    }
}

// keep accepts the value as it stands, as Enter does at the terminal.
TEST(Ddhost, KeepAcceptsTheValueAsItStands) {
    const std::string answers = answersFile("keep", "reply 0\nchoice 0\nreply 0\nchoice 3\nkeep\nreply 0\nchoice 4\nreply 0\n");
    const Output file = ddhost("run transmitter_loop_test --answers " + answers);
    const Output piped = typedInto("0\\n0\\n0\\n3\\nkeep\\n0\\n4\\n0\\n", "run transmitter_loop_test");
    const AtTerminal terminal = atTerminal("run transmitter_loop_test", "0\n\n0\n0\n\n3\n\n0\n\n4\n0\n\n");
    const Output typed{terminal.status, terminal.screen};
    for (const Output* o : {&file, &piped, &typed}) {
        EXPECT_EQ(o->status, 0) << o->text;
        for (const char* part : {"[7] GetDevVarValue loopCurrent: Output\n    now: 4.000 mA\n"
                                 "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)\n",
                                 "    -> keep", "[9] Acknowledge: Field device output is fixed at 4.000 mA.\n"})
            EXPECT_TRUE(has(o->text, part)) << part << "\n" << o->text;
    }
}

// At the terminal an edit the type does not take is refused with what it takes, and asked again; the
// prompt's texts and unit are those of --lang.
TEST(Ddhost, TheTerminalAsksAgainForAnEditTheTypeDoesNotTake) {
    const std::string screen = atTerminal("--lang de run configure_special_units_method", "0\n\n0\n0\n0\n99\n112\n").screen;
    for (const char* part : {"      41: l\n", "      112: ft3\n",
                             "    value (empty keeps it, a to abort):     exchange 6 asks for an edit, keep or reject; the "
                             "line gives \"99\": special_base_vol_unit takes one of 40, 41, 42, "
                             "43, 44, 45, 46, 61, 62, 63, 64, 112, 246, 247 (Enumerated)\n"
                             "    value (empty keeps it, a to abort):     -> edit 112\n"})
        EXPECT_TRUE(has(screen, part)) << part << "\n" << screen;

    const Output kt = typedInto("0\\n0\\n0\\n3\\n", "--lang kt run transmitter_loop_test");
    EXPECT_TRUE(has(kt.text, "    now: 4.000 mA\n")) << kt.text;
}

// --set and value lines are read by the variable's type before anything runs: a value the type does not
// take is one error line at the option, or at its line of the answers file.
TEST(Ddhost, SetAndValueLinesAreCheckedByTheVariablesType) {
    const struct {
        const char* set;    // --set NAME=VALUE
        const char* takes;  // null: taken
    } sets[] = {
        {"write_protect=yes", "write_protect takes one of 0, 1, 251 (Enumerated)"},
        {"write_protect=2", "write_protect takes one of 0, 1, 251 (Enumerated)"},
        {"write_protect=1", nullptr},
        {"special_vol_unit=LITRE", "special_vol_unit takes a text of at most 4 printable ISO Latin-1 characters (Ascii)"},
        {"special_vol_unit=LITR", nullptr},
        {"loopCurrent=nan", nullptr},
        {"loopCurrent=four", "loopCurrent takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)"},
        {"signal_processing_samples=1.5", "signal_processing_samples takes a whole number from -32768 to 32767 (Integer)"},
        {"tag=ft-101", "tag takes a text of at most 8 characters of packed ASCII: blank, digits, upper-case letters and "
                       "!\"#$%&'()*+,-./:;<=>?@[\\]^_ (PackedAscii)"},
        {"tag=FT-101", nullptr},
    };
    for (const auto& c : sets) {
        const Output o = ddhost(std::string("--set ") + c.set + " run transmitter_loop_test --answers " +
                                answersFile("set", "reply 0\nabort\n"));
        if (!c.takes) {
            EXPECT_EQ(o.status, 0) << c.set << "\n" << o.text;
            continue;
        }
        EXPECT_NE(o.status, 0) << c.set;
        EXPECT_EQ(o.text, std::string("ddhost: --set ") + c.set + ": " + c.takes + "\n") << "nothing runs";
    }
    const Output shown = ddhost("--set special_vol_unit=LITR show special_vol_unit");
    EXPECT_TRUE(has(shown.text, "  value: \"LITR\"\n")) << shown.text;
    // Every command checks them, those whose output no value changes too.
    for (const char* command : {"info", "list method", "menu"}) {
        const Output o = ddhost(std::string("--set no_such_variable=1 ") + command);
        EXPECT_NE(o.status, 0) << command;
        EXPECT_EQ(o.text, "ddhost: --set no_such_variable=1: no variable named no_such_variable\n") << command;
    }

    for (const char* line : {"value write_protect=yes", "value special_vol_unit=LITRE"}) {
        const std::string answers = answersFile("value_type", std::string("reply 0\n") + line + "\n");
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        EXPECT_NE(o.status, 0) << line;
        EXPECT_TRUE(o.text.rfind("ddhost: " + answers + ":2: ", 0) == 0 && lines(o.text) == 1) << o.text;
        EXPECT_TRUE(has(o.text, " takes ")) << o.text;
    }
}

// A value line after an edit takes effect after the edit: the dialog that follows shows the value line's
// value.
TEST(Ddhost, AValueLineAfterAnEditIsNotLost) {
    const std::string answers =
        answersFile("edit_value", "reply 0\nchoice 3\nedit 12.5\nvalue loopCurrent=7\nreply 0\nchoice 4\nreply 0\n");
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_TRUE(has(o.text, "    -> edit 12.5  (" + answers + ":3)\n    value loopCurrent=7  (" + answers + ":4)\n"))
        << o.text;
    EXPECT_TRUE(has(o.text, "[6] Acknowledge: Field device output is fixed at 7.000 mA.\n")) << o.text;
}

TEST(Ddhost, AnAnswersPathThatCannotBeReadIsAnError) {
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {testing::TempDir(), "Is a directory"},
        {testing::TempDir() + "ddhost_no_such_file.txt", "No such file or directory"},
        {answersFile("plain", "") + "/answers.txt", "Not a directory"},
    };
    for (const auto& c : cases) {
        const Output o = ddhost("run transmitter_loop_test --answers " + c.path);
        EXPECT_NE(o.status, 0) << c.path;
        EXPECT_EQ(o.text, "ddhost: cannot read " + c.path + ": " + c.reason + "\n");
    }
    // An empty path is no file, and standard input is not read in its place.
    const Output empty = ddhost("run transmitter_loop_test --answers '' </dev/null");
    EXPECT_NE(empty.status, 0);
    EXPECT_EQ(empty.text, "ddhost: --answers needs a path\n");
    // A second --answers is an error, and nothing runs.
    const std::string one = answersFile("one", "reply 0\nabort\n");
    const Output twice = ddhost("run transmitter_loop_test --answers " + one + " --answers " + one);
    EXPECT_EQ(WEXITSTATUS(twice.status), 1);
    EXPECT_EQ(twice.text, "ddhost: --answers is given twice\n");
}

// --answers - reads standard input, as if it were not given.
TEST(Ddhost, AnswersFromTheDashAreStandardInput) {
    const Output dash = typedInto("0\\n0\\n0\\n4\\n0\\n", "run transmitter_loop_test --answers -");
    const Output plain = typedInto("0\\n0\\n0\\n4\\n0\\n", "run transmitter_loop_test");
    EXPECT_EQ(dash.status, 0) << dash.text;
    EXPECT_EQ(dash.text, plain.text);
    const Output misfit = typedInto("choice 0\\n", "run transmitter_loop_test --answers -");
    EXPECT_TRUE(lastLine(misfit.text).starts_with("ddhost: standard input:1: exchange 1, ")) << misfit.text;
}

// A file saved with a UTF-8 byte-order mark reads as without it; a mark elsewhere is no answer.
TEST(Ddhost, AnAnswersFileMayBeginWithAByteOrderMark) {
    const std::string answers = answersFile("bom", "\xEF\xBB\xBF" "reply 0\nchoice 4\n");
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_TRUE(has(o.text, "[1] SendCommand 15\n    -> reply 0  (" + answers + ":1)\n")) << o.text;

    const std::string later = answersFile("bom_later", "reply 0\n\xEF\xBB\xBF" "choice 4\n");
    const Output bad = ddhost("run transmitter_loop_test --answers " + later);
    EXPECT_NE(bad.status, 0) << bad.text;
    EXPECT_TRUE(lastLine(bad.text).starts_with("ddhost: " + later + ":2: exchange 3, ")) << "no keyword\n" << bad.text;
}

// --verbose also shows every other host call of the run: the locals table with its keys and values each
// time it is handed over, character-array reads, kernel and catalogue calls and the abort-method list.
// (No run of this package reports to the error log; its ReportError calls would show as traced.)
TEST(Ddhost, VerboseShowsEveryCallOfTheRun) {
    const std::string answers = answersFile("verbose", "reply 0\nchoice 0\nreply 0\nchoice 4\nreply 0\n");
    const Output o = ddhost("run transmitter_loop_test --verbose --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    for (const char* part : {"DDMethodRuntime#1.SetLocals(Collection[7])\n    status = DDCharArray#1 \"\"\n"
                             "    choice = I4:0\n    var_id = [0]\n    use_abort_method = I4:0\n",
                             "    status = DDCharArray#1 [0, 0, 0]\n    choice = I4:0\n    var_id = [60]\n",
                             "[3] SelectFromList: Choose Analog Output level:\n",
                             "DDMethodRuntime#1.SelectFromList(\"|en|Choose Analog Output level:\", I2:0, "
                             "\"|en|4 mA;20 mA;Simulate Alarm;Other;End\") -> I4:0\n",
                             "DDCharArray#1.get_Item(I4:0) -> UI1:0\n",
                             "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]\n"
                             "    abort methods: leave_fixed_current_mode\n",
                             "DDComponentModel#1.get_Catalog() -> DDItemCatalog#1\n", "DDItemCatalog#1.get_Item(",
                             "DDKernel#1.ResolveMethod("})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
}

// The language segment of every text shown (--lang), also of texts the method takes from GetLanguageText;
// texts without a segment of that language show in English.
TEST(Ddhost, RunLogShowsTheChosenLanguage) {
    const std::string answers = answersFile("lang", "reply 0\nchoice 0\n");
    const Output o = ddhost("run scaled_dac_trim --lang de --answers " + answers);
    EXPECT_TRUE(has(o.text, "[3] SelectFromList: Trim will be scaled from ")) << o.text;
    EXPECT_TRUE(has(o.text, "\n      0) Weiter\n      1) Aendern\n")) << o.text;
}

// Answers of the loop test: 4 mA, then a value entered, then the alarm level the device reports (value
// lines standing for the data of commands 15 and 175), then End.
constexpr const char* kLoopTestAnswers = R"(reply 0                  # command 15
choice 0                 # 4 mA
reply 0                  # command 40
choice 3                 # Other
edit 12.345
reply 0                  # command 40
choice 2                 # Simulate Alarm
reply 0                  # command 15
value loop_alarm_code=1  # its data: low alarm
reply 0                  # command 175
value low_alarm_level=3.75
reply 0                  # command 40
choice 4                 # End
reply 0                  # leaving fixed current mode: command 40
)";

// The scaled trim with its scale changed to 2 to 10 mA; the meter readings differ from the output.
constexpr const char* kScaledTrimAnswers = R"(reply 0   # command 15
choice 1  # Change
edit 2    # low
edit 10   # high
choice 0  # Proceed
reply 0   # command 40: low
edit 2.013
reply 0   # command 45
choice 0  # equal
reply 0   # command 40: high
edit 9.99
reply 0   # command 46
choice 0  # equal
reply 0   # leaving fixed current mode: command 40
)";

// The D/A trim; the meter readings differ from the output, which the method sets back before it asks.
constexpr const char* kDacTrimAnswers = "reply 0\nreply 0\nedit 4.02\nreply 0\nchoice 0\nreply 0\nedit 20.1\nreply 0\n"
                                        "choice 0\nreply 0\nreply 0\n";

constexpr const char* kUniversalTrimAnswers = "value flow_units=135\nreply 0\nedit 12.5\nreply 0 0 0\nmore 0\nreply 0\n";

// Dialogs show the values where their placeholders stand: a variable of the identifier array as the run
// holds it when the dialog comes (assigned by the method, edited, or given by a value line), a local of the
// locals table, a variable's label and an enumeration text in the chosen language.
TEST(Ddhost, RunLogShowsDialogsFilled) {
    const struct {
        const char* args;  // before --answers
        const char* answers;
        std::vector<std::string> parts;
    } cases[] = {
        {"run transmitter_loop_test", kLoopTestAnswers,
         {"[5] Acknowledge: Field device output is fixed at 4.000 mA.\n",
          "[9] Acknowledge: Field device output is fixed at 12.345 mA.\n",
          "[14] Acknowledge: Field device output is fixed at 3.750 mA.\n"}},
        {"run transmitter_dac_trim", kDacTrimAnswers,
         {"[8] SelectFromList: Field device output 4.000 mA- Is this equal to the reference meter?\n",
          "[13] SelectFromList: Field device output 20.000 mA- Is this equal to the reference meter?\n"}},
        {"run scaled_dac_trim", kScaledTrimAnswers,
         {"[3] SelectFromList: Trim will be scaled from 4.0 mA to 20.0 mA.\n",
          "[6] SelectFromList: Trim will be scaled from 2.0 mA to 10.0 mA.\n",
          "[12] SelectFromList: Field device output 2.000 mA- Is this equal to the reference meter?\n",
          "[17] SelectFromList: Field device output 10.000 mA- Is this equal to the reference meter?\n"}},
        {"run alarm_level_method", "reply 0\nedit 1\nreply 0 0 0\n",
         {"[3] GetDevVarValue analog_standard_mode: Analog Alarm Level Configuration\n    \n"
          "    Select the Alarm Level:\n    now: no value\n    takes one of (Enumerated):\n      0: Talvernik\n"
          "      1: NAMUR\n    -> edit 1"}},
        {"run electronics_univ_trim", kUniversalTrimAnswers,
         {"[4] GetDevVarValue auto_trim_value: Enter flow rate in bbl/d:\n"}},
        {"--lang de run electronics_univ_trim", kUniversalTrimAnswers,
         {"[4] GetDevVarValue auto_trim_value: Enter flow rate in bbl/Tag:\n"}},
    };
    for (const auto& c : cases) {
        const Output o = ddhost(std::string(c.args) + " --answers " + answersFile("filled", c.answers));
        EXPECT_EQ(o.status, 0) << c.args << "\n" << o.text;
        for (const auto& part : c.parts) EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
        EXPECT_FALSE(has(o.text, "%[") || has(o.text, "%{")) << "a placeholder stayed\n" << o.text;
    }

    // An answer that does not fit names the dialog by the text it showed.
    const std::string misfit = answersFile("filled_misfit", "reply 0\nchoice 5\n");
    const Output o = ddhost("run scaled_dac_trim --answers " + misfit);
    EXPECT_EQ(lastLine(o.text), "ddhost: " + misfit + ":2: exchange 3, SelectFromList \"Trim will be scaled from 4.0 mA "
                                "to 20.0 mA.\", asks for a choice; the line gives \"choice 5\": out of range: the "
                                "list has 2 options (0 to 1)");
}

// Status dialogs show what the package says: a response code with the text and type of the command's own
// list, a status bit with its description, in the chosen language. A placeholder whose variable holds no
// value names the variable.
TEST(Ddhost, DialogsShowWhatThePackageSays) {
    // The D/A trim whose EEPROM burn (command 39, in its abort method) the device refuses.
    const std::string dacTrim = std::string(kDacTrimAnswers).substr(0, std::string(kDacTrimAnswers).rfind("reply 0"));
    const struct {
        const char* args;  // before --answers
        std::string answers;
        std::string part;
    } cases[] = {
        {"run transmitter_dac_trim", dacTrim + "reply 7\n",
         "[18] DisplayResponseStatus command 39, response code 7: In write protect mode (mode error)\n"},
        {"--lang de run transmitter_dac_trim", dacTrim + "reply 7\n",
         "[18] DisplayResponseStatus command 39, response code 7: Schreibschutz aktiv (mode error)\n"},
        {"run transmitter_dac_trim", dacTrim + "reply 99\n",
         "[18] DisplayResponseStatus command 39, response code 99: not among the response codes of command 39\n"},
        {"run master_reset", "reply 0\nreply 16\n",
         "[6] DisplayResponseStatus command 42, response code 16: Access restricted (mode error)\n"},
        {"run electronics_univ_trim", "value flow_units=135\nreply 0\nedit 12.5\nreply 0 0 0\nmore 0 0 0 0 0x20\nreply 0\n",
         "[8] DisplayXmtrStatus device_specific_status_3, bits 0x20: Universal Auto Trim Failure\n"
         "[9] Acknowledge: Device failed Auto Trim. Sensor may be bad.\n"},
        {"run electronics_univ_trim", "reply 0\nedit 12.5\nreply 0 0 0\nmore 0\nreply 0\n",
         "[4] GetDevVarValue auto_trim_value: Enter flow rate in <flow_units: no value>:\n"},
    };
    for (const auto& c : cases) {
        const Output o = ddhost(std::string(c.args) + " --answers " + answersFile("says", c.answers));
        EXPECT_EQ(o.status, 0) << c.args << "\n" << o.text;
        EXPECT_TRUE(has(o.text, c.part)) << c.part << "\n" << o.text;
    }
}

// --verbose keeps the text as the method passed it under a text that the filling changed. Showing the
// dialogs makes no package call inside the run: the variables' attributes were computed before it.
TEST(Ddhost, VerboseKeepsTheTextAsPassedBesideTheFilledOne) {
    const Output o = ddhost("run transmitter_loop_test --verbose --answers " + answersFile("filled_verbose", kLoopTestAnswers));
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_TRUE(has(o.text, "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n"
                            "    as passed: Field device output is fixed at %[.3f]{0} mA.\n"
                            "DDMethodRuntime#1.Acknowledge(\"|en|Field device output is fixed at %[.3f]{0} mA.\", "
                            "ByRef6003:[60])\n"))
        << o.text;
    EXPECT_TRUE(has(o.text, "[2] Acknowledge: Warning- Remove loop from automatic control.\nDDMethodRuntime#1.Acknowledge("))
        << "a text without placeholders shows once\n" << o.text;

    // A label and an enumeration text: the attributes that the package computes.
    const Output alarm = ddhost("run alarm_level_method --verbose --answers " +
                                answersFile("filled_label", "reply 0\nedit 1\nreply 0 0 0\n"));
    EXPECT_TRUE(has(alarm.text, "    Select the Alarm Level:\n    as passed: Analog Alarm Level Configuration\n    \n"
                                "    Select the %[L]{analog_standard_mode}:\n"))
        << alarm.text;
    const Output units = ddhost("run electronics_univ_trim --verbose --answers " +
                                answersFile("filled_units", kUniversalTrimAnswers));
    EXPECT_TRUE(has(units.text, "Enter flow rate in bbl/d:\n    as passed: Enter flow rate in %{0}:\n")) << units.text;
    for (const Output* log : {&alarm, &units})
        EXPECT_FALSE(has(log->text, "\nDDVariable")) << "a variable computed inside the run\n" << log->text;
}

// Option lists in the chosen language: a list that the method took from GetLanguageText in that language
// (it comes untagged, and shows as it is), a list with an English text only in English. The prompts are
// filled all the same.
TEST(Ddhost, OptionListsShowTheChosenLanguage) {
    const std::string scaled = answersFile("lang_fr", kScaledTrimAnswers);
    const Output fr = ddhost("run scaled_dac_trim --lang fr --answers " + scaled);
    EXPECT_EQ(fr.status, 0) << fr.text;
    EXPECT_TRUE(has(fr.text, "[3] SelectFromList: Trim will be scaled from 4.0 mA to 20.0 mA.\n"
                             "      0) Ex?cuter\n      1) Modifier\n"))
        << fr.text;
    EXPECT_TRUE(has(fr.text, "[12] SelectFromList: Field device output 2.000 mA- Is this equal to the reference meter?\n"
                             "      0) Yes\n      1) No\n"))
        << fr.text;

    const Output de = ddhost("run transmitter_dac_trim --lang de --answers " + answersFile("lang_de", kDacTrimAnswers));
    EXPECT_EQ(de.status, 0) << de.text;
    EXPECT_TRUE(has(de.text, "[8] SelectFromList: Field device output 4.000 mA- Is this equal to the reference meter?\n"
                             "      0) Ja\n      1) Nein\n"))
        << de.text;
}

// A person answering through a pipe sees the dialogs filled as the run log shows them.
TEST(Ddhost, InteractiveRunShowsDialogsFilled) {
    // Command 15, 4 mA, command 40, Other, the value typed, command 40, End, command 40.
    const Output o = typedInto("0\\n0\\n0\\n3\\n12.5\\n0\\n4\\n0\\n", "run transmitter_loop_test");
    EXPECT_EQ(o.status, 0) << o.text;
    for (const char* part : {"\n[5] Acknowledge: Field device output is fixed at 4.000 mA.\n",
                             "[7] GetDevVarValue loopCurrent: Output\n    now: 4.000 mA\n"
                             "    takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)\n"
                             "    value (empty keeps it, a to abort): 12.5\n",
                             "\n[9] Acknowledge: Field device output is fixed at 12.500 mA.\n"})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
}

// Piped input may also be written as in an answers file.
TEST(Ddhost, InteractiveLinesMayBeWrittenAsInAnAnswersFile) {
    const Output o = typedInto("reply 0\\nchoice 0\\nreply 0\\nabort\\n0\\n", "run transmitter_loop_test");
    EXPECT_EQ(o.status, 0) << o.text;
    for (const char* part : {"[1] SendCommand 15\n    device's reply: CODE: reply 0\n    -> reply 0\n",
                             "[4] Send 40\n    device's reply: CODE [STATUS BYTE...]: reply 0\n",
                             "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n",
                             "run transmitter_loop_test: aborted\n"})
        EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
}

// ddhost started with a pipe for standard input and one for its output (standard error too): the test writes
// to `in` and reads `out`.
struct Started {
    pid_t pid = -1;
    int in = -1;
    int out = -1;

    // What ddhost writes from now until `until` shows in it (empty: until its output ends), or until it has been
    // silent for `silentMs` (a minute by default).
    std::string readUntil(const std::string& until, int silentMs = 60'000) {
        std::string text;
        std::array<char, 4096> buf;
        while (until.empty() || !has(text, until)) {
            pollfd ready{out, POLLIN, 0};
            if (poll(&ready, 1, silentMs) != 1) break;
            const ssize_t n = read(out, buf.data(), buf.size());
            if (n <= 0) break;
            text.append(buf.data(), static_cast<std::size_t>(n));
        }
        return text;
    }
    // The rest of its output and its exit status; with `closeInput` false its input stays open until it has ended.
    Output finish(bool closeInput = true) {
        if (closeInput && in >= 0) close(std::exchange(in, -1));
        Output o{-1, readUntil("")};
        waitpid(pid, &o.status, 0);
        if (in >= 0) close(in);
        close(out);
        return o;
    }
};

Started start(const std::string& args) {
    int in[2], out[2];
    Started s;
    if (pipe(in) != 0 || pipe(out) != 0) return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        const std::string command = std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args;
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    s.in = in[1];
    s.out = out[0];
    return s;
}

// Where a transcript comes from: an answers file, standard input redirected from a file, or a pipe that holds
// every line before ddhost starts (a program that wrote them all and ended).
enum class Source { AnswersFile, RedirectedFile, Pipe };

// ddhost run with the transcript `text` from `source`; `where` is how places name that source.
Output transcriptFrom(Source source, const std::string& text, const std::string& args, std::string& where) {
    const std::string file = answersFile("transcript", text);
    where = source == Source::AnswersFile ? file : "standard input";
    if (source == Source::AnswersFile) return ddhost(args + " --answers " + file);
    if (source == Source::RedirectedFile) return ddhost(args + " <" + file);
    Started s = start(args);
    if (write(s.in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    return s.finish();
}

// The lines of a run's log that say what ran: the runs, the exchanges and the runtime's other calls (not how
// the answers show, which differs between an answers file and standard input).
std::string whatRan(const std::string& log) {
    std::string ran;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("[") || line.starts_with("DDMethodRuntime#") || line.starts_with("run ")) ran += line + "\n";
    return ran;
}

// A transcript means the same from an answers file, a redirected file and a pipe: the same exchanges and calls
// and the same exit status, a file being read as a pipe that holds every line. A value line takes effect right
// after the answer before it, before the method reads the variable; abort-at stands at its exchange when it is
// read before that exchange comes, and read later it is an error of its own line; an abort line (or a) answers
// the next dialog; an empty line is passed over; a bare number answers what its exchange asks; lines left when
// the run ends are an error.
TEST(Ddhost, ATranscriptMeansTheSameFromAFileAndAPipe) {
    const struct {
        const char* args;
        const char* text;
        int status;                      // the exit status
        std::vector<std::string> parts;  // "@" stands for the source's name
        // A line that cannot be read: a file's first scan names it before anything runs, a pipe when the run
        // reads it.
        bool readWhenMet = false;
    } cases[] = {
        {"run auto_zero", "reply 0\nvalue coil_drive_frequency=1\nreply 0\nmore 0\n", 0,
         {"    value coil_drive_frequency=1  (@:2)\n", "IVarValue(\"coil_drive_frequency\") -> I2:1\n",
          "[7] Acknowledge: Auto Zero passed\n", "run auto_zero: ended\n"}},
        {"run auto_zero", "reply 0\n\nvalue coil_drive_frequency=1\nreply 0\nmore 0\n", 0,
         {"    value coil_drive_frequency=1  (@:3)\n", "[7] Acknowledge: Auto Zero passed\n", "run auto_zero: ended\n"}},
        {"run transmitter_loop_test", "reply 0\nabort-at 2\n", 0,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort-at 2  (@:2)\n",
          "run transmitter_loop_test: aborted\n"}},
        {"run transmitter_loop_test", "reply 0\nabort\nvalue loopCurrent=1\n", 0,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort  (@:2)\n",
          "    value loopCurrent=1  (@:3)\n", "run transmitter_loop_test: aborted\n"}},
        {"run transmitter_loop_test", "reply 0\n\nabort\n", 0,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort  (@:3)\n",
          "run transmitter_loop_test: aborted\n"}},
        {"run transmitter_loop_test", "reply 0\na\n", 0,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort  (@:2)\n",
          "run transmitter_loop_test: aborted\n"}},
        {"run transmitter_loop_test", "0\n0\n0\n4\n0\n", 0,
         {"[6] SelectFromList: Choose Analog Output level:\n", "run leave_fixed_current_mode: ended\n"}},
        {"run transmitter_loop_test", "reply 0\nabort\n# left over\nchoice 0\n", 1,
         {"run transmitter_loop_test: aborted\n",
          "ddhost: @:4: \"choice 0\" answers nothing: the run ended after 2 exchanges\n"}},
        {"run transmitter_loop_test", "reply 0\nabort\ngarbage line\n", 1,
         {"ddhost: @:3: \"garbage line\" answers nothing: the run ended after 2 exchanges\n"}},
        {"run transmitter_loop_test", "reply 0\nabort\nabort-at 40\n", 1,
         {"ddhost: @:3: \"abort-at 40\" answers nothing: the run ended after 2 exchanges\n"}},
        // An abort-at read after its exchange ends the input where it is read, and the abort methods run unanswered.
        {"run transmitter_loop_test", "reply 0\nchoice 0\nabort-at 2\nreply 0\n", 1,
         {"[4] Send 40\n    -> no answer (@:3 does not fit: the input ends): the user aborts\nrun return_to_normal\n",
          "run return_to_normal: ended\nrun transmitter_loop_test: aborted\nddhost: @:3: abort-at 2 comes too late: "
          "exchange 2 has passed; give abort-at before exchange 2 comes, or an exchange from 4 on\n"}},
        {"run transmitter_loop_test", "reply 0\nabort-at 1\n", 1,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n"
          "    -> no answer (@:2 does not fit: the input ends): the user aborts\nrun transmitter_loop_test: aborted\n",
          "ddhost: @:2: abort-at 1 comes too late: exchange 1 has passed; give abort-at before exchange 1 comes, or an "
          "exchange from 2 on\n"}},
        {"run device_master_reset", "reply 0\nabort-at 2\n", 1,  // read after its exchange, the reset is sent
         {"[4] Send 42\n", "    -> no answer (@:2 does not fit: the input ends): the user aborts\nrun return_to_normal\n",
          "ddhost: @:2: abort-at 2 comes too late: exchange 2 has passed; give abort-at before exchange 2 comes, or an "
          "exchange from 5 on\n"}},
        // Given twice, the first stands and the second ends the input.
        {"run transmitter_loop_test", "reply 0\nabort-at 2\nabort-at 3\n", 1,
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort-at 2  (@:2)\n"
          "run transmitter_loop_test: aborted\n",
          "ddhost: @:3: abort-at is given twice (first at @:2)\n"}},
        // An abort-at whose exchange is a command stands at the first dialog from it on: the abort method then
        // takes the last line and ends.
        {"run transmitter_loop_test", "abort-at 7\nreply 0\nchoice 0\nreply 0\nchoice 1\nreply 0\nreply 0\n", 0,
         {"run transmitter_loop_test\n    abort-at 7  (@:1)\n", "[7] Send 40\n", "[8] Acknowledge: Field device output is fixed at 20.000 mA.\n    -> abort-at 7  (@:1)\n"
          "run leave_fixed_current_mode\n",
          "[10] Send 40\n", "run leave_fixed_current_mode: ended\nrun transmitter_loop_test: aborted\n"}},
        // A line that does not fit ends the input: the abort method registered by then runs, unanswered.
        {"run transmitter_loop_test", "reply 0\nchoice 0\na\nreply 0\n", 1,
         {"    -> no answer (@:3 does not fit: the input ends): the user aborts\nrun return_to_normal\n",
          "run return_to_normal: ended\nrun transmitter_loop_test: aborted\nddhost: @:3: exchange 4, Send 40, waits for "
          "the device's reply; the line gives \"a\": a user abort stands only at a dialog\n"}},
        {"run transmitter_loop_test", "reply 0\nchoice 0\nreply 0\nchoice 9\nreply 0\n", 1,
         {"    -> no answer (@:4 does not fit: the input ends): the user aborts\nrun leave_fixed_current_mode\n",
          "[8] Send 40\n    -> no answer (the input ended): the user aborts\n[9] Acknowledge: Return loop to automatic "
          "control.\nrun leave_fixed_current_mode: aborted\nrun transmitter_loop_test: aborted\n",
          "ddhost: @:4: exchange 6, SelectFromList \"Choose Analog Output level:\", asks for a choice; the line gives "
          "\"choice 9\": out of range: the list has 5 options (0 to 4)\n"}},
        {"run transmitter_loop_test", "reply 0\n0\n0\n0\n0\n0\n0\n0\nvalue nosuch=1\n0\n", 1,
         {"ddhost: @:9: no variable named nosuch\n"}, true},
    };
    for (const auto& c : cases) {
        std::string ran;  // from the answers file
        for (const Source source : {Source::AnswersFile, Source::RedirectedFile, Source::Pipe}) {
            std::string where;
            const Output o = transcriptFrom(source, c.text, c.args, where);
            EXPECT_EQ(WEXITSTATUS(o.status), c.status) << where << ": " << c.text << "\n" << o.text;
            for (std::string part : c.parts) {
                for (std::size_t at; (at = part.find('@')) != std::string::npos;) part.replace(at, 1, where);
                EXPECT_TRUE(has(o.text, part)) << where << ": " << part << "\n" << o.text;
            }
            if (c.readWhenMet) {
                if (source != Source::Pipe) {
                    EXPECT_EQ(whatRan(o.text), "") << where << ": " << c.text << "\n" << o.text;
                }
            } else if (source == Source::AnswersFile) {
                ran = whatRan(o.text);
            } else {
                EXPECT_EQ(whatRan(o.text), ran) << where << ": " << c.text << "\n" << o.text;
            }
        }
    }
}

// A program that writes the lines as the run goes is never kept waiting: ddhost reads a line only when an
// exchange needs one, and ends when the run ends, its input still open.
TEST(Ddhost, APipeIsReadOnlyAsTheRunNeedsIt) {
    Started s = start("run transmitter_loop_test");
    const std::string first = "reply 0\n";
    ASSERT_EQ(write(s.in, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string shown = s.readUntil("choice (a to abort): ");
    EXPECT_TRUE(has(shown, "[2] Acknowledge: Warning- Remove loop from automatic control.\n")) << shown;
    const std::string more = "0\n0\n";
    ASSERT_EQ(write(s.in, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    const std::string fixed = s.readUntil("[5] Acknowledge: Field device output is fixed at 4.000 mA.\n");
    EXPECT_TRUE(has(fixed, "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n")) << fixed;
    const std::string end = "4\n0\n";
    ASSERT_EQ(write(s.in, end.data(), end.size()), static_cast<ssize_t>(end.size()));
    const Output o = s.finish(false);
    EXPECT_EQ(WEXITSTATUS(o.status), 0) << o.text;
    EXPECT_TRUE(has(o.text, "run transmitter_loop_test: aborted\n")) << o.text;
}

// A program that writes each line when its question shows may answer a question with abort-at: the log notes
// the line, as it notes a value line there, and the question comes again, so that the program is not kept
// waiting.
TEST(Ddhost, AnAbortAtAtAQuestionIsNotedAndTheQuestionComesAgain) {
    Started s = start("run transmitter_loop_test");
    const std::string list = "      4) End\n    choice (a to abort): ";
    ASSERT_EQ(write(s.in, "0\n", 2), 2);
    const std::string asked = s.readUntil(list);
    ASSERT_TRUE(has(asked, "[3] SelectFromList: Choose Analog Output level:\n")) << asked;
    const std::string abortAt = "abort-at 7\n";
    ASSERT_EQ(write(s.in, abortAt.data(), abortAt.size()), static_cast<ssize_t>(abortAt.size()));
    // ddhost answers a line at once: ten silent seconds mean the question is not coming again.
    const std::string again = s.readUntil("choice (a to abort): ", 10'000);
    EXPECT_EQ(again, "abort-at 7  (standard input:2)\n    choice (a to abort): ");
    const std::string rest = "0\n0\n0\n0\n0\n";  // 4 mA, command 40, 4 mA again, command 40, the abort method's
    ASSERT_EQ(write(s.in, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    const Output o = s.finish();
    EXPECT_EQ(WEXITSTATUS(o.status), 0) << asked << again << o.text;
    EXPECT_TRUE(has(o.text, "[8] Acknowledge: Field device output is fixed at 4.000 mA.\n    -> abort-at 7  (standard "
                            "input:2)\nrun leave_fixed_current_mode\n"))
        << o.text;
}

// A pipe's log does not depend on when a line comes: a comment or an empty line never shows, a value line
// shows once, with its place, whether it was there before the run asked or came while the run waited.
TEST(Ddhost, APipesLogShowsALineTheSameWheneverItComes) {
    const std::string late = "# the device's data\n\nvalue loopCurrent=7\n";
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
        return n;
    };
    Started waiting = start("run transmitter_loop_test");
    const std::string first = "0\n0\n";
    ASSERT_EQ(write(waiting.in, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string asked = waiting.readUntil("[4] Send 40\n    device's reply: CODE [STATUS BYTE...]: ");
    ASSERT_TRUE(has(asked, "[4] Send 40\n")) << asked;
    const std::string rest = late + "0\n4\n0\n";
    ASSERT_EQ(write(waiting.in, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    const Output came = waiting.finish();
    std::string where;
    const Output there = transcriptFrom(Source::Pipe, first + late + "0\n4\n0\n", "run transmitter_loop_test", where);
    for (const std::string& log : {asked + came.text, there.text}) {
        EXPECT_EQ(count(log, "value loopCurrent=7  (standard input:5)"), 1u) << log;
        EXPECT_EQ(count(log, "the device's data"), 0u) << log;
        EXPECT_TRUE(has(log, "run transmitter_loop_test: aborted\n")) << log;
    }
}

// ddhost at a terminal (declared above).
AtTerminal atTerminal(const std::string& args, const std::string& typed, const std::string& logFile, rlim_t logLimit) {
    AtTerminal out;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return out;
    const std::string terminal = ptsname(master);
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // the screen shows ddhost's output alone
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // and its line ends as written
    tcsetattr(slave, TCSANOW, &mode);
    const std::string command = std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args +
                                (logFile.empty() ? "" : " >" + logFile);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const rlimit limit{logLimit, logLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // a write beyond it fails
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        close(master);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    const std::string input = typed + "\x04\x04";  // the end-of-input key at the start of a line, twice
    if (write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return out;
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(master, buf.data(), buf.size())) > 0;) out.screen.append(buf.data(), static_cast<std::size_t>(n));
    close(master);
    waitpid(child, &out.status, 0);
    return out;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// At a terminal every dialog waits for the person: an acknowledgement or a message for Enter, where "a"
// aborts; a delay shows its length and is not waited. At any prompt a line may be written as in an answers
// file: a value line or abort-at takes effect and the prompt comes again; a line of another kind is refused
// with the answers file's reason.
TEST(Ddhost, AtATerminalEveryDialogWaitsAndTakesWhatAFileTakes) {
    const struct {
        const char* typed;
        std::vector<std::string> parts;
    } cases[] = {
        {"0\n\n0\n0\na\n0\n\n",  // 4 mA, then an abort at its notice; the abort method's command 40 and notice
         {"[2] Acknowledge: Warning- Remove loop from automatic control.\n    Enter to go on, a to abort: "
          "DDMethodRuntime#1.AddAbortMethod",
          "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n    Enter to go on, a to abort:     -> abort\n"
          "run leave_fixed_current_mode\n",
          "[6] Delay 3 s: Returning field device to original output.\n[7] Send 40\n",
          "[8] Acknowledge: Return loop to automatic control.\n    Enter to go on, a to abort: ",
          "run transmitter_loop_test: aborted\n"}},
        {"0\n\n0\nvalue loopCurrent=7\n0\n\n4\n0\n\n",  // a value typed at command 40 stands in the next dialog
         {"[4] Send 40\n    device's reply: CODE [STATUS BYTE...]:     value loopCurrent=7\n"
          "    device's reply: CODE [STATUS BYTE...]:     -> reply 0\n",
          "[5] Acknowledge: Field device output is fixed at 7.000 mA.\n    Enter to go on, a to abort: ",
          "[7] Delay 3 s: Returning field device to original output.\n[8] Send 40\n"}},
        {"0\n\n0\n0\n\n3\nvalue loopCurrent=7\n\n0\n\n4\n0\n\n",  // a value typed at its own edit shows there at once
         {"[7] GetDevVarValue loopCurrent: Output\n    now: 4.000 mA\n",
          "    value (empty keeps it, a to abort):     value loopCurrent=7\n    now: 7.000 mA\n"
          "    value (empty keeps it, a to abort):     -> keep\n",
          "[9] Acknowledge: Field device output is fixed at 7.000 mA.\n"}},
        {"abort-at 1\nabort-at 2\n0\n\n",  // a user abort at exchange 2, given at exchange 1, replacing the first
         {"[1] SendCommand 15\n    device's reply: CODE:     the user aborts at the first dialog from exchange 1 on\n",
          "    device's reply: CODE:     the user aborts at the first dialog from exchange 2 on (no longer from exchange 1 "
          "on)\n",
          "[2] Acknowledge: Warning- Remove loop from automatic control.\n    -> abort-at 2\n"}},
        {"choice 0\nreply 0\n\nreply 0\nchoice 5\nvalue nosuch=1\n4\n\n",  // lines of another kind, or that do not fit
         {"    device's reply: CODE:     exchange 1 waits for the device's reply; the line gives \"choice 0\"\n",
          "    choice (a to abort):     exchange 3 asks for a choice; the line gives \"reply 0\"\n",
          "    choice (a to abort):     exchange 3 asks for a choice; the line gives \"choice 5\": out of range: the "
          "list has 5 options (0 to 4)\n",
          "    choice (a to abort):     no variable named nosuch\n    choice (a to abort):     -> choice 4\n"}},
    };
    for (const auto& c : cases) {
        const AtTerminal o = atTerminal("run transmitter_loop_test", c.typed);
        EXPECT_EQ(o.status, 0) << c.typed << "\n" << o.screen;
        for (const auto& part : c.parts) EXPECT_TRUE(has(o.screen, part)) << part << "\n" << o.screen;
    }
}

// At a terminal the end of the input (Ctrl-D) at a dialog is a user abort there, as "a" is: the abort methods
// run and are asked at the terminal, and the exit is 0. At a command it is refused, named as what it is, and does
// not count. The next one after one that aborted ends the input for good: at a dialog it is a user abort with no
// answer there, never Enter, and the rest goes as at the end of a transcript. An abort-at typed for an exchange
// the run never reaches is a wish, and a run that ended is no error.
TEST(Ddhost, AtATerminalTheEndOfInputIsAUserAbortAndAnAbortAtAWish) {
    const struct {
        const char* args;
        const char* typed;  // with "@" where the person aborts
        std::vector<std::string> parts;
    } cases[] = {
        {"run transmitter_loop_test", "0\n\n0\n0\n@0\n\n",  // at the notice of 4 mA; the abort method's command 40
         {"[5] Acknowledge: Field device output is fixed at 4.000 mA.\n    Enter to go on, a to abort:",
          "    -> abort\nrun leave_fixed_current_mode\n",
          "[7] Send 40\n    device's reply: CODE [STATUS BYTE...]:     -> reply 0\n",
          "[8] Acknowledge: Return loop to automatic control.\n    Enter to go on, a to abort: ",
          "run leave_fixed_current_mode: ended\nrun transmitter_loop_test: aborted\n"}},
        {"run device_master_reset", "\n\n@\n",  // at a message
         {"[3] PutMessage: Device reset in progress, please wait...\n", "    -> abort\nrun return_to_normal\n",
          "run return_to_normal: ended\nrun device_master_reset: aborted\n"}},
    };
    for (const auto& c : cases) {
        std::string typed = c.typed;
        std::string byKey = typed;
        typed.replace(typed.find('@'), 1, "\x04");
        byKey.replace(byKey.find('@'), 1, "a\n");
        const AtTerminal ended = atTerminal(c.args, typed);
        const AtTerminal aborted = atTerminal(c.args, byKey);
        EXPECT_EQ(ended.status, 0) << c.typed << "\n" << ended.screen;
        for (const auto& part : c.parts) EXPECT_TRUE(has(ended.screen, part)) << part << "\n" << ended.screen;
        // The screen is the one of "a", but for the line end that the terminal does not show for Ctrl-D.
        std::string shown = ended.screen;
        for (const char* question : {"abort: \n", "CODE: \n"}) {
            const std::size_t at = shown.find(question);
            if (at != std::string::npos) shown.erase(at + std::strlen(question) - 1, 1);
        }
        EXPECT_EQ(shown, aborted.screen) << c.typed;
        EXPECT_EQ(aborted.status, 0);
    }

    // Refused at command 15, it does not count: the next one, at the notice of 4 mA, aborts there, and the abort
    // method's command 40 is asked at the terminal. "a" there is refused as typed.
    const AtTerminal refused = atTerminal("run transmitter_loop_test", "\x04" "0\n\n0\n0\n\x04" "0\n\n");
    EXPECT_EQ(refused.status, 0) << refused.screen;
    for (const char* part :
         {"[1] SendCommand 15\n    device's reply: CODE: \n    exchange 1 waits for the device's reply; the end of input "
          "(Ctrl-D): a user abort stands only at a dialog\n    device's reply: CODE:     -> reply 0\n",
          "[5] Acknowledge: Field device output is fixed at 4.000 mA.\n    Enter to go on, a to abort: \n    -> abort\n"
          "run leave_fixed_current_mode\n",
          "[7] Send 40\n    device's reply: CODE [STATUS BYTE...]:     -> reply 0\n",
          "run leave_fixed_current_mode: ended\nrun transmitter_loop_test: aborted\n"})
        EXPECT_TRUE(has(refused.screen, part)) << part << "\n" << refused.screen;
    const AtTerminal typedA = atTerminal("run transmitter_loop_test", "a\n0\n\n4\n0\n\n");
    EXPECT_EQ(typedA.status, 0) << typedA.screen;
    EXPECT_TRUE(has(typedA.screen, "    exchange 1 waits for the device's reply; the line gives \"a\": a user abort stands "
                                   "only at a dialog\n    device's reply: CODE:     -> reply 0\n"))
        << typedA.screen;

    // At the acknowledgement of the abort method, after one that aborted: a user abort there with no answer.
    const AtTerminal atNotice = atTerminal("run transmitter_loop_test", "0\n\n0\n0\n\x04" "0\n");
    EXPECT_EQ(WEXITSTATUS(atNotice.status), 1) << atNotice.screen;
    EXPECT_TRUE(has(atNotice.screen, "[8] Acknowledge: Return loop to automatic control.\n    Enter to go on, a to abort: \n"
                                     "    -> no answer (input ended): the user aborts\nrun leave_fixed_current_mode: aborted\n"))
        << atNotice.screen;
    EXPECT_EQ(lastLine(atNotice.screen), "ddhost: exchange 8, Acknowledge \"Return loop to automatic control.\" had no "
                                         "answer (standard input ended): the run stopped as a user abort")
        << atNotice.screen;

    // A second end of the input ends it for good: the abort method's command finds no answer, and its
    // acknowledgement is not waited for.
    const AtTerminal twice = atTerminal("run transmitter_loop_test", "0\n\n0\n0\n\x04\x04");
    EXPECT_EQ(WEXITSTATUS(twice.status), 1) << twice.screen;
    EXPECT_TRUE(has(twice.screen, "[7] Send 40\n    device's reply: CODE [STATUS BYTE...]: \n"
                                  "    -> no answer (input ended): the user aborts\n"
                                  "[8] Acknowledge: Return loop to automatic control.\nrun leave_fixed_current_mode: aborted\n"))
        << twice.screen;
    EXPECT_TRUE(has(twice.screen, "ddhost: exchange 7, Send 40 had no answer (standard input ended): the run stopped as a "
                                  "user abort"))
        << twice.screen;

    const AtTerminal wish = atTerminal("run master_reset", "abort-at 50\n0\n\n\n0\n\n");
    EXPECT_EQ(wish.status, 0) << wish.screen;
    EXPECT_TRUE(has(wish.screen, "the user aborts at the first dialog from exchange 50 on\n")) << wish.screen;
    EXPECT_TRUE(has(wish.screen, "run master_reset: ended\n")) << wish.screen;
    EXPECT_FALSE(has(wish.screen, "ddhost: ")) << wish.screen;
}

// With standard output redirected, the person at the terminal still sees the dialogs and the questions (on
// standard error), and the run log goes to standard output.
TEST(Ddhost, AtATerminalWithTheLogRedirectedTheDialogsStayOnTheTerminal) {
    const std::string log = scratch("terminal_log.txt");
    const AtTerminal o = atTerminal("run transmitter_loop_test", "0\n\n4\n\n", log);
    EXPECT_EQ(o.status, 0) << o.screen;
    const std::string written = fileText(log);
    EXPECT_TRUE(has(o.screen, "[2] Acknowledge: Warning- Remove loop from automatic control.\n"
                              "    Enter to go on, a to abort: [3] SelectFromList: Choose Analog Output level:\n"
                              "      0) 4 mA\n"))
        << o.screen;
    EXPECT_TRUE(has(o.screen, "run transmitter_loop_test: aborted\n")) << o.screen;
    EXPECT_FALSE(has(o.screen, "DDMethodRuntime#")) << "the log's other lines stay in the log\n" << o.screen;
    EXPECT_TRUE(has(written, "[3] SelectFromList: Choose Analog Output level:\n      0) 4 mA\n      1) 20 mA\n"
                             "      2) Simulate Alarm\n      3) Other\n      4) End\n    -> choice 4\n"
                             "DDMethodRuntime#1.ProcessAbort()\n"))
        << written;
    EXPECT_FALSE(has(written, "choice (a to abort)")) << "questions are for the person\n" << written;
}

// After a Send that had no answer (the command was not sent) the method shows its status array's earlier
// code: the display names the exchange instead, and shows no code nobody gave for it.
TEST(Ddhost, AResponseDisplayAfterACommandNotSentShowsNoCode) {
    const std::string answers = answersFile("stale", "reply 0\nchoice 0\nreply 0\nabort\nreply 5\n");
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_TRUE(has(o.text, "[7] Send 40\n    -> reply 5  (" + answers + ":5)\n"
                            "[8] DisplayResponseStatus command 40, response code 5: Too few data bytes received "
                            "(data entry error)\n"))
        << o.text;
    EXPECT_TRUE(has(o.text, "[10] Send 40\n    -> no answer (the answers ran out): the user aborts\n"
                            "[11] DisplayResponseStatus command 40: no response code: the command was not sent "
                            "(exchange 10 had no answer)\n"))
        << o.text;
    EXPECT_EQ(o.text.find("response code 5"), o.text.rfind("response code 5")) << "only the reply that gave it\n" << o.text;
}

// A variable read without a value reads as 0, and its line says so as a dialog's placeholder does.
TEST(Ddhost, AReadOfAVariableWithoutAValueIsMarked) {
    const struct {
        const char* answers;
        const char* line;
    } cases[] = {
        {"reply 0\nreply 0\n", "DDMethodRuntime#1.IVarValue(\"write_protect\") -> I2:0  <write_protect: no value>\n"},
        {"reply 0\nvalue write_protect=0\nreply 0\n", "DDMethodRuntime#1.IVarValue(\"write_protect\") -> I2:0\n"},
    };
    for (const auto& c : cases) {
        const Output o = ddhost("run master_reset --answers " + answersFile("unset", c.answers));
        EXPECT_EQ(o.status, 0) << o.text;
        EXPECT_TRUE(has(o.text, c.line)) << c.line << "\n" << o.text;
    }
}

// A run whose body fails at a host call says so, and the error names the call, the variable and why.
TEST(Ddhost, ARunWhoseBodyFailsSaysWhereAndWhy) {
    const std::string answers =
        answersFile("failing", "value flow_tube_calibration_number=1000005010000000\nreply 0\n");
    const Output o = ddhost("run electronics_trim --answers " + answers);
    EXPECT_NE(o.status, 0) << o.text;
    EXPECT_TRUE(has(o.text, "DDMethodRuntime#1.IVarValue(\"flow_tube_calibration_number\")\nrun electronics_trim: failed\n"))
        << o.text;
    EXPECT_FALSE(has(o.text, ": ended")) << o.text;
    EXPECT_EQ(lastLine(o.text), "ddhost: running electronics_trim failed: IVarValue(\"flow_tube_calibration_number\") "
                                "answered DISP_E_TYPEMISMATCH: a 16-bit integer read of the text \"1000005010000000\"");
}

TEST(Ddhost, ErrorsAreOneLineAndANonZeroExit) {
    for (const char* args : {"show no_such_item", "trace no_such_item", "frobnicate", "run loop_alarm_code",
                             "list widgets", "info extra"}) {
        const Output o = ddhost(args);
        EXPECT_NE(o.status, 0) << args;
        EXPECT_EQ(lines(o.text), 1u) << args << ": " << o.text;
        EXPECT_EQ(o.text.rfind("ddhost: ", 0), 0u) << o.text;
    }
}

// A --set value is checked without leaving anything on the items: show, trace and run give what they give
// without it, but for the value, as with the same value line.
TEST(Ddhost, ASetValueLeavesNothingOnTheItems) {
    std::string shown = ddhost("--set write_protect=1 show write_protect").text;
    const std::string value = "  value: 1 (On)\n";
    ASSERT_TRUE(has(shown, value)) << shown;
    shown.erase(shown.find(value), value.size());
    EXPECT_EQ(shown, ddhost("show write_protect").text) << "each enumeration value once";
    // units_code is computed through flow_units, whose value is checked.
    for (const char* args : {"show units_code", "show units_code --json", "trace flow_units"})
        EXPECT_EQ(ddhost(std::string("--set flow_units=75 ") + args).text, ddhost(args).text) << args;

    // A run's log with every call, apart from where its answers stand and the value line itself.
    const std::string answers = "reply 0\nedit 1000005010000000\nreply 0\nedit 300\nreply 0\nkeep\nreply 0\nreply 0\nkeep\n";
    const auto log = [](std::string text) {
        text = std::regex_replace(text, std::regex("    value flow_units=75  \\([^)]*\\)\n"), "");
        text = std::regex_replace(text, std::regex("  \\([^()]*:[0-9]+\\)"), "");
        return std::regex_replace(text, std::regex("[^ ]*_units\\.txt"), "FILE");
    };
    const Output set =
        ddhost("--set flow_units=75 run basic_setup_method --verbose --answers " + answersFile("set_units", answers));
    const Output line = ddhost("run basic_setup_method --verbose --answers " +
                               answersFile("value_units", "value flow_units=75\n" + answers));
    EXPECT_TRUE(has(set.text, "[7] GetDevVarValue flow_units: Flow Units\n")) << set.text;
    EXPECT_TRUE(has(set.text, "    now: 75 (kg/h)\n")) << set.text;
    EXPECT_EQ(set.status, line.status);
    EXPECT_EQ(log(set.text), log(line.text));
}

// A real beyond what the variable's size holds is refused, naming the range, and one too small for it is
// zero; an Ascii text takes printable ISO Latin-1 characters, counted as characters.
TEST(Ddhost, AValueIsWhatTheVariablesSizeHolds) {
    const std::string floatRange = "a real number from -3.4028235e+38 to 3.4028235e+38, or nan (Float)";
    const std::string latin = "a text of at most 4 printable ISO Latin-1 characters (Ascii)";
    const struct {
        std::string set;    // --set NAME=VALUE
        std::string shown;  // the value line of show, or the error
    } cases[] = {
        {"loopCurrent=1e39", "ddhost: --set loopCurrent=1e39: loopCurrent takes " + floatRange + "\n"},
        {"loopCurrent=-3.5e38", "ddhost: --set loopCurrent=-3.5e38: loopCurrent takes " + floatRange + "\n"},
        {"loopCurrent=inf", "ddhost: --set loopCurrent=inf: loopCurrent takes " + floatRange + "\n"},
        {"loopCurrent=3.4028235e38", "  value: 340282346638528859811704183484516925440.000 mA\n"},
        {"loopCurrent=1e-400", "  value: 0.000 mA\n"},
        {"loopCurrent=NaN", "  value: nan mA\n"},
        {"special_vol_unit=\u00e9\u00c4/h", "  value: \"\u00e9\u00c4/h\"\n"},
        {"special_vol_unit=\u20ac", "ddhost: --set special_vol_unit=\u20ac: special_vol_unit takes " + latin + "\n"},
        {"special_vol_unit=\U0001F600\U0001F600",
         "ddhost: --set special_vol_unit=\U0001F600\U0001F600: special_vol_unit takes " + latin + "\n"},
        {"special_vol_unit=L\tMN", "ddhost: --set special_vol_unit=L\\x09MN: special_vol_unit takes " + latin + "\n"},
        {"special_vol_unit=L\377", "ddhost: --set special_vol_unit=L\\xFF: special_vol_unit takes " + latin + "\n"},
        {"tag=A[\\]^_ 9", "  value: \"A[\\\\]^_ 9\"\n"},
    };
    for (const auto& c : cases) {
        const std::string variable = c.set.substr(0, c.set.find('='));
        const Output o = ddhost("--set '" + c.set + "' show " + variable);
        if (c.shown.starts_with("ddhost: ")) {
            EXPECT_NE(o.status, 0) << c.set;
            EXPECT_EQ(o.text, c.shown);
        } else {
            EXPECT_EQ(o.status, 0) << c.set << "\n" << o.text;
            EXPECT_TRUE(has(o.text, c.shown)) << c.shown << "\n" << o.text;
        }
    }

    // An edit is read alike: the lower range value 1e39 stops the run before command 35 is sent.
    const std::string answers = answersFile("huge_range", "reply 0\nedit 1000005010000000\nreply 0\nedit 300\nreply 0\nkeep\n"
                                                          "reply 0\nreply 0\nedit 1e39\nreply 0\n");
    const Output o = ddhost("--set flow_units=135 run basic_setup_method --answers " + answers);
    EXPECT_NE(o.status, 0);
    EXPECT_TRUE(lastLine(o.text).ends_with("the line gives \"edit 1e39\": lowerRange_value takes " + floatRange)) << o.text;
    EXPECT_FALSE(has(o.text, "Send 35")) << o.text;
}

// The bytes of a string literal, NULs within it too.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// ddhost with standard input piped from a file of these bytes.
Output pipedFrom(const std::string& bytes, const std::string& args) {
    const std::string input = scratch("piped.bin");
    std::ofstream(input, std::ios::binary) << bytes;
    return run("cat '" + input + "' | " + std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args +
               " 2>&1");
}

// Piped input is a transcript: a line that does not fit its exchange ends the input at its line of standard
// input, as the same line ends it in an answers file, and no later line answers in its place.
TEST(Ddhost, PipedInputEndsAtALineThatDoesNotFit) {
    const Output piped = typedInto("0\\n7\\n1\\n", "run configure_special_units_method");
    const std::string file = answersFile("piped_misfit", "reply 0\nchoice 7\nchoice 1\n");
    const Output written = ddhost("run configure_special_units_method --answers " + file);
    // Each quotes the line as written.
    const auto misfit = [](const std::string& line) {
        return ":2: exchange 3, SelectFromList \"Flow units must be set to 'Spcl'.  Do you want to set the flow units to "
               "'Spcl' and proceed? Select No to exit method.\", asks for a choice; the line gives \"" + line +
               "\": out of range: the list has 2 options (0 to 1)";
    };
    EXPECT_EQ(lastLine(piped.text), "ddhost: standard input" + misfit("7")) << piped.text;
    EXPECT_EQ(lastLine(written.text), "ddhost: " + file + misfit("choice 7")) << written.text;
    for (const Output* o : {&piped, &written}) {
        EXPECT_NE(o->status, 0) << o->text;
        EXPECT_TRUE(has(o->text, "does not fit: the input ends): the user aborts\n")) << o->text;
        EXPECT_TRUE(has(o->text, "run configure_special_units_method: aborted\n")) << o->text;
        EXPECT_FALSE(has(o->text, "-> choice 1")) << o->text;
    }

    const struct {
        const char* typed;  // printf's format
        const char* error;  // after "ddhost: standard input:"
    } cases[] = {
        {"0\\nfoo\\n", "2: exchange 3, SelectFromList \"Choose Analog Output level:\", asks for a choice; the line gives "
                      "\"foo\": not a whole number: foo"},
        {"value nosuch=1\\n", "1: no variable named nosuch"},  // a line of no exchange, named alone
        {"a\\n", "1: exchange 1, SendCommand 15, waits for the device's reply; the line gives \"a\": a user abort "
                 "stands only at a dialog"},
        {"0\\n0\\n0\\nreply 0\\n", "4: exchange 6, SelectFromList \"Choose Analog Output level:\", asks for a choice; "
                                 "the line gives \"reply 0\""},
    };
    for (const auto& c : cases) {
        const Output o = typedInto(c.typed, "run transmitter_loop_test");
        EXPECT_NE(o.status, 0) << c.typed;
        EXPECT_EQ(lastLine(o.text), "ddhost: standard input:" + std::string(c.error)) << o.text;
    }

    // A byte-order mark at its start is skipped, as in a file; a comment line is passed over.
    const Output marked = typedInto("\\357\\273\\2770\\n# End\\n4\\n", "run transmitter_loop_test");
    EXPECT_EQ(marked.status, 0) << marked.text;
    EXPECT_TRUE(has(marked.text, "[1] SendCommand 15\n    device's reply: CODE: 0\n    -> reply 0\n")) << marked.text;
}

// At a terminal a word in quotes is a value, never a keyword: "a" enters the text a, "keep" the text keep.
// SendCommand asks for the response code alone, and refuses status bytes.
TEST(Ddhost, AtATerminalAQuotedWordIsAValue) {
    const AtTerminal o =
        atTerminal("run configure_special_units_method", "0 64\n0\n\n0\n0\n0\n41\n50\n1.5\n\"a\"\n\"keep\"\n0\n\n");
    EXPECT_EQ(o.status, 0) << o.screen;
    for (const char* part :
         {"[1] SendCommand 15\n    device's reply: CODE:     exchange 1 waits for the device's reply; the line gives "
          "\"0 64\": SendCommand fills no status array: give the response code alone\n"
          "    device's reply: CODE:     -> reply 0\n",
          "[9] GetDevVarValue special_vol_unit: ",
          "    takes a text of at most 4 printable ISO Latin-1 characters (Ascii)\n    value (empty keeps it, a to abort):     -> edit a\n"
          "[10] GetDevVarValue special_flow_rate_unit: ",
          "    takes a text of at most 4 printable ISO Latin-1 characters (Ascii)\n    value (empty keeps it, a to abort):     -> edit keep\n",
          "run configure_special_units_method: ended\n"})
        EXPECT_TRUE(has(o.screen, part)) << part << "\n" << o.screen;
}

// At a terminal abort-at N says where the abort will stand, and it stands at the first dialog from exchange N
// on, a command's exchange too; the abort methods run.
TEST(Ddhost, AtATerminalAbortAtStandsAtTheFirstDialogFromItsExchangeOn) {
    // Command 15, Proceed; at command 40 (exchange 6) an abort from exchange 11, command 40 again.
    // An abort-at for an exchange that has passed is refused and says what can be given now.
    const AtTerminal o = atTerminal("run scaled_dac_trim", "0\n\n0\n\n\nabort-at 2\nabort-at 11\n0\n4\n0\n0\n\n0\n0\n\n");
    EXPECT_EQ(o.status, 0) << o.screen;
    for (const char* part :
         {"[6] Send 40\n    device's reply: CODE [STATUS BYTE...]:     abort-at 2 comes too late: exchange 2 has passed; "
          "give an exchange from 6 on\n    device's reply: CODE [STATUS BYTE...]: "
          "    the user aborts at the first dialog from exchange 11 on\n    device's reply: CODE [STATUS BYTE...]:     -> "
          "reply 0\n",
          "[11] Send 40\n    device's reply: CODE [STATUS BYTE...]:     -> reply 0\n",
          "[12] GetDevVarValue loopCurrent: Enter reference meter value:\n",
          "    -> abort-at 11\nrun leave_fixed_current_mode\n",
          "run leave_fixed_current_mode: ended\nrun scaled_dac_trim: aborted\n"})
        EXPECT_TRUE(has(o.screen, part)) << part << "\n" << o.screen;
}

// What a user wrote shows with its control bytes and the bytes of no UTF-8 character escaped, and no more
// than 80 characters of it: a program given as answers, a UTF-16 file, a NUL, a very long line.
TEST(Ddhost, WhatAUserWroteShowsEscapedAndCut) {
    // A line of no keyword answers what its exchange asks: here the device's reply.
    const std::string reply = "exchange 1, SendCommand 15, waits for the device's reply; the line gives ";
    const struct {
        std::string bytes;
        std::string error;  // after "ddhost: FILE:1: "
    } cases[] = {
        {bytes("\x7f" "ELF\x02\x01\x01\0\0\0\n"), reply + "\"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00\": not a whole "
                                                   "number: \\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00"},
        {bytes("\xFF\xFEr\0e\0p\0l\0y\0 \0" "0\0\n\0"), reply + "\"\\xFF\\xFEr\\x00e\\x00p\\x00l\\x00y\\x00 \\x000\\x00\": "
                                                             "not a whole number: \\xFF\\xFEr\\x00e\\x00p\\x00l\\x00y\\x00"},
        {bytes("reply 0\0x\n"), "not a whole number: 0\\x00x"},
        {"reply " + std::string(60000, '7') + "\n", "too large: " + std::string(80, '7') + "..."},
        {"choice \xC3\xA9\xC2\x9B\xED\xA0\x80\n", "not a whole number: \xC3\xA9\\xC2\\x9B\\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) {
        const std::string answers = answersFile("bytes", "");
        std::ofstream(answers, std::ios::binary) << c.bytes;
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(lastLine(o.text), "ddhost: " + answers + ":1: " + c.error);
        EXPECT_TRUE(std::none_of(o.text.begin(), o.text.end(), [](unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F; }))
            << o.text;
    }

    // Piped, the log shows the line as read, escaped.
    const Output piped = pipedFrom(bytes("\x7f" "ELF\x02\0\n"), "run transmitter_loop_test");
    EXPECT_TRUE(has(piped.text, "    device's reply: CODE: \\x7FELF\\x02\\x00\n")) << piped.text;
    EXPECT_EQ(lastLine(piped.text), "ddhost: standard input:1: exchange 1, SendCommand 15, waits for the device's reply; "
                                    "the line gives \"\\x7FELF\\x02\\x00\": not a whole number: \\x7FELF\\x02\\x00");
    const Output longLine = pipedFrom(std::string(60000, 'x') + "\n", "run transmitter_loop_test");
    EXPECT_TRUE(has(longLine.text, "\"" + std::string(80, 'x') + "...\"")) << longLine.text;
    EXPECT_LT(longLine.text.size(), 3000u) << "the line shows cut";
    for (const Output* o : {&piped, &longLine})
        EXPECT_TRUE(std::none_of(o->text.begin(), o->text.end(), [](unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F; }))
            << o->text;

    // So do the messages of the command line: a --set value, an item, a kind, a command or an option nobody
    // knows (the shell's printf writes the bytes; "$(...)" keeps them one argument).
    const std::string many(100000, 'A');
    const struct {
        std::string args;
        std::string error;  // the start of the error line
    } arguments[] = {
        {"show \"$(printf 'x\\001\\033[2J\\377y')\"", "ddhost: no item named x\\x01\\x1B[2J\\xFFy\n"},
        {"show " + many, "ddhost: no item named " + std::string(80, 'A') + "...\n"},
        {"menu \"$(printf 'm\\r\\nx')\"", "ddhost: no item named m\\x0D\\x0Ax\n"},
        {"--set \"$(printf 'tag=\\033[31m')\" info", "ddhost: --set tag=\\x1B[31m: tag takes a text of at most 8 "},
        {"--set tag=" + many + " info", "ddhost: --set tag=" + std::string(76, 'A') + "...: tag takes a text of at most 8 "},
        {"--set \"$(printf 'no\\001such=1')\" info", "ddhost: --set no\\x01such=1: no variable named no\\x01such\n"},
        {"list \"$(printf 'kind\\007')\"", "ddhost: unknown kind kind\\x07\n"},
        {"\"$(printf 'run\\010')\"", "ddhost: unknown command run\\x08 (see ddhost --help)\n"},
        {"\"$(printf -- '--\\377')\"", "ddhost: unknown option --\\xFF\n"},
    };
    for (const auto& c : arguments) {
        const Output o = ddhost(c.args);
        EXPECT_NE(o.status, 0) << c.args.substr(0, 100);
        EXPECT_EQ(o.text.substr(0, c.error.size()), c.error) << c.args.substr(0, 100);
        EXPECT_EQ(lines(o.text), 1u) << o.text.substr(0, 300);
        EXPECT_LT(o.text.size(), 400u) << c.args.substr(0, 100);
        EXPECT_TRUE(std::all_of(o.text.begin(), o.text.end() - 1, [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
            << o.text.substr(0, 300);
    }
}

// Input is read with bounds: a line longer than 64 KiB is refused at once with its place (a file that is not
// lines, such as /dev/zero, too), and standard input that cannot be read is an error before anything runs.
TEST(Ddhost, InputThatIsNoLinesOfAnswersIsRefusedAtOnce) {
    const std::string longest = "reply 0\n# " + std::string(65534, 'x') + "\nchoice 4\n";  // a comment of 64 KiB
    const std::string longer = "reply 0\n# " + std::string(65535, 'x') + "\nchoice 4\n";
    const std::string folder = testing::TempDir();
    const struct {
        std::string args;   // after "run transmitter_loop_test"
        std::string error;  // the last line; empty: the run ends well
        bool runs;          // whether the run begins
    } cases[] = {
        {"< /dev/zero", "ddhost: standard input:1: a line longer than 65536 bytes", true},
        {"--answers /dev/zero", "ddhost: /dev/zero:1: a line longer than 65536 bytes", true},
        {"< " + answersFile("longer", longer), "ddhost: standard input:2: a line longer than 65536 bytes", false},
        {"< " + answersFile("longest", longest), "", true},
        {"< " + answersFile("longest_crlf", std::regex_replace(longest, std::regex("\n"), "\r\n")), "", true},
        {"< " + folder, "ddhost: cannot read standard input: Is a directory", false},
        {"<&-", "ddhost: cannot read standard input: Bad file descriptor", false},
    };
    for (const auto& c : cases) {
        // A run that waits (on a pipe of its own that took descriptor 0, say) is killed after a minute.
        const Output o = run("timeout -s KILL 60 " + std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH +
                             " run transmitter_loop_test " + c.args + " 2>&1");
        EXPECT_EQ(WEXITSTATUS(o.status), c.error.empty() ? 0 : 1) << c.args << "\n" << o.text.substr(0, 2000);
        if (!c.error.empty()) {
            EXPECT_EQ(lastLine(o.text), c.error) << c.args;
        }
        EXPECT_EQ(has(o.text, "run transmitter_loop_test\n"), c.runs) << c.args << "\n" << o.text.substr(0, 2000);
    }
    // From a pipe the line is refused where it is read, and the run stops at the next exchange. The line is
    // longer than a pipe holds, so it is read whole only when an answer is needed: at exchange 1 at the latest.
    const Output piped = pipedFrom(longer.substr(std::string("reply 0\n").size()), "run transmitter_loop_test");
    EXPECT_EQ(WEXITSTATUS(piped.status), 1) << piped.text.substr(0, 2000);
    EXPECT_TRUE(has(piped.text, "[1] SendCommand 15\n")) << piped.text.substr(0, 2000);
    EXPECT_FALSE(has(piped.text, "[2]")) << piped.text.substr(0, 2000);
    EXPECT_TRUE(has(piped.text, "\nrun transmitter_loop_test: aborted\n")) << piped.text.substr(0, 2000);
    EXPECT_EQ(lastLine(piped.text), "ddhost: standard input:1: a line longer than 65536 bytes");
    EXPECT_LT(piped.text.size(), 3000u) << "the line is not shown";
}

// A log that cannot be written (a full disk, a file beyond its size limit) ends the run at the first write that
// fails as a user abort, at that exchange: the abort methods run, and ddhost names the cause.
TEST(Ddhost, ALogThatCannotBeWrittenEndsTheRunAsAUserAbort) {
    // The log reaches 1024 bytes at exchange 6, the list after the notice of 4 mA.
    const AtTerminal o = atTerminal("run transmitter_loop_test", "0\n\n0\n0\n\n0\n\n", scratch("limited_log.txt"), 1024);
    EXPECT_EQ(WEXITSTATUS(o.status), 1) << o.screen;
    for (const char* part : {"      4) End\n[7] Delay 3 s: Returning field device to original output.\n",
                             "[8] Send 40\n    device's reply: CODE [STATUS BYTE...]: [9] Acknowledge: Return loop to automatic "
                             "control.\n    Enter to go on, a to abort: run leave_fixed_current_mode: ended\n"
                             "run transmitter_loop_test: aborted\n"})
        EXPECT_TRUE(has(o.screen, part)) << part << "\n" << o.screen;
    EXPECT_EQ(lastLine(o.screen), "ddhost: cannot write output: File too large") << o.screen;
    EXPECT_EQ(std::filesystem::file_size(scratch("limited_log.txt")), 1024u);

    const std::string answers = answersFile("full", "reply 0\nchoice 0\nreply 0\nchoice 4\nreply 0\n");
    const Output full = run(std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH +
                            " run transmitter_loop_test --answers " + answers + " 2>&1 >/dev/full");
    EXPECT_EQ(WEXITSTATUS(full.status), 1);
    EXPECT_EQ(full.text, "ddhost: cannot write output: No space left on device\n");
}

}  // namespace
