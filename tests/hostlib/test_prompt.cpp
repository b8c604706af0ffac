// Prompt placeholders filled from an identifier array, a locals table built as a method body builds it,
// and a resolver of device variables: every form, formats, missing pieces, texts that hold a plain "%".
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "host/methods.h"
#include "hostlib/methods.h"
#include "hostlib/prompt.h"
#include "hostlib/runtime.h"

using namespace hostlib;

namespace {

struct FakeVariable {
    SHORT id;
    Variant value;
    std::optional<std::u16string> displayFormat;
    std::optional<std::u16string> label;
    std::map<LONG, std::u16string> entries;  // enumeration texts
    double scaling = 1;
};

class FakeResolver final : public PromptResolver {
public:
    std::map<std::string, FakeVariable, std::less<>> variables;

    std::optional<std::string> variableName(LONG id) const override {
        for (const auto& [name, v] : variables)
            if (v.id == id) return name;
        return std::nullopt;
    }
    Variant value(std::string_view name) const override {
        const auto* v = find(name);
        return v ? v->value : Variant();
    }
    std::optional<std::u16string> displayFormat(std::string_view name) const override {
        const auto* v = find(name);
        return v ? v->displayFormat : std::nullopt;
    }
    double scalingFactor(std::string_view name) const override {
        const auto* v = find(name);
        return v ? v->scaling : 1;
    }
    std::optional<std::u16string> enumText(std::string_view name, LONG value) const override {
        const auto* v = find(name);
        if (!v || !v->entries.contains(value)) return std::nullopt;
        return v->entries.at(value);
    }
    std::optional<std::u16string> label(std::string_view name) const override {
        const auto* v = find(name);
        return v ? v->label : std::nullopt;
    }

private:
    const FakeVariable* find(std::string_view name) const {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : &it->second;
    }
};

SAFEARRAY* longArray(std::initializer_list<LONG> values) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
    LONG* data = static_cast<LONG*>(a->data);
    for (LONG v : values) *data++ = v;
    return a;
}

class Prompts : public ::testing::Test {
protected:
    void SetUp() override {
        Instruments::get().reset();
        live_ = Instruments::get().liveTotal();
        resolver.variables.emplace("loopCurrent", FakeVariable{7, Variant::r4(4.0f), u".3f",
                                                               u"|en|Analog Output Value|fr|Sortie analogique", {}});
        resolver.variables.emplace("flow_units",
                                   FakeVariable{9, Variant::i2(57), std::nullopt, u"|en|Flow Units",
                                                {{57, u"|en|gal/min|fr|gal/mn"}, {58, u"|en|l/s"}}});
        resolver.variables.emplace("pulse_output_test", FakeVariable{3, Variant::i4(1234), u"5d", std::nullopt, {}});
        resolver.variables.emplace("unread", FakeVariable{5, Variant(), u".2f", u"|en|Unread", {}});
        resolver.variables.emplace("ratio", FakeVariable{4, Variant::r8(0.5), std::nullopt, std::nullopt, {}});
        resolver.variables.emplace("tag", FakeVariable{6, Variant::str(u"FT-101"), std::nullopt, std::nullopt, {}});
        resolver.variables.emplace("odd_format", FakeVariable{8, Variant::r8(2.5), u"%n", std::nullopt, {}});
        resolver.variables.emplace("edited_code", FakeVariable{10, Variant::r8(58.0), std::nullopt, std::nullopt,
                                                               {{58, u"|en|l/s"}}});
        // Elements: 0 loopCurrent, 1 flow_units, 2 pulse_output_test, 3 unread, 4 no variable (0), 5 ratio,
        // 6 tag, 7 odd_format, 8 edited_code.
        ids_ = longArray({7, 9, 3, 5, 0, 4, 6, 8, 10});
        idArg_.vt = LocalsVariantType_LongArrayLocal;
        idArg_.pparray = &ids_;

        // The locals table as a body hands it over: by-reference entries keyed by DD name.
        chars_ = makeHostObject<DDCharArray>();
        ASSERT_EQ(chars_->put_Length(CharArrayLength_DisplayStringLength), S_OK);
        ASSERT_EQ(chars_->put_Text(Bstr(u"Proceed").get()), S_OK);
        varIds_ = longArray({7, 9});
        ASSERT_EQ(CreateCollection(&table), S_OK);
        IDispatch* charsCopy = chars_.get();
        addLocal(u"retry", LocalsVariantType_LongLocal, [&](VARIANT& v) { v.plVal = &retry_; });
        addLocal(u"low", LocalsVariantType_SingleLocal, [&](VARIANT& v) { v.pfltVal = &low_; });
        addLocal(u"high", LocalsVariantType_SingleLocal, [&](VARIANT& v) { v.pfltVal = &high_; });
        addLocal(u"span", LocalsVariantType_SingleLocal, [&](VARIANT& v) { v.pfltVal = &span_; });
        addLocal(u"offset", LocalsVariantType_LongLocal, [&](VARIANT& v) { v.plVal = &offset_; });
        addLocal(u"disp_string1", LocalsVariantType_CharArrayLocal, [&](VARIANT& v) { v.ppdispVal = &charsCopy; });
        addLocal(u"var_id", LocalsVariantType_LongArrayLocal, [&](VARIANT& v) { v.pparray = &varIds_; });
        // The table keeps the values of the moment it was built.
        retry_ = 99;
        low_ = 99;
        Instruments::get().resetCalls();
    }

