// Checking a variable's texts letter for letter: its label, its help (or none) and the description and
// help of every entry, as the host holds them after the computation.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tests/variables/fixture.h"

namespace ddtest {

// One entry as the host holds it after the computation: value or mask, description and help.
struct Entry {
    LONG value;
    std::u16string description, help;
    bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << e.value << " \"" << toUtf8(e.description) << "\" \"" << toUtf8(e.help) << "\"";
}

struct Texts {
    const char* name;
    const char16_t* label;
    std::optional<std::u16string> help;  // nullopt: the help is not written
    std::vector<Entry> entries;          // in the order added
};

// The entries of a computed variable, enumeration or bit entries, in the order added.
inline std::vector<Entry> entriesOf(const hostlib::DDVariableType& type) {
    std::vector<Entry> entries;
    for (const auto& e : type.enumEntries()) {
        const auto* entry = hostlib::hostCast<hostlib::DDEnumValue>(e.entry.get());
        entries.push_back({e.value, entry->description(), entry->help()});
    }
    for (const auto& e : type.bitEntries()) {
        const auto* entry = hostlib::hostCast<hostlib::DDBitEnumValue>(e.entry.get());
        entries.push_back({e.value, entry->description(), entry->help()});
    }
    return entries;
}

class TextsFixture : public PackageFixture {
protected:
    // Computes each variable and compares its texts with the row.
    void expectTexts(std::span<const Texts> rows) {
        for (const auto& c : rows) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(host().compute(c.name, DDItemKind_Variable), S_OK);
            const auto* v = variable(c.name);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->label(), std::u16string(c.label));
            EXPECT_EQ(v->help(), c.help);
            const auto* type = typeOf(c.name);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(entriesOf(*type), c.entries);
        }
    }
};

}  // namespace ddtest
