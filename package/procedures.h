// The per-item procedures, declared from the item lists: one per item and attribute kind, two per method.
// Each fills the object the host passed in Obj and returns it; a failure throws dd::Failure.
#pragma once

#include "host/commands.h"
#include "host/items.h"
#include "host/menus.h"
#include "host/methods.h"
#include "host/relations.h"
#include "host/variables.h"

namespace dd {

// The item list works as an X-macro. Each DD_VARIABLE(name, subsystem) line becomes one
// declaration named after the item, and pending.cpp expands the same list into weak stubs, so the
// declarations and the stubs come from one list.
#define DD_VARIABLE(name, subsystem) \
    IDDVariable* ComputeVarAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDVariable** Obj);
#include "package/items/variables.def"

// The subsystem argument is accepted but is not used in any of these declarations.
#define DD_COMMAND(name, subsystem) \
    IDDCommand* ComputeCmdAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCommand** Obj);
#include "package/items/commands.def"

// Menus follow the same pattern: one attribute procedure for each listed item.
#define DD_MENU(name, subsystem) \
    IDDMenu* ComputeMenuAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDMenu** Obj);
#include "package/items/menus.def"

// Each method declares an attribute procedure and a body procedure; the body procedure also
// receives Name and the host's abort flag.
#define DD_METHOD(name, subsystem)                                                                          \
    IDDMethod* ComputeMethodAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDMethod** Obj); \
    void ExecuteMethodBody_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj, \
                                  VARIANT_BOOL* InAbort);
#include "package/items/methods.def"

// Relations share one list, so each kind has its own helper macro, and DD_RELATION below selects
// one by pasting in the kind name.
#define DD_RELATION_Unit(name)                                                                      \
    IDDUnitRelation* ComputeUnitSpecifier_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, \
                                                 IDDUnitRelation** Obj);
#define DD_RELATION_Refresh(name)                                                                         \
    IDDRefreshRelation* ComputeRefreshSpecifier_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, \
                                                       IDDRefreshRelation** Obj);
#define DD_RELATION_WriteAsOne(name)                                                                            \
    IDDWriteAsOneRelation* ComputeWriteAsOneSpecifier_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, \
                                                             IDDWriteAsOneRelation** Obj);
// The helpers are undefined straight after the list so that pending.cpp can define its own
// versions under the same names.
#define DD_RELATION(name, kind, subsystem) DD_RELATION_##kind(name)
#include "package/items/relations.def"
#undef DD_RELATION_Unit
#undef DD_RELATION_Refresh
#undef DD_RELATION_WriteAsOne

// Arrays and collections follow the same pattern: one attribute procedure for each listed item.
#define DD_ARRAY(name, subsystem) \
    IDDItemArray* ComputeArrayAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDItemArray** Obj);
#include "package/items/arrays.def"

#define DD_COLLECTION(name, subsystem)                                                                       \
    IDDCollection* ComputeCollectionAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, \
                                                 IDDCollection** Obj);
#include "package/items/collections.def"

// The dispatchers (exact, case-sensitive name match; an unknown name leaves Obj as it came).
IDDVariable* ComputeVarAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj);
// Every dispatcher except the method body one fails with E_POINTER when Obj is null, and each
// returns Obj as it came when the name is unknown.
IDDCommand* ComputeCmdAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDCommand** Obj);
IDDMenu* ComputeMenuAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj);
// No edit displays are described, so any name leaves Obj unchanged.
IDDEditDisplay* ComputeEditDisplayAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                              IDDEditDisplay** Obj);
IDDMethod* ComputeMethodAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj);
// Runs the body of the named method; an unknown name does nothing.
void ExecuteMethodBodyByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                             VARIANT_BOOL* InAbort);
// The three relation dispatchers search separate indexes, so a name is matched only within its own
// relation kind.
IDDRefreshRelation* ComputeRefreshSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                                  IDDRefreshRelation** Obj);
IDDUnitRelation* ComputeUnitSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                            IDDUnitRelation** Obj);
IDDWriteAsOneRelation* ComputeWriteAsOneSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                        BSTR* Name, IDDWriteAsOneRelation** Obj);
IDDItemArray* ComputeArrayAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                      IDDItemArray** Obj);
IDDCollection* ComputeCollectionAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                            IDDCollection** Obj);

// Registration, one procedure per kind.
void RegisterVariables(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
// Unlike the per-kind registrations, this takes a single item name as a string view instead of
// reference lists.
void RegisterVariable(IDDComponentModel* ComponentModel, std::u16string_view Name);
// Each Register procedure receives the component model together with the command and relation
// reference lists.
void RegisterCommands(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterMenus(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterEditDisplays(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterMethods(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterRelations(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterArrays(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);
void RegisterCollections(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList);

}  // namespace dd
