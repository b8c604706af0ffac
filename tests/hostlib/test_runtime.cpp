// The scripted method runtime: queued answers, aborts, the abort-method list, fault injection,
// the trace, and the character arrays it fills.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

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
        script_.defaults = true;  // empty queues give the default answers
        runtime_ = newRuntime(u"test_method");
    }
    void TearDown() override {
        script_.console = nullptr;  // a test's console is gone before its last runtime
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

// A reader that takes the trace as it goes drops the lines it has taken, and may do so while a call is under
// way (its console is told of an exchange): that call still gets its result on its own line, and a line
// cleared before its result comes gets none, nor does any later line.
TEST_F(Runtime, ATraceReaderDropsWhatItTookWhileACallIsUnderWay) {
    struct Taker final : Console {
        std::vector<std::string> taken;
        bool all = false;  // the call's own line too
        void exchange(const Exchange&) override {
            auto& in = Instruments::get();
            const std::size_t keep = all ? 0 : 1;
            taken.insert(taken.end(), in.trace().begin(), in.trace().end() - static_cast<std::ptrdiff_t>(keep));
            in.dropTrace(in.trace().size() - keep);
        }
    } taker;
    script_.console = &taker;
    script_.choices = {1, 0};
    auto& in = Instruments::get();
    in.setTracing(true);
    const std::size_t first = in.traceStart();
    LONG result = 0;
    ASSERT_EQ(runtime_->SetCommErrorHandling(StatusHandlingAction_Ignore), S_OK);
    ASSERT_EQ(runtime_->SelectFromList(StaticBstr(u"A"), noIds_.get(), StaticBstr(u"Yes;No"), &result), S_OK);
    EXPECT_EQ(taker.taken, std::vector<std::string>{"DDMethodRuntime#1.SetCommErrorHandling(I4:0)"});
    EXPECT_EQ(in.traceStart(), first + 1);
    EXPECT_EQ(in.traceText(), "DDMethodRuntime#1.SelectFromList(\"A\", I2:0, \"Yes;No\") -> I4:1\n");

    taker.all = true;
    ASSERT_EQ(runtime_->SelectFromList(StaticBstr(u"B"), noIds_.get(), StaticBstr(u"Yes;No"), &result), S_OK);
    ASSERT_EQ(runtime_->SetCommErrorHandling(StatusHandlingAction_Ignore), S_OK);
    EXPECT_EQ(in.traceStart(), first + 3);
    EXPECT_EQ(in.traceText(), "DDMethodRuntime#1.SetCommErrorHandling(I4:0)\n") << "a result on another line";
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

// A console that hears of each runaway stop: the run told, and whether an abort method was stopped.
struct RunawayTold final : Console {
    std::vector<std::pair<std::size_t, bool>> stops;
    void runawayStopped(const ScriptedRuntime& runtime) override {
        stops.emplace_back(runtime.run(), runtime.script().runaway->abortMethodsStopped);
    }
};

// The runaway guard counts the calls since the last answer taken: a run that takes answers is never stopped,
// however long it runs; a method that loops on calls that take no answer is stopped by the call beyond the limit
// as a user abort, and so is each later exchange of that run, which takes no answer; another run (an abort
// method's) is answered as usual until the calls go beyond the abort methods' bound too: from then on every
// call fails. The console hears of each stop once.
TEST_F(Runtime, RunawayGuardStopsAMethodThatLoopsWithoutAnAnswerAndRunsItsAbortMethod) {
    RunawayTold told;
    script_.console = &told;
    script_.callLimit = 3;
    script_.abortCallLimit = 6;
    Variant ids = Variant::i2(0);
    LONG choice = 0;
    // Twenty rounds of an answer and two calls that take none: far beyond the limit, and never stopped. (A
    // default answer is made up and takes none: the rounds' answers are queued.)
    script_.choices.assign(21, 0);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
        EXPECT_EQ(choice, 0);
        EXPECT_FALSE(aborted());
        EXPECT_FALSE(aborted());
    }
    EXPECT_FALSE(script_.runaway);
    // After one more answer the method loops on its own: three calls, and the fourth is a user abort.
    ASSERT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);
    EXPECT_TRUE(script_.choices.empty());
    int calls = 0;
    while (!aborted()) ASSERT_LT(++calls, 100) << "the loop was never stopped";
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(script_.runaway);
    EXPECT_EQ(script_.runaway->run, 0u);
    script_.choices.push_back(2);
    EXPECT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);  // 2 calls after the stop
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(script_.choices.size(), 1u) << "the stopped run took an answer";
    EXPECT_EQ(told.stops, (std::vector<std::pair<std::size_t, bool>>{{0, false}}));

    // Its abort method's run is answered as usual up to 6 calls from the stop, answers taken or not.
    auto abortMethod = newRuntime(u"abort_method");
    EXPECT_EQ(abortMethod->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);  // 3
    EXPECT_EQ(choice, 2);
    VARIANT_BOOL abortedToo = VARIANT_TRUE;
    for (int call = 4; call <= 6; ++call) {
        EXPECT_EQ(abortMethod->get_Aborted(&abortedToo), S_OK) << call;
        EXPECT_EQ(abortedToo, VARIANT_FALSE) << call;
    }
    EXPECT_EQ(abortMethod->SelectFromList(nullptr, ids.get(), nullptr, &choice), S_OK);  // 7: beyond them
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(told.stops, (std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}}));
    EXPECT_EQ(abortMethod->get_Aborted(&abortedToo), E_ABORT);
    EXPECT_EQ(runtime_->SelectFromList(nullptr, ids.get(), nullptr, &choice), E_ABORT);
    EXPECT_FALSE(script_.runs[0].failure);
    EXPECT_TRUE(script_.runs[1].aborted);
}

