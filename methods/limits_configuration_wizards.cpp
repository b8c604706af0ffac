// Limit wizards: flow limit 1, flow limit 2 and the totalizer limit, one script with three parameter rows.
// Each edits the alert's mode, set points, hysteresis and status alert, writing them with the alert's
// own command and the hysteresis command.
#include "methods/frame.h"

namespace dd::method {
namespace {

// One row per alert: the device variables, the alert's write command and its dialogs. limitWizard
// runs the same script against whichever row its method body passes in.
struct LimitWizard {
    Text mode, high, low, hysteresis, control;  // device variables
    // Sent three times: after the mode choice, after the set points and after the alert answer.
    // Each write therefore carries the mode and control values current at that point.
    LONG limitCommand;                          // writes high, low, mode and control together
    Text modePrompt, highPrompt, lowPrompt, hysteresisPrompt, alertPrompt;
};

constexpr LONG kWriteLimitHysteresis = 220;
constexpr SHORT kModeAboveHigh = 0;  // only the high limit matters
constexpr SHORT kModeBelowLow = 1;   // only the low limit matters

// The dialogs of one alert from its name and number pieces; every other piece is shared.
#define DD_LIMIT_DIALOGS(NAME, NUMBER)                                                                       \
    .modePrompt = NAME u"|en| Limit" NUMBER u"|en|Configuration" u"\r\n"                                     \
                  u"|en|Select the control parameter for " NAME u"|en| Limit" NUMBER u":"_t,                 \
    .highPrompt = u"|en|High Limit" NUMBER u"|en|" u"\r\n"                                                   \
                  u"|en|Enter the high limit for " NAME u"|en| Limit" NUMBER u":"_t,                         \
    .lowPrompt = u"|en|Low Limit" NUMBER u"|en|" u"\r\n"                                                     \
                 u"|en|Enter the low limit for " NAME u"|en| Limit" NUMBER u":"_t,                           \
    .hysteresisPrompt = NAME u"|en| Limit" u" " u"|en|Hysteresis" u"|en|" u"\r\n"                            \
                        u"|en|Enter the hysteresis for " NAME u"|en| Limit" NUMBER u":" u"\r\n"              \
                        u"|en|Hysteresis provides the deadband around the flow limit."_t,                    \
    .alertPrompt = NAME u"|en| Limit" NUMBER u"|en|Status Alert" u"|en|" u"\r\n"                             \
                   u"|en|Do you want to send a HART status alert when " NAME u"|en| Limit" NUMBER            \
                   u"|en|is active?"_t

constexpr LimitWizard flowLimit1{
    .mode = u"flow_lim_1_mode"_t,
    .high = u"flow_lim_1_hi"_t,
    .low = u"flow_lim_1_lo"_t,
    .hysteresis = u"flow_lim_hysteresis"_t,
    .control = u"flow_lim_1_ctrl"_t,
    .limitCommand = 214,
    DD_LIMIT_DIALOGS(u"|en|Flow", u"|en| 1 "),
};

// Both flow limits name the same flow_lim_hysteresis variable, so both wizards edit one shared
// hysteresis.
constexpr LimitWizard flowLimit2{
    .mode = u"flow_lim_2_mode"_t,
    .high = u"flow_lim_2_hi"_t,
    .low = u"flow_lim_2_lo"_t,
    .hysteresis = u"flow_lim_hysteresis"_t,
    .control = u"flow_lim_2_ctrl"_t,
    .limitCommand = 216,
    DD_LIMIT_DIALOGS(u"|en|Flow", u"|en| 2 "),
};

// The number piece is a bare space, so the totalizer dialogs carry no limit number.
constexpr LimitWizard totalizerLimit{
    .mode = u"tot_lim_1_mode"_t,
    .high = u"tot_lim_1_hi"_t,
    .low = u"tot_lim_1_lo"_t,
    .hysteresis = u"tot_lim_hysteresis"_t,
    .control = u"tot_lim_1_ctrl"_t,
    .limitCommand = 218,
    DD_LIMIT_DIALOGS(u"|en|Totalizer", u" "),
};

#undef DD_LIMIT_DIALOGS

// The locals are a status character array, whose element 0 holds the response code of the last
// send, and an integer that holds the alert answer.
void limitWizard(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                 VARIANT_BOOL* InAbort, const LimitWizard& w) {
    constexpr Text status = u"status"_t, result = u"result"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(result)});
    // An abort check inside the script throws LeaveBody, which run catches. An abort therefore
    // skips everything after the call that aborted, including the closing notice.
    m.run([&] {
        // Reads element 0 afresh on each call, so every test sees the status of the most recent
        // send.
        auto code = [&] { return m.item(status, 0); };
        // Sends a command and shows a rejection.
        auto write = [&](LONG command) {
            m.send(command, status);
            // The code is read a second time for the display, as the script does.
            if (code() != 0) m.displayResponseStatus(command, code());
        };

        // Ignore handling leaves the response codes to this script, whose loops below retry on any
        // nonzero code.
        m.standardPrologue();
        // Ends the body through ProcessAbort when command 15 reports write protection, before
        // anything is asked or written.
        m.writeProtectGate();
        m.loopWarning();

        m.getDevVarValue(w.modePrompt, w.mode);
        // The mode is written before any set point is asked, and the loop below reads it back to
        // choose which prompts to show.
        write(w.limitCommand);

        do {
            // Each prompt is skipped only on the opposite mode: mode 0 asks only the high limit,
            // mode 1 only the low limit, and any other value asks both.
            if (m.iVarValue(w.mode) != kModeBelowLow) m.getDevVarValue(w.highPrompt, w.high);
            if (m.iVarValue(w.mode) != kModeAboveHigh) m.getDevVarValue(w.lowPrompt, w.low);
            // A rejected write is shown and both prompts are asked again; the loop ends only on
            // code 0.
            write(w.limitCommand);
        } while (code() != 0);

        // Repeats until command 220 returns code 0.
        do {
            m.getDevVarValue(w.hysteresisPrompt, w.hysteresis);
            write(kWriteLimitHysteresis);
        } while (code() != 0);

        // Index 0 (Yes) sets control to 1 and index 1 (No) sets it to 0. Any other index writes
        // nothing.
        m.integer(result) = m.selectFromList(w.alertPrompt, u"|en|Yes;No"_t);
        if (m.integer(result) == 0) {
            m.iAssign(w.control, 1);
            write(w.limitCommand);
        } else if (m.integer(result) == 1) {
            m.iAssign(w.control, 0);
            write(w.limitCommand);
        }

        // Closes the loop warning given at the start; reached only when no abort check left the
        // body.
        m.acknowledge(kLoopReturnNotice);
    });
}

}  // namespace

