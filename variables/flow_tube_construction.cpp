// The flow tube's construction data: electrode, liner and flange materials and types, meter installation,
// line size, calibration number, sensor tag and serial number.
#include "variables/frame.h"

namespace dd::var::rows {

// Shared choice texts. Other and Unknown use codes 252 and 253 in each enum here except
// rmt_flow_meter_installation, where 252 is Unknown.
constexpr Text kOther = u"Other|fr|Autre|de|Andere|kt|sonota"_t;
constexpr Text kUnknown = u"Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"_t;
// The same Wafer text is code 2 in rmt_flow_flange_material and code 6 in rmt_flow_flange_type.
constexpr Text kWafer = u"Wafer|fr|Plaquette|de|Zelle|kt|wheha-"_t;

// Entries are listed out of code order, with 6 before 5. Each entry names its code explicitly, so
// moving a line does not change that entry's code.
constexpr Variable electrode_material{
    .label = u"|en|Electrode Material"_t,
    .help = u"|en|Electrode Material- Material of construction of the electrode."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{2, u"|en|316L SST"_t},
                         {3, u"|en|Nickel Alloy 276"_t},
                         {6, u"|en|Titanium"_t},
                         {5, u"|en|Tantalum"_t},
                         {7, u"|en|Pt-Ir"_t},
                         {252, kOther},
                         {253, kUnknown}}},
};

// Codes appear in the order 0, 3, 2, 4, 5, and there is no code 1.
constexpr Variable electrode_type{
    .label = u"|en|Electrode Type"_t,
    .help = u"|en|Electrode Type- Physical shape of the electrode."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Standard"_t},
                         {3, u"|en|Standard and Ground"_t},
                         {2, u"Bullet|fr|Sph?rique|de|gerundet|kt|.b.Bullet.e."_t},
                         {4, u"|en|Replaceable"_t},
                         {5, u"|en|High Pressure"_t},
                         {252, kOther},
                         {253, kUnknown}}},
};

// Unsigned value shown and edited as a whole number with "7d".
constexpr Variable flow_sensor_serial_number{
    .label = u"|en|Serial Number"_t,
    .help = u"Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value representation or "
            u"Field Device variable is primarily derived.|fr|Num?ro de s?rie de capteur- Identifie de fa?on unique le "
            u"capteur pour lequel la repr?sentation num?rique ou la variable d'instrument sont d?finies.|de|Sensor "
            u"Seriennummer- bestimmt eindeutig den Sensor von dem der digitale Wert oder die Variable des "
            u"Feldger?tes haupts?chlich erlangt wird."_t,
    .classes = {Device},
    .type = {.code = Unsigned, .size = 3, .displayFormat = u"7d"_t, .editFormat = u"7d"_t},
};

// Ascii text of size 16, so the calibration number is kept as text, not as a number.
constexpr Variable flow_tube_calibration_number{
    .label = u"|en|Calibration Number"_t,
    .help = u"Sensor Calibration Number- This number is uniquely associated with the sensor, and is used to "
            u"compensate for gain and zero shifts associated with the specific sensor. The calibration number is "
            u"calculated at the factory and is stamped on the sensor."_t,
    .classes = {Class0},
    .type = {.code = Ascii, .size = 16},
};

// Two-byte integer scaled by 0.01 in inches, so a stored 150 reads 1.50 in. The totalizer help
// texts say a change of line size resets the totals.
constexpr Variable flow_tube_size{
    .label = u"|en|Line Size"_t,
    .help = u"|en|Line Size- Nominal inside diameter of the pipe adjacent to the sensor."_t,
    .classes = {Class0},
    .constantUnit = u"in|fr|en|de|Zoll|kt|.b.in.e."_t,
    .type = {.code = Integer, .size = 2, .displayFormat = u".2f"_t, .editFormat = u"4.2f"_t, .scaling = 0.01},
};

// PackedAscii of size 8, a different string type from the calibration number's plain Ascii.
constexpr Variable flow_tube_tag{
    .label = u"|en|Sensor Tag"_t,
    .help = u"|en|Sensor Tag- Text that is associated with the sensor."_t,
    .classes = {Device},
    .type = {.code = PackedAscii, .size = 8},
};

