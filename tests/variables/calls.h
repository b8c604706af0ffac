// Expected host calls of the variable frame on DDVariable#1 and its type DDVariableType#1, written the
// way a trace shows them.
#pragma once

#include <initializer_list>
#include <string>

#include "tests/support/package_fixture.h"

namespace ddtest::calls {

inline std::string n(long v) { return std::to_string(v); }
inline std::string q(const std::string& s) { return "\"" + s + "\""; }

inline const std::string V = "DDVariable#1";

// The class flags cleared in index order, then each flag of `set` set on a fresh read of the class set.
inline Lines classes(std::initializer_list<int> set) {
    Lines l{V + ".get_ClassSet() -> DDClassSet#1"};
    for (int flag = 0; flag <= 12; ++flag) l.push_back("DDClassSet#1.put_Flag(I4:" + n(flag) + ", BOOL:0)");
    for (int c : set)
        l = l + Lines{V + ".get_ClassSet() -> DDClassSet#1", "DDClassSet#1.put_Flag(I4:" + n(c) + ", BOOL:-1)"};
    return l;
}

enum { Read = 1, Write = 2 };
// Both handling flags cleared, then Read and Write as given.
inline Lines handling(int access) {
    Lines l{V + ".put_Handling(I4:0, BOOL:0)", V + ".put_Handling(I4:1, BOOL:0)"};
    if (access & Read) l.push_back(V + ".put_Handling(I4:1, BOOL:-1)");
    if (access & Write) l.push_back(V + ".put_Handling(I4:0, BOOL:-1)");
    return l;
}

// One step on the variable's type, read afresh.
inline Lines onType(const std::string& call) {
    return {V + ".get_Type() -> DDVariableType#1", "DDVariableType#1." + call};
}
inline Lines typeCodeAndSize(int code, int size) {
    return onType("put_TypeCode(I4:" + n(code) + ")") + onType("put_Size(I2:" + n(size) + ")");
}
inline Lines arithmeticDefaults() {
    return onType("put_ScalingFactor(I2:1)") + onType(R"(put_DisplayFormat("%G"))") +
           onType(R"(put_EditFormat("%G"))") + onType("put_ArithmeticFlag(BOOL:0)");
}

// Entry i of the variable's own text, added with its value.
inline Lines ownEntry(int i, long value, const std::string& description) {
    const std::string e = "DDEnumValue#" + n(i);
    return Lines{"new " + e, e + ".put_Value(I4:" + n(value) + ")", e + ".put_Description(" + q(description) + ")",
                 e + R"(.put_Help(""))"} +
           onType("AddEnumValue(I4:" + n(value) + ", " + e + ")");
}

}  // namespace ddtest::calls
