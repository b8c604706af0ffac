/*
 * Holds the setup steps that several setup methods share: a prompt-and-send loop, the special
 * units definition, and the flow units and range sequence. editUntilAccepted repeats a prompt and
 * its command until the first status byte reports success, and the other two steps build on it.
 * All three take the caller's status local and read device variables afresh through MethodRun. So
 * each comparison sees the values as they stand after the commands just sent. The range sequence
 * asks the lower and then the upper bound again until command 35 is accepted.
 */
#include "methods/setup_steps.h"

namespace dd::method::setup {

namespace {

constexpr Text flow_units = u"flow_units"_t, special_unit_conv_number = u"special_unit_conv_number"_t,
               lowerRange_value = u"lowerRange_value"_t, upperRange_value = u"upperRange_value"_t,
               flow_lower_sensor_limit = u"flow_lower_sensor_limit"_t,
               flow_upper_sensor_limit = u"flow_upper_sensor_limit"_t;

// An inclusive code range of 14 codes, all treated as mass units.
constexpr SHORT kFirstMassUnit = 73, kLastMassUnit = 86;  // kg/s .. STon/d
// Inclusive upper bound for the conversion number.
constexpr DOUBLE kMaxConversionNumber = 9999999.0;

// Special units.
constexpr Text kBaseVolumePrompt =
    u"|en|Base Volume Unit\r\n\r\nSelect the base volume unit you want to use for conversion:"_t;
constexpr Text kBaseTimePrompt =
    u"|en|Base Time Unit\r\n\r\nSelect the base time unit you want to use for conversion:"_t;
constexpr Text kConversionPrompt =
    u"|en|Conversion Number\r\n\r\nEnter the conversion number.\r\n\r\n"
    u"The conversion number is used to convert the base units to special units."_t;
constexpr Text kConversionRange =
    u"|en|Limits for conversion number are between 1 and 9,999,999.\r\nPlease re-enter value."_t;
constexpr Text kSpecialVolumePrompt =
    u"|en|Special Volume Unit\r\n\r\nEnter the special volume unit.\r\n\r\n"
    u"The special volume unit is used for totalizing."_t;
constexpr Text kSpecialFlowRatePrompt =
    u"|en|Special Flow Rate Unit\r\n\r\nEnter the special flow rate unit.\r\n\r\n"
    u"The special flow rate unit is used as the primary variable unit."_t;

// Flow units and range.
constexpr Text kFlowUnitsPrompt = u"|en|Flow Units\r\n\r\nSelect the flow units you want to use for analog output:"_t;
constexpr Text kDensityPrompt =
    u"|en|Process Density\r\n\r\nEnter your process density:\r\n"
    u"The process density value is used to convert volumetric flow rate "
    u"into a mass flow rate."_t;
constexpr Text kLowerRangePrompt =
    u"|en|Lower Range Value (4 mA)\r\n\r\nEnter the lower range value for the analog output:"_t;
constexpr Text kBelowLowerLimit = u"|en|Value entered is below the lower sensor limit. Please continue to re-enter."_t;
constexpr Text kUpperRangePrompt =
    u"|en|Upper Range Value (20 mA)\r\n\r\nEnter the upper range value for the analog output:"_t;
constexpr Text kAboveUpperLimit = u"|en|Value entered is above the upper sensor limit. Please continue to re-enter."_t;

// Two variables, read in this order.
struct Reads {
    // Filled in the order of the arguments to readBoth.
    DOUBLE first, second;
};
// A braced initializer evaluates its elements left to right, so the first variable is always read
// before the second.
Reads readBoth(MethodRun& m, Text first, Text second) { return Reads{m.fVarValue(first), m.fVarValue(second)}; }

}  // namespace

// Prompt and send repeat as long as the first status byte is not success, with no cap on the
// number of passes.
void editUntilAccepted(MethodRun& m, Text prompt, Text variable, LONG command, Text status) {
    do {
        m.getDevVarValue(prompt, variable);
        m.sendAndShow(command, status);
    } while (m.item(status, 0) != HartResponseCode_Success);
}

void specialUnitsSteps(MethodRun& m, Text status) {
    m.getDevVarValue(kBaseVolumePrompt, u"special_base_vol_unit"_t);
    m.getDevVarValue(kBaseTimePrompt, u"special_base_time_units"_t);
    // Valid: above 0 and at most 9,999,999, both bounds tested, each on a fresh read. Written as the
    // valid range so that a value that compares false with both (NaN) is not valid.
    auto valid = [&] {
        // 0 fails, 0.5 and 9,999,999 pass, and 10,000,000 fails.
        const bool aboveZero = m.fVarValue(special_unit_conv_number) > 0.0;
        const bool notTooLarge = m.fVarValue(special_unit_conv_number) <= kMaxConversionNumber;
        return aboveZero && notTooLarge;
    };
    // A rejected value shows the range text, then the prompt comes again.
    do {
        m.getDevVarValue(kConversionPrompt, special_unit_conv_number);
        if (!valid()) m.acknowledge(kConversionRange);
    } while (!valid());
    m.getDevVarValue(kSpecialVolumePrompt, u"special_vol_unit"_t);
    m.getDevVarValue(kSpecialFlowRatePrompt, u"special_flow_rate_unit"_t);
    // All five values are followed by command 133, sent once.
    m.sendAndShow(133, status);
}

void flowUnitsAndRangeSteps(MethodRun& m, Text status) {
    m.getDevVarValue(kFlowUnitsPrompt, flow_units);
    // Commands 44 and then 15 follow the unit edit before any unit test, so the tests read
    // flow_units after them.
    m.sendCommand(44);
    m.sendCommand(15);

    // One read per mass unit it is compared with, all before the decision.
    bool massUnit = false;
    // Reads flow_units once per code, 14 reads in all. massUnit becomes true if any read matches,
    // so a value of 80 sets it.
    for (SHORT unit = kFirstMassUnit; unit <= kLastMassUnit; ++unit)
        massUnit = (m.iVarValue(flow_units) == unit) || massUnit;
    // A mass unit needs the density, asked again until command 187 succeeds. The special unit runs
    // the special steps, and any other unit skips both.
    if (massUnit) {
        editUntilAccepted(m, kDensityPrompt, u"density_value"_t, 187, status);
    } else if (m.iVarValue(flow_units) == kSpecialUnit) {
        specialUnitsSteps(m, status);
    }

    // Each range value against its sensor limit: the warning reads the limit first, the repetition the value.
    auto lowerWarning = [&] {
        const auto [limit, value] = readBoth(m, flow_lower_sensor_limit, lowerRange_value);
        return value < limit;
    };
    auto lowerAgain = [&] {
        const auto [value, limit] = readBoth(m, lowerRange_value, flow_lower_sensor_limit);
        return value < limit;
    };
    auto upperWarning = [&] {
        const auto [limit, value] = readBoth(m, flow_upper_sensor_limit, upperRange_value);
        return value > limit;
    };
    auto upperAgain = [&] {
        const auto [value, limit] = readBoth(m, upperRange_value, flow_upper_sensor_limit);
        return value > limit;
    };
    do {
        do {
            m.getDevVarValue(kLowerRangePrompt, lowerRange_value);
            // Command 14 goes out after each entry and before the comparison, so the limit is read
            // after it.
            m.sendCommand(14);
            // The comparisons are strict, so a value equal to its limit passes. With a lower limit
            // of -10, entering -12 warns and prompts again, while -10 goes on.
            if (lowerWarning()) m.acknowledge(kBelowLowerLimit);
        } while (lowerAgain());
        do {
            m.getDevVarValue(kUpperRangePrompt, upperRange_value);
            m.sendCommand(14);
            if (upperWarning()) m.acknowledge(kAboveUpperLimit);
        } while (upperAgain());
        // Both bounds are asked again, lower first, until command 35 succeeds.
        m.sendAndShow(35, status);
    } while (m.item(status, 0) != HartResponseCode_Success);
}

}  // namespace dd::method::setup