// A stopped run that goes on past the guard with calls that are no exchanges is cut at the same bound: every
// call fails from there. No abort method ran, so none is taken as stopped, and the console hears of the trip
// alone.
TEST_F(Runtime, RunawayGuardCutsAStoppedRunThatGoesOnWithoutStoppingAnAbortMethod) {
    RunawayTold told;
    script_.console = &told;
    script_.callLimit = 3;
    script_.abortCallLimit = 5;
    script_.values["level"] = Variant::i2(1);
    SHORT level = 0;
    for (int call = 1; call <= 8; ++call) ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"level"), &level), S_OK) << call;
    ASSERT_TRUE(script_.runaway);
    EXPECT_TRUE(aborted());  // call 9: beyond the bound, carried out, and every later call fails
    EXPECT_EQ(runtime_->IVarValue(StaticBstr(u"level"), &level), E_ABORT);
    EXPECT_FALSE(script_.runaway->abortMethodsStopped);
    EXPECT_EQ(told.stops, (std::vector<std::pair<std::size_t, bool>>{{0, false}}));
}

// --- the ordered transcript ---------------------------------------------------------------------------

// A person at a terminal who gives the answers queued in `given`, and a record of what the run showed.
class RecordingConsole final : public Console {
public:
    std::deque<std::optional<Answer>> given;
    std::vector<std::string> events;
    std::vector<Exchange> met;

    void exchange(const Exchange& e) override {
        met.push_back(e);
        events.push_back(std::to_string(e.number) + " " + traits(e.kind).member + (e.runtime ? "" : " (no runtime)"));
    }
    std::optional<Answer> ask(const Exchange& e) override {
        events.push_back(std::to_string(e.number) + " asked");
        if (given.empty()) return std::nullopt;
        auto a = given.front();
        given.pop_front();
        return a;
    }
    void answered(const Exchange& e, const Answer* a) override {
        events.push_back(std::to_string(e.number) + (a ? " took " + a->text : " no answer"));
    }
    void valueSet(const Answer& v) override { events.push_back("value " + v.name); }
};

Answer line(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    Answer a;
    a.text = text;
    a.where = "answers:" + text;
    if (word == "choice") {
        a.kind = Answer::Kind::Choice;
        in >> a.choice;
    } else if (word == "edit") {
        a.kind = Answer::Kind::Edit;
        in >> a.entered;
    } else if (word == "keep" || word == "reject") {
        a.kind = word == "keep" ? Answer::Kind::Keep : Answer::Kind::Reject;
    } else if (word == "reply" || word == "more") {
        a.kind = word == "reply" ? Answer::Kind::Reply : Answer::Kind::More;
        int code = 0;
        in >> code;
        a.code = static_cast<BYTE>(code);
        for (int b; in >> b;) (word == "reply" ? a.status : a.data).push_back(static_cast<BYTE>(b));
    } else if (word == "value") {
        a.kind = Answer::Kind::Value;
        std::string pair;
        in >> pair;
        a.name = pair.substr(0, pair.find('='));
        a.assigned = Variant::i2(static_cast<SHORT>(std::stoi(pair.substr(pair.find('=') + 1))));
    } else {
        a.kind = Answer::Kind::Abort;
    }
    return a;
}

// Answers come only from the transcript or a person: no defaults.
class Transcript : public Runtime {
protected:
    void SetUp() override {
        Runtime::SetUp();
        script_.defaults = false;
        status_ = charArray(CharArrayLength_StatusLength);
        more_ = charArray(CharArrayLength_MoreStatusLength);
    }
    void TearDown() override {
        status_.reset();
        more_.reset();
        Runtime::TearDown();
    }
    void write(std::initializer_list<const char*> lines) {
        for (const char* l : lines) script_.transcript.push_back(line(l));
    }
    HRESULT select(LONG* choice) {
        return runtime_->SelectFromList(StaticBstr(u"|en|Pick"), noIds_.get(), StaticBstr(u"|en|A;B;C"), choice);
    }
    HRESULT send(LONG command = 3) {
        IDDCharArray* s = status_.get();
        LONG dropped = 0;
        return runtime_->Send(command, &s, &dropped);
    }
    HRESULT sendCommand(LONG command = 15) {
        LONG dropped = 0;
        return runtime_->SendCommand(command, &dropped);
    }
    HRESULT moreStatus() {
        IDDCharArray* s = status_.get();
        IDDCharArray* m = more_.get();
        LONG dropped = 0;
        return runtime_->GetMoreStatus(&s, &m, &dropped);
    }
    HRESULT editDev(LONG* result) {
        return runtime_->GetDevVarValue(StaticBstr(u"|en|Reading"), noIds_.get(), StaticBstr(u"meter"), result);
    }
    HRESULT editLocal(FLOAT& local, LONG* result) {
        VARIANT byRef;
        byRef.vt = LocalsVariantType_SingleLocal;
        byRef.pfltVal = &local;
        return runtime_->GetLocalVarValue(StaticBstr(u"|en|Low"), noIds_.get(), &byRef, result);
    }
    HRESULT acknowledge(LONG* result) { return runtime_->Acknowledge(StaticBstr(u"|en|Note"), noIds_.get(), result); }

    ComPtr<DDCharArray> status_, more_;
};

TEST_F(Transcript, EachAnswerGoesToTheNextExchangeThatNeedsOneInOrder) {
    // Written in dialog order: the local edit and the device-variable edit each take their own line, and
    // command 15 takes the first reply.
    write({"reply 0", "choice 2", "edit 2.5", "edit 4.75", "reject", "reply 8 64", "more 0 1 2 3"});
    LONG r = -9;
    FLOAT low = 0;
    ASSERT_EQ(sendCommand(15), S_OK);
    ASSERT_EQ(acknowledge(&r), S_OK);  // takes no line
    ASSERT_EQ(select(&r), S_OK);
    EXPECT_EQ(r, 2);
    ASSERT_EQ(editLocal(low, &r), S_OK);
    EXPECT_EQ(low, 2.5f);
    ASSERT_EQ(editDev(&r), S_OK);
    EXPECT_EQ(r, 0);
    DOUBLE meter = 0;
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"meter"), &meter), S_OK);
    EXPECT_EQ(meter, 4.75);
    ASSERT_EQ(editDev(&r), S_OK);
    EXPECT_EQ(r, 1) << "reject";
    ASSERT_EQ(send(), S_OK);
    EXPECT_EQ(status_->text(), (std::u16string{8, 64, 0}));
    ASSERT_EQ(moreStatus(), S_OK);
    EXPECT_EQ(more_->element(2), 3);
    EXPECT_TRUE(script_.transcript.empty());
    EXPECT_EQ(script_.exchanges, 8u);
    EXPECT_FALSE(aborted());
    EXPECT_FALSE(script_.mismatch);
    EXPECT_TRUE(script_.unanswered.empty());
}

