// The package fixture with a scripted method runtime: a test queues the user's and the device's answers
// in `script`, runs a method body and reads back the host calls it made. In these runs an exchange whose
// queue is empty takes the default answer.
#pragma once

#include "hostlib/runtime.h"
#include "tests/support/package_fixture.h"

namespace ddtest {

class MethodFixture : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        script.defaults = true;  // again at each run, for tests that replace the script
        host().setMethodRuntimeProvider(
            [this](IDDItem* item, BSTR* name, IDispatch** out) { return hostlib::createScriptedRuntime(script, item, name, out); });
    }

    // Runs a method body as the host does (InAbort false) with the trace on; the calls, renumbered.
    Lines run(std::string_view method, HRESULT* result = nullptr) { return execute(method, VARIANT_FALSE, result); }

    // Runs a body as another body's abort run does (InAbort true); the calls, renumbered.
    Lines runAsAbortMethod(std::string_view method) { return execute(method, VARIANT_TRUE, nullptr); }

    // Only the runtime's calls of a trace ("DDMethodRuntime#n.Member(...)"), for readable expectations.
    static Lines runtimeCalls(const Lines& lines) {
        Lines out;
        for (const auto& l : lines)
            if (l.rfind("DDMethodRuntime#", 0) == 0) out.push_back(l);
        return out;
    }

    hostlib::MethodScript script;

private:
    // Without `result`, anything but S_OK fails the test.
    Lines execute(std::string_view method, VARIANT_BOOL abortRun, HRESULT* result) {
        auto* item = host().find(method, DDItemKind_Method);
        EXPECT_NE(item, nullptr) << "no method " << method;
        if (!item) return {};
        script.defaults = true;
        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        in.setTracing(true);
        Bstr name{std::u16string_view(fromUtf8(method))};
        BSTR nameArg = name.get();
        IDDItem* obj = item->itemFace();
        VARIANT_BOOL inAbort = abortRun;
        const HRESULT hr = host().dataModel()->ExecuteMethodBody(host().kernel(), host().componentModel(), &nameArg,
                                                                 &obj, &inAbort);
        in.setTracing(false);
        if (result)
            *result = hr;
        else
            EXPECT_EQ(hr, S_OK) << hresultName(hr) << " running " << method;
        EXPECT_EQ(inAbort, abortRun) << "InAbort is never written";
        EXPECT_EQ(nameArg, name.get()) << "Name is never written";
        Lines lines = renumber(in.trace());
        in.clearTrace();
        return lines;
    }
};

}  // namespace ddtest
