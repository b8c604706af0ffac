// The types of the values that a person or a script gives a variable or a method's local: what a written
// value must be (an edit, a value line, --set), the VARIANT type it is kept as, and what shows beside it.
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com.h"

namespace hostlib {

class DDVariable;
class Host;
class PromptResolver;

// An enumeration's value or a bit enumeration's bit, with its description (multilingual).
struct NamedValue {
    LONG value = 0;
    std::u16string text;
};

struct ValueType {
    enum class Form {
        Real,   // a real number or nan that `stored` holds, within one of `ranges` when there are any
        Whole,  // a whole number within one of `ranges`
        OneOf,  // one of `values` (an enumeration)
        Bits,   // any combination of the bits of `values`
        Text,   // at most `size` printable ISO Latin-1 characters, or of the packed-ASCII set
    };
    Form form = Form::Real;
    std::string name = "real";  // as messages name it: the type code's name, or the local's VARIANT type
    VARTYPE stored = VT_R8;     // what a value is kept as: VT_R4, VT_R8, VT_I2, VT_I4 or VT_BSTR
    std::vector<std::pair<double, double>> ranges = {  // Real, Whole: the lowest and highest values
        {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};
    // Whole: the scaling factor. A person reads and writes the whole number times it; the ranges stay
    // those of the whole number.
    double scaling = 1;
    std::vector<NamedValue> values;                 // OneOf, Bits
    std::size_t size = 0;                           // Text: its characters
    bool packed = false;                            // Text: packed ASCII (0x20 to 0x5F)
    std::u16string unit;                            // the constant unit, multilingual; empty: none
    std::string unitVariable;  // a unit relation's unit variable: its value's text is the unit; empty: none
    std::optional<std::u16string> displayFormat;
};

// The type of a computed variable (a variable without a type takes a real).
ValueType valueType(const DDVariable& variable);
// The types of the host's computed variables by DD name, with the unit variables of the unit relations
// (computed here when they are not yet).
std::map<std::string, ValueType, std::less<>> valueTypes(const Host& host);
// The type of a local as GetLocalVarValue hands it over (a by-reference R4, R8, I2 or I4); nothing for
// any other VARIANT.
std::optional<ValueType> localType(const VARIANT& local);

// A written value read by its type, as it is kept; nothing when it does not fit. A text is taken as it
// is, one character a code point; numbers are decimal or 0x hexadecimal whole numbers, or decimals with a
// fraction or an exponent, each with an optional sign. A real is rounded to what the type keeps: one too
// small for it is zero, one too large does not fit. A scaled whole number is written as a person reads it
// and kept divided by the factor: the quotient must be whole (a number too small for a double is none).
std::optional<Variant> readValue(const ValueType& type, std::string_view written);
// What a value of the type must be, for messages: "a real number or nan (Float)".
std::string takes(const ValueType& type);

// A value of the type as a person reads it, texts in the language given: a number by the display format
// and with its unit (a unit variable's through `variables`), an enumeration's value with its text, a bit
// enumeration's bits with theirs, a text in quotes; "no value" for EMPTY.
std::string showValue(const ValueType& type, const VARIANT& value, std::u16string_view language,
                      const PromptResolver* variables = nullptr);
// The value as a person reads it wherever it shows (the `now:` line of an edit, `ddhost show`): as showValue
// does, and for a scaled whole number with the whole number the device holds beside it ("256.00 sec (2560 in
// the device)").
std::string showHeld(const ValueType& type, const VARIANT& value, std::u16string_view language,
                     const PromptResolver* variables = nullptr);
// The value as the device holds it: a number as it reads back ("2560", "2.5"), an enumeration's value or a bit
// enumeration's bits as written ("1", "0x20"), a text as it is; "no value" for EMPTY.
std::string heldValue(const ValueType& type, const VARIANT& value);
// A scaled whole number as a person reads it without a display format ("256"); nothing for a value of any
// other type.
std::optional<std::string> scaledValue(const ValueType& type, const VARIANT& value);
// A whole number times a scaling factor as a person reads it without a display format: with as many
// decimals as the factor has, less trailing zeros (32767 times 0.1 reads "3276.7", 6500 times 0.1 "650").
std::string scaledNumber(double whole, double scaling);
// A value of an enumeration or a bit of a bit enumeration as it is written ("3", "0x04").
std::string valueKey(const ValueType& type, LONG value);
// Bits as they are written and listed: 0x and at least two upper-case hexadecimal digits ("0x04", "0x100").
std::string bitsText(LONG bits);

// An optional sign, then decimal digits or 0x and hexadecimal digits, and nothing after.
std::optional<long long> wholeNumber(std::string_view text);
// A whole number, or an optional sign and a decimal with a fraction or an exponent ("4.5", "-1e-3"),
// rounded to a double; zero when it is too small for one, nothing when it is too large.
std::optional<double> realNumber(std::string_view text);

}  // namespace hostlib