// An answer that does not fit its exchange ends the input there: the mismatch names the exchange and the line,
// the exchange finds no answer (a user abort, a command not sent), and so does every later one; the run goes
// on, and so does an abort method's.
TEST_F(Transcript, AnAnswerThatDoesNotFitEndsTheInput) {
    struct Case {
        const char* line;
        std::function<HRESULT()> call;
        ExchangeKind kind;
        const char* reason;  // "" when the kinds differ
    };
    LONG r = 0;
    FLOAT local = 0;
    const Case cases[] = {
        {"choice 0", [&] { return sendCommand(); }, ExchangeKind::SendCommand, ""},
        {"reply 0", [&] { return select(&r); }, ExchangeKind::SelectFromList, ""},
        {"edit 1", [&] { return moreStatus(); }, ExchangeKind::GetMoreStatus, ""},
        {"more 0", [&] { return send(); }, ExchangeKind::Send, ""},
        {"choice 1", [&] { return editLocal(local, &r); }, ExchangeKind::GetLocalVarValue, ""},
        {"choice 3", [&] { return select(&r); }, ExchangeKind::SelectFromList,
         "out of range: the list has 3 options (0 to 2)"},
        {"choice -1", [&] { return select(&r); }, ExchangeKind::SelectFromList,
         "out of range: the list has 3 options (0 to 2)"},
        {"choice 4294967296", [&] { return select(&r); }, ExchangeKind::SelectFromList,
         "out of range: the list has 3 options (0 to 2)"},
        {"reply 0 64", [&] { return sendCommand(); }, ExchangeKind::SendCommand,
         "SendCommand fills no status array: give the response code alone"},
        {"reply 0 1 2 3", [&] { return send(); }, ExchangeKind::Send,
         "the status array holds 2 bytes after the response code"},
        {"abort", [&] { return send(); }, ExchangeKind::Send, "a user abort stands only at a dialog"},
    };
    for (const auto& c : cases) {
        script_ = MethodScript{};
        Instruments::get().clearFaults();
        runtime_ = newRuntime(u"m");
        write({"reply 0", c.line, "choice 1", "reply 0"});
        ASSERT_EQ(sendCommand(), S_OK) << c.line;
        status_->fill({7, 7, 7});
        EXPECT_EQ(c.call(), S_OK) << c.line;
        ASSERT_TRUE(script_.mismatch) << c.line;
        EXPECT_EQ(script_.mismatch->exchange.number, 2u) << c.line;
        EXPECT_EQ(script_.mismatch->exchange.kind, c.kind) << c.line;
        EXPECT_EQ(script_.mismatch->exchange.runtime, nullptr) << c.line;
        EXPECT_EQ(script_.mismatch->answer.where, std::string("answers:") + c.line);
        EXPECT_EQ(script_.mismatch->misfit.kind, *c.reason ? Misfit::Kind::Unfit : Misfit::Kind::OtherKind) << c.line;
        EXPECT_EQ(script_.mismatch->misfit.reason, c.reason) << c.line;
        EXPECT_TRUE(script_.inputEnded) << c.line;
        EXPECT_TRUE(script_.transcript.empty()) << c.line;
        ASSERT_EQ(script_.unanswered.size(), 1u) << c.line;
        EXPECT_EQ(script_.unanswered[0].number, 2u) << c.line;
        EXPECT_TRUE(aborted()) << c.line;
        if (c.kind == ExchangeKind::Send) {
            EXPECT_EQ(status_->text(), (std::u16string{7, 7, 7})) << "not sent";
        }
        if (c.kind == ExchangeKind::SelectFromList) {
            EXPECT_EQ(r, -1) << c.line;
        }
        // The abort method's exchanges find no answer either; its acknowledgement goes on.
        runtime_ = newRuntime(u"abort_method");
        LONG ack = -1;
        EXPECT_EQ(acknowledge(&ack), S_OK) << c.line;
        EXPECT_EQ(ack, 0) << c.line;
        EXPECT_EQ(send(), S_OK) << c.line;
        EXPECT_EQ(script_.unanswered.size(), 2u) << c.line;
        EXPECT_TRUE(script_.runs[1].aborted) << c.line;
        EXPECT_FALSE(script_.runs[1].failure) << c.line;
    }
}

// What a misfit counts (options, bytes) is in the singular for one.
TEST(ExchangeTraits, AMisfitCountsInTheSingularForOne) {
    const auto exchange = [](ExchangeKind kind, std::u16string options, LONG statusLength, LONG moreLength) {
        Exchange e;
        e.kind = kind;
        e.options = std::move(options);
        e.statusLength = statusLength;
        e.moreLength = moreLength;
        return e;
    };
    const auto answer = [](Answer::Kind kind, long long choice, std::vector<BYTE> bytes) {
        Answer a;
        a.kind = kind;
        a.choice = choice;
        (kind == Answer::Kind::More ? a.data : a.status) = std::move(bytes);
        return a;
    };
    using K = Answer::Kind;
    const struct {
        Exchange e;
        Answer a;
        const char* reason;
    } cases[] = {
        {exchange(ExchangeKind::SelectFromList, u"A", 0, 0), answer(K::Choice, 1, {}),
         "out of range: the list has 1 option (0 to 0)"},
        {exchange(ExchangeKind::SelectFromList, u"A;B", 0, 0), answer(K::Choice, 2, {}),
         "out of range: the list has 2 options (0 to 1)"},
        {exchange(ExchangeKind::Send, u"", 2, 0), answer(K::Reply, 0, {1, 2}),
         "the status array holds 1 byte after the response code"},
        {exchange(ExchangeKind::Send, u"", 1, 0), answer(K::Reply, 0, {1}),
         "the status array holds 0 bytes after the response code"},
        {exchange(ExchangeKind::GetMoreStatus, u"", 3, 1), answer(K::More, 0, {1, 2}), "the more-status array holds 1 byte"},
    };
    for (const auto& c : cases) {
        const auto why = misfit(c.a, c.e);
        ASSERT_TRUE(why) << c.reason;
        EXPECT_EQ(why->reason, c.reason);
    }
    EXPECT_EQ(counted(1, "exchange"), "1 exchange");
    EXPECT_EQ(counted(0, "exchange"), "0 exchanges");
}

