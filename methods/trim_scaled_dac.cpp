// Scaled analog output trim: trims the output at 4 and 20 mA against a reference meter read on a scale the
// user chooses; the analog output variable is reached as dynamic_variables[1].DAQ.ANALOG_VALUE.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes scaled_dac_trim{
    .label = u"|en|Scaled Analog Trim"_t,
    .help = u"Digital to Analog Scaled Trim- Allows the calibration of the Analog Output with an external reference "
            u"at the operating endpoints of the Analog Output.|fr|Ajustage d'?chelle analogique- Permet "
            u"l'?talonnage de la sortie analogique s?lectionn?e par rapport ? une r?f?rence externe aux limites de "
            u"la plage de fonctionnement de la sortie analogique.|de|Skalierter Digital zu Analog Abgleich- "
            u"erm?glichgt die Einstellung des Analogausgangs mit einem Referenznormal an den Endpunkten des "
            u"analogen Ausgangs.|kt|suke-rinngu .b.D/A .e.torimu - opere-thinngu enndopoinntonitaisuru "
            u"senntakusita anarogusyuturyokuto gaibusizikeitono kyaribure-syonnwo okonaimasu."_t,
};
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(scaled_dac_trim)

namespace dd::method {
namespace {

// dynamic_variables[1].DAQ.ANALOG_VALUE at one source site.
struct Site {
    // Two coordinates that, together with the fixed variable path, identify one evaluation of the
    // analog output variable.
    int line, column;
};
constexpr wiztrim::MethodReference analogValue(Site s) {
    // The reference carries the site's coordinates plus two further columns at offsets 6 and 10
    // from its column; only the site differs between calls.
    return {u"dynamic_variables"_t, 1, u"DAQ"_t, u"ANALOG_VALUE"_t, s.line, s.column, s.column + 6, s.column + 10};
}

// One endpoint of the trim.
struct Endpoint {
    Text setting;       // shown before command 40
    FLOAT fixed;        // output fixed by command 40
    Text scale;         // the real local written before the reading
    // 45 for the 4 mA endpoint and 46 for the 20 mA one; its response code decides whether the
    // trim cycle repeats.
    LONG trimCommand;
    // Format text showing the endpoint's scale local with three decimals, answered from Yes;No
    // where Yes returns 0 and ends the cycle.
    Text question;
    Site start;         // evaluation before command 40
    Site cycle[4];      // evaluations of the trim cycle, in order
};

// The 4 mA endpoint writes 4.0 to the analog variable before command 40 and trims with command 45
// against the low scale value.
constexpr Endpoint kAt4mA{
    .setting = u"|en|Setting field device output to 4 mA."_t,
    .fixed = 4.0f,
    .scale = u"low"_t,
    .trimCommand = 45,
    .question = u"|en|Field device output %[.3f]{low} mA- Is this equal to the reference meter?"_t,
    .start = {729, 47},
    .cycle = {{743, 55}, {744, 102}, {745, 62}, {746, 55}},
};
constexpr Endpoint kAt20mA{
    .setting = u"|en|Setting field device output to 20 mA."_t,
    .fixed = 20.0f,
    .scale = u"high"_t,
    .trimCommand = 46,
    .question = u"|en|Field device output %[.3f]{high} mA- Is this equal to the reference meter?"_t,
    .start = {767, 47},
    .cycle = {{778, 55}, {779, 102}, {780, 62}, {781, 55}},
};

}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(scaled_dac_trim) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    constexpr Text retry = u"retry"_t, status = u"status"_t, low = u"low"_t, high = u"high"_t, tmp_av = u"tmp_av"_t,
                   disp_string1 = u"disp_string1"_t, disp_string2 = u"disp_string2"_t, slen1 = u"slen1"_t,
                   slen2 = u"slen2"_t;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort,
                {integer(retry), charArray(status, CharArrayLength_StatusLength), real(low), real(high), real(tmp_av),
                 charArray(disp_string1, CharArrayLength_DisplayStringLength),
                 charArray(disp_string2, CharArrayLength_DisplayStringLength), integer(slen1), integer(slen2)});
    m.run([&] {
        auto c = [&] { return m.item(status, 0); };
        // Each evaluation rebuilds the variable's name from its own site, so every name is fetched
        // where it is used.
        auto analogName = [&](Site s) { return variableName(Kernel, ComponentModel, analogValue(s)); };
        // span is high minus low on the user's scale and is the divisor of the slope below.
        auto span = [&] { return difference(m.real(high), m.real(low)); };

        auto endpointStart = [&](const Endpoint& e) {
            m.acknowledge(e.setting);
            // The endpoint's fixed mA value goes into the analog variable, then command 40 is
            // sent; any non-zero code leaves through errorExit.
            m.assignFloat(analogName(e.start).get(), e.fixed);
            m.send(40, status);
            if (c() != 0) m.errorExit(40, c(), disp_string1);
        };
        auto trimCycle = [&](const Endpoint& e) {
            do {
                m.assignFloat(analogName(e.cycle[0]).get(), m.real(e.scale));
                m.getDevVarValue(u"|en|Enter reference meter value:"_t, analogName(e.cycle[1]).get());
                m.real(tmp_av) = toSingle(m.fVarValue(analogName(e.cycle[2]).get()));
                const Bstr name = analogName(e.cycle[3]);
                // The meter reading on the user's scale is mapped to mA as 16 / span × (reading −
                // low) + 4; with low 0 and high 100 a reading of 25 gives 0.16 × 25 + 4 = 8.0 mA,
                // and with the defaults 4 and 20 the reading passes through unchanged.
                const double slope = quotient(16.0, span());
                m.assignFloat(name.get(), toSingle(sum(product(slope, difference(m.real(tmp_av), m.real(low))), 4.0)));
                m.send(e.trimCommand, status);
                // Too large or too small is shown and the pass repeats with a new reading; any
                // other non-zero code exits; on success the question is asked, where No (1)
                // repeats the pass and Yes (0) ends it.
                if (m.codeIsAnyOf(status, {HartResponseCode_ParameterTooLarge, HartResponseCode_ParameterTooSmall})) {
                    m.displayResponseStatus(e.trimCommand, c());
                    m.integer(retry) = 1;
                } else if (c() != 0) {
                    m.errorExit(e.trimCommand, c(), disp_string1);
                } else {
                    m.integer(retry) = m.selectFromList(e.question, u"|en|Yes;No"_t);
                }
            } while (m.integer(retry) != 0);
        };

        m.integer(slen1) = CharArrayLength_DisplayStringLength;
        m.integer(slen2) = CharArrayLength_DisplayStringLength;
        m.standardPrologue();
        m.writeProtectGate();
        m.loopWarning();
        // The defaults give a span of 16, so the scale maps one to one onto mA until the user
        // changes it.
        m.real(low) = 4.0f;
        m.real(high) = 20.0f;
        // Registered before any output is fixed; it is swapped for leave_fixed_current_mode only
        // after command 40 has succeeded for the 4 mA endpoint.
        m.addAbortMethod(u"return_to_normal"_t);
        do {
            m.languageText(disp_string2,
                           u"Proceed;Change|fr|Ex?cuter;Modifier|de|Weiter;Aendern|kt|tudukeru;hennkou"_t);
            // Proceed returns 0 and ends the loop; Change returns 1, takes new values and asks
            // again, showing them in the same text.
            m.integer(retry) = m.selectFromList(u"|en|Trim will be scaled from %[.1f]{low} mA to %[.1f]{high} mA."_t,
                                                textOf(disp_string2));
            if (m.integer(retry) != 0) {
                do {
                    m.getLocalVarValue(u"|en|Set scale- Low output value"_t, low);
                    m.getLocalVarValue(u"|en|Set scale- High output value"_t, high);
                    // A zero span would divide by zero in the slope, so both values are asked
                    // again until they differ; a high value below the low one is accepted and
                    // gives a negative slope.
                    if (span() == 0.0)
                        m.acknowledge(
                            u"|en|Difference between high output value and low output value is 0 which is invalid"_t);
                } while (span() == 0.0);
            }
        } while (m.integer(retry) != 0);
        m.acknowledge(u"|en|Connect reference meter."_t);
        endpointStart(kAt4mA);
        m.removeAbortMethod(u"return_to_normal"_t);
        m.addAbortMethod(u"leave_fixed_current_mode"_t);
        trimCycle(kAt4mA);
        // The 20 mA endpoint runs under the same leave_fixed_current_mode abort method registered
        // before the 4 mA cycle.
        endpointStart(kAt20mA);
        trimCycle(kAt20mA);
        // processAbort is called on the normal path too, after both endpoints are trimmed, with
        // leave_fixed_current_mode still registered.
        m.processAbort();
        m.acknowledge(kLoopReturnNotice);
    });
}
