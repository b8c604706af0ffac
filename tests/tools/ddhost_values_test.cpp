// Values as a person reads and writes them with the command-line host: variables with a scaling factor,
// and texts of the "kt" language without the markers of their Latin-letter runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Ran {
    int status = -1;
    std::string text;  // standard output and error
};

// ddhost ARGS; with `input`, a shell command whose output is piped into it.
Ran ddhost(const std::string& args, const std::string& input = "") {
    Ran r;
    const std::string command = (input.empty() ? "" : input + " | ") + DD_DDHOST_PATH + " --package " + DD_PACKAGE_PATH +
                                " " + args + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        while (const std::size_t n = fread(buf, 1, sizeof buf, pipe)) r.text.append(buf, n);
        r.status = pclose(pipe);
    }
    return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string lastLine(const std::string& s) {
    const std::string body = s.ends_with('\n') ? s.substr(0, s.size() - 1) : s;
    return body.substr(body.rfind('\n') + 1);
}

// Each test writes its answers files in a folder of its own (apart from other runs at the same time),
// removed at its end.
class DdhostValues : public testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string answers(const std::string& text) {
        std::filesystem::create_directories(folder_);
        const auto path = folder_ / (std::to_string(++count_) + ".txt");
        std::ofstream(path) << text;
        return path.string();
    }

private:
    const std::filesystem::path folder_ = std::filesystem::path(testing::TempDir()) /
        ("ddhost_values_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    int count_ = 0;
};

// The start of show's JSON value line that shows `shown`, up to its children.
std::string valueLine(const std::string& shown) {
    std::string quoted;
    for (const char c : shown) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return R"({"key":"value","value":")" + quoted + R"(","children":[)";
}

const std::string kPulseWidthTakes = "a number from -3276.8 to 3276.7 in steps of 0.1 (Integer)";

// The pulse width (an Integer of two bytes, scaling 0.1, display ".2f") shows the whole number the device
// holds times 0.1, with that number beside it, and an edit is written as it shows: what divided by 0.1 is no
// whole number of the size is refused, naming the range and the step as they show, and quoting the line as
// written: with its keyword in an answers file, a bare value alone from standard input (some cases).
TEST_F(DdhostValues, AScaledEditShowsAndTakesTheValueTimesTheFactor) {
    const std::string before = "reply 0\nkeep\nreply 0\nkeep\nreply 0\n";  // up to the pulse width
    const struct {
        const char* edit;
        bool taken;
        bool bare = false;  // also written bare, from a redirected file and a pipe
    } cases[] = {
        {"0.5", true, true}, {"650", true}, {"0.3", true}, {"3276.7", true}, {"-3276.8", true}, {"0e-400", true},
        {"0.55", false, true}, {"3276.8", false}, {"0.05", false}, {"0.5ms", false}, {"1e-20", false},
        {"1e-400", false, true},
    };
    const std::string run = "--set pulse_width_value=0.5 --set po_mode=0 --set pulse_scaling=1 run pulse_output_method ";
    for (const auto& c : cases) {
        const std::string file = answers(before + "edit " + c.edit + "\nreply 0\n");
        const std::string typed = answers(before + c.edit + "\nreply 0\n");
        const struct {
            std::string args, input;
            std::string given;  // the line as the refusal quotes it
        } sources[] = {
            {run + "--answers " + file, "", "edit " + std::string(c.edit)},
            {run + "< " + typed, "", c.edit},
            {run, "cat " + typed, c.edit},
        };
        for (const auto& source : std::span(sources).first(c.bare ? std::size(sources) : 1)) {
            const Ran o = ddhost(source.args, source.input);
            EXPECT_TRUE(has(o.text, "[7] GetDevVarValue pulse_width_value: Pulse Width\n")) << o.text;
            EXPECT_TRUE(has(o.text, "    now: 0.50 ms (5 in the device)\n    takes " + kPulseWidthTakes + "\n")) << o.text;
            if (c.taken) {
                EXPECT_EQ(o.status, 0) << source.args << "\n" << o.text;
                EXPECT_TRUE(has(o.text, "run pulse_output_method: ended\n")) << o.text;
            } else {
                EXPECT_NE(o.status, 0) << source.args;
                EXPECT_TRUE(lastLine(o.text).ends_with("the line gives \"" + source.given + "\": pulse_width_value takes " +
                                                       kPulseWidthTakes))
                    << source.args << "\n" << lastLine(o.text);
            }
        }
    }
}