// Each kind of exchange takes the answer its traits name and no other; a user abort fits the dialogs only.
TEST(ExchangeTraits, EachKindTakesItsOwnAnswer) {
    using K = ExchangeKind;
    const std::vector<std::string> answers = {"choice 0", "edit 1", "keep", "reject", "reply 0", "more 0", "abort"};
    const struct {
        ExchangeKind kind;
        std::vector<std::string> fit;  // the answers that fit
    } cases[] = {
        {K::Acknowledge, {"abort"}},
        {K::SelectFromList, {"choice 0", "abort"}},
        {K::GetDevVarValue, {"edit 1", "keep", "reject", "abort"}},
        {K::GetLocalVarValue, {"edit 1", "keep", "reject", "abort"}},
        {K::Delay, {"abort"}},
        {K::PutMessage, {"abort"}},
        {K::DisplayResponseStatus, {"abort"}},
        {K::DisplayXmtrStatus, {"abort"}},
        {K::Send, {"reply 0"}},
        {K::SendCommand, {"reply 0"}},
        {K::GetMoreStatus, {"more 0"}},
    };
    for (const auto& c : cases) {
        Exchange e;
        e.kind = c.kind;
        e.options = u"A;B";
        e.statusLength = 3;
        e.moreLength = 25;
        const ExchangeTraits& t = traits(c.kind);
        for (const std::string& text : answers) {
            Answer a = line(text);
            const auto why = misfit(a, e);
            const bool fits = std::find(c.fit.begin(), c.fit.end(), text) != c.fit.end();
            EXPECT_EQ(!why, fits) << t.member << ": " << text;
            if (why && text != "abort") {
                EXPECT_EQ(why->kind, Misfit::Kind::OtherKind) << t.member << ": " << text;
            }
            if (fits && text != "abort" && text != "keep" && text != "reject") {
                EXPECT_EQ(text.rfind(form(*t.answer).keyword, 0), 0u) << t.member << " answered by its keyword";
            }
        }
        EXPECT_EQ(misfit(line("abort"), e).has_value(), !t.dialog) << t.member;
    }
}

// With no answer left, an exchange that needs one is a user abort at it: a dialog is cancelled, a command
// is not sent (its status array keeps what it held), and nothing takes a made-up answer.
TEST_F(Transcript, AnExchangeWithoutAnAnswerIsAUserAbort) {
    status_->fill({8, 1, 2});
    FLOAT local = 7;
    LONG r = 0;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"SelectFromList", [&] { ASSERT_EQ(select(&r), S_OK); EXPECT_EQ(r, -1); }},
        {"GetDevVarValue", [&] { ASSERT_EQ(editDev(&r), S_OK); EXPECT_EQ(r, 1); }},
        {"GetLocalVarValue", [&] { ASSERT_EQ(editLocal(local, &r), S_OK); EXPECT_EQ(r, 1); EXPECT_EQ(local, 7.0f); }},
        {"Send", [&] { ASSERT_EQ(send(), S_OK); EXPECT_EQ(status_->text(), (std::u16string{8, 1, 2})); }},
        {"SendCommand", [&] { ASSERT_EQ(sendCommand(), S_OK); }},
        {"GetMoreStatus", [&] { ASSERT_EQ(moreStatus(), S_OK); EXPECT_EQ(status_->element(0), 8); }},
    };
    for (const auto& [member, call] : cases) {
        runtime_ = newRuntime(u"m");
        const std::size_t before = script_.unanswered.size();
        call();
        EXPECT_TRUE(aborted()) << member;
        ASSERT_EQ(script_.unanswered.size(), before + 1) << member;
        EXPECT_EQ(traits(script_.unanswered.back().kind).member, std::string(member));
        EXPECT_EQ(script_.unanswered.back().number, script_.exchanges) << member;
    }
    EXPECT_FALSE(script_.mismatch);
}

TEST_F(Transcript, ValueLinesTakeEffectWhereTheyStand) {
    script_.values["write_protect"] = Variant::i2(0);
    write({"value mode=3", "reply 0", "value write_protect=1", "choice 1"});
    SHORT v = -1;
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"mode"), &v), S_OK);
    EXPECT_EQ(v, 3) << "a value at the front takes effect at once";
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"write_protect"), &v), S_OK);
    EXPECT_EQ(v, 0) << "not before the command it follows";
    ASSERT_EQ(sendCommand(), S_OK);
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"write_protect"), &v), S_OK);
    EXPECT_EQ(v, 1) << "the device's reply data, right after the command";
    LONG r = 0;
    ASSERT_EQ(select(&r), S_OK);
    EXPECT_EQ(r, 1);
}

// An answer's own effect comes first, then the value lines after it: an edited variable that a value line
// then sets holds the value line's value.
TEST_F(Transcript, AnAnswersEffectComesBeforeTheValueLinesAfterIt) {
    write({"edit 12.5", "value meter=7", "edit 3", "reply 0", "value meter=9"});
    LONG r = -1;
    DOUBLE meter = 0;
    ASSERT_EQ(editDev(&r), S_OK);
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"meter"), &meter), S_OK);
    EXPECT_EQ(meter, 7.0);
    ASSERT_EQ(editDev(&r), S_OK);
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"meter"), &meter), S_OK);
    EXPECT_EQ(meter, 3.0) << "an edit with no value line after it";
    ASSERT_EQ(sendCommand(), S_OK);
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"meter"), &meter), S_OK);
    EXPECT_EQ(meter, 9.0);
}

