// The collections: the dynamic variables with their ranging and analog output, and the device-variable
// collections whose "DIGITAL_UNITS" and "DIGITAL_VALUE" members the expressions of other items walk.
#include "relations/frame.h"

namespace dd::rel::rows {

// --- the dynamic variables ---------------------------------------------------------------------------

constexpr Text kAnalogLabel = u"AI|fr|Entr?e analogique|de|Analogeingang|kt|.b.AI.e."_t;

// Shared by analog_io and scaling, which also share kAnalogLabel. It has an untagged lead segment,
// then |fr| and |de| segments, but no |kt| segment, unlike the other help texts of this group.
constexpr Text kAnalogHelp =
    u"Analog Input- Takes a process input that has engineering units and may perform the following "
    u"operations to that input: scale to create a percent range, apply a transfer function, ..."
    u"|fr|Entr?e analogique- Prend une grandeur d'entr?e avec des unit?s physiques et peut effectuer les "
    u"op?rations suivantes sur cette grandeur d'entr?e : mise ? l'?chelle pour cr?er une ?tendue de "
    u"mesure en pourcentage, appliquer une fonction de transfert ..."
    u"|de|Analogeingang- Nimmt einen Proze?eingang mit phys.Einheit und kann folgende Operationen "
    u"durchf?hren: skalieren um einen Prozentbereich darzustellen, Uebertrag.funkt. anwenden, ..."_t;

// Help of analog_io's ALARM_CODE member, which targets the variable loop_alarm_code.
constexpr Text kAlarmCodeHelp =
    u"Analog Output Alarm Type- Defines how the Analog Output will respond when the Field Device detects "
    u"that the Analog Output may not be tracking the associated Field Device Variable. NOTE- The Digital "
    u"Value representation may not be determinate."
    u"|fr|Type d'alarme de sortie analogique- D?finit la fa?on dont se comporte la sortie analogique "
    u"quand l'instrument d?tecte qu'il n'est pas certain que la sortie analogique suive la variable "
    u"d'instrument correspondante. NOTA- La repr?sentation num?rique peut ?tre ind?termin?e."
    u"|de|Analogausgang Alarmart- bestimmt das Verhalten des Analogausgangs, wenn das Feldger?t "
    u"feststellt, da? der Analogausgang m?glicherweise nicht mehr in Uebereinstimmung mit der Variablen "
    u"des Feldger?ts ist. ANMERKUNG- Der digitale Wert kann unbestimmt sein."
    u"|kt|.b.AO .e.ara-mutaipu (anarogusyuturyoku ara-mutaipu) - anarogusyuturyokuga fwi-rudodebaisu "
    u"bariaburuni tuizyuudekinaitokini anarogusyuturyokuwo dousuruka teigisimasu. .b.Note - .e.dezitaruti "
    u"hyouziniha eikyousimasenn."_t;

// Help of analog_io's ANALOG_VALUE member, which targets the variable loopCurrent.
constexpr Text kAnalogValueHelp =
    u"Analog Output Value- Value that tracks the Digital Value representation, under normal operating "
    u"modes."
    u"|fr|Valeur de sortie analogique- Valeur qui suit la repr?sentation num?rique dans les modes de "
    u"fonctionnement normaux."
    u"|de|Wert Analogausgang- Wert der direkt der digitalen Variable folgt, unter normalen "
    u"Betriebsbedingungen."
    u"|kt|.b.AO (.e.anarogusyuturyokuti) - no-maru opere-thinngu mo-dodeno dezitarutide hyouzisimasu."_t;

// Short text given as the description of scaling's RANGE_UNITS member. That member and
// TRANSFER_FUNCTION are the only members in this file that set a description beside their help.
constexpr Text kRangeUnitsDescription = u"Rnge unit|fr|Unit? ?chelle|de|Einheit|kt|rennzi tanni"_t;

// Help of RANGE_UNITS. Unlike the other range members, RANGE_UNITS has no target: its value is
// evaluated through deviceVariables.
constexpr Text kRangeUnitsHelp =
    u"Range Unit- Engineering unit to be displayed with the Upper Range Value and Lower Range Value."
    u"|fr|Unit? d'?chelle- Unit? physique ? afficher avec les valeurs haute et basse de l'?chelle."
    u"|de|Einheit- angezeigte physikal.Einheit mit den Werten f?r Me?anfang und Me?ende."
    u"|kt|rennzi tanni - tanniha .b.Upper .e.rennzitito .b.Lower .e.rennzitino hyouzini siyousaremasu."_t;

// Help of LOWER_RANGE_VALUE, whose target lowerRange_value is also index 1 of
// loop_warning_variables.
constexpr Text kLowerRangeHelp =
    u"Lower Range Value- Defines the operational endpoint from which the Analog Value, and the 0% point "
    u"of the Percent Range are derived. In addition, the Lower Range Value defines an operational "
    u"endpoint which the alarms associated with the Analog Value, and the alarms associated with the "
    u"Digital Value representation are derived."
    u"|fr|Valeur basse ?chelle- Valeur extr?me par rapport ? laquelle la valeur analogique, le point 0% "
    u"de l'?chelle et les alarmes correspondantes sont d?finis."
    u"|de|Me?anfang- bestimmt den Anfangspunkt f?r das analoge Ausgangssignal und den 0% Punkt des "
    u"entsprechenden Prozentbereiches. Zus?tzlich bestimmt der Me?anfang einen Arbeits-Endpunkt von dem "
    u"die Alarme f?r den Analogausgang, als auch f?r den entsprechenden digitalen Wert erlangt werden."
    u"|kt|.b.LRV (.e.roua- rennzi baryu-) - anarogusyuturyokunitaisuru opere-syonnzyouno "
    u"enndopoinntonokotode pa-sennto rennzino 0%ni soutousimasu."_t;

// Help of UPPER_RANGE_VALUE, whose target upperRange_value is also index 0 of
// loop_warning_variables.
constexpr Text kUpperRangeHelp =
    u"Upper Range Value- Defines the operational endpoint from which the Analog Value, and the 100% point "
    u"of the Percent Range are derived. In addition, the Upper Range Value defines an operational "
    u"endpoint which the alarms associated with the Analog Value, and the alarms associated with the "
    u"Digital Value representation are derived."
    u"|fr|Valeur haute ?chelle- Valeur extr?me par rapport ? laquelle la valeur analogique, le point 100% "
    u"de l'?chelle et les alarmes correspondantes sont d?finis."
    u"|de|Me?ende- bestimmt den Endpunkt f?r das analoge Ausgangssignal und den 100% Punkt des "
    u"entsprechenden Prozentbereiches. Zus?tzlich bestimmt das Me?ende einen Arbeits-Endpunkt von dem die "
    u"Alarme f?r den Analogausgang, als auch f?r den entsprechenden digitalen Wert erlangt werden."
    u"|kt|.b.URV (.e.altupa- rennzi baryu-) - anarogusyuturyokunitaisuru opere-syonnzyouno "
    u"enndopoinntonokotode pa-sennto rennzino 100%ni soutousimasu."_t;

// Help of PERCENT_RANGE, which targets percentRange.
constexpr Text kPercentRangeHelp =
    u"Percent of Range- Variable that tracks the Digital Value representation with respect to the range "
    u"defined by the Lower Range Value and Upper Range Value, for normal operating modes. The units of "
    u"this variable are always in percent."
    u"|fr|Pourcentage d'?chelle- Variable qui, dans les modes de fonctionnement normaux, suit la "
    u"repr?sentation num?rique sur l'?tendue de mesure d?finie par les valeurs haute et basse de "
    u"l'?chelle. Cette variable est toujours exprim?e en pourcentage."
    u"|de|Prozent Me?spanne- Variable, die den dig. Wert darstellt mit Bezug zur Me?spanne, die durch "
    u"Me?anfang und Me?ende bestimmt ist. F?r normale Betriebsbedinungen. Die Einheit ist immer Prozent."
    u"|kt|%rennzi - no-maru opere-thinngu mo-dodeno .b.Lower/Upper .e.rennzitiniyoru dezitaruti "
    u"hyouzidesu. tanniha tuneni pa-senntodesu."_t;

// Description of TRANSFER_FUNCTION, paired with kTransferFunctionHelp below.
constexpr Text kTransferFunctionDescription = u"Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"_t;

// Help of TRANSFER_FUNCTION, which targets transfer_function.
constexpr Text kTransferFunctionHelp =
    u"Transfer Function- Defines the transformation function that will be applied from the Field Device "
    u"Variable to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital "
    u"Value representation."
    u"|fr|Fonction de transfert- Relation entre la variable d'instrument et la sortie analogique ou le "
    u"pourcentage de l'?chelle. La fonction de transfert est sans effet sur la repr?sentation num?rique."
    u"|de|Uebertragungsfunktion- bestimmt die Umrechnungsfunktion im Feldger?t zum analogen Ausgang und "
    u"Prozentwert der Me?spanne. Die Uebertragungsfunktion beeinflu?t den digitalen Wert nicht."
    u"|kt|dennsou taipu - fwi-rudodebaisuno anarogusyuturyokuto pa-senntorennzino dennsou taipuwo "
    u"teigisimasu. koreha dezitaruti hyouziniha eikyousimasenn."_t;

// The device variable of a dynamic variable: the element of deviceVariables that its code selects.
constexpr ref::Expression mappedDeviceVariable(Text code, int line) {
    // The index is the referenced code variable instead of a fixed number, so the element follows
    // that variable's value: if secondary_variable_code holds 3, DEVICE_VARIABLE resolves to
    // net_total. The site is always ref::Main at 57; only the caller's line argument changes
    // between the secondary, tertiary and quaternary rows.
    return {.array = u"deviceVariables"_t, .index = ref::at(code), .site = {ref::Main, line, 57}};
}

// Reached as primary_variable's DAQ member. Both of its members target plain variables, so neither
// sets a kind.
constexpr CollectionRow analog_io{
    .label = kAnalogLabel,
    .help = kAnalogHelp,
    .members =
        {
            {.name = u"ALARM_CODE"_t, .target = u"loop_alarm_code"_t, .help = kAlarmCodeHelp},
            {.name = u"ANALOG_VALUE"_t, .target = u"loopCurrent"_t, .help = kAnalogValueHelp},
        },
};

// Reached as primary_variable's RANGING member. RANGE_UNITS is evaluated rather than targeted:
// element 0 of deviceVariables is flow_rate, and that row's DIGITAL_UNITS member targets
// flow_units, so the range units follow the flow units. The other four members point straight at
// variables.
constexpr CollectionRow scaling{
    .label = kAnalogLabel,
    .help = kAnalogHelp,
    .members =
        {
            {.name = u"RANGE_UNITS"_t,
             .evaluated = {.array = u"deviceVariables"_t,
                           .index = ref::at(0),
                           .members = {u"DIGITAL_UNITS"_t},
                           .site = {ref::Main, 329, 64}},
             .description = kRangeUnitsDescription,
             .help = kRangeUnitsHelp},
            {.name = u"LOWER_RANGE_VALUE"_t, .target = u"lowerRange_value"_t, .help = kLowerRangeHelp},
            {.name = u"UPPER_RANGE_VALUE"_t, .target = u"upperRange_value"_t, .help = kUpperRangeHelp},
            {.name = u"PERCENT_RANGE"_t, .target = u"percentRange"_t, .help = kPercentRangeHelp},
            {.name = u"TRANSFER_FUNCTION"_t,
             .target = u"transfer_function"_t,
             .description = kTransferFunctionDescription,
             .help = kTransferFunctionHelp},
        },
};

// The only dynamic variable with ranging and analog output. DEVICE_VARIABLE is fixed at element 0
// (flow_rate), and its site is in ref::PV1_1 rather than ref::Main. RANGING and DAQ set kind
// Collection because their targets are rows of this file.
constexpr CollectionRow primary_variable{
    .members =
        {
            {.name = u"DEVICE_VARIABLE"_t,
             .evaluated = {.array = u"deviceVariables"_t, .index = ref::at(0), .site = {ref::PV1_1, 173, 48}}},
            {.name = u"RANGING"_t, .target = u"scaling"_t, .kind = Collection},
            {.name = u"DAQ"_t, .target = u"analog_io"_t, .kind = Collection},
        },
};

// Holds only DEVICE_VARIABLE, selected by the value of secondary_variable_code; it has no RANGING
// or DAQ members.
constexpr CollectionRow secondary_variable{
    .members = {{.name = u"DEVICE_VARIABLE"_t, .evaluated = mappedDeviceVariable(u"secondary_variable_code"_t, 294)}},
};

// Same shape as secondary_variable, selected by tertiary_variable_code.
constexpr CollectionRow tertiary_variable{
    .members = {{.name = u"DEVICE_VARIABLE"_t, .evaluated = mappedDeviceVariable(u"tertiary_variable_code"_t, 301)}},
};

// Same shape as secondary_variable, selected by quaternary_variable_code.
constexpr CollectionRow quaternary_variable{
    .members = {{.name = u"DEVICE_VARIABLE"_t, .evaluated = mappedDeviceVariable(u"quaternary_variable_code"_t, 308)}},
};

// --- the device variables ----------------------------------------------------------------------------

// A device variable's value and its unit, "DIGITAL_UNITS" first.
constexpr Member units(Text variable) { return {.name = u"DIGITAL_UNITS"_t, .target = variable}; }
// Together with units(), this gives every two-member device-variable row the same two member
// names. An expression can therefore ask any element that an index selects for DIGITAL_VALUE.
constexpr Member value(Text variable) { return {.name = u"DIGITAL_VALUE"_t, .target = variable}; }

// Shared by ep_read_value and electrode_resist_var. Its text ends in a carriage return and line
// feed, which stay part of the help.
constexpr Text kEmptyPipeHelp =
    u"|en|The Empty Pipe Value represents the level of the empty pipe signal. This unitless value is compared "
    u"to the Empty Pipe Trigger Level to determine if an Empty Pipe condition exists. If the Empty Pipe Value "
    u"is larger than the Empty Pipe Trigger Level, then the pipe is considered empty and the flow value is set "
    u"to zero.\r\n"_t;

// Shared by int_sim_dev_cont_var and int_flow_sim_dev. These two rows also share the units
// variable int_flow_sim_dev_units and differ only in label and value variable.
constexpr Text kSimulatorDeviationHelp = u"|en|Deviation seen during the Internal Flow Simulator Test."_t;

// Element 17 of deviceVariables and tertiaryVariables.
constexpr CollectionRow ao_fb_cont_dev_var{
    .label = u"|en|mA Deviation"_t,
    .help = u"|en|Displays the deviation of the analog output."_t,
    .members = {units(u"ao_fb_units"_t), value(u"ao_fb_cont_deviation"_t)},
};

// Element 16 of deviceVariables and tertiaryVariables.
constexpr CollectionRow coil_induct_dev_var{
    .label = u"|en|Coil Signature Deviation"_t,
    .help = u"|en|Deviation in the sensor signature measured during the continuous Z9K3i Calibration "
            u"Verification Test."_t,
    .members = {units(u"coil_induct_deviation_units"_t), value(u"coil_induct_dev_cont"_t)},
};

// Element 15 of deviceVariables and tertiaryVariables.
constexpr CollectionRow coil_induct_var{
    .label = u"|en|Coil Signature"_t,
    .help = u"|en|The coil signature of the sensor."_t,
    .members = {units(u"coil_induct_units"_t), value(u"coil_induct_value_cont"_t)},
};

// Element 14 of deviceVariables and tertiaryVariables.
constexpr CollectionRow coil_resist_var{
    .label = u"|en|Coil Resistance"_t,
    .help = u"|en|The coil resistance of the sensor."_t,
    .members = {units(u"coil_resist_units"_t), value(u"coil_resist_value_cont"_t)},
};

// Not an element of deviceVariables or tertiaryVariables, so no code selects it. Its value
// variable density_value is index 17 of loop_warning_variables.
constexpr CollectionRow density_output{
    .label = u"|en|Process Density"_t,
    .help = u"|en|Density of process fluid used in calculations for mass flow output units."_t,
    .members = {units(u"density_units"_t), value(u"density_value"_t)},
};

// Element 12 of deviceVariables and tertiaryVariables.
constexpr CollectionRow elect_coat_var{
    .label = u"|en|Electrode Coating Value"_t,
    .help = u"|en|Electrode Coating Value- The Electrode Coating Value represents the level of the coating on the "
            u"surface of the measurement electrodes. This value is compared to the Electrode Coating Limits to "
            u"determine if a level 1 or level 2 coated electrode condition exists. If the Electrode Coating Value "
            u"is larger than the Electrode Coating Limit, then the measurement electrodes are considered coated and "
            u"the flow value may be inaccurate."_t,
    .members = {units(u"elect_coat_units"_t), value(u"elect_coat_val"_t)},
};

// Element 13 of deviceVariables and tertiaryVariables, with units from elect_resist_units.
constexpr CollectionRow electrode_resist_var{
    .label = u"|en|Electrode Resistance"_t,
    .help = kEmptyPipeHelp,
    .members = {units(u"elect_resist_units"_t), value(u"elect_resist_value_cont"_t)},
};

// Element 10 of deviceVariables and tertiaryVariables.
constexpr CollectionRow ep_read_value{
    .label = u"|en|Empty Pipe Value"_t,
    .help = kEmptyPipeHelp,
    .members = {units(u"ep_level_units"_t), value(u"ep_value"_t)},
};

// Element 0 of deviceVariables and left out of tertiaryVariables. It is the only device-variable
// row with more than the two standard members. Its flow_units is what scaling's RANGE_UNITS
// reaches, and its DAMPING_VALUE target flow_damping_value is index 4 of loop_warning_variables.
constexpr CollectionRow flow_rate{
    .label = u"Flo rate|fr|D?bit|de|Durchflu?rate|kt|ryuuryou re-to"_t,
    .help = u"|en|Flow Sensor- Hardware that measures flow rate."_t,
    .members =
        {
            units(u"flow_units"_t),
            value(u"flow_value"_t),
            {.name = u"UPPER_SENSOR_LIMIT"_t, .target = u"flow_upper_sensor_limit"_t},
            {.name = u"LOWER_SENSOR_LIMIT"_t, .target = u"flow_lower_sensor_limit"_t},
            {.name = u"MINIMUM_SPAN"_t, .target = u"flow_minimum_span"_t},
            {.name = u"SENSOR_SERIAL_NUMBER"_t, .target = u"flow_sensor_serial_number"_t},
            {.name = u"DAMPING_VALUE"_t, .target = u"flow_damping_value"_t},
        },
};

// Element 2. Its units variable gross_total_units is also used by net_total and reverse_total, so
// all three totals show one unit.
constexpr CollectionRow gross_total{
    .label = u"|en|Gross Total"_t,
    .help = u"|en|Gross Total Value- Non-resettable totalizer value. Total forward flow while total control is "
            u"turned on. This value will be reset to 0 when the line size is changed."_t,
    .members = {units(u"gross_total_units"_t), value(u"gross_total_value"_t)},
};

// Element 11 of deviceVariables and tertiaryVariables.
constexpr CollectionRow int_sim_dev_cont_var{
    .label = u"|en|Transmitter Velocity Deviation"_t,
    .help = kSimulatorDeviationHelp,
    .members = {units(u"int_flow_sim_dev_units"_t), value(u"int_sim_deviation_cont"_t)},
};

// Not an element of either device-variable array, so no code selects it.
constexpr CollectionRow int_flow_sim_dev{
    .label = u"|en|Internal Flow Simulator Deviation"_t,
    .help = kSimulatorDeviationHelp,
    .members = {units(u"int_flow_sim_dev_units"_t), value(u"int_flow_sim_dev_value"_t)},
};

// Element 6 of deviceVariables and tertiaryVariables.
constexpr CollectionRow line_noise{
    .label = u"|en|Line Noise"_t,
    .help = u"|en|Line Noise - 60Hz or 50Hz line noise level seen on the electrodes."_t,
    .members = {units(u"Line_noise_units"_t), value(u"line_noise_value"_t)},
};

// Element 3, reusing gross_total_units for its unit.
constexpr CollectionRow net_total{
    .label = u"|en|Net Total"_t,
    .help = u"|en|Net Total Value- Resettable totalizer value. Total forward flow minus reverse flow while total "
            u"control is turned on.  This value will be reset to 0 when the line size is changed, power is cycled "
            u"or totalizer reset is activated."_t,
    .members = {units(u"gross_total_units"_t), value(u"net_total_value"_t)},
};

// Element 1: the first element of tertiaryVariables, since that array starts after flow_rate.
constexpr CollectionRow pulse_output{
    .label = u"|en|Pulse Output"_t,
    .help = u"|en|Pulse output- scale frequency output from 0-10000 Hz, linear with input."_t,
    .members = {units(u"pulse_output_units"_t), value(u"pulse_output_value"_t)},
};

// Element 4, reusing gross_total_units for its unit.
constexpr CollectionRow reverse_total{
    .label = u"|en|Reverse"_t,
    .help = u"|en|Reverse Total Value- Non-resettable totalizer value. Total reverse flow while total control is "
            u"turned on and flow is in the reverse direction. This value will be reset to 0 when the line size is "
            u"changed."_t,
    .members = {units(u"gross_total_units"_t), value(u"reverse_total_value"_t)},
};

// Element 9 of deviceVariables and tertiaryVariables.
constexpr CollectionRow signal_power{
    .label = u"|en|Signal Power"_t,
    .help = u"|en|Signal Power flow rate equivalent to velocity flow."_t,
    .members = {units(u"signal_power_units"_t), value(u"signal_power_value"_t)},
};

// Element 7. It shares sn_ratio_units with sn_ratio_37.
constexpr CollectionRow sn_ratio_5{
    .label = u"|en|5 Hz SNR"_t,
    .help = u"|en|Signal to Noise Ratio at 5 Hz coil frequency."_t,
    .members = {units(u"sn_ratio_units"_t), value(u"snr_5hz_value"_t)},
};

// Element 8. It shares sn_ratio_units with sn_ratio_5.
constexpr CollectionRow sn_ratio_37{
    .label = u"|en|37 Hz"_t,
    .help = u"|en|Signal to Noise Ratio at 37 Hz coil frequency."_t,
    .members = {units(u"sn_ratio_units"_t), value(u"snr_37hz_value"_t)},
};

// Element 5. Its value variable temperature_value is also the target of renamer's ELECTRONICS_TEMP
// member.
constexpr CollectionRow temperature{
    .label = u"|en|Electronics Temperature"_t,
    .help = u"|en|Electronics Temperature - The temperature of the internal transmitter electronics."_t,
    .members = {units(u"temperature_units"_t), value(u"temperature_value"_t)},
};

// Holds a single member that exposes temperature_value under the name ELECTRONICS_TEMP. It has no
// label or help, and it is not an element of either device-variable array.
constexpr CollectionRow renamer{
    .members = {{.name = u"ELECTRONICS_TEMP"_t, .target = u"temperature_value"_t}},
};

}  // namespace dd::rel::rows

// Defines one dd::ComputeCollectionAttrs_ function for each DD_COLLECTION entry that
// collections.def expands, forwarding to dd::rel::compute with the row of the same name. Every
// entry therefore needs a row above with exactly that name, or compilation fails.
#define DD_COLLECTION(name, subsystem)                                                                         \
    IDDCollection* dd::ComputeCollectionAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel,     \
                                                     IDDCollection** Obj) {                                    \
        return dd::rel::compute(Kernel, ComponentModel, Obj, dd::rel::rows::name);                             \
    }
#include "package/items/collections.def"
