// Reference expressions A[i].M1.M2: an item array, an index (a constant or an index variable's current
// value) and up to two member names, walked afresh through the kernel at every evaluation. A lookup that
// finds nothing, or a result of the wrong kind, is no error: it goes to the host's error log in the one
// message form "<stem>:<line in 4>,<column in 3>: <text>" and the caller goes on.
//
// An expression is constexpr data, for example the unit of the flow rate
//     {.array = u"deviceVariables"_t, .index = ref::at(0), .members = {u"DIGITAL_UNITS"_t},
//      .site = {ref::PV1_1, 221, 24}, .kindTest = ref::MustBeVariables}
// and the mapped device variable of a command item
//     {.array = u"deviceVariables"_t, .index = ref::at(u"primary_variable_code"_t),
//      .members = {u"DIGITAL_VALUE"_t}, .site = {ref::Univ5_2, 369, 106}, .kindTest = ref::MustBeVariable}
#pragma once

#include <array>

#include "host/items.h"
#include "host/relations.h"
#include "package/frame.h"
#include "package/text.h"

namespace dd::ref {

// Source stems of the report sites.
inline constexpr Text Main = u"00R500K90302_main"_t;
inline constexpr Text Relations = u"00R500K90302_relations"_t;
inline constexpr Text Methods = u"00R500K90302_methods"_t;
inline constexpr Text PV1_1 = u"PV1_1"_t;
inline constexpr Text Univ5_2 = u"Univ5_2"_t;
inline constexpr Text Cmn7_4 = u"Cmn7_4"_t;

// Report texts.
inline constexpr Text EvaluatesToNothing = u"reference evaluates to Nothing"_t;     // element or member missing
inline constexpr Text MustBeVariables = u"reference must evaluate to variables"_t;  // kind test of relations
inline constexpr Text MustBeVariable = u"reference must evaluate to variable"_t;    // kind test of commands

// Where an expression stands: its element test reports at `column`, its member tests and kind test at
// `memberColumn` (0: the same column).
struct Site {
    Text stem = nullptr;
    int line = 0;
    int column = 0;
    int memberColumn = 0;
    constexpr int membersAt() const { return memberColumn ? memberColumn : column; }
};

// The index: a constant (handed over as a 16-bit integer) or an index variable, whose current Value is
// handed over exactly as the host returns it.
struct Index {
    Text variable = nullptr;
    int constant = 0;
};
constexpr Index at(int constant) { return {nullptr, constant}; }
constexpr Index at(Text variable) { return {variable, 0}; }

struct Expression {
    Text array = nullptr;  // item array's DD name
    Index index = {};
    std::array<Text, 2> members = {};  // none, one or two member names, in order
    Site site = {};
    Text kindTest = nullptr;  // text of the kind test (the result must be a variable); null: none
    constexpr bool given() const { return array != nullptr; }
};

// An evaluation's outcome. On success `item` is the last item reached and `reference` its Reference as
// the evaluation read it (at the kind test where there is one): the object to hand on.
struct Result {
    bool ok = false;
    ComPtr<IDDItem> item;
    ComPtr<IDDItemReference> reference;
    explicit operator bool() const { return ok; }
};

// Walks the expression: array, its item face, index, ItemArray, element, then each member through the
// element's Collection; every Nothing test reports (the later tests of a failed walk report again without
// their lookups), then the kind test where the expression has one. Host failures throw dd::Failure.
Result evaluate(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const Expression& e);

// One more read of an item's Reference, taken as IDDItemReference (Nothing stays Nothing).
ComPtr<IDDItemReference> referenceOf(IDDItem* item);

// "<stem>:<line right-aligned in 4>,<column right-aligned in 3>: <text>".
Bstr message(Text stem, int line, int column, Text text);
// Sends one message to the error log, fetched afresh from the component model.
void report(IDDComponentModel* ComponentModel, Text stem, int line, int column, Text text);

}  // namespace dd::ref