// An edit takes the type of what it edits, a device variable's from the script's types (a real when it
// has none) or a local's from its VARIANT, and keeps the value as that type; keep accepts the value as it
// stands. The console sees the type and the value as it stands.
TEST_F(Transcript, AnEditTakesTheTypeOfWhatItEdits) {
    ValueType unit;
    unit.form = ValueType::Form::Text, unit.name = "Ascii", unit.stored = VT_BSTR, unit.size = 4;
    ValueType mode;
    mode.form = ValueType::Form::OneOf, mode.name = "Enumerated", mode.stored = VT_I4;
    mode.values = {{0, u"|en|Off"}, {1, u"|en|On"}};
    script_.types = {{"unit", unit}, {"mode", mode}};
    script_.values["mode"] = Variant::i2(0);
    RecordingConsole console;
    script_.console = &console;
    const struct {
        const char16_t* variable;
        const char* line;
        const char* kept;  // the variable's value afterwards, as traced
    } cases[] = {
        {u"unit", "edit L/MN", "BSTR:\"L/MN\""},
        {u"mode", "edit 1", "I4:1"},
        {u"mode", "keep", "I4:1"},
        {u"meter", "edit 4.5", "R8:4.5"},
        {u"unit", "edit 1234", "BSTR:\"1234\""},
    };
    for (const auto& c : cases) {
        write({c.line});
        LONG r = -1;
        ASSERT_EQ(runtime_->GetDevVarValue(StaticBstr(u"|en|Value"), noIds_.get(), Bstr(c.variable).get(), &r), S_OK) << c.line;
        EXPECT_EQ(r, 0) << c.line;
        EXPECT_EQ(fmt(script_.values[toUtf8(c.variable)].raw()), c.kept) << c.line;
    }
    SHORT i = 0;
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"mode"), &i), S_OK);
    EXPECT_EQ(i, 1);
    ASSERT_EQ(console.met.size(), 5u);
    EXPECT_EQ(console.met[1].type.name, "Enumerated");
    EXPECT_EQ(fmt(console.met[1].current.raw()), "I2:0") << "the value as it stands";
    EXPECT_EQ(fmt(console.met[2].current.raw()), "I4:1");

    LONG whole = 5;
    VARIANT local;
    local.vt = LocalsVariantType_LongLocal;
    local.plVal = &whole;
    write({"edit 0x10", "keep"});
    LONG r = -1;
    ASSERT_EQ(runtime_->GetLocalVarValue(StaticBstr(u"|en|Count"), noIds_.get(), &local, &r), S_OK);
    EXPECT_EQ(whole, 16);
    ASSERT_EQ(runtime_->GetLocalVarValue(StaticBstr(u"|en|Count"), noIds_.get(), &local, &r), S_OK);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(whole, 16);
    EXPECT_EQ(console.met.back().type.name, "I4 local");
    EXPECT_EQ(fmt(console.met.back().current.raw()), "I4:16");

    BSTR text = nullptr;
    local.vt = VT_BYREF | VT_BSTR;
    local.pbstrVal = &text;
    EXPECT_EQ(runtime_->GetLocalVarValue(StaticBstr(u"|en|Name"), noIds_.get(), &local, &r), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(console.met.size(), 7u) << "a local of no editable type meets no one";
}

// An edit that the type does not take ends the input there, naming what the type takes; the value stays.
TEST_F(Transcript, AnEditTheTypeDoesNotTakeEndsTheInput) {
    ValueType mode;
    mode.form = ValueType::Form::OneOf, mode.name = "Enumerated", mode.stored = VT_I4;
    mode.values = {{1, u"On"}, {0, u"Off"}};
    FLOAT single = 2;
    SHORT small = 0;
    const struct {
        const char* line;
        std::function<HRESULT()> call;
        const char* reason;
    } cases[] = {
        {"edit 99", [&] { LONG r; return runtime_->GetDevVarValue(nullptr, noIds_.get(), StaticBstr(u"mode"), &r); },
         "mode takes one of 0, 1 (Enumerated)"},
        {"edit LITR", [&] { LONG r; return runtime_->GetDevVarValue(nullptr, noIds_.get(), StaticBstr(u"meter"), &r); },
         "meter takes a real number from -1.7976931348623157e+308 to 1.7976931348623157e+308, or nan (real)"},
        {"edit 1.5e", [&] { LONG r; return editLocal(single, &r); },
         "the local takes a real number from -3.4028235e+38 to 3.4028235e+38, or nan (R4 local)"},
        {"edit 40000",
         [&] {
             LONG r;
             VARIANT local;
             local.vt = VT_BYREF | VT_I2;
             local.piVal = &small;
             return runtime_->GetLocalVarValue(nullptr, noIds_.get(), &local, &r);
         },
         "the local takes a whole number from -32768 to 32767 (I2 local)"},
    };
    for (const auto& c : cases) {
        script_ = MethodScript{};
        script_.types = {{"mode", mode}};
        script_.values["mode"] = Variant::i4(1);
        Instruments::get().clearFaults();
        runtime_ = newRuntime(u"m");
        write({c.line});
        EXPECT_EQ(c.call(), S_OK) << c.line;
        ASSERT_TRUE(script_.mismatch) << c.line;
        EXPECT_EQ(script_.mismatch->misfit.kind, Misfit::Kind::Unfit) << c.line;
        EXPECT_EQ(script_.mismatch->misfit.reason, c.reason) << c.line;
        EXPECT_EQ(fmt(script_.values["mode"].raw()), "I4:1") << c.line;
    }
    EXPECT_EQ(single, 2.0f);
    EXPECT_EQ(small, 0);
    Instruments::get().clearFaults();
}

