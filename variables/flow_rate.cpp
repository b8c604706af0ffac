// The flow rate and the values that go with it: sensor limits, minimum span, damping, low flow cutoff
// and the reverse flow switch.
#include "variables/frame.h"

namespace dd::var::rows {
namespace {

// A smaller upper sensor limit shows more decimals; every test reads the limit afresh.
Text flowValueDisplayFormat(Frame& f) {
    // Yields true when the raw upper sensor limit is below the given constant. The tests below go
    // from the smallest threshold up, so the first match decides the format.
    auto limitBelow = [&f](double constant) {
        return lessThan(f.valueOf(u"flow_upper_sensor_limit"_t).raw(), constant);
    };
    // With a limit of 0.005 this first test matches and six decimals are shown. Each tenfold rise
    // of the limit past a threshold drops one decimal.
    if (limitBelow(0.01)) return u"7.6f"_t;
    if (limitBelow(0.1)) return u"7.5f"_t;
    if (limitBelow(1)) return u"7.4f"_t;
    // For example, a limit of 5 fails the tests against 0.01, 0.1 and 1 and stops here, giving
    // three decimals.
    if (limitBelow(10)) return u"7.3f"_t;
    if (limitBelow(100)) return u"7.2f"_t;
    if (limitBelow(1000)) return u"7.1f"_t;
    // Limits from 1000 up all end with no decimals, whether they stop at this test or fall through
    // to the final return. The width stays 7 in every case.
    if (limitBelow(10000)) return u"7.0f"_t;
    return u"7.0f"_t;
}

}  // namespace

// Has no fixed display format. flowValueDisplayFormat supplies one from the upper sensor limit
// whenever it is asked, so changing that limit changes how many decimals the flow rate shows. Its
// order field also lists Classes before Label.
constexpr Variable flow_value{
    .label = u"|en|Flow Rate"_t,
    .help = u"Field Device Variable Value- Digital value that changes magnitude with respect to time with no user "
            u"intervention.|fr|Valeur de variable d'instrument- Valeur num?rique qui varie dans le temps sans "
            u"l'intervention de l'utilisateur.|de|Wert Variable Feldger?t- digitaler Wert, der sich ohne Zutun des "
            u"Anwenders zeitweise ver?ndert.|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi "
            u"yu-za-no kannsyouniha eikyousaremasenn."_t,
    .classes = {Dynamic, Input},
    .handling = Read,
    .type = {.code = Float},
    .order = {Classes, Label, Help, Type, Handling},
    .displayFormatRule = flowValueDisplayFormat,
};

// Its value sets flow_value's display format through flowValueDisplayFormat; for example, a limit
// of 50 gives "7.2f".
constexpr Variable flow_upper_sensor_limit{
    .label = u"|en|Upper Sensor Limit"_t,
    .help = u"Upper Sensor Limit Value- Defines the maximum usable value for the Upper Range Value.|fr|Maxi de gamme "
            u"de capteur- Valeur maximum qu'on peut donner ? la valeur haute de l'?chelle.|de|Wert obere "
            u"Me?bereichsgrenze- bestimmt den max.nutzbaren Wert f?r das Me?ende.|kt|.b.USL.e.ti (altupa- sennsa- "
            u"rimiltutoti) - .b.Upper .e.rennzitide siyoudekiru saikouno ataiwo simesiteimasu."_t,
    .classes = {Class0},
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"6.2f"_t},
};

// Same type and formats as the upper limit, but nothing in this file reads it.
constexpr Variable flow_lower_sensor_limit{
    .label = u"|en|Lower Sensor Limit"_t,
    .help = u"Lower Sensor Limit Value- Defines the minimum usable value for the Lower Range Value.|fr|Mini de gamme "
            u"de capteur- Valeur maximum qu'on peut donner ? la valeur basse de l'?chelle.|de|Wert untere "
            u"Me?bereichsgrenze- bestimmt den min.nutzbaren Wert f?r den Me?anfang.|kt|.b.LSL.e.ti (roua- sennsa- "
            u"rimiltutoti) - .b.Lower .e.rennzitide siyoudekiru saisyouno ataiwo simesiteimasu."_t,
    .classes = {Class0},
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"6.2f"_t},
};

// Has a display format only, with no edit format, unlike the two sensor limits above.
constexpr Variable flow_minimum_span{
    .label = u"|en|Minimum Span"_t,
    .help = u"Minimum Span Value- Defines the smallest allowable difference between the Upper Range Value and the "
            u"Lower Range Value.|fr|Etendue de mesure r?gl?e minimum- Ecart minimum admissible entre les valeurs "
            u"haute et basse de l'?chelle.|de|Wert min.Me?spanne- bestimmt die kleinste zul?ssige Differenz zwischen "
            u"Me?anfang und Me?ende.|kt|saisyou supann - .b.Lower .e.rennzitikara .b.Upper .e.rennzitimadeno "
            u"siyoudekiru saisyouhabawo simesiteimasu."_t,
    .classes = {Input},
    .type = {.code = Float, .displayFormat = u".2f"_t},
};

// Float whose unit is fixed to seconds by constantUnit, shown and edited with two decimals.
constexpr Variable flow_damping_value{
    .label = u"|en|Damping"_t,
    .help = u"Damping Value- Damping time constant applied to both the Digital Value representation and Analog Value "
            u"of the respective Analog Output. The units of this variable are always in seconds.|fr|Amortissement- "
            u"Constante de temps d'amortissement appliqu?e ? la repr?sentation num?rique et ? la valeur analogique de "
            u"la sortie analogique correspondante. Cette variable est toujours exprim?e en secondes.|de|D?mpfungswert- "
            u"D?mpfungszeit, die auf den digitalen Ausgangswert als auch auf den entsprechenden analogen Ausgang "
            u"wirkt. Die Angabe erfolgt immer in Sekunden.|kt|dannpinngu - dannpinngu taimuha dezitaruhyouzito "
            u"anarogusyuturyokunikannkeisuru anarogubaryu-no ryouhouni sayousimasu. tannihatuneni byoude "
            u"arawasimasu."_t,
    .classes = {Input},
    .constantUnit = u"|en|sec"_t,
    .type = {.code = Float, .displayFormat = u".2f"_t, .editFormat = u"4.2f"_t},
};

// Float with neither a display nor an edit format. Its help speaks of ft/sec, but no unit is
// attached to the row.
constexpr Variable low_flow_cutoff{
    .label = u"|en|Low Flow Cutoff"_t,
    .help = u"|en|Low Flow Cutoff- Velocity in ft/sec where transmitter PV will be driven to zero flow."_t,
    .classes = {AnalogOutput},
    .type = {.code = Float},
};

// One-byte enum, 0 Disabled and 1 Enabled.
constexpr Variable reverse_flow_mode{
    .label = u"|en|Reverse Flow Mode"_t,
    .help = u"|en|Reverse Flow- This function will enable or disable the transmitters reverse flow capibility."_t,
    .classes = {Class0},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Disabled"_t}, {1, u"|en|Enabled"_t}}},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(flow_value)
DD_VARIABLE_ROW(flow_upper_sensor_limit)
DD_VARIABLE_ROW(flow_lower_sensor_limit)
DD_VARIABLE_ROW(flow_minimum_span)
DD_VARIABLE_ROW(flow_damping_value)
DD_VARIABLE_ROW(low_flow_cutoff)
DD_VARIABLE_ROW(reverse_flow_mode)
