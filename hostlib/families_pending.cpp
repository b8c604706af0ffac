// Temporary: renderers of the command, menu and method families until their own file exists.
#include "hostlib/inspect.h"

namespace hostlib {

bool inspectCommand(IUnknown*, Node&) { return false; }
bool inspectMenu(IUnknown*, Node&) { return false; }
bool inspectMethod(IUnknown*, Node&) { return false; }

}  // namespace hostlib
