// The package fixture shared by the item tests, and registering a stand-in object in a lone host.
#pragma once

#include <string>
#include <vector>

#include "hostlib/host.h"
#include "tests/support/package_fixture.h"

namespace ddtest {

// Registers a host object of class T in a host's catalogue under a name and a reference kind, which
// need not be T's own kind.
template <class T>
ComPtr<T> registerIn(hostlib::Host& host, const std::u16string& name, LONG kind) {
    auto object = hostlib::makeHostObject<T>();
    auto reference = hostlib::makeHostObject<hostlib::DDItemReference>();
    reference->set(name, kind);
    IDDItemReference* ref = reference.get();
    EXPECT_EQ(object->putref_Reference(&ref), S_OK);
    ComPtr<IDispatch> itemObject;
    EXPECT_EQ(object->get_Item(&itemObject), S_OK);
    ComPtr<IDDItem> item;
    EXPECT_EQ(itemObject.as(item), S_OK);
    IDDItem* added = item.get();
    EXPECT_EQ(host.catalog()->Add(&added), S_OK);
    return object;
}

// The values (or masks) of a type's enumeration and bit entries, in the order added.
inline std::vector<LONG> entryValues(const hostlib::DDVariableType* type) {
    std::vector<LONG> values;
    if (!type) return values;
    for (const auto& e : type->enumEntries()) values.push_back(e.value);
    for (const auto& e : type->bitEntries()) values.push_back(e.value);
    return values;
}

// The first `count` lines of a trace, the last one failing with E_FAIL: a failed call hands back nothing,
// and a failed creation makes no instance.
inline Lines failingAt(Lines lines, std::size_t count) {
    lines.resize(count);
    if (const auto result = lines.back().find(" -> "); result != std::string::npos) lines.back().resize(result);
    if (lines.back().starts_with("new ")) lines.back().resize(lines.back().find('#'));
    lines.back() += " !! E_FAIL";
    return lines;
}

}  // namespace ddtest
