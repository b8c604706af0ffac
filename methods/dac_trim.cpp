// D/A trim: trims the analog output against a reference meter at 4 mA and at 20 mA; the abort methods
// take the output out of fixed-current mode and store the trim at the end of the run.
#include "methods/frame.h"

namespace dd::method::rows {
// The method's label, and its help in four languages, each section introduced by its language tag.
constexpr Attributes transmitter_dac_trim{
    .label = u"|en|Analog Trim"_t,
    .help = u"Digital to Analog Trim- Allows the calibration of a selected Analog Output with an external reference "
            u"at the operating endpoints of the Analog Output.|fr|Ajustage de sortie analogique- Permet "
            u"l'?talonnage d'une sortie analogique s?lectionn?e par rapport ? une r?f?rence externe aux limites de "
            u"la plage de fonctionnement de la sortie analogique.|de|Digital zu Analog Abgleich- erm?glicht die "
            u"Einstellung eines gew?hlten Analogausgangs mit einem Referenznormal an den Endpunkten des analogen "
            u"Ausgangs.|kt|.b.D/A .e.torimu (dezitaru/anarogu torimu) - opere-thinngu enndopoinntonitaisuru "
            u"anarogusyuturyokuto gaibusizikeitono kyaribure-syonnwo okonaimasu."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(transmitter_dac_trim)

namespace dd::method {
namespace {

// One trim point: announcement, output level L and trim command T.
struct TrimPoint {
    // Shown with acknowledge before the point's fixed output is commanded.
    Text announcement;
    // Written to loopCurrent before command 40. It is written again after every trim command, so
    // each retry starts from the point's level.
    FLOAT level;
    // Sent after the user enters the reference meter reading into loopCurrent: 45 for the 4 mA
    // point and 46 for the 20 mA point.
    LONG trimCommand;
    bool first;  // the 4 mA point switches the abort methods and takes the identifier of loopCurrent
};
constexpr TrimPoint k4mA{u"|en|Setting field device output to 4 mA."_t, 4.0f, 45, true};
constexpr TrimPoint k20mA{u"|en|Setting field device output to 20 mA."_t, 20.0f, 46, false};

}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(transmitter_dac_trim) {
    using namespace dd::method;
    // Each name must match a local declared in the MethodRun below. An unknown name, or a name of
    // the wrong kind, makes local() fail with E_INVALIDARG.
    constexpr Text retry = u"retry"_t, status = u"status"_t, var_ids = u"var_ids"_t,
                   disp_string1 = u"disp_string1"_t, disp_string2 = u"disp_string2"_t, slen1 = u"slen1"_t,
                   slen2 = u"slen2"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {integer(retry), charArray(status, CharArrayLength_StatusLength), integerArray(var_ids, 2),
                 charArray(disp_string1, CharArrayLength_DisplayStringLength),
                 charArray(disp_string2, CharArrayLength_DisplayStringLength), integer(slen1), integer(slen2)});
    m.run([&] {
        // Byte 0 of status holds the response code of the last send, and it is read again on each
        // call.
        auto c = [&] { return m.item(status, 0); };
        auto point = [&](const TrimPoint& p) {
            m.acknowledge(p.announcement);
            m.assignFloat(u"loopCurrent"_t, p.level);
            // Command 40 commands the output to loopCurrent. Any code other than success is shown,
            // and errorExit then ends the run.
            m.send(40, status);
            if (c() != HartResponseCode_Success) m.errorExit(40, c(), disp_string1);
            // The abort list changes only after command 40 has succeeded: return_to_normal gives
            // way to leave_fixed_current_mode and burn_eeprom.
            if (p.first) {
                m.removeAbortMethod(u"return_to_normal"_t);
                m.addAbortMethod(u"leave_fixed_current_mode"_t);
                m.addAbortMethod(u"burn_eeprom"_t);
                // Element 0 of var_ids is the id that the {0} in the confirmation prompt below
                // refers to.
                m.element(var_ids, 0) = m.varId(u"loopCurrent"_t);
            }
            do {
                m.getDevVarValue(u"|en|Enter reference meter value:"_t, u"loopCurrent"_t);
                m.send(p.trimCommand, status);
                m.assignFloat(u"loopCurrent"_t, p.level);
                // On too large or too small, the code is shown and retry is set to 1, so the
                // reference reading is asked for again. Any other failure aborts.
                if (m.codeIsAnyOf(status, {HartResponseCode_ParameterTooLarge, HartResponseCode_ParameterTooSmall})) {
                    m.displayResponseStatus(p.trimCommand, c());
                    m.integer(retry) = 1;
                } else if (c() != HartResponseCode_Success) {
                    m.errorExit(p.trimCommand, c(), disp_string1);
                } else {
                    m.languageText(disp_string2, u"Yes;No|fr|Oui;Non|de|Ja;Nein|kt|.b.Yes;No.e."_t);
                    // The Yes;No choice goes into retry. A selection of 0 ends the loop, and any
                    // other value repeats the reading.
                    m.integer(retry) = m.selectFromList(
                        u"|en|Field device output %[.3f]{0} mA- Is this equal to the reference meter?"_t,
                        textOf(disp_string2), idsOf(var_ids));
                }
            } while (m.integer(retry) != 0);
        };

        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        m.integer(slen2) = CharArrayLength_DisplayStringLength;
        // Every status class is set to Ignore, and the body checks byte 0 of status itself after
        // each send.
        m.setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setAllResponseCodesHandling(StatusHandlingAction_Ignore);
        m.setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setCommErrorHandling(StatusHandlingAction_Ignore);
        m.writeProtectGate();
        m.acknowledge(
            u"|en|This method will change device output.\r\n|en|Warning- Remove loop from automatic control."_t);
        // Registered before any output change, so an abort during the 4 mA setup runs
        // return_to_normal.
        m.addAbortMethod(u"return_to_normal"_t);
        m.acknowledge(u"|en|Connect reference meter."_t);
        point(k4mA);
        point(k20mA);
        // Runs the abort list as the normal end of the method. By now the list holds
        // leave_fixed_current_mode and burn_eeprom, because the 4 mA point replaced
        // return_to_normal.
        m.processAbort();
    });
}
