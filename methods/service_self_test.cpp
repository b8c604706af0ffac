// Self test and device reset: one script that sends command 41 or 42, polls command 48 while the
// device is busy, reports the first device-specific status byte and ends through ProcessAbort.
#include "methods/frame.h"
#include "methods/service_texts.h"
#include "package/shift.h"

namespace dd::method::rows {
constexpr Attributes device_self_test{
    .label = u"Self test|fr|Autotest|de|Selbsttest|kt|seruhu tesuto"_t,
    .help = u"Self Test- Commands the electronics to perform a self test."_t,
};
constexpr Attributes device_master_reset{
    .label = u"Device reset"_t,
    .help = u"Device Reset- Commands the electronics to perform a reset. This is equivalent to cycling the power off "
            u"and then back on to the field device."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(device_self_test)
DD_METHOD_ATTRIBUTES(device_master_reset)

namespace dd::method {
namespace {

// What the two bodies differ in.
struct SelfTestScript {
    // The command that starts the action: 41 for the self test, 42 for the reset.
    LONG command;
    Text aboutTo;     // Acknowledge before the command
    Text inProgress;  // PutMessage before the command
    Text stuck;       // the device still busy after the last poll
    Text ok;          // no status bit set
};

constexpr SelfTestScript kSelfTest{
    41,
    u"About to Perform Limited Selftest|fr|Sur le point d'effectuer un autotest limit?|de|Begrenzt. Selbsttest w. "
    u"ausgef?hr"_t,
    u"Performing Selftest|fr|Autotest en cours|de|Ausf?hrg.Selbsttest|kt|seruhu tesuto ziltukoutyuu"_t,
    u"Device may be stuck in self test.|fr|Transmetteur bloque en cours d'autotest.|de|Geraet kann sich im "
    u"Selbsttest befinden.|kt|debaisuha osoraku seruhu tesutode sutaltukusiteimasu."_t,
    u"Self test OK|fr|Autotest OK|de|Selbsttest OK|kt|seruhutesuto .b.OK.e."_t,
};

constexpr SelfTestScript kDeviceReset{
    42,
    u"About to perform device reset"_t,
    u"Device reset in progress, please wait..."_t,
    u"Device may be stuck in Device Reset."_t,
    u"Device reset OK"_t,
};

// The mask local shifted by one bit, as the script's LShift does it.
LONG shiftedLeft(LONG mask) { return LShift(Variant::i4(mask).raw(), 1).raw().lVal; }

// The shared script. The two DD_METHOD_BODY entries differ only in the SelfTestScript they pass.
void selfTestBody(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                  VARIANT_BOOL* InAbort, const SelfTestScript& s) {
    constexpr Text status = u"status"_t, xmtr_status = u"xmtr_status"_t, disp_string1 = u"disp_string1"_t,
                   x = u"x"_t, number_of_tries = u"number_of_tries"_t, slen1 = u"slen1"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(status, CharArrayLength_StatusLength),
                 charArray(xmtr_status, CharArrayLength_MoreStatusLength),
                 charArray(disp_string1, CharArrayLength_DisplayStringLength), integer(x), integer(number_of_tries),
                 integer(slen1)});
    m.run([&] {
        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        m.languageText(disp_string1, service::kLoopNotice);
        m.acknowledge(textOf(disp_string1));
        // Registered after the loop notice and before the command is sent.
        m.addAbortMethod(u"return_to_normal"_t);
        m.languageText(disp_string1, s.aboutTo);
        m.acknowledge(textOf(disp_string1));
        m.languageText(disp_string1, s.inProgress);
        m.putMessage(textOf(disp_string1));
        // Any response other than success goes to errorExit with this script's command number and
        // the code.
        m.send(s.command, status);
        if (m.item(status, 0) != HartResponseCode_Success) m.errorExit(s.command, m.item(status, 0), disp_string1);
        // number_of_tries is the polling counter. The branches below read status and xmtr_status
        // as polling left them.
        m.selfTestPolling(number_of_tries, status, xmtr_status);
        // A device still Busy or UpdateInProgress after polling is reported as stuck, not as an
        // error.
        if (m.codeIsAnyOf(status, {HartResponseCode_Busy, HartResponseCode_UpdateInProgress})) {
            m.languageText(disp_string1, s.stuck);
            m.acknowledge(textOf(disp_string1));
        } else if (m.item(status, 0) != HartResponseCode_Success) {
            m.displayResponseStatus(48, m.item(status, 0));
            m.languageText(disp_string1, kAbortNotice);
            m.delay(2, textOf(disp_string1));
        } else if (m.item(xmtr_status, 0) != 0) {
            m.integer(x) = 1;
            while (m.integer(x) < 256) {
                if ((m.item(xmtr_status, 0) & m.integer(x)) != 0)
                    m.displayXmtrStatus(u"device_specific_status_0"_t, static_cast<SHORT>(m.integer(x)));
                // shiftedLeft doubles the mask through LShift.
                m.integer(x) = shiftedLeft(m.integer(x));
            }
        } else {
            m.languageText(disp_string1, s.ok);
            m.acknowledge(textOf(disp_string1));
        }
        // Every branch ends through processAbort, the OK branch included.
        m.processAbort();
    });
}

}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(device_self_test) {
    dd::method::selfTestBody(Kernel, ComponentModel, Name, Obj, InAbort, dd::method::kSelfTest);
}

DD_METHOD_BODY(device_master_reset) {
    dd::method::selfTestBody(Kernel, ComponentModel, Name, Obj, InAbort, dd::method::kDeviceReset);
}
