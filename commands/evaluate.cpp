// deviceVariables[index].MEMBER inside a command layout: the member variable that the current mapping
// selects, or Nothing with its reference-error messages in the host's error log.
#include "commands/frame.h"

namespace dd::cmd {

ComPtr<IDDItemReference> evaluate(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                  const DeviceVariableReference& r) {
    const ref::Expression e{.array = u"deviceVariables"_t,
                            .index = ref::at(r.indexVariable),
                            .members = {r.member},
                            .site = {r.stem, r.line, r.column},
                            .kindTest = ref::MustBeVariable};
    ref::Result result = ref::evaluate(Kernel, ComponentModel, e);
    return result ? result.reference : nullptr;
}

}  // namespace dd::cmd
