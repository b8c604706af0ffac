// Identity and revisions of the device: maker, distributor, model, preambles, revisions, device id and
// final assembly number.
#include "variables/device_codes.h"
#include "variables/frame.h"

namespace dd::var::rows {

// An Enumerated type with a single entry that pairs kManufacturerCode with kMakerName, both from
// device_codes.h; a byte with any other value matches no entry. The label opens with an untagged
// English segment followed by |fr|, |de| and |kt| sections. Every help text in this file uses that
// layout, while some labels instead use a lone |en| section.
constexpr Variable manufacturer_id{
    .label = u"Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-"_t,
    .help = u"Manufacturer Identification Code- References a specific manufacturer, which is usually a company "
            u"name, that is responsible for the manufacture of this Field Device.|fr|Code d'identification du "
            u"fabricant- D?signe le fabricant, en g?n?ral le nom d'une soci?t?, responsable de la fabrication "
            u"de l'instrument.|de|Herstellerkennung- bezeichnet den Hersteller, meist einen Firmennamen, der "
            u"f?r die Herstellung des Feldger?tes verantwortlich ist.|kt|me-ka- sikibetu ko-do - "
            u"konofwi-rudodebaisuwo seizousita me-ka- (tuuzyouha kaisyamei) wo simesimasu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{kManufacturerCode, kMakerName}}},
};

// Reuses the exact entry of manufacturer_id, so the only distributor value given a name is the
// manufacturer's own code. It differs from manufacturer_id in being classed Device rather than
// Hart.
constexpr Variable private_label_distributor{
    .label = u"Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-"_t,
    .help = u"Private Label Distributor- References the company that is responsible for the distribution of this "
            u"Field Device to customers.|fr|Distributeur- D?signe la soci?t? responsable de la distribution de "
            u"l'instrument aux clients.|de|Vertreiber- bezeichnet die Firma, die das Feldger?t an die Kunden "
            u"vertreibt.|kt|dhisutoribyu-ta- - konofwi-rudodebaisuwo okyakusamani hannbaisuru kaisyawo "
            u"simesimasu."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{kManufacturerCode, kMakerName}}},
};

// Also a one-entry enumeration: kDeviceTypeCode from device_codes.h is mapped to a model name
// written in English only, with no |fr|, |de| or |kt| section in that entry.
constexpr Variable device_type{
    .label = u"Model|fr|Type d'instrument|de|Ger?tetyp|kt|moderu"_t,
    .help = u"Model- References the type of Field Device, usually an advertised model number, that is unique to a "
            u"single manufacturer.|fr|Type d'instrument- D?signe le type d'instrument, en g?n?ral une r?f?rence "
            u"commerciale, unique pour un fabricant donn?.|de|Ger?tetyp- bezeichnet den Typ des Feldger?tes, "
            u"meist eine Modellnummer, die bei einem Hersteller eindeutig ist.|kt|moderu - fwi-rudodebaisuno "
            u"taipu (tuuzyouha moderu banngou) wo simesimasu. me-ka-gotoni yuni-kudesu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Enumerated, .size = 1, .entries = {{kDeviceTypeCode, u"|en|Q4T7E Magnetic Flowmeter"_t}}},
};

// A one-byte Unsigned with no min or max, so the only bound is the byte itself, 0 to 255. By
// contrast, response_preambles limits its count to 5 through 20.
constexpr Variable request_preambles{
    .label = u"Num req preams|fr|Nbr pr?amb requis|de|Anz.ben.Einleit.|kt|puriannburusuu"_t,
    .help = u"Number of Request Preambles- Number of Preambles required from the Host request by the Field "
            u"Device.|fr|Nombre de pr?ambules requis- Nombre de pr?ambules que l'instrument exige dans la "
            u"requ?te du ma?tre.|de|Anzahl ben?tigter Einleitungszeichen- Anzahl der Einleitungszeichen, die "
            u"das Feldger?t in der Anfrage des Abfragemediums ben?tigt.|kt|puriannburusuu - hosutono "
            u"youkyuunitaisi fwi-rudodebaisuga taioudekiru puriannburuno kazudesu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1},
};

// Sets a floor of 5 and no ceiling, so accepted values run from 5 to 255; a value of 4 falls below
// the declared range.
constexpr Variable universal_revision{
    .label = u"|en|Universal Revision"_t,
    .help = u"Universal Revision- Revision of the Universal Device Description, that the Field Device conforms "
            u"to.|fr|R?vision universelle- Indice de r?vision de la description universelle d'instrument ? "
            u"laquelle l'instrument est conforme.|de|Universal Revision- Revisionsstand der universellen "
            u"Ger?tebeschreibung, der das Feldger?t entspricht.|kt|yuniba-saru rebizyonn - fwi-rudodebaisuga "
            u"taiousuru yuniba-saru debaisu dhisukuripusyonnno rebizyonndesu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1, .min = 5},
};

// Bounded on both sides, 3 to 253, inside the one-byte span; 254 and 255 lie beyond the declared
// max.
constexpr Variable transmitter_revision{
    .label = u"|en|Field Device Revision"_t,
    .help = u"Field Device Revision- Revision of the Field Device Specific Device Description, that the Field "
            u"Device conforms to.|fr|R?vision d'instrument- Indice de r?vision de la description sp?cifique "
            u"d'instrument ? laquelle l'instrument est conforme.|de|Felger?t Revision- Revisionsstand der "
            u"ger?tespezifischen Ger?tebeschreibung, der das Feldger?t entspricht.|kt|fwi-rudodebaisu "
            u"rebizyonn - fwi-rudodebaisuga taiousuru debaisu koyuuno debaisu dhisukuripusyonnno "
            u"rebizyonndesu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1, .min = 3, .max = 253},
};