    void TearDown() override {
        table.reset();
        chars_.reset();
        SafeArrayDestroy(ids_);
        SafeArrayDestroy(varIds_);
        EXPECT_EQ(Instruments::get().liveTotal(), live_) << "host objects left alive";
    }

    template <class F>
    void addLocal(std::u16string_view name, VARTYPE type, F refer) {
        VARIANT item;
        VariantInit(&item);
        item.vt = type;
        refer(item);
        Variant key = Variant::str(name);
        VARIANT missing = MissingArgument(), missingToo = MissingArgument();
        ASSERT_EQ(table->Add(&item, key.get(), &missing, &missingToo), S_OK);
    }

    PromptContext context(std::u16string_view language = u"en") {
        return PromptContext{.ids = &idArg_, .locals = table.get(), .resolver = &resolver, .language = language};
    }

    FakeResolver resolver;
    ComPtr<ICollection> table;

private:
    long live_ = 0;
    SAFEARRAY* ids_ = nullptr;
    SAFEARRAY* varIds_ = nullptr;
    VARIANT idArg_{};
    ComPtr<DDCharArray> chars_;
    LONG retry_ = 3;
    FLOAT low_ = 4.0f, high_ = 20.0f, span_ = std::numeric_limits<FLOAT>::infinity();
    LONG offset_ = -1;
};

struct Case {
    std::u16string text;
    std::u16string shown;
    std::u16string language = u"en";
};

