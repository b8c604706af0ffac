// The status a device returns: response code, communication status and field device status.
#include "variables/frame.h"

namespace dd::var::rows {

// Response code is a one-byte, read-only enumeration. Its listed codes are 0, 2 to 7, 16, 32 to 36
// and 64. Any other byte, such as 1, 8 or 65, has no entry in this row. The entries from 32 onward
// each have a single text segment, while the earlier ones carry fr, de and kt segments as well.
constexpr Variable response_code{
    .label = u"Response code"_t,
    .help = u"Command Specific Response Code- Data that is returned in the Field Device response, that indicates "
            u"the relative success of the Command sent in the Host request. This information may relate to the "
            u"Data of the Host request or to the command itself.|fr|Code de r?ponse sp?cifique ? la commande- "
            u"Donn?es renvoy?es dans la r?ponse de l'instrument, qui indiquent dans quelle mesure la commande "
            u"envoy?e par le ma?tre a r?ussi. Cette information peut concerner les donn?es de la requ?te ou la "
            u"commande elle-m?me.|de|Befehlsspezifischer Antwortcode- Daten in der Antwort des Feldger?tes, die "
            u"den Erfolg des vom Abfragemedium gesendeten Befehls anzeigen. Die Information kann die Daten der "
            u"Anfrage oder den Befehl selbst betreffen."_t,
    .classes = {Hart, Diagnostic},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"Success|fr|Succ?s|de|Erfolg|kt|seikou"_t},
                         {2, u"Invalid selection|fr|Mauvaise s?lection|de|Ung?ltige Wahl|kt|mukouna senntakudesu"_t},
                         {3, u"Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"_t},
                         {4, u"Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"_t},
                         {5, u"Too few data bytes received|fr|Trop peu d'octets re?us|de|Zu wenig Datenbytes "
                             u"empfang|kt|tadasiku tuusinnsaremasenndesita"_t},
                         {6, u"Field device specific error|fr|Erreur sp?cifique instrument|de|Feldger?te-spez."
                             u"Fehler|kt|fwi-rudodebaisu era-"_t},
                         {7, u"In write protect mode|fr|En mode protection d'?criture|de|Schreibschutz aktiv|kt|"
                             u"kakikomikinnsi mo-do"_t},
                         {16, u"Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|"
                              u"siyouseigennsareteimasu"_t},
                         {32, u"Busy"_t},
                         {33, u"Delayed response initiated"_t},
                         {34, u"Delayed response running"_t},
                         {35, u"Delayed response dead"_t},
                         {36, u"Delayed response conflict"_t},
                         {64, u"Command not implemented"_t}}},
};

// Every communication error bit is a correctable hardware condition.
constexpr StatusClasses kCommError = Hardware | Correctable;

// Communication status is a bit-enumerated byte, so each entry names one mask and any combination
// can be set at once. For example, 0x12 is 0x10 plus 0x02 and yields both Framing error and Buffer
// overflow. Only the five masks 0x02, 0x08, 0x10, 0x20 and 0x40 are defined, so 0x01, 0x04 and
// 0x80 map to no text. Each entry has nullptr in its third field and kCommError in its fourth, so
// changing that one constant reclassifies all five bits together.
constexpr Variable comm_status{
    .label = u"Communication status"_t,
    .help = u"Communications Error Summary- The Field Device has detected the following error condition while "
            u"attempting to receive the Host request. Therefore the Command was not accepted, and the Host "
            u"request caused no change to occur in the Field Device.|fr|R?sum? des erreurs de communication- "
            u"L'instrument a d?tect? l'erreur suivante en recevant la requ?te du ma?tre. La commande n'a donc "
            u"pas ?t? accept?e, et la requ?te n'a rien modifi? dans l'instrument.|de|Kommunikationsfehler- Das "
            u"Feldger?t hat beim Empfang der Anfrage des Abfragemediums folgenden Fehler festgestellt. Der "
            u"Befehl wurde daher nicht angenommen, und die Anfrage hat im Feldger?t nichts ver?ndert.|kt|"
            u"tuusinn era- - fwi-rudodebaisuha hosutono youkyuuwo zyusinntyuuni tugino era-wo "
            u"kennsyutusimasita. komanndoha uketukeraremasenndesita. fwi-rudodebaisuniha nannno hennkoumo "
            u"arimasenn."_t,
    .classes = {Hart, Dynamic, Diagnostic},
    .handling = Read,
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{0x02, u"Buffer overflow|fr|D?bordement tampon|de|Puffer?berlauf|kt|baltufwa- o-ba-huro-"_t,
                       nullptr, kCommError},
                      {0x08, u"Longitudinal parity error|fr|Erreur parit? longitudinale|de|L?ngsparit?tsfehler"_t,
                       nullptr, kCommError},
                      {0x10, u"Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-"_t, nullptr, kCommError},
                      {0x20, u"Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-"_t, nullptr,
                       kCommError},
                      {0x40, u"Vertical parity error|fr|Erreur parit? verticale|de|Vertikalparit?tsfehl"_t, nullptr,
                       kCommError}}},
};

