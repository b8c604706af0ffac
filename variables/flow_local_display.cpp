// The local operator interface: display lock, flow and totalizer display, language.
#include "variables/frame.h"

namespace dd::var::rows {

// Every row in this file is a one-byte enum in the LocalDisplay class with ReadWrite handling.
constexpr Variable loi_display_lock{
    .label = u"|en|Display Lock"_t,
    .help = u"|en|Locks the Local Operator Interface display to prevent inadvertent changes to the transmitter "
            u"configuration."_t,
    .classes = {LocalDisplay},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Off"_t}, {1, u"|en|On"_t}}},
};

// Five choices numbered 0 to 4 in order. A new choice needs a code that is not already used.
constexpr Variable loi_flow_display{
    .label = u"|en|Flow Display"_t,
    .help = u"|en|Displays the current measured flow rate."_t,
    .classes = {LocalDisplay},
    .handling = ReadWrite,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Flow, Percent Span"_t},
                         {1, u"|en|Flow, Gross"_t},
                         {2, u"|en|Percent Span, Gross"_t},
                         {3, u"|en|Flow, Net"_t},
                         {4, u"|en|Percent Span, Net"_t}}},
};

// The first four language choices carry texts in several languages, while Portuguese, code 4, has
// only an |en| segment.
constexpr Variable loi_lang{
    .label = u"|en|Language"_t,
    .help = u"|en|Sets the language for the LOI display."_t,
    .classes = {LocalDisplay},
    .handling = ReadWrite,
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"English|fr|Anglais|de|Englisch|kt|eigo"_t},
                         {1, u"Spanish|fr|Espagnol|de|Spanisch|kt|supeinngo"_t},
                         {2, u"German|fr|Allemand|de|Deutsch|kt|doitugo"_t},
                         {3, u"French|fr|Fran?ais|de|Franz?sisch|kt|hurannsugo"_t},
                         {4, u"|en|Portuguese"_t}}},
};

// Two choices, 0 and 1, each naming a pair of totals that are shown together.
constexpr Variable loi_tot_display{
    .label = u"|en|Totalizer Display"_t,
    .help = u"|en|Displays the current totalizer value."_t,
    .classes = {LocalDisplay},
    .handling = ReadWrite,
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|Forward, Reverse"_t}, {1, u"|en|Net, Gross"_t}}},
};

}  // namespace dd::var::rows

DD_VARIABLE_ROW(loi_display_lock)
DD_VARIABLE_ROW(loi_flow_display)
DD_VARIABLE_ROW(loi_lang)
DD_VARIABLE_ROW(loi_tot_display)
