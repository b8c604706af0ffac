// The three limit alerts (flow limit 1 and 2 on the flow rate, the totalizer limit on the net total):
// whether each raises its alert, when it is active, its low and high set points, and the hysteresis.
#include "variables/frame.h"

namespace dd::var::rows {

// Two codes, 0 and 1, in one byte. The three _ctrl rows use it to switch an alert on or off.
constexpr TypeSpec kOffOn{.code = Enumerated, .size = 1, .entries = {{0, u"|en|Off"_t}, {1, u"|en|On"_t}}};

// One mode list serves the two flow limits and the totalizer limit. By the help texts, codes 0 and
// 1 each test one set point, and codes 2 and 3 test both. With Low 10 and High 50, a reading of 60
// meets modes 0 and 3, and a reading of 30 meets only mode 2.
constexpr TypeSpec kLimitMode{.code = Enumerated,
                              .size = 1,
                              .entries = {{0, u"|en|> High Limit"_t},
                                          {1, u"|en|< Low Limit"_t},
                                          {2, u"|en|In Range"_t},
                                          {3, u"|en|Out of Range"_t}}};

// Set points and hysteresis take their unit from a unit relation; no bounds, no formats of their own.
constexpr TypeSpec kSetPoint{.code = Float};

// Shared by flow_lim_1_ctrl and flow_lim_2_ctrl, so the help does not name which limit it
// switches. Each \r\n ends one line of the text.
constexpr Text kFlowLimitControlHelp =
    u"|en|Turns the Flow Limit Alert ON or OFF.\r\n"
    u"ON - The transmitter will generate an alert when the defined conditions are met.\r\n"
    u"OFF - The transmitter will not generate an alert for the Flow Limit."_t;

// Shared by both flow mode rows; it describes the four codes of kLimitMode in order. Unlike the
// control help, it ends with \r\n.
constexpr Text kFlowLimitModeHelp =
    u"|en|Mode that determines when the Flow Limit Alert will activate.\r\n"
    u"> High Limit - The Alert will activate when the measured flow rate exceeds the High Limit set point.\r\n"
    u"< Low Limit - The Alert will activate when the measured flow rate falls below the Low Limit set point.\r\n"
    u"In Range - The Alert will activate when the measured flow rate is between the High Limit and Low Limit set "
    u"points.\r\n"
    u"Out of Range - The Alert will activate when the measured flow rate exceeds the High Limit set point or falls "
    u"below the Low Limit set point.\r\n"_t;

// The low set point help and the high set point help are each shared by limit 1 and limit 2.
constexpr Text kFlowLowLimitHelp =
    u"|en|Set the flow rate value that corresponds to the low limit set point for the Flow Limit alert."_t;
constexpr Text kFlowHighLimitHelp =
    u"|en|Set the flow rate value that corresponds to the high limit set point for the Flow Limit alert."_t;

// All fourteen rows here are Class0 and ReadWrite, and the role sets the type: kOffOn for _ctrl,
// kLimitMode for _mode, and kSetPoint for the set points and both hysteresis rows.
constexpr Variable flow_lim_1_ctrl{
    .label = u"|en|Flow Limit 1 Status Alert"_t,
    .help = kFlowLimitControlHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kOffOn,
};

constexpr Variable flow_lim_1_mode{
    .label = u"|en|Limit 1 Control"_t,
    .help = kFlowLimitModeHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kLimitMode,
};

// kSetPoint declares no bounds, so nothing in these definitions places the low set point below the
// high one.
constexpr Variable flow_lim_1_lo{
    .label = u"|en|Low Limit 1"_t,
    .help = kFlowLowLimitHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

constexpr Variable flow_lim_1_hi{
    .label = u"|en|High Limit 1"_t,
    .help = kFlowHighLimitHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

// Limit 2 repeats limit 1 field for field, apart from its labels.
constexpr Variable flow_lim_2_ctrl{
    .label = u"|en|Flow Limit 2 Status Alert"_t,
    .help = kFlowLimitControlHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kOffOn,
};

constexpr Variable flow_lim_2_mode{
    .label = u"|en|Limit 2 Control"_t,
    .help = kFlowLimitModeHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kLimitMode,
};

constexpr Variable flow_lim_2_lo{
    .label = u"|en|Low Limit 2"_t,
    .help = kFlowLowLimitHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

constexpr Variable flow_lim_2_hi{
    .label = u"|en|High Limit 2"_t,
    .help = kFlowHighLimitHelp,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

// One hysteresis applies to both flow limits, so a single edit changes how both flow alerts clear.
// The totalizer limit has its own row below.
constexpr Variable flow_lim_hysteresis{
    .label = u"|en|Flow Hysteresis"_t,
    .help = u"|en|Set the hysteresis band for the flow limit to determine how quickly the transmitter comes out of "
            u"Alert status. This hysteresis value is used for both Flow Limit 1 and Flow Limit 2."_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

constexpr Variable tot_lim_hysteresis{
    .label = u"|en|Totalizer Hysteresis"_t,
    .help = u"|en|Set the hysteresis band for the totalizer limit to determine how quickly the transmitter comes out "
            u"of Alert status."_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

// The totalizer alert carries its own help texts rather than the flow ones, and they measure
// against the net totalizer instead of the flow rate.
constexpr Variable tot_lim_1_ctrl{
    .label = u"|en|Totalizer Limit Status Alert"_t,
    .help = u"|en|Turns the Total Limit Alert ON or OFF.\r\n"
            u"ON - The transmitter will generate a alert when the defined conditions are met.\r\n"
            u"OFF - The transmitter will not generate an  alert for the Total Limit."_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kOffOn,
};

// The labels of the totalizer rows carry no limit number, while the variable names keep _1.
constexpr Variable tot_lim_1_mode{
    .label = u"|en|Limit Control"_t,
    .help = u"|en|Mode that determines when the Total Limit Alert will activate.\r\n"
            u"> High Limit - The Alert will activate when the measured net totalizer exceeds the High Limit set "
            u"point.\r\n"
            u"< Low Limit - The Alert will activate when the measured net totalizer falls below the Low Limit set "
            u"point.\r\n"
            u"In Range - The Alert will activate when the measured net totalizer is between the High Limit and Low "
            u"Limit set points.\r\n"
            u"Out of Range - The Alert will activate when the measured net totalizer exceeds the High Limit set point "
            u"or falls below the Low Limit set point.\r\n"_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kLimitMode,
};

constexpr Variable tot_lim_1_lo{
    .label = u"|en|Low Limit"_t,
    .help = u"|en|Set the net totalizer value that corresponds to the low limit set point for the Total Limit "
            u"alert."_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

constexpr Variable tot_lim_1_hi{
    .label = u"|en|High Limit"_t,
    .help = u"|en|Set the net totalizer value that corresponds to the high limit set point for the Total Limit "
            u"alert."_t,
    .classes = {Class0},
    .handling = ReadWrite,
    .type = kSetPoint,
};

}  // namespace dd::var::rows

// Registered in the order defined, with the flow rows before the totalizer rows.
DD_VARIABLE_ROW(flow_lim_1_ctrl)
DD_VARIABLE_ROW(flow_lim_1_mode)
DD_VARIABLE_ROW(flow_lim_1_lo)
DD_VARIABLE_ROW(flow_lim_1_hi)
DD_VARIABLE_ROW(flow_lim_2_ctrl)
DD_VARIABLE_ROW(flow_lim_2_mode)
DD_VARIABLE_ROW(flow_lim_2_lo)
DD_VARIABLE_ROW(flow_lim_2_hi)
DD_VARIABLE_ROW(flow_lim_hysteresis)
DD_VARIABLE_ROW(tot_lim_hysteresis)
DD_VARIABLE_ROW(tot_lim_1_ctrl)
DD_VARIABLE_ROW(tot_lim_1_mode)
DD_VARIABLE_ROW(tot_lim_1_lo)
DD_VARIABLE_ROW(tot_lim_1_hi)