namespace rows {
constexpr Attributes configure_flow_limit1_method{
    .label = u"|en|Configure Flow Limit 1"_t,
    .help = u"|en|Set the flow limit controls, set points and hysteresis" u" for flow limit 1."_t,
};
constexpr Attributes configure_flow_limit2_method{
    .label = u"|en|Configure Flow Limit 2"_t,
    .help = u"|en|Set the flow limit controls, set points and hysteresis" u" for flow limit 2."_t,
};
constexpr Attributes configure_totalizer_limit_method{
    .label = u"|en|Configure Totalizer Limit"_t,
    .help = u"|en|Set the totalizer limit controls, set point and hysteresis."_t,
};
}  // namespace rows

}  // namespace dd::method

// The macro takes its attributes from rows:: under the same name, so each row's name must match
// its method's name.
DD_METHOD_ATTRIBUTES(configure_flow_limit1_method)
DD_METHOD_BODY(configure_flow_limit1_method) {
    dd::method::limitWizard(Kernel, ComponentModel, Name, Obj, InAbort, dd::method::flowLimit1);
}

DD_METHOD_ATTRIBUTES(configure_flow_limit2_method)
DD_METHOD_BODY(configure_flow_limit2_method) {
    dd::method::limitWizard(Kernel, ComponentModel, Name, Obj, InAbort, dd::method::flowLimit2);
}

DD_METHOD_ATTRIBUTES(configure_totalizer_limit_method)
DD_METHOD_BODY(configure_totalizer_limit_method) {
    dd::method::limitWizard(Kernel, ComponentModel, Name, Obj, InAbort, dd::method::totalizerLimit);
}
