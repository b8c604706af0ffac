// Filling the placeholders of method prompts, as a runtime shows them:
//   %{N}, %[FMT]{N}        the variable whose identifier (VarId's result) is element N of the identifier argument
//   %{name}, %[FMT]{name}  the local of that DD name in the last locals table; name[I]: element I of an
//                          integer-array local
//   %[L]{variable}         the label of the named device variable
// FMT is a printf-style format without its "%" ("8.3f", "2d", "-10s"); only a checked subset is used.
// Without FMT a variable shows its enumeration text or its display format; a variable without a value shows
// "<name: no value>". A variable with a scaling factor shows its value times the factor. Whatever else
// cannot be filled stays as written, and a "%" that starts no placeholder stays as it is.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace hostlib {

class Host;
class ItemCore;
class DDVariable;
class DDVariableType;

// What the placeholders refer to. Texts come whole (multilingual); the filling picks the language.
class PromptResolver {
public:
    virtual ~PromptResolver() = default;
    // The DD name of the variable with this identifier; nothing when no variable has it.
    virtual std::optional<std::string> variableName(LONG id) const = 0;
    // The variable's current value; EMPTY when there is no such variable or it has no value.
    virtual Variant value(std::string_view name) const = 0;
    // Its display format ("5.1f"); nothing when it has none.
    virtual std::optional<std::u16string> displayFormat(std::string_view name) const = 0;
    // The scaling factor of a whole-number variable: its value reads as that number times it. 1 when it
    // has none or is no such variable.
    virtual double scalingFactor(std::string_view name) const = 0;
    // The description of its enumeration entry for the value; nothing when it is not enumerated or has
    // no such entry.
    virtual std::optional<std::u16string> enumText(std::string_view name, LONG value) const = 0;
    // Its label; nothing when there is no such variable or it has none.
    virtual std::optional<std::u16string> label(std::string_view name) const = 0;
};

// What a prompt is filled from; every part may be left out (its placeholders then stay).
struct PromptContext {
    const VARIANT* ids = nullptr;              // the identifier argument: I2 0 (none) or an I4 array (by reference)
    ICollection* locals = nullptr;             // the locals table last handed over with SetLocals
    const PromptResolver* resolver = nullptr;  // the device variables
    std::u16string_view language = u"en";      // of labels and enumeration texts
};

// The elements of an identifier argument, the first first: an integer array by reference or by value, of any
// lower bound; none for NoIds and for anything else. "%{N}" stands for element N counted from 0.
std::vector<LONG> identifierArray(const VARIANT* ids);

// The text with its placeholders filled; `text` is one language segment (or a text without tags).
std::u16string fillPrompt(std::u16string_view text, const PromptContext& context);
// The segment of the context's language (as languageText picks it), filled.
std::u16string showPrompt(std::u16string_view text, const PromptContext& context);

// A value shown by a display format ("5.1f") as a placeholder shows it; nothing when the format does not
// apply to the value.
std::optional<std::u16string> formatValue(const VARIANT& value, std::u16string_view format);

// Identifiers of variables by DD name, as VarId hands them out.
using VariableIds = std::map<std::string, SHORT, std::less<>>;
// The host's registered variables numbered 1, 2, ... in registration order.
VariableIds registrationIds(const Host& host);

// A response code as the command's own response-code list describes it.
struct ResponseCodeMeaning {
    std::u16string description;  // multilingual
    std::optional<LONG> type;    // DDResponseCodeType
};

// A bit of a status variable with the description of its entry; none when the variable has no entry for it.
struct BitMeaning {
    LONG mask = 0;
    std::optional<std::u16string> description;  // multilingual
};

// The host's variables and commands: attributes as the package computed them (through the kernel, the first
// time one is needed), identifiers from the run's mapping, values from `values` or else the host's current
// values.
class HostPromptResolver final : public PromptResolver {
public:
    using ValueSource = std::function<Variant(std::string_view name)>;
    HostPromptResolver(const Host& host, const VariableIds& ids, ValueSource values = {});

    std::optional<std::string> variableName(LONG id) const override;
    Variant value(std::string_view name) const override;
    std::optional<std::u16string> displayFormat(std::string_view name) const override;
    double scalingFactor(std::string_view name) const override;
    std::optional<std::u16string> enumText(std::string_view name, LONG value) const override;
    std::optional<std::u16string> label(std::string_view name) const override;

    // The code in the response-code list of the command with that number; nothing when no command has the
    // number or its list holds no such code.
    std::optional<ResponseCodeMeaning> responseCode(LONG command, LONG code) const;
    // The bits set in `bits`, lowest first, each with the description of its entry in the variable's bit
    // enumeration (or, for an enumeration, `bits` whole with its entry's description).
    std::vector<BitMeaning> bits(std::string_view name, LONG bits) const;

    // Computes every variable of the identifier mapping and every command now. From then on the resolver
    // makes no package call: an item that is not computed by then shows no attributes. Done before a traced
    // run, showing its dialogs adds nothing to its trace or its call count.
    void computeAll();

private:
    bool ready(ItemCore& core) const;                   // computed, or computed now (before computeAll)
    DDVariable* computed(std::string_view name) const;  // null when none or its computation fails
    const DDVariableType* typeOf(std::string_view name) const;

    const Host& host_;
    std::map<LONG, std::string> names_;
    ValueSource values_;
    bool settled_ = false;  // computeAll has run
};

}  // namespace hostlib
