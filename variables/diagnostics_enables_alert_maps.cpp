// The diagnostic enable bytes and the maps of conditions that raise the analog alarm or the discrete status
// alert.
#include "variables/frame.h"

namespace dd::var::rows {

// Every bit of the enables and the maps.
constexpr StatusClasses kDiagnosticBit = Mode | State | Correctable;

// Four-byte map. Each set bit lets its condition drive the loop alarm, and every row gives {mask,
// label, help, kDiagnosticBit}. Ten bits are defined, from 0x4 to 0x1000. Bits 0x1, 0x2 and 0x80
// have no row here, though diag_status_alert defines them. Bits 0x200, 0x400 and 0x800 appear only
// here. Example: Empty Pipe plus Reverse Flow gives 0x4 | 0x8 = 0x0C, and all ten bits set give
// 0x1F7C.
constexpr Variable diag_analog_alert{
    .label = u"|en|AO Diagnostic Alarm"_t,
    .help = u"|en|Allows certain warning statuses and diagnostics to trigger an analog alarm on the 4-20 mA loop."_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = {
        .code = BitEnumerated,
        .size = 4,
        .bits = {
            {0x4, u"|en|Empty Pipe"_t,
             u"|en|Selecting Empty Pipe will activate the Diagnostic Analog Alert if the transmitter detects an empty "
             u"pipe condition."_t,
             kDiagnosticBit},
            {0x8, u"|en|Reverse Flow"_t,
             u"|en|Selecting Reverse Flow will activate the Diagnostic Analog Alert if the transmitter detects a "
             u"reverse flow condition."_t,
             kDiagnosticBit},
            {0x10, u"|en|Ground/Wiring Fault"_t,
             u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Analog Alert if the transmitter detects "
             u"a line noise problem."_t,
             kDiagnosticBit},
            {0x20, u"|en|High Process Noise"_t,
             u"|en|Selecting High Process Noise will activate the Diagnostic Analog Alert if the transmitter detects "
             u"a process noise problem."_t,
             kDiagnosticBit},
            {0x40, u"|en|Electronics Temperature Out of Range"_t,
             u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Analog Alert if the "
             u"transmitter detects an internal temperature outside the operating range."_t,
             kDiagnosticBit},
            {0x100, u"|en|Electrode Coating Limit 2"_t,
             u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Analog Alert if the electrode "
             u"coating value is greater thanElectrode Coat Limit 2 level."_t,
             kDiagnosticBit},
            {0x200, u"|en|Totalizer Limit"_t,
             u"|en|Selecting Totalizer Limit 1 will activate the Diagnostic Analog Alert if the net totalizer value "
             u"activates the Totalizer Limit."_t,
             kDiagnosticBit},
            {0x400, u"|en|Flow Limit 1"_t,
             u"|en|Selecting Flow Limit 1 will activate the Diagnostic Analog Alert if the flow value activates Flow "
             u"Limit 1. "_t,
             kDiagnosticBit},
            {0x800, u"|en|Flow Limit 2"_t,
             u"|en|Selecting Flow Limit 2 will activate the Diagnostic Analog Alert if the flow value activates Flow "
             u"Limit 2. "_t,
             kDiagnosticBit},
            {0x1000, u"|en|Continuous Meter Verification"_t,
             u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Analog Alert if any of the "
             u"continuous meter verification status bits are active."_t,
             kDiagnosticBit},
        }},
};

// One byte of on/off switches for the detections. Only the five bits 0x01 to 0x10 have rows, so
// all on is 0x1F and bits 0x20 to 0x80 match no row. The 0x10 row is listed before 0x08. That
// changes nothing, because each row carries its own mask and masks, not positions, pick the bit.
constexpr Variable diagnostic_hand_0{
    .label = u"|en|Diagnostic Controls"_t,
    .help = u"|en|Diagnostic Controls - This function will turn diagnostic functions On/Off."_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x01, u"|en|Empty Pipe"_t, u"|en|Empty Pipe - This turns empty pipe detection On/Off.\r\n"_t,
             kDiagnosticBit},
            {0x02, u"|en|Process Noise"_t,
             u"|en|High Process Noise Detection - This turns high process noise detection On/Off.\r\n"
             u"If the signal to noise ratio at the current coil frequency is less than 25, then the 'High Process "
             u"Noise Detected' diagnostic will be set. The high process noise detection is disabled if the flow rate "
             u"is less than 1 ft/sec (0.3 m/s).\r\n"
             u"For more information refer to the help on the diagnostics tab of the status screen. "_t,
             kDiagnosticBit},
            {0x04, u"|en|Line Noise"_t,
             u"|en|Grounding/Wiring Fault Detection - This turns grounding/wiring fault detection On/Off.\r\n"
             u"If the line noise (50/60 Hz) at the electrodes is greater than 5 mV, the 'Grounding/Wiring Fault' "
             u"diagnostic will be set.\r\n"_t,
             kDiagnosticBit},
            {0x10, u"|en|Electrode Coating"_t,
             u"|en|Electrode Coating- Check this box to enable the Electrode Coating diagnostic."_t, kDiagnosticBit},
            {0x08, u"|en|Electronics Temperature"_t,
             u"|en|Electronics Temperature Out of Range Detection - This turns electronics temperature range "
             u"detection On/Off.\r\n"
             u"The internal electronics are rated for operation from -40 C to 85 C. If the Electronics Temperature "
             u"is outside of this range, the 'Electronics Temperature Out of Range' diagnostic will be set."_t,
             kDiagnosticBit},
        }},
};

