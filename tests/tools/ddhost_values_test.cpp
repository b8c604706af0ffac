// Values as a person reads and writes them with the command-line host: texts of the "kt" language without
// the markers of their Latin-letter runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Ran {
    int status = -1;
    std::string text;  // standard output and error
};

Ran ddhost(const std::string& args) {
    Ran r;
    const std::string command =
        std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        while (const std::size_t n = fread(buf, 1, sizeof buf, pipe)) r.text.append(buf, n);
        r.status = pclose(pipe);
    }
    return r;
}

// An answers file of the test's own, in a folder apart from other runs at the same time.
std::string answers(const std::string& text) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    static int count = 0;
    const auto folder = std::filesystem::path(testing::TempDir()) / ("ddhost_values_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / (std::string(test->name()) + "_" + std::to_string(++count) + ".txt");
    std::ofstream(path) << text;
    return path.string();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The "kt" segments mark runs kept in Latin letters with ".b." and ".e."; they show without them, in texts
// and in lists, also where a run spans a list's ";". The package's texts stay as they are.
TEST(DdhostValues, KtTextsAndListsShowWithoutTheMarkers) {
    const std::string dacTrim = "reply 0\nreply 0\nedit 4.02\nreply 0\nchoice 0\nreply 0\nedit 20.1\nreply 0\n"
                                "choice 0\nreply 0\nreply 0\n";
    const struct {
        std::string args;
        std::vector<std::string> parts;
    } cases[] = {
        {"--lang kt run transmitter_dac_trim --answers " + answers(dacTrim),
         {"[6] GetDevVarValue loopCurrent: Enter reference meter value:\n    now: 4.000 mA\n",
          "[8] SelectFromList: Field device output 4.000 mA- Is this equal to the reference meter?\n"
          "      0) Yes\n      1) No\n",
          "GetLanguageText(\"Yes;No|fr|Oui;Non|de|Ja;Nein|kt|.b.Yes;No.e.\") -> \".b.Yes;No.e.\"\n"}},
        {"--lang kt run device_self_test --answers " + answers("reply 0\n"),
         {"[1] Acknowledge: WARN ru-puno o-tokonntoro-ruwo kaizyositekudasai\n"}},
        {"--lang kt show write_protect", {"      1: On\n", "      0: Off\n"}},
        {"--lang kt show flow_tube_size", {"  constant unit: in\n"}},
    };
    for (const auto& c : cases) {
        const Ran o = ddhost(c.args);
        for (const auto& part : c.parts) EXPECT_TRUE(has(o.text, part)) << part << "\n" << o.text;
        std::istringstream lines(o.text);
        for (std::string line; std::getline(lines, line);)  // the host calls aside, which keep them
            EXPECT_FALSE(!line.starts_with("DDMethodRuntime#") && (has(line, ".b.") || has(line, ".e."))) << line;
    }
}

}  // namespace
