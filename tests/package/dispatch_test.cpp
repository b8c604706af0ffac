// The facade and its name dispatchers: exact names reach their item's procedure, every other name
// leaves Obj as it came; the members that do not forward.
#include "host/commands.h"
#include "host/menus.h"
#include "host/methods.h"
#include "host/package.h"
#include "host/relations.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using ddtest::PackageFixture;

class DispatchTest : public PackageFixture {
protected:
    // The base SetUp runs first so that host() is ready before the data model is fetched. A null
    // model is a fatal failure here, so gtest skips the test body and no test ever calls through a
    // null dm.
    void SetUp() override {
        PackageFixture::SetUp();
        dm = host().dataModel();
        ASSERT_NE(dm, nullptr);
    }

    // ComputeVarAttrs with a name of our choosing on the object of `target`; the calls it made.
    struct Outcome {
        // The HRESULT that ComputeVarAttrs returned.
        HRESULT hr;
        // This is only compared by address. computeVar has already released it by the time the
        // Outcome is read.
        IDDVariable* result;
        // This is what the in/out Obj argument held after the call, so a test can check whether
        // the member replaced it.
        IDDVariable* obj;
        // Host calls counted from the reset just before the call, so lookups made while setting up
        // are not counted.
        std::uint64_t calls;
    };
    // Obj gets an extra reference of its own, which is dropped at the end. The result's reference
    // is released before returning, so neither pointer in the Outcome may be dereferenced
    // afterwards.
    Outcome computeVar(const char16_t* name, std::string_view target) {
        auto& in = hostlib::Instruments::get();
        ComPtr<IDDVariable> obj(static_cast<IDDVariable*>(variable(target)));
        IDDVariable* objVar = obj.get();
        objVar->AddRef();
        Bstr n(name);
        BSTR nameArg = n.get();
        IDDVariable* result = nullptr;
        // Resetting here, after variable() and Bstr setup, makes calls count only the host calls
        // made by ComputeVarAttrs.
        in.resetCalls();
        const HRESULT hr = dm->ComputeVarAttrs(host().kernel(), host().componentModel(), &nameArg, &objVar, &result);
        Outcome o{hr, result, objVar, in.calls()};
        if (result) result->Release();
        objVar->Release();
        // The name is passed as BSTR*, so this checks that the member leaves the caller's pointer
        // where it was.
        EXPECT_EQ(nameArg, n.get()) << "the name is never written";
        return o;
    }

    IDDDataModel* dm = nullptr;
};

// The exact name returns S_OK, yields the units_code variable as result, leaves Obj unchanged, and
// makes at least one host call.
TEST_F(DispatchTest, OnlyTheExactNameReachesTheProcedure) {
    IDDVariable* unitsCode = variable("units_code");
    const Outcome exact = computeVar(u"units_code", "units_code");
    EXPECT_EQ(exact.hr, S_OK);
    EXPECT_EQ(exact.result, unitsCode);
    EXPECT_EQ(exact.obj, unitsCode);
    EXPECT_GT(exact.calls, 0u);

    // These are near misses of the exact name: a different case, a trailing space and an empty
    // name. The rest are names of other kinds, plus variables that are not the target.
    // "line_noise_units" differs from the variable "Line_noise_units" only by case, which shows
    // that matching is case-sensitive.
    for (const char16_t* other : {u"Units_code", u"units_code ", u"", u"root_menu", u"read_pv", u"operatingmode",
                                  u"line_noise_units"}) {
        const Outcome o = computeVar(other, "units_code");
        EXPECT_EQ(o.hr, S_OK) << toUtf8(other);
        EXPECT_EQ(o.result, unitsCode) << toUtf8(other) << ": Obj comes back unchanged";
        EXPECT_EQ(o.obj, unitsCode);
        EXPECT_EQ(o.calls, 0u) << toUtf8(other) << ": no procedure runs";
    }
}

// One attribute member over its own kind's object: the result, what Obj holds after, the host calls.
template <class T>
using Member = HRESULT (IDDDataModel::*)(IDDKernel*, IDDComponentModel*, BSTR*, T**, T**);

// Booleans and a count are kept instead of pointers because callMember releases both objects
// before returning.
struct Reached {
    HRESULT hr;
    bool resultIsObj;
    bool objUnchanged;
    std::uint64_t calls;
};

