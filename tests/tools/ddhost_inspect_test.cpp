// Inspecting items with the command-line host, run through /bin/sh as a user runs it: texts in one
// language, the error log under an item, menu qualifiers, and output that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/support/in_child.h"

// The address sanitizer's leak check at exit, where it is built in, fails without /proc (nor can its options,
// which it reads from there, turn it off).
#if defined(__SANITIZE_ADDRESS__)
#define DD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DD_LEAK_CHECK 1
#endif
#endif
#ifndef DD_LEAK_CHECK
#define DD_LEAK_CHECK 0
#endif

namespace {
constexpr bool kLeakCheckNeedsProc = DD_LEAK_CHECK;

struct Result {
    int status = -1;  // the exit status of ddhost itself
    std::string out, err;
};

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own for each test and process (the tests may run side by side, in several builds too).
std::filesystem::path folder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string("ddhost_inspect_") + test->name() + "_" + std::to_string(getpid());
    auto path = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

const std::string kDdhost = std::string("'") + DD_DDHOST_PATH + "' --package '" + DD_PACKAGE_PATH + "'";

// Runs a /bin/sh script in the test's folder; it leaves ddhost's exit status in the file "status" and
// its output in "out" and "err".
Result shell(const std::string& script) {
    const auto dir = folder();
    const std::string command = "cd '" + dir.string() + "' && " + script;
    if (std::system(command.c_str()) == -1) return {};
    Result r;
    r.status = std::stoi("0" + slurp(dir / "status"));
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

// ddhost ARGS with standard output to TARGET.
Result ddhost(const std::string& args, const std::string& target = "out") {
    return shell(kDdhost + " " + args + " >" + target + " 2>err; echo $? >status");
}

// ddhost ARGS writing into a pipe whose reader has closed its end before ddhost starts: the reader
// closes its input, then lets ddhost go through a named pipe.
Result ddhostIntoClosedPipe(const std::string& args) {
    return shell("mkfifo go && { cat go >/dev/null; " + kDdhost + " " + args +
                 " 2>err; echo $? >status; } | { exec 0<&-; : >go; }");
}

// The lines of a listing, each with its newline.
bool hasLine(const std::string& text, const std::string& line) {
    return text.rfind(line + "\n", 0) == 0 || text.find("\n" + line + "\n") != std::string::npos;
}

// Every text picks the segment of --lang (English by default; an untagged lead is English; a text
// without the language shows its English segment); --json keeps the whole texts.
TEST(DdhostInspect, ShowPicksTheLanguageSegmentOfEveryText) {
    const struct {
        const char* options;
        const char* help;  // the start of the help line
        const char* bbl_d;
        const char* bbl_h;
    } cases[] = {
        {"", "  help: Field Device Variable Unit- Engineering unit", "      135: bbl/d", "      134: bbl/h"},
        {"--lang en", "  help: Field Device Variable Unit- Engineering unit", "      135: bbl/d", "      134: bbl/h"},
        {"--lang fr", "  help: Unit? de variable d'instrument- Unit? physique", "      135: bbl/jour", "      134: bbl/h"},
        {"--lang de", "  help: Einheit Variable Feldger?t- Physikal.Einheit", "      135: bbl/Tag", "      134: bbl/h"},
        {"--lang kt", "  help: fwi-rudodebaisu bariaburu tanni - tanniha", "      135: bbl/d", "      134: bbl/h"},
    };
    for (const auto& c : cases) {
        const Result r = ddhost(std::string("show flow_units ") + c.options);
        ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
        EXPECT_EQ(r.out.rfind("Variable: flow_units\n  label: Flow Units\n", 0), 0u) << c.options << "\n" << r.out;
        EXPECT_NE(r.out.find(std::string("\n") + c.help), std::string::npos) << c.options << "\n" << r.out;
        EXPECT_TRUE(hasLine(r.out, c.bbl_d)) << c.options << "\n" << r.out;
        EXPECT_TRUE(hasLine(r.out, c.bbl_h)) << c.options << "\n" << r.out;
        EXPECT_TRUE(hasLine(r.out, "      241: bb1 31/s")) << c.options << "\n" << r.out;
        EXPECT_EQ(r.out.find('|'), std::string::npos) << c.options << ": no tagged text is left\n" << r.out;
    }
    // The other item families pick their texts too: collection members, response codes, menu labels.
    for (const char* item : {"scaling", "read_pv --set primary_variable_code=0", "Overview_hh", "transmitter_loop_test"}) {
        const Result r = ddhost(std::string("show ") + item + " --lang de");
        EXPECT_EQ(r.status, 0) << item << ": " << r.err;
        EXPECT_EQ(r.out.find('|'), std::string::npos) << item << "\n" << r.out;
    }
    EXPECT_NE(ddhost("show scaling --lang de").out.find("\n      description: Einheit\n"), std::string::npos);
    EXPECT_NE(ddhost("show read_pv --lang fr").out.find("\n    0: Pas d'erreur sp?cifique\n"), std::string::npos);

    const Result json = ddhost("show flow_units --json --lang de");
    EXPECT_EQ(json.status, 0) << json.err;
    for (const char* raw : {R"("value":"|en|Flow Units")", R"("value":"bbl/d|fr|bbl/jour|de|bbl/Tag|kt|.b.bbl/d.e.")",
                            R"("value":"bbl/h|kt|.b.bbl/h.e.")"})
        EXPECT_NE(json.out.find(raw), std::string::npos) << raw << "\n" << json.out;
}

// The references of read_pv's reply follow primary_variable_code: an index with no element leaves
// them Nothing, and show lists under the item what the package reported while computing it.
TEST(DdhostInspect, ShowListsTheErrorLogOfTheComputation) {
    const Result empty = ddhost("show read_pv --set primary_variable_code=99");
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.out.find("        reference: Nothing\n"), std::string::npos) << empty.out;
    const std::string log =
        "  error log\n"
        "    message: Univ5_2: 369,106: reference evaluates to Nothing\n"
        "    message: Univ5_2: 369,106: reference evaluates to Nothing\n"
        "    message: Univ5_2: 369, 52: reference evaluates to Nothing\n"
        "    message: Univ5_2: 369, 52: reference evaluates to Nothing\n";
    ASSERT_GE(empty.out.size(), log.size());
    EXPECT_EQ(empty.out.substr(empty.out.size() - log.size()), log) << empty.out;
    EXPECT_EQ(empty.out.find("error log"), empty.out.size() - log.size() + 2) << "one log, after the attributes";

    const Result json = ddhost("show read_pv --set primary_variable_code=99 --json");
    EXPECT_NE(json.out.find(R"({"key":"error log","children":[{"key":"message","value":"Univ5_2: 369,106: )"
                            R"(reference evaluates to Nothing"},)"),
              std::string::npos)
        << json.out;

    // Resolved references: nothing reported, no log.
    for (const char* args : {"show read_pv --set primary_variable_code=0", "show read_pv --set primary_variable_code=0 --json",
                             "show flow_units", "show scaling"}) {
        const Result r = ddhost(args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out.find("error log"), std::string::npos) << args << "\n" << r.out;
    }
    EXPECT_NE(ddhost("show read_pv --set primary_variable_code=0").out.find("        reference: Variable flow_units\n"),
              std::string::npos);
}

