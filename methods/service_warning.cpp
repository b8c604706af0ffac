// The warning shown before the assignment of a device variable to PV, SV, TV or QV is edited.
#include "methods/frame.h"

namespace dd::method::rows {
constexpr Attributes warning_message{
    .label = u"Set loop to manual|fr|Mettre bcle en man|de|Kreis a.Hand nehm.|kt|ru-puwo manyuarunisimasu"_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(warning_message)

DD_METHOD_BODY(warning_message) {
    using namespace dd::method;
    constexpr Text disp_string1 = u"disp_string1"_t, slen1 = u"slen1"_t;
    // disp_string1 gets the long display length, and slen1 below is set to the same length.
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {charArray(disp_string1, CharArrayLength_LongDisplayStringLength), integer(slen1)});
    m.run([&] {
        m.integer(slen1) = CharArrayLength_LongDisplayStringLength;
        // The sending warning, one part per language marker, is put into disp_string1.
        m.languageText(
            disp_string1,
            u"WARN-Remove loop from automatic control before sending. You may return loop to automatic control "
            u"after sending.|fr|ATTENTION- Sortir la boucle du mode automatique avant de transmettre.|de|WARNUNG-Vor "
            u"Senden die automatische Steuerung abschalten. Nach Senden autom. Steuerg. ev. wieder einschalten.|kt|"
            u".b.WARN - .e.de-tawo sousinnsurumaeni ru-puno o-tokonntoro-ruwo kaizyositekudasai. sousinnwo "
            u"syuuryousitara ru-puwo o-tokonntoro-runi modositekudasai."_t);
        // The method only shows this text: there is no prologue, no write-protect gate and no
        // command.
        m.acknowledge(textOf(disp_string1));
    });
}
