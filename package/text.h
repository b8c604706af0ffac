// Texts of the description: BSTR literals in static storage, so the package hands them to the host
// without allocating. `u"|en|Tag"_t` is a `Text`; a null Text means "not given".
#pragma once

#include "platform/com.h"

namespace dd {

using Text = const OLECHAR*;

inline namespace literals {
template <StaticBstr S>
consteval Text operator""_t() {
    return S.text;
}
}  // namespace literals

// An [in] string argument: the host never writes through it.
inline BSTR arg(Text t) { return const_cast<BSTR>(t); }

}  // namespace dd
