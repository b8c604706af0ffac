// The command-line host, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Output {
    int status;
    std::string text;
};

Output run(const std::string& command);

Output ddhost(const std::string& args) {
    return run(std::string(DD_DDHOST_PATH) + " --package " + DD_PACKAGE_PATH + " " + args + " 2>&1");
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

TEST(Ddhost, RunsAMethodFromAnAnswersFile) {
    const std::string answers = testing::TempDir() + "ddhost_answers.txt";
    std::ofstream(answers) << "# 4 mA, accepted, then End\nchoice 0\nreply 0\nchoice 4\n";
    const Output o = ddhost("run transmitter_loop_test --answers " + answers);
    EXPECT_EQ(o.status, 0) << o.text;
    EXPECT_NE(o.text.find("AssignFloat(\"loopCurrent\", R4:4)"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("run leave_fixed_current_mode: ended"), std::string::npos) << o.text;
}

// Bytes and counts of an answers file are whole numbers, decimal or 0x hexadecimal, in range; anything
// else names the line and stops before the method runs.
TEST(Ddhost, AnswersFileNumbersAreCheckedByLine) {
    const std::string answers = testing::TempDir() + "ddhost_numbers.txt";
    const struct {
        const char* line;
        bool accepted;
    } cases[] = {
        {"reply 0x00 0x40 0", true}, {"more 0 0x81 255", true}, {"abort-at 0x10", true},
        {"reply 256", false},        {"reply 0 0x1FF", false},  {"more 0 12abc", false},
        {"reply", false},            {"more 0 -1", false},      {"abort-at 0", false},
        {"abort-at later", false},
    };
    for (const auto& c : cases) {
        std::ofstream(answers) << "choice 4\n" << c.line << "\n";
        const Output o = ddhost("run transmitter_loop_test --answers " + answers);
        EXPECT_EQ(o.status == 0, c.accepted) << c.line << ": " << o.text;
        if (!c.accepted) {
            EXPECT_EQ(o.text.rfind("ddhost: " + answers + ":2: ", 0), 0u) << c.line << ": " << o.text;
            EXPECT_EQ(lines(o.text), 1u) << c.line << ": " << o.text;
        }
    }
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

}  // namespace
