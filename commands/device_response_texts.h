// Response-code texts of the device commands 147 to 237, one constant per text. The texts these
// commands share with the universal and common-practice commands come from response_texts.h:
//
//   0 Success                   kNoSpecificError
//   2 DataEntryError            kInvalidSelection
//   3 DataEntryError            kValueWasTooHigh
//   4 DataEntryError            kValueWasTooLow
//   5 MiscError/DataEntryError  kTooFewDataBytesReceived (the type is the command's)
//   6 MiscError                 kTransmitterSpecificError
//   7 ModeError                 kInWriteProtectMode
//  10 ModeError                 kInvalidConfigurationForSpecialCalibration
//  16 ModeError                 kAccessRestricted
//  17 ModeError                 kFeatureNotAvailable
//  31 ModeError                 kFeatureNotAvailable
//  65 DataEntryError            kElectrodeCoatingLevel1AboveLevel2
// 112 DataEntryWarning          kElectrodeCoatingLevelAboveEmptyPipeTriggerLevel
#pragma once

#include "commands/response_texts.h"
#include "package/text.h"

namespace dd::cmd {

// Invalid configuration for special calibration (10 ModeError)
inline constexpr Text kInvalidConfigurationForSpecialCalibration = u"|en|Invalid configuration for special calibration"_t;
// Feature not available (17 and 31 ModeError)
inline constexpr Text kFeatureNotAvailable = u"|en|Feature not available"_t;
// Electrode Coating Level 1 > Electrode Coating Level 2 (65 DataEntryError)
inline constexpr Text kElectrodeCoatingLevel1AboveLevel2 = u"|en|Electrode Coating Level 1 > Electrode Coating Level 2"_t;
// Electrode Coating Level above Empty Pipe Trigger Level (112 DataEntryWarning)
inline constexpr Text kElectrodeCoatingLevelAboveEmptyPipeTriggerLevel = u"|en|Electrode Coating Level above Empty Pipe Trigger Level"_t;

}  // namespace dd::cmd
