// The host harness with a stand-in data model: registration through the eight Init members, computing
// through the Compute members, computation on first resolution, values, the error log, the method
// runtime provider, rendering, and the release of everything.
#include <gtest/gtest.h>

#include "host/commands.h"
#include "host/menus.h"
#include "host/methods.h"
#include "hostlib/host.h"
#include "hostlib/inspect.h"
#include "hostlib/relations.h"
#include "hostlib/variables.h"

using namespace hostlib;

namespace {

// Registers like a package: variables `units` and `pv` and collection `scaling`; each computation
// labels the variable "computed <n>" (its nth computation) and, for `pv`, borrows from `units`.
class FakeModel final : public HostObject<FakeModel, IDDDataModel> {
public:
    static constexpr const char* className = "FakeModel";
    // calls records each Init and Compute member in the order the host invokes it; seenModel and
    // the two seen lists keep the arguments of the latest Init call.
    std::vector<std::string> calls;
    // Any failure code set here is returned by ComputeVarAttrs before it labels or counts
    // anything.
    HRESULT computeFailure = S_OK;
    IDDComponentModel* seenModel = nullptr;
    IDDReferenceList* seenCommands = nullptr;
    IDDReferenceList* seenRelations = nullptr;

    HRESULT GetCompilerAttrs(ICollection**) override { return E_NOTIMPL; }
// Each Init member records its name and arguments and registers its items; with no items it
// registers nothing but is still recorded. Every member adds to the relation list rl, never to the
// command list.
#define FAKE_INIT(member, ...)                                                                      \
    HRESULT member(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {    \
        calls.push_back(#member);                                                                   \
        seenModel = cm, seenCommands = cl, seenRelations = rl;                                      \
        return registerItems(cm, rl, {__VA_ARGS__});                                                \
    }
    // Only InitVariables and InitCollections register anything, so a full registration yields
    // three entries: units, pv, scaling.
    FAKE_INIT(InitVariables, {CLSID_DDVariable, u"units", DDItemKind_Variable}, {CLSID_DDVariable, u"pv", DDItemKind_Variable})
    FAKE_INIT(InitCommands)
    FAKE_INIT(InitCollections, {CLSID_DDCollection, u"scaling", DDItemKind_Collection})
    FAKE_INIT(InitMenus)
    FAKE_INIT(InitEditDisplays)
    FAKE_INIT(InitMethods)
    FAKE_INIT(InitRelations)
    FAKE_INIT(InitArrays)
#undef FAKE_INIT
#define FAKE_COMPUTE(member, I)                                                                       \
    HRESULT member(IDDKernel*, IDDComponentModel*, BSTR* Name, I** Obj, I** result) override {        \
        calls.push_back(std::string(#member " ") + toUtf8(bstrView(*Name)));                          \
        *result = *Obj;                                                                               \
        (*result)->AddRef();                                                                          \
        return S_OK;                                                                                  \
    }
    FAKE_COMPUTE(ComputeArrayAttrs, IDDItemArray)
    FAKE_COMPUTE(ComputeCmdAttrs, IDDCommand)
    FAKE_COMPUTE(ComputeCollectionAttrs, IDDCollection)
    FAKE_COMPUTE(ComputeEditDisplayAttrs, IDDEditDisplay)
    FAKE_COMPUTE(ComputeMenuAttrs, IDDMenu)
    FAKE_COMPUTE(ComputeMethodAttrs, IDDMethod)
    FAKE_COMPUTE(ComputeRefreshSpecifier, IDDRefreshRelation)
    FAKE_COMPUTE(ComputeUnitSpecifier, IDDUnitRelation)
    FAKE_COMPUTE(ComputeWriteAsOneSpecifier, IDDWriteAsOneRelation)
#undef FAKE_COMPUTE
    HRESULT ComputeVarAttrs(IDDKernel* Kernel, IDDComponentModel*, BSTR* Name, IDDVariable** Obj,
                            IDDVariable** result) override {
        // Labels the variable from a per-name count and, for pv, resolves units through the
        // kernel, so the kernel computes units on its first resolution from inside pv's
        // computation; that produces the call order pv, then units.
        const std::string name = toUtf8(bstrView(*Name));
        calls.push_back("ComputeVarAttrs " + name);
        // The failure returns before the count is raised, so a failed attempt does not use up a
        // number: the next success on that name still labels "computed 1".
        if (FAILED(computeFailure)) return computeFailure;
        // Example: the second computation of pv raises its count to 2 and labels it "computed 2".
        Bstr label(fromUtf8("computed " + std::to_string(++computations[name])));
        HRESULT hr = (*Obj)->put_Label(label.get());
        if (FAILED(hr)) return hr;
        if (name == "pv") {  // a borrower: resolves `units` as a code table would be
            ComPtr<IDDItemReference> ref;
            hr = CoCreateInstance(CLSID_DDItemReference, &ref);
            if (FAILED(hr)) return hr;
            Bstr units(u"units");
            BSTR u = units.get();
            LONG kind = DDItemKind_Variable;
            ref->Init(&u, &kind);
            IDDItemReference* r = ref.get();
            ComPtr<IDispatch> resolved;
            // Only the side effect of this resolution matters here; the resolved object itself is
            // dropped.
            hr = Kernel->ResolveVariable(&r, &resolved);
            if (FAILED(hr)) return hr;
        }
        *result = *Obj;
        (*result)->AddRef();
        return S_OK;
    }
    // The remaining members are not exercised and answer E_NOTIMPL.
    HRESULT ExecuteMethodBody(IDDKernel*, IDDComponentModel*, BSTR*, IDDItem**, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ComputeMethodValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDMethod**, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ComputeVarType(IDDKernel*, IDDComponentModel*, BSTR*, IDDVariable**, IDispatch**) override { return E_NOTIMPL; }
    HRESULT ComputeVarValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDVariable**, VARIANT_BOOL*) override { return E_NOTIMPL; }

    // Computation count per variable name; operator[] starts a new name at 0, so its first
    // computation gives 1.
    std::map<std::string, int> computations;

private:
    // One item to register: the class to create, its name and its kind.
    struct ToRegister {
        CLSID clsid;
        const char16_t* name;
        DDItemKind kind;
    };
    // Registration as a package does it: reference, item, Reference (set), Item (get), catalogue Add,
    // and the reference appended to the relation list.
    static HRESULT registerItems(IDDComponentModel* cm, IDDReferenceList* rl, std::initializer_list<ToRegister> items) {
        // Stops at the first failing creation and returns its code; items already registered by
        // earlier iterations stay registered.
        for (const auto& i : items) {
            ComPtr<IDDItemReference> ref;
            HRESULT hr = CoCreateInstance(CLSID_DDItemReference, &ref);
            if (FAILED(hr)) return hr;
            Bstr name(i.name);
            BSTR n = name.get();
            LONG kind = i.kind;
            ref->Init(&n, &kind);
            ComPtr<IUnknown> obj;
            // The class varies per item, so the object is first asked for as IUnknown and narrowed
            // below.
            hr = CoCreateInstance(i.clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, reinterpret_cast<void**>(&obj));
            if (FAILED(hr)) return hr;
            IDDItemReference* r = ref.get();
            ComPtr<IDispatch> face;
            // Only variables and collections are recognised; any other class leaves face empty,
            // and the cast below then fails with DISP_E_TYPEMISMATCH.
            if (ComPtr<IDDVariable> v; SUCCEEDED(obj.as(v))) {
                v->putref_Reference(&r);
                v->get_Item(&face);
            } else if (ComPtr<IDDCollection> c; SUCCEEDED(obj.as(c))) {
                c->putref_Reference(&r);
                c->get_Item(&face);
            }
            ComPtr<IDDItem> item;
            if (FAILED(face.as(item))) return DISP_E_TYPEMISMATCH;
            ComPtr<IDDItemCatalog> catalog;
            cm->get_Catalog(&catalog);
            IDDItem* f = item.get();
            catalog->Add(&f);
            LONG zero = 0;
            // Before and After both 0 append the reference, the same object the item now holds as
            // its Reference.
            rl->Add(&r, &zero, &zero);
        }
        return S_OK;
    }
};

// Each test gets a fresh Host with a new FakeModel as its data model; the model is also kept here
// so tests can read what it recorded.
class HostHarness : public ::testing::Test {
protected:
    void SetUp() override {
        registerHostClasses();
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
        host_ = std::make_unique<Host>();
        model_ = makeHostObject<FakeModel>();
        host_->setDataModel(model_.get());
    }
    void TearDown() override {
        // Both are released before the live count is checked, since objects they still hold would
        // otherwise count as alive.
        host_.reset();
        model_.reset();
        Instruments::get().reset();
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }
    // Yields "(none)" when the name is not a registered variable or the variable has no label.
    std::string label(const char* name) const {
        auto* v = host_->item<DDVariable>(name);
        return v && v->label() ? toUtf8(*v->label()) : "(none)";
    }

    long before_ = 0;
    std::unique_ptr<Host> host_;
    ComPtr<FakeModel> model_;
};

TEST_F(HostHarness, RegisterAllCallsTheEightInitMembersInOrderWithTheHostsObjects) {
    // registerAll runs all eight Init members in a fixed order and passes each the host's
    // component model, command list and relation list.
    ASSERT_EQ(host_->registerAll(), S_OK);
    EXPECT_EQ(model_->calls, (std::vector<std::string>{"InitVariables", "InitCommands", "InitCollections", "InitMenus",
                                                       "InitEditDisplays", "InitMethods", "InitRelations", "InitArrays"}));
    EXPECT_EQ(model_->seenModel, static_cast<IDDComponentModel*>(host_->componentModel()));
    EXPECT_EQ(model_->seenCommands, static_cast<IDDReferenceList*>(host_->commandList()));
    EXPECT_EQ(model_->seenRelations, static_cast<IDDReferenceList*>(host_->relationList()));

    ASSERT_NE(host_->find("units", DDItemKind_Variable), nullptr);
    // find takes the kind as part of the key: units exists only as a variable.
    EXPECT_EQ(host_->find("units", DDItemKind_Collection), nullptr);
    ASSERT_EQ(host_->items(DDItemKind_Variable).size(), 2u);
    EXPECT_EQ(host_->items(DDItemKind_Variable)[1]->nameUtf8(), "pv");
    // The relation list ends in registration order, each entry the item's own reference.
    const auto& entries = host_->relationList()->entries();
    // Three entries: units and pv from InitVariables, then scaling from InitCollections.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].get(), host_->find("scaling", DDItemKind_Collection)->reference());

    model_->calls.clear();
    // registerKind calls only the Init member for the given kind, here relations, arrays and
    // methods in the order asked.
    for (DDItemKind kind : {DDItemKind_UnitRelation, DDItemKind_ItemArray, DDItemKind_Method})
        EXPECT_EQ(host_->registerKind(kind), S_OK);
    EXPECT_EQ(model_->calls, (std::vector<std::string>{"InitRelations", "InitArrays", "InitMethods"}));
}

TEST_F(HostHarness, KernelComputesAnItemTheFirstTimeItIsResolved) {
    ASSERT_EQ(host_->registerAll(), S_OK);
    model_->calls.clear();

    // compute runs the model's computation on every call, whereas resolution through the kernel
    // computes an item only the first time: pv ends at "computed 2", and units, reached only by
    // resolution, at "computed 1".
    ASSERT_EQ(host_->compute("pv", DDItemKind_Variable), S_OK);  // pv borrows from units
    EXPECT_EQ(model_->calls, (std::vector<std::string>{"ComputeVarAttrs pv", "ComputeVarAttrs units"}));
    ASSERT_EQ(host_->compute("pv", DDItemKind_Variable), S_OK);  // units is computed already
    EXPECT_EQ(label("pv"), "computed 2");
    EXPECT_EQ(label("units"), "computed 1");

    ASSERT_EQ(host_->compute("scaling", DDItemKind_Collection), S_OK);
    EXPECT_EQ(model_->calls.back(), "ComputeCollectionAttrs scaling");
    // A name with no registered item of that kind is refused with E_INVALIDARG.
    EXPECT_EQ(host_->compute("nothing", DDItemKind_Variable), E_INVALIDARG);
}

TEST_F(HostHarness, AFailedComputationIsPassedOnAndTriedAgainOnTheNextResolution) {
    ASSERT_EQ(host_->registerAll(), S_OK);
    model_->computeFailure = E_ACCESSDENIED;
    auto ref = makeHostObject<DDItemReference>();
    ref->set(u"units", DDItemKind_Variable);
    IDDItemReference* r = ref.get();
    ComPtr<IDispatch> out;
    // The model's failure reaches the caller unchanged and the output stays null; the next
    // resolution then computes the item again.
    EXPECT_EQ(host_->kernel()->ResolveVariable(&r, &out), E_ACCESSDENIED);
    EXPECT_FALSE(out);
    model_->computeFailure = S_OK;
    ASSERT_EQ(host_->kernel()->ResolveVariable(&r, &out), S_OK);
    EXPECT_TRUE(out);
    EXPECT_EQ(label("units"), "computed 1");
}

TEST_F(HostHarness, ValuesMessagesAndMethodRuntimeProvider) {
    ASSERT_EQ(host_->registerAll(), S_OK);
    // setValue accepts a variable but refuses the collection, and the value of an unknown name is
    // an empty variant.
    EXPECT_TRUE(host_->setValue("units", Variant::i4(57)));
    EXPECT_FALSE(host_->setValue("scaling", Variant::i4(1)));
    EXPECT_EQ(fmt(host_->value("units").raw()), "I4:57");
    EXPECT_EQ(host_->value("missing").type(), VT_EMPTY);

    ComPtr<IDDErrorLog> log;
    ASSERT_EQ(host_->componentModel()->get_ErrorLog(&log), S_OK);
    static constexpr StaticBstr message(u"PV1_1: 221, 24: reference evaluates to Nothing");
    BSTR m = message;
    // Text passed to ReportError is collected by the host and returned unchanged by errorMessages.
    ASSERT_EQ(log->ReportError(&m), S_OK);
    EXPECT_EQ(host_->errorMessages(), std::vector<std::string>{"PV1_1: 221, 24: reference evaluates to Nothing"});

    ComPtr<IDispatch> runtime;
    Bstr name(u"some_method");
    BSTR n = name.get();
    // Without a provider GetMethodRuntime answers E_NOTIMPL; once one is set, it receives the
    // method name and its result is passed back.
    EXPECT_EQ(host_->componentModel()->GetMethodRuntime(nullptr, &n, &runtime), E_NOTIMPL);
    std::string asked;
    host_->setMethodRuntimeProvider([&](IDDItem*, BSTR* nm, IDispatch** out) {
        asked = toUtf8(bstrView(*nm));
        *out = nullptr;
        return S_FALSE;
    });
    EXPECT_EQ(host_->componentModel()->GetMethodRuntime(nullptr, &n, &runtime), S_FALSE);
    EXPECT_EQ(asked, "some_method");
}

TEST_F(HostHarness, LoadingAMissingPackageFails) {
    // A load that fails leaves no kernel information.
    EXPECT_TRUE(FAILED(host_->loadPackage("/nonexistent/KDXQVLHR500K90302.so")));
    EXPECT_EQ(host_->kernelInformation(), nullptr);
}

TEST_F(HostHarness, InspectRendersAVariable) {
    ASSERT_EQ(host_->registerAll(), S_OK);
    auto* v = host_->item<DDVariable>("units");
    ComPtr<IDDClassSet> classes;
    v->get_ClassSet(&classes);
    // Sets a class flag, handling, an empty help, an enumerated type of size 1 with one entry, and
    // a value, so each appears as a line of the rendering.
    LONG dynamic = DDVariableClass_Dynamic, read = DDHandling_Read;
    classes->put_Flag(&dynamic, VARIANT_TRUE);
    v->put_Handling(&read, VARIANT_TRUE);
    Bstr help(u"");
    v->put_Help(help.get());
    ComPtr<IDDVariableType> type;
    v->get_Type(&type);
    LONG code = DDVariableTypeCode_Enumerated;
    SHORT size = 1;
    type->put_TypeCode(&code);
    type->put_Size(&size);
    auto entry = makeHostObject<DDEnumValue>();
    entry->set(1, u"|en|Low");
    // Enum entries are added through the implementation class, keyed here by 1.
    hostCast<DDVariableType>(type.get())->addEnumEntry(1, entry.get());
    host_->setValue("units", Variant::i2(1));

    const Node n = inspect(static_cast<IDDVariable*>(v));
    EXPECT_EQ(renderText(n),
              "Variable: units\n"
              "  help: \"\"\n"
              "  classes: Dynamic\n"
              "  handling: Read\n"
              "  value: I2:1\n"
              "  type: Enumerated\n"
              "    size: 1\n"
              "    enumeration\n"
              "      1: |en|Low\n"
              "        help: \"\"\n");
    // JSON escapes the quote in the key; the root, which has children, gets no value field, while
    // the childless child keeps its empty value and gets no children field.
    EXPECT_EQ(renderJson(Node{"a\"b", "", {Node{"c", "", {}}}}),
              R"({"key":"a\"b","children":[{"key":"c","value":""}]})");
}

}  // namespace
