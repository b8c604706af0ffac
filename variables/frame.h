// The variable-attribute procedure: one interpreter that fills a host variable from a constexpr
// descriptor. A descriptor row reads like the variable's description: label, help, classes, handling,
// constant unit, type (arithmetic, enumeration, bits, index, text, date) and pre-edit actions, applied
// in the variable's own group order.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/items.h"
#include "host/variables.h"
#include "package/frame.h"
#include "package/procedures.h"
#include "package/text.h"

namespace dd::var {

// --- vocabulary of the rows ---------------------------------------------------------------------

enum Group : std::uint8_t { Label, Help, Classes, Handling, ConstantUnit, Type, PreEdit };

enum class Access : std::uint8_t { None, Read, Write, ReadWrite };
inline constexpr Access Read = Access::Read;
inline constexpr Access Write = Access::Write;
inline constexpr Access ReadWrite = Access::ReadWrite;

// Class flags, by their DDVariableClass index.
inline constexpr LONG Class0 = DDVariableClass_Class0, Totalizer = DDVariableClass_Totalizer,
                      Input = DDVariableClass_Input, LocalDisplay = DDVariableClass_LocalDisplay,
                      AnalogOutput = DDVariableClass_AnalogOutput, PulseOutput = DDVariableClass_PulseOutput,
                      Hart = DDVariableClass_Hart, Device = DDVariableClass_Device,
                      Dynamic = DDVariableClass_Dynamic, Diagnostic = DDVariableClass_Diagnostic,
                      Local = DDVariableClass_Local;

// Type codes.
inline constexpr LONG Float = DDVariableTypeCode_Float, Integer = DDVariableTypeCode_Integer,
                      Unsigned = DDVariableTypeCode_Unsigned, Enumerated = DDVariableTypeCode_Enumerated,
                      BitEnumerated = DDVariableTypeCode_BitEnumerated, Index = DDVariableTypeCode_Index,
                      Ascii = DDVariableTypeCode_Ascii, PackedAscii = DDVariableTypeCode_PackedAscii,
                      Date = DDVariableTypeCode_Date;

// Status classes of a bit, as a set of DDStatusClass bits (written in ascending index order).
using StatusClasses = std::uint16_t;
constexpr StatusClasses status(LONG c) { return static_cast<StatusClasses>(1u << c); }
inline constexpr StatusClasses Hardware = status(DDStatusClass_Hardware), Software = status(DDStatusClass_Software),
                               Process = status(DDStatusClass_Process), Mode = status(DDStatusClass_Mode),
                               Data = status(DDStatusClass_Data), Misc = status(DDStatusClass_Misc),
                               Event = status(DDStatusClass_Event), State = status(DDStatusClass_State),
                               SelfCorrecting = status(DDStatusClass_SelfCorrecting),
                               Correctable = status(DDStatusClass_Correctable),
                               Uncorrectable = status(DDStatusClass_Uncorrectable),
                               Summary = status(DDStatusClass_Summary), Detail = status(DDStatusClass_Detail),
                               More = status(DDStatusClass_More),
                               IgnoreInTemporaryMaster = status(DDStatusClass_IgnoreInTemporaryMaster);

// One output class of a bit: its kind and whether it means manual mode and a bad output.
struct OutputClass {
    LONG kind = -1;  // DDOutputKind; -1: the bit has no output class
    bool manual = false;
    bool bad = false;
    constexpr bool present() const { return kind >= 0; }
};
constexpr OutputClass output(LONG kind, bool manual, bool bad) { return {kind, manual, bad}; }

// A number given by the description: goes to the host as I2 where integral and in 16-bit range,
// I4 where integral and larger, R8 otherwise.
struct Number {
    bool given = false;
    double value = 0;
    constexpr Number() = default;
    constexpr Number(double v) : given(true), value(v) {}
};
Variant numberVariant(double value);

// An enumeration entry; a null description borrows the description of the same value from `table`.
struct EnumEntry {
    LONG value;
    Text description = nullptr;
    Text help = nullptr;
    Text table = nullptr;
};
constexpr EnumEntry borrowed(LONG value, Text table) { return {value, nullptr, nullptr, table}; }

// A bit entry; a null description borrows the description of the mask from `table`.
struct BitEntry {
    LONG mask;
    Text description = nullptr;
    Text help = nullptr;
    StatusClasses status = 0;
    OutputClass output = {};
    Text table = nullptr;
};

struct TypeSpec {
    LONG code = Float;
    SHORT size = 0;               // not written for Float
    Number min, max;              // arithmetic range, index 0
    Text displayFormat = nullptr; // own formats, as the description gives them (".3f")
    Text editFormat = nullptr;
    Number scaling;
    std::initializer_list<EnumEntry> entries = {};
    std::initializer_list<BitEntry> bits = {};
    Text indexArray = nullptr;    // item array of an index variable
};

class Frame;
// A rule computes a conditional attribute where its group stands.
using DisplayFormatRule = Text (*)(Frame&);
using GroupRule = void (*)(Frame&);

struct Variable {
    Text label = nullptr;
    Text help = nullptr;
    std::initializer_list<LONG> classes = {};  // in the order the description lists them
    Access handling = Access::None;
    Text constantUnit = nullptr;
    TypeSpec type = {};
    Text preEditMethod = nullptr;
    std::initializer_list<Group> order = {};  // empty: label, help, classes, handling, constant unit, type, pre-edit
    DisplayFormatRule displayFormatRule = nullptr;  // replaces displayFormat when given
    GroupRule handlingRule = nullptr;               // replaces the handling group when given
};

// --- the interpreter ----------------------------------------------------------------------------

class Frame {
public:
    Frame(IDDKernel* kernel, IDDComponentModel* componentModel, IDDVariable** obj)
        : kernel_(kernel), componentModel_(componentModel), obj_(obj) {}

