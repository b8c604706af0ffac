// Indexes into the device variable arrays: the plain index and the four dynamic-variable mappings.
// Their valid values are the elements of the array at each computation; the mappings warn before an edit.
#include "variables/frame.h"

namespace dd::var::rows {

// This is the only Local row of the five and the only one without a pre-edit method. It indexes
// the same deviceVariables array as primary_variable_code, and like each of the five it has size
// 1.
constexpr Variable device_variable_code{
    .label = u"Device Variable"_t,
    .help = u"Index into Dynamic Variables Array- An index that identifies a Field Device Variable that is dynamic "
            u"with respect to time, with no user input.|fr|Index de groupe de variables dynamiques- Index identifiant "
            u"une variable d'instrument qui varie en fonction du temps sans intervention de l'utilisateur.|de|Index "
            u"in Aufstellung dynamischer Variablen- ein Index zur Identifizierung einer Feldger?te Variablen, die "
            u"ohne Zutun des Bedieners sich ?ndern kann."_t,
    .classes = {Local},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
};

// The four Hart mappings name their pre-edit method by the string warning_message. The compiler
// cannot check that string, so renaming that method breaks the link without a build error.
constexpr Variable primary_variable_code{
    .label = u"|en|Primary Variable"_t,
    .help = u"Primary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
            u"dynamic variable has been mapped into the Primary Variable dynamic variable.|fr|Index primaire de "
            u"groupe de variables dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la "
            u"variable dynamique primaire.|de|Erster Index in der Aufstellung dynamischer Variablen- ein Indexort, "
            u"der anzeigt welche dynamische Variable eines Feldger?tes eingetragen wurde als erste dynamische "
            u"Variable."_t,
    .classes = {Hart},
    .type = {.code = Index, .size = 1, .indexArray = u"deviceVariables"_t},
    .preEditMethod = u"warning_message"_t,
};

// The secondary, tertiary and quaternary rows share the array name tertiaryVariables and the
// pre-edit method, and differ only in label and help. The primary row alone draws on
// deviceVariables.
constexpr Variable secondary_variable_code{
    .label = u"|en|Secondary Variable"_t,
    .help = u"Secondary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
            u"dynamic variable has been mapped into the Secondary Variable dynamic variable.|fr|Index secondaire de "
            u"groupe de variables dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la "
            u"variable dynamique secondaire.|de|Zweiter Index in der Aufstellung dynamischer Variablen- ein "
            u"Indexort, der anzeigt welche dynamische Variable eines Feldger?tes eingetragen wurde als zweite "
            u"dynamische Variable."_t,
    .classes = {Hart},
    .type = {.code = Index, .size = 1, .indexArray = u"tertiaryVariables"_t},
    .preEditMethod = u"warning_message"_t,
};

// Its label says Third, while its name and help say tertiary; both refer to the third mapping.
constexpr Variable tertiary_variable_code{
    .label = u"|en|Third Variable"_t,
    .help = u"Tertiary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
            u"dynamic variable has been mapped into the Tertiary Variable dynamic variable.|fr|Index tertiaire de "
            u"groupe de variables dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la "
            u"variable dynamique tertiaire.|de|Dritter Index in der Aufstellung dynamischer Variablen- ein Indexort, "
            u"der anzeigt welche dynamische Variable eines Feldger?tes eingetragen wurde als dritte dynamische "
            u"Variable."_t,
    .classes = {Hart},
    .type = {.code = Index, .size = 1, .indexArray = u"tertiaryVariables"_t},
    .preEditMethod = u"warning_message"_t,
};

// The quaternary row, labelled Fourth. Its fields match the tertiary row apart from label and
// help.
constexpr Variable quaternary_variable_code{
    .label = u"|en|Fourth Variable"_t,
    .help = u"Quaternary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
            u"dynamic variable has been mapped into the Quaternary Variable dynamic variable.|fr|Index quatri?me de "
            u"groupe de variables dynamiques- Index indiquant ? quelle variable dynamique d'instrument correspond la "
            u"variable dynamique quatri?me.|de|Vierter Index in der Aufstellung dynamischer Variablen- ein Indexort, "
            u"der anzeigt welche dynamische Variable eines Feldger?tes eingetragen wurde als vierte dynamische "
            u"Variable."_t,
    .classes = {Hart},
    .type = {.code = Index, .size = 1, .indexArray = u"tertiaryVariables"_t},
    .preEditMethod = u"warning_message"_t,
};

}  // namespace dd::var::rows

// Registers the plain index first, then the four mappings from primary to quaternary.
DD_VARIABLE_ROW(device_variable_code)
DD_VARIABLE_ROW(primary_variable_code)
DD_VARIABLE_ROW(secondary_variable_code)
DD_VARIABLE_ROW(tertiary_variable_code)
DD_VARIABLE_ROW(quaternary_variable_code)
