/*
 * Fills the placeholders of prompt text. fillPrompt scans for "%" and placeholderAt parses an
 * optional [format] and a {target}. Filler then resolves the target against the identifier array,
 * the locals collection or the resolver, turns the VARIANT it finds into a Shown value, and prints
 * it through a checked printf subset in the C locale. Any placeholder that fails to parse or
 * resolve is copied back verbatim. HostPromptResolver answers from the Host, computing items
 * through the kernel on demand until computeAll has run; after that it only reads items already
 * computed.
 */
#include "hostlib/prompt.h"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <variant>
#include <vector>

#include "host/methods.h"
#include "hostlib/commands.h"
#include "hostlib/host.h"
#include "hostlib/methods.h"
#include "hostlib/runtime.h"
#include "hostlib/values.h"
#include "hostlib/variables.h"

namespace hostlib {

namespace {

// --- values ------------------------------------------------------------------------------------------------

// A value as a placeholder shows it: a whole number, a real or a text.
using Shown = std::variant<long long, double, std::u16string>;

std::optional<Shown> shownOf(const VARIANT& v) {
    switch (v.vt) {
        case VT_I2: return Shown{static_cast<long long>(v.iVal)};
        case VT_I4: return Shown{static_cast<long long>(v.lVal)};
        case VT_UI1: return Shown{static_cast<long long>(v.bVal)};
        // The raw VARIANT_BOOL is kept, so true shows as -1.
        case VT_BOOL: return Shown{static_cast<long long>(v.boolVal)};
        case VT_R4: return Shown{static_cast<double>(v.fltVal)};
        case VT_R8: return Shown{v.dblVal};
        case VT_BSTR: return Shown{std::u16string(bstrView(v.bstrVal))};
        case VT_DISPATCH: {  // a character-array local: its text
            // The host's own character array is read directly. Any other object is queried for
            // IDDCharArray and read through get_Text.
            if (auto* chars = hostCast<DDCharArray>(v.pdispVal)) return Shown{chars->text()};
            ComPtr<IDDCharArray> foreign;
            if (!v.pdispVal || FAILED(v.pdispVal->QueryInterface(IDDCharArray::iid, reinterpret_cast<void**>(&foreign))))
                return std::nullopt;
            Bstr text;
            if (!foreign || FAILED(foreign->get_Text(&text))) return std::nullopt;
            return Shown{std::u16string(text.view())};
        }
        default: return std::nullopt;
    }
}

// The value as a whole number, where it is one (an enumeration's key).
std::optional<LONG> wholeNumber(const Shown& v) {
    double d = 0;
    if (const auto* i = std::get_if<long long>(&v)) d = static_cast<double>(*i);
    else if (const auto* r = std::get_if<double>(&v)) d = *r;
    else return std::nullopt;
    // The negated range test also rejects NaN. 3.0 gives 3, while 3.5 and 2147483648.0 give
    // nothing.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::trunc(d)) return std::nullopt;
    return static_cast<LONG>(d);
}

// Element `index` of a one-dimensional integer array; nothing outside it.
std::optional<LONG> element(const SAFEARRAY* a, long long index) {
    // The index is counted from lowerBound. With lowerBound 1 and count 3, only 1..3 pass, and 3
    // maps to slot 2. Element types other than I4 and I2 give nothing.
    if (!a || !a->data || index < a->lowerBound || index - a->lowerBound >= static_cast<long long>(a->count))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(index - a->lowerBound);
    if (a->vt == VT_I4) return static_cast<const LONG*>(a->data)[at];
    if (a->vt == VT_I2) return static_cast<const SHORT*>(a->data)[at];
    return std::nullopt;
}

// --- formats -----------------------------------------------------------------------------------------------

// A checked printf conversion: [flags][width][.precision]conversion, width and precision of at most two
// digits, no length modifiers, no "*" and no "n".
struct Format {
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kIntegerConversions = "diouxX";
constexpr std::string_view kRealConversions = "fFeEgG";

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<Format> parseFormat(std::u16string_view text) {
    Format f;
    std::size_t i = 0;
    // Reads at most two digits and returns how many it consumed. A third digit is left over and
    // fails the end check, so "100d" is refused.
    auto number = [&](int& out) {
        const std::size_t start = i;
        out = 0;
        while (i < text.size() && isDigit(text[i]) && i - start < 2) out = out * 10 + (text[i++] - u'0');
        return i - start;
    };
    while (i < text.size() && text[i] < 0x80 && kFlags.find(static_cast<char>(text[i])) != std::string_view::npos) {
        // At most five flag characters; repeats count toward that limit.
        if (f.flags.size() == kFlags.size()) return std::nullopt;
        f.flags += static_cast<char>(text[i++]);
    }
    // number wrote 0 even when it read no digits, so the absent width is reset to -1.
    if (number(f.width) == 0) f.width = -1;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        number(f.precision);  // "." alone is precision 0
    }
    // Exactly one character must remain, and it is the conversion. For "8.3f" this gives width 8,
    // precision 3 and conversion f.
    if (i + 1 != text.size() || text[i] >= 0x80) return std::nullopt;
    f.conversion = static_cast<char>(text[i]);
    const bool integer = kIntegerConversions.find(f.conversion) != std::string_view::npos;
    const bool real = kRealConversions.find(f.conversion) != std::string_view::npos;
    // Only d i o u x X, f F e E g G and s are accepted.
    if (!integer && !real && f.conversion != 's') return std::nullopt;
    // "#" only where it has a meaning; a text takes only "-".
    if (f.flags.find('#') != std::string::npos && (f.conversion == 'd' || f.conversion == 'i' || f.conversion == 'u'))
        return std::nullopt;
    if (f.conversion == 's' && f.flags.find_first_not_of('-') != std::string::npos) return std::nullopt;
    return f;
}

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The "C" locale on this thread while it lives, whatever locale the process has chosen.
class ClassicLocale {
public:
    // If newlocale failed, classic() is null and nothing is switched. Otherwise the thread's
    // previous locale is kept for the destructor to restore.
    ClassicLocale() : previous_(classic() ? uselocale(classic()) : nullptr) {}
    ~ClassicLocale() {
        if (previous_) uselocale(previous_);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    static locale_t classic() {
        // Made once on first use and shared by every thread afterwards.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }
    locale_t previous_;
};

// printf of one number by a checked format, with a point for the decimal separator.
template <class T>
std::u16string printNumber(const Format& f, const char* length, T value) {
    // Rebuilds the checked directive. For example, flags "-", width 8, precision 3, length "" and
    // f give "%-8.3f", and whole numbers get "ll", as in "%2lld".
    std::string directive = "%" + f.flags;
    if (f.width >= 0) directive += std::to_string(f.width);
    if (f.precision >= 0) directive += "." + std::to_string(f.precision);
    directive += length;
    directive += f.conversion;
    const ClassicLocale classic;
    // The first call only measures. The second writes into a buffer with room for the NUL, which
    // the resize then drops.
    const int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n < 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), directive.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
    return ascii(out);
}

std::optional<std::u16string> format(const Shown& value, const Format& f) {
    if (f.conversion == 's') {
        const auto* text = std::get_if<std::u16string>(&value);
        if (!text) return std::nullopt;
        // Precision cuts the text and width pads it, both in UTF-16 units. The "-" flag pads on
        // the right: "-6s" turns "abc" into "abc   ", and "6.2s" gives "    ab".
        std::u16string out = f.precision >= 0 ? text->substr(0, static_cast<std::size_t>(f.precision)) : *text;
        if (f.width > 0 && out.size() < static_cast<std::size_t>(f.width)) {
            const std::u16string pad(static_cast<std::size_t>(f.width) - out.size(), u' ');
            out = f.flags.empty() ? pad + out : out + pad;
        }
        return out;
    }
    // A numeric conversion of a text does not apply.
    if (std::holds_alternative<std::u16string>(value)) return std::nullopt;
    const bool real = std::holds_alternative<double>(value);
    const double d = real ? std::get<double>(value) : static_cast<double>(std::get<long long>(value));
    // Real conversions print whole numbers as doubles as well.
    if (kRealConversions.find(f.conversion) != std::string_view::npos) return printNumber(f, "", d);
    // A real shown as a whole number: rounded, when it has one.
    if (real && !(std::isfinite(d) && std::fabs(d) < 9.0e18)) return std::nullopt;
    const long long whole = real ? std::llround(d) : std::get<long long>(value);
    if (f.conversion == 'd' || f.conversion == 'i') return printNumber(f, "ll", whole);
    // Unsigned forms show a 32-bit value as its 32 bits.
    const auto bits = whole >= -2147483648LL && whole <= 4294967295LL
                          ? static_cast<unsigned long long>(static_cast<std::uint32_t>(whole))
                          : static_cast<unsigned long long>(whole);
    return printNumber(f, "ll", bits);
}

std::optional<std::u16string> format(const Shown& value, std::u16string_view text) {
    const auto f = parseFormat(text);
    if (!f) return std::nullopt;
    return format(value, *f);
}

// Without a format: texts as they are, whole numbers in decimal, reals to six significant digits.
std::u16string plain(const Shown& value) {
    if (const auto* text = std::get_if<std::u16string>(&value)) return *text;
    if (const auto* whole = std::get_if<long long>(&value)) return ascii(std::to_string(*whole));
    // A default Format gives "%g": 0.1 prints "0.1" and 1234567.0 prints "1.23457e+06".
    return printNumber(Format{.conversion = 'g'}, "", std::get<double>(value));
}

// --- placeholders ------------------------------------------------------------------------------------------

bool isNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isNameChar(char16_t c) { return isNameStart(c) || isDigit(c); }

// What a placeholder's braces hold: an element of the identifier argument, or a DD name with an optional
// subscript.
struct Target {
    std::optional<long long> index;  // %{N}
    std::u16string name;             // %{name}
    std::optional<long long> subscript;
};

std::optional<long long> digits(std::u16string_view s) {
    // Unsigned only, with at most nine digits so the value always fits. "0012" gives 12.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long long n = 0;
    for (char16_t c : s) {
        if (!isDigit(c)) return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::optional<Target> parseTarget(std::u16string_view s) {
    Target t;
    // Content that is all digits is an identifier index, never a name.
    if ((t.index = digits(s))) return t;
    std::size_t i = 0;
    if (s.empty() || !isNameStart(s[0])) return std::nullopt;
    while (i < s.size() && isNameChar(s[i])) ++i;
    t.name = std::u16string(s.substr(0, i));
    if (i == s.size()) return t;
    // The "[" must follow the name directly and "]" must end the text, with digits between.
    // "arr[2]" gives subscript 2, while "arr[]" and "arr[2]x" fail.
    if (s[i] != u'[' || s.back() != u']' || !(t.subscript = digits(s.substr(i + 1, s.size() - i - 2))))
        return std::nullopt;
    return t;
}

class Filler {
public:
    // The identifier array is copied once, when the Filler is made.
    explicit Filler(const PromptContext& c) : c_(c), ids_(identifierArray(c.ids)) {}

    std::optional<std::u16string> fill(const std::optional<std::u16string_view>& fmt, const Target& t) const {
        // "L" works only with a name, so "%[L]{3}" stays as written.
        if (fmt && *fmt == u"L") return t.index ? std::nullopt : label(t.name);
        if (t.index) return variable(*t.index, fmt);
        return local(t, fmt);
    }

private:
    std::optional<std::u16string> label(const std::u16string& name) const {
        if (!c_.resolver) return std::nullopt;
        const auto text = c_.resolver->label(toUtf8(name));
        if (!text) return std::nullopt;
        return languageText(*text, c_.language);
    }

    std::optional<std::u16string> variable(long long index, const std::optional<std::u16string_view>& fmt) const {
        // digits never yields a negative index, so only the upper bound needs checking.
        if (index >= static_cast<long long>(ids_.size()) || !c_.resolver) return std::nullopt;
        const auto name = c_.resolver->variableName(ids_[static_cast<std::size_t>(index)]);
        if (!name) return std::nullopt;
        const Variant held = c_.resolver->value(*name);
        // A missing value is shown rather than left as written.
        if (held.type() == VT_EMPTY) return u"<" + fromUtf8(*name) + u": no value>";
        auto value = shownOf(held.raw());
        if (!value) return std::nullopt;
        const double scaling = c_.resolver->scalingFactor(*name);
        std::optional<double> whole;  // of a scaled variable, whose value reads as `whole` times the factor
        // Only numbers are scaled. A stored 25 with factor 0.1 shows 2.5, and whole keeps 25 for
        // scaledNumber.
        if (scaling != 1 && !std::holds_alternative<std::u16string>(*value)) {
            const auto* integer = std::get_if<long long>(&*value);
            whole = integer ? static_cast<double>(*integer) : std::get<double>(*value);
            value = Shown{*whole * scaling};
        }
        // An explicit format takes precedence over both the enumeration text and the display
        // format.
        if (fmt) return format(*value, *fmt);
        // Enumeration keys are looked up only for unscaled whole values.
        if (const auto key = whole ? std::nullopt : wholeNumber(*value))
            if (const auto text = c_.resolver->enumText(*name, *key)) return languageText(*text, c_.language);
        if (const auto own = c_.resolver->displayFormat(*name))
            if (auto shown = format(*value, *own)) return shown;
        return whole ? fromUtf8(scaledNumber(*whole, scaling)) : plain(*value);
    }

    std::optional<std::u16string> local(const Target& t, const std::optional<std::u16string_view>& fmt) const {
        if (!c_.locals) return std::nullopt;
        Variant entry;
        if (!find(t.name, entry)) return std::nullopt;
        std::optional<Shown> value;
        if (t.subscript) {
            // A subscript needs an array local. The element is read through element, so only I4
            // and I2 arrays yield a value.
            if (!(entry.type() & VT_ARRAY)) return std::nullopt;
            const auto e = element(entry.raw().parray, *t.subscript);
            if (!e) return std::nullopt;
            value = Shown{static_cast<long long>(*e)};
        } else {
            value = shownOf(entry.raw());
        }
        if (!value) return std::nullopt;
        return fmt ? format(*value, *fmt) : plain(*value);
    }

    // The table's entry of that exact name, by value.
    bool find(std::u16string_view name, Variant& out) const {
        LONG count = 0;
        if (FAILED(c_.locals->get_Count(&count))) return false;
        // Keys are numbered from 1 and the first exact match wins. A failed KeyAt skips that
        // entry, but a failed Item ends the search.
        for (LONG i = 1; i <= count; ++i) {
            Bstr key;
            if (FAILED(c_.locals->KeyAt(i, &key)) || key.view() != name) continue;
            Variant index = Variant::i4(i);
            Variant item;
            if (FAILED(c_.locals->Item(index.get(), &item))) return false;
            // VariantCopyInd follows a by-reference entry, so the copy holds the value itself.
            return SUCCEEDED(VariantCopyInd(&out, item.get()));
        }
        return false;
    }

    const PromptContext& c_;
    std::vector<LONG> ids_;
};

// Longer bracket contents leave the text literal.
constexpr std::size_t kMaxFormat = 16;
constexpr std::size_t kMaxTarget = 64;

// The placeholder that starts at text[at] (a "%"); nothing when it starts none.
struct Placeholder {
    std::optional<std::u16string_view> fmt;
    Target target;
    std::size_t end = 0;  // just past its "}"
};

std::optional<Placeholder> placeholderAt(std::u16string_view text, std::size_t at) {
    Placeholder p;
    std::size_t i = at + 1;
    // "[" must follow "%" directly, and the first "]" closes it, so a format cannot contain "]".
    if (i < text.size() && text[i] == u'[') {
        const auto close = text.find(u']', i + 1);
        if (close == std::u16string_view::npos || close - i - 1 > kMaxFormat) return std::nullopt;
        p.fmt = text.substr(i + 1, close - i - 1);
        i = close + 1;
    }
    // "{" must follow directly, so "%[2d] {x}" starts no placeholder.
    if (i >= text.size() || text[i] != u'{') return std::nullopt;
    const auto close = text.find(u'}', i + 1);
    if (close == std::u16string_view::npos || close - i - 1 > kMaxTarget) return std::nullopt;
    auto target = parseTarget(text.substr(i + 1, close - i - 1));
    if (!target) return std::nullopt;
    p.target = std::move(*target);
    p.end = close + 1;
    return p;
}

}  // namespace

std::vector<LONG> identifierArray(const VARIANT* ids) {
    // Only the BYREF bit of vt is allowed to vary, so only I4 arrays, held by value or by
    // reference, pass. An I2 (NoIds) gives none.
    if (!ids || ids->vt != ((ids->vt & VT_BYREF) | VT_ARRAY | VT_I4)) return {};
    const SAFEARRAY* a = ids->vt & VT_BYREF ? (ids->pparray ? *ids->pparray : nullptr) : ids->parray;
    if (!a || a->vt != VT_I4 || !a->data) return {};
    const auto* first = static_cast<const LONG*>(a->data);
    // The lower bound is ignored, so element 0 is the first stored element.
    return {first, first + a->count};
}

std::u16string fillPrompt(std::u16string_view text, const PromptContext& context) {
    const Filler filler(context);
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A "%" that starts no placeholder is copied as a single character.
        const auto p = text[i] == u'%' ? placeholderAt(text, i) : std::nullopt;
        if (!p) {
            out += text[i++];
            continue;
        }
        if (auto shown = filler.fill(p->fmt, p->target)) out += *shown;
        else out += text.substr(i, p->end - i);  // stays as written
        i = p->end;
    }
    return out;
}

std::u16string showPrompt(std::u16string_view text, const PromptContext& context) {
    return fillPrompt(languageText(text, context.language), context);
}

std::optional<std::u16string> formatValue(const VARIANT& value, std::u16string_view text) {
    const auto shown = shownOf(value);
    if (!shown) return std::nullopt;
    return format(*shown, text);
}

VariableIds registrationIds(const Host& host) {
    VariableIds ids;
    // Numbering follows the order items returns. A repeated name keeps its last number.
    SHORT id = 1;
    for (const auto* v : host.items(DDItemKind_Variable)) ids.insert_or_assign(v->nameUtf8(), id++);
    return ids;
}

HostPromptResolver::HostPromptResolver(const Host& host, const VariableIds& ids, ValueSource values)
    : host_(host), values_(std::move(values)) {
    // emplace keeps the first name found for a repeated id, in name order.
    for (const auto& [name, id] : ids) names_.emplace(id, name);
}

std::optional<std::string> HostPromptResolver::variableName(LONG id) const {
    const auto it = names_.find(id);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

Variant HostPromptResolver::value(std::string_view name) const {
    // A given ValueSource replaces the host's current values.
    return values_ ? values_(name) : host_.value(name);
}

void HostPromptResolver::computeAll() {
    // Results are ignored: an item that fails to compute simply stays not Done.
    for (const auto& [id, name] : names_)
        if (ItemCore* core = host_.find(name, DDItemKind_Variable)) host_.kernel()->ensureComputed(*core);
    for (ItemCore* command : host_.items(DDItemKind_Command)) host_.kernel()->ensureComputed(*command);
    settled_ = true;
}

bool HostPromptResolver::ready(ItemCore& core) const {
    // Before computeAll, this may compute the item now. After it, only items already Done count.
    return settled_ ? core.computeState() == ItemCore::ComputeState::Done
                    : SUCCEEDED(host_.kernel()->ensureComputed(core));
}

DDVariable* HostPromptResolver::computed(std::string_view name) const {
    ItemCore* core = host_.find(name, DDItemKind_Variable);
    return core && ready(*core) ? hostCast<DDVariable>(core->itemFace()) : nullptr;
}

const DDVariableType* HostPromptResolver::typeOf(std::string_view name) const {
    const auto* v = computed(name);
    return v ? hostCast<DDVariableType>(v->type()) : nullptr;
}

std::optional<std::u16string> HostPromptResolver::displayFormat(std::string_view name) const {
    const auto* type = typeOf(name);
    return type ? type->displayFormat() : std::nullopt;
}

double HostPromptResolver::scalingFactor(std::string_view name) const {
    const auto* v = computed(name);
    return v ? valueType(*v).scaling : 1;
}

std::optional<ResponseCodeMeaning> HostPromptResolver::responseCode(LONG command, LONG code) const {
    for (ItemCore* core : host_.items(DDItemKind_Command)) {
        // The first ready command with that number decides, even if its list lacks the code. A
        // missing description becomes an empty text.
        const auto* c = ready(*core) ? hostCast<DDCommand>(core->itemFace()) : nullptr;
        if (!c || c->number() != command) continue;
        const auto* list = hostCast<DDResponseCodeList>(c->responseCodes());
        if (!list) return std::nullopt;
        for (const auto& entry : list->codes())
            if (const auto* r = hostCast<DDResponseCode>(entry.get()); r && r->value() == code)
                return ResponseCodeMeaning{r->description() ? std::u16string(r->description()->view()) : u"", r->type()};
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<BitMeaning> HostPromptResolver::bits(std::string_view name, LONG bits) const {
    const auto* type = typeOf(name);
    // An enumeration yields one meaning for the whole value.
    if (type && type->typeCode() == DDVariableTypeCode_Enumerated) return {BitMeaning{bits, enumText(name, bits)}};
    std::vector<BitMeaning> out;
    for (int bit = 0; bit < 32; ++bit) {
        // Bit 31 gives a negative mask. For example, 0x5 yields masks 1 and 4.
        const auto mask = static_cast<LONG>(1u << bit);
        if (!(bits & mask)) continue;
        BitMeaning meaning{mask, std::nullopt};
        if (type && type->typeCode() == DDVariableTypeCode_BitEnumerated)
            for (const auto& e : type->bitEntries())  // the entry added last with that mask
                if (const auto* b = hostCast<DDBitEnumValue>(e.entry.get()); b && e.value == mask)
                    meaning.description = b->description();
        out.push_back(std::move(meaning));
    }
    return out;
}

std::optional<std::u16string> HostPromptResolver::enumText(std::string_view name, LONG value) const {
    const auto* type = typeOf(name);
    if (!type || type->typeCode() != DDVariableTypeCode_Enumerated) return std::nullopt;
    const auto* entry = hostCast<DDEnumValue>(type->findEnumValue(value));
    if (!entry) return std::nullopt;
    return entry->description();
}

std::optional<std::u16string> HostPromptResolver::label(std::string_view name) const {
    const auto* v = computed(name);
    return v ? v->label() : std::nullopt;
}

}  // namespace hostlib