    // The whole procedure: every group of the row, in its order; returns Obj.
    IDDVariable* compute(const Variable& v);

    // Single groups, for procedures with conditional attributes.
    void label(Text t);
    void help(Text t);
    void classes(std::initializer_list<LONG> classes);
    void handling(Access access);  // ResetHandling, then Read, then Write
    void setHandling(LONG index);  // one Handling flag := true
    void resetHandling();
    void constantUnit(Text t);
    void type(const TypeSpec& t, DisplayFormatRule displayFormatRule = nullptr);
    void preEdit(Text method);

    // The current value of another variable, resolved afresh.
    Variant valueOf(Text name);

    IDDKernel* kernel() const { return kernel_; }
    IDDVariable* obj() const { return need(obj_ ? *obj_ : nullptr); }

private:
    ComPtr<IDDVariableType> freshType();
    void arithmetic(const TypeSpec& t, DisplayFormatRule displayFormatRule);
    void enumeration(const TypeSpec& t);
    void bitEnumeration(const TypeSpec& t);
    void index(const TypeSpec& t);
    Text borrow(Text table, LONG value, Bstr& holder);

    IDDKernel* kernel_;
    IDDComponentModel* componentModel_;
    IDDVariable** obj_;
};

// A variable procedure that is nothing but its row.
inline IDDVariable* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDVariable** Obj, const Variable& v) {
    return Frame(Kernel, ComponentModel, Obj).compute(v);
}

// The ordering test of conditions, operand < constant: a Null operand makes the test fail, one that cannot
// be read as a number is a type mismatch. (The equality test is dd::equals.)
bool lessThan(const VARIANT& operand, double constant);

}  // namespace dd::var

// The one line of a variable whose content is its row (dd::var::rows::<name>).
#define DD_VARIABLE_ROW(name)                                                                                  \
    IDDVariable* dd::ComputeVarAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDVariable** Obj) { \
        return dd::var::compute(Kernel, ComponentModel, Obj, dd::var::rows::name);                                           \
    }
