// The package fixture shared by the item tests, and registering a stand-in object in a lone host.
#pragma once

#include <string>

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

}  // namespace ddtest
