// The method frame driven directly: bodies written here on MethodRun, reached through this program's own
// body dispatcher, run against the host's scripted runtime (or a runtime that records every locals table).
// The frame is compiled into this program so that its shared steps can be driven without a method that
// happens to use them.
#include "methods/frame.cpp"

#include <functional>
#include <map>
#include <string>

#include "hostlib/methods.h"
#include "hostlib/runtime.h"
#include "tests/support/forwarding_runtime.h"
#include "tests/support/method_fixture.h"

using namespace dd::method;
using dd::Text;
using namespace dd::literals;
using ddtest::Lines;

// --- this program's body dispatcher ---------------------------------------------------------------------

namespace {

// The dispatcher's arguments in one value, so a body's lambda takes a single parameter and FRAME
// can unpack them into a MethodRun.
struct Args {
    IDDKernel* kernel;
    IDDComponentModel* model;
    BSTR* name;
    IDDItem** obj;
    VARIANT_BOOL* inAbort;
};
using Body = std::function<void(const Args&)>;
// Bodies by name. std::less<> permits lookup by std::u16string_view, so the dispatcher searches
// without building a string. The map is global, so TearDown empties it after each test.
std::map<std::u16string, Body, std::less<>> gBodies;

}  // namespace

// The host's entry point for running a body by name. Abort-method runs started by the frame come
// back through here as well, which is how bodies from defineAbortMethod are reached and record
// themselves in seen.
void dd::ExecuteMethodBodyByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                                 VARIANT_BOOL* InAbort) {
    // A null Name searches for the empty name instead of dereferencing.
    auto it = gBodies.find(Name ? bstrView(*Name) : std::u16string_view());
    // An unknown name does nothing and reports no error.
    if (it != gBodies.end()) it->second(Args{Kernel, ComponentModel, Name, Obj, InAbort});
}

namespace {

// A MethodRun over a body's arguments.
#define FRAME(a, ...) MethodRun m((a).kernel, (a).model, (a).name, (a).obj, (a).inAbort, __VA_ARGS__)

// --- a runtime that records every locals table and can leave out its IDDMethodExecution face -----------

using Table = std::vector<std::pair<std::string, std::string>>;

// Copies a locals table into plain strings. It walks indices 1..Count, takes each key with KeyAt
// and each value with Item. Integer arrays become "[a,b]", for example "[0,12]". Other values go
// through hostlib::fmt, such as "I4:5" or "DDCharArray#1". A failed step is recorded by the
// EXPECTs, and the walk goes on.
Table snapshot(ICollection* table) {
    Table out;
    LONG count = 0;
    EXPECT_EQ(table->get_Count(&count), S_OK);
    // The table is indexed from 1, so a count of 0 gives an empty Table.
    for (LONG i = 1; i <= count; ++i) {
        Bstr key;
        EXPECT_EQ(table->KeyAt(i, &key), S_OK);
        Variant index = Variant::i4(i);
        Variant value;
        EXPECT_EQ(table->Item(index.get(), &value), S_OK);
        std::string text;
        // An integer array local is listed element by element. A null parray prints as "[]".
        if (value.type() == (VT_ARRAY | VT_I4)) {
            const SAFEARRAY* a = value.raw().parray;
            text = "[";
            // A comma is put only before the second and later elements.
            for (ULONG e = 0; a && e < a->count; ++e) text += (e ? "," : "") + std::to_string(static_cast<LONG*>(a->data)[e]);
            text += "]";
        } else {
            text = hostlib::fmt(value.raw());
        }
        out.emplace_back(key.utf8(), text);
    }
    return out;
}

// A runtime that passes every call to inner and only watches SetLocals. Faces lists the extra
// interfaces it offers; an empty pack offers IDDMethodRuntime alone.
template <class... Faces>
class SpyRuntime final : public ddtest::ForwardingRuntime<SpyRuntime<Faces...>, Faces...> {
public:
    static constexpr const char* className = "SpyRuntime";
    SpyRuntime(IDDMethodRuntime* inner, std::vector<Table>* tables)
        : ddtest::ForwardingRuntime<SpyRuntime<Faces...>, Faces...>(inner), tables_(tables) {}

    // The snapshot is taken before forwarding, so each Table holds the values at the moment of the
    // prompting call. A null pointer or table records nothing but is still forwarded.
    HRESULT SetLocals(ICollection** Locals) override {
        if (Locals && *Locals) tables_->push_back(snapshot(*Locals));
        return this->inner()->SetLocals(Locals);
    }

private:
    // Not owned: it points at the fixture's tables, which must outlive every run that uses this
    // runtime.
    std::vector<Table>* tables_;
};

// --- fixture --------------------------------------------------------------------------------------------

class Frame : public ddtest::MethodFixture {
protected:
    // The bodies capture this and test locals by reference, so they must not survive into the next
    // test.
    void TearDown() override {
        gBodies.clear();
        MethodFixture::TearDown();
    }

    // Replaces any body already under that name; the polling tests redefine test_body for each
    // case this way.
    void define(std::u16string name, Body body) { gBodies[std::move(name)] = std::move(body); }

