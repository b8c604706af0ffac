// The package's prompts as a host shows them: each prompting call's text filled from its identifier argument,
// the locals table handed over just before it, and the host's variables as the package describes them.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/commands.h"
#include "hostlib/prompt.h"
#include "tests/support/forwarding_runtime.h"
#include "tests/support/method_fixture.h"

namespace ddtest {
namespace {

// The scripted runtime, with every prompt of a prompting call shown filled.
class ShowingRuntime final : public ForwardingRuntime<ShowingRuntime, IDDMethodExecution> {
public:
    static constexpr const char* className = "ShowingRuntime";
    ShowingRuntime(IDDMethodRuntime* inner, const hostlib::PromptResolver& resolver, std::vector<std::string>& shown)
        : ForwardingRuntime(inner), resolver_(resolver), shown_(shown) {}

    HRESULT SetLocals(ICollection** l) override {
        // The latest table is kept, with its own reference, until the next SetLocals replaces it.
        // show reads it to fill the locals named in a prompt.
        if (l && *l) locals_ = ComPtr<ICollection>(*l);
        return inner()->SetLocals(l);
    }
    // The comma operator records the filled prompt first, then returns the forwarded call's
    // result.
    HRESULT Acknowledge(BSTR p, VARIANT* i, LONG* r) override { return show(p, i), inner()->Acknowledge(p, i, r); }
    HRESULT Delay(LONG s, BSTR p, VARIANT* i) override { return show(p, i), inner()->Delay(s, p, i); }
    HRESULT GetDevVarValue(BSTR p, VARIANT* i, BSTR n, LONG* r) override {
        return show(p, i), inner()->GetDevVarValue(p, i, n, r);
    }
    HRESULT GetLocalVarValue(BSTR p, VARIANT* i, VARIANT* l, LONG* r) override {
        return show(p, i), inner()->GetLocalVarValue(p, i, l, r);
    }
    HRESULT PutMessage(BSTR t, VARIANT* i) override { return show(t, i), inner()->PutMessage(t, i); }
    HRESULT SelectFromList(BSTR p, VARIANT* i, BSTR o, LONG* r) override {
        return show(p, i), inner()->SelectFromList(p, i, o, r);
    }

private:
    void show(BSTR prompt, VARIANT* ids) {
        // Uses the prompt's id argument, the latest locals table and the resolver. Before any
        // SetLocals, locals_ is null.
        shown_.push_back(toUtf8(hostlib::showPrompt(bstrView(prompt), {.ids = ids, .locals = locals_.get(), .resolver = &resolver_})));
    }

    // Both references belong to the fixture, which must outlive every runtime built in this test.
    const hostlib::PromptResolver& resolver_;
    std::vector<std::string>& shown_;
    ComPtr<ICollection> locals_;
};

class MethodPrompts : public MethodFixture {
protected:
    // The fixture sets the variable ids and starting values, then a resolver that reads values
    // from script.values, then installs runtimes that show prompts. The provider holds a reference
    // to the resolver, so the resolver has to exist first.
    void SetUp() override {
        MethodFixture::SetUp();
        // A fatal failure in base setup leaves the host unusable, so setup stops there.
        if (HasFatalFailure()) return;
        // Identifiers as ddhost hands them out; values as the runtime holds them during the run.
        script.varIds = hostlib::registrationIds(host());
        script.values["write_protect"] = Variant::i2(0);
        resolver_ = std::make_unique<hostlib::HostPromptResolver>(host(), script.varIds, [this](std::string_view name) {
            const auto it = script.values.find(name);
            // An unknown name yields an empty Variant.
            return it == script.values.end() ? Variant() : it->second;
        });
        host().setMethodRuntimeProvider(wrappedScriptedRuntimes<ShowingRuntime>(script, *resolver_, shown));
    }

    void TearDown() override {
        // Released before the base teardown, while the host it was built over still exists.
        resolver_.reset();
        MethodFixture::TearDown();
    }