// Label shared by every one of the eight rows of diagnostic_hand_1.
constexpr Text kReserved = u"|en|Reserved"_t;

// Second control byte. All eight bits, 0x01 through 0x80, carry kReserved, so any byte from 0x00
// to 0xFF maps only to reserved rows. Unlike diagnostic_hand_0 it gives no handling, and its help
// texts are given empty.
constexpr Variable diagnostic_hand_1{
    .label = u"|en|Diag. Control"_t,
    .help = u"|en|Diagnostic Control - This function will turn diagnostic functions On/Off."_t,
    .classes = {Diagnostic},
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{0x01, kReserved, u""_t, kDiagnosticBit},
                      {0x02, kReserved, u""_t, kDiagnosticBit},
                      {0x04, kReserved, u""_t, kDiagnosticBit},
                      {0x08, kReserved, u""_t, kDiagnosticBit},
                      {0x10, kReserved, u""_t, kDiagnosticBit},
                      {0x20, kReserved, u""_t, kDiagnosticBit},
                      {0x40, kReserved, u""_t, kDiagnosticBit},
                      {0x80, kReserved, u""_t, kDiagnosticBit}}},
};

// Four-byte map to the discrete status output, with ten bits. It shares 0x4, 0x8, 0x10, 0x20,
// 0x40, 0x100 and 0x1000 with diag_analog_alert, with the same condition names. It adds 0x1
// Electronics Failure, 0x2 Coil Open Circuit and 0x80 Electrode Coating Limit 1. It has no rows
// for 0x200, 0x400 or 0x800, the totalizer and flow limits. Worked sum: bits 0x1 through 0x100 add
// to 0x1FF, and with 0x1000 all ten bits give 0x11FF.
constexpr Variable diag_status_alert{
    .label = u"|en|Diagnostic Status Alert"_t,
    .help = u"|en|Diagnostic Status Alert - This allows the user to map multiple status messages to a discrete "
            u"output."_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = {
        .code = BitEnumerated,
        .size = 4,
        .bits = {
            {0x1, u"|en|Electronics Failure"_t,
             u"|en|Selecting Electronics Failure will activate the Diagnostic Status Alert if a problem occurs with "
             u"the electronics."_t,
             kDiagnosticBit},
            {0x2, u"|en|Coil Open Circuit"_t,
             u"|en|Selecting Coil Open Circuit will activate the Diagnostic Status Alert if the transmitter detects "
             u"an open coil circuit condition."_t,
             kDiagnosticBit},
            {0x4, u"|en|Empty Pipe"_t,
             u"|en|Selecting Empty Pipe will activate the Diagnostic Status Alert if the transmitter detects an empty "
             u"pipe condition."_t,
             kDiagnosticBit},
            {0x8, u"|en|Reverse Flow"_t,
             u"|en|Selecting Reverse Flow will activate the Diagnostic Status Alert if the transmitter detects a "
             u"reverse flow condition."_t,
             kDiagnosticBit},
            {0x10, u"|en|Ground/Wiring Fault"_t,
             u"|en|Selecting Ground/Wiring Fault will activate the Diagnostic Status Alert if the transmitter detects "
             u"a line noise problem."_t,
             kDiagnosticBit},
            {0x20, u"|en|High Process Noise"_t,
             u"|en|Selecting High Process Noise will activate the Diagnostic Status Alert if the transmitter detects "
             u"a process noise problem."_t,
             kDiagnosticBit},
            {0x40, u"|en|Electronics Temperature Out of Range"_t,
             u"|en|Selecting Electronics Temperature Out of Range will activate the Diagnostic Status Alert if the "
             u"transmitter detects an internal temperature outside the operating range."_t,
             kDiagnosticBit},
            {0x80, u"|en|Electrode Coating Limit 1"_t,
             u"|en|Selecting Electrode Coat Limit 1 will activate the Diagnostic Status Alert if the electrode "
             u"coating value is greater thanElectrode Coat Limit 1 level."_t,
             kDiagnosticBit},
            {0x100, u"|en|Electrode Coating Limit 2"_t,
             u"|en|Selecting Electrode Coat Limit 2 will activate the Diagnostic Status Alert if the electrode "
             u"coating value is greater thanElectrode Coat Limit 2 level."_t,
             kDiagnosticBit},
            {0x1000, u"|en|Continuous Meter Verification"_t,
             u"|en|Selecting Continuous Meter Verification will activate the Diagnostic Status Alert if any of the "
             u"continuous meter verification status bits are active."_t,
             kDiagnosticBit},
        }},
};

}  // namespace dd::var::rows

// One row line for each of the four variables above, including diagnostic_hand_1 even though all
// its bits are reserved.
DD_VARIABLE_ROW(diag_analog_alert)
DD_VARIABLE_ROW(diagnostic_hand_0)
DD_VARIABLE_ROW(diagnostic_hand_1)
DD_VARIABLE_ROW(diag_status_alert)
