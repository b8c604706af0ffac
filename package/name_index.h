// A kind's item list as a compile-time table: the entries in list order and a sorted index over their
// names, so that a lookup finds the same (first and only) equal name as a walk of the list would, in
// logarithmic time. Names are compared code unit for code unit; letter case counts.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/com.h"

namespace dd {

// The index's order: shorter names first, then code unit by code unit. Most probes are settled by
// the length alone, so every name costs about the same to find.
constexpr bool before(std::u16string_view a, std::u16string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a.compare(b) < 0;
}

template <class Proc>
struct ItemEntry {
    std::u16string_view name;
    Proc proc;
};

template <class Proc, std::size_t N>
class NameIndex {
public:
    consteval explicit NameIndex(const std::array<ItemEntry<Proc>, N>& entries) : entries_(entries), sorted_{} {
        for (std::size_t i = 0; i < N; ++i) sorted_[i] = static_cast<std::uint16_t>(i);
        std::sort(sorted_.begin(), sorted_.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return before(entries_[a].name, entries_[b].name); });
        for (std::size_t i = 1; i < N; ++i)
            if (entries_[sorted_[i - 1]].name == entries_[sorted_[i]].name) throw "duplicate item name";
    }

    // The entry whose name equals `name` exactly, or nullptr (also for a null or empty name).
    const ItemEntry<Proc>* find(std::u16string_view name) const {
        if (name.empty()) return nullptr;
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                                   [&](std::uint16_t i, std::u16string_view n) { return before(entries_[i].name, n); });
        if (it == sorted_.end() || entries_[*it].name != name) return nullptr;
        return &entries_[*it];
    }

    const std::array<ItemEntry<Proc>, N>& entries() const { return entries_; }
    static constexpr std::size_t size() { return N; }

private:
    std::array<ItemEntry<Proc>, N> entries_;
    std::array<std::uint16_t, N> sorted_;
};

// Takes the braced list as a plain array: std::array's deduction guide folds over every element, deeper
// than some compilers allow for a list of hundreds of items.
template <class Proc, std::size_t N>
consteval auto makeIndex(const ItemEntry<Proc> (&entries)[N]) {
    return NameIndex<Proc, N>(std::to_array(entries));
}

}  // namespace dd
