// Texts shared by the meter verification methods.
#pragma once

#include "package/text.h"

namespace dd::method::verification {

inline constexpr Text kYesNo = u"|en|Yes;No"_t;

}  // namespace dd::method::verification