// Each entry of the menu tree carries the qualifiers that show gives the same entry.
TEST(DdhostInspect, MenuMarksTheQualifiersAsShowDoes) {
    const Result overview = ddhost("menu Overview_hh");
    ASSERT_EQ(overview.status, 0) << overview.err;
    for (const char* line : {"  - Flow Rate (flow_value) [DisplayValue]",
                             "  - Analog Output Value (loopCurrent) [DisplayValue, ReadOnly]",
                             "  > Run Meter Verification (run_Z9K3i_verif_method)",
                             "  Device Information (Device_Information_hh)"})
        EXPECT_TRUE(hasLine(overview.out, line)) << line << "\n" << overview.out;
    EXPECT_EQ(ddhost("menu upload_variables").out.find('['), std::string::npos) << "entries without qualifiers";

    // The same variable is read-only on one page and editable on the other.
    for (const char* menu : {"Overview_hh", "Sensor1_hh", "Sensor2_hh", "Identification_hh", "Identification1_hh"}) {
        const std::string shown = ddhost(std::string("show ") + menu).out;
        const std::string tree = ddhost(std::string("menu ") + menu).out;
        std::istringstream lines(shown);
        int entries = 0;
        for (std::string line; std::getline(lines, line);) {
            const std::string prefix = "    entry: Variable ";
            if (line.rfind(prefix, 0) != 0) continue;
            const std::string rest = line.substr(prefix.size());
            const auto blank = rest.find(' ');
            const std::string name = rest.substr(0, blank);
            const std::string marks = blank == std::string::npos ? "" : rest.substr(blank);
            EXPECT_NE(tree.find("(" + name + ")" + marks + "\n"), std::string::npos) << menu << ": " << line << "\n" << tree;
            ++entries;
        }
        EXPECT_GT(entries, 0) << menu << "\n" << shown;
    }
}

