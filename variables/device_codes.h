// The device's own HART identity codes, used wherever the description names them.
#pragma once

#include "package/text.h"

namespace dd {

// HART manufacturer identification code of the maker (its row in company_identification_code
// carries the maker's name).
inline constexpr LONG kManufacturerCode = 0x4B;
// HART device type code of this transmitter (one byte, the maker's own numbering).
inline constexpr LONG kDeviceTypeCode = 0x2C;
// The maker's name as its enumeration entries carry it (English, then romanised Japanese).
inline constexpr Text kMakerName = u"Talvernik|kt|taruberuniku"_t;

}  // namespace dd
