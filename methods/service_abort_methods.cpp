// The methods that other methods put on their abort-method lists: leave fixed-current mode, burn the
// EEPROM, and tell the user to return the loop to automatic control.
#include "methods/frame.h"
#include "methods/service_texts.h"

namespace dd::method::rows {
constexpr Attributes leave_fixed_current_mode{
    .label = u"Leaving fixed crnt mode|fr|Stie mde courant cst|de|Ende Fest-Stromausgang|kt|kotei "
             u"dennryuumo-dowo owarimasu"_t,
    .help = u"Leaving Fixed Current Mode- Takes the Analog Output out of a mode where the output was a constant "
            u"value, and returns the output to a mode where the output the tracks the input.|fr|Sortie du mode "
            u"courant constant- Fait sortir la sortie analogique s?lectionn?e du mode courant constant pour la "
            u"ramener dans un mode o? elle suit les variations du signal d'entr?e.|de|Fest-Stromausgang beenden- "
            u"Der analoge Ausgang war auf einen bestimmten Ausgangswert fest eingestellt. Es erfolgt die R?ckkehr "
            u"zu der Betriebsart, bei der der Ausgang wieder dem Eingangswert folgt."_t,
};
constexpr Attributes burn_eeprom{
    .label = u"Burn EEPROM|fr|Prog EEPROM|de|EEPROM brennen"_t,
    .help = u"Burn Electrically Erasable Read Only Memory- Operation where the Field Device will copy what is in "
            u"its Random Access Memory into the Electrically Erasable Read Only Memory, thus making changes by the "
            u"Host permanent.|fr|Programmation d'EEPROM- L'instrument transf?re le contenu de sa m?moire vive dans "
            u"l'EEPROM, ce qui rend permanentes les modifications effectu?es par l'h?te.|de|Elektrisch l?schbaren "
            u"Nur-Lese-Speicher brennen- Vorgang bei dem das Feldger?t den Inhalt des RAM-Speichers in den "
            u"elektrisch l?schbaren Nur-Lese-Speicher kopiert, und somit die Aenderungen durch das Abfragemedium "
            u"fest im Feldger?t gespeichert werden."_t,
};
constexpr Attributes return_to_normal{
    .label = u"Aborting return to normal|fr|Abandon retour norm|de|Abbruch R?ckk. zu normal|kt|no-marumo-doni "
             u"modosimasu"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(leave_fixed_current_mode)
DD_METHOD_ATTRIBUTES(burn_eeprom)
DD_METHOD_ATTRIBUTES(return_to_normal)

namespace dd::method {
namespace {
// Command 40 is tried at most this often, 3 seconds apart: about a minute. As an abort method no abort
// check can end the repetition, so a device that keeps refusing must not hold the method for ever.
constexpr int kLeaveFixedCurrentAttempts = 20;
// Shown once, and only when the last attempt was still refused.
constexpr Text kStillFixedWarning =
    u"|en|The device did not leave fixed current mode. The analog output may still be fixed; check the loop."_t;
}  // namespace
}  // namespace dd::method

// Sends command 40 with 0.0 until the device answers 0, or gives up with a warning after the last attempt.
DD_METHOD_BODY(leave_fixed_current_mode) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, var_id = u"var_id"_t, disp_string1 = u"disp_string1"_t, slen1 = u"slen1"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength), integerArray(var_id, 1),
                 charArray(disp_string1, CharArrayLength_DisplayStringLength), integer(slen1)});
    m.run([&] {
        // slen1 holds the capacity of disp_string1.
        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        // Set before the loop, so every command 40 it sends goes out after this 0.0 has been
        // assigned.
        m.assignFloat(u"loopCurrent"_t, 0.0f);
        // No response code stops the method here. The loop judges each answer only by the first
        // status byte.
        m.setAllResponseCodesHandling(StatusHandlingAction_Ignore);
        bool refused = false;
        // Counts refusals; ++attempts runs only while refused is true.
        int attempts = 0;
        // Each pass waits three seconds before sending, the first pass included. With the cap at
        // 20, the twentieth refusal makes attempts 20, which is not below 20, so there are at most
        // 20 sends and about 60 seconds of delay. A success at any pass ends the loop with refused
        // false.
        do {
            m.delay(3, u"|en|Returning field device to original output."_t);
            m.send(40, status);
            // Every refusal is shown, so a device that keeps refusing shows up to 20 responses.
            if (m.item(status, 0) != HartResponseCode_Success) m.displayResponseStatus(40, m.item(status, 0));
            refused = m.item(status, 0) != HartResponseCode_Success;
        } while (refused && ++attempts < kLeaveFixedCurrentAttempts);
        // refused is true here only when the last send failed.
        if (refused) m.acknowledge(kStillFixedWarning);
        // Shown whether or not the device left the mode.
        m.acknowledge(kLoopReturnNotice);
    });
}

DD_METHOD_BODY(burn_eeprom) {
    using namespace dd::method;
    constexpr Text status = u"status"_t, disp_string1 = u"disp_string1"_t, slen1 = u"slen1"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength),
                 charArray(disp_string1, CharArrayLength_DisplayStringLength), integer(slen1)});
    m.run([&] {
        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        // Status bits are ignored, so the outcome is judged only by the first status byte below.
        m.setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        // eeprom_select is set to 0 before command 39 is sent.
        m.assignInt(u"eeprom_select"_t, 0);
        m.send(39, status);
        // On success the method ends without a message. A failure is shown, then the explaining
        // text is put into disp_string1 and acknowledged.
        if (m.item(status, 0) != HartResponseCode_Success) {
            m.displayResponseStatus(39, m.item(status, 0));
            m.languageText(disp_string1,
                           u"The previous error was seen while trying to burn EEPROM|fr|L'erreur pr?c?dente est "
                           u"apparue lors de la progr de l'EEPROM|de|Vorhergeh. Fehler erkannt b. Versuch EEPROOM zu "
                           u"brennen"_t);
            m.acknowledge(textOf(disp_string1));
        }
    });
}

DD_METHOD_BODY(return_to_normal) {
    using namespace dd::method;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {});
    // Only shows the return notice; the method declares no locals.
    m.run([&] { m.acknowledge(kLoopReturnNotice); });
}
