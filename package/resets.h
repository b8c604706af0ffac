// Shared helpers of the variable procedures: clear a variable's class flags and handling flags.
#pragma once

#include "host/items.h"
#include "host/variables.h"

namespace dd {

// Flag(0..12) = false on the class set, in index order.
void ResetClassFlags(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDClassSet** ClassSet);
// Handling(Write) = false, then Handling(Read) = false.
void ResetHandling(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDVariable** Obj);

}  // namespace dd
