// Manual 4-20 mA loop verification: the overall result, the five test-point measurements and their unit.
#include "variables/frame.h"

namespace dd::var::rows {

// One byte holding 0, 1 or 2, shown as Not Run, Pass or Fail; any other value has no label in this
// list. Every result variable in these verification files uses these same three entries.
constexpr Variable ao_fb_result{
    .label = u"|en|4-20 mA Verify Result"_t,
    .help = u"|en|Reports the results of the analog loop verification test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Not Run"_t}, {1, u"|en|Pass"_t}, {2, u"|en|Fail"_t}}},
};

constexpr Variable ao_fb_tst_value_0{
    .label = u"|en|4 mA Measurement"_t,
    .help = u"|en|Displays the value measured during the 4 mA test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable ao_fb_tst_value_1{
    .label = u"|en|12 mA Measurement"_t,
    .help = u"|en|Displays the value measured during the 12 mA test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable ao_fb_tst_value_2{
    .label = u"|en|20 mA Measurement"_t,
    .help = u"|en|Displays the value measured during the 20 mA test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable ao_fb_tst_value_3{
    .label = u"|en|Lo Alarm Measurement"_t,
    .help = u"|en|Displays the value measured during the Low Alarm test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable ao_fb_tst_value_4{
    .label = u"|en|Hi Alarm Measurement"_t,
    .help = u"|en|Displays the value measured during the High Alarm test."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// None of the five measurements sets a constantUnit of its own. This one-byte enumeration supplies
// the unit, with its single entry borrowed as code 39 from units_code.
constexpr Variable ao_fb_units{
    .label = u"|en|Feedback Result Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(39, u"units_code"_t)}},
};

}  // namespace dd::var::rows

// Each variable above gets one row line here, in the order it was defined.
DD_VARIABLE_ROW(ao_fb_result)
DD_VARIABLE_ROW(ao_fb_tst_value_0)
DD_VARIABLE_ROW(ao_fb_tst_value_1)
DD_VARIABLE_ROW(ao_fb_tst_value_2)
DD_VARIABLE_ROW(ao_fb_tst_value_3)
DD_VARIABLE_ROW(ao_fb_tst_value_4)
DD_VARIABLE_ROW(ao_fb_units)
