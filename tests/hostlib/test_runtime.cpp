// The scripted method runtime: queued answers, aborts, the abort-method list, fault injection,
// the trace, and the character arrays it fills.
#include <gtest/gtest.h>

#include <functional>

#include "hostlib/inspect.h"
#include "hostlib/items.h"
#include "hostlib/methods.h"
#include "hostlib/runtime.h"

using namespace hostlib;

namespace {

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
        runtime_ = newRuntime(u"test_method");
    }
    void TearDown() override {
        runtime_.reset();
        Instruments::get().reset();
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }

    ComPtr<IDDMethodRuntime> newRuntime(std::u16string_view name) {
        Bstr n(name);
        BSTR raw = n.get();
        ComPtr<IDispatch> object;
        EXPECT_EQ(createScriptedRuntime(script_, nullptr, &raw, &object), S_OK);
        ComPtr<IDDMethodRuntime> runtime;
        EXPECT_EQ(object.as(runtime), S_OK);
        return runtime;
    }
    static ComPtr<DDCharArray> charArray(LONG length) {
        auto a = makeHostObject<DDCharArray>();
        EXPECT_EQ(a->put_Length(length), S_OK);
        return a;
    }
    bool aborted() {
        VARIANT_BOOL b = 0;
        EXPECT_EQ(runtime_->get_Aborted(&b), S_OK);
        return b != 0;
    }
    std::vector<std::string> abortList() {
        ComPtr<IDispatch> object;
        EXPECT_EQ(runtime_->get_AbortMethods(&object), S_OK);
        ComPtr<IEnumerable> enumerable;
        EXPECT_EQ(object.as(enumerable), S_OK);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(enumerable->get__NewEnum(&unknown), S_OK);
        ComPtr<IEnumVARIANT> walk;
        EXPECT_EQ(unknown.as(walk), S_OK);
        std::vector<std::string> names;
        Variant v;
        ULONG fetched = 0;
        while (walk->Next(1, &v, &fetched) == S_OK && fetched == 1) {
            ComPtr<IDDItemReference> reference;
            EXPECT_EQ(ComPtr<IDispatch>(v.raw().pdispVal).as(reference), S_OK);
            Bstr name;
            LONG kind = -1;
            EXPECT_EQ(reference->get_Name(&name), S_OK);
            EXPECT_EQ(reference->get_Kind(&kind), S_OK);
            EXPECT_EQ(kind, DDItemKind_Method);
            names.push_back(name.utf8());
        }
        return names;
    }

    MethodScript script_;
    ComPtr<IDDMethodRuntime> runtime_;
    Variant noIds_ = Variant::i2(IdsArgument_NoIds);
    long before_ = 0;
};

TEST_F(Runtime, OffersBothFacesAndRecordsTheRun) {
    ComPtr<IDDMethodExecution> execution;
    EXPECT_EQ(runtime_.as(execution), S_OK);
    ASSERT_EQ(script_.runs.size(), 1u);
    EXPECT_EQ(script_.runs[0].method, "test_method");
}

TEST_F(Runtime, QueuedAnswersComeBackInOrderThenDefaults) {
    script_.choices = {2, 0, 1};
    script_.replies = {{8, {0x40}}, {0, {}}, {32, {0x10, 0x20}}};
    script_.moreStatus = {{8, {}, {1, 2, 3, 4, 5}}};
    auto status = charArray(CharArrayLength_StatusLength);
    auto more = charArray(CharArrayLength_MoreStatusLength);
    IDDCharArray* s = status.get();
    IDDCharArray* m = more.get();

    std::vector<LONG> picked;
    for (int i = 0; i < 4; ++i) {
        LONG choice = -5;
        ASSERT_EQ(runtime_->SelectFromList(StaticBstr(u"|en|Pick"), noIds_.get(), StaticBstr(u"|en|A;B;C"), &choice), S_OK);
        picked.push_back(choice);
    }
    EXPECT_EQ(picked, (std::vector<LONG>{2, 0, 1, 0}));

    LONG dropped = 0;
    ASSERT_EQ(runtime_->Send(3, &s, &dropped), S_OK);
    EXPECT_EQ(status->text(), (std::u16string{8, 0x40, 0}));
    ASSERT_EQ(runtime_->SendCommand(15, &dropped), S_OK);  // takes the second reply
    ASSERT_EQ(runtime_->Send(3, &s, &dropped), S_OK);
    EXPECT_EQ(status->text(), (std::u16string{32, 0x10, 0x20}));
    ASSERT_EQ(runtime_->Send(3, &s, &dropped), S_OK);        // queue empty: code 0
    EXPECT_EQ(status->text(), (std::u16string{0, 0, 0}));

    ASSERT_EQ(runtime_->GetMoreStatus(&s, &m, &dropped), S_OK);
    BYTE code = 0xEE, byte3 = 0xEE, byte24 = 0xEE;
    ASSERT_EQ(status->get_Item(0, &code), S_OK);
    ASSERT_EQ(more->get_Item(3, &byte3), S_OK);
    ASSERT_EQ(more->get_Item(24, &byte24), S_OK);
    EXPECT_EQ(code, HartResponseCode_UpdateInProgress);
    EXPECT_EQ(byte3, 4);
    EXPECT_EQ(byte24, 0);
    EXPECT_EQ(more->get_Item(25, &byte24), DISP_E_BADINDEX);
    EXPECT_FALSE(aborted());
}