// This is the generic form of computeVar for any member with the (kernel, model, name, Obj,
// result) shape. It compares result and Obj with target before anything is released.
template <class T>
Reached callMember(hostlib::Host& host, IDDDataModel* dm, Member<T> member, T* target, std::u16string_view name) {
    auto& in = hostlib::Instruments::get();
    T* obj = target;
    obj->AddRef();
    Bstr n(name);
    BSTR arg = n.get();
    T* result = nullptr;
    in.resetCalls();
    const HRESULT hr = (dm->*member)(host.kernel(), host.componentModel(), &arg, &obj, &result);
    const Reached r{hr, result == target, obj == target, in.calls()};
    if (result) result->Release();
    obj->Release();
    return r;
}

// Each name is looked up as an item of the given kind and dispatched on its own face. Every
// "other" name is then tried on that same target. For example, three variable names and five
// others make 3 + 15 calls. ASSERT_NE returns only from this helper, so a missing item ends this
// kind's checks and leaves the test running.
template <class T>
void expectOwnNamesOnly(hostlib::Host& host, IDDDataModel* dm, Member<T> member, DDItemKind kind,
                        std::initializer_list<const char*> names, std::initializer_list<std::u16string_view> others) {
    for (const char* name : names) {
        hostlib::ItemCore* item = host.find(std::string_view(name), kind);
        ASSERT_NE(item, nullptr) << name;
        T* target = static_cast<T*>(item->kindFace());
        const Reached r = callMember(host, dm, member, target, fromUtf8(name));
        EXPECT_EQ(r.hr, S_OK) << name;
        EXPECT_TRUE(r.resultIsObj && r.objUnchanged) << name << ": the object it was given comes back";
        EXPECT_GT(r.calls, 0u) << name << ": its procedure runs";
        for (std::u16string_view other : others) {
            const Reached o = callMember(host, dm, member, target, other);
            EXPECT_EQ(o.hr, S_OK) << toUtf8(other);
            EXPECT_TRUE(o.resultIsObj && o.objUnchanged) << toUtf8(other);
            EXPECT_EQ(o.calls, 0u) << "\"" << toUtf8(other) << "\" runs no procedure";
        }
    }
}

// Each kind's "other" list mixes case variants of its own names, stray spaces, the empty name, and
// real names of other kinds. A dispatcher must therefore match only names of its own kind, and
// only exactly.
TEST_F(DispatchTest, EveryDispatcherKnowsExactlyTheNamesOfItsOwnKind) {
    auto& h = host();
    expectOwnNamesOnly<IDDVariable>(h, dm, &IDDDataModel::ComputeVarAttrs, DDItemKind_Variable,
                                    {"elect_resist_value_local_hh", "Line_noise_units", "operatingMode"},
                                    {u"Elect_resist_value_local_hh", u"operatingmode", u"OperatingMode", u" units_code",
                                     u"deviceVariables"});
    // The last entry is "read_pv" followed by a NUL, eight characters long. Matching it would mean
    // the comparison stopped at the embedded NUL instead of using the full length.
    expectOwnNamesOnly<IDDCommand>(h, dm, &IDDDataModel::ComputeCmdAttrs, DDItemKind_Command,
                                   {"read_pv", "clear_electrode_coat_max_value"},
                                   {u"Read_pv", u"read_pv ", u"", u"units_code", u"root_menu", std::u16string_view(u"read_pv\0", 8)});
    expectOwnNamesOnly<IDDMenu>(h, dm, &IDDDataModel::ComputeMenuAttrs, DDItemKind_Menu,
                                {"root_menu", "upload_variables", "Enable_Parameters1_MeterVerif_hh"},
                                {u"Root_menu", u"root_menu ", u"", u"units_code", u"overview_hh"});
    expectOwnNamesOnly<IDDMethod>(h, dm, &IDDDataModel::ComputeMethodAttrs, DDItemKind_Method,
                                  {"auto_zero", "master_reset"},
                                  {u"Auto_zero", u"auto_zero ", u"", u"loopCurrent", u"root_menu"});
    // The relation "Flowtube_cal_number" starts with a capital letter, so its lower-case form must
    // not reach it.
    expectOwnNamesOnly<IDDRefreshRelation>(h, dm, &IDDDataModel::ComputeRefreshSpecifier,
                                           DDItemKind_RefreshRelation, {"units_refresh", "Flowtube_cal_number"},
                                           {u"flowtube_cal_number", u"pv_unit_relation", u"range_wao", u"units_refresh ",
                                            u""});
    expectOwnNamesOnly<IDDUnitRelation>(h, dm, &IDDDataModel::ComputeUnitSpecifier, DDItemKind_UnitRelation,
                                        {"scaling_units_relation", "tv_units_relation"},
                                        {u"tv_unit_relation", u"units_refresh", u"flow_units", u""});
    expectOwnNamesOnly<IDDWriteAsOneRelation>(h, dm, &IDDDataModel::ComputeWriteAsOneSpecifier,
                                              DDItemKind_WriteAsOneRelation, {"scaling_wao", "range_wao"},
                                              {u"Range_wao", u"scaling_units_relation", u"root_menu", u""});
    expectOwnNamesOnly<IDDItemArray>(h, dm, &IDDDataModel::ComputeArrayAttrs, DDItemKind_ItemArray,
                                     {"dynamic_variables", "loop_warning_variables"},
                                     {u"devicevariables", u"flow_rate", u"deviceVariables ", u""});
    expectOwnNamesOnly<IDDCollection>(h, dm, &IDDDataModel::ComputeCollectionAttrs, DDItemKind_Collection,
                                      {"analog_io", "renamer"},
                                      {u"Renamer", u"deviceVariables", u"root_menu", u"renamer ", u""});
}

