// Host-side working copies of the discrete I/O options. Channel 1's input option is writable only while
// the channel is an input, its output option only while it is an output; channel 2's always.
#include "variables/discrete_io_handling.h"

namespace dd::var::rows {

constexpr std::initializer_list<EnumEntry> kOutputOptions = {
    {0, u"|en|Reverse Flow"_t},
    {1, u"|en|Zero Flow"_t},
    {2, u"|en|Transmitter Fault"_t},
    {3, u"|en|Empty Pipe"_t},
    {4, u"|en|Flow Limit 1"_t},
    {5, u"|en|Flow Limit 2"_t},
    {6, u"|en|Diagnostic Status Alert"_t},
    {7, u"|en|Totalizer Limit"_t},
    {251, u"|en|Off"_t},
};

constexpr Variable dio_input_option_1_local_ex{
    .label = u"|en|Discrete Input 1 Mode"_t,
    .help = u"|en|Sets the input option for Discrete Input 1. The Discrete I/O Control must be set to Input."_t,
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Positive Zero Return"_t}, {1, u"|en|Net Totalizer Reset"_t}, {251, u"|en|Off"_t}}},
    .handlingRule = writableWhileInput,
};

constexpr Variable dio_output_option_2_local_ex{
    .label = u"|en|Mode"_t,
    .help = u"|en|Sets the parameter for Discrete Output 2."_t,
    .classes = {Local},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = kOutputOptions},
};

constexpr Variable dio_output_option_1_local{
    .label = u"|en|Discrete Output 1 Mode"_t,
    .help = u"|en|Sets the output option for Discrete I/O 1. The Discrete I/O Control must be set to Output."_t,
    .classes = {Local},
    .type = {.code = Enumerated, .size = 1, .entries = kOutputOptions},
    .handlingRule = writableWhileOutput,
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(dio_input_option_1_local_ex)
DD_VARIABLE_ROW(dio_output_option_2_local_ex)
DD_VARIABLE_ROW(dio_output_option_1_local)
