// Write protection, physical signalling, operating mode, loop current mode and burst mode.
#include "variables/frame.h"

namespace dd::var::rows {

// The table name borrowed by all six physical_signaling_code entries, kept in one constant so the
// string is written once. A rename needs only this line to change.
constexpr Text kSignalingCodes = u"physical_signaling_codes"_t;

// Write protect is read-only and has exactly three codes. Codes 1 (On) and 0 (Off) are inline, and
// each carries two texts: a short one and a longer "Write Protected" or "Not Write Protected"
// phrase. No other entry in these files carries a second text. Code 251 is borrowed from the
// "write_protect_code" table, so its text is not written here.
constexpr Variable write_protect{
    .label = u"|en|Write Protect"_t,
    .help = u"Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether "
            u"commands that cause actions, to be performed in the Field Device, can or cannot occur. Depending on "
            u"the Field Device, this is a mode that is controllable by the user, either via the Field Device "
            u"hardware or the HART Protocol.|fr|Protection en ?criture- Indique si des variables peuvent ?tre "
            u"?crites dans l'instrument, et si des commandes qui provoquent des actions dans l'instrument "
            u"peuvent ?tre ex?cut?es. Selon l'instrument, ce mode peut ?tre command? par l'utilisateur, soit "
            u"par le mat?riel de l'instrument, soit par le protocole HART.|de|Schreibschutz- zeigt an, ob "
            u"Variablen in das Feldger?t geschrieben und ob Befehle, die Aktionen im Feldger?t ausl?sen, "
            u"ausgef?hrt werden k?nnen. Je nach Feldger?t kann der Anwender diese Betriebsart ?ber die "
            u"Hardware des Feldger?ts oder ?ber das HART-Protokoll steuern.|kt|kakikomikinnsi mo-do - "
            u"fwi-rudodebaisuni bariaburuwo kakikomerukadouka, mataha fwi-rudodebaisude dousawo okonau "
            u"komanndowo zikkoudekirukadoukawo simesimasu. fwi-rudodebaisuniyoltute, konomo-doha ha-dowhea "
            u"mataha .b.HART.e.purotokorude yu-za-ga seigyodekimasu."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{1, u"On|fr|Marche|de|Ein|kt|.b.On.e."_t,
                          u"Write Protected|fr|Prot?g? en ?criture|de|Schreibgesch?tzt|kt|kakikomikinnsi desu"_t},
                         {0, u"Off|fr|Arr?t|de|Aus|kt|.b.Off.e."_t,
                          u"Not Write Protected|fr|Non prot?g? en ?criture|de|Nicht schreibgesch.|kt|"
                          u"kakikomikinnsini naltuteimasenn"_t},
                         borrowed(251, u"write_protect_code"_t)}},
};

// Physical signalling code is a one-byte, read-only enumeration whose codes all come from the
// shared kSignalingCodes table. The accepted codes are 0 through 4 and 6, and code 5 has no entry
// in this row. A code added to the table is not accepted here until a matching borrowed() entry is
// listed.
constexpr Variable physical_signaling_code{
    .label = u"Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do"_t,
    .help = u"Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that has "
            u"been implemented in the hardware that is responsible for the HART Communication port.|fr|Code de "
            u"signal physique- D?crit le type de couche physique r?alis?e dans le mat?riel responsable du port "
            u"de communication HART.|de|Code physikalisches Signal- beschreibt die Art der physikalischen "
            u"Schicht, die in der f?r den HART-Kommunikationsanschlu? zust?ndigen Hardware realisiert ist.|kt|"
            u"fwizikaru sigunaru ko-do - .b.HART.e.tuusinn po-towo tanntousuru ha-dowheani zissousareta "
            u"buturisouno syuruiwo simesimasu."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {borrowed(0, kSignalingCodes), borrowed(1, kSignalingCodes), borrowed(2, kSignalingCodes),
                         borrowed(3, kSignalingCodes), borrowed(4, kSignalingCodes), borrowed(6, kSignalingCodes)}},
};

// Operating mode is read-only and has a single code, 0, borrowed from "operating_mode_code". It is
// the only row in this file to carry both the Device and Diagnostic classes.
constexpr Variable operatingMode{
    .label = u"Operate mode 1|fr|Mode fonct 1|de|Betriebsart 1|kt|sousa mo-do1"_t,
    .help = u"Field Device Specific Operating Mode 1- A possible mode of operation in Field Device.|fr|Mode de "
            u"fonctionnement 1 de l'instrument- Mode de fonctionnement possible de l'instrument.|de|"
            u"Feldger?tespezifische Betriebsart 1- Eine Betriebsart des Feldger?tes.|kt|fwi-rudodebaisu "
            u"supesifwiltuku opere-thinngu mo-do1 - gennzaino fwi-rudodebaisuno opere-syonnmo-do."_t,
    .classes = {Device, Diagnostic},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {borrowed(0, u"operating_mode_code"_t)}},
};

// Loop current mode has no handling field, and its label and help are single unmarked segments
// with no other languages. Codes 0 and 1 are both borrowed from "loop_current_mode_codes", which
// is written out twice instead of through a shared constant like kSignalingCodes.
constexpr Variable loop_current_mode{
    .label = u"Loop current mode"_t,
    .help = u"Loop Current Mode- Indicates whether the loop current is active or fixed (i.e., the device is in "
            u"multi-drop)"_t,
    .classes = {AnalogOutput},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {borrowed(0, u"loop_current_mode_codes"_t), borrowed(1, u"loop_current_mode_codes"_t)}},
};

// Burst mode has the Hart class and no handling field. Codes 1 (On) and 0 (Off) are inline, with
// English-only labels, in the same order as in loop_alarm_code.
constexpr Variable burst_mode_select{
    .label = u"Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do"_t,
    .help = u"Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field "
            u"Device will generate HART messages on the Link without individual requests from the Host.|fr|"
            u"S?lection du mode rafale- S?lectionne le mode de la fonction rafale. Si le mode rafale est "
            u"activ?, l'instrument ?met des messages HART sur la liaison sans requ?te individuelle du "
            u"ma?tre.|de|Burst-Betriebsart- w?hlt die Betriebsart der Burst-Funktion. Ist Burst aktiviert, "
            u"sendet das Feldger?t HART-Nachrichten auf der Leitung ohne einzelne Anfragen des "
            u"Abfragemediums.|kt|ba-sutomo-do senntaku - ba-sutomo-dokinouno mo-dowo senntakusimasu. "
            u"ba-sutoga yuukounotoki, fwi-rudodebaisuha hosutokarano youkyuunasini .b.HART.e.meltuse-ziwo "
            u"sousinnsimasu."_t,
    .classes = {Hart},
    .type = {.code = Enumerated, .size = 1, .entries = {{1, u"|en|On"_t}, {0, u"|en|Off"_t}}},
};

}  // namespace dd::var::rows

// All five rows of this file are passed to DD_VARIABLE_ROW in their definition order.
// kSignalingCodes is not a Variable and has no line here.
DD_VARIABLE_ROW(write_protect)
DD_VARIABLE_ROW(physical_signaling_code)
DD_VARIABLE_ROW(operatingMode)
DD_VARIABLE_ROW(loop_current_mode)
DD_VARIABLE_ROW(burst_mode_select)