    // Abort-method stand-ins under registered method names: each records how it was run and shows one text.
    void defineAbortMethod(std::u16string name) {
        // name is captured by value, so the body stays valid after the argument is gone. It
        // records whether the host ran it in abort mode, then shows "|en|one" for return_to_normal
        // and "|en|two" for any other name, so the trace tells the runs apart.
        define(name, [this, name](const Args& a) {
            seen.push_back(toUtf8(name) + (*a.inAbort == InAbortFlag_AbortMethodRun ? " in abort" : " normal"));
            FRAME(a, {});
            m.run([&] { m.acknowledge(name == u"return_to_normal" ? u"|en|one"_t : u"|en|two"_t); });
        });
    }

    // Runs the body `name` as the host does, with the item of a registered method as Obj; the calls, renumbered.
    HRESULT execute(std::u16string_view name, VARIANT_BOOL inAbort = InAbortFlag_NormalRun) {
        // The item of a registered method serves as Obj, which is why every GetMethodRuntime in
        // the traces names DDMethod#1.
        auto* item = host().find(std::string_view("transmitter_loop_test"), DDItemKind_Method);
        EXPECT_NE(item, nullptr);
        if (!item) return E_FAIL;
        // The dispatcher takes pointers to its arguments, so each one gets a local to point at.
        Bstr n(name);
        BSTR nameArg = n.get();
        IDDItem* obj = item->itemFace();
        VARIANT_BOOL flag = inAbort;
        // The trace is cleared and recording is on only around the call, so lines holds this run
        // alone.
        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        in.setTracing(true);
        // boundary turns an error escaping the frame into its HRESULT, for example DISP_E_BADINDEX
        // or E_ACCESSDENIED in the tests below.
        const HRESULT result = dd::boundary([&] {
            dd::ExecuteMethodBodyByName(host().kernel(), host().componentModel(), &nameArg, &obj, &flag);
        });
        in.setTracing(false);
        // Renumbered so each run's objects count from #1, and every run's first runtime reads
        // DDMethodRuntime#1.
        lines = ddtest::renumber(in.trace());
        in.clearTrace();
        return result;
    }

    // Every run gets a runtime that records each locals table (and offers IDDMethodExecution or not).
    template <class... Faces>
    void spyOnTables() {
        // Each runtime request builds the scripted runtime from the fixture's script and wraps it
        // in a SpyRuntime that appends to tables. A failure at either step is returned to the host
        // unchanged.
        host().setMethodRuntimeProvider([this](IDDItem* item, BSTR* name, IDispatch** out) {
            ComPtr<IDispatch> inner;
            HRESULT hr = hostlib::createScriptedRuntime(script, item, name, &inner);
            if (FAILED(hr)) return hr;
            ComPtr<IDDMethodRuntime> runtime;
            if (FAILED(hr = inner.as(runtime))) return hr;
            auto spy = hostlib::makeHostObject<SpyRuntime<Faces...>>(runtime.get(), &tables);
            *out = static_cast<IDDMethodRuntime*>(spy.get());
            (*out)->AddRef();
            return S_OK;
        });
    }

