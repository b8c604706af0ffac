// What command 39 does with the EEPROM, and which data the device sends in burst mode.
#include "variables/frame.h"

namespace dd::var::rows {

// The choice is Local, so the host holds it, and it sets no .handling. Going by the labels, 0
// burns the EEPROM and 1 restores shadow RAM. Each entry carries only a value and a label, while
// each burst entry below adds a help text of its own as a third field.
constexpr Variable eeprom_select{
    .label = u"EEPROM select|fr|S?lection EEPROM|de|EEPROM gew?hlt|kt|.b.EEPROM .e.senntaku"_t,
    .help = u"Electically Erasable Read Only Memory Select- Controls the data in: EEPROM Read Only Memory / Read Only "
            u"Memory.|fr|S?lection de m?moire morte programmable effa?able ?lectriquement- Commande "
            u"l'EEPROM.|de|Elektrisch l?schb. Nur-Lese-Speicher gew?hlt- Steuert die Daten in: EEPROM "
            u"Nur-Lese-Speicher / RAM-Speicher"_t,
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"Burn EEPROM|fr|Prog EEPROM|de|EEPROM brennen"_t},
                         {1, u"Restore shadow RAM|fr|Rest RAM fant?me|de|Schatten RAM laden|kt|syadou.b.RAM.e.wo "
                             u"syuuhukusimasu"_t}}},
};

// The values are the numbers of the commands whose reply is burst, largest first.
constexpr Variable burst_command_number{
    .label = u"|en|Burst Option"_t,
    .help = u"Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled.|fr|Option de mode "
            u"rafale- Choix de la ou des variables dont la valeur sera transmise en mode rafale si celui-ci est "
            u"activ?.|de|Burst-Option- Auswahl der Variable(n), die bei aktivierter Burst-Betriebsart ausgesendet "
            u"werden.|kt|ba-suto opusyonn - ba-sutomo-doga .b.On.e.ninaltuteirutokini ba-sutosyuturyokuno "
            u"opusyonnwo senntakudekimasu."_t,
    .classes = {Hart},
    .handling = Write,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{110, u"|en|Dynamic Variables"_t, u"|en|All 4 dynamic variables & units."_t},
                         {3, u"|en|All Variables and Loop Current"_t,
                          u"All Dynamic Process Variables and Analog Output 1 Current|fr|Toutes les variables de "
                          u"proc?d? dynamiques et courant de la sortie analogique 1.|de|Alle dynamischen "
                          u"Proze?variablen und Strom Analogausg. 1|kt|subeteno dainamiltuku purosesu bariaburuoyobi "
                          u"anarogusyuturyoku 1 dennryuu."_t},
                         {2, u"|en|Percent of Range and Loop Current"_t,
                          u"Percent of Range of the Primary Variable and Analog Output 1 Current|fr|Pourcentage "
                          u"d'?tendue de mesure de la variable primaire et courant de la sortie analogique "
                          u"1.|de|Prozent der Me?spanne der Hauptvariablen und Strom Analogausgang 1|kt|itizihennsuuno rennzino "
                          u"pa-senntooyobi anarogusyuturyoku 1 dennryuu"_t},
                         {1, u"|en|Primary Variable"_t,
                          u"Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu"_t}}},
    .order = {Label, Help, Classes, Type, Handling},
};

}  // namespace dd::var::rows

// Both rows are registered in definition order. burst_command_number is the only row in this
// document with an explicit .order. That order lists Handling after Type, although the fields are
// written with handling before type; eeprom_select keeps the default order. Its handling is Write
// rather than ReadWrite, and its class is Hart rather than Local.
DD_VARIABLE_ROW(eeprom_select)
DD_VARIABLE_ROW(burst_command_number)
