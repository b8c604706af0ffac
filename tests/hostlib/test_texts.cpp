// The host's text setters that keep a BSTR copy: a copy that cannot be made fails the setter with
// E_OUTOFMEMORY and leaves the text as it was.
#include <gtest/gtest.h>

#include <functional>

#include "hostlib/commands.h"
#include "hostlib/menus.h"
#include "hostlib/methods.h"

using namespace hostlib;

namespace {

// A BSTR whose length prefix claims more code units than any BSTR can hold: copying it fails as an
// allocation does, and nothing beyond the prefix is read.
struct UncopyableText {
    alignas(4) std::uint32_t byteLength = 0xFFFFFFFEu;
    OLECHAR text[2] = {};
    operator BSTR() { return text; }
};

TEST(TextSetters, FailedCopyFailsWithOutOfMemoryAndKeepsTheText) {
    Instruments::get().reset();  // no trace: it would read the whole claimed length
    const long live = Instruments::get().liveTotal();
    {
        auto method = makeHostObject<DDMethod>();
        auto menu = makeHostObject<DDMenu>();
        auto code = makeHostObject<DDResponseCode>();
        struct Setter {
            const char* name;
            std::function<HRESULT(BSTR)> set;
            std::function<const std::optional<Bstr>&()> slot;
        };
        const Setter setters[] = {
            {"DDMethod.put_Label", [&](BSTR t) { return method->put_Label(t); }, [&]() -> auto& { return method->label(); }},
            {"DDMethod.put_Help", [&](BSTR t) { return method->put_Help(t); }, [&]() -> auto& { return method->help(); }},
            {"DDMenu.put_Label", [&](BSTR t) { return menu->put_Label(t); }, [&]() -> auto& { return menu->label(); }},
            {"DDResponseCode.put_Description", [&](BSTR t) { return code->put_Description(t); },
             [&]() -> auto& { return code->description(); }},
            {"DDResponseCode.put_Help", [&](BSTR t) { return code->put_Help(t); }, [&]() -> auto& { return code->help(); }},
        };
        UncopyableText uncopyable;
        for (const auto& s : setters) {
            ASSERT_EQ(s.set(StaticBstr(u"|en|Kept")), S_OK) << s.name;
            EXPECT_EQ(s.set(uncopyable), E_OUTOFMEMORY) << s.name;
            ASSERT_TRUE(s.slot().has_value()) << s.name;
            EXPECT_EQ(s.slot()->utf8(), "|en|Kept") << s.name;
            // A null text is a value of its own, kept as null.
            EXPECT_EQ(s.set(nullptr), S_OK) << s.name;
            ASSERT_TRUE(s.slot().has_value()) << s.name;
            EXPECT_TRUE(s.slot()->isNull()) << s.name;
        }
    }
    EXPECT_EQ(Instruments::get().liveTotal(), live);
}

}  // namespace
