// Continuous meter verification: the values, deviations and limits of the background tests (coil
// resistance and signature, electrode resistance, internal flow simulator, analog output feedback).
#include "variables/frame.h"

namespace dd::var::rows {

// Shared by the five analog output variables so each shows the same fixed unit. A constexpr at
// namespace scope has internal linkage, so this name cannot clash with constants in other files of
// this namespace.
constexpr Text kMilliamps = u"mA|kt|.b.mA.e."_t;

// Analog output feedback test.

constexpr Variable ao_fb_cont_expected{
    .label = u"|en|Expected mA Value"_t,
    .help = u"|en|Displays the value output by the transmitter."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = kMilliamps,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Pairs with ao_fb_cont_expected. With 5.1f both round to one decimal, so 11.96 shows as " 12.0".
constexpr Variable ao_fb_cont_actual{
    .label = u"|en|Actual mA Value"_t,
    .help = u"|en|Displays the actual output of the transmitter."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = kMilliamps,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Arrives from the device as its own read-only value; nothing here derives it from the expected
// and actual readings.
constexpr Variable ao_fb_cont_deviation{
    .label = u"|en|mA Deviation"_t,
    .help = u"|en|Displays the deviation of the analog output."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = kMilliamps,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// The low and high limits use the same mA unit and one-decimal format as the deviation they sit
// beside.
constexpr Variable ao_fb_cont_dev_low_lim{
    .label = u"|en|mA Low Limit"_t,
    .help = u"|en|Low limit for the continuous analog output test."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = kMilliamps,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable ao_fb_cont_dev_high_lim{
    .label = u"|en|mA High Limit"_t,
    .help = u"|en|High limit for the continuous analog output test."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = kMilliamps,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Coil signature.

constexpr Variable coil_induct_dev_cont{
    .label = u"|en|Coil Signature Deviation"_t,
    .help = u"|en|Deviation in the flowtube sensor signature measured during the Z9K3i Calibration Verification "
            u"Test."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = u"%"_t,
    .type = {.code = Float, .displayFormat = u"7.2f"_t},
};

// The coil signature and coil resistance limits carry neither help text nor a constantUnit, unlike
// the analog output limits above.
constexpr Variable coil_induct_high_lim{
    .label = u"|en|Tube Cal Hi Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable coil_induct_low_lim{
    .label = u"|en|Tube Cal Low Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Background counterpart of coil_induct_value. It is shown with 5.1f where the manual reading uses
// 7.1f, so 1234.56 shows as "1234.6", one character over the minimum width.
constexpr Variable coil_induct_value_cont{
    .label = u"|en|Coil Signature"_t,
    .help = u"|en|Displays the value of the flowtube sensor signature measured continuously in the background."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Coil resistance.

constexpr Variable coil_resist_high_lim{
    .label = u"|en|Coil Resist Hi Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Low limit paired with coil_resist_high_lim, formatted the same way.
constexpr Variable coil_resist_low_lim{
    .label = u"|en|Coil Resist Lo Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Background counterpart of coil_resist_value, again with no unit of its own in this file.
constexpr Variable coil_resist_value_cont{
    .label = u"|en|Coil Resistance"_t,
    .help = u"|en|Displays the value of the flowtube sensor coil resistance measured continuously in the "
            u"background."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Electrode resistance.

constexpr Variable elect_resist_high_lim{
    .label = u"|en|Electrode Resistance Hi Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// Electrode figures keep the 7.1f width of their manual counterparts. The coil and simulator
// figures here drop to 5.1f instead.
constexpr Variable elect_resist_low_lim{
    .label = u"|en|Electrode Resistance Low Lim"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

constexpr Variable elect_resist_value_cont{
    .label = u"|en|Electrode Resistance"_t,
    .help = u"|en|Displays the value of the flowtube sensor electrode resistance signature measured continuously in "
            u"the background."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"7.1f"_t},
};

// Internal flow simulator test.

constexpr Variable int_sim_deviation_cont{
    .label = u"|en|Velocity Deviation"_t,
    .help = u"|en|Deviation seen during the continuous Internal Flow Simulator Test."_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .constantUnit = u"%"_t,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Like every variable in this file, it is read-only and in the Diagnostic and Dynamic classes.
constexpr Variable int_sim_high_lim{
    .label = u"|en|Flow Sim Hi Lim"_t,
    .help = u""_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

constexpr Variable int_sim_low_lim{
    .label = u"|en|Flow Sim Low Lim"_t,
    .help = u""_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

// Background counterpart of int_sim_value, with no help text. It shows one decimal where the
// manual value shows two, so 2.345 reads "  2.3" here.
constexpr Variable int_sim_value_cont{
    .label = u"|en|Actual Velocity"_t,
    .classes = {Diagnostic, Dynamic},
    .handling = Read,
    .type = {.code = Float, .displayFormat = u"5.1f"_t},
};

}  // namespace dd::var::rows

// Rows follow the definition order: analog output first, then coil signature, coil resistance,
// electrode and simulator.
DD_VARIABLE_ROW(ao_fb_cont_expected)
DD_VARIABLE_ROW(ao_fb_cont_actual)
DD_VARIABLE_ROW(ao_fb_cont_deviation)
DD_VARIABLE_ROW(ao_fb_cont_dev_low_lim)
DD_VARIABLE_ROW(ao_fb_cont_dev_high_lim)
DD_VARIABLE_ROW(coil_induct_dev_cont)
DD_VARIABLE_ROW(coil_induct_high_lim)
DD_VARIABLE_ROW(coil_induct_low_lim)
DD_VARIABLE_ROW(coil_induct_value_cont)
DD_VARIABLE_ROW(coil_resist_high_lim)
DD_VARIABLE_ROW(coil_resist_low_lim)
DD_VARIABLE_ROW(coil_resist_value_cont)
DD_VARIABLE_ROW(elect_resist_high_lim)
DD_VARIABLE_ROW(elect_resist_low_lim)
DD_VARIABLE_ROW(elect_resist_value_cont)
DD_VARIABLE_ROW(int_sim_deviation_cont)
DD_VARIABLE_ROW(int_sim_high_lim)
DD_VARIABLE_ROW(int_sim_low_lim)
DD_VARIABLE_ROW(int_sim_value_cont)
