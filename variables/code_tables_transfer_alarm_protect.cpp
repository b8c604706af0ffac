// Transfer function, alarm selection and write protect codes: enumerations of class Local alone,
// rows in ascending value order, each closed by the four generic rows.
#include "variables/frame.h"

namespace dd::var::rows {

// The generic rows that close every table of this file.
constexpr Text kNotUsed = u"Not used|fr|Non utilis?|de|Nicht verwendet|kt|siyousinai"_t;
// Like kNotUsed above, kNone is a row shared by all three tables below, here as value 251. The
// English text comes first, then each further segment is a language tag (fr, de, kt) and its text,
// split by '|'.
constexpr Text kNone = u"None|fr|N?ant|de|Kein|kt|nasi"_t;
// Row 252 of every table in this file. These four shared rows give a single text, where the other
// rows give a short label followed by a longer help text.
constexpr Text kUnknown = u"Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"_t;
// Row 253, always the last row of each table here. Its English short form "Spcl" is the only
// English it has, since shared rows carry no long text.
constexpr Text kSpecial = u"Spcl|fr|Sp?cial|de|Sonder|kt|supesyaru"_t;

// Transfer function table of one byte. Rows are {value, short label, long text}. Values 0 to 5 are
// the plain curves. Values 230 to 233 form a second block in which 231, 232 and 233 each name the
// curve of value 1, 2 or 3 combined with the special curve. For example, 232 minus 230 gives 2,
// and row 2 is 'Sq root to 3rd powr'. Row 5 gives its long text in English only. Row 2's short
// label has no fr segment.
constexpr Variable transfer_function_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Linear|fr|Lin?aire|de|Linear|kt|rinia"_t, u"Linear|fr|Lin?aire|kt|rinia"_t},
                 {1, u"Sq root|fr|Racine carr?e|de|Radiziert|kt|sukuwhea ru-to"_t,
                  u"Square root|fr|Racine carr?e|de|Radiziert|kt|sukuwhea ru-to"_t},
                 {2, u"Sq root to 3rd powr|de|Rad:3. Potenz|kt|sukuwhearu-to 3zi kinnzi"_t,
                  u"Square Root to the Third Power|fr|Racine carr?e ? la puissance 3|de|Radiziert zur dritten Potenz|kt|sukuwhea ru-to 3zi kinnzi"_t},
                 {3, u"Sq root to 5th powr|de|Rad:5. Potenz|kt|sukuwhearu-to 5zi kinnzi"_t,
                  u"Square Root to the Fifth Power|fr|Racine carr?e ? la puissance 5|de|Radiziert zur f?nften Potenz|kt|sukuwhea ru-to 5zi kinnzi"_t},
                 {4, u"Spcl curve|fr|Courbe sp?c|de|Sonderkurve|kt|supesyaru ka-bu"_t,
                  u"Special curve|fr|Courbe sp?ciale|de|Sonderkurve|kt|supesyaru ka-bu"_t},
                 {5, u"Square|fr|Carr?|de|Quadrat"_t, u"Square"_t},
                 {230, u"discrete (switch)"_t, u"Discrete (Switch)- binary on/off"_t},
                 {231, u"Sq root+ spcl curve|fr|Rac carr?e + cs|de|Radiz.+ Sonderkurve|kt|sukuwhea ru-to + supesyaru ka-bu"_t,
                  u"Square Root Plus Special Curve|fr|Racine carr?e plus courbe sp?ciale|de|Radiziert plus Sonderkurve|kt|sukuwhea ru-to purasu supesyaru ka-bu"_t},
                 {232, u"Sq R to 3rd P+SCurv|fr|R carr?e p 3 + cs|de|Rad:3.Pot.+Sonderk.|kt|3zi kinnzi + supesyaru ka-bu"_t,
                  u"Square Root to the Third Power Plus Special Curve|fr|Racine carr?e ? la puissance 3 plus courbe sp?ciale|de|Radiziert zur dritten Potenz plus Sonderkurve|kt|sukuwhea ru-to 3zi kinnzi purasu supesyaru ka-bu"_t},
                 {233, u"Sq R to 5th P+SC|fr|R carr?e p 5 + cs|de|Rad:5.Pot.+Sondk|kt|5zi kinnzi + supesyaru ka-bu"_t,
                  u"Square Root to the Fifth Power Plus Special Curve|fr|Racine carr?e ? la puissance 5 plus courbe sp?ciale|de|Radiziert zur f?nften Potenz plus Sonderkurve|kt|sukuwhea ru-to 5zi kinnzi purasu supesyaru ka-bu"_t},
                 {250, kNotUsed},
                 {251, kNone},
                 {252, kUnknown},
                 {253, kSpecial},
             }},
};

// Alarm selection code. Rows 0 (High) and 1 (Low) are followed only by 239, hold last output
// value, and then the shared rows 250 to 253. Any other byte value has no text here. The short
// labels of 0 and 1 carry no kt segment, while their long texts do.
constexpr Variable alarm_selection_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Hi|fr|Haut|de|Hoch"_t, u"High|fr|Haut|de|Hoch|kt|hai"_t},
                 {1, u"Lo|fr|Bas|de|Tief"_t, u"Low|fr|Bas|de|Tief|kt|ro-"_t},
                 {239, u"Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti"_t,
                  u"Hold Last Output Value|fr|Conserver la derni?re valeur de sortie|de|Letzt.Wert Ausg.gehalt|kt|saigono syuturyokutiwo ho-rudo"_t},
                 {250, kNotUsed},
                 {251, kNone},
                 {252, kUnknown},
                 {253, kSpecial},
             }},
};

// Write protect code: 0 is not write protected and 1 is write protected. A byte of 2 to 249 or 254
// to 255 matches no row, because only 250 to 253 follow.
constexpr Variable write_protect_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"No|fr|Non|de|Nein|kt|.b.No.e."_t,
                  u"Not Write Protected|fr|Non prot?g? en ?criture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn"_t},
                 {1, u"Yes|fr|Oui|de|Ja|kt|.b.Yes.e."_t,
                  u"Write Protected|fr|Prot?g? en ?criture|de|Schreibgesch?tzt|kt|kakikomikinnsi desu"_t},
                 {250, kNotUsed},
                 {251, kNone},
                 {252, kUnknown},
                 {253, kSpecial},
             }},
};

}  // namespace dd::var::rows

// Each variable defined in the namespace above is named once to DD_VARIABLE_ROW, by its bare name
// and outside dd::var::rows. A variable added to this file gets its own line here in the same way.
DD_VARIABLE_ROW(transfer_function_code)
DD_VARIABLE_ROW(alarm_selection_code)
DD_VARIABLE_ROW(write_protect_code)
