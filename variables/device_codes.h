// The device's own HART identity codes, used wherever the description names them.
#pragma once

#include "platform/com.h"

namespace dd {

// HART manufacturer identification code of the maker (its row in company_identification_code
// carries the maker's name).
inline constexpr LONG kManufacturerCode = 0x4B;
// HART device type code of this transmitter (one byte, the maker's own numbering).
inline constexpr LONG kDeviceTypeCode = 0x2C;

}  // namespace dd
