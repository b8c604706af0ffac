/*
 * Clears a class set's flags and a variable's two handling flags, one put call per flag, each
 * checked by hr; the kernel and component model go unused.
 */
#include "package/resets.h"

#include "package/frame.h"

namespace dd {

void ResetClassFlags(IDDKernel*, IDDComponentModel*, IDDClassSet** ClassSet) {
    for (LONG index = DDVariableClass_Class0; index <= DDVariableClass_Local; ++index) {
        LONG i = index;
        hr(need(ClassSet ? *ClassSet : nullptr)->put_Flag(&i, VARIANT_FALSE));
    }
}

void ResetHandling(IDDKernel*, IDDComponentModel*, IDDVariable** Obj) {
    for (LONG index : {DDHandling_Write, DDHandling_Read}) {
        LONG i = index;
        hr(need(Obj ? *Obj : nullptr)->put_Handling(&i, VARIANT_FALSE));
    }
}

}  // namespace dd