// An abort line answers the next dialog, also one that needs no answer; abort-at counts exchanges only
// (abort-flag reads, locals tables and other calls do not count).
TEST_F(Transcript, AUserAbortIsWrittenAtItsDialog) {
    LONG r = 0;
    write({"reply 0", "abort", "choice 0"});
    ASSERT_EQ(sendCommand(), S_OK);
    EXPECT_FALSE(aborted());
    ASSERT_EQ(acknowledge(&r), S_OK);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(aborted());
    EXPECT_EQ(script_.transcript.size(), 1u) << "the choice stays for the next list";

    script_ = MethodScript{};
    runtime_ = newRuntime(u"m");
    Answer at = line("abort");
    at.kind = Answer::Kind::AbortAt;
    at.exchange = 3;
    script_.abortAt = at;
    write({"reply 0", "choice 1"});
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(aborted());
    ASSERT_EQ(sendCommand(), S_OK);  // 1
    ASSERT_EQ(runtime_->SetCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore), S_OK);
    ASSERT_EQ(acknowledge(&r), S_OK);  // 2
    EXPECT_FALSE(aborted());
    ASSERT_EQ(select(&r), S_OK);  // 3
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(aborted());
    EXPECT_EQ(script_.transcript.size(), 1u) << "the aborted list takes no line";

    // An abort line meets a command: it does not fit there, and ends the input.
    script_ = MethodScript{};
    runtime_ = newRuntime(u"m");
    write({"abort", "reply 0"});
    EXPECT_EQ(send(), S_OK);
    ASSERT_TRUE(script_.mismatch);
    EXPECT_EQ(script_.mismatch->misfit.reason, "a user abort stands only at a dialog");
    EXPECT_TRUE(aborted());
}

// The console sees every exchange, numbered over all runs, before it is answered, and answers what the
// transcript does not; it gets the identifiers of the prompt and the runtime while the exchange lasts.
TEST_F(Transcript, TheConsoleSeesEachExchangeAndAnswersWhatTheTranscriptDoesNot) {
    RecordingConsole console;
    script_.console = &console;
    write({"reply 0", "value level=2"});
    Answer person;
    person.kind = Answer::Kind::Choice;
    person.choice = 1;
    person.text = "choice 1";
    console.given = {person, std::nullopt};
    SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 2);
    static_cast<LONG*>(ids->data)[0] = 60;
    static_cast<LONG*>(ids->data)[1] = 7;
    VARIANT idArg;
    idArg.vt = LocalsVariantType_LongArrayLocal;
    idArg.pparray = &ids;
    LONG r = 0;
    ASSERT_EQ(sendCommand(), S_OK);
    ASSERT_EQ(runtime_->Acknowledge(StaticBstr(u"|en|Fixed at %[.3f]{0} mA."), &idArg, &r), S_OK);
    runtime_ = newRuntime(u"abort_method");
    ASSERT_EQ(select(&r), S_OK);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(send(), S_OK);
    SafeArrayDestroy(ids);
    EXPECT_EQ(console.events, (std::vector<std::string>{"1 SendCommand", "1 took reply 0", "value level", "2 Acknowledge",
                                                        "3 SelectFromList", "3 asked", "3 took choice 1", "4 Send",
                                                        "4 asked", "4 no answer"}));
    ASSERT_EQ(console.met.size(), 4u);
    EXPECT_EQ(console.met[1].ids, (std::vector<LONG>{60, 7}));
    EXPECT_EQ(console.met[1].text, u"|en|Fixed at %[.3f]{0} mA.");
    EXPECT_EQ(console.met[2].run, 1u);
    EXPECT_EQ(console.met[3].command, 3);
    EXPECT_EQ(console.met[3].statusLength, CharArrayLength_StatusLength);
    EXPECT_TRUE(script_.runs[1].aborted);
}

// A status display shows all 16 bits of the value passed, bit 15 too (a negative SHORT).
TEST_F(Transcript, AStatusDisplayShowsAllSixteenBits) {
    RecordingConsole console;
    script_.console = &console;
    ASSERT_EQ(runtime_->DisplayXmtrStatus(StaticBstr(u"device_status"), static_cast<SHORT>(0x8021)), S_OK);
    ASSERT_EQ(console.met.size(), 1u);
    EXPECT_EQ(console.met[0].code, 0x8021);
    EXPECT_EQ(title(console.met[0]), "DisplayXmtrStatus device_status, bits 0x8021");
}

// A person who reads a dialog that needs no answer may abort at it, or go on; an abort line of the
// transcript comes before the person. Where the person's input ends, the dialog found no answer: a user
// abort, recorded as such.
TEST_F(Transcript, APersonMayAbortAtADialogThatNeedsNoAnswer) {
    enum class Does { GoOn, Abort, End };
    class Reader final : public Console {
    public:
        std::deque<Does> does;  // one per dialog read
        std::vector<std::string> read;
        Reading pause(const Exchange& e) override {
            read.push_back(traits(e.kind).member);
            const Does next = does.empty() ? Does::GoOn : does.front();
            if (!does.empty()) does.pop_front();
            if (next == Does::End) return {.inputEnded = true};
            if (next == Does::GoOn) return {};
            Answer a;
            a.kind = Answer::Kind::Abort;
            a.text = "abort";
            return {.abort = a};
        }
    } console;
    script_.console = &console;
    console.does = {Does::GoOn, Does::Abort, Does::End};
    LONG r = -1;
    ASSERT_EQ(runtime_->Acknowledge(StaticBstr(u"|en|Read this"), noIds_.get(), &r), S_OK);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(aborted());
    ASSERT_EQ(runtime_->PutMessage(StaticBstr(u"|en|And this"), noIds_.get()), S_OK);
    EXPECT_TRUE(aborted());
    EXPECT_TRUE(script_.unanswered.empty());

    runtime_ = newRuntime(u"abort_method");
    write({"abort"});
    ASSERT_EQ(runtime_->Acknowledge(StaticBstr(u"|en|Aborted"), noIds_.get(), &r), S_OK);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(console.read, (std::vector<std::string>{"Acknowledge", "PutMessage"}));

    runtime_ = newRuntime(u"next_method");
    ASSERT_EQ(runtime_->Acknowledge(StaticBstr(u"|en|Input ends here"), noIds_.get(), &r), S_OK);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(aborted());
    ASSERT_EQ(script_.unanswered.size(), 1u);
    EXPECT_EQ(script_.unanswered[0].number, 4u);
    EXPECT_EQ(script_.unanswered[0].kind, ExchangeKind::Acknowledge);
}

