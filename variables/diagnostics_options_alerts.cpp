// Host-side working variables of the diagnostics methods: the basic and advanced diagnostics to enable,
// the working copies of the status and analog alert maps, and a three-way check choice.
#include "variables/frame.h"

namespace dd::var::rows {

// Every bit of the two alert maps.
constexpr StatusClasses kAlert = Mode | State | Correctable;

// Three-way Local choice with an empty label. Its rows are 0 (individually), 1 (all) and 2 (none).
// Unlike the code tables it carries no shared rows 250 to 253, so any byte above 2 has no text.
constexpr Variable diag_select_option{
    .label = u""_t,
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Check Individually"_t}, {1, u"|en|Check All"_t}, {2, u"|en|Check None"_t}}},
};

// One byte. Masks 0x01 Empty Pipe and 0x08 Electronics Temperature match the bits of the same
// names in diagnostic_hand_0. Mask 0x20 Reverse Flow has no row in diagnostic_hand_0. With all
// three set the byte is 0x01 | 0x20 | 0x08 = 0x29.
constexpr Variable basic_diagnostics_options_local{
    .label = u"|en|Basic Diagnostics"_t,
    .classes = {Local},
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{0x01, u"|en|Empty Pipe"_t},
                      {0x20, u"|en|Reverse Flow"_t},
                      {0x08, u"|en|Electronics Temperature"_t}}},
};

// Uses the other three masks of diagnostic_hand_0: 0x02 Process Noise, 0x04 Line Noise and 0x10
// Electrode Coating. Basic and advanced therefore never share a bit. All three here give 0x16, and
// 0x29 | 0x16 = 0x3F covers every bit from 0x01 to 0x20 exactly once.
constexpr Variable adv_diagnostics_options_local{
    .label = u"|en|Advanced Diagnostics"_t,
    .classes = {Local},
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{0x02, u"|en|Process Noise"_t}, {0x04, u"|en|Line Noise"_t}, {0x10, u"|en|Electrode Coating"_t}}},
};

// Local working copy of diag_status_alert. It has the same ten masks, labels and help, written as
// four hex digits, so a mask has the same meaning in both and a value moved between them keeps its
// meaning. A change to either mask list needs the same change in the other. All ten set is 0x11FF,
// as in the device map.
constexpr Variable diag_status_alert_local{
    .label = u"|en|Diagnostic Status Alert"_t,
    .help = u"|en|Diagnostic Status Alert - This allows the user to map multiple status messages to a discrete "
            u"output."_t,
    .classes = {Local},
    .handling = ReadWrite,
    .type = {.code = BitEnumerated,
             .size = 4,
             .bits = {
                 {0x0001, u"|en|Electronics Failure"_t,
                  u"|en|Selecting Electronics Failure will activate the Diagnostic Status Alert if a problem occurs "
                  u"with the electronics."_t,
                  kAlert},
                 {0x0002, u"|en|Coil Open Circuit"_t,
                  u"|en|Selecting Coil Open Circuit will activate the Diagnostic Status Alert if the transmitter "
                  u"detects an open coil circuit condition."_t,
                  kAlert},
                 {0x0004, u"|en|Empty Pipe"_t,
                  u"|en|Selecting Empty Pipe will activate the Diagnostic Status Alert if the transmitter detects an "
                  u"empty pipe condition."_t,
                  kAlert},
                 {0x0008, u"|en|Reverse Flow"_t,
                  u"|en|Selecting Reverse Flow will activate the Diagnostic Status Alert if the transmitter detects a "
                  u"reverse flow condition."_t,
                  kAlert},
                 {0x0010, u"|en|Ground/Wiring Fault"_t,
                  u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Status Alert if the transmitter "
                  u"detects a line noise problem."_t,
                  kAlert},
                 {0x0020, u"|en|High Process Noise"_t,
                  u"|en|Selecting High Process Noise will activate the Diagnostic Status Alert if the transmitter "
                  u"detects a process noise problem."_t,
                  kAlert},
                 {0x0040, u"|en|Electronics Temperature Out of Range"_t,
                  u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Status Alert if "
                  u"the transmitter detects an internal temperature outside the operating range."_t,
                  kAlert},
                 {0x0080, u"|en|Electrode Coating Limit 1"_t,
                  u"|en|Selecting Electrode Coat Limit 1 will activate the Diagnostic Status Alert if the electrode "
                  u"coating value is greater thanElectrode Coat Limit 1 level."_t,
                  kAlert},
                 {0x0100, u"|en|Electrode Coating Limit 2"_t,
                  u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Status Alert if the electrode "
                  u"coating value is greater thanElectrode Coat Limit 2 level."_t,
                  kAlert},
                 {0x1000, u"|en|Continuous Meter Verification"_t,
                  u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Status Alert if any of "
                  u"the continuous meter verification status bits are active."_t,
                  kAlert},
             }},
};

