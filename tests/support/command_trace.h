// The command facts a test reads back from one computation's host calls: number, operation, item
// counts of the request and reply lists, the response codes, evaluations of deviceVariables, and calls
// on the kernel, component model or error log.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "hostlib/commands.h"
#include "tests/support/package_fixture.h"

namespace ddtest {

struct SeenCode {
    long value = -1, type = -1;
    std::string english;  // the description's text before the first language tag after "|en|"
};

struct SeenCommand {
    long number = -1, operation = -1;
    int request = 0, reply = 0, evaluations = 0, kernelOrLogCalls = 0;
    std::vector<SeenCode> codes;

    // "value/type value/type ..."
    std::string shortCodes() const {
        std::string out;
        for (const SeenCode& c : codes)
            out += (out.empty() ? "" : " ") + std::to_string(c.value) + "/" + std::to_string(c.type);
        return out;
    }
};

inline SeenCommand seen(const Lines& trace) {
    static const std::regex number(R"(DDCommand#1\.put_Number\(I4:(\d+)\))");
    static const std::regex operation(R"(DDCommand#1\.put_Operation\(I4:(\d+)\))");
    static const std::regex value(R"(DDResponseCode#\d+\.put_Value\(I4:(\d+)\))");
    static const std::regex type(R"(DDResponseCode#\d+\.put_Type\(I4:(\d+)\))");
    static const std::regex description(R"(DDResponseCode#\d+\.put_Description\("(\|en\|)?([^|"]*).*)");
    SeenCommand s;
    std::smatch m;
    for (const std::string& line : trace) {
        if (std::regex_match(line, m, number)) s.number = std::stol(m[1]);
        else if (std::regex_match(line, m, operation)) s.operation = std::stol(m[1]);
        else if (line.starts_with("DDDataItemList#1.Add(")) ++s.request;
        else if (line.starts_with("DDDataItemList#2.Add(")) ++s.reply;
        else if (std::regex_match(line, m, value)) s.codes.push_back({std::stol(m[1]), -1, {}});
        else if (std::regex_match(line, m, type) && !s.codes.empty()) s.codes.back().type = std::stol(m[1]);
        else if (std::regex_match(line, m, description) && !s.codes.empty()) s.codes.back().english = m[2];
        if (line.find(".Init(\"deviceVariables\", I4:8)") != std::string::npos) ++s.evaluations;
        if (line.starts_with("DDKernel") || line.starts_with("DDComponentModel") || line.starts_with("DDErrorLog"))
            ++s.kernelOrLogCalls;
    }
    return s;
}

// Every response code the command holds has a description and an empty help; `check` sees each code's
// value and description.
template <class Check>
void expectCodes(hostlib::DDCommand* command, const std::string& name, Check check) {
    ASSERT_NE(command, nullptr) << name;
    auto* codes = hostlib::hostCast<hostlib::DDResponseCodeList>(command->responseCodes());
    ASSERT_NE(codes, nullptr) << name;
    for (const auto& entry : codes->codes()) {
        auto* code = hostlib::hostCast<hostlib::DDResponseCode>(entry.get());
        const long value = code->value().value_or(-1);
        ASSERT_TRUE(code->description().has_value()) << name << " code " << value;
        ASSERT_TRUE(code->help().has_value()) << name << " code " << value;
        EXPECT_EQ(code->help()->utf8(), "") << name << " code " << value;
        check(value, code->description()->utf8());
    }
}

// ... each carrying the whole text of its value.
inline void expectCodeTexts(hostlib::DDCommand* command, const std::string& name,
                            const std::map<long, std::string>& texts) {
    expectCodes(command, name, [&](long value, const std::string& text) {
        ASSERT_TRUE(texts.contains(value)) << name << " code " << value;
        EXPECT_EQ(text, texts.at(value)) << name << " code " << value;
    });
}

}  // namespace ddtest
