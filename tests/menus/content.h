// A menu as the host holds it after a computation, written like its description: "label ...", then one
// line per entry ("menu X", "method Y", "variable Z [DisplayValue, ReadOnly]"; a qualifier set false
// shows "=0").
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "hostlib/menus.h"
#include "tests/support/package_fixture.h"

namespace ddtest {

class MenuFixture : public PackageFixture {
protected:
    hostlib::DDMenu* menu(std::string_view name) { return host().item<hostlib::DDMenu>(name); }

    // Returns "no entry" when e is not the host's menu item and "no reference" when its reference
    // yields no identity; otherwise the kind number picks a word from kinds, and anything outside
    // 0 to 4 shows as "kind?".
    static std::string describe(IDDMenuItem* e) {
        auto* item = hostlib::hostCast<hostlib::DDMenuItem>(e);
        if (!item) return "no entry";
        std::u16string target;
        LONG kind = -1;
        if (!hostlib::referenceIdentity(item->reference(), target, kind)) return "no reference";
        static const char* const kinds[] = {"variable", "command", "menu", "edit display", "method"};
        std::string line = (kind >= 0 && kind <= 4 ? kinds[kind] : "kind?") + std::string(" ") + toUtf8(target);
        std::string qualifiers;
        // Only qualifiers the item holds a value for are listed, in this fixed order; with
        // DisplayValue true and ReadOnly false the line ends " [DisplayValue, ReadOnly=0]".
        for (auto [q, qname] : {std::pair{DDMenuItemQualifier_DisplayValue, "DisplayValue"},
                                std::pair{DDMenuItemQualifier_ReadOnly, "ReadOnly"}}) {
            if (auto set = item->qualifier(q))
                qualifiers += (qualifiers.empty() ? "" : ", ") + std::string(qname) + (*set ? "" : "=0");
        }
        return qualifiers.empty() ? line : line + " [" + qualifiers + "]";
    }

    static Lines entriesOf(IDDMenuItemList* list) {
        Lines out;
        // A null list gives no lines rather than failing.
        if (!list) return out;
        for (const auto& e : hostlib::hostCast<hostlib::DDMenuItemList>(list)->entries()) out.push_back(describe(e.get()));
        return out;
    }

    Lines content(std::string_view name) {
        // A failed compute is reported, but the menu is still read, so the lines show whatever the
        // object holds afterwards.
        EXPECT_EQ(host().compute(name, DDItemKind_Menu), S_OK) << name;
        auto* m = menu(name);
        if (!m) return {"no menu " + std::string(name)};
        Lines out;
        // The label line is left out when no label has been set.
        if (m->label()) out.push_back("label " + m->label()->utf8());
        const Lines entries = entriesOf(m->items());
        out.insert(out.end(), entries.begin(), entries.end());
        return out;
    }
};

}  // namespace ddtest
