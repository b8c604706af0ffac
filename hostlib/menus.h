// Host classes of the menu model: DDMenu, DDMenuItemList and DDMenuItem.
// Every interface member is one host call; the C++ accessors are for tests and tools and make none.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/menus.h"
#include "hostlib/item_base.h"

namespace hostlib {

// Registers DDMenu, DDMenuItemList and DDMenuItem with the platform's class registry.
void registerMenuClasses();

class DDMenu final : public ItemBase<DDMenu, IDDMenu, DDItemKind_Menu> {
public:
    static constexpr const char* className = "DDMenu";

    HRESULT get_Items(IDDMenuItemList** result) override;
    HRESULT putref_Items(IDDMenuItemList* Items) override;
    HRESULT put_Label(BSTR Label) override;

    IDDMenuItemList* items() const { return items_.get(); }  // null until a list is set
    const std::optional<Bstr>& label() const { return label_; }

private:
    ComPtr<IDDMenuItemList> items_;
    std::optional<Bstr> label_;
};

// (0, 0) appends, (1, 0) inserts in front of the first entry; other positions are refused.
class DDMenuItemList final : public HostObject<DDMenuItemList, IDDMenuItemList> {
public:
    static constexpr const char* className = "DDMenuItemList";

    HRESULT Add(IDDMenuItem** Item, LONG* Before, LONG* After) override;

    const std::vector<ComPtr<IDDMenuItem>>& entries() const { return items_; }

private:
    std::vector<ComPtr<IDDMenuItem>> items_;
};

class DDMenuItem final : public HostObject<DDMenuItem, IDDMenuItem> {
public:
    static constexpr const char* className = "DDMenuItem";
    static constexpr LONG qualifierCount = 2;  // DDMenuItemQualifier

    HRESULT putref_Reference(IDDItemReference* Reference) override;
    HRESULT put_Qualifier(LONG* Index, VARIANT_BOOL Value) override;

    IDDItemReference* reference() const { return reference_.get(); }
    // A qualifier as last set, or nothing when it was never set.
    std::optional<bool> qualifier(DDMenuItemQualifier q) const {
        return q >= 0 && q < qualifierCount ? qualifiers_[static_cast<std::size_t>(q)] : std::nullopt;
    }

private:
    ComPtr<IDDItemReference> reference_;
    std::array<std::optional<bool>, qualifierCount> qualifiers_;
};

}  // namespace hostlib