// Whatever a person writes (--set, a value line, an edit), the method reads the whole number: the host
// calls in the log keep it. The method's own range check is on that number.
TEST_F(DdhostValues, TheHostCallsKeepTheWholeNumber) {
    // Up to the percent of rate, after command 140; then its answer, the time limit's and the rest.
    const std::string before = "reply 0\nedit 1\nreply 0\nedit 1\nreply 0\nkeep\nreply 0\nreply 0\nkeep\nreply 0\n"
                               "reply 0\nkeep\nreply 0\n";
    const std::string sets = "--set signal_processing_status=1 --set coil_drive_frequency=0 "
                             "--set signal_processing_samples=10 --set signal_processing_limit=25.6 ";
    const struct {
        std::string set, lines;  // before the run; the percent of rate's lines
        std::string now;         // its now line
        std::string read;        // as the method reads it
    } cases[] = {
        {"--set signal_processing_percent=5 ", "keep\n", "5.00 % (50 in the device)", "I2:50"},
        {"--set signal_processing_percent=5 ", "value signal_processing_percent=2.5\nkeep\n", "2.50 % (25 in the device)",
         "I2:25"},
        {"", "edit 7.5\n", "no value", "I2:75"},
        {"--set signal_processing_percent=0.1 ", "edit 100\n", "0.10 % (1 in the device)", "I2:1000"},  // beyond its 0 to 100
    };
    for (const auto& c : cases) {
        const std::string file = answers(before + c.lines + "reply 0\nkeep\nreply 0\n");
        const Ran o = ddhost(sets + c.set + "run optimize_signal_processing_method_hh --answers " + file);
        EXPECT_TRUE(has(o.text, "Enter the percent limit:\n    now: " + c.now + "\n")) << c.lines << o.text;
        EXPECT_TRUE(has(o.text, "DDMethodRuntime#1.IVarValue(\"signal_processing_percent\") -> " + c.read + "\n"))
            << c.lines << o.text;
        if (c.read == "I2:1000") continue;  // the method asks again: the answers run out
        EXPECT_EQ(o.status, 0) << o.text;
        EXPECT_TRUE(has(o.text, "    now: 25.60 sec (256 in the device)\n")) << o.text;
        EXPECT_TRUE(has(o.text, "DDMethodRuntime#1.IVarValue(\"signal_processing_limit\") -> I2:256\n")) << o.text;
    }
}

// --set and value lines read a scaled value as an edit does: a whole number of steps within the size.
TEST_F(DdhostValues, SetAndValueLinesTakeWholeStepsOfTheFactor) {
    const struct {
        const char* set;
        const char* result;  // a line of show, or the error
    } cases[] = {
        {"flow_tube_size=1.5", "  value: 1.50 in (150 in the device)\n"},
        {"flow_tube_size=0.07", "  value: 0.07 in (7 in the device)\n"},
        {"flow_tube_size=-327.68", "  value: -327.68 in (-32768 in the device)\n"},
        {"flow_tube_size=1.005", "ddhost: --set flow_tube_size=1.005: flow_tube_size takes a number from -327.68 to "
                                 "327.67 in steps of 0.01 (Integer)\n"},
        {"flow_tube_size=327.68", "ddhost: --set flow_tube_size=327.68: flow_tube_size takes a number from -327.68 to "
                                  "327.67 in steps of 0.01 (Integer)\n"},
        {"signal_processing_limit=25.6", "  value: 25.60 sec (256 in the device)\n"},
        {"signal_processing_limit=25.65", "ddhost: --set signal_processing_limit=25.65: signal_processing_limit takes "
                                          "a number from -3276.8 to 3276.7 in steps of 0.1 (Integer)\n"},
    };
    for (const auto& c : cases) {
        const std::string set = c.set;
        const Ran o = ddhost("--set " + set + " show " + set.substr(0, set.find('=')));
        if (std::string(c.result).starts_with("ddhost: ")) {
            EXPECT_NE(o.status, 0) << c.set;
            EXPECT_EQ(o.text, c.result);
        } else {
            EXPECT_EQ(o.status, 0) << c.set << "\n" << o.text;
            EXPECT_TRUE(has(o.text, c.result)) << c.result << "\n" << o.text;
        }
    }

    const std::string file = answers("reply 0\nvalue pulse_width_value=0.55\n");
    const Ran o = ddhost("run pulse_output_method --answers " + file);
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(o.text, "ddhost: " + file + ":2: pulse_width_value takes " + kPulseWidthTakes + "\n");
}