TEST_F(Prompts, FillsEveryFormAndLeavesWhatItCannotFill) {
    const Case cases[] = {
        // Variables by element of the identifier array, with a format or by their own.
        {u"Field device output is fixed at %[.3f]{0} mA.", u"Field device output is fixed at 4.000 mA."},
        {u"%{0} mA", u"4.000 mA"},                       // the display format
        {u"Enter flow rate in %{1}:", u"Enter flow rate in gal/min:"},  // the enumeration text
        {u"Enter flow rate in %{1}:", u"Enter flow rate in gal/mn:", u"fr"},
        {u"%{8}", u"l/s"},                               // an edited enumeration value, held as a real
        {u"%[.1f]{1}", u"57.0"},                         // a format shows the number, not the text
        {u"%{2} Hz", u" 1234 Hz"},
        {u"%[2d]{2} Hz", u"1234 Hz"},
        {u"%[1d]{0} mA", u"4 mA"},                       // a real shown whole
        {u"%{5}", u"0.5"},                               // no display format
        {u"%{6}", u"FT-101"},
        {u"%{7}", u"2.5"},                               // an unusable display format
        {u"%{0}%[05d]{2}", u"4.00001234"},
        // Locals by DD name, as the table held them when it was built.
        {u"Trim will be scaled from %[.1f]{low} mA to %[.1f]{high} mA.", u"Trim will be scaled from 4.0 mA to 20.0 mA."},
        {u"%{retry}/%{low}/%{high}", u"3/4/20"},
        {u"[%{disp_string1}]", u"[Proceed]"},
        {u"%{var_id[1]}", u"9"},
        {u"%[3d]{var_id[0]}", u"  7"},
        {u"%{span}", u"inf"},
        // Labels in the chosen language.
        {u"Select the %[L]{loopCurrent}:", u"Select the Analog Output Value:"},
        {u"Select the %[L]{loopCurrent}:", u"Select the Sortie analogique:", u"fr"},
        {u"%[L]{flow_units}", u"Flow Units", u"de"},     // no German segment: English
        // Missing pieces stay as written.
        {u"%{3} %[.2f]{3}", u"<unread: no value> <unread: no value>"},  // a variable without a value
        {u"%[.2f]{4}", u"%[.2f]{4}"},                    // an element that names no variable
        {u"%{9} and %{12}", u"%{9} and %{12}"},          // elements beyond the array
        {u"%{var_id[2]} %{var_id}", u"%{var_id[2]} %{var_id}"},  // no such element; a whole array
        {u"%{missing} %{Low}", u"%{missing} %{Low}"},    // no such local (names are exact)
        {u"%[L]{pulse_output_test} %[L]{nothing} %[L]{0}", u"%[L]{pulse_output_test} %[L]{nothing} %[L]{0}"},
        // A "%" that starts no placeholder.
        {u"Pulse width is set to 50% duty cycle.", u"Pulse width is set to 50% duty cycle."},
        {u"100%", u"100%"},
        {u"%% %{} %{0 %[.3f {0} % {0} %[.3f]", u"%% %{} %{0 %[.3f {0} % {0} %[.3f]"},
        {u"%%{0}", u"%4.000"},
        // Formats that do not suit the value, or are not accepted at all.
        {u"%[d]{6} %[s]{0} %[.1f]{disp_string1}", u"%[d]{6} %[s]{0} %[.1f]{disp_string1}"},
        {u"%[d]{span}", u"%[d]{span}"},                  // no whole number
        {u"%[n]{0}", u"%[n]{0}"},
        {u"%[lld]{2}", u"%[lld]{2}"},
        {u"%[*d]{2}", u"%[*d]{2}"},
        {u"%[%d]{2}", u"%[%d]{2}"},
        {u"%[100.1f]{0}", u"%[100.1f]{0}"},
        {u"%[.100f]{0}", u"%[.100f]{0}"},
        {u"%[#d]{2}", u"%[#d]{2}"},
        {u"%[0s]{6}", u"%[0s]{6}"},
        {u"%[5.2]{0}", u"%[5.2]{0}"},
        {u"%[]{0}", u"%[]{0}"},
        {u"%[.3fx]{0}", u"%[.3fx]{0}"},
        {u"%[s%s%s%s%s%s%s]{6}", u"%[s%s%s%s%s%s%s]{6}"},
        // Accepted formats.
        {u"%[-6d]|%[6d]|%[+d]", u"%[-6d]|%[6d]|%[+d]"},  // brackets without braces start nothing
        {u"%[-6d]{2}|%[6d]{2}|%[+d]{2}", u"1234  |  1234|+1234"},
        {u"%[x]{2} %[#X]{2} %[o]{2} %[X]{offset} %[u]{offset}", u"4d2 0X4D2 2322 FFFFFFFF 4294967295"},
        {u"%[.2e]{0} %[g]{5} %[#.0f]{0} %[.f]{0}", u"4.00e+00 0.5 4. 4"},
        {u"%[8s]{6}|%[-8s]{6}|%[.2s]{6}", u"  FT-101|FT-101  |FT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toUtf8(fillPrompt(c.text, context(c.language))), toUtf8(c.shown)) << toUtf8(c.text);
    EXPECT_EQ(Instruments::get().calls(), 0u) << "filling makes no host call";
}

// A variable with a scaling factor holds a whole number and shows it times the factor, by a format given in
// the placeholder, by its own display format or with the factor's decimals.
TEST_F(Prompts, AScaledVariableShowsItsValueTimesTheFactor) {
    resolver.variables.emplace("pulse_width_value", FakeVariable{11, Variant::i2(5), u".2f", std::nullopt, {}, 0.1});
    resolver.variables.emplace("flow_tube_size", FakeVariable{12, Variant::i4(32767), std::nullopt, std::nullopt, {}, 0.01});
    SAFEARRAY* ids = longArray({11, 12});
    VARIANT idArg{};
    idArg.vt = LocalsVariantType_LongArrayLocal;
    idArg.pparray = &ids;
    const PromptContext context{.ids = &idArg, .resolver = &resolver};
    const Case cases[] = {
        {u"%{0} ms", u"0.50 ms"},
        {u"%[.3f]{0} ms", u"0.500 ms"},
        {u"%[d]{0}", u"1"},  // 0.5 rounded
        {u"%{1} in", u"327.67 in"},
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(fillPrompt(c.text, context)), toUtf8(c.shown)) << toUtf8(c.text);
    SafeArrayDestroy(ids);
}

TEST_F(Prompts, ShowsTheChosenSegmentFilled) {
    const std::u16string text = u"|en|Output %[.3f]{0} mA|fr|Sortie %[.1f]{0} mA|de|Ausgang %{0}";
    EXPECT_EQ(toUtf8(showPrompt(text, context())), "Output 4.000 mA");
    EXPECT_EQ(toUtf8(showPrompt(text, context(u"fr"))), "Sortie 4.0 mA");
    EXPECT_EQ(toUtf8(showPrompt(text, context(u"de"))), "Ausgang 4.000");
    EXPECT_EQ(toUtf8(showPrompt(text, context(u"kt"))), "Output 4.000 mA");  // no segment: English
    EXPECT_EQ(toUtf8(showPrompt(u"Untagged %{retry}", context(u"fr"))), "Untagged 3");
}

TEST_F(Prompts, WithoutIdentifiersLocalsOrVariablesEveryPlaceholderStays) {
    const std::u16string text = u"%{0} %[.1f]{low} %[L]{loopCurrent} %{var_id[0]}";
    Variant noIds = Variant::i2(IdsArgument_NoIds);
    EXPECT_EQ(fillPrompt(text, PromptContext{}), text);
    EXPECT_EQ(fillPrompt(text, PromptContext{.ids = noIds.get()}), text);
    // Identifiers, but nothing that knows the variables; locals stay fillable.
    auto partial = context();
    partial.resolver = nullptr;
    EXPECT_EQ(toUtf8(fillPrompt(text, partial)), "%{0} 4.0 %[L]{loopCurrent} 7");
    // Variables, but the call passed no identifiers.
    auto none = context();
    none.ids = noIds.get();
    EXPECT_EQ(toUtf8(fillPrompt(text, none)), "%{0} 4.0 Analog Output Value 7");
}

// The runtime and the filler read an identifier argument alike: by reference or by value, its elements
// counted from the first whatever the array's lower bound.
TEST_F(Prompts, TheRuntimeAndTheFillerReadAnIdentifierArgumentAlike) {
    const struct {
        const char* what;
        VARTYPE vt;           // of the argument
        VARTYPE elements;     // of the array
        LONG lowerBound;
        bool noArray;         // a by-reference argument whose array is not there
        std::vector<LONG> read;
        std::string shown;
    } cases[] = {
        {"by reference", VT_BYREF | VT_ARRAY | VT_I4, VT_I4, 0, false, {3, 9}, "1234 gal/min"},
        {"by value", VT_ARRAY | VT_I4, VT_I4, 0, false, {3, 9}, "1234 gal/min"},
        {"lower bound 1", VT_BYREF | VT_ARRAY | VT_I4, VT_I4, 1, false, {3, 9}, "1234 gal/min"},
        {"lower bound -2, by value", VT_ARRAY | VT_I4, VT_I4, -2, false, {3, 9}, "1234 gal/min"},
        {"no array", VT_BYREF | VT_ARRAY | VT_I4, VT_I4, 0, true, {}, "%[d]{0} %{1}"},
        {"real elements", VT_BYREF | VT_ARRAY | VT_R8, VT_R8, 0, false, {}, "%[d]{0} %{1}"},
        {"an I4 argument that names an R8 array", VT_ARRAY | VT_I4, VT_R8, 0, false, {}, "%[d]{0} %{1}"},
    };
    class Ids final : public Console {
    public:
        std::vector<LONG> seen;
        void exchange(const Exchange& e) override { seen = e.ids; }
    };
    for (const auto& c : cases) {
        SAFEARRAY* array = SafeArrayCreateVector(c.elements, c.lowerBound, 2);
        if (c.elements == VT_I4) {
            static_cast<LONG*>(array->data)[0] = 3;
            static_cast<LONG*>(array->data)[1] = 9;
        }
        SAFEARRAY* none = nullptr;
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = c.vt;
        if (c.vt & VT_BYREF) argument.pparray = c.noArray ? &none : &array;
        else argument.parray = array;

        EXPECT_EQ(identifierArray(&argument), c.read) << c.what;
        auto filled = context();
        filled.ids = &argument;
        EXPECT_EQ(toUtf8(fillPrompt(u"%[d]{0} %{1}", filled)), c.shown) << c.what;

        MethodScript script;
        Ids console;
        script.console = &console;
        Bstr name(u"m");
        BSTR rawName = name.get();
        ComPtr<IDispatch> object;
        ASSERT_EQ(createScriptedRuntime(script, nullptr, &rawName, &object), S_OK);
        ComPtr<IDDMethodRuntime> runtime;
        ASSERT_EQ(object.as(runtime), S_OK);
        LONG result = -1;
        EXPECT_EQ(runtime->Acknowledge(Bstr(u"|en|%{0}").get(), &argument, &result), S_OK) << c.what;
        EXPECT_EQ(console.seen, c.read) << c.what;
        SafeArrayDestroy(array);
    }
}

TEST_F(Prompts, AnIdentifierArrayByValueServesAsWell) {
    VARIANT byValue;
    VariantInit(&byValue);
    byValue.vt = VT_ARRAY | VT_I4;
    byValue.parray = longArray({3, 9});
    auto c = context();
    c.ids = &byValue;
    EXPECT_EQ(toUtf8(fillPrompt(u"%[d]{0} %{1}", c)), "1234 gal/min");
    VariantClear(&byValue);
    // A by-reference argument whose array is not there.
    SAFEARRAY* none = nullptr;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = LocalsVariantType_LongArrayLocal;
    byRef.pparray = &none;
    c.ids = &byRef;
    EXPECT_EQ(toUtf8(fillPrompt(u"%{1}", c)), "%{1}");
}

// An embedder that takes the user's locale (a comma as the decimal separator) still sees the device's
// numbers with a point.
TEST_F(Prompts, FillingIgnoresTheProcessLocale) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string shown = toUtf8(fillPrompt(u"%[.3f]{0} %{0} %{5} %[#.0f]{0} %[.2e]{0} %[.1f]{low}", context()));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(std::string(probe), "0,5") << "the locale in effect writes a comma";
    EXPECT_EQ(shown, "4.000 4.000 0.5 4. 4.00e+00 4.0");
}

}  // namespace