// A one-byte Unsigned with no bounds, classed Device like hardware_revision, whereas the universal
// and field device revisions are classed Hart.
constexpr Variable software_revision{
    .label = u"|en|Software Revision"_t,
    .help = u"Field Device Software Revision- This revision corresponds to the software or firmware, that is "
            u"embedded in the Field Device.|fr|R?vision logiciel- Cet indice correspond au logiciel ou au "
            u"micrologiciel embarqu? dans l'instrument.|de|Software Revision- Revisionsstand der im Feldger?t "
            u"eingebetteten Software oder Firmware.|kt|sohutowhea rebizyonn - fwi-rudodebaisuni kumikomareta "
            u"sohutowhea mataha fa-muwheano rebizyonndesu."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1},
};

// Has the same shape as software_revision: one byte, 0 to 255, with no declared limits.
constexpr Variable hardware_revision{
    .label = u"|en|Hardware Revision"_t,
    .help = u"Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device.|fr|"
            u"Indice mat?riel- Indice de r?vision du module ?lectronique de l'instrument.|de|Hardware Revision- "
            u"Revisionsstand der Elektronikbauteile des Feldger?tes.|kt|ha-dowhea rebizyonn - "
            u"fwi-rudodebaisuno erekutoronikusu ha-dowheano rebizyonndesu."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1},
};

// Three bytes wide, so values run from 0 to 16777215 (2^24 - 1), with no min or max declared. It
// is handled as Read, in line with its help text saying the host user cannot modify it.
constexpr Variable device_id{
    .label = u"|en|Device ID"_t,
    .help = u"Field Device Identification- Uniquely identifies the Field Device when combined with the "
            u"Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by the "
            u"Host user.|fr|Code d'identification d'instrument- Associ? au code d'identification du fabricant "
            u"et au type d'instrument, identifie de fa?on unique l'instrument. Cette variable ne peut donc pas "
            u"?tre modifi?e par l'utilisateur.|de|Ger?tebezeichnung- eindeutige Identifizierung des "
            u"Feldger?tes in Kombination mit dem Herstellernamen und Ger?tetyp. Daher vom Anwender des "
            u"Abfragemediums nicht ver?nderbar.|kt|debaisu .b.ID .e.- fwi-rudodebaisunosikibetuniha "
            u"me-ka-meisyou oyobi debaisu taipuno kumiawasede okonaimasu. koreha yu-za-de "
            u"hennkousurukotohadekimasenn."_t,
    .classes = {Device},
    .handling = Read,
    .type = {.code = Unsigned, .size = 3},
};

// Limited to 5 through 20 within one byte, so 4 or 21 fall outside the declared range.
// request_preambles has no such limits.
constexpr Variable response_preambles{
    .label = u"Num resp preams|fr|Nbre pr?amb req|de|Anz.Antw.Einl.|kt|puriannburusuu"_t,
    .help = u"Number of Response Preambles- Number of Preambles to be sent in the response message from the "
            u"Field Device to the Host.|fr|Nombre de pr?ambules de r?ponse- Nombre de pr?ambules envoy?s par "
            u"l'instrument au ma?tre dans le message de r?ponse.|de|Anzahl Antwort-Einleitungszeichen- Anzahl "
            u"der Einleitungszeichen, die das Feldger?t in der Antwort an das Abfragemedium sendet.|kt|"
            u"puriannburusuu - hosutono youkyuunitaisi fwi-rudodebaisuga taioudekiru puriannburuno kazudesu."_t,
    .classes = {Hart},
    .handling = Read,
    .type = {.code = Unsigned, .size = 1, .min = 5, .max = 20},
};

// The only variable in this file without a .handling member; all the others set Read. Its max of
// 16777215 equals the largest three-byte unsigned value, so it adds no bound beyond the size. The
// edit format string is 8u, and 16777215 has eight decimal digits.
constexpr Variable final_assembly_number{
    .label = u"|en|Final Assembly Number"_t,
    .help = u"Final Assembly Number- Number that is used for identification purposes, and is associated with the "
            u"overall Field Device.|fr|Num?ro d'assemblage final- Num?ro servant ? l'identification, associ? ? "
            u"l'ensemble de l'instrument.|de|Endmontagenummer- Nummer zur Identifizierung, die dem gesamten "
            u"Feldger?t zugeordnet ist.|kt|saisyuu kumitate banngou - fwi-rudodebaisu zentaini kannrennsuru "
            u"sikibetuyouno banngoudesu."_t,
    .classes = {Device},
    .type = {.code = Unsigned, .size = 3, .max = 16777215, .editFormat = u"8u"_t},
};

}  // namespace dd::var::rows

// Passes all eleven identity variables to DD_VARIABLE_ROW in the order they are defined above.
DD_VARIABLE_ROW(manufacturer_id)
DD_VARIABLE_ROW(private_label_distributor)
DD_VARIABLE_ROW(device_type)
DD_VARIABLE_ROW(request_preambles)
DD_VARIABLE_ROW(universal_revision)
DD_VARIABLE_ROW(transmitter_revision)
DD_VARIABLE_ROW(software_revision)
DD_VARIABLE_ROW(hardware_revision)
DD_VARIABLE_ROW(device_id)
DD_VARIABLE_ROW(response_preambles)
DD_VARIABLE_ROW(final_assembly_number)