    Lines runtimeLines() const { return ddtest::MethodFixture::runtimeCalls(lines); }
    // The lines from the first that starts with `prefix` on.
    Lines from(std::string_view prefix) const {
        // rfind(prefix, 0) == 0 tests for a prefix. Once one line matches, every later line is
        // kept whatever it says. With no match the result is empty.
        Lines out;
        for (const auto& l : lines)
            if (!out.empty() || l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    static std::size_t count(const Lines& ls, std::string_view part) {
        std::size_t n = 0;
        // Each line counts once, however often part occurs in it.
        for (const auto& l : ls) n += l.find(part) != std::string::npos;
        return n;
    }

    Lines lines;
    std::vector<Table> tables;
    // Filled by the bodies of defineAbortMethod as "<name> in abort" or "<name> normal".
    std::vector<std::string> seen;  // abort-method runs, in order
};

// --- locals, runtime, locals table ----------------------------------------------------------------------

TEST_F(Frame, LocalsAreCreatedArraysFirstThenCharArraysInOrderBeforeTheRuntime) {
    // Only the char arrays appear in the trace, in declaration order with their put_Length, and
    // both before GetMethodRuntime. SetCommErrorHandling is not a prompting call, so no SetLocals
    // comes before it.
    define(u"test_body", [](const Args& a) {
        FRAME(a, {integer(u"n"_t), charArray(u"status"_t, CharArrayLength_StatusLength), integerArray(u"ids"_t, 2),
                  real(u"r"_t), charArray(u"text"_t, CharArrayLength_LongDisplayStringLength)});
        m.run([&] { m.setCommErrorHandling(StatusHandlingAction_Ignore); });
    });
    ASSERT_EQ(execute(u"test_body"), S_OK);
    EXPECT_EQ(lines, (Lines{
                         "new DDCharArray#1",
                         "DDCharArray#1.put_Length(I4:3)",
                         "new DDCharArray#2",
                         "DDCharArray#2.put_Length(I4:125)",
                         "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"test_body\") -> DDMethodRuntime#1",
                         "DDMethodRuntime#1.SetCommErrorHandling(I4:0)",
                     }));
}

// Three prompting calls (Acknowledge, PutMessage, Delay) give three tables. VarId prompts nothing
// and gets none.
TEST_F(Frame, EveryTableHoldsEveryLocalInDeclarationOrderWithItsValueOfThatMoment) {
    spyOnTables<IDDMethodExecution>();
    // The id VarId returns; it ends up in ids[1], giving "[0,12]".
    script.varIds["loopCurrent"] = 12;
    define(u"test_body", [](const Args& a) {
        FRAME(a, {integer(u"n"_t), charArray(u"status"_t, CharArrayLength_StatusLength), integerArray(u"ids"_t, 2),
                  real(u"r"_t), charArray(u"text"_t, CharArrayLength_DisplayStringLength)});
        m.run([&] {
            m.acknowledge(u"|en|first"_t);
            m.integer(u"n"_t) = 5;
            m.real(u"r"_t) = 1.5f;
            m.element(u"ids"_t, 1) = m.varId(u"loopCurrent"_t);
            // The ids array goes by reference and shows as [0,12], its contents when PutMessage is
            // called.
            m.putMessage(u"|en|second"_t, idsOf(u"ids"_t));
            // add(5, 1) gives 6, which the third table shows as "I4:6".
            m.integer(u"n"_t) = dd::method::add(m.integer(u"n"_t), 1);
            m.delay(1, u"|en|third"_t);
        });
    });
    ASSERT_EQ(execute(u"test_body"), S_OK);
    // At the first prompt nothing has been assigned: the numbers are zero and the char arrays
    // appear as their objects.
    const Table first{{"n", "I4:0"}, {"status", "DDCharArray#1"}, {"ids", "[0,0]"}, {"r", "R4:0"}, {"text", "DDCharArray#2"}};
    const Table second{{"n", "I4:5"}, {"status", "DDCharArray#1"}, {"ids", "[0,12]"}, {"r", "R4:1.5"}, {"text", "DDCharArray#2"}};
    const Table third{{"n", "I4:6"}, {"status", "DDCharArray#1"}, {"ids", "[0,12]"}, {"r", "R4:1.5"}, {"text", "DDCharArray#2"}};
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0], first);
    EXPECT_EQ(tables[1], second);
    EXPECT_EQ(tables[2], third);
    // The abort check (get_Aborted) follows every runtime call, VarId included. SetLocals comes
    // right before each prompting call and nowhere else.
    EXPECT_EQ(runtimeLines(), (Lines{
                                  "DDMethodRuntime#1.SetLocals(Collection[5])",
                                  "DDMethodRuntime#1.Acknowledge(\"|en|first\", I2:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                                  "DDMethodRuntime#1.VarId(\"loopCurrent\") -> I2:12",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                                  "DDMethodRuntime#1.SetLocals(Collection[5])",
                                  "DDMethodRuntime#1.PutMessage(\"|en|second\", ByRef6003:[0,12])",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                                  "DDMethodRuntime#1.SetLocals(Collection[5])",
                                  "DDMethodRuntime#1.Delay(I4:1, \"|en|third\", I2:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                              }));
}

TEST_F(Frame, APromptHeldInACharArrayIsReadAfterTheTableAndNothingComesBetweenTableAndCall) {
    // languageText stores the chosen language's text in a char array. The table is handed over
    // first, then the arrays' texts are read for the call, and nothing else comes between
    // SetLocals and the call.
    define(u"test_body", [](const Args& a) {
        FRAME(a, {charArray(u"disp_string1"_t, CharArrayLength_DisplayStringLength),
                  charArray(u"disp_string2"_t, CharArrayLength_DisplayStringLength), integer(u"choice"_t)});
        m.run([&] {
            m.languageText(u"disp_string1"_t, u"|en|Pick one|de|Eins"_t);
            m.languageText(u"disp_string2"_t, u"|en|A;B|de|X;Y"_t);
            m.integer(u"choice"_t) = m.selectFromList(textOf(u"disp_string1"_t), textOf(u"disp_string2"_t));
            m.getDevVarValue(textOf(u"disp_string1"_t), u"loopCurrent"_t);
        });
    });
    // The scripted runtime answers the one SelectFromList with 1, which lands in choice.
    script.choices = {1};
    ASSERT_EQ(execute(u"test_body"), S_OK);
    EXPECT_EQ(from("DDMethodRuntime#1.GetLanguageText"),
              (Lines{
                  "DDMethodRuntime#1.GetLanguageText(\"|en|Pick one|de|Eins\") -> \"Pick one\"",
                  "DDCharArray#1.put_Text(\"Pick one\")",
                  "DDMethodRuntime#1.GetLanguageText(\"|en|A;B|de|X;Y\") -> \"A;B\"",
                  "DDCharArray#2.put_Text(\"A;B\")",
                  "DDMethodRuntime#1.SetLocals(Collection[3])",
                  "DDCharArray#1.get_Text() -> \"Pick one\"",
                  "DDCharArray#2.get_Text() -> \"A;B\"",
                  "DDMethodRuntime#1.SelectFromList(\"Pick one\", I2:0, \"A;B\") -> I4:1",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                  "DDMethodRuntime#1.SetLocals(Collection[3])",
                  "DDCharArray#1.get_Text() -> \"Pick one\"",
                  "DDMethodRuntime#1.GetDevVarValue(\"Pick one\", I2:0, \"loopCurrent\") -> I4:0",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
              }));
}

TEST_F(Frame, ABodyWithoutLocalsHandsEmptyTablesAndOneWithoutPromptsHandsNone) {
    // Even a body with no locals hands an empty table (Collection[0]) before each prompting call.
    define(u"no_locals", [](const Args& a) {
        FRAME(a, {});
        m.run([&] {
            m.acknowledge(u"|en|a"_t);
            m.delay(2, u""_t);
        });
    });
    // Send and DisplayResponseStatus are not prompting calls, so this body hands no table at all.
    // Send receives the char array object itself.
    define(u"no_prompts", [](const Args& a) {
        FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength), integer(u"n"_t)});
        m.run([&] {
            m.send(39, u"status"_t);
            m.displayResponseStatus(39, m.item(u"status"_t, 0));
        });
    });
    ASSERT_EQ(execute(u"no_locals"), S_OK);
    EXPECT_EQ(runtimeLines(), (Lines{
                                  "DDMethodRuntime#1.SetLocals(Collection[0])",
                                  "DDMethodRuntime#1.Acknowledge(\"|en|a\", I2:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                                  "DDMethodRuntime#1.SetLocals(Collection[0])",
                                  "DDMethodRuntime#1.Delay(I4:2, \"\", I2:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                              }));
    ASSERT_EQ(execute(u"no_prompts"), S_OK);
    EXPECT_EQ(count(lines, "SetLocals"), 0u);
    EXPECT_EQ(count(lines, ".Send(I4:39, DDCharArray#1)"), 1u);
}

TEST_F(Frame, ALocalRealIsHandedToGetLocalVarValueByReference) {
    // The scripted runtime writes 2.5 through the reference passed to GetLocalVarValue.
    script.localVarEdits = {{true, 2.5}};
    LONG afterEdit = 0;
    define(u"test_body", [&](const Args& a) {
        FRAME(a, {real(u"low"_t), integer(u"n"_t)});
        m.run([&] {
            m.real(u"low"_t) = 1.25f;
            m.getLocalVarValue(u"|en|Low %[.1f]{low}"_t, u"low"_t);
            // The frame reads the edited 2.5 back into low, so 2.5 * 100 gives 250. Before the
            // edit the reference carried 1.25, as the trace shows.
            afterEdit = static_cast<LONG>(m.real(u"low"_t) * 100);
        });
    });
    ASSERT_EQ(execute(u"test_body"), S_OK);
    EXPECT_EQ(afterEdit, 250);
    EXPECT_EQ(count(lines, "GetLocalVarValue(\"|en|Low %[.1f]{low}\", I2:0, ByRef4004:1.25)"), 1u);
}

// --- abort check ----------------------------------------------------------------------------------------

TEST_F(Frame, AUserAbortInAPromptingCallRunsTheListInOrderAndLeavesWithoutAssigning) {
    // The abort methods are defined as bodies so the frame can run them by name and record their
    // mode in seen.
    defineAbortMethod(u"return_to_normal");
    defineAbortMethod(u"burn_eeprom");
    // A sentinel, replaced with whatever choice holds once run returns.
    LONG choiceAfterRun = -5;
    bool reachedNextStatement = false;
    define(u"test_body", [&](const Args& a) {
        FRAME(a, {integer(u"choice"_t)});
        m.run([&] {
            m.addAbortMethod(u"return_to_normal"_t);
            m.addAbortMethod(u"burn_eeprom"_t);
            m.integer(u"choice"_t) = 3;
            m.integer(u"choice"_t) = m.selectFromList(u"|en|Pick"_t, u"|en|A;B"_t);
            reachedNextStatement = true;
            m.sendCommand(15);
        });
        // Read after run, showing that the aborted SelectFromList's result (-1) was never
        // assigned.
        choiceAfterRun = m.integer(u"choice"_t);
    });
    script.userAbortAt = 4;  // AddAbortMethod, AddAbortMethod, SetLocals, SelectFromList
    ASSERT_EQ(execute(u"test_body"), S_OK);
    // choice keeps the 3 assigned before the abort.
    EXPECT_EQ(choiceAfterRun, 3) << "the aborted call's result reaches no local";
    EXPECT_FALSE(reachedNextStatement);
    EXPECT_EQ(seen, (std::vector<std::string>{"return_to_normal in abort", "burn_eeprom in abort"}));
    // The abort is handled as follows. The list is read, and each entry is looked up in the
    // catalogue and run under its own name with the aborted body's Obj. Then the list is read once
    // more.
    const Lines tail = from("DDMethodRuntime#1.SelectFromList");
    const Lines expected{
        "DDMethodRuntime#1.SelectFromList(\"|en|Pick\", I2:0, \"|en|A;B\") -> I4:-1",
        "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
        "DDMethodRuntime#1.get_AbortMethods() -> Collection[2]",
        "DDComponentModel#1.get_Catalog() -> DDItemCatalog#1",
        "DDItemCatalog#1.get_Item(DDItemReference#1) -> DDMethod#2",
        "DDMethod#2.get_Method() -> DDMethod#2",
        "DDItemReference#1.get_Name() -> \"return_to_normal\"",
        // the abort method runs with the aborted body's Obj and its own name
        "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"return_to_normal\") -> DDMethodRuntime#2",
        "DDMethodRuntime#2.SetLocals(Collection[0])",
        "DDMethodRuntime#2.Acknowledge(\"|en|one\", I2:0)",
        "DDMethodRuntime#2.get_Aborted() -> BOOL:0",
        "DDComponentModel#1.get_Catalog() -> DDItemCatalog#1",
        "DDItemCatalog#1.get_Item(DDItemReference#2) -> DDMethod#3",
        "DDMethod#3.get_Method() -> DDMethod#3",
        "DDItemReference#2.get_Name() -> \"burn_eeprom\"",
        "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"burn_eeprom\") -> DDMethodRuntime#3",
        "DDMethodRuntime#3.SetLocals(Collection[0])",
        "DDMethodRuntime#3.Acknowledge(\"|en|two\", I2:0)",
        "DDMethodRuntime#3.get_Aborted() -> BOOL:0",
        "DDMethodRuntime#1.get_AbortMethods() -> Collection[2]",
    };
    // Guards the slice below when the trace is shorter than expected.
    ASSERT_GE(tail.size(), expected.size());
    EXPECT_EQ(Lines(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // Then ResolveMethod once per entry, in list order (the kernel may compute the method on the way), and nothing else.
    const Lines rest(tail.begin() + static_cast<std::ptrdiff_t>(expected.size()), tail.end());
    Lines resolved;
    for (const auto& l : rest) {
        // After the abort methods have run, no runtime of any run is called again.
        EXPECT_EQ(l.rfind("DDMethodRuntime#", 0), std::string::npos) << "runtime call after the abort run: " << l;
        if (l.rfind("DDKernel#1.ResolveMethod(", 0) == 0) resolved.push_back(l);
    }
    // The second pass resolves fresh references (#3, #4) to the same two methods, in list order.
    EXPECT_EQ(resolved, (Lines{"DDKernel#1.ResolveMethod(DDItemReference#3) -> DDMethod#2",
                               "DDKernel#1.ResolveMethod(DDItemReference#4) -> DDMethod#3"}));
}

// The abort comes at Acknowledge, the second runtime call. The empty list is read twice and
// nothing is resolved, and SendCommand is never reached.
TEST_F(Frame, AnEmptyListEndsTheBodyAtOnce) {
    define(u"test_body", [](const Args& a) {
        FRAME(a, {});
        m.run([&] {
            m.acknowledge(u"|en|a"_t);
            m.sendCommand(15);
        });
    });
    script.userAbortAt = 2;
    ASSERT_EQ(execute(u"test_body"), S_OK);
    EXPECT_EQ(runtimeLines(), (Lines{
                                  "DDMethodRuntime#1.SetLocals(Collection[0])",
                                  "DDMethodRuntime#1.Acknowledge(\"|en|a\", I2:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
                                  "DDMethodRuntime#1.get_AbortMethods() -> Collection[0]",
                                  "DDMethodRuntime#1.get_AbortMethods() -> Collection[0]",
                              }));
    EXPECT_EQ(count(lines, "ResolveMethod"), 0u);
}

TEST_F(Frame, ABodyRunAsAnAbortMethodGoesOnPastProcessAbortAndAbort) {
    // Run as an abort method, the body goes on after ProcessAbort and Abort even though
    // get_Aborted reports -1, and it reaches SendCommand.
    define(u"test_body", [](const Args& a) {
        FRAME(a, {});
        m.run([&] {
            m.addAbortMethod(u"return_to_normal"_t);
            m.processAbort();
            m.abort();
            m.sendCommand(15);
        });
    });
    defineAbortMethod(u"return_to_normal");
    ASSERT_EQ(execute(u"test_body", InAbortFlag_AbortMethodRun), S_OK);
    EXPECT_EQ(runtimeLines(), (Lines{
                                  "DDMethodRuntime#1.AddAbortMethod(\"return_to_normal\") -> BOOL:-1",
                                  "DDMethodRuntime#1.ProcessAbort()",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
                                  "DDMethodRuntime#1.Abort(BOOL:0)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
                                  "DDMethodRuntime#1.SendCommand(I4:15)",
                                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
                              }));
    // The registered return_to_normal is not run, because an abort-method run does not process a
    // list.
    EXPECT_TRUE(seen.empty()) << "an abort method never runs a list";
}

TEST_F(Frame, TheListIsReadWhenTheAbortHappensAndReadAgainForTheSecondPass) {
    // The script adds burn_eeprom after the point of the abort: it does not run. An abort method that adds to
    // the aborted run's list while the first pass runs is seen by the second pass only.
    ComPtr<IDDMethodRuntime> abortedRuntime;
    // The body's runtime is kept so that return_to_normal can add to the aborted run's list while
    // it is itself running.
    define(u"test_body", [&](const Args& a) {
        FRAME(a, {});
        m.run([&] {
            abortedRuntime = ComPtr<IDDMethodRuntime>(m.runtime());
            m.addAbortMethod(u"return_to_normal"_t);
            m.acknowledge(u"|en|a"_t);
            m.addAbortMethod(u"burn_eeprom"_t);
        });
    });
    // Defined by hand rather than with defineAbortMethod, so its seen entry has no mode suffix.
    define(u"return_to_normal", [&](const Args& a) {
        seen.push_back("return_to_normal");
        VARIANT_BOOL ok = 0;
        // The addition goes to the aborted run's list before this body builds its own frame.
        dd::hr(abortedRuntime->AddAbortMethod(dd::arg(u"leave_fixed_current_mode"_t), &ok));
        FRAME(a, {});
        m.run([] {});
    });
    defineAbortMethod(u"burn_eeprom");
    defineAbortMethod(u"leave_fixed_current_mode");
    // The abort comes at Acknowledge, the third call after AddAbortMethod and SetLocals, so
    // burn_eeprom is never added.
    script.userAbortAt = 3;
    ASSERT_EQ(execute(u"test_body"), S_OK);
    // Released before the checks, so no reference to the run's runtime outlives execute.
    abortedRuntime.reset();
    EXPECT_EQ(seen, (std::vector<std::string>{"return_to_normal"}));
    EXPECT_EQ(count(lines, "AddAbortMethod(\"burn_eeprom\")"), 0u);
    // The first read holds only return_to_normal. The second read, with leave_fixed_current_mode
    // added, holds two entries and resolves both.
    EXPECT_EQ(count(lines, "DDMethodRuntime#1.get_AbortMethods() -> Collection[1]"), 1u);
    EXPECT_EQ(count(lines, "DDMethodRuntime#1.get_AbortMethods() -> Collection[2]"), 1u);
    EXPECT_EQ(count(lines, "DDKernel#1.ResolveMethod("), 2u);
}

TEST_F(Frame, AnErrorInAnAbortMethodEndsTheAbortedBodyWithItsCode) {
    defineAbortMethod(u"burn_eeprom");
    // Its iVarValue call fails in the scripted host, and that error ends the run of abort methods.
    define(u"return_to_normal", [&](const Args& a) {
        seen.push_back("return_to_normal");
        FRAME(a, {});
        m.run([&] { m.iVarValue(u"not_a_variable"_t); });  // the scripted host fails it
    });
    define(u"test_body", [](const Args& a) {
        FRAME(a, {});
        m.run([&] {
            m.addAbortMethod(u"return_to_normal"_t);
            m.addAbortMethod(u"burn_eeprom"_t);
            m.processAbort();
        });
    });
    // The aborted body ends with the abort method's code, not with S_OK.
    EXPECT_EQ(execute(u"test_body"), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(seen, (std::vector<std::string>{"return_to_normal"})) << "the rest of the list does not run";
    EXPECT_EQ(count(lines, "get_AbortMethods"), 1u) << "no second pass";
    EXPECT_EQ(count(lines, "ResolveMethod"), 0u);
}

TEST_F(Frame, AnAbortMethodTheCatalogueDoesNotHoldIsAnError) {
    // The catalogue gives no item for the name, and its Method cannot be read.
    define(u"test_body", [](const Args& a) {
        // The catalogue returns Nothing for the name, so the frame stops with E_OBJECT_NOT_SET at
        // that lookup and makes no second GetMethodRuntime.
        FRAME(a, {});
        m.run([&] {
            m.addAbortMethod(u"no_such_method"_t);
            m.processAbort();
        });
    });
    EXPECT_EQ(execute(u"test_body"), E_OBJECT_NOT_SET);
    EXPECT_EQ(lines.back(), "DDItemCatalog#1.get_Item(DDItemReference#1) -> Nothing");
    EXPECT_EQ(count(lines, "GetMethodRuntime"), 1u);
}

TEST_F(Frame, AFailingHostCallEndsTheBodyWithItsCodeAndRunsNoAbortMethod) {
    defineAbortMethod(u"return_to_normal");
    // One clean run counts the traced calls. Each loop then fails the n-th traced call alone.
    define(u"test_body", [](const Args& a) {
        FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength), integerArray(u"ids"_t, 1)});
        m.run([&] {
            m.addAbortMethod(u"return_to_normal"_t);
            m.send(40, u"status"_t);
            m.acknowledge(u"|en|after"_t);
        });
    });
    // Walk the failure over every host call of the run: each ends the body with its code, nothing leaks.
    ASSERT_EQ(execute(u"test_body"), S_OK);
    const std::size_t calls = lines.size();
    for (std::size_t n = 1; n <= calls; ++n) {
        seen.clear();
        // The script and call counter are reset so that each run starts the same as the clean one.
        script = {};
        hostlib::Instruments::get().resetCalls();
        hostlib::Instruments::get().failAt(n, E_ACCESSDENIED);
        EXPECT_EQ(execute(u"test_body"), E_ACCESSDENIED) << "call " << n;
        hostlib::Instruments::get().clearFaults();
        EXPECT_TRUE(seen.empty()) << "call " << n;
        // The failing call is the last line traced, so nothing runs after the error, not even the
        // registered abort method.
        EXPECT_EQ(lines.size(), n) << "the failing call is the last";
    }
}

// --- the runtime's two faces ------------------------------------------------------------------------------

TEST_F(Frame, ARuntimeWithoutIDDMethodExecutionFailsBeforeTheFirstRuntimeCall) {
    // Without IDDMethodExecution the frame fails with DISP_E_TYPEMISMATCH. The runtime was created
    // (runs[0] exists), yet it received no call, not even the handling setting.
    spyOnTables<>();  // offers IDDMethodRuntime only
    define(u"test_body", [](const Args& a) {
        FRAME(a, {});
        m.run([&] { m.setCommErrorHandling(StatusHandlingAction_Ignore); });
    });
    EXPECT_EQ(execute(u"test_body"), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(script.runs.at(0).handling.empty());
    EXPECT_EQ(script.calls, 0u);
}

TEST_F(Frame, NoRuntimeObjectMakesTheFirstRuntimeCallFail) {
    // The provider reports success but hands no object.
    host().setMethodRuntimeProvider([](IDDItem*, BSTR*, IDispatch** out) {
        *out = nullptr;
        return S_OK;
    });
    define(u"test_body", [](const Args& a) {
        FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength)});
        m.run([&] { m.setCommErrorHandling(StatusHandlingAction_Ignore); });
    });
    // The error is E_OBJECT_NOT_SET, and the trace ends at the GetMethodRuntime that returned
    // Nothing.
    EXPECT_EQ(execute(u"test_body"), E_OBJECT_NOT_SET);
    EXPECT_EQ(lines.back(), "DDComponentModel#1.GetMethodRuntime(DDMethod#1, \"test_body\") -> Nothing");
}

// --- shared steps ---------------------------------------------------------------------------------------

TEST_F(Frame, TimedPollingStopsAtTheFirstCodeOtherThan8OrAfterLimitPlusOnePolls) {
    struct Case {
        const char* name;
        // Fields: the case's name, the scripted response codes, and the number of polls expected.
        std::vector<BYTE> codes;  // response codes of successive command-48 replies (then 8 for ever)
        std::size_t polls;
    };
    // The last two cases both reach 16 polls, the most this limit allows: one case is cut off, the
    // other gets its 0 on that last poll.
    const Case cases[] = {
        {"done at once", {0}, 1},
        {"busy 32 is not waited for", {32}, 1},
        {"two updates then done", {8, 8, 0}, 3},
        {"always in progress", {}, 16},
        {"done on the last poll", std::vector<BYTE>(15, 8), 16},
    };
    for (const auto& c : cases) {
        script = {};
        // The case's codes come first, then 20 replies of UpdateInProgress, enough to outlast any
        // limit here.
        for (BYTE code : c.codes) script.moreStatus.push_back({code, {}, {}});
        for (int i = 0; i < 20; ++i) script.moreStatus.push_back({HartResponseCode_UpdateInProgress, {}, {}});
        // The 15-code case sets index 15, the first filler reply, to 0, so the 16th poll receives
        // it.
        if (c.codes.size() == 15) script.moreStatus[15].responseCode = 0;
        // A sentinel; it is overwritten with count after each run.
        LONG counter = -1;
        // Redefining test_body replaces the previous case's body. The lambda captures counter by
        // reference.
        define(u"test_body", [&](const Args& a) {
            FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength),
                      charArray(u"more"_t, CharArrayLength_MoreStatusLength), integer(u"count"_t),
                      integer(u"wait"_t), integer(u"limit"_t)});
            m.run([&] {
                m.integer(u"count"_t) = 0;
                m.integer(u"wait"_t) = 10;
                m.integer(u"limit"_t) = PollLimit_ZeroTrimPolls;
                m.timedPolling(u"|en|Auto Zero in progress.."_t, u"count"_t, u"wait"_t, u"limit"_t, u"status"_t,
                               u"more"_t);
            });
            counter = m.integer(u"count"_t);
        });
        ASSERT_EQ(execute(u"test_body"), S_OK) << c.name;
        // Each poll is a GetMoreStatus plus a Delay of the wait local (10) with the prompt,
        // preceded by its own SetLocals. The count local ends equal to the number of polls.
        EXPECT_EQ(count(lines, ".GetMoreStatus("), c.polls) << c.name;
        EXPECT_EQ(count(lines, ".Delay(I4:10, \"|en|Auto Zero in progress..\", I2:0)"), c.polls) << c.name;
        EXPECT_EQ(count(lines, "SetLocals"), c.polls) << c.name;
        EXPECT_EQ(counter, static_cast<LONG>(c.polls)) << c.name;
    }
}

