// Extended device status, device flags and the saturated and fixed analog channel flags. Every bit
// takes its description from the code table that lends it.
#include "variables/frame.h"

namespace dd::var::rows {

// Bits in this file carry no label or help of their own; each one names one of these four tables
// through .table instead. Every bit of a variable uses the same table, so changing one of these
// strings changes the text source for all bits of that variable.
constexpr Text kExtendedStatus = u"extended_device_status_codes"_t;
constexpr Text kFlags = u"flag_assignment"_t;
constexpr Text kSaturated = u"analog_channel_saturated_codes"_t;
constexpr Text kFixed = u"analog_channel_fixed_codes"_t;

// Output classes of the analog channel bits.
constexpr OutputClass kSaturatedOutput = output(DDOutputKind_AnalogOutput, false, true);
// Has the same DDOutputKind_AnalogOutput kind as kSaturatedOutput and differs only in the order of
// the two booleans passed to output(): true, false here against false, true there. These two
// constants are the only output classes in the file.
constexpr OutputClass kFixedOutput = output(DDOutputKind_AnalogOutput, true, false);

// Lists only the low three bits: 0x01 and 0x04 are classed Hardware and 0x02 is Software, while
// masks 0x08 to 0x80 have no entry. No bit has an output class, and the variable is classed Hart,
// Dynamic and Diagnostic and handled as Read.
constexpr Variable extended_fld_device_status{
    .label = u"Ext dev status"_t,
    .help = u"Extended Field Device Status- This provides additional Device Status information"_t,
    .classes = {Hart, Dynamic, Diagnostic},
    .handling = Read,
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{.mask = 0x01, .status = Hardware, .table = kExtendedStatus},
                      {.mask = 0x02, .status = Software, .table = kExtendedStatus},
                      {.mask = 0x04, .status = Hardware, .table = kExtendedStatus}}},
};

// Has six entries and skips 0x10 and 0x20. Unlike the other variables here, no entry sets a status
// or output class; each gives only a mask and kFlags. The variable is classed Device alone,
// without Dynamic or Diagnostic.
constexpr Variable device_flags{
    .label = u"Dev flags|fr|Fanions instrument|de|Ger?tekennzeichen|kt|debaisu sirusi"_t,
    .help = u"Field Device Flags- Describes special features of the Field Device that affect the Data Link "
            u"Layer.|fr|Fanions d'instrument- D?crivent des particularit?s de l'instrument touchant ? la couche "
            u"liaison de donn?es.|de|Ger?tekennzeichen- beschreibt spezielle Bauart des Feldger?tes, die die "
            u"Daten?bertrag.schicht betrifft."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{.mask = 0x01, .table = kFlags},
                      {.mask = 0x02, .table = kFlags},
                      {.mask = 0x04, .table = kFlags},
                      {.mask = 0x08, .table = kFlags},
                      {.mask = 0x40, .table = kFlags},
                      {.mask = 0x80, .table = kFlags}}},
};

// Covers masks 0x01 to 0x08 with one entry per bit, each using kSaturatedOutput and kSaturated.
// The high nibble has no entry, so a raw 0x05 reports only the entries for 0x01 and 0x04. No
// status class is set on these bits.
constexpr Variable analog_channel_saturated1{
    .label = u"AO saturated|fr|Sortie ana satur?e|de|Analogausg.ges?tt|kt|.b.AO.e.ha hurikireteimasu"_t,
    .help = u"Field Device Specific Dynamic Variable Analog Output Saturated- Data that indicates which of the "
            u"Analog Outputs are, or are not, saturated. The analog and digital Analog Outputs for the Dynamic "
            u"Variable are beyond their limits and no longer represent the true applied process.|fr|Sortie "
            u"analogique satur?e- Donn?es indiquant quelles sorties analogiques sont satur?es ou non. Les "
            u"sorties analogique et num?rique de la variable dynamique sont hors limites et ne repr?sentent plus "
            u"le proc?d? r?el.|de|Analogausgang ges?ttigt- Daten, die anzeigen, welche Analogausg?nge ges?ttigt "
            u"sind und welche nicht. Der analoge und der digitale Ausgang der dynamischen Variablen sind "
            u"au?erhalb ihrer Grenzen und geben den tats?chlichen Proze? nicht mehr wieder."_t,
    .classes = {Device, Dynamic, Diagnostic},
    .handling = Read,
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{.mask = 0x01, .output = kSaturatedOutput, .table = kSaturated},
                      {.mask = 0x02, .output = kSaturatedOutput, .table = kSaturated},
                      {.mask = 0x04, .output = kSaturatedOutput, .table = kSaturated},
                      {.mask = 0x08, .output = kSaturatedOutput, .table = kSaturated}}},
};

// Matches analog_channel_saturated1 mask for mask, using kFixedOutput and kFixed instead, with the
// same Device, Dynamic and Diagnostic classes and Read handling.
constexpr Variable analog_channel_fixed1{
    .label = u"AO fixed|fr|Sortie ana const|de|An.ausg.Festwert|kt|.b.AO.e.ha koteisareteimasu"_t,
    .help = u"Field Device Specific Dynamic Variable Analog Output Fixed- Data that indicates which of the Analog "
            u"Outputs are, or are not, Fixed. The analog and digital Analog Outputs for the Dynamic Variable are "
            u"held at a constant value (depending on the Mode of the Field Device). They will not respond to the "
            u"applied process.|fr|Sortie analogique constante- Donn?es indiquant quelles sorties analogiques "
            u"sont fix?es ou non. Les sorties analogique et num?rique de la variable dynamique sont maintenues ? "
            u"une valeur constante (selon le mode de l'instrument). Elles ne suivent pas le proc?d?.|de|"
            u"Analogausgang Festwert- Daten, die anzeigen, welche Analogausg?nge auf Festwert stehen und welche "
            u"nicht. Der analoge und der digitale Ausgang der dynamischen Variablen werden auf einem konstanten "
            u"Wert gehalten (je nach Betriebsart des Feldger?tes). Sie folgen dem Proze? nicht."_t,
    .classes = {Device, Dynamic, Diagnostic},
    .handling = Read,
    .type = {.code = BitEnumerated,
             .size = 1,
             .bits = {{.mask = 0x01, .output = kFixedOutput, .table = kFixed},
                      {.mask = 0x02, .output = kFixedOutput, .table = kFixed},
                      {.mask = 0x04, .output = kFixedOutput, .table = kFixed},
                      {.mask = 0x08, .output = kFixedOutput, .table = kFixed}}},
};

}  // namespace dd::var::rows

// Passes the four variables above to DD_VARIABLE_ROW in the order they are defined.
DD_VARIABLE_ROW(extended_fld_device_status)
DD_VARIABLE_ROW(device_flags)
DD_VARIABLE_ROW(analog_channel_saturated1)
DD_VARIABLE_ROW(analog_channel_fixed1)