// The result starts at a non-null sentinel, which shows that the member clears it even when
// nothing runs. A null name with a null Obj passes through with S_OK.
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
    // A real name with a null Obj makes that name's procedure fail with E_POINTER, and result is
    // still written as null.
    EXPECT_EQ(dm->ComputeVarAttrs(host().kernel(), host().componentModel(), &n, &obj, &result), E_POINTER);
    EXPECT_EQ(result, nullptr);
}

// For every name tried, including the empty one, the member returns the object it was given as
// result. It makes no host calls and leaves Obj as it was. Even a null kernel, null model, null
// name and null Obj give S_OK with a null result.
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
        // Each returned result is released inside the loop, so the references handed back stay
        // balanced across iterations.
        if (result) result->Release();
    }
    IDDEditDisplay* nothing = nullptr;
    IDDEditDisplay* result = nullptr;
    BSTR none = nullptr;
    EXPECT_EQ(dm->ComputeEditDisplayAttrs(nullptr, nullptr, &none, &nothing, &result), S_OK);
    EXPECT_EQ(result, nullptr);
}

// The trace of ComputeVarAttrs on units_code is taken first and then compared with the trace of
// ComputeVarType on the same name.
TEST_F(DispatchTest, ComputeVarTypeIsComputeVarAttrs) {
    auto& in = hostlib::Instruments::get();
    const auto viaAttrs = trace("units_code");

    IDDVariable* obj = variable("units_code");
    obj->AddRef();
    Bstr name(u"units_code");
    BSTR n = name.get();
    IDispatch* result = nullptr;
    // Clearing the trace, and tracing only around the call, keeps earlier host activity out of the
    // comparison.
    in.clearTrace();
    in.setTracing(true);
    EXPECT_EQ(dm->ComputeVarType(host().kernel(), host().componentModel(), &n, &obj, &result), S_OK);
    in.setTracing(false);
    EXPECT_EQ(ddtest::renumber(in.trace()), viaAttrs) << "the same calls as ComputeVarAttrs";
    EXPECT_EQ(result, static_cast<IDispatch*>(obj)) << "the variable item itself, not its type";
    if (result) result->Release();
    obj->Release();
}

// Both validity members report VARIANT_TRUE for units_code. The method check passes a null method,
// and validity is still true.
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

    // Two calls give two distinct collections, so each caller gets its own object, and the first
    // one is empty. count starts at -1 so that a get_Count that never writes cannot pass as zero.
    ComPtr<ICollection> a, b;
    ASSERT_EQ(dm->GetCompilerAttrs(&a), S_OK);
    ASSERT_EQ(dm->GetCompilerAttrs(&b), S_OK);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    LONG count = -1;
    EXPECT_EQ(a->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

// The injected E_ACCESSDENIED from an instrumented host call comes back unchanged, with no result
// and Obj still holding units_code.
TEST_F(DispatchTest, AFailingProcedureLeavesObjAndReturnsNoResult) {
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    in.failAt(3, E_ACCESSDENIED);
    const Outcome o = computeVar(u"units_code", "units_code");
    // Faults are cleared straight after the call, so later tests in this binary run with a working
    // host.
    in.clearFaults();
    EXPECT_EQ(o.hr, E_ACCESSDENIED);
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(o.obj, variable("units_code"));
}

// Every name here differs from any method name by case or spacing, or belongs to another kind.
// Each call returns S_OK with no host calls and leaves inAbort false, even though Obj is null
// throughout.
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