// A response display after its command found no answer (and so was not sent) names that exchange: the code
// it is given is no reply to it. An answered sending clears that; each command and each run has its own.
TEST_F(Transcript, AResponseDisplayAfterACommandNotSentNamesThatExchange) {
    RecordingConsole console;
    script_.console = &console;
    write({"reply 5"});
    const auto display = [&](LONG command, BYTE code) {
        EXPECT_EQ(runtime_->DisplayResponseStatus(command, code), S_OK);
        return console.met.back();
    };
    ASSERT_EQ(send(40), S_OK);  // 1
    EXPECT_EQ(display(40, 5).notSent, 0u);
    ASSERT_EQ(send(40), S_OK);  // 3: no answer, the status array keeps the earlier reply's code
    ASSERT_EQ(status_->element(0), 5);
    const Exchange stale = display(40, status_->element(0));
    EXPECT_EQ(stale.notSent, 3u);
    EXPECT_EQ(title(stale), "DisplayResponseStatus command 40");
    EXPECT_EQ(display(41, 5).notSent, 0u) << "another command";
    ASSERT_EQ(sendCommand(15), S_OK);  // 6
    ASSERT_EQ(moreStatus(), S_OK);     // 7: command 48
    EXPECT_EQ(display(15, 5).notSent, 6u);
    EXPECT_EQ(display(48, 5).notSent, 7u);

    write({"reply 7"});
    ASSERT_EQ(send(40), S_OK);
    const Exchange answered = display(40, 7);
    EXPECT_EQ(answered.notSent, 0u);
    EXPECT_EQ(title(answered), "DisplayResponseStatus command 40, response code 7");

    runtime_ = newRuntime(u"abort_method");
    ASSERT_EQ(sendCommand(15), S_OK);
    runtime_ = newRuntime(u"next_method");
    EXPECT_EQ(display(15, 0).notSent, 0u) << "another run's sending";
}

// A device variable without a value reads as 0, and the console is told; one with a value is not told.
TEST_F(Runtime, AReadOfAVariableWithoutAValueIsTold) {
    class Reads final : public Console {
    public:
        std::vector<std::string> withoutValue;
        void readWithoutValue(const std::string& variable) override { withoutValue.push_back(variable); }
    } console;
    script_.console = &console;
    script_.values["unset"] = Variant();
    script_.values["zero"] = Variant::i2(0);
    SHORT i = -1;
    DOUBLE d = -1;
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"unset"), &i), S_OK);
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"unset"), &d), S_OK);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0.0);
    ASSERT_EQ(runtime_->IVarValue(StaticBstr(u"zero"), &i), S_OK);
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"zero"), &d), S_OK);
    EXPECT_EQ(console.withoutValue, (std::vector<std::string>{"unset", "unset"}));
}

