// Discrete input/output: channel 1 (control, then the mode of its role) or channel 2 (output mode), as
// often as the user wants. Modes are edited in host-side working copies and copied back before the write.
#include "methods/setup_steps.h"

namespace {

using namespace dd;
using namespace dd::method;

// The copy takes the device value, the user edits the copy, the edited value goes back to the device
// variable that the next write carries.
void workingCopyEdit(MethodRun& m, Text device, Text copy, Text prompt) {
    // The copy takes the device value first, so the prompt starts from it.
    m.iAssign(copy, m.iVarValue(device));
    m.getDevVarValue(prompt, copy);
    m.iAssign(device, m.iVarValue(copy));
}

}  // namespace

namespace dd::method::rows {
constexpr Attributes digital_input_output_method{
    .label = u"|en|Discrete Input/Discrete Output"_t,
    .help = u"|en|Configure the discrete input (DI) or discrete output (DO) mode and settngs."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(digital_input_output_method)

DD_METHOD_BODY(digital_input_output_method) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, choice = u"choice"_t, retry = u"retry"_t;
    // Values of dio_ctrl_1 that select a role. Any other value edits nothing more.
    constexpr SHORT kInput = 1, kOutput = 2;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice), integer(retry)});
    m.run([&] {
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // A retry of 0 means another pass, because index 0 of the closing list is Yes.
        m.integer(retry) = 0;
        while (m.integer(retry) == 0) {
            m.integer(choice) = m.selectFromList(
                u"|en|Discrete Input/Output Configuration\r\n\r\n"
                u"Which discrete input/output would you like to configure?"_t,
                u"|en|Discrete Input 1;Discrete Output 2"_t);
            // Index 0 is channel 1 and index 1 is channel 2. Any other result configures nothing
            // but still asks whether to go on.
            if (m.integer(choice) == 0) {
                m.getDevVarValue(
                    u"|en|Discrete Input/Output 1 Configuration\r\n\r\n"
                    u"Select the Discrete Input/Output 1 Control:"_t,
                    u"dio_ctrl_1"_t);
                // The control goes out with 207, then 206 is sent before dio_ctrl_1 is read for
                // the switch.
                m.sendAndShow(207, status);
                m.sendAndShow(206, status);
                // Read after both commands, so the role is the value as it stands after them.
                switch (m.iVarValue(u"dio_ctrl_1"_t)) {
                    case kInput:
                        // Each role places its working-copy edit between 206 and 207.
                        m.sendAndShow(206, status);
                        workingCopyEdit(m, u"dio_input_option_1"_t, u"dio_input_option_1_local_ex"_t,
                                        u"|en|Discrete Input 1 Configuration\r\n\r\n"
                                        u"Select the mode for Discrete Input 1:"_t);
                        m.sendAndShow(207, status);
                        break;
                    case kOutput:
                        m.sendAndShow(206, status);
                        workingCopyEdit(m, u"dio_output_option_1"_t, u"dio_output_option_1_local"_t,
                                        u"|en|Discrete Output 1 Configuration\r\n\r\n"
                                        u"Select the mode for Discrete Output 1:"_t);
                        m.sendAndShow(207, status);
                        break;
                    default: break;  // off
                }
            } else if (m.integer(choice) == 1) {
                // Channel 2 has no control step; its mode edit sits between 208 and 209.
                m.sendAndShow(208, status);
                workingCopyEdit(m, u"dio_output_option_2"_t, u"dio_output_option_2_local_ex"_t,
                                u"|en|Discrete Output 2 Configuration\r\n\r\n"
                                u"Select the mode for Discrete Output 2:"_t);
                m.sendAndShow(209, status);
            }
            // Yes (0) keeps the loop going, and No (1) ends it.
            m.integer(retry) = m.selectFromList(
                u"|en|Discrete Input/Output Configuration\r\n\r\n"
                u"Do you want to configure another"
                u" discrete input/output?"_t,
                u"|en|Yes, I want to configure another discrete input/output;"
                u"No, I am done configuring discrete inputs/outputs"_t);
        }
        m.acknowledge(kLoopReturnNotice);
    });
}
