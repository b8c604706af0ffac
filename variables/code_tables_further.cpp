// Further common code tables: device variable classification, trim points, capture mode, physical
// layer type, lock status, analog channel kind, process data and limit status, device family status
// and the saturated / fixed flags of analog channels. Enumerations of class Local alone, rows in table order.
#include "variables/frame.h"

namespace dd::var::rows {

// Code 0 is the unclassified variable. The classes run from 64 to 96 without a gap, and codes 1 to
// 63 have no row. Some rows carry only some of the fr and de segments, and others none.
constexpr Variable device_variable_classification_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Device variable not classified|de|Ger?tevariable nicht klassifiziert"_t},
                 {64, u"Temperature|fr|Temp?rature|de|Temperatur"_t},
                 {65, u"Pressure|fr|Pression|de|Druck"_t},
                 {66, u"Volumetric flow|de|Volumenfluss"_t},
                 {67, u"Velocity|fr|Vitesse|de|Geschwindigkeit"_t},
                 {68, u"Volume|de|Volumen"_t},
                 {69, u"Length|de|L?nge"_t},
                 {70, u"Time|de|Zeit"_t},
                 {71, u"Mass|de|Masse"_t},
                 {72, u"Mass flow|de|Massenfluss"_t},
                 {73, u"Mass per volume|de|Masse pro Volumen"_t},
                 {74, u"Viscosity|de|Viskosit?t"_t},
                 {75, u"Angular velocity|de|Winkelgeschwindigkeit"_t},
                 {76, u"Area|de|Fl?che"_t},
                 {77, u"Energy (work)|de|Energie (Arbeit)"_t},
                 {78, u"Force|de|Kraft"_t},
                 {79, u"Power|de|Leistung"_t},
                 {80, u"Frequency|fr|Fr?quence|de|Frequenz"_t},
                 {81, u"Analytical"_t},
                 {82, u"Capacitance|de|Kapazit?t"_t},
                 {83, u"Emf"_t},
                 {84, u"Current"_t},
                 {85, u"Resistance|de|Widerstand"_t},
                 {86, u"Angle|de|Winkel"_t},
                 {87, u"Conductance|de|Leitf?higkeit"_t},
                 {88, u"Volume per volume"_t},
                 {89, u"Volume per mass"_t},
                 {90, u"Concentration"_t},
                 {91, u"Valve actuator"_t},
                 {92, u"Level"_t},
                 {93, u"Vortex flow"_t},
                 {94, u"Mag flow"_t},
                 {95, u"Coriolis flow"_t},
                 {96, u"Acceleration"_t},
             }},
};

// Codes 1 and 2 are single bits, and 3 is their combination (1 + 2). Code 3 has its own row for
// both trim points, so every value from 0 to 3 has a text.
constexpr Variable trim_point_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Trim not supported"_t},
                 {1, u"Lower trim point supported"_t},
                 {2, u"Upper trim point supported"_t},
                 {3, u"Lower and Upper trim point supported"_t},
             }},
};

// Code 0 turns capture off. Codes 1 and 2 each enable it from a different source, and they are not
// bits to combine.
constexpr Variable capture_mode_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Disabled"_t},
                 {1, u"Enabled - Capture from specified field device"_t},
                 {2, u"Enabled - Capture from burst messages"_t},
             }},
};

// Only codes 0 and 1; the label of each names its modulation in brackets.
constexpr Variable physical_layer_type_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Asynchronous (FSK)"_t},
                 {1, u"Synchronous (PSK)"_t},
             }},
};

// Each code is a single bit, 1 up to 16, so all five fit the one byte. No row stands for a
// combination such as 3, which would be a lock that is permanent.
constexpr Variable lock_device_status_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {1, u"Device is locked"_t},
                 {2, u"Lock is permanent"_t},
                 {4, u"Locked by primary master"_t},
                 {8, u"Configuration cannot be changed"_t},
                 {16, u"Locked by gateway"_t},
             }},
};

// Code 0 is an input channel and code 1 an output channel; no other value has a row.
constexpr Variable analog_channel_flags{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Analog Input Channel"_t},
                 {1, u"Analog Output Channel"_t},
             }},
};

// Runs from 0, bad, up to 3, good, so a larger code means better data. All four values that fit in
// two bits have a row.
constexpr Variable process_data_status{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Bad"_t},
                 {1, u"Poor accuracy"_t},
                 {2, u"Manual / Fixed"_t},
                 {3, u"Good"_t},
             }},
};

// Codes 0 to 3 fill two bits: not limited, low, high, and 3 for a value that is constant.
constexpr Variable limit_status{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Not limited"_t},
                 {1, u"Low limited"_t},
                 {2, u"High limited"_t},
                 {3, u"Constant"_t},
             }},
};

// A single row for bit 8, meaning more status is available. No other bit of the byte has a text.
constexpr Variable device_family_status{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {8, u"More device family status available"_t},
             }},
};

// Bits 1 to 8 stand for channels 1 to 4, secondary to quinary, as in analog_output_numbers_code.
// The primary channel, number 0, has no bit.
constexpr Variable analog_channel_saturated_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {1, u"Secondary Analog Channel Saturated"_t},
                 {2, u"Tertiary Analog Channel Saturated"_t},
                 {4, u"Quaternary Analog Channel Saturated"_t},
                 {8, u"Quinary Analog Channel Saturated"_t},
             }},
};

// Uses the same bit for each channel as analog_channel_saturated_codes, so bit 2 is the tertiary
// channel in both tables.
constexpr Variable analog_channel_fixed_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {1, u"Secondary Analog Channel Fixed"_t},
                 {2, u"Tertiary Analog Channel Fixed"_t},
                 {4, u"Quaternary Analog Channel Fixed"_t},
                 {8, u"Quinary Analog Channel Fixed"_t},
             }},
};

}  // namespace dd::var::rows

// Names each of the eleven tables defined above once, in the order they are defined.
DD_VARIABLE_ROW(device_variable_classification_codes)
DD_VARIABLE_ROW(trim_point_codes)
DD_VARIABLE_ROW(capture_mode_codes)
DD_VARIABLE_ROW(physical_layer_type_codes)
DD_VARIABLE_ROW(lock_device_status_codes)
DD_VARIABLE_ROW(analog_channel_flags)
DD_VARIABLE_ROW(process_data_status)
DD_VARIABLE_ROW(limit_status)
DD_VARIABLE_ROW(device_family_status)
DD_VARIABLE_ROW(analog_channel_saturated_codes)
DD_VARIABLE_ROW(analog_channel_fixed_codes)
