// The package fixture with what the relation tests share: the items that expressions walk computed
// beforehand (so that a trace holds the computed item's own calls only), collections seeded with chosen
// members, and readers of the lists that a computation leaves.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/package_fixture.h"

namespace ddtest {

// Name and kind of a reference object ("" / -1 for none).
inline std::string nameOf(IDDItemReference* reference) {
    auto* r = hostlib::hostCast<hostlib::DDItemReference>(reference);
    return r ? toUtf8(r->name()) : "";
}
inline LONG kindOf(IDDItemReference* reference) {
    auto* r = hostlib::hostCast<hostlib::DDItemReference>(reference);
    return r ? r->kind() : -1;
}

inline std::vector<std::string> namesOf(IDDVariableReferenceList* list) {
    std::vector<std::string> out;
    if (auto* l = hostlib::hostCast<hostlib::DDVariableReferenceList>(list))
        for (const auto& r : l->entries()) out.push_back(nameOf(r.get()));
    return out;
}

class RelationsFixture : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        if (HasFatalFailure()) return;
        // The arrays and collections, and the variables at the ends of the expressions.
        for (auto* item : host().items(DDItemKind_ItemArray)) ASSERT_EQ(host().compute(*item), S_OK);
        for (auto* item : host().items(DDItemKind_Collection)) ASSERT_EQ(host().compute(*item), S_OK);
        compute({"flow_units", "upperRange_value", "lowerRange_value"});
        host().errorLog()->clear();
    }

    std::vector<std::string> reports() {
        auto m = host().errorMessages();
        host().errorLog()->clear();
        return m;
    }

    hostlib::DDUnitRelation* unitRelation(std::string_view name) { return host().item<hostlib::DDUnitRelation>(name); }
    hostlib::DDRefreshRelation* refreshRelation(std::string_view name) {
        return host().item<hostlib::DDRefreshRelation>(name);
    }
    hostlib::DDWriteAsOneRelation* writeAsOne(std::string_view name) {
        return host().item<hostlib::DDWriteAsOneRelation>(name);
    }
    hostlib::DDCollection* collection(std::string_view name) { return host().item<hostlib::DDCollection>(name); }
    hostlib::DDItemArray* itemArray(std::string_view name) { return host().item<hostlib::DDItemArray>(name); }

    // The variables of a write-as-one relation, in list order.
    std::vector<std::string> itemsOf(std::string_view name) {
        std::vector<std::string> out;
        if (auto* l = hostlib::hostCast<hostlib::DDWriteAsOneItemList>(writeAsOne(name)->items()))
            for (const auto& e : l->entries())
                out.push_back(nameOf(hostlib::hostCast<hostlib::DDWriteAsOneItem>(e.get())->reference()));
        return out;
    }

    // Members of a collection as (name, target name or "" for none, description, help).
    using MemberView = std::tuple<std::string, std::string, std::string, std::string>;
    std::vector<MemberView> membersOf(std::string_view name) {
        std::vector<MemberView> out;
        if (auto* l = hostlib::hostCast<hostlib::DDMemberList>(collection(name)->members()))
            for (const auto& e : l->entries()) {
                auto* m = hostlib::hostCast<hostlib::DDMember>(e.get());
                out.emplace_back(toUtf8(m->name()), nameOf(m->reference()), toUtf8(m->description()),
                                 toUtf8(m->help()));
            }
        return out;
    }

    // Computes with the first host call whose trace line starts with `line` failing with `code`; returns
    // the result. The line is found in a traced computation of the same item beforehand.
    HRESULT computeFailingAt(std::string_view name, DDItemKind kind, const std::string& line, HRESULT code) {
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        const Lines lines = trace(name, kind);
        std::size_t n = 0;
        while (n < lines.size() && !lines[n].starts_with(line)) ++n;
        EXPECT_LT(n, lines.size()) << "no call " << line;
        host().errorLog()->clear();
        in.resetCalls();
        in.failAt(n + 1, code);
        const HRESULT hr = host().compute(name, kind);
        in.clearFaults();
        in.resetCalls();
        return hr;
    }
};

}  // namespace ddtest
