// Identifiers of the device package: its type library, its two classes and their default interfaces.
// Fixed for all builds; hosts find the classes by these ids.
#pragma once

#include "platform/com.h"

inline constexpr GUID LIBID_KDXQVLHR500K90302 = makeGuid("80b47fa9-0d5f-4e9f-8948-0572becfdcf2");
inline constexpr CLSID CLSID_KernelInformation = makeGuid("5b4461b4-ae82-480b-b853-31881d04c6ab");
inline constexpr CLSID CLSID_DDDataModel = makeGuid("8135f496-0688-4927-8452-d6a64ad902cf");
inline constexpr IID IID__KernelInformation = makeGuid("a22de80a-822a-49bc-8313-3ffdfa14e728");
inline constexpr IID IID__DDDataModel = makeGuid("1051f56a-f970-4496-b03a-557e612a41dc");
