/*
 * Turns device-description variable types, and by-reference numeric locals, into ValueType records
 * and uses them three ways. readValue parses what a person writes into a Variant that fits the
 * type, and takes describes in words what readValue accepts. showValue, showHeld and heldValue
 * render a held VARIANT with enumeration texts, scaling factor, display format and unit.
 * valueTypes fills its name-keyed map from the variables first, since the unit relations it reads
 * afterwards only annotate entries already there.
 */
#include "hostlib/values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "hostlib/host.h"
#include "hostlib/inspect.h"
#include "hostlib/instruments.h"
#include "hostlib/prompt.h"
#include "hostlib/relations.h"
#include "hostlib/text.h"
#include "hostlib/variables.h"

namespace hostlib {

namespace {

// Strips one leading sign and reports whether it was a minus: "-5" leaves "5" and gives true, "+5"
// gives false, and "--5" leaves "-5".
bool takeSign(std::string_view& t) {
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    return negative;
}

// Empty unless VarNumber reports S_OK, so a bound or factor that does not convert is ignored by
// the callers.
std::optional<double> number(const VARIANT& v) {
    DOUBLE n = 0;
    if (VarNumber(&v, &n) != S_OK) return std::nullopt;
    return n;
}

// The values that `bytes` bytes hold, signed or not (at most four bytes).
std::pair<double, double> sizeRange(std::optional<SHORT> bytes, bool isSigned) {
    // The byte count defaults to four and is clamped to 1..4, giving 2^bits values. Two signed
    // bytes span -32768..32767 and two unsigned bytes 0..65535; an eight-byte size counts as four.
    const int bits = 8 * std::clamp<int>(bytes.value_or(4), 1, 4);
    const double span = std::ldexp(1.0, bits);
    return isSigned ? std::pair{-span / 2, span / 2 - 1} : std::pair{0.0, span - 1};
}

// The values that a real holds: a 32-bit float's when `single`, else a double's.
std::pair<double, double> realRange(bool single) {
    if (single) return {std::numeric_limits<FLOAT>::lowest(), std::numeric_limits<FLOAT>::max()};
    return {std::numeric_limits<DOUBLE>::lowest(), std::numeric_limits<DOUBLE>::max()};
}

// The ranges of the type's MIN_VALUE and MAX_VALUE pairs within `whole`, each side defaulting to
// `whole`'s; `whole` alone when it has none. A bound beyond `whole` does not widen it.
std::vector<std::pair<double, double>> rangesOf(const DDVariableType& t, std::pair<double, double> whole) {
    // Keys from either map are merged, sorted and deduplicated, so a MIN and a MAX with the same
    // key form one range. With whole 0..255, MIN[1]=10 and no MAX[1], the range is 10..255. A
    // bound that does not convert leaves that side at whole's.
    std::vector<std::pair<double, double>> ranges;
    std::vector<LONG> keys;
    for (const auto& [k, v] : t.minValues()) keys.push_back(k);
    for (const auto& [k, v] : t.maxValues()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (LONG k : keys) {
        std::pair<double, double> r = whole;
        if (auto it = t.minValues().find(k); it != t.minValues().end())
            r.first = std::max(r.first, number(it->second.raw()).value_or(r.first));
        if (auto it = t.maxValues().find(k); it != t.maxValues().end())
            r.second = std::min(r.second, number(it->second.raw()).value_or(r.second));
        ranges.push_back(r);
    }
    // When whole's low side is not finite, no range is kept, which within treats as no limit.
    if (ranges.empty() && std::isfinite(whole.first)) ranges.push_back(whole);
    return ranges;
}

bool within(const std::vector<std::pair<double, double>>& ranges, double v) {
    // Bounds are inclusive; NaN fails both comparisons and so lies outside any non-empty list.
    return ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [&](const auto& r) { return v >= r.first && v <= r.second; });
}

// The shortest text that reads back as `v`; as a float's when `single` and the float holds it exactly.
std::string numberText(double v, bool single = false) {
    char buf[32];
    // A widened 0.1f equals its float, so it prints as "0.1" rather than "0.10000000149011612". A
    // double 0.1, which no float equals, keeps the double form. A to_chars error falls back to
    // std::to_string.
    const bool asFloat = single && std::fabs(v) <= std::numeric_limits<FLOAT>::max() && static_cast<FLOAT>(v) == v;
    const auto [end, ec] =
        asFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<FLOAT>(v)) : std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// The value of an enumeration or a bit enumeration that a number holds; nothing for another type or a number
// beyond any value.
std::optional<LONG> listedValue(const ValueType& type, double n) {
    using F = ValueType::Form;
    // Only finite magnitudes below 1e10 are converted, through a 64-bit integer that truncates
    // toward zero (2.7 gives 2).
    if ((type.form != F::OneOf && type.form != F::Bits) || !std::isfinite(n) || std::fabs(n) >= 1e10) return std::nullopt;
    return static_cast<LONG>(static_cast<std::int64_t>(n));
}

template <class T>
std::string joined(const std::vector<T>& items, const std::string& separator, auto&& text) {
    std::string out;
    // The separator is added only once out has text, so it falls between items; an empty list
    // gives an empty string.
    for (const auto& item : items) out += (out.empty() ? "" : separator) + text(item);
    return out;
}

// An enumeration's values or a bit enumeration's bits with their descriptions.
template <class Host, class Face>
std::vector<NamedValue> named(const std::vector<DDVariableType::Entry<Face>>& entries) {
    std::vector<NamedValue> values;
    // Entries whose object does not cast to Host are dropped rather than listed without a
    // description.
    for (const auto& e : entries)
        if (const auto* entry = hostCast<Host>(e.entry.get())) values.push_back({e.value, entry->description()});
    return values;
}

// Whether a decimal that from_chars reads (unsigned) but finds out of range is below the smallest
// magnitude rather than above the largest: whether its first significant digit stands below the units.
bool belowOne(std::string_view t) {
    // power is the decimal exponent of the first nonzero digit. In "0.005e2" the point is at 1 and
    // the digit at 4, giving -3, plus 2 makes -1, so it is below one. "123e-400" gives 2 - 400.
    // All-zero digits count as below.
    const std::size_t e = std::min(t.find_first_of("eE"), t.size());
    const std::string_view digits = t.substr(0, e);
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    long long power = first < point ? static_cast<long long>(point - first - 1) : -static_cast<long long>(first - point);
    if (e < t.size()) {
        std::string_view exponent = t.substr(e + 1);
        const bool negative = takeSign(exponent);
        long long n = 0;
        const auto [end, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), n);
        // An unreadable or huge exponent is clamped to LLONG_MAX / 2, which still settles the sign
        // of power without overflowing the sum.
        if (ec != std::errc() || n > LLONG_MAX / 2) n = LLONG_MAX / 2;  // digits beyond any real's exponent
        power += negative ? -n : n;
    }
    return power < 0;
}

// A real number rounded to T; zero when it is too small for T, nothing when too large.
template <class T>
std::optional<T> decimal(std::string_view t) {
    // Whole numbers, hexadecimal included, are read exactly first, so "0x10" gives 16, which the
    // general decimal read would not take.
    if (auto w = wholeNumber(t)) return static_cast<T>(*w);
    const bool negative = takeSign(t);
    // Requiring a digit or point after the sign rejects "inf", "nan" and a second minus, all of
    // which from_chars would otherwise accept.
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return std::nullopt;
    T v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Trailing characters refuse the whole text, so "1.5x" is not read as 1.5.
    if (end != t.data() + t.size()) return std::nullopt;
    // On an out-of-range result from_chars leaves v unchanged. belowOne separates underflow, kept
    // as zero (1e-400 for a double), from overflow, which is refused (1e400).
    if (ec == std::errc::result_out_of_range && belowOne(t)) v = 0;
    else if (ec != std::errc()) return std::nullopt;
    return negative ? -v : v;
}

// Whether a text of the type holds the character: packed ASCII 0x20 to 0x5F, else printable ISO Latin-1.
bool textCharacter(char16_t c, bool packed) {
    return packed ? c >= 0x20 && c <= 0x5F : (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
}

// A whole number as kept: I4, or R8 beyond its range (an unsigned value of four bytes).
Variant whole(long long v, VARTYPE stored) {
    // From 2147483648 up, such as a four-byte unsigned 4294967295, the value is kept as R8 instead
    // of wrapping.
    if (stored == VT_I2) return Variant::i2(static_cast<SHORT>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant::i4(static_cast<LONG>(v));
    return Variant::r8(static_cast<double>(v));
}

// The whole number that a written number divided by the scaling factor gives; nothing when the quotient is
// not whole. The written number, the factor and their product are each rounded to a double: a product
// within a few units of the last place of the written number is taken as exact (0.3 is three times 0.1;
// 0.55 is not a multiple of it).
std::optional<long long> scaledWhole(std::string_view written, double scaling) {
    // For 0.3 with factor 0.1 the quotient 2.999... rounds to 3, and 3 × 0.1 is
    // 0.30000000000000004, within 8 epsilons of 0.3, so the result is 3 steps. For 0.55 the
    // quotient rounds to 5 or 6, and either product is 0.05 away, so there is no result.
    const auto n = realNumber(written);
    if (!n) return std::nullopt;
    // One too small for a double reads as zero, yet it is no whole number of steps (1e-400 as 1e-20 is not).
    const std::string_view digits = written.substr(0, written.find_first_of("eE"));
    if (*n == 0 && digits.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
    const double k = std::nearbyint(*n / scaling);
    // Step counts above 2^53 are refused, as are infinite or NaN quotients, which fail the negated
    // comparison. Within the bound k is an exact integer that fits long long.
    if (!(std::fabs(k) <= 0x1p53)) return std::nullopt;
    const double product = k * scaling;
    const double ulps = 8 * std::numeric_limits<double>::epsilon();
    if (std::fabs(*n - product) > ulps * std::max(std::fabs(*n), std::fabs(product))) return std::nullopt;
    return static_cast<long long>(k);
}

}  // namespace

// "0x" or "0X" with at least one digit after it switches to base 16; a bare "0x" is read in base
// 10 and fails on the 'x'. Every character must be used, and values above LLONG_MAX are refused,
// so negation cannot overflow and "-9223372036854775808" is not taken.
std::optional<long long> wholeNumber(std::string_view t) {
    const bool negative = takeSign(t);
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v > LLONG_MAX) return std::nullopt;
    return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

std::optional<double> realNumber(std::string_view t) { return decimal<double>(t); }

ValueType valueType(const DDVariable& variable) {
    ValueType type;
    if (variable.constantUnit()) type.unit = *variable.constantUnit();
    const auto* t = hostCast<DDVariableType>(variable.type());
    // Without a type code only the constant unit is set.
    if (!t || !t->typeCode()) return type;
    const LONG code = *t->typeCode();
    type.name = typeCodeName(code);
    type.displayFormat = t->displayFormat();
    switch (code) {
        case DDVariableTypeCode_Float:
            // Any size but 8, including none, gives a single-precision real.
            type.stored = t->size() == 8 ? VT_R8 : VT_R4;
            type.ranges = rangesOf(*t, realRange(type.stored == VT_R4));
            break;
        case DDVariableTypeCode_Integer:
        case DDVariableTypeCode_Unsigned:
        case DDVariableTypeCode_Index:
        case DDVariableTypeCode_Date:
            type.form = ValueType::Form::Whole;
            type.stored = VT_I4;
            // Only Integer is signed; Unsigned, Index and Date take the unsigned range of their
            // size, so a two-byte Date spans 0..65535.
            type.ranges = rangesOf(*t, sizeRange(t->size(), code == DDVariableTypeCode_Integer));
            // A missing, non-numeric, infinite or zero factor leaves scaling at its default; the
            // readers compare scaling with 1 to tell scaled types.
            if (const auto factor = number(t->scalingFactor().raw()); factor && std::isfinite(*factor) && *factor != 0)
                type.scaling = *factor;
            break;
        case DDVariableTypeCode_Enumerated:
            type.form = ValueType::Form::OneOf;
            type.stored = VT_I4;
            type.values = named<DDEnumValue>(t->enumEntries());
            break;
        case DDVariableTypeCode_BitEnumerated:
            type.form = ValueType::Form::Bits;
            type.stored = VT_I4;
            type.values = named<DDBitEnumValue>(t->bitEntries());
            break;
        case DDVariableTypeCode_Ascii:
        case DDVariableTypeCode_PackedAscii:
            type.form = ValueType::Form::Text;
            type.stored = VT_BSTR;
            // A missing or negative size becomes 0, which readValue and takes treat as no length
            // limit.
            type.size = t->size() ? static_cast<std::size_t>(std::max<SHORT>(*t->size(), 0)) : 0;
            type.packed = code == DDVariableTypeCode_PackedAscii;
            break;
        // Other codes keep only the name, display format and unit.
        default: break;
    }
    return type;
}

std::map<std::string, ValueType, std::less<>> valueTypes(const Host& host) {
    std::map<std::string, ValueType, std::less<>> types;
    // Only variables whose computation is Done are typed; emplace keeps the first of two items
    // with the same name.
    for (ItemCore* core : host.items(DDItemKind_Variable))
        if (const auto* v = hostCast<DDVariable>(core->itemFace()); v && core->computeState() == ItemCore::ComputeState::Done)
            types.emplace(core->nameUtf8(), valueType(*v));
    for (ItemCore* core : host.items(DDItemKind_UnitRelation)) {
        const auto* relation = hostCast<DDUnitRelation>(core->itemFace());
        // Each relation is computed on demand and skipped when that fails, or when it lacks a
        // dependents list or a resolvable unit variable.
        if (!relation || FAILED(host.kernel()->ensureComputed(*core))) continue;
        std::u16string unit, dependent;
        LONG kind = 0;
        const auto* dependents = hostCast<DDVariableReferenceList>(relation->dependents());
        if (!dependents || !referenceIdentity(relation->unitVariable(), unit, kind)) continue;
        // A dependent gets the unit variable only when it was typed above and has no constant
        // unit. When several relations name it, the last one read wins.
        for (const auto& reference : dependents->entries())
            if (referenceIdentity(reference.get(), dependent, kind))
                if (auto type = types.find(toUtf8(dependent)); type != types.end() && type->second.unit.empty())
                    type->second.unitVariable = toUtf8(unit);
    }
    return types;
}

std::optional<ValueType> localType(const VARIANT& local) {
    // Only a non-null, by-reference, non-array VARIANT qualifies. Its masked type must be one of
    // four numeric types, named as in "I2 local".
    if (!(local.vt & VT_BYREF) || (local.vt & VT_ARRAY) || !local.plVal) return std::nullopt;
    const VARTYPE vt = local.vt & VT_TYPEMASK;
    if (vt != VT_R4 && vt != VT_R8 && vt != VT_I2 && vt != VT_I4) return std::nullopt;
    ValueType type;
    type.stored = vt;
    type.name = std::string(vt == VT_R4 ? "R4" : vt == VT_R8 ? "R8" : vt == VT_I2 ? "I2" : "I4") + " local";
    if (vt == VT_I2 || vt == VT_I4) {
        type.form = ValueType::Form::Whole;
        // I2 locals are limited to -32768..32767 and I4 locals to the signed 32-bit range; reals
        // to float or double limits.
        type.ranges = {sizeRange(vt == VT_I2 ? 2 : 4, true)};
    } else {
        type.ranges = {realRange(vt == VT_R4)};
    }
    return type;
}

std::optional<Variant> readValue(const ValueType& type, std::string_view written) {
    using F = ValueType::Form;
    switch (type.form) {
        case F::Text: {
            // Every character taken is one UTF-16 unit: an invalid byte (U+FFFD) or a surrogate is not taken.
            const std::u16string text = fromUtf8(written);
            if (!std::all_of(text.begin(), text.end(), [&](char16_t c) { return textCharacter(c, type.packed); }))
                return std::nullopt;
            // Length counts UTF-16 units, and a size of 0 sets no limit.
            if (type.size && text.size() > type.size) return std::nullopt;
            return Variant::str(text);
        }
        case F::Real: {
            std::string lower(written);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const bool single = type.stored == VT_R4;
            constexpr double nan = std::numeric_limits<double>::quiet_NaN();
            // Case is ignored only for nan: "NaN" and "NAN" are taken, and NaN skips the range
            // check.
            if (lower == "nan") return single ? Variant::r4(static_cast<FLOAT>(nan)) : Variant::r8(nan);
            // Within a range as written or as kept: a single's bound may be a double.
            const auto asWritten = decimal<DOUBLE>(written);
            const bool inRange = asWritten && within(type.ranges, *asWritten);
            if (!single) return inRange ? std::optional(Variant::r8(*asWritten)) : std::nullopt;
            const auto kept = decimal<FLOAT>(written);
            if (!kept || !(inRange || within(type.ranges, *kept))) return std::nullopt;
            return Variant::r4(*kept);
        }
        case F::Whole: {
            // Unscaled types take only whole or hexadecimal text; scaled ones take a decimal that
            // is a whole number of steps. The range applies to the step count: with factor 0.1 and
            // range 0..100, "2.5" is 25 steps and fits.
            const auto v = type.scaling == 1 ? wholeNumber(written) : scaledWhole(written, type.scaling);
            if (!v || !within(type.ranges, static_cast<double>(*v))) return std::nullopt;
            return whole(*v, type.stored);
        }
        case F::OneOf: {
            const auto v = wholeNumber(written);
            // An enumeration with no listed values takes nothing.
            if (!v || std::none_of(type.values.begin(), type.values.end(), [&](const NamedValue& n) { return n.value == *v; }))
                return std::nullopt;
            return whole(*v, type.stored);
        }
        case F::Bits: {
            // The union of all listed bits is the mask. With bits 0x01 and 0x04, 5 and 0 are taken
            // but 2 is not. Negatives and values above UINT32_MAX fail, and 0x80000000 and up wrap
            // into a negative LONG.
            std::uint32_t all = 0;
            for (const auto& n : type.values) all |= static_cast<std::uint32_t>(n.value);
            const auto v = wholeNumber(written);
            if (!v || *v < 0 || *v > UINT32_MAX || (static_cast<std::uint32_t>(*v) & ~all) != 0) return std::nullopt;
            return Variant::i4(static_cast<LONG>(static_cast<std::uint32_t>(*v)));
        }
    }
    return std::nullopt;
}

std::string takes(const ValueType& type) {
    using F = ValueType::Form;
    const bool single = type.stored == VT_R4;
    // Scaled ranges hold step counts, so their bounds go through scaledNumber: with factor -0.5
    // and range 0..10 the text is "from -5 to 0".
    const bool scaled = type.form == F::Whole && type.scaling != 1;
    const auto range = [&](const std::pair<double, double>& r) {
        if (scaled) {  // as a person reads the bounds: the lower first, whatever the factor's sign
            const auto [low, high] = type.scaling > 0 ? r : std::pair{r.second, r.first};
            return "from " + scaledNumber(low, type.scaling) + " to " + scaledNumber(high, type.scaling);
        }
        return "from " + numberText(r.first, single) + " to " + numberText(r.second, single);
    };
    std::vector<NamedValue> sorted = type.values;
    // Bits sort as unsigned so 0x80000000 follows 0x01 instead of leading.
    std::sort(sorted.begin(), sorted.end(), [&](const NamedValue& a, const NamedValue& b) {  // bits as unsigned
        return type.form == F::Bits ? static_cast<std::uint32_t>(a.value) < static_cast<std::uint32_t>(b.value) : a.value < b.value;
    });
    std::string what;
    switch (type.form) {
        case F::Real: what = type.ranges.empty() ? "a real number or nan" : "a real number " + joined(type.ranges, " or ", range) + ", or nan"; break;
        case F::Whole:
            // The step is the factor's magnitude at its own precision: factor -0.25 gives "in
            // steps of 0.25".
            what = scaled ? "a number " + joined(type.ranges, " or ", range) + " in steps of " +
                                scaledNumber(1, std::fabs(type.scaling))
                          : "a whole number " + joined(type.ranges, " or ", range);
            break;
        case F::OneOf:
            what = type.values.empty() ? "no value: it has none"
                                       : "one of " + joined(sorted, ", ", [&](const NamedValue& n) { return valueKey(type, n.value); });
            break;
        case F::Bits:
            what = "a combination of the bits " + joined(sorted, ", ", [&](const NamedValue& n) { return valueKey(type, n.value); });
            break;
        case F::Text:
            what = "a text of " + (type.size ? "at most " + std::to_string(type.size) + " " : std::string("any number of ")) +
                   (type.packed ? "characters of packed ASCII: blank, digits, upper-case letters and !\"#$%&'()*+,-./:;<=>?@[\\]^_"
                                : "printable ISO Latin-1 characters");
            break;
    }
    return what + " (" + type.name + ")";
}

std::string showHeld(const ValueType& type, const VARIANT& value, std::u16string_view language,
                     const PromptResolver* variables) {
    std::string shown = showValue(type, value, language, variables);
    // Scaled whole numbers also show the step count the device keeps: 25 steps of 0.1 read "2.5
    // (25 in the device)", after any unit showValue appended.
    if (scaledValue(type, value)) shown += " (" + heldValue(type, value) + " in the device)";
    return shown;
}

std::string heldValue(const ValueType& type, const VARIANT& value) {
    // Unlike showValue, text is returned without fmt and enumeration values as their bare key.
    // Other numbers take the float form only when the VARIANT is R4.
    if (value.vt == VT_EMPTY) return "no value";
    if (value.vt == VT_BSTR) return toUtf8(bstrView(value.bstrVal));
    DOUBLE n = 0;
    if (FAILED(VarNumber(&value, &n))) return fmt(value);
    if (const auto listed = listedValue(type, n)) return valueKey(type, *listed);
    return numberText(n, value.vt == VT_R4);
}

std::optional<std::string> scaledValue(const ValueType& type, const VARIANT& value) {
    DOUBLE n = 0;
    // Nothing is returned for other forms, an unscaled type, an empty or text value, or one that
    // does not convert.
    if (type.form != ValueType::Form::Whole || type.scaling == 1 || value.vt == VT_EMPTY || value.vt == VT_BSTR ||
        FAILED(VarNumber(&value, &n)))
        return std::nullopt;
    return scaledNumber(n, type.scaling);
}

std::string scaledNumber(double whole, double scaling) {
    const double v = whole * scaling;
    char buf[64];
    // The factor's shortest fixed form sets the decimals: 0.25 gives two, so 7 steps print "1.75";
    // 10 gives none. Trailing zeros after the point are then dropped, so 4 × 0.5 shows "2".
    const auto [factorEnd, factorError] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(scaling), std::chars_format::fixed);
    // A fixed form too long for the 64-character buffer, as with a tiny factor, falls back to
    // numberText.
    if (factorError != std::errc()) return numberText(v);
    const std::string_view factor(buf, static_cast<std::size_t>(factorEnd - buf));
    const std::size_t point = factor.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(factor.size() - point - 1);
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return numberText(v);
    std::string out(buf, end);
    if (decimals > 0) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    // Zero times a negative factor is -0, which prints "-0.0" and trims to "-0"; it is shown as
    // "0".
    return out == "-0" ? "0" : out;
}

std::string valueKey(const ValueType& type, LONG value) {
    return type.form == ValueType::Form::Bits ? bitsText(value) : std::to_string(value);
}

std::string bitsText(LONG bits) {
    char buf[16];
    // The 32-bit pattern is printed with at least two upper-case hex digits: 5 gives "0x05", -1
    // gives "0xFFFFFFFF".
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(static_cast<std::uint32_t>(bits)));
    return buf;
}

std::string showValue(const ValueType& type, const VARIANT& value, std::u16string_view language,
                      const PromptResolver* variables) {
    using F = ValueType::Form;
    if (value.vt == VT_EMPTY) return "no value";
    if (value.vt == VT_BSTR) return fmt(toUtf8(bstrView(value.bstrVal)));
    DOUBLE n = 0;
    if (FAILED(VarNumber(&value, &n))) return fmt(value);
    const auto text = [&](const NamedValue& v) { return toUtf8(languageText(v.text, language)); };
    const auto listed = listedValue(type, n);
    const LONG whole = listed.value_or(0);
    std::vector<std::string> texts;
    // An enumeration shows the non-empty texts of values equal to the number. A bit enumeration
    // shows every entry sharing at least one bit with it, so 0x05 lists the entries for 0x01 and
    // 0x04.
    if (type.form == F::OneOf)
        for (const auto& v : type.values)
            if (v.value == whole && !v.text.empty()) texts.push_back(text(v));
    if (type.form == F::Bits)
        for (const auto& v : type.values)
            if ((static_cast<std::uint32_t>(v.value) & static_cast<std::uint32_t>(whole)) != 0) texts.push_back(text(v));
    // A listed value reads as its key followed by its texts, such as "0x05 (a, b)". Other types,
    // and numbers of 1e10 or more, fall through to numeric display.
    if (listed)
        return valueKey(type, whole) + (texts.empty() ? "" : " (" + joined(texts, ", ", [](const std::string& t) { return t; }) + ")");
    // A scaled whole number reads as itself times the factor.
    const bool scaled = type.form == F::Whole && type.scaling != 1;
    const Variant read = Variant::r8(n * type.scaling);
    std::optional<std::u16string> shown;
    // A display format sees the scaled value for scaled types and the held VARIANT otherwise.
    // Without one, scaled numbers use scaledNumber and the rest the double form of numberText.
    if (type.displayFormat) shown = formatValue(scaled ? read.raw() : value, *type.displayFormat);
    std::string out = shown ? toUtf8(*shown) : scaled ? scaledNumber(n, type.scaling) : numberText(n);
    out.erase(0, out.find_first_not_of(' '));  // a format's width is for columns
    std::optional<std::u16string> unit;
    if (!type.unit.empty()) unit = type.unit;
    DOUBLE code = 0;
    // The unit variable's current value is looked up as an enumeration code only when a resolver
    // is given and the value converts with magnitude below 1e10. Otherwise the unit stays as set
    // above.
    if (!type.unitVariable.empty() && variables && VarNumber(variables->value(type.unitVariable).get(), &code) == S_OK &&
        std::fabs(code) < 1e10)
        unit = variables->enumText(type.unitVariable, static_cast<LONG>(code));
    // The unit, constant or looked up, goes through languageText, so a multilingual unit shows in
    // the requested language.
    if (unit) out += " " + toUtf8(languageText(*unit, language));
    return out;
}

}  // namespace hostlib
