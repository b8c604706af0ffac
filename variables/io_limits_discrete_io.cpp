// The two discrete I/O channels: channel 1's direction and its input and output functions, channel 2 an
// output only. Channel 1's options are writable only while its direction matches.
#include "variables/discrete_io_handling.h"

namespace dd::var::rows {

// Both output option rows share this list, so the two channels offer the same functions under the
// same codes. 251 stands apart from the 0 to 7 run, and it is the off code in each enumeration of
// this file that has an off entry.
constexpr std::initializer_list<EnumEntry> kOutputFunctions = {
    {0, u"|en|Reverse Flow"_t},
    {1, u"|en|Zero Flow"_t},
    {2, u"|en|Transmitter Fault"_t},
    {3, u"|en|Empty Pipe"_t},
    {4, u"|en|Flow Limit 1"_t},
    {5, u"|en|Flow Limit 2"_t},
    {6, u"|en|Diagnostic Status Alert"_t},
    {7, u"|en|Totalizer Limit"_t},
    {251, u"|en|Not Available/Off"_t},
};

// The German segment comes before the French one in these two descriptions.
constexpr Variable dio_ctrl_1{
    .label = u"|en|Direction"_t,
    .help = u"|en|Configure DIO Channel 1 for either Discrete Input or Discrete Output."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{1, u"Input|de|Eingang|fr|Entr?e"_t},
                         {2, u"Output|de|Ausgang|fr|Sortie"_t},
                         {251, u"|en|Off"_t}}},
};

// Writes are governed by the rule writableWhileInput rather than by a fixed .handling. By the
// direction codes above, the value of dio_ctrl_1 that matches is 1 (Input).
constexpr Variable dio_input_option_1{
    .label = u"|en|Discrete Input 1 Mode"_t,
    .help = u"|en|Sets the input option for Discrete Input 1. The Discrete I/O Control must be set to Input."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|PZR"_t}, {1, u"|en|Net Totalizer Reset"_t}, {251, u"|en|Not Available/Off"_t}}},
    .handlingRule = writableWhileInput,
};

// This option pairs with Output, code 2 of dio_ctrl_1, so the two channel 1 options are not
// writable at the same time. With the direction at 251 (Off), neither option matches.
constexpr Variable dio_output_option_1{
    .label = u"|en|Discrete Output 1 Mode"_t,
    .help = u"|en|Sets the output option for Discrete I/O 1. The Discrete I/O Control must be set to Output."_t,
    .classes = {Device},
    .type = {.code = Enumerated, .size = 1, .entries = kOutputFunctions},
    .handlingRule = writableWhileOutput,
};

// A one-entry enumeration: 2, the same code as channel 1's Output, so Output is the only value it
// can take.
constexpr Variable dio_ctrl_2{
    .label = u"|en|Mode"_t,
    .help = u"Configure DIO Channel 2 for either Discrete Input or Discrete Output."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = {{2, u"|en|Output"_t}}},
};

// Fixed ReadWrite with a single entry, 0, and no rule tying it to dio_ctrl_2.
constexpr Variable dio_input_option_2{
    .label = u"|en|DIO 2 Input Opt."_t,
    .help = u"|en|Sets the parameter for Discrete Output 2."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Not Defined"_t}}},
};

// Same function list as dio_output_option_1, but plain ReadWrite, with no rule on the direction.
constexpr Variable dio_output_option_2{
    .label = u"|en|Mode"_t,
    .help = u"|en|Sets the parameter for Discrete Output 2."_t,
    .classes = {Device},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = kOutputFunctions},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(dio_ctrl_1)
DD_VARIABLE_ROW(dio_input_option_1)
DD_VARIABLE_ROW(dio_output_option_1)
DD_VARIABLE_ROW(dio_ctrl_2)
DD_VARIABLE_ROW(dio_input_option_2)
DD_VARIABLE_ROW(dio_output_option_2)
