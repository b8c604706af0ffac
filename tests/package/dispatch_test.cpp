// The facade and its name dispatchers: exact names reach their item's procedure, every other name
// leaves Obj as it came; the members that do not forward.
#include "host/package.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using ddtest::PackageFixture;

class DispatchTest : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        dm = host().dataModel();
        ASSERT_NE(dm, nullptr);
    }

    // ComputeVarAttrs with a name of our choosing on the object of `target`; the calls it made.
    struct Outcome {
        HRESULT hr;
        IDDVariable* result;
        IDDVariable* obj;
        std::uint64_t calls;
    };
    Outcome computeVar(const char16_t* name, std::string_view target) {
        auto& in = hostlib::Instruments::get();
        ComPtr<IDDVariable> obj(static_cast<IDDVariable*>(variable(target)));
        IDDVariable* objVar = obj.get();
        objVar->AddRef();
        Bstr n(name);
        BSTR nameArg = n.get();
        IDDVariable* result = nullptr;
        in.resetCalls();
        const HRESULT hr = dm->ComputeVarAttrs(host().kernel(), host().componentModel(), &nameArg, &objVar, &result);
        Outcome o{hr, result, objVar, in.calls()};
        if (result) result->Release();
        objVar->Release();
        EXPECT_EQ(nameArg, n.get()) << "the name is never written";
        return o;
    }

    IDDDataModel* dm = nullptr;
};

TEST_F(DispatchTest, OnlyTheExactNameReachesTheProcedure) {
    IDDVariable* unitsCode = variable("units_code");
    const Outcome exact = computeVar(u"units_code", "units_code");
    EXPECT_EQ(exact.hr, S_OK);
    EXPECT_EQ(exact.result, unitsCode);
    EXPECT_EQ(exact.obj, unitsCode);
    EXPECT_GT(exact.calls, 0u);

    for (const char16_t* other : {u"Units_code", u"units_code ", u"", u"root_menu", u"read_pv", u"operatingmode",
                                  u"line_noise_units"}) {
        const Outcome o = computeVar(other, "units_code");
        EXPECT_EQ(o.hr, S_OK) << toUtf8(other);
        EXPECT_EQ(o.result, unitsCode) << toUtf8(other) << ": Obj comes back unchanged";
        EXPECT_EQ(o.obj, unitsCode);
        EXPECT_EQ(o.calls, 0u) << toUtf8(other) << ": no procedure runs";
    }
}

TEST_F(DispatchTest, NullNameAndNullObjectPassThrough) {
    IDDVariable* obj = nullptr;
    IDDVariable* result = reinterpret_cast<IDDVariable*>(0x1);
    BSTR none = nullptr;
    EXPECT_EQ(dm->ComputeVarAttrs(host().kernel(), host().componentModel(), &none, &obj, &result), S_OK);
    EXPECT_EQ(result, nullptr);
    // A procedure that needs the missing object fails with object-not-set, and no result comes back.
    Bstr name(u"units_code");
    BSTR n = name.get();
    result = reinterpret_cast<IDDVariable*>(0x1);
    EXPECT_EQ(dm->ComputeVarAttrs(host().kernel(), host().componentModel(), &n, &obj, &result), E_POINTER);
    EXPECT_EQ(result, nullptr);
}

TEST_F(DispatchTest, EditDisplaysHandBackTheirObjectForAnyName) {
    ComPtr<IDDEditDisplay> display(reinterpret_cast<IDDEditDisplay*>(static_cast<IDDVariable*>(variable("units_code"))));
    for (const char16_t* name : {u"units_code", u"anything", u""}) {
        Bstr n(name);
        BSTR arg = n.get();
        IDDEditDisplay* obj = display.get();
        IDDEditDisplay* result = nullptr;
        auto& in = hostlib::Instruments::get();
        in.resetCalls();
        EXPECT_EQ(dm->ComputeEditDisplayAttrs(host().kernel(), host().componentModel(), &arg, &obj, &result), S_OK);
        EXPECT_EQ(result, display.get());
        EXPECT_EQ(obj, display.get());
        EXPECT_EQ(in.calls(), 0u);
        if (result) result->Release();
    }
    IDDEditDisplay* nothing = nullptr;
    IDDEditDisplay* result = nullptr;
    BSTR none = nullptr;
    EXPECT_EQ(dm->ComputeEditDisplayAttrs(nullptr, nullptr, &none, &nothing, &result), S_OK);
    EXPECT_EQ(result, nullptr);
}

TEST_F(DispatchTest, ComputeVarTypeIsComputeVarAttrs) {
    auto& in = hostlib::Instruments::get();
    const auto viaAttrs = trace("units_code");

    IDDVariable* obj = variable("units_code");
    obj->AddRef();
    Bstr name(u"units_code");
    BSTR n = name.get();
    IDispatch* result = nullptr;
    in.clearTrace();
    in.setTracing(true);
    EXPECT_EQ(dm->ComputeVarType(host().kernel(), host().componentModel(), &n, &obj, &result), S_OK);
    in.setTracing(false);
    EXPECT_EQ(ddtest::renumber(in.trace()), viaAttrs) << "the same calls as ComputeVarAttrs";
    EXPECT_EQ(result, static_cast<IDispatch*>(obj)) << "the variable item itself, not its type";
    if (result) result->Release();
    obj->Release();
}

TEST_F(DispatchTest, ValidityAndCompilerAttributes) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    Bstr name(u"units_code");
    BSTR n = name.get();
    IDDVariable* var = variable("units_code");
    EXPECT_EQ(dm->ComputeVarValidity(host().kernel(), host().componentModel(), &n, &var, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    IDDMethod* method = nullptr;
    valid = VARIANT_FALSE;
    EXPECT_EQ(dm->ComputeMethodValidity(host().kernel(), host().componentModel(), &n, &method, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);

    ComPtr<ICollection> a, b;
    ASSERT_EQ(dm->GetCompilerAttrs(&a), S_OK);
    ASSERT_EQ(dm->GetCompilerAttrs(&b), S_OK);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    LONG count = -1;
    EXPECT_EQ(a->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(DispatchTest, AFailingProcedureLeavesObjAndReturnsNoResult) {
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    in.failAt(3, E_ACCESSDENIED);
    const Outcome o = computeVar(u"units_code", "units_code");
    in.clearFaults();
    EXPECT_EQ(o.hr, E_ACCESSDENIED);
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(o.obj, variable("units_code"));
}

TEST_F(DispatchTest, MethodBodiesOfUnknownNamesRunNothing) {
    VARIANT_BOOL inAbort = VARIANT_FALSE;
    IDDItem* obj = nullptr;
    auto& in = hostlib::Instruments::get();
    for (const char16_t* name : {u"", u"Auto_zero", u"auto_zero ", u"loopCurrent", u"root_menu"}) {
        Bstr n(name);
        BSTR arg = n.get();
        in.resetCalls();
        EXPECT_EQ(dm->ExecuteMethodBody(host().kernel(), host().componentModel(), &arg, &obj, &inAbort), S_OK);
        EXPECT_EQ(in.calls(), 0u) << toUtf8(name);
        EXPECT_EQ(inAbort, VARIANT_FALSE);
    }
}

}  // namespace
