// Texts that several standard service methods show.
#pragma once

#include "package/text.h"

namespace dd::method::service {


// The self test's and the device reset's notice before they start.
inline constexpr Text kLoopNotice =
    u"WARN-Loop should be removed from automatic control|fr|ATTENTION- Sortir la boucle du mode automatique"
    u"|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo "
    u"kaizyositekudasai"_t;

}  // namespace dd::method::service