// show gives every value as a person reads it, as the run's now: line gives it: an enumeration with its text, a
// number by its display format with its unit (a scaled one with the number the device holds beside it), a text
// as text, a date as a number, bits with their texts. In JSON the line as shown, then what shows, the number read
// of a scaled value and the value the device holds, under keys of their own.
TEST_F(DdhostValues, ShowGivesEveryValueAsThePersonReadsIt) {
    const struct {
        const char* args;   // before the variable's name
        const char* shown;  // after "value: "
        const char* keys;   // the JSON value line's children
    } cases[] = {
        {"--set po_mode=1", "1 (Frequency Output)",
         R"j({"key":"shown","value":"1 (Frequency Output)"},{"key":"in the device","value":"1"})j"},
        {"--lang de --set flow_units=135", "135 (bbl/Tag)",
         R"j({"key":"shown","value":"135 (bbl/Tag)"},{"key":"in the device","value":"135"})j"},
        {"--set flow_damping_value=2.5", "2.50 sec",
         R"j({"key":"shown","value":"2.50 sec"},{"key":"in the device","value":"2.5"})j"},
        {"--set pulse_scaling=1", "1.0000000", R"j({"key":"shown","value":"1.0000000"},{"key":"in the device","value":"1"})j"},
        {"--set flow_units=135 --set lowerRange_value=2", "2.00000 bbl/d",  // the unit of its unit relation
         R"j({"key":"shown","value":"2.00000 bbl/d"},{"key":"in the device","value":"2"})j"},
        {"--set pulse_width_value=0.5", "0.50 ms (5 in the device)",
         R"j({"key":"shown","value":"0.50 ms"},{"key":"scaled","value":"0.5"},{"key":"in the device","value":"5"})j"},
        {"--lang de --set flow_tube_size=-0.07", "-0.07 Zoll (-7 in the device)",
         R"j({"key":"shown","value":"-0.07 Zoll"},{"key":"scaled","value":"-0.07"},{"key":"in the device","value":"-7"})j"},
        {"--set tag=ABC", "\"ABC\"", R"j({"key":"shown","value":"\"ABC\""},{"key":"in the device","value":"ABC"})j"},
        {"--set date=66051", "66051", R"j({"key":"shown","value":"66051"},{"key":"in the device","value":"66051"})j"},
        {"--set device_specific_status_3=0x60", "0x60 (Flow Limit 1 Active, Universal Auto Trim Failure)",
         R"j({"key":"shown","value":"0x60 (Flow Limit 1 Active, Universal Auto Trim Failure)"},)j"
         R"j({"key":"in the device","value":"0x60"})j"},
    };
    for (const auto& c : cases) {
        const std::string args = c.args;
        const std::string variable = args.substr(args.rfind(' ') + 1, args.rfind('=') - args.rfind(' ') - 1);
        const Ran text = ddhost(args + " show " + variable);
        EXPECT_EQ(text.status, 0) << args << "\n" << text.text;
        EXPECT_TRUE(has(text.text, "\n  value: " + std::string(c.shown) + "\n")) << args << "\n" << text.text;
        const Ran json = ddhost(args + " show " + variable + " --json");
        EXPECT_EQ(json.status, 0) << args << "\n" << json.text;
        EXPECT_TRUE(has(json.text, valueLine(c.shown) + c.keys + "]}"))
            << args << "\n" << json.text;
    }
}

