// The four device variable code slots of read_device_variables: indexes into deviceVariables.
#include "variables/frame.h"

namespace dd::var::rows {

// All four slots have the same shape: a one-byte Index into the deviceVariables array, classed
// Local, with no label, help or handling set. They differ only in name.
constexpr Variable device_variable_code_1{
    .classes = {Local},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
};

constexpr Variable device_variable_code_2{
    .classes = {Local},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
};

constexpr Variable device_variable_code_3{
    .classes = {Local},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
};

constexpr Variable device_variable_code_4{
    .classes = {Local},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
};

}  // namespace dd::var::rows

// Passes each code slot to DD_VARIABLE_ROW in number order.
DD_VARIABLE_ROW(device_variable_code_1)
DD_VARIABLE_ROW(device_variable_code_2)
DD_VARIABLE_ROW(device_variable_code_3)
DD_VARIABLE_ROW(device_variable_code_4)