// An option that only another command takes is an error naming it, and nothing is done (an answers file is not
// even looked at); the global options serve every command.
TEST(DdhostInspect, AnOptionTheCommandDoesNotTakeIsAnError) {
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {"menu --json", "--json is an option of show, not of menu"},
        {"info --json", "--json is an option of show, not of info"},
        {"list variable --json", "--json is an option of show, not of list"},
        {"--json trace tag", "--json is an option of show, not of trace"},
        {"run device_self_test --json", "--json is an option of show, not of run"},
        {"info --answers /nonexistent/answers.txt", "--answers is an option of run, not of info"},
        {"show tag --answers answers.txt", "--answers is an option of run, not of show"},
        {"show tag --verbose", "--verbose is an option of run, not of show"},
        {"menu --verbose", "--verbose is an option of run, not of menu"},
    };
    for (const auto& c : cases) {
        const Result r = ddhost(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, "ddhost: " + std::string(c.error) + "\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    for (const char* args : {"--set tag=AB --lang de show tag --json", "--set tag=AB info", "trace tag --lang kt"}) {
        const Result r = ddhost(args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.err, "") << args;
    }
}

// Output that cannot be written ends every command with one message and exit 1; a complete listing
// ends with exit 0 and nothing on standard error.
TEST(DdhostInspect, OutputThatCannotBeWrittenIsAnError) {
    for (const char* args : {"info", "list", "list relation", "show flow_units", "show read_pv --json",
                             "trace loop_alarm_code", "menu", "--help"}) {
        const Result written = ddhost(args);
        EXPECT_EQ(written.status, 0) << args << ": " << written.err;
        EXPECT_EQ(written.err, "") << args;
        EXPECT_EQ(written.out.empty() ? '?' : written.out.back(), '\n') << args;

        const Result full = ddhost(args, "/dev/full");
        EXPECT_EQ(full.status, 1) << args;
        EXPECT_EQ(full.err, "ddhost: cannot write output: No space left on device\n") << args;

        const Result closed = ddhostIntoClosedPipe(args);
        EXPECT_EQ(closed.status, 1) << args;
        EXPECT_EQ(closed.err, "ddhost: cannot write output: Broken pipe\n") << args;
    }
    // A failing command whose message could be written is still just that message.
    const Result missing = ddhost("show no_such_item", "/dev/full");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ddhost: no item named no_such_item\n");
}

// Without --package ddhost loads the package beside its own file, also where /proc is not mounted (a chroot, a
// small container), whether it is started by a path from another folder or through a link there.
TEST(DdhostInspect, FindsThePackageBesideItselfWhereProcIsNotMounted) {
    const std::string ddhostFile = std::filesystem::canonical(DD_DDHOST_PATH).string();
    // From the test's folder, which each script's shell makes (in the child: a folder of its own) in the
    // temporary folder.
    const std::string fromFolder = "../" + std::filesystem::relative(ddhostFile, testing::TempDir()).string();
    const struct {
        const char* how;
        std::string script;
    } cases[] = {
        {"a path from another folder", "'" + fromFolder + "'"},
        {"a link in another folder", "ln -s '" + ddhostFile + "' ddhost && ./ddhost"},
    };
    for (const auto& c : cases) {
        const auto found = ddtest::inChild(
            [&] {
                const Result r = shell(c.script + " info >out 2>err; echo $? >status");
                if ((r.status != 0 && !kLeakCheckNeedsProc) ||
                    r.out.find("DeviceName: \"Q4T7 V03.02\"") == std::string::npos)
                    return "exit " + std::to_string(r.status) + ": " + r.err + r.out;
                return std::string();
            },
            ddtest::Proc::unmounted);
        if (!found) GTEST_SKIP() << "no mount namespace without /proc can be made here";
        EXPECT_EQ(*found, "") << c.how;
    }
}

}  // namespace