// The run's now: line and show give the same text for the same value: an enumeration, bits, a text, a number
// with the unit of its unit relation, a scaled number, a number by its display format. The values an edit
// lists are those show lists, bits in hex alike (0x100 too).
TEST_F(DdhostValues, TheNowLineAndShowGiveTheSameText) {
    const struct {
        const char* set;  // the last value is the edited variable's
        const char* method;
        const char* answers;  // up to the variable's edit
    } cases[] = {
        {"po_mode=1", "pulse_output_method", "reply 0\nkeep\n"},
        {"pulse_width_value=0.5", "pulse_output_method", "reply 0\nkeep\nreply 0\nkeep\nreply 0\nkeep\n"},
        {"basic_diagnostics_options_local=0x09", "config_basic_diag_method", "reply 0\nkeep\n"},
        {"diag_status_alert=0x180 --set diag_status_alert_local=0x180", "diagnostic_status_method_hh", "reply 0\nkeep\n"},
        {"flow_tube_calibration_number=ABC", "basic_setup_method", "reply 0\nkeep\n"},
        {"flow_damping_value=2.5", "optimize_signal_processing_method_hh", "reply 0\nkeep\n"},
        {"lowerRange_value=2", "basic_setup_method",
         "reply 0\nkeep\nreply 0\nkeep\nreply 0\nkeep\nreply 0\nreply 0\nkeep\n"},
    };
    for (const auto& c : cases) {
        const std::string set = c.set;
        const std::string variable = set.substr(set.rfind(' ') + 1, set.rfind('=') - set.rfind(' ') - 1);
        const std::string args = "--set flow_units=135 --set " + set + " ";
        const Ran run = ddhost(args + "run " + c.method + " --answers " + answers(c.answers));
        const std::size_t edit = run.text.find(" GetDevVarValue " + variable + ":");
        const std::size_t now = run.text.find("\n    now: ", edit);
        ASSERT_TRUE(edit != std::string::npos && now != std::string::npos) << set << "\n" << run.text;
        const std::size_t end = run.text.find('\n', now + 1);
        const std::string shown = run.text.substr(now + 10, end - now - 10);
        const std::string show = ddhost(args + "show " + variable).text;
        EXPECT_TRUE(has(show, "\n  value: " + shown + "\n")) << set << ": now: " << shown << "\n" << show;
        EXPECT_TRUE(has(ddhost(args + "show " + variable + " --json").text, valueLine(shown))) << set << ": now: " << shown;
        std::istringstream takes(run.text.substr(run.text.find('\n', end + 1) + 1));
        for (std::string line; std::getline(takes, line) && line.starts_with("      ");)
            EXPECT_TRUE(has(show, "\n" + line + "\n")) << set << ": " << line << "\n" << show;
    }
}

// A transmitter-status dialog names its bits as show lists the variable's bits: in hex, with their texts.
TEST_F(DdhostValues, TransmitterStatusNamesTheBitsAsShowListsThem) {
    const Ran run = ddhost("run device_self_test --answers " + answers("reply 0\nmore 0 0x81\n"));
    const std::string dialogs[] = {"[6] DisplayXmtrStatus device_specific_status_0, bits 0x01: EPROM Checksum Error\n",
                                   "[7] DisplayXmtrStatus device_specific_status_0, bits 0x80: Reverse Flow\n"};
    const std::string shown = ddhost("show device_specific_status_0").text;
    for (const auto& dialog : dialogs) {
        EXPECT_TRUE(has(run.text, dialog)) << dialog << run.text;
        EXPECT_TRUE(has(shown, "\n      " + dialog.substr(dialog.find("bits ") + 5))) << dialog << shown;
    }
}

// --set takes a value as a line of answers does: the blanks, tabs and CR at its end are no part of it, of a
// number as of a text.
TEST_F(DdhostValues, SetDropsTheBlanksAtItsEnd) {
    const struct {
        const char* set;
        const char* shown;  // show's value line
    } cases[] = {
        {"po_mode=1 ", "1 (Frequency Output)"},
        {"pulse_width_value=0.5\t", "0.50 ms (5 in the device)"},
        {"tag=ABC  ", "\"ABC\""},
        {"special_vol_unit=L MN \r", "\"L MN\""},
        {"special_vol_unit= ", "\"\""},
    };
    for (const auto& c : cases) {
        const std::string set = c.set;
        const Ran o = ddhost("--set '" + set + "' show " + set.substr(0, set.find('=')));
        EXPECT_EQ(o.status, 0) << set << "\n" << o.text;
        EXPECT_TRUE(has(o.text, "\n  value: " + std::string(c.shown) + "\n")) << set << "\n" << o.text;
    }
}

// The "kt" segments mark runs kept in Latin letters with ".b." and ".e."; they show without them, in texts
// and in lists, also where a run spans a list's ";". The package's texts stay as they are.
TEST_F(DdhostValues, KtTextsAndListsShowWithoutTheMarkers) {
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