TEST_F(Frame, SelfTestPollingWaitsWhileBusyOrUpdatingAtMostElevenPolls) {
    struct Case {
        const char* name;
        std::vector<BYTE> codes;
        std::size_t polls;
    };
    // Codes 32 and 8 keep polling and any other code stops it. The "ten updates" case reaches the
    // 11th poll, the most, with its final 0.
    const Case cases[] = {
        {"done at once", {0}, 1},
        {"busy, updating, done", {32, 8, 0}, 3},
        {"another code ends it", {32, 16}, 2},
        {"always busy", std::vector<BYTE>(20, 32), 11},
        {"ten updates then done", {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0}, 11},
    };
    for (const auto& c : cases) {
        script = {};
        // No filler is added, because every case stops on its own codes or at the limit first.
        for (BYTE code : c.codes) script.moreStatus.push_back({code, {}, {}});
        define(u"test_body", [&](const Args& a) {
            FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength),
                      charArray(u"more"_t, CharArrayLength_MoreStatusLength), integer(u"tries"_t)});
            m.run([&] {
                // The 99 shows the polling uses tries itself and does not rely on its value
                // beforehand.
                m.integer(u"tries"_t) = 99;
                m.selfTestPolling(u"tries"_t, u"status"_t, u"more"_t);
            });
        });
        ASSERT_EQ(execute(u"test_body"), S_OK) << c.name;
        const Lines calls = runtimeLines();
        ASSERT_FALSE(calls.empty());
        // Self-test polling sets SetNoDeviceHandling first and, unlike timed polling, hands no
        // tables and makes no Delay calls.
        EXPECT_EQ(calls.front(), "DDMethodRuntime#1.SetNoDeviceHandling(I4:2)") << c.name;
        EXPECT_EQ(count(calls, ".GetMoreStatus("), c.polls) << c.name;
        EXPECT_EQ(count(calls, "SetLocals") + count(calls, "Delay"), 0u) << c.name;
    }
}

