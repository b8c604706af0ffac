// What the user stores in the device (tag, message, descriptor, date) and its polling address.
#include "variables/frame.h"

namespace dd::var::rows {

// Tag is packed-ASCII text of size 8, the smallest of the three packed text rows in this file,
// with message at 32 and descriptor at 16. It sets no handling field, and its label carries fr, de
// and kt segments.
constexpr Variable tag{
    .label = u"Tag|fr|R?f?rence|de|Instr.kennzeichen|kt|tagu"_t,
    .help = u"Tag- Text that is associated with the Field Device installation. This text can be used by the user "
            u"in any way. A recommended use is as a unique label to a plant that correlates to a Field Device "
            u"label: a plant drawing, or on a Control System. This variable is also used as a type of data link "
            u"layer address handle.|fr|R?f?rence- Texte associ? ? l'installation de l'instrument. L'utilisateur "
            u"peut se servir de ce texte comme il l'entend. Il est recommand? de l'utiliser comme rep?re unique "
            u"correspondant au rep?re de l'instrument dans l'installation: sur un sch?ma ou dans un syst?me de "
            u"contr?le. Cette variable sert aussi d'adresse de la couche liaison de donn?es.|de|"
            u"Instrumentenkennzeichen- Text zur Installation des Feldger?tes. Die Verwendung ist frei. Empfohlen "
            u"wird eine eindeutige Bezeichnung, die dem Kennzeichen des Feldger?tes in der Anlage entspricht: in "
            u"einer Anlagenzeichnung oder in einem Leitsystem. Diese Variable dient auch als Adresse der "
            u"Daten?bertragungsschicht.|kt|tagu - fwi-rudodebaisuno setutibasyoni kannsuru tekisutodesu. "
            u"konotekisutoha ziyuuni tukaukotogadekimasu. purannto zumenn mataha seigyosisutemuno "
            u"fwi-rudodebaisu meisyouto taiousuru yuni-kuna meisyoutosite tukaukotowo osusumesimasu. "
            u"konobariaburuha de-tarinnkusouno adoresutositemo tukawaremasu."_t,
    .classes = {Device},
    .type = {.code = PackedAscii, .size = 8},
};

// Message is the largest packed-ASCII row, at size 32, and is otherwise built like tag and
// descriptor with the Device class and no handling field.
constexpr Variable message{
    .label = u"Message|fr|Message|de|Nachricht|kt|meltuse-zi"_t,
    .help = u"Message- Text that is associated with the Field Device. This text can be used by the user in any "
            u"way. There is no recommended use.|fr|Message- Texte associ? ? l'instrument. L'utilisateur peut se "
            u"servir de ce texte comme il l'entend. Il n'y a pas d'utilisation particuli?re recommand?e.|de|"
            u"Nachricht- freier Text gespeichert im Feldger?t. Die Verwendung ist frei. Es gibt keine "
            u"Anwendungsempfehlung.|kt|meltuse-zi - fwi-rudodebaisuni kannsuru tekisutowo kirokudekimasu. "
            u"konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn."_t,
    .classes = {Device},
    .type = {.code = PackedAscii, .size = 32},
};

// Descriptor is packed-ASCII text of size 16. Unlike tag and message, its label has only an |en|
// segment.
constexpr Variable descriptor{
    .label = u"|en|Description"_t,
    .help = u"Descriptor- Text that is associated with the Field Device. This text can be used by the user in any "
            u"way. There is no specific recommended use.|fr|Descripteur- Texte associ? ? l'instrument. "
            u"L'utilisateur peut se servir de ce texte comme il l'entend. Il n'y a pas d'utilisation "
            u"particuli?re recommand?e.|de|Beschreibung- freier Text gespeichert im Feldger?t. Die Verwendung "
            u"ist frei. Es gibt keine bestimmte Anwendungsempfehlung.|kt|kizyutusi - fwi-rudodebaisuni "
            u"kannsuru tekisutowo kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu."_t,
    .classes = {Device},
    .type = {.code = PackedAscii, .size = 16},
};

// Date uses the Date type code with size 3 and the Device class, the same class and no-handling
// pattern as the three text rows above.
constexpr Variable date{
    .label = u"Date|fr|Date|de|Datum|kt|hiduke"_t,
    .help = u"Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the user "
            u"in any way. There is no specific recommended use.|fr|Date- Date du calendrier gr?gorien "
            u"enregistr?e dans l'instrument. L'utilisateur peut se servir de cette date comme il l'entend. Il "
            u"n'y a pas d'utilisation particuli?re recommand?e.|de|Datum- im Feldger?t gespeichertes Datum des "
            u"gregorianischen Kalenders. Die Verwendung ist frei. Es gibt keine bestimmte "
            u"Anwendungsempfehlung.|kt|hiduke - fwi-rudodebaisuni kirokusareta seirekino hidukedesu. "
            u"konohidukeha ziyuuni tukaukotogadekimasu."_t,
    .classes = {Device},
    .type = {.code = Date, .size = 3},
};

// Polling address is a one-byte unsigned value capped by .max at 15. A byte could hold 255, so 16
// and above lie past this row's limit, and no minimum is set. It is the only row in this file with
// handling set (Write) and the only one in the document with an .order list. That list places Type
// ahead of Handling, while the initializer writes handling before type.
constexpr Variable polling_address{
    .label = u"|en|Polling Address"_t,
    .help = u"Polling Address- Address used by the Host to identify a Field Device, and changeable by the User to "
            u"control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog Output "
            u"1).|fr|Adresse d'interrogation- Adresse utilis?e par le ma?tre pour identifier un instrument, "
            u"modifiable par l'utilisateur pour commander: le mode multipoint de la sortie analogique 1), et le "
            u"mode fixe de la sortie analogique 1).|de|Abfrageadresse- Adresse, mit der das Abfragemedium ein "
            u"Feldger?t identifiziert, vom Anwender ?nderbar zur Steuerung von: Multidrop-Betrieb des "
            u"Analogausgangs 1), und Festwertbetrieb des Analogausgangs 1).|kt|po-ringu adoresu - hosutoga "
            u"fwi-rudodebaisuwo sikibetusurutameno adoresudesu. yu-za-ga hennkousite anarogusyuturyoku1) no "
            u"marutidoroltupu mo-doto anarogusyuturyoku1) no koteimo-dowo seigyodekimasu."_t,
    .classes = {Hart},
    .handling = Write,
    .type = {.code = Unsigned, .size = 1, .max = 15},
    .order = {Label, Help, Classes, Type, Handling},
};

}  // namespace dd::var::rows

// Each of the five rows of this file is passed once to DD_VARIABLE_ROW, in the order they are
// defined. A new variable here also needs its own line in this list.
DD_VARIABLE_ROW(tag)
DD_VARIABLE_ROW(message)
DD_VARIABLE_ROW(descriptor)
DD_VARIABLE_ROW(date)
DD_VARIABLE_ROW(polling_address)
