// A stand-in host with the built package loaded and every item registered, and helpers to compute
// items with the host-call trace recorded, to seed values, code tables and item arrays, and to check
// that every host object is released at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "hostlib/host.h"
#include "hostlib/instruments.h"
#include "hostlib/relations.h"
#include "hostlib/variables.h"

namespace ddtest {

using Lines = std::vector<std::string>;

// Two call sequences, one after the other.
inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Renumbers objects per class by first appearance, so that a trace reads the same whatever was
// created before it: the first DDVariable seen is DDVariable#1, the next new one DDVariable#2, ...
inline Lines renumber(const Lines& lines) {
    static const std::regex object(R"(([A-Za-z_][A-Za-z0-9_]*)#(\d+))");
    std::map<std::string, std::map<std::string, int>> seen;
    Lines out;
    for (const auto& line : lines) {
        std::string result;
        auto begin = std::sregex_iterator(line.begin(), line.end(), object);
        std::size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            result += line.substr(last, m.position() - last);
            auto& numbers = seen[m[1]];
            auto found = numbers.find(m[2]);
            if (found == numbers.end()) found = numbers.emplace(m[2], static_cast<int>(numbers.size()) + 1).first;
            result += m[1].str() + "#" + std::to_string(found->second);
            last = m.position() + m.length();
        }
        result += line.substr(last);
        out.push_back(std::move(result));
    }
    return out;
}

// Every kind in an order that computes what other items read first (arrays and collections).
inline constexpr DDItemKind kComputeOrder[] = {
    DDItemKind_ItemArray,    DDItemKind_Collection,         DDItemKind_Variable,
    DDItemKind_Command,      DDItemKind_Menu,               DDItemKind_Method,
    DDItemKind_UnitRelation, DDItemKind_WriteAsOneRelation, DDItemKind_RefreshRelation,
};

// A collection member as a test seeds it: its name and the item it refers to.
struct SeededMember {
    std::u16string name, target;
    LONG kind;
};

class PackageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hostlib::Instruments::get().reset();
        host_ = std::make_unique<hostlib::Host>();
        ASSERT_EQ(host_->loadPackage(DD_PACKAGE_PATH), S_OK);
        ASSERT_EQ(host_->registerAll(), S_OK);
        hostlib::Instruments::get().resetCalls();
    }

    void TearDown() override {
        hostlib::Instruments::get().reset();
        host_.reset();
        EXPECT_EQ(hostlib::Instruments::get().liveTotal(), 0) << "host objects still alive after the test";
    }

    hostlib::Host& host() { return *host_; }

    hostlib::DDVariable* variable(std::string_view name) {
        auto* v = host_->item<hostlib::DDVariable>(name);
        EXPECT_NE(v, nullptr) << "no variable " << name;
        return v;
    }
    hostlib::DDVariableType* typeOf(std::string_view name) {
        auto* v = variable(name);
        return v ? hostlib::hostCast<hostlib::DDVariableType>(v->type()) : nullptr;
    }

    // Computes an item through the package with the trace on; returns its host calls, renumbered.
    Lines trace(std::string_view name, DDItemKind kind = DDItemKind_Variable, HRESULT* result = nullptr) {
        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        in.setTracing(true);
        const HRESULT hr = host_->compute(name, kind);
        in.setTracing(false);
        if (result)
            *result = hr;
        else
            EXPECT_EQ(hr, S_OK) << hresultName(hr) << " computing " << name;
        Lines lines = renumber(in.trace());
        in.clearTrace();
        return lines;
    }

    // Computes items untraced, so that later resolutions find them computed.
    void compute(std::initializer_list<std::string_view> names, DDItemKind kind = DDItemKind_Variable) {
        for (auto name : names) ASSERT_EQ(host_->compute(name, kind), S_OK) << name;
        hostlib::Instruments::get().resetCalls();
    }

    // Seeds a code table with entries (value, description) and marks it computed.
    void seedTable(std::string_view name, const std::vector<std::pair<LONG, std::u16string>>& entries) {
        auto* v = variable(name);
        ASSERT_NE(v, nullptr);
        auto* type = hostlib::hostCast<hostlib::DDVariableType>(v->type());
        ASSERT_NE(type, nullptr);
        type->setTypeCode(DDVariableTypeCode_Enumerated);
        for (const auto& [value, text] : entries) {
            auto entry = hostlib::makeHostObject<hostlib::DDEnumValue>();
            entry->set(value, text);
            type->addEnumEntry(value, entry.get());
        }
        v->setComputeState(hostlib::ItemCore::ComputeState::Done);
        hostlib::Instruments::get().resetCalls();
    }

    // Seeds an item array with elements of these indexes and marks it computed.
    void seedArray(std::string_view name, const std::vector<SHORT>& indexes) {
        auto* array = host_->item<hostlib::DDItemArray>(name);
        ASSERT_NE(array, nullptr);
        auto list = hostlib::makeHostObject<hostlib::DDElementList>();
        for (SHORT index : indexes) {
            auto element = hostlib::makeHostObject<hostlib::DDElement>();
            element->put_Index(index);
            IDDElement* e = element.get();
            LONG none = 0;
            list->Add(&e, &none, &none);
        }
        array->putref_Elements(list.get());
        array->setComputeState(hostlib::ItemCore::ComputeState::Done);
        hostlib::Instruments::get().resetCalls();
    }

    // Gives a collection exactly these members (host side, untraced) and marks it computed.
    void seedCollection(std::string_view name, const std::vector<SeededMember>& members) {
        auto* collection = host_->item<hostlib::DDCollection>(name);
        ASSERT_NE(collection, nullptr) << name;
        auto list = hostlib::makeHostObject<hostlib::DDMemberList>();
        for (const auto& m : members) {
            auto member = hostlib::makeHostObject<hostlib::DDMember>();
            Bstr memberName(m.name);
            member->put_Name(memberName.get());
            auto reference = hostlib::makeHostObject<hostlib::DDItemReference>();
            reference->set(m.target, m.kind);
            member->putref_Reference(reference.get());
            IDDMember* added = member.get();
            list->Add(&added);
        }
        collection->putref_Members(list.get());
        collection->setComputeState(hostlib::ItemCore::ComputeState::Done);
        hostlib::Instruments::get().resetCalls();
    }

    void setValue(std::string_view name, Variant value) {
        ASSERT_TRUE(host_->setValue(name, std::move(value))) << name;
    }

    // Host calls made by one computation (counted with tracing off).
    std::uint64_t callsOf(std::string_view name, DDItemKind kind = DDItemKind_Variable) {
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        EXPECT_EQ(host_->compute(name, kind), S_OK);
        const auto n = in.calls();
        in.resetCalls();
        return n;
    }

private:
    std::unique_ptr<hostlib::Host> host_;
};

}  // namespace ddtest
