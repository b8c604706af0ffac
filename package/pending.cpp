// Items whose content is not written yet: registered and reachable by name, computed as "unchanged".
// Every definition here is weak; an item's own procedure, once written, takes its place at link time.
#include "package/procedures.h"

// A weak definition is used only when no strong definition of the same name is linked, so a
// written procedure replaces its stub without any edit here.
#define DD_PENDING __attribute__((weak))

namespace dd {

// Each stub returns *Obj untouched, so the dispatcher's assign sees the same pointer and leaves
// Obj and its references as they were.
#define DD_VARIABLE(name, subsystem) \
    DD_PENDING IDDVariable* ComputeVarAttrs_##name(IDDKernel*, IDDComponentModel*, IDDVariable** Obj) { return *Obj; }
#include "package/items/variables.def"

// Commands and menus get one stub for each name in their item lists, in the same way as variables.
#define DD_COMMAND(name, subsystem) \
    DD_PENDING IDDCommand* ComputeCmdAttrs_##name(IDDKernel*, IDDComponentModel*, IDDCommand** Obj) { return *Obj; }
#include "package/items/commands.def"

#define DD_MENU(name, subsystem) \
    DD_PENDING IDDMenu* ComputeMenuAttrs_##name(IDDKernel*, IDDComponentModel*, IDDMenu** Obj) { return *Obj; }
#include "package/items/menus.def"

// Each method gets two stubs: the attribute stub returns Obj unchanged, and the body stub does
// nothing and leaves InAbort unread.
#define DD_METHOD(name, subsystem)                                                                             \
    DD_PENDING IDDMethod* ComputeMethodAttrs_##name(IDDKernel*, IDDComponentModel*, IDDMethod** Obj) {         \
        return *Obj;                                                                                           \
    }                                                                                                          \
    DD_PENDING void ExecuteMethodBody_##name(IDDKernel*, IDDComponentModel*, BSTR*, IDDItem**, VARIANT_BOOL*) {}
#include "package/items/methods.def"

// Each of the three relation kinds gets its own stub shape, and the kind argument below selects
// it.
#define DD_RELATION_Unit(name)                                                                                   \
    DD_PENDING IDDUnitRelation* ComputeUnitSpecifier_##name(IDDKernel*, IDDComponentModel*, IDDUnitRelation** Obj) { \
        return *Obj;                                                                                             \
    }
#define DD_RELATION_Refresh(name)                                                                          \
    DD_PENDING IDDRefreshRelation* ComputeRefreshSpecifier_##name(IDDKernel*, IDDComponentModel*,          \
                                                                  IDDRefreshRelation** Obj) {              \
        return *Obj;                                                                                       \
    }
#define DD_RELATION_WriteAsOne(name)                                                                       \
    DD_PENDING IDDWriteAsOneRelation* ComputeWriteAsOneSpecifier_##name(IDDKernel*, IDDComponentModel*,    \
                                                                        IDDWriteAsOneRelation** Obj) {     \
        return *Obj;                                                                                       \
    }
// Token pasting picks the shape: DD_RELATION(x, Unit, s) becomes DD_RELATION_Unit(x). The
// subsystem argument is ignored.
#define DD_RELATION(name, kind, subsystem) DD_RELATION_##kind(name)
#include "package/items/relations.def"

// Array and collection stubs follow the same rule and return *Obj as it came.
#define DD_ARRAY(name, subsystem) \
    DD_PENDING IDDItemArray* ComputeArrayAttrs_##name(IDDKernel*, IDDComponentModel*, IDDItemArray** Obj) { return *Obj; }
#include "package/items/arrays.def"

#define DD_COLLECTION(name, subsystem)                                                                          \
    DD_PENDING IDDCollection* ComputeCollectionAttrs_##name(IDDKernel*, IDDComponentModel*, IDDCollection** Obj) { \
        return *Obj;                                                                                            \
    }
#include "package/items/collections.def"

}  // namespace dd
