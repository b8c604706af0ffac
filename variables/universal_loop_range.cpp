// Loop current, alarm direction, percent of range, transfer function and the two range values.
#include "variables/frame.h"

namespace dd::var::rows {

// Loop current as a three-decimal float with a fixed "mA" unit. The unit text has a second segment
// marked kt. In this file it is the only row with ReadWrite handling: the next three rows are Read
// and the two range values set none. If ".3f" and "8.3f" are read as printf-style conversions,
// 12.3456 displays as "12.346" and is edited in an eight-wide field with three decimals.
constexpr Variable loopCurrent{
    .label = u"|en|Analog Output Value"_t,
    .help = u"Loop Current- loop current value as perceived by the device."_t,
    .classes = {AnalogOutput, Dynamic},
    .handling = ReadWrite,
    .constantUnit = u"mA|kt|.b.mA.e."_t,
    .type = {.code = Float, .displayFormat = u".3f"_t, .editFormat = u"8.3f"_t},
};

// Alarm direction as a one-byte enumeration with exactly two codes. Code 1 is Low and code 0 is
// High, listed in that order. Entries pair a value with its text, so reordering them does not
// change which code means which direction. The label has only an |en| segment, while the help
// carries fr, de and kt segments as well.
constexpr Variable loop_alarm_code{
    .label = u"|en|Alarm Direction"_t,
    .help = u"Analog Output Alarm Type- Defines how the Analog Output will respond when the Field Device detects "
            u"that the Analog Output may not be tracking the associated Field Device Variable. NOTE- The Digital "
            u"Value representation may not be determinate.|fr|Type d'alarme de sortie analogique- D?finit la "
            u"fa?on dont se comporte la sortie analogique quand l'instrument d?tecte qu'il n'est pas certain que "
            u"la sortie analogique suive la variable d'instrument correspondante. NOTA- La repr?sentation "
            u"num?rique peut ?tre ind?termin?e.|de|Analogausgang Alarmart- bestimmt das Verhalten des "
            u"Analogausgangs, wenn das Feldger?t feststellt, da? der Analogausgang m?glicherweise nicht mehr in "
            u"Uebereinstimmung mit der Variablen des Feldger?ts ist. ANMERKUNG- Der digitale Wert kann "
            u"unbestimmt sein.|kt|.b.AO .e.ara-mutaipu (anarogusyuturyoku ara-mutaipu) - anarogusyuturyokuga "
            u"fwi-rudodebaisu bariaburuni tuizyuudekinaitokini anarogusyuturyokuwo dousuruka teigisimasu. "
            u".b.Note - .e.dezitaruti hyouziniha eikyousimasenn."_t,
    .classes = {AnalogOutput},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{1, u"|en|Low"_t}, {0, u"|en|High"_t}}},
};

// Percent of range is a read-only float shown with two decimals, for example 25.00, and its unit
// is always "%". It carries the Input and Dynamic classes, unlike the range values below, which
// carry Input alone. Its help ties it to the lower and upper range values defined later in this
// file, but no formula connecting them appears in this row.
constexpr Variable percentRange{
    .label = u"|en|Percent of Range"_t,
    .help = u"Percent of Range- Variable that tracks the Digital Value representation with respect to the range "
            u"defined by the Lower Range Value and Upper Range Value, for normal operating modes. The units of "
            u"this variable are always in percent.|fr|Pourcentage d'?chelle- Variable qui suit la valeur "
            u"num?rique par rapport ? l'?chelle d?finie par la valeur basse et la valeur haute d'?chelle, dans "
            u"les modes de fonctionnement normaux. L'unit? de cette variable est toujours le pourcentage.|de|"
            u"Prozent vom Me?bereich- Variable, die den digitalen Wert bezogen auf den durch Me?anfang und "
            u"Me?ende bestimmten Bereich im normalen Betrieb wiedergibt. Die Einheit dieser Variablen ist immer "
            u"Prozent.|kt|rennzi pa-sento - tuuzyouno opere-thinngu mo-dodeha, kagennti to zyougennti de "
            u"teigisareta rennzini taisuru dezitaruti hyouzino wariaiwo simesimasu. konobariaburuno tanniha "
            u"tuneni pa-sentodesu."_t,
    .classes = {Input, Dynamic},
    .handling = Read,
    .constantUnit = u"%|kt|%"_t,
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Transfer function accepts only codes 0 and 1. Both entries are built with borrowed() and the
// same table name, "transfer_function_code", instead of inline value and text pairs, so no label
// text for either code is written here. To allow another code, add another borrowed() entry naming
// that table.
constexpr Variable transfer_function{
    .label = u"Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"_t,
    .help = u"Transfer Function- Defines the transformation function that will be applied from the Field Device "
            u"Variable to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital "
            u"Value representation.|fr|Fonction de transfert- D?finit la fonction de transformation appliqu?e "
            u"de la variable d'instrument ? la sortie analogique et au pourcentage d'?chelle. La fonction de "
            u"transfert n'a pas d'effet sur la valeur num?rique.|de|Uebertragungsfunktion- bestimmt die "
            u"Funktion, mit der die Variable des Feldger?ts auf den Analogausgang und den Prozentwert des "
            u"Me?bereichs abgebildet wird. Der digitale Wert wird von der Uebertragungsfunktion nicht "
            u"beeinflu?t.|kt|dennsou kannsuu - fwi-rudodebaisu bariaburukara anarogusyuturyoku oyobi rennzi "
            u"pa-sentoni tekiyousareru hennkannkannsuuwo teigisimasu. dennsou kannsuuha dezitaruti hyouziniha "
            u"eikyousimasenn."_t,
    .classes = {Input},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {borrowed(0, u"transfer_function_code"_t), borrowed(1, u"transfer_function_code"_t)}},
};

