// Electrode coating: its limits, its maximum and current value and their unit; and the coil drive frequency.
#include "variables/frame.h"

namespace dd::var::rows {

// The coating values and limits: a Float shown with one decimal, no limits of its own.
constexpr TypeSpec kCoatingValue{.code = Float, .displayFormat = u"7.1f"_t};

// Level 1 threshold, compared against elect_coat_val. kCoatingValue sets no limits, so the order
// stated in the help, level 1 at or below level 2, is not held by the type. Any code that writes
// both values keeps that order itself.
constexpr Variable elect_coat_level_1{
    .label = u"|en|Level 1 Limit"_t,
    .help = u"|en|Electrode Coating Level 1 Limit- The Electrode Coating Level 1 Limit represents the Electrode "
            u"Coating Value that will activate the Electrode Coating Level 1 diagnostic. The Electrode Coating Value "
            u"is compared to the Electrode Coating Level 1 Limit to determine if a level 1 electrode coating "
            u"condition exists. If the Electrode Coating Value is larger than the Electrode Coating Level 1 Limit, "
            u"then the pipe is considered coated. The Electrode Coating Level 1 Limit should be set to a value "
            u"where electrode coating will start to cause flow measurement inaccuracy. The Electrode Coating Level 1 "
            u"Limit must be less than or equal to the Electrode Coating Level 2 Limit."_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = kCoatingValue,
};

// Level 2 threshold. Worked example: with level 1 at 10.0 and level 2 at 25.0, a coating value of
// 18.0 is above level 1 only, while 30.0 is above both.
constexpr Variable elect_coat_level_2{
    .label = u"|en|Level 2 Limit"_t,
    .help = u"|en|Electrode Coating Level 2 Limit- The Electrode Coating Level 2 Limit represents the Electrode "
            u"Coating Value that will activate the Electrode Coating Level 2 diagnostic. The Electrode Coating Value "
            u"is compared to the Electrode Coating Level 2 Limit to determine if a level 2 electrode coating "
            u"condition exists. If the Electrode Coating Value is larger than the Electrode Coating Level 2 Limit, "
            u"then the pipe is considered coated. The Electrode Coating Level 2 Limit should be set to a value "
            u"where electrode coating will start to cause a loss of flow measurement. The Electrode Coating Level 2 "
            u"Limit must be greater than or equal to the Electrode Coating Level 1 Limit."_t,
    .classes = {Diagnostic},
    .handling = ReadWrite,
    .type = kCoatingValue,
};

// Read-only and in class Dynamic as well as Diagnostic, like elect_coat_val. It uses the same
// kCoatingValue type, so it is shown with one decimal like the limits it is read against.
constexpr Variable elect_coat_max_val{
    .label = u"|en|Maximum Value"_t,
    .help = u"|en|Maximum Electrode Coating Value- This is the maximum electrode coating value that has been "
            u"measured by the electronics."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = kCoatingValue,
};

// The only row is 163 (kOhms), so the table offers one unit. Any other value read back has no
// text. The variable is read-only and sits in class Device, not Diagnostic like the values it
// qualifies.
constexpr Variable elect_coat_units{
    .label = u"|en|Electrode Coating Units"_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{163, u"|en|kOhms"_t, u"Kilo ohms|de|Kiloohm|kt|kiroo-mu"_t}}},
};

constexpr Variable elect_coat_val{
    .label = u"|en|Value"_t,
    .help = u"|en|Electrode Coating Value- The Electrode Coating Value represents the level of the coating on the "
            u"surface of the measurement electrodes. This value is compared to the Electrode Coating Limits to "
            u"determine if a level 1 or level 2 coated electrode condition exists. If the Electrode Coating Value is "
            u"larger than the Electrode Coating Limit, then the measurement electrodes are considered coated and the "
            u"flow value may be inaccurate."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = kCoatingValue,
};

// Rows 0 and 1 are indexes, not frequencies: 0 means 5 Hz and 1 means 37 Hz. A stored 5 therefore
// matches no row. It gives no handling, unlike the coating rows, and sits in class Class0.
constexpr Variable coil_drive_frequency{
    .label = u"|en|Coil Drive Frequency"_t,
    .help = u"|en|Frequency at which the coils are being driven in Hz."_t,
    .classes = {Class0},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|5 Hz"_t}, {1, u"|en|37 Hz"_t}}},
};

}  // namespace dd::var::rows

// Each of the six variables above has exactly one row line here, in the order they are defined.
DD_VARIABLE_ROW(elect_coat_level_1)
DD_VARIABLE_ROW(elect_coat_level_2)
DD_VARIABLE_ROW(elect_coat_max_val)
DD_VARIABLE_ROW(elect_coat_units)
DD_VARIABLE_ROW(elect_coat_val)
DD_VARIABLE_ROW(coil_drive_frequency)