// A read that fails is the run's failure: the call as traced, its code and what was read; the first one stays.
TEST_F(Runtime, AFailingReadIsTheRunsFailureWithItsReason) {
    script_.values["tag"] = Variant::str(u"FT-101");
    script_.values["big"] = Variant::i4(70000);
    SHORT i = 0;
    DOUBLE d = 0;
    const struct {
        const char* call;
        std::function<HRESULT()> read;
        HRESULT code;
        const char* why;
    } cases[] = {
        {"IVarValue(\"tag\")", [&] { return runtime_->IVarValue(StaticBstr(u"tag"), &i); }, DISP_E_TYPEMISMATCH,
         "a 16-bit integer read of the text \"FT-101\""},
        {"FVarValue(\"tag\")", [&] { return runtime_->FVarValue(StaticBstr(u"tag"), &d); }, DISP_E_TYPEMISMATCH,
         "a real read of the text \"FT-101\""},
        {"IVarValue(\"big\")", [&] { return runtime_->IVarValue(StaticBstr(u"big"), &i); }, DISP_E_OVERFLOW,
         "a 16-bit integer read of the value I4:70000, beyond -32768 to 32767"},
        {"FVarValue(\"nosuch\")", [&] { return runtime_->FVarValue(StaticBstr(u"nosuch"), &d); }, DISP_E_MEMBERNOTFOUND,
         "no device variable of that name"},
        {"VarId(\"nosuch\")", [&] { return runtime_->VarId(StaticBstr(u"nosuch"), &i); }, DISP_E_MEMBERNOTFOUND,
         "no device variable of that name"},
    };
    for (const auto& c : cases) {
        runtime_ = newRuntime(u"m");
        EXPECT_EQ(c.read(), c.code) << c.call;
        const auto& failure = script_.runs.back().failure;
        ASSERT_TRUE(failure) << c.call;
        EXPECT_EQ(failure->call, c.call);
        EXPECT_EQ(failure->code, c.code) << c.call;
        EXPECT_EQ(failure->why, c.why) << c.call;
    }
    EXPECT_EQ(runtime_->IVarValue(StaticBstr(u"tag"), &i), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(script_.runs.back().failure->call, "VarId(\"nosuch\")") << "the first failure stays";
    runtime_ = newRuntime(u"reads");
    ASSERT_EQ(runtime_->FVarValue(StaticBstr(u"big"), &d), S_OK);
    EXPECT_FALSE(script_.runs.back().failure) << "a run whose reads succeed";
}

// An abort-at passes over the exchanges that are no dialog and stands at the first dialog from its exchange on,
// once: a dialog after it is not aborted again.
TEST_F(Transcript, AnAbortAtStandsAtTheFirstDialogFromItsExchangeOn) {
    Answer at = line("abort");
    at.kind = Answer::Kind::AbortAt;
    at.exchange = 2;
    script_.abortAt = at;
    write({"reply 0", "reply 0", "choice 1"});
    LONG r = -1;
    ASSERT_EQ(sendCommand(), S_OK);  // 1
    ASSERT_EQ(send(), S_OK);         // 2: no dialog
    EXPECT_FALSE(aborted());
    EXPECT_FALSE(script_.mismatch);
    ASSERT_EQ(acknowledge(&r), S_OK);  // 3
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(aborted());
    EXPECT_FALSE(script_.abortAt) << "taken where it stood";

    runtime_ = newRuntime(u"abort_method");
    ASSERT_EQ(select(&r), S_OK);  // 4
    EXPECT_EQ(r, 1) << "it stood once";
    EXPECT_FALSE(script_.runs[1].aborted);
}

// The console hears of a run's end when its runtime is released: an abort method's run, which the aborted
// run's runtime outlives, before the aborted run; of a runtime that outlives its script, nothing.
TEST_F(Runtime, TheConsoleHearsOfARunsEndWhenItsRuntimeIsReleased) {
    class Ends final : public Console {
    public:
        std::vector<std::string> ended;
        void runEnds(const ScriptedRuntime& runtime) override {
            ended.push_back(runtime.record().method + " " + std::to_string(runtime.run()));
        }
    } console;
    script_.console = &console;
    ComPtr<IDDMethodRuntime> abortMethod = newRuntime(u"abort_method");
    EXPECT_TRUE(console.ended.empty());
    abortMethod.reset();
    EXPECT_EQ(console.ended, (std::vector<std::string>{"abort_method 1"}));
    runtime_.reset();
    EXPECT_EQ(console.ended, (std::vector<std::string>{"abort_method 1", "test_method 0"}));

    // A runtime kept beyond its script tells no one: the script it would read is gone.
    ComPtr<IDispatch> kept;
    {
        MethodScript gone;
        gone.console = &console;
        Bstr name(u"kept");
        BSTR raw = name.get();
        ASSERT_EQ(createScriptedRuntime(gone, nullptr, &raw, &kept), S_OK);
    }
    kept.reset();
    EXPECT_EQ(console.ended.size(), 2u);
}

TEST_F(Runtime, CallLimitIsDisarmedWhenTheRunEnds) {
    auto chars = charArray(1);  // another host object of the same host
    script_.callLimit = 1;
    script_.abortCallLimit = 0;  // every call beyond the limit fails at once
    Variant ids = Variant::i2(0);
    LONG choice = 0;
    VARIANT_BOOL flag = 0;
    ASSERT_EQ(runtime_->get_Aborted(&flag), S_OK);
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
    // A text joined from pieces has a segment per piece: all of them show.
    const std::u16string joined = u"|en|This method will change device output.\r\n|en|Warning- Remove loop.";
    EXPECT_EQ(englishText(joined), u"This method will change device output.\r\nWarning- Remove loop.");
    EXPECT_EQ(languageText(u"|en|A |de|B |en|C|de|D", u"de"), u"B D");
    EXPECT_EQ(languageText(u"|en|A |de|B |en|C|de|D", u"fr"), u"A C");
}

// In "kt" the runs kept in Latin letters stand between ".b." and ".e."; shown, the markers go, also where
// the text is a list whose run spans a ";" and where the text came back from GetLanguageText untagged.
TEST(LanguageText, ShowsKtWithoutTheMarkersOfItsLatinRuns) {
    const struct {
        std::u16string text, language, shown;
    } cases[] = {
        {u"mA|kt|.b.mA.e.", u"kt", u"mA"},
        {u"AO fixed|fr|Sortie ana const|kt|.b.AO.e.ha koteisareteimasu", u"kt", u"AOha koteisareteimasu"},
        {u"|en|x|kt|.b.AO .e.ara-mutaipu. .b.Note - .e.dezitaruti", u"kt", u"AO ara-mutaipu. Note - dezitaruti"},
        {u"Yes;No|fr|Oui;Non|de|Ja;Nein|kt|.b.Yes;No.e.", u"kt", u"Yes;No"},
        {u".b.Yes;No.e.", u"kt", u"Yes;No"},  // the kt segment as GetLanguageText hands it back
        {u"|en|i.e. this|kt|.b.x", u"kt", u".b.x"},    // no ".e." after it: stays
        {u"That is, i.e. this", u"kt", u"That is, i.e. this"},  // no ".b." before it: stays
        {u".b.Yes;No.e.", u"en", u".b.Yes;No.e."},    // other languages show the text as it is
        {u"mA|kt|.b.mA.e.", u"en", u"mA"},
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(languageText(c.text, c.language)), toUtf8(c.shown)) << toUtf8(c.text);
    // As stored, the markers stay.
    EXPECT_EQ(toUtf8(languageSegments(u"Yes;No|kt|.b.Yes;No.e.", u"kt")), ".b.Yes;No.e.");
}

TEST_F(Runtime, GetLanguageTextAndVarIdAnswerFromTheScript) {
    script_.varIds["pv"] = 11;
    Bstr text;
    ASSERT_EQ(runtime_->GetLanguageText(StaticBstr(u"|en|Hello|de|Hallo"), &text), S_OK);
    EXPECT_EQ(text.utf8(), "Hello");
    script_.language = u"de";
    Bstr german;
    ASSERT_EQ(runtime_->GetLanguageText(StaticBstr(u"|en|Hello|de|Hallo"), &german), S_OK);
    EXPECT_EQ(german.utf8(), "Hallo");
    // The package gets its segment as stored, markers and all: they go only where a text is shown.
    script_.language = u"kt";
    Bstr kt;
    ASSERT_EQ(runtime_->GetLanguageText(StaticBstr(u"Yes;No|kt|.b.Yes;No.e."), &kt), S_OK);
    EXPECT_EQ(kt.utf8(), ".b.Yes;No.e.");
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