TEST_F(Runtime, EditsAndAssignmentsReachTheValuesThatAreReadBack) {
    script_.values["write_protect"] = Variant::i2(1);
    script_.devVarEdits = {{true, 4.5}, {false, 9.0}};
    script_.localVarEdits = {{true, 2.25}};

    SHORT i = 0;
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"write_protect"), &i), S_OK);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(runtime_->IVarValue(StaticBstr(u"unknown"), &i), DISP_E_MEMBERNOTFOUND);

    LONG accepted = -1;
    ASSERT_EQ(runtime_->GetDevVarValue(StaticBstr(u"p"), noIds_.get(), StaticBstr(u"damping"), &accepted), S_OK);
    EXPECT_EQ(accepted, 0);
    ASSERT_EQ(runtime_->GetDevVarValue(StaticBstr(u"p"), noIds_.get(), StaticBstr(u"damping"), &accepted), S_OK);
    EXPECT_NE(accepted, 0);
    DOUBLE d = 0;
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"damping"), &d), S_OK);
    EXPECT_EQ(d, 4.5);  // the refused edit left it

    FLOAT local = 0;
    VARIANT byRef;
    byRef.vt = LocalsVariantType_SingleLocal;
    byRef.pfltVal = &local;
    ASSERT_EQ(runtime_->GetLocalVarValue(StaticBstr(u"p"), noIds_.get(), &byRef, &accepted), S_OK);
    EXPECT_EQ(local, 2.25f);

    VARIANT_BOOL ok = 0;
    ASSERT_EQ(runtime_->IAssign(StaticBstr(u"write_protect"), 0, &ok), S_OK);
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"write_protect"), &i), S_OK);
    EXPECT_EQ(i, 0);
    ASSERT_EQ(runtime_->FAssign(StaticBstr(u"upper"), 2.5f, &ok), S_OK);
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"upper"), &i), S_OK);
    EXPECT_EQ(i, 2);  // halves round to even
    ASSERT_EQ(runtime_->AssignInt(StaticBstr(u"big"), 70000, &ok), S_OK);
    EXPECT_EQ(runtime_->IVarValue(StaticBstr(u"big"), &i), DISP_E_OVERFLOW);
    ASSERT_EQ(runtime_->AssignString(StaticBstr(u"tag"), StaticBstr(u"FT-101"), &ok), S_OK);
    EXPECT_EQ(runtime_->FVarValue(StaticBstr(u"tag"), &d), DISP_E_TYPEMISMATCH);
}

TEST_F(Runtime, UserAbortAtCallNTurnsAbortedOnFromThatCall) {
    script_.choices = {1};
    script_.userAbortAt = 3;
    EXPECT_FALSE(aborted());  // call 1
    EXPECT_FALSE(aborted());  // call 2
    LONG choice = 0;
    ASSERT_EQ(runtime_->SelectFromList(StaticBstr(u"p"), noIds_.get(), StaticBstr(u"A;B"), &choice), S_OK);  // call 3
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(script_.choices.size(), 1u) << "a cancelled dialog takes no answer";
    EXPECT_TRUE(aborted());
    EXPECT_TRUE(script_.runs[0].aborted);
}

TEST_F(Runtime, ProcessAbortAndAbortLeaveTheRunAborted) {
    struct Case {
        const char* name;
        std::function<HRESULT(IDDMethodRuntime*)> call;
    };
    const Case cases[] = {
        {"ProcessAbort", [](IDDMethodRuntime* r) { return r->ProcessAbort(); }},
        {"Abort", [](IDDMethodRuntime* r) {
             VARIANT_BOOL flag = VARIANT_FALSE;
             return r->Abort(&flag);
         }},
    };
    for (const auto& c : cases) {
        runtime_ = newRuntime(u"m");
        EXPECT_FALSE(aborted()) << c.name;
        ASSERT_EQ(c.call(runtime_.get()), S_OK) << c.name;
        EXPECT_TRUE(aborted()) << c.name;
        EXPECT_TRUE(aborted()) << c.name << " (stays)";
    }
    EXPECT_FALSE(script_.runs[0].aborted) << "runs keep their own state";
}