TEST_F(Frame, ErrorExitShowsTheCodeThenTheNoticeThroughItsLocalThenProcessAbort) {
    // The reply's first byte (32) is shown with DisplayResponseStatus. Then the built-in notice is
    // stored in disp_string1, handed with the table, and shown by Delay. ProcessAbort comes last.
    define(u"test_body", [](const Args& a) {
        FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength),
                  charArray(u"disp_string1"_t, CharArrayLength_DisplayStringLength)});
        m.run([&] {
            m.send(41, u"status"_t);
            m.errorExit(41, m.item(u"status"_t, 0), u"disp_string1"_t);
            m.sendCommand(15);
        });
    });
    script.replies = {{HartResponseCode_Busy, {}}};
    // Run as an abort method, so the body continues to SendCommand after ProcessAbort.
    ASSERT_EQ(execute(u"test_body", InAbortFlag_AbortMethodRun), S_OK);  // goes on after the error exit
    EXPECT_EQ(from("DDCharArray#1.get_Item"),
              (Lines{
                  "DDCharArray#1.get_Item(I4:0) -> UI1:32",
                  "DDMethodRuntime#1.DisplayResponseStatus(I4:41, UI1:32)",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                  "DDMethodRuntime#1.GetLanguageText(\"Aborting method due to last error|fr|Abandon d? ? la derni?re "
                  "erreur|de|Abbruch Vorgang wg. letzt. Fehler|kt|era-niyori tyuusisimasita\") -> \"Aborting method due "
                  "to last error\"",
                  "DDCharArray#2.put_Text(\"Aborting method due to last error\")",
                  "DDMethodRuntime#1.SetLocals(Collection[2])",
                  "DDCharArray#2.get_Text() -> \"Aborting method due to last error\"",
                  "DDMethodRuntime#1.Delay(I4:2, \"Aborting method due to last error\", I2:0)",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:0",
                  "DDMethodRuntime#1.ProcessAbort()",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
                  "DDMethodRuntime#1.SendCommand(I4:15)",
                  "DDMethodRuntime#1.get_Aborted() -> BOOL:-1",
              }));
}