// Local working copy of diag_analog_alert, mask for mask: 0x0004 to 0x0040, then 0x0100 to 0x0800
// and 0x1000. Bits 0x0001, 0x0002 and 0x0080 match no row here, although diag_status_alert_local
// uses them. For example, Flow Limit 1 plus Flow Limit 2 gives 0x0400 | 0x0800 = 0x0C00.
constexpr Variable diag_analog_alert_local{
    .label = u"|en|AO Diagnostic Alarm"_t,
    .help = u"|en|Allows certain warning statuses and diagnostics to trigger an analog alarm on the 4-20 mA loop."_t,
    .classes = {Local},
    .handling = ReadWrite,
    .type = {.code = BitEnumerated,
             .size = 4,
             .bits = {
                 {0x0004, u"|en|Empty Pipe"_t,
                  u"|en|Selecting Empty Pipe will activate the Diagnostic Analog Alert if the transmitter detects an "
                  u"empty pipe condition."_t,
                  kAlert},
                 {0x0008, u"|en|Reverse Flow"_t,
                  u"|en|Selecting Reverse Flow will activate the Diagnostic Analog Alert if the transmitter detects a "
                  u"reverse flow condition."_t,
                  kAlert},
                 {0x0010, u"|en|Ground/Wiring Fault"_t,
                  u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Analog Alert if the transmitter "
                  u"detects a line noise problem."_t,
                  kAlert},
                 {0x0020, u"|en|High Process Noise"_t,
                  u"|en|Selecting High Process Noise will activate the Diagnostic Analog Alert if the transmitter "
                  u"detects a process noise problem."_t,
                  kAlert},
                 {0x0040, u"|en|Electronics Temperature Out of Range"_t,
                  u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Analog Alert if "
                  u"the transmitter detects an internal temperature outside the operating range."_t,
                  kAlert},
                 {0x0100, u"|en|Electrode Coating Limit 2"_t,
                  u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Analog Alert if the electrode "
                  u"coating value is greater thanElectrode Coat Limit 2 level."_t,
                  kAlert},
                 {0x0200, u"|en|Totalizer Limit"_t,
                  u"|en|Selecting Totalizer Limit 1 will activate the Diagnostic Analog Alert if the net totalizer "
                  u"value activates the Totalizer Limit."_t,
                  kAlert},
                 {0x0400, u"|en|Flow Limit 1"_t,
                  u"|en|Selecting Flow Limit 1 will activate the Diagnostic Analog Alert if the flow value activates "
                  u"Flow Limit 1. "_t,
                  kAlert},
                 {0x0800, u"|en|Flow Limit 2"_t,
                  u"|en|Selecting Flow Limit 2 will activate the Diagnostic Analog Alert if the flow value activates "
                  u"Flow Limit 2. "_t,
                  kAlert},
                 {0x1000, u"|en|Continuous Meter Verification"_t,
                  u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Analog Alert if any of "
                  u"the continuous meter verification status bits are active."_t,
                  kAlert},
             }},
};

}  // namespace dd::var::rows

// One row line for each of the five variables above, in the order they are defined.
DD_VARIABLE_ROW(diag_select_option)
DD_VARIABLE_ROW(basic_diagnostics_options_local)
DD_VARIABLE_ROW(adv_diagnostics_options_local)
DD_VARIABLE_ROW(diag_status_alert_local)
DD_VARIABLE_ROW(diag_analog_alert_local)
