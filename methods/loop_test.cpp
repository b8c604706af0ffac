// Loop test: fixes the analog output at 4 mA, 20 mA, the alarm level or an entered value, until End.
#include "methods/frame.h"

namespace dd::method::rows {
constexpr Attributes transmitter_loop_test{
    .label = u"|en|Loop Test"_t,
    .help = u"Loop test- Allows the User to manually manipulate the Analog Output to a selected constant output "
            u"value.|fr|Test de boucle- Permet ? l'utilisateur de donner manuellement ? la sortie analogique une "
            u"valeur constante.|de|Me?kreistest- erm?glicht es, den Analogausgang auf einen gew?nschten festen "
            u"Wert einzustellen.|kt|ru-putesuto - anarogusyuturyokuwo yu-za-gasenntakusita ataide "
            u"koteisyuturyokusimasu"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(transmitter_loop_test)

DD_METHOD_BODY(transmitter_loop_test) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, choice = u"choice"_t, var_id = u"var_id"_t,
                   use_abort_method = u"use_abort_method"_t, disp_string1 = u"disp_string1"_t,
                   disp_string2 = u"disp_string2"_t, slen1 = u"slen1"_t;
    // var_id is a one-element integer array because the acknowledge below passes it as the
    // identifier list, and its element 0 fills the {0} placeholder.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integer(choice), integerArray(var_id, 1),
                 integer(use_abort_method), charArray(disp_string1, CharArrayLength_DisplayStringLength),
                 charArray(disp_string2, CharArrayLength_DisplayStringLength), integer(slen1)});
    m.run([&] {
        // All four handlings, comm errors included, are Ignore, so every code of command 40
        // reaches the checks below.
        m.setAllResponseCodesHandling(StatusHandlingAction_Ignore);
        m.setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setCommErrorHandling(StatusHandlingAction_Ignore);
        m.writeProtectGate();
        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        m.loopWarning();
        // Until an output has been fixed, an abort runs return_to_normal. The first accepted
        // command 40 swaps it for leave_fixed_current_mode, and use_abort_method limits that swap
        // to one pass.
        m.addAbortMethod(u"return_to_normal"_t);
        m.integer(use_abort_method) = 0;
        auto c = [&] { return m.item(status, 0); };
        do {
            // Indexes 0 to 3 set loopCurrent and return to this menu. End (4), or any other index,
            // goes to processAbort.
            m.integer(choice) = m.selectFromList(u"|en|Choose Analog Output level:"_t,
                                                 u"|en|4 mA;20 mA;Simulate Alarm;Other;End"_t);
            switch (m.integer(choice)) {
                case 0: m.assignFloat(u"loopCurrent"_t, 4.0f); break;
                case 1: m.assignFloat(u"loopCurrent"_t, 20.0f); break;
                case 2:
                    // Commands 15 and 175 are sent before loop_alarm_code and the alarm levels are
                    // read. A code of 0 takes the high level and any other code the low one,
                    // narrowed from DOUBLE to FLOAT.
                    m.sendCommand(15);
                    m.sendCommand(175);
                    if (m.iVarValue(u"loop_alarm_code"_t) == 0)
                        m.assignFloat(u"loopCurrent"_t, static_cast<FLOAT>(m.fVarValue(u"high_alarm_level"_t)));
                    else
                        m.assignFloat(u"loopCurrent"_t, static_cast<FLOAT>(m.fVarValue(u"low_alarm_level"_t)));
                    break;
                case 3:
                    // The prompt is the local's Text, read after the locals table is handed over,
                    // so the translated text must be set first.
                    m.languageText(disp_string1, u"Output|fr|Sortie|de|Ausgang|kt|syuturyoku"_t);
                    m.getDevVarValue(textOf(disp_string1), u"loopCurrent"_t);
                    break;
                default: m.processAbort(); break;
            }
            // Sent on every pass, carrying whatever loopCurrent the chosen branch set.
            m.send(40, status);
            if (m.integer(use_abort_method) == 0) {
                // Before any fix is accepted, only codes 0, 3 and 4 get through; any other code
                // goes to errorExit. Each comparison rereads element 0.
                if (m.codeIsNoneOf(status, {0, 3, 4})) m.errorExit(40, c(), disp_string1);
                if (c() == 0) {
                    m.removeAbortMethod(u"return_to_normal"_t);
                    m.addAbortMethod(u"leave_fixed_current_mode"_t);
                    m.integer(use_abort_method) = 1;
                }
            }
            // Once a fix has been accepted, codes 3 and 4 are shown and the menu returns. Any
            // other nonzero code shows the abort notice for 2 seconds, then calls processAbort.
            if (c() != 0) {
                m.displayResponseStatus(40, c());
                if (m.codeIsNoneOf(status, {3, 4})) {
                    m.languageText(disp_string1, kAbortNotice);
                    m.delay(2, textOf(disp_string1));
                    m.processAbort();
                }
            }
            if (c() == 0) {
                m.element(var_id, 0) = m.varId(u"loopCurrent"_t);
                // {0} takes identifier 0 of var_id, which is loopCurrent, with three decimals;
                // choosing 20 mA shows 20.000 mA.
                m.acknowledge(u"|en|Field device output is fixed at %[.3f]{0} mA."_t, idsOf(var_id));
            }
        } while (m.integer(choice) < 4);
        // The method ends through processAbort rather than at the end of the body, so it ends by
        // the abort path with whichever abort method is registered at that point.
        m.processAbort();
    });
}