TEST_F(Frame, ChainsOfComparisonsReadTheStatusAfreshForEveryComparison) {
    bool none = false, any = true;
    define(u"test_body", [&](const Args& a) {
        FRAME(a, {charArray(u"status"_t, CharArrayLength_StatusLength)});
        m.run([&] {
            m.send(40, u"status"_t);
            // With reply code 0, noneOf {0, 3, 4} is false and anyOf {32, 8} is false.
            none = m.codeIsNoneOf(u"status"_t, {0, 3, 4});
            any = m.codeIsAnyOf(u"status"_t, {32, 8});
        });
    });
    script.replies = {{0, {}}};
    ASSERT_EQ(execute(u"test_body"), S_OK);
    EXPECT_FALSE(none);
    EXPECT_FALSE(any);
    // Five reads, one for each of the three codes and each of the two, with no caching between
    // comparisons.
    EXPECT_EQ(count(lines, "DDCharArray#1.get_Item(I4:0)"), 5u);
}

TEST_F(Frame, ArithmeticOverflowAndAnIndexOutsideAnArrayAreErrors) {
    // The sums at the limits of a 32-bit LONG still succeed. One step beyond either limit throws
    // DISP_E_OVERFLOW.
    EXPECT_EQ(dd::method::add(2147483646, 1), 2147483647);
    EXPECT_EQ(dd::method::add(-2147483647 - 1, 0), -2147483647 - 1);
    EXPECT_EQ(dd::boundary([] { dd::method::add(2147483647, 1); }), DISP_E_OVERFLOW);
    EXPECT_EQ(dd::boundary([] { dd::method::add(-2147483647 - 1, -1); }), DISP_E_OVERFLOW);

    script.varIds["loopCurrent"] = 3;
    define(u"test_body", [](const Args& a) {
        FRAME(a, {integerArray(u"var_id"_t, 1)});
        // Indices start at 0, so index 1 of a one-element array is outside it.
        m.run([&] { m.element(u"var_id"_t, 1) = m.varId(u"loopCurrent"_t); });
    });
    EXPECT_EQ(execute(u"test_body"), DISP_E_BADINDEX);
    // VarId and its abort check run first, so the bad index fails only at the assignment.
    EXPECT_EQ(lines.back(), "DDMethodRuntime#1.get_Aborted() -> BOOL:0") << "the index is checked after the abort check";
}

TEST_F(Frame, AttributesWithoutALabelSetNothingAndReturnObjUnchanged) {
    // Called directly on a host-made method object, with no body or run involved.
    auto method = hostlib::makeHostObject<hostlib::DDMethod>();
    IDDMethod* obj = method.get();
    auto& in = hostlib::Instruments::get();
    in.clearTrace();
    in.setTracing(true);
    IDDMethod* result = nullptr;
    // An empty Attributes returns obj unchanged and makes no calls.
    EXPECT_EQ(dd::boundary([&] { result = attributes(&obj, Attributes{}); }), S_OK);
    EXPECT_EQ(result, obj);
    EXPECT_TRUE(in.trace().empty());
    // With a label and help text, each is written once: label first, then help.
    EXPECT_EQ(dd::boundary([&] { result = attributes(&obj, Attributes{u"|en|L"_t, u"|en|H"_t}); }), S_OK);
    in.setTracing(false);
    EXPECT_EQ(ddtest::renumber(in.trace()),
              (Lines{"DDMethod#1.put_Label(\"|en|L\")", "DDMethod#1.put_Help(\"|en|H\")"}));
    in.clearTrace();
}

}  // namespace
