// The class-flag and handling resets as every variable procedure uses them: 13 Flag calls with false,
// indices 0 to 12 in order, before any class is set; Handling Write false, then Read false.
#include <regex>

#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using ddtest::PackageFixture;

// The fixture's computeEverything runs before any trace is read, so each variable's trace below
// holds only that variable's own procedure.
class ResetsTest : public PackageFixture {
protected:
    // Every item computed once, so that a traced computation holds one procedure's calls only.
    void computeEverything() {
        // An ASSERT inside this void helper returns only from the helper, so the first item that
        // fails to compute stops the loop, but the calling test goes on.
        for (DDItemKind kind : {DDItemKind_ItemArray, DDItemKind_Collection, DDItemKind_Variable})
            for (auto* item : host().items(kind)) ASSERT_EQ(host().compute(*item), S_OK) << item->nameUtf8();
    }
};

// Anchored to a whole trace line: group 1 is the class index and group 2 the BOOL value; the value
// may be negative, so a true written as -1 also matches.
const std::regex kFlag(R"(^DDClassSet#\d+\.put_Flag\(I4:(\d+), BOOL:(-?\d+)\)$)");
// Not anchored at the start, so a put_Handling call matches whatever object it is made on.
const std::regex kHandling(R"(\.put_Handling\(I4:(\d+), BOOL:(-?\d+)\)$)");

TEST_F(ResetsTest, EveryVariableClearsItsClassesOnceAndItsHandlingBeforeSettingThem) {
    computeEverything();
    std::size_t withHandling = 0;
    for (auto* item : host().items(DDItemKind_Variable)) {
        const std::string name = item->nameUtf8();
        const Lines lines = trace(name);
        std::vector<std::pair<int, int>> flags, handling;
        for (const auto& line : lines) {
            std::smatch m;
            // Each match becomes an (index, value) pair, kept in trace order.
            if (std::regex_search(line, m, kFlag)) flags.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
            if (std::regex_search(line, m, kHandling)) handling.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
        }
        ASSERT_GE(flags.size(), 13u) << name;
        // The first 13 flag calls must be exactly (0,0) to (12,0), so flags[5] must be (5,0).
        for (int i = 0; i < 13; ++i) EXPECT_EQ(flags[i], std::make_pair(i, 0)) << name << ": class flag " << i;
        // Any flag call after those 13 must set a value; a second reset shows up here as a zero.
        for (std::size_t i = 13; i < flags.size(); ++i) EXPECT_NE(flags[i].second, 0) << name << ": one reset only";
        // Variables whose procedure makes no Handling call are skipped and not counted.
        if (handling.empty()) continue;
        ++withHandling;
        ASSERT_GE(handling.size(), 2u) << name;
        EXPECT_EQ(handling[0], std::make_pair(0, 0)) << name << ": Write cleared first";
        EXPECT_EQ(handling[1], std::make_pair(1, 0)) << name << ": then Read";
        for (std::size_t i = 2; i < handling.size(); ++i) EXPECT_NE(handling[i].second, 0) << name;
    }
    // 148 of the variables make Handling calls.
    EXPECT_EQ(withHandling, 148u);
}

TEST_F(ResetsTest, AFailingFlagCallEndsTheReset) {
    computeEverything();
    const Lines lines = trace("loop_alarm_code");
    // Starts at lines.size(), which means "not found" and fails the ASSERT below.
    std::size_t fifth = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].ends_with(".put_Flag(I4:5, BOOL:0)")) {
            fifth = i;
            break;
        }
    ASSERT_LT(fifth, lines.size());

    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    // The trace line at index fifth is call number fifth + 1, so this fails exactly the reset of
    // flag 5; for example, if it sits at index 20, the 21st call fails.
    in.failAt(fifth + 1, E_ACCESSDENIED);
    HRESULT hr = S_OK;
    const Lines failed = trace("loop_alarm_code", DDItemKind_Variable, &hr);
    in.clearFaults();
    EXPECT_EQ(hr, E_ACCESSDENIED);
    // The failing call is itself traced, so fifth + 1 lines means the procedure stopped right
    // after it.
    ASSERT_EQ(failed.size(), fifth + 1) << "nothing after the failing call";
    EXPECT_EQ(Lines(failed.begin(), failed.begin() + static_cast<std::ptrdiff_t>(fifth)),
              Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(fifth)))
        << "flags 0 to 4 cleared before it";
}

}  // namespace
