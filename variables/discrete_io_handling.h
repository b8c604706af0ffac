// The handling of channel 1's discrete I/O options: Read always, Write as well while the channel's
// direction (dio_ctrl_1, read once after both flags are cleared) is the option's own.
#pragma once

#include "package/resolve.h"
#include "variables/frame.h"

namespace dd::var {

inline void writableWhileChannel1Is(Frame& f, int direction) {
    f.resetHandling();
    const bool writable = equals(f.valueOf(u"dio_ctrl_1"_t).raw(), direction);
    f.setHandling(DDHandling_Read);
    if (writable) f.setHandling(DDHandling_Write);
}

// Direction 1 is Input, 2 Output.
inline void writableWhileInput(Frame& f) { writableWhileChannel1Is(f, 1); }
inline void writableWhileOutput(Frame& f) { writableWhileChannel1Is(f, 2); }

}  // namespace dd::var
