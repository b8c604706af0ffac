// The item arrays: the dynamic variables by number, the device-variable collections by their code
// (all of them, and without the flow rate), and the variables that affect the analog output.
#include "relations/frame.h"

namespace dd::rel::rows {

constexpr Text kDeviceVariablesHelp =
    u"Field Device Variable- Digital measurement that changes with respect to time without user intervention."
    u"|fr|Variable d'instrument- Mesure num?rique qui varie dans le temps sans intervention de l'utilisateur."
    u"|de|Feldger?te Variable- digitaler Me?wert der ohne Zutun des Bedieners zeitweise seinen Wert ?ndern kann."
    u"|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha "
    u"eikyousaremasenn."_t;

// Maps each dynamic-variable slot to a collection row of collections.cpp: the number is the
// element's index and the name is the row it resolves to. The elements are listed from 4 down to
// 0, so their order in the row is not index order. Indexes 0 and 1 both name primary_variable, and
// only index 0 carries a third text.
constexpr ArrayRow dynamic_variables{
    .elements =
        {
            {4, u"quaternary_variable"_t},
            {3, u"tertiary_variable"_t},
            {2, u"secondary_variable"_t},
            {1, u"primary_variable"_t},
            {0, u"primary_variable"_t, u"PV|fr|VP|de|PV|kt|.b.PV.e."_t},
        },
};

constexpr ArrayRow deviceVariables{
    .help = kDeviceVariablesHelp,
    .elements =
        {
            {0, u"flow_rate"_t, u"|en|Flow Rate"_t},
            {1, u"pulse_output"_t, u"|en|Pulse Output"_t},
            {2, u"gross_total"_t, u"|en|Gross Total"_t},
            {3, u"net_total"_t, u"|en|Net Total"_t},
            {4, u"reverse_total"_t, u"|en|Reverse"_t},
            {5, u"temperature"_t, u"|en|Electronics Temperature"_t},
            {6, u"line_noise"_t, u"|en|Line Noise Value"_t},
            {7, u"sn_ratio_5"_t, u"|en|5 Hz Signal/Noise Value"_t},
            {8, u"sn_ratio_37"_t, u"37 Hz Signal/Noise Value"_t},
            {9, u"signal_power"_t, u"|en|Signal Power"_t},
            {10, u"ep_read_value"_t, u"|en|Empty Pipe Value"_t},
            {11, u"int_sim_dev_cont_var"_t, u"|en|Transmitter Velocity Deviation"_t},
            {12, u"elect_coat_var"_t, u"|en|Electrode Coating Value"_t},
            {13, u"electrode_resist_var"_t, u"|en|Electrode Resistance"_t},
            {14, u"coil_resist_var"_t, u"|en|Coil Resistance"_t},
            {15, u"coil_induct_var"_t, u"|en|Coil Signature"_t},
            {16, u"coil_induct_dev_var"_t, u"|en|Coil Signature Deviation"_t},
            {17, u"ao_fb_cont_dev_var"_t, u"|en|mA Deviation"_t},
        },
};

// Holds the elements of deviceVariables without index 0 (flow_rate). The rest keep their indexes,
// so code 5 still selects temperature here and code 0 matches no element. Both rows share
// kDeviceVariablesHelp.
constexpr ArrayRow tertiaryVariables{
    .help = kDeviceVariablesHelp,
    .elements =
        {
            {1, u"pulse_output"_t, u"|en|Pulse Output"_t},
            {2, u"gross_total"_t, u"|en|Gross Total"_t},
            {3, u"net_total"_t, u"|en|Net Total"_t},
            {4, u"reverse_total"_t, u"|en|Reverse"_t},
            {5, u"temperature"_t, u"|en|Electronics Temperature"_t},
            {6, u"line_noise"_t, u"|en|Line Noise Value"_t},
            {7, u"sn_ratio_5"_t, u"|en|5 Hz Signal/Noise Value"_t},
            {8, u"sn_ratio_37"_t, u"37 Hz Signal/Noise Value"_t},
            {9, u"signal_power"_t, u"|en|Signal Power"_t},
            {10, u"ep_read_value"_t, u"|en|Empty Pipe Value"_t},
            {11, u"int_sim_dev_cont_var"_t, u"|en|Transmitter Velocity Deviation"_t},
            {12, u"elect_coat_var"_t, u"|en|Electrode Coating Value"_t},
            {13, u"electrode_resist_var"_t, u"|en|Electrode Resistance"_t},
            {14, u"coil_resist_var"_t, u"|en|Coil Resistance"_t},
            {15, u"coil_induct_var"_t, u"|en|Coil Signature"_t},
            {16, u"coil_induct_dev_var"_t, u"|en|Coil Signature Deviation"_t},
            {17, u"ao_fb_cont_dev_var"_t, u"|en|mA Deviation"_t},
        },
};

// Sets kind Variable because its elements name variables rather than collection rows, while the
// other arrays leave kind at its default. Several of these variables are also targets elsewhere:
// upperRange_value and lowerRange_value are scaling's range members, and flow_damping_value is
// flow_rate's DAMPING_VALUE.
constexpr ArrayRow loop_warning_variables{
    .help = u"|en|Any changes to these variables affects the analog output"_t,
    .kind = Variable,
    .elements =
        {
            {0, u"upperRange_value"_t},
            {1, u"lowerRange_value"_t},
            {2, u"flow_tube_size"_t},
            {3, u"flow_units"_t},
            {4, u"flow_damping_value"_t},
            {5, u"low_flow_cutoff"_t},
            {6, u"special_vol_unit"_t},
            {7, u"special_base_vol_unit"_t},
            {8, u"special_unit_conv_number"_t},
            {9, u"special_base_time_units"_t},
            {10, u"special_flow_rate_unit"_t},
            {11, u"signal_processing_status"_t},
            {12, u"signal_processing_samples"_t},
            {13, u"signal_processing_percent"_t},
            {14, u"signal_processing_limit"_t},
            {15, u"flow_tube_calibration_number"_t},
            {16, u"polling_address"_t},
            {17, u"density_value"_t},
        },
};

}  // namespace dd::rel::rows

// Defines one dd::ComputeArrayAttrs_ function for each DD_ARRAY entry that arrays.def expands.
// Each function hands Kernel, ComponentModel and Obj to dd::rel::compute together with the row of
// the same name. An entry with no matching row in dd::rel::rows fails to compile.
#define DD_ARRAY(name, subsystem)                                                                              \
    IDDItemArray* dd::ComputeArrayAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel,           \
                                               IDDItemArray** Obj) {                                           \
        return dd::rel::compute(Kernel, ComponentModel, Obj, dd::rel::rows::name);                             \
    }
#include "package/items/arrays.def"
