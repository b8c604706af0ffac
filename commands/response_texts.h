// Response-code texts of the universal, common-practice and first device commands, one constant per
// text, keyed by its English segment. Handed to the host exactly as stored.
#pragma once

#include "package/text.h"

namespace dd::cmd {

// No specific error (0 Success; every command)
inline constexpr Text kNoSpecificError = u"No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"_t;
// Invalid poll address selection (2 DataEntryError)
inline constexpr Text kInvalidPollAddressSelection = u"Invalid poll address selection"_t;
// Invalid selection (2 DataEntryError)
inline constexpr Text kInvalidSelection = u"Invalid selection|fr|Mauvaise s?lection|de|Ung?ltige Wahl|kt|mukouna senntakudesu"_t;
// Value was too high (3 DataEntryError)
inline constexpr Text kValueWasTooHigh = u"Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"_t;
// Value was too low (4 DataEntryError)
inline constexpr Text kValueWasTooLow = u"Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"_t;
// Too few data bytes received (5 DataEntryError in the commands below 128; 5 MiscError in commands 129 to 146)
inline constexpr Text kTooFewDataBytesReceived = u"Too few data bytes received|fr|Trop peu d'octets re?us|de|Zu wenig Datenbytes empfang|kt|tadasiku tuusinnsaremasenndesita"_t;
// Field device specific error (6 MiscError; commands below 128)
inline constexpr Text kFieldDeviceSpecificError = u"Field device specific error|fr|Erreur sp?cifique instrument|de|Feldger?te-spez.Fehler|kt|fwi-rudodebaisu era-"_t;
// Transmitter specific error (6 MiscError; commands 128 to 146)
inline constexpr Text kTransmitterSpecificError = u"|en|Transmitter specific error"_t;
// In write protect mode (7 ModeError; 7 MiscError in command 136)
inline constexpr Text kInWriteProtectMode = u"In write protect mode|fr|En mode protection d'?criture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"_t;
// Set to nearest possible value (8 DataEntryWarning)
inline constexpr Text kSetToNearestPossibleValue = u"Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf n?chstm?gl.Wert gesetzt|kt|tikai ataini seltutosimasu"_t;
// Update fail (8 MiscWarning)
inline constexpr Text kUpdateFail = u"Update fail|fr|La mise ? jour a ?chou?|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"_t;
// Update In progress (8 MiscWarning)
inline constexpr Text kUpdateInProgress = u"Update In progress|fr|Mise ? jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"_t;
// Applied process too high (9 ProcessError)
inline constexpr Text kAppliedProcessTooHigh = u"Applied process too high|fr|Entr?e appliqu?e trop haute|de|Anwendungsproze? zu hoch|kt|nyuuryokutiga takasugimasu"_t;
// Invalid date code detected (9 DataEntryError)
inline constexpr Text kInvalidDateCodeDetected = u"Invalid date code detected"_t;
// Lower range value too high (9 DataEntryError)
inline constexpr Text kLowerRangeValueTooHigh = u"Lower range value too high|fr|Val basse ?ch trop haute|de|Me?anfang zu hoch|kt|.b.Lower .e.rennzino ataiga takasugimasu"_t;
// Not in fixed current mode (9 ModeError)
inline constexpr Text kNotInFixedCurrentMode = u"Not in fixed current mode|fr|Pas en mode courant constant|de|Stromausg.ni.auf Festwert|kt|kotei dennryuumo-doni naltuteimasenn"_t;
// Applied process too low (10 ProcessError)
inline constexpr Text kAppliedProcessTooLow = u"Applied process too low|fr|Entr?e appliqu?e trop basse|de|Anwendungsproze? z.tief|kt|nyuuryokutiga hikusugimasu"_t;
// Lower range value too low (10 DataEntryError)
inline constexpr Text kLowerRangeValueTooLow = u"Lower range value too low|fr|Val basse ?ch trop basse|de|Me?anfang zu niedrig|kt|.b.Lower .e.rennzino ataiga hikusugimasu"_t;
// In multidrop mode (11 ModeError)
inline constexpr Text kInMultidropMode = u"In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"_t;
// Upper range value too high (11 DataEntryError)
inline constexpr Text kUpperRangeValueTooHigh = u"Upper range value too high|fr|Valeur haute ?ch trop haute|de|Me?ende zu hoch|kt|.b.Upper .e.rennzino ataiga takasugimasu"_t;
// Invalid mode selection (12 ModeError)
inline constexpr Text kInvalidModeSelection = u"Invalid mode selection"_t;
// Upper range value too low (12 DataEntryError)
inline constexpr Text kUpperRangeValueTooLow = u"Upper range value too low|fr|Valeur haute ?ch trop basse|de|Me?ende zu niedrig|kt|.b.Upper .e.rennzino ataiga hikusugimasu"_t;
// Lower range value and upper range value out of limits (13 DataEntryError)
inline constexpr Text kLowerRangeValueAndUpperRangeValueOutOfLimits = u"Lower range value and upper range value out of limits|fr|Valeurs haute et basse ?ch hors limites|de|Me?anfang und -ende au?erhalb Me?grenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga rimiltutowo koeteimasu"_t;
// Span too small (14 DataEntryWarning)
inline constexpr Text kSpanTooSmall = u"Span too small|fr|Etendue de mesure r?gl?e trop petite|de|Me?sp.zu klein|kt|supannwo hirogetekudasai"_t;
// Access restricted (16 ModeError)
inline constexpr Text kAccessRestricted = u"Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"_t;
// Busy (32 ModeError)
inline constexpr Text kBusy = u"Busy"_t;

}  // namespace dd::cmd