// Device status defines all eight bits of its byte, so for example 0x48 reads as a configuration
// change plus an analog output in fixed mode. The fourth field differs by bit: 0 for 0x01 to 0x08,
// More for 0x10 and 0x80, Misc for 0x20, and Misc | IgnoreInTemporaryMaster for 0x40 only. Just
// the first four bits add a fifth field from output(). It names DeviceVariable for 0x01 and 0x02
// and AnalogOutput for 0x04 and 0x08. Its boolean pair is false, true in three of those bits and
// true, false only for 0x08.
constexpr Variable device_status{
    .label = u"Device status"_t,
    .help = u"Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field "
            u"Device relating to: its hardware / the validity of a variable / its operating status / an internal "
            u"process.|fr|Etat d'instrument- Donn?es indiquant que l'instrument a d?tect?, ? son niveau, une ou "
            u"plusieurs conditions relatives ? son module ?lectronique / ? la validit? d'une variable / ? son "
            u"?tat de fonctionnement / ? un processus interne.|de|Status Feldger?t- Daten die anzeigen, da? das "
            u"Feldger?t Zustandsver?nderungen festgestellt hat in Verbindung mit: seinen Bauteilen /die "
            u"Zul?ssigkeit von Variablen /seiner Arbeitsweise /ein interner Proze?.|kt|fwi-rudodebaisu "
            u"sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / opere-thinngu sute-tasu / "
            u"naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu."_t,
    .classes = {Hart, Dynamic, Diagnostic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x01,
             u"Process applied to the primary variable is outside the operating limits of the field device|fr|"
             u"Variable primaire hors limites|de|Proze? der Hauptvariablen ist au?erhalb des Arbeitsbereiches des "
             u"Feldger?ts|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu"_t,
             nullptr, 0, output(DDOutputKind_DeviceVariable, false, true)},
            {0x02,
             u"Process applied to the non-primary variable is outside the operating limits of the field device|fr|"
             u"Variable non primaire hors lim.|de|Proze? der Nebenvariablen ist au?erhalb des Arbeitsbereiches des "
             u"Feldger?ts|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo "
             u"koeteimasu"_t,
             nullptr, 0, output(DDOutputKind_DeviceVariable, false, true)},
            {0x04,
             u"Analog output 1 and its digital representation are outside the operating range limits, and not "
             u"responding to input|fr|Var prim & sortie analog 1 sat|de|Analogausgang 1 und der digitale Wert sind "
             u"au?erhalb Me?bereich, keine Reaktion auf Eingangswert|kt|anarogusyuturyoku1to dezitaruhyouziga "
             u"opere-thinngurennzirimiltutowo koeteimasu, nyuuryokuni outousimasenn"_t,
             nullptr, 0, output(DDOutputKind_AnalogOutput, false, true)},
            {0x08,
             u"Analog output 1 and its digital representation are in fixed mode, and not responsive to input "
             u"changes|fr|Var prim & sortie analog 1 const|de|Analogausgang 1 und der digitale Wert sind auf "
             u"Festwert, keine Uebereinstimmung mit Eingangswert|kt|anarogusyuturyoku1to dezitaruhyouziga "
             u"koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo outousimasenn"_t,
             nullptr, 0, output(DDOutputKind_AnalogOutput, true, false)},
            {0x10,
             u"Field device has more status available|fr|Il y a d'autres infos d'?tat|de|Feldger?t hat mehr "
             u"Statusinformationen|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu"_t,
             nullptr, More},
            {0x20,
             u"A reset or self test of the field device has occurred, or power has been removed and reapplied|fr|"
             u"D?marrage initial|de|Feldger?t Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war "
             u"unterbrochen|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo "
             u"irenaositekudasai"_t,
             nullptr, Misc},
            {0x40,
             u"A modification has been made to the configuration of the field device|fr|La configuration a "
             u"chang?|de|Feldger?t Konfiguration wurde ver?ndert"_t,
             nullptr, Misc | IgnoreInTemporaryMaster},
            {0x80,
             u"Field device has malfunctioned due to a hardware error or failure|fr|Mauvais fonctionnement "
             u"instr.|de|Fehlfunktion Feldger?t: Ger?tefehler oder Ausfall|kt|fwi-rudodebaisuha ha-dowheaera- "
             u"mataha kosyounotame seizyounidousasimasenn"_t,
             nullptr, More},
        }},
};

}  // namespace dd::var::rows

// The three status rows are passed to DD_VARIABLE_ROW in definition order. kCommError is a
// StatusClasses constant, not a Variable, and gets no line.
DD_VARIABLE_ROW(response_code)
DD_VARIABLE_ROW(comm_status)
DD_VARIABLE_ROW(device_status)
