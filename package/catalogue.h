// The item lists of every kind as compile-time tables (list order + name index).
#pragma once

#include "package/name_index.h"
#include "package/procedures.h"

namespace dd {

using VarProc = IDDVariable* (*)(IDDKernel*, IDDComponentModel*, IDDVariable**);
using CmdProc = IDDCommand* (*)(IDDKernel*, IDDComponentModel*, IDDCommand**);
using MenuProc = IDDMenu* (*)(IDDKernel*, IDDComponentModel*, IDDMenu**);
using UnitProc = IDDUnitRelation* (*)(IDDKernel*, IDDComponentModel*, IDDUnitRelation**);
using RefreshProc = IDDRefreshRelation* (*)(IDDKernel*, IDDComponentModel*, IDDRefreshRelation**);
using WaoProc = IDDWriteAsOneRelation* (*)(IDDKernel*, IDDComponentModel*, IDDWriteAsOneRelation**);
using ArrayProc = IDDItemArray* (*)(IDDKernel*, IDDComponentModel*, IDDItemArray**);
using CollectionProc = IDDCollection* (*)(IDDKernel*, IDDComponentModel*, IDDCollection**);
using BodyProc = void (*)(IDDKernel*, IDDComponentModel*, BSTR*, IDDItem**, VARIANT_BOOL*);
// Methods need two procedures each, so every method entry pairs its attribute procedure with its
// body procedure.
struct MethodProcs {
    IDDMethod* (*attrs)(IDDKernel*, IDDComponentModel*, IDDMethod**);
    BodyProc body;
};

// Turns the bare item name into a UTF-16 view: DD_NAME(foo) becomes u"" "foo", which is u"foo".
#define DD_NAME(name) std::u16string_view(u"" #name)

// Each DD_VARIABLE line of variables.def expands to an entry holding the name and its
// ComputeVarAttrs_ procedure. The subsystem argument is dropped. makeIndex then builds the list
// order and the name index.
inline constexpr auto kVariables = makeIndex({
#define DD_VARIABLE(name, subsystem) ItemEntry<VarProc>{DD_NAME(name), &ComputeVarAttrs_##name},
#include "package/items/variables.def"
});

// The same expansion for commands, pointing at the ComputeCmdAttrs_ procedures.
inline constexpr auto kCommands = makeIndex({
#define DD_COMMAND(name, subsystem) ItemEntry<CmdProc>{DD_NAME(name), &ComputeCmdAttrs_##name},
#include "package/items/commands.def"
});

inline constexpr auto kMenus = makeIndex({
#define DD_MENU(name, subsystem) ItemEntry<MenuProc>{DD_NAME(name), &ComputeMenuAttrs_##name},
#include "package/items/menus.def"
});

// Each method entry carries both its ComputeMethodAttrs_ and ExecuteMethodBody_ procedures.
inline constexpr auto kMethods = makeIndex({
#define DD_METHOD(name, subsystem) \
    ItemEntry<MethodProcs>{DD_NAME(name), MethodProcs{&ComputeMethodAttrs_##name, &ExecuteMethodBody_##name}},
#include "package/items/methods.def"
});

// The three relation kinds, each its own names in their relative order of the mixed list.
#define DD_RELATION_IF_Unit(name) ItemEntry<UnitProc>{DD_NAME(name), &ComputeUnitSpecifier_##name},
// relations.def is included three times. Each pass lets exactly one kind expand to an entry and
// makes the other two expand to nothing, so each table keeps its kind's relative order. For
// example, Unit a, Refresh b, Unit c gives kUnitRelations {a, c}.
#define DD_RELATION_IF_Refresh(name)
#define DD_RELATION_IF_WriteAsOne(name)
inline constexpr auto kUnitRelations = makeIndex({
#define DD_RELATION(name, kind, subsystem) DD_RELATION_IF_##kind(name)
#include "package/items/relations.def"
});
#undef DD_RELATION_IF_Unit
#undef DD_RELATION_IF_Refresh
// Only the macros whose bodies change were undefined above, so Unit can be redefined empty while
// WriteAsOne is still empty from the first pass.
#define DD_RELATION_IF_Unit(name)
#define DD_RELATION_IF_Refresh(name) ItemEntry<RefreshProc>{DD_NAME(name), &ComputeRefreshSpecifier_##name},
inline constexpr auto kRefreshRelations = makeIndex({
#define DD_RELATION(name, kind, subsystem) DD_RELATION_IF_##kind(name)
#include "package/items/relations.def"
});
#undef DD_RELATION_IF_Refresh
#undef DD_RELATION_IF_WriteAsOne
// For the last pass, Unit stays empty from the second pass, and only WriteAsOne produces entries.
#define DD_RELATION_IF_Refresh(name)
#define DD_RELATION_IF_WriteAsOne(name) ItemEntry<WaoProc>{DD_NAME(name), &ComputeWriteAsOneSpecifier_##name},
inline constexpr auto kWriteAsOneRelations = makeIndex({
#define DD_RELATION(name, kind, subsystem) DD_RELATION_IF_##kind(name)
#include "package/items/relations.def"
});
#undef DD_RELATION_IF_Unit
#undef DD_RELATION_IF_Refresh
#undef DD_RELATION_IF_WriteAsOne

// Arrays and collections follow the same single-kind expansion as variables.
inline constexpr auto kArrays = makeIndex({
#define DD_ARRAY(name, subsystem) ItemEntry<ArrayProc>{DD_NAME(name), &ComputeArrayAttrs_##name},
#include "package/items/arrays.def"
});

inline constexpr auto kCollections = makeIndex({
#define DD_COLLECTION(name, subsystem) ItemEntry<CollectionProc>{DD_NAME(name), &ComputeCollectionAttrs_##name},
#include "package/items/collections.def"
});

// The mixed relation list in registration order.
struct RelationEntry {
    std::u16string_view name;
    // The relation's item kind, made by pasting, so that Unit becomes DDItemKind_UnitRelation.
    LONG kind;  // DDItemKind
};
// Unlike the three per-kind tables, this table keeps all relations in relations.def order together
// with their kinds.
inline constexpr RelationEntry kRelations[] = {
#define DD_RELATION(name, kind, subsystem) {DD_NAME(name), DDItemKind_##kind##Relation},
#include "package/items/relations.def"
};

}  // namespace dd
