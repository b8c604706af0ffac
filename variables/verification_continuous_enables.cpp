// Continuous meter verification: the conditions of a test and the enable bits of the background tests.
#include "variables/frame.h"

namespace dd::var::rows {

// Carries the same four entries as meter_verif_test_cond_out, but written as literals. The Text
// constants in that file have internal linkage, so they are not visible here. It differs in being
// Diagnostic and Dynamic.
constexpr Variable meter_verif_condition{
    .label = u"|en|Test Conditions"_t,
    .help = u"|en|Displays the test parameters after the test was performed."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t},
                         {1, u"|en|No Flow, Full Pipe"_t},
                         {2, u"|en|Flow, Full Pipe"_t},
                         {3, u"|en|Empty Pipe"_t}}},
};

// A two-byte bit set whose four flags all sit in the high byte. For example, 0x0500 means Coils
// and Transmitter are enabled. The low byte has no named bits. This is the only writable variable
// in this file.
constexpr Variable meter_verif_cont_enable{
    .label = u"|en|Enable Continuous Verification"_t,
    .help = u"|en|Enable Continuous Flowmeter Verification"_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = {.code = BitEnumerated,
             .size = 2,
             .bits = {{0x0100, u"|en|Coils"_t, u"|en|Enable the coil resistance and coil signature tests."_t,
                       Mode | State | Correctable},
                      {0x0200, u"|en|Electrodes"_t, u"|en|Enable the electrode resistance test."_t,
                       Mode | State | Correctable},
                      {0x0400, u"|en|Transmitter"_t, u"|en|Enable the internal flow simulation test."_t,
                       Mode | State | Correctable},
                      {0x0800, u"|en|Analog Output"_t, u"|en|Enable the analog output feedback test."_t,
                       Mode | State | Correctable}}},
};

}  // namespace dd::var::rows

// Both rows follow the definition order.
DD_VARIABLE_ROW(meter_verif_condition)
DD_VARIABLE_ROW(meter_verif_cont_enable)