    bool wasShown(const std::string& text) const { return std::find(shown.begin(), shown.end(), text) != shown.end(); }

    std::vector<std::string> shown;

private:
    std::unique_ptr<hostlib::HostPromptResolver> resolver_;
};

TEST_F(MethodPrompts, LoopTestShowsTheFixedCurrent) {
    // With these answers the test expects the fixed current shown once as 4.000 mA and once as the
    // entered 12.345 mA.
    script.choices = {0, 3, 4};  // 4 mA, then a value entered, then End
    script.devVarEdits = {{true, 12.345}};
    run("transmitter_loop_test");
    EXPECT_TRUE(wasShown("Field device output is fixed at 4.000 mA.")) << testing::PrintToString(shown);
    EXPECT_TRUE(wasShown("Field device output is fixed at 12.345 mA.")) << testing::PrintToString(shown);
}

TEST_F(MethodPrompts, ScaledTrimShowsItsScaleFromTheLocalsTable) {
    script.values["loopCurrent"] = Variant::r8(0);
    // The scale is changed to 2 and 10 mA, and the prompts are filled from those locals.
    script.choices = {1, 0, 0, 0};  // Change the scale, then Proceed; both endpoints equal the meter
    script.localVarEdits = {{true, 2.0}, {true, 10.0}};
    script.devVarEdits = {{true, 2.013}, {true, 9.99}};
    run("scaled_dac_trim");
    for (const std::string text : {"Trim will be scaled from 4.0 mA to 20.0 mA.", "Trim will be scaled from 2.0 mA to 10.0 mA.",
                                   "Field device output 2.000 mA- Is this equal to the reference meter?",
                                   "Field device output 10.000 mA- Is this equal to the reference meter?"})
        EXPECT_TRUE(wasShown(text)) << text << " in " << testing::PrintToString(shown);
}

TEST_F(MethodPrompts, AlarmLevelNamesTheVariableByItsLabel) {
    script.values["analog_standard_mode"] = Variant::i2(0);
    script.devVarEdits = {{true, 1.0}};
    run("alarm_level_method");
    EXPECT_TRUE(wasShown("Analog Alarm Level Configuration\r\n\r\nSelect the Alarm Level:")) << testing::PrintToString(shown);
}

TEST_F(MethodPrompts, UniversalTrimShowsTheFlowUnitsText) {
    // 135 should show the text the flow units take from units_code, bbl/d.
    script.values["flow_units"] = Variant::i2(135);  // an entry the flow units borrow from units_code
    script.devVarEdits = {{true, 12.5}};
    script.moreStatus = {{0, {}, std::vector<BYTE>(25, 0)}};
    run("electronics_univ_trim");
    EXPECT_TRUE(wasShown("Enter flow rate in bbl/d:")) << testing::PrintToString(shown);
}

TEST_F(MethodPrompts, PulseOutputTestShowsTheEnteredFrequencyWhole) {
    script.values["pulse_output_test"] = Variant::i2(0);
    script.choices = {0, 1};
    script.devVarEdits = {{true, 20.0}};
    run("fixed_frequency_mode");
    EXPECT_TRUE(wasShown("Pulse output now set to 20 Hz.")) << testing::PrintToString(shown);
}

// The resolver on its own, with the host's current values.
TEST_F(MethodPrompts, HostResolverComputesTheVariableItShowsAndLeavesTheUnknown) {
    const auto ids = hostlib::registrationIds(host());
    // Built without a value lookup, so values come from the host's own variables, computed when
    // asked.
    const hostlib::HostPromptResolver resolver(host(), ids);
    setValue("loopCurrent", Variant::r4(4.0f));
    setValue("loop_alarm_code", Variant::i2(1));
    ASSERT_NE(variable("loopCurrent"), nullptr);
    // Not computed yet: only fillPrompt below makes the resolver compute it, after which the state
    // reads Done.
    EXPECT_EQ(variable("loopCurrent")->computeState(), hostlib::ItemCore::ComputeState::None);

    // Ids by position, for example %{0} → loopCurrent. Position 3 holds one past the highest id,
    // so no variable has it.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 4);
    auto* elements = static_cast<LONG*>(array->data);
    elements[0] = ids.at("loopCurrent");
    elements[1] = ids.at("loop_alarm_code");
    elements[2] = ids.at("percentRange");  // no value set
    elements[3] = static_cast<LONG>(ids.size()) + 1;  // no such variable
    VARIANT idArg;
    VariantInit(&idArg);
    // Passed by reference, as a long array local, the same way the frame passes ids to prompts.
    idArg.vt = LocalsVariantType_LongArrayLocal;
    idArg.pparray = &array;
    const hostlib::PromptContext context{.ids = &idArg, .resolver = &resolver};
    // A known value is formatted as 4.000, and an id without a value is named with "no value". An
    // unknown id leaves its placeholder as written.
    EXPECT_EQ(toUtf8(hostlib::fillPrompt(u"%{0} mA, %{1}, %[L]{loop_alarm_code}, %{2}, %{3}", context)),
              "4.000 mA, Low, Alarm Direction, <percentRange: no value>, %{3}");
    EXPECT_EQ(variable("loopCurrent")->computeState(), hostlib::ItemCore::ComputeState::Done);
    // The test created the array, so it destroys it once the check is done.
    SafeArrayDestroy(array);
}

// A response code with its command's own text and type, and a status bit with its entry's description, as
// the package computed them: in the commands' and the variables' host objects.
TEST_F(MethodPrompts, HostResolverGivesResponseCodesAndStatusBitsAsThePackageComputedThem) {
    const hostlib::HostPromptResolver resolver(host(), hostlib::registrationIds(host()));
    const struct {
        LONG command, code;
        // A null description means the resolver should return no value for that command and code.
        const char* description;  // null: none
        LONG type;
    } codes[] = {
        {39, 7, "In write protect mode", DDResponseCodeType_ModeError},
        {39, 2, "Invalid selection", DDResponseCodeType_DataEntryError},
        {39, 0, "No specific error", DDResponseCodeType_Success},
        {39, 3, nullptr, 0},    // not in command 39's list
        {9999, 0, nullptr, 0},  // no such command
    };
    for (const auto& c : codes) {
        const auto meaning = resolver.responseCode(c.command, c.code);
        ASSERT_EQ(meaning.has_value(), c.description != nullptr) << c.command << "/" << c.code;
        if (!meaning) continue;
        EXPECT_EQ(toUtf8(hostlib::englishText(meaning->description)), c.description);
        EXPECT_EQ(meaning->type, c.type) << c.command << "/" << c.code;
    }

    // The same entry also carries the other language's text, read by language code.
    EXPECT_EQ(toUtf8(hostlib::languageText(resolver.responseCode(39, 7)->description, u"de")), "Schreibschutz aktiv");

    // Joins each bit as "mask=description" separated by "; ", with "?" where a bit has no
    // description.
    auto bits = [&](const char* name, LONG value) {
        std::string out;
        for (const auto& b : resolver.bits(name, value))
            out += (out.empty() ? "" : "; ") + std::to_string(b.mask) + "=" +
                   (b.description ? toUtf8(hostlib::englishText(*b.description)) : "?");
        return out;
    };
    EXPECT_EQ(bits("device_specific_status_3", 0x20), "32=Universal Auto Trim Failure");
    // 0x48 is 0x08 | 0x40, so its bits are listed as those two, lowest mask first.
    EXPECT_EQ(bits("device_specific_status_4", 0x48), bits("device_specific_status_4", 0x08) + "; " +
                                                          bits("device_specific_status_4", 0x40));
    EXPECT_EQ(bits("write_protect", 1), "1=On");  // an enumeration: the entry of the value
    // An unknown variable still splits 0x05 into masks 1 and 4, each without a description.
    EXPECT_EQ(bits("no_such_variable", 0x05), "1=?; 4=?");
}

}  // namespace
}  // namespace ddtest