// Upper range value. It shares its float type and formats with lowerRange_value: five decimals on
// display and a twelve-wide field on edit, so 100 shows as 100.00000. Neither range row sets a
// handling field, unlike the other four rows in this file. The two labels tie the upper value to
// 20 mA and the lower to 4 mA.
constexpr Variable upperRange_value{
    .label = u"|en|Upper Range Value (20 mA)"_t,
    .help = u"Upper Range Value- Defines the operational endpoint from which the Analog Value, and the 100% point "
            u"of the Percent Range are derived. In addition, the Upper Range Value defines an operational "
            u"endpoint which the alarms associated with the Analog Value, and the alarms associated with the "
            u"Digital Value representation are derived.|fr|Valeur haute d'?chelle- D?finit le point de "
            u"fonctionnement dont sont d?duits la valeur analogique et le point 100% du pourcentage d'?chelle. "
            u"La valeur haute d'?chelle d?finit aussi le point de fonctionnement dont sont d?duites les alarmes "
            u"de la valeur analogique et celles de la valeur num?rique.|de|Me?ende- bestimmt den Arbeitspunkt, "
            u"aus dem der Analogwert und der 100%-Punkt des Prozentwerts abgeleitet werden. Au?erdem bestimmt "
            u"das Me?ende den Arbeitspunkt, aus dem die Alarme des Analogwerts und des digitalen Werts "
            u"abgeleitet werden.|kt|zyougennti - anarogutito rennzi pa-sentono 100% tennwo motomeru "
            u"opere-thinngu tennwo teigisimasu. mata, anarogutito dezitarutino ara-muno kizyunnto naru "
            u"opere-thinngu tennwo teigisimasu."_t,
    .classes = {Input},
    .type = {.code = Float, .displayFormat = u".5f"_t, .editFormat = u"12.5f"_t},
};

// Lower range value, built the same way as the upper one. Its help differs only in naming the 0%
// point instead of the 100% point. If the type or formats of one range row change, the other
// should get the same change so that both ends of the range display alike.
constexpr Variable lowerRange_value{
    .label = u"|en|Lower Range Value (4 mA)"_t,
    .help = u"Lower Range Value- Defines the operational endpoint from which the Analog Value, and the 0% point "
            u"of the Percent Range are derived. In addition, the Lower Range Value defines an operational "
            u"endpoint which the alarms associated with the Analog Value, and the alarms associated with the "
            u"Digital Value representation are derived.|fr|Valeur basse d'?chelle- D?finit le point de "
            u"fonctionnement dont sont d?duits la valeur analogique et le point 0% du pourcentage d'?chelle. "
            u"La valeur basse d'?chelle d?finit aussi le point de fonctionnement dont sont d?duites les alarmes "
            u"de la valeur analogique et celles de la valeur num?rique.|de|Me?anfang- bestimmt den "
            u"Arbeitspunkt, aus dem der Analogwert und der 0%-Punkt des Prozentwerts abgeleitet werden. "
            u"Au?erdem bestimmt der Me?anfang den Arbeitspunkt, aus dem die Alarme des Analogwerts und des "
            u"digitalen Werts abgeleitet werden.|kt|kagennti - anarogutito rennzi pa-sentono 0% tennwo "
            u"motomeru opere-thinngu tennwo teigisimasu. mata, anarogutito dezitarutino ara-muno kizyunnto "
            u"naru opere-thinngu tennwo teigisimasu."_t,
    .classes = {Input},
    .type = {.code = Float, .displayFormat = u".5f"_t, .editFormat = u"12.5f"_t},
};

}  // namespace dd::var::rows

// Each of the six rows defined above is passed once to DD_VARIABLE_ROW, in the order they are
// defined. A new variable added to the namespace needs its own line here too, or it is never
// handed to the macro.
DD_VARIABLE_ROW(loopCurrent)
DD_VARIABLE_ROW(loop_alarm_code)
DD_VARIABLE_ROW(percentRange)
DD_VARIABLE_ROW(transfer_function)
DD_VARIABLE_ROW(upperRange_value)
DD_VARIABLE_ROW(lowerRange_value)