// Liner codes run from 10 to 20 with gaps and are listed out of numeric order.
constexpr Variable liner_material{
    .label = u"|en|Liner Material"_t,
    .help = u"|en|Liner Material- Material of construction of the liner."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{10, u"|en|PTFE"_t},
                         {16, u"|en|ETFE"_t},
                         {14, u"|en|Polyurethane"_t},
                         {20, u"|en|Natural Rubber"_t},
                         {19, u"|en|Neoprene"_t},
                         {17, u"|en|Ryton"_t},
                         {252, kOther},
                         {253, kUnknown}}},
};

// Code 2 (Wafer) is listed after code 3.
constexpr Variable rmt_flow_flange_material{
    .label = u"|en|Flange Material"_t,
    .help = u"|en|Flange Material- Construction material described by the Flange Type."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"Carbon Steel|fr|Acier carbone|de|Stahl|kt|ka-bonn suti-ru"_t},
                         {1, u"304 SST|fr|Inox 304|de|Edelstahl 304|kt|304 .b.SST.e."_t},
                         {3, u"316L SST|fr|Acier fin 316L 1.4404|de|Edelstahl 316L 1.4404|kt|316.b.L SST.e."_t},
                         {2, kWafer},
                         {252, kOther},
                         {253, kUnknown}}},
};

// ANSI classes use codes 0, 1, 2, 7, 10 and 11, and PN classes use 3, 4, 8, 5 and 9. A new entry
// needs a free code rather than the next number in the list.
constexpr Variable rmt_flow_flange_type{
    .label = u"|en|Flange Type"_t,
    .help = u"|en|Flange Type- Process connection style of the sensor."_t,
    .classes = {Device},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"ANSI 150|de|ANSI 150|kt|.b.ANSI 150.e."_t},
                         {1, u"ANSI 300|de|ANSI 300|kt|.b.ANSI 300.e."_t},
                         {2, u"ANSI 600|de|ANSI 600|kt|.b.ANSI 600.e."_t},
                         {7, u"ANSI 900|de|ANSI 900|kt|.b.ANSI 900.e."_t},
                         {10, u"|en|ANSI 1500"_t},
                         {11, u"|en|ANSI 2500"_t},
                         {3, u"PN10|de|PN 10|kt|.b.PN10.e."_t},
                         {4, u"PN16|de|PN 16|kt|.b.PN16.e."_t},
                         {8, u"|en|PN25"_t},
                         {5, u"|en|PN40"_t},
                         {9, u"|en|PN64"_t},
                         {6, kWafer},
                         {252, kOther},
                         {253, kUnknown}}},
};

// Only codes 251, 252 and 253 are defined here, and 252 means Unknown rather than Other as it does
// in the other enums of this file.
constexpr Variable rmt_flow_meter_installation{
    .label = u"Meter type|fr|Type indicateur|de|Anzeiger Typ|kt|me-ta- taipu"_t,
    .help = u"|en|Meter Installation- Defines whether there is a meter installed or not and possibly what "
            u"information the meter will display."_t,
    .classes = {LocalDisplay},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{251, u"None|fr|N?ant|de|Kein|kt|nasi"_t},
                         {252, kUnknown},
                         {253, u"Spcl|fr|Sp?cial|de|Sonder|kt|supesyaru"_t}}},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(electrode_material)
DD_VARIABLE_ROW(electrode_type)
DD_VARIABLE_ROW(flow_sensor_serial_number)
DD_VARIABLE_ROW(flow_tube_calibration_number)
DD_VARIABLE_ROW(flow_tube_size)
DD_VARIABLE_ROW(flow_tube_tag)
DD_VARIABLE_ROW(liner_material)
DD_VARIABLE_ROW(rmt_flow_flange_material)
DD_VARIABLE_ROW(rmt_flow_flange_type)
DD_VARIABLE_ROW(rmt_flow_meter_installation)