TEST_F(Runtime, AbortMethodsFollowAddAndRemoveByNameInOrder) {
    VARIANT_BOOL ok = 0;
    EXPECT_TRUE(abortList().empty());
    for (auto name : {u"a_first", u"b_second", u"c_third"}) ASSERT_EQ(runtime_->AddAbortMethod(Bstr(name).get(), &ok), S_OK);
    auto snapshot = abortList();
    ASSERT_EQ(runtime_->RemoveAbortMethod(StaticBstr(u"b_second"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(runtime_->RemoveAbortMethod(StaticBstr(u"not_there"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_EQ(runtime_->AddAbortMethod(StaticBstr(u"d_fourth"), &ok), S_OK);
    EXPECT_EQ(snapshot, (std::vector<std::string>{"a_first", "b_second", "c_third"}));
    EXPECT_EQ(abortList(), (std::vector<std::string>{"a_first", "c_third", "d_fourth"}));
}

TEST_F(Runtime, FaultInjectedAtCallNIsReturnedByThatCall) {
    Instruments::get().resetCalls();
    Instruments::get().failAt(3, DISP_E_OVERFLOW);
    LONG dropped = 0;
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(runtime_->SetAllResponseCodesHandling(StatusHandlingAction_Ignore), S_OK);
    EXPECT_EQ(runtime_->SendCommand(15, &dropped), S_OK);
    EXPECT_EQ(runtime_->ProcessAbort(), DISP_E_OVERFLOW);
    EXPECT_EQ(runtime_->get_Aborted(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE) << "a failed ProcessAbort does nothing";
    EXPECT_EQ(script_.calls, 3u) << "the failed call is not carried out";
}

TEST_F(Runtime, TraceOfAShortSequence) {
    auto status = charArray(CharArrayLength_StatusLength);
    IDDCharArray* s = status.get();
    script_.replies = {{HartResponseCode_Busy, {}}};
    script_.choices = {1};
    Instruments::get().setTracing(true);
    LONG result = 0;
    VARIANT_BOOL flag = 0;
    ASSERT_EQ(runtime_->SetCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore), S_OK);
    ASSERT_EQ(runtime_->SelectFromList(StaticBstr(u"|en|Choose"), noIds_.get(), StaticBstr(u"|en|Yes;No"), &result), S_OK);
    ASSERT_EQ(runtime_->Send(38, &s, &result), S_OK);
    BYTE code = 0;
    ASSERT_EQ(status->get_Item(0, &code), S_OK);
    ASSERT_EQ(runtime_->get_Aborted(&flag), S_OK);
    ASSERT_EQ(runtime_->ProcessAbort(), S_OK);
    ASSERT_EQ(runtime_->get_Aborted(&flag), S_OK);
    EXPECT_EQ(Instruments::get().traceText(),
              "DDMethodRuntime#1.SetCommStatusHandling(UI1:255, I4:0)\n"
              "DDMethodRuntime#1.SelectFromList(\"|en|Choose\", I2:0, \"|en|Yes;No\") -> I4:1\n"
              "DDMethodRuntime#1.Send(I4:38, DDCharArray#1)\n"
              "DDCharArray#1.get_Item(I4:0) -> UI1:32\n"
              "DDMethodRuntime#1.get_Aborted() -> BOOL:0\n"
              "DDMethodRuntime#1.ProcessAbort()\n"
              "DDMethodRuntime#1.get_Aborted() -> BOOL:-1\n");
    EXPECT_EQ(script_.runs[0].handling,
              (std::vector<HandlingCall>{{"SetCommStatusHandling", {StatusMask_AllBits, StatusHandlingAction_Ignore}}}));
}

TEST_F(Runtime, SetLocalsKeepsTheLastTable) {
    ComPtr<ICollection> table;
    ASSERT_EQ(CreateCollection(&table), S_OK);
    LONG counter = 7;
    VARIANT item;
    item.vt = LocalsVariantType_LongLocal;
    item.plVal = &counter;
    Variant key = Variant::str(u"counter");
    VARIANT m1 = MissingArgument(), m2 = MissingArgument();
    ASSERT_EQ(table->Add(&item, key.get(), &m1, &m2), S_OK);
    ICollection* raw = table.get();
    ASSERT_EQ(runtime_->SetLocals(&raw), S_OK);
    counter = 8;  // the table keeps the value of the moment
    EXPECT_EQ(hostCast<ScriptedRuntime>(runtime_.get())->locals(), table.get());
    EXPECT_EQ(script_.runs[0].locals, (std::vector<std::pair<std::string, std::string>>{{"counter", "I4:7"}}));
    EXPECT_EQ(script_.runs[0].localsTables, 1);
    EXPECT_EQ(runtime_->SetLocals(nullptr), E_POINTER);
}

TEST_F(Runtime, RunawayScriptEndsAsAUserAbortThenFails) {
    script_.callLimit = 3;
    Variant ids = Variant::i2(0);
    LONG choice = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
    EXPECT_EQ(choice, 0);
    // The fourth call is beyond the limit: the user aborts in it, and every later call fails.
    EXPECT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
    EXPECT_EQ(choice, -1);
    VARIANT_BOOL aborted = VARIANT_FALSE;
    EXPECT_EQ(runtime_->get_Aborted(&aborted), E_ABORT);
    EXPECT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), E_ABORT);
    EXPECT_TRUE(script_.runs.front().aborted);
}

TEST_F(Runtime, CallLimitIsDisarmedWhenTheRunEnds) {
    auto chars = charArray(1);  // another host object of the same host
    script_.callLimit = 1;
    Variant ids = Variant::i2(0);
    LONG choice = 0;
    ASSERT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
    ASSERT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);  // beyond the limit
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(chars->put_Length(2), E_ABORT);
    runtime_.reset();  // the run is over
    EXPECT_EQ(chars->put_Length(2), S_OK);
    // A later run from the same script is beyond the limit from its first call, and is stopped again.
    runtime_ = newRuntime(u"next_method");
    EXPECT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(chars->put_Length(2), E_ABORT);
}

TEST(EnglishText, PicksTheEnglishSegment) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"|en|Yes;No", u"Yes;No"},
        {u"Aborting method due to last error|fr|Abandon d? ? la derni?re erreur|de|Abbruch|kt|era", u"Aborting method due to last error"},
        {u"|en zz|Label|fr|Etiquette", u"Label"},
        {u"|fr|Oui|en|Yes|de|Ja", u"Yes"},
        {u"plain", u"plain"},
        {u"", u""},
        {u"a|b", u"a|b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(englishText(in), out) << toUtf8(in);
}

TEST(LanguageText, PicksTheLanguageOrFallsBackToEnglish) {
    EXPECT_EQ(languageText(u"Yes|fr|Oui|de|Ja|kt|hai", u"de"), u"Ja");
    EXPECT_EQ(languageText(u"Yes|fr|Oui|de|Ja|kt|hai", u"kt"), u"hai");
    EXPECT_EQ(languageText(u"|en|Yes", u"fr"), u"Yes");
    EXPECT_EQ(languageText(u"Yes|de|Ja", u"fr"), u"Yes");
}

TEST_F(Runtime, GetLanguageTextAndVarIdAnswerFromTheScript) {
    script_.varIds["pv"] = 11;
    Bstr text;
    ASSERT_EQ(runtime_->GetLanguageText(StaticBstr(u"|en|Hello|de|Hallo"), &text), S_OK);
    EXPECT_EQ(text.utf8(), "Hello");
    SHORT id = 0;
    ASSERT_EQ(runtime_->VarId(StaticBstr(u"pv"), &id), S_OK);
    EXPECT_EQ(id, 11);
    EXPECT_EQ(runtime_->VarId(StaticBstr(u"sv"), &id), DISP_E_MEMBERNOTFOUND);
}

TEST(MethodClasses, CharArrayAndMethodKeepWhatWasSet) {
    registerMethodClasses();
    Instruments::get().reset();
    {
        ComPtr<IDDCharArray> chars;
        ASSERT_EQ(CoCreateInstance(CLSID_DDCharArray, &chars), S_OK);
        ASSERT_EQ(chars->put_Length(CharArrayLength_StatusLength), S_OK);
        ASSERT_EQ(chars->put_Text(StaticBstr(u"Abcdef")), S_OK);  // longer than Length: kept whole
        Bstr text;
        ASSERT_EQ(chars->get_Text(&text), S_OK);
        EXPECT_EQ(text.utf8(), "Abcdef");
        BYTE b = 0;
        ASSERT_EQ(chars->get_Item(1, &b), S_OK);
        EXPECT_EQ(b, 'b');
        EXPECT_EQ(chars->get_Item(3, &b), DISP_E_BADINDEX);
        EXPECT_EQ(chars->get_Item(-1, &b), DISP_E_BADINDEX);
        EXPECT_EQ(chars->put_Length(-1), E_INVALIDARG);

        ComPtr<IDDMethod> method;
        ASSERT_EQ(CoCreateInstance(CLSID_DDMethod, &method), S_OK);
        ASSERT_EQ(method->put_Validity(VARIANT_FALSE), S_OK);
        ASSERT_EQ(method->put_Label(StaticBstr(u"|en|Loop test")), S_OK);
        EXPECT_EQ(renderText(inspect(method.get())),
                  "Method\n"
                  "  label: |en|Loop test\n"
                  "  validity: false\n");
    }
    EXPECT_EQ(Instruments::get().live("DDCharArray") + Instruments::get().live("DDMethod"), 0);
}

}  // namespace
