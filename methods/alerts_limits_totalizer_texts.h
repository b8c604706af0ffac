// Texts shared by the limit wizards and the totalizer control method.
#pragma once

#include "package/text.h"

namespace dd::method {

// Shown at the end of a method that warned about the loop.
inline constexpr Text kLoopReturnNotice = u"|en|Return loop to automatic control."_t;

}  // namespace dd::method
