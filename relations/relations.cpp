// The unit relations (a unit variable and the variables expressed in it), the write-as-one relations
// (variables written together) and the refresh relations (variables to re-read after a write of a
// trigger variable). The primary variable's range values are reached through dynamic_variables.
#include "relations/frame.h"

namespace dd::rel::rows {

// dynamic_variables[1].RANGING.<member> at a line of the relations source; a relation entry needs a variable.
constexpr ref::Expression rangeValue(int line, Text member) {
    return {.array = u"dynamic_variables"_t,
            .index = ref::at(1),
            .members = {u"RANGING"_t, member},
            .site = {ref::Relations, line, 27, 35},
            .kindTest = ref::MustBeVariables};
}
// Upper range value of the primary variable; the line is that of its use in the relations source.
constexpr ref::Expression upperRange(int line) { return rangeValue(line, u"UPPER_RANGE_VALUE"_t); }
// Lower range value, reported in the same way as upperRange with the caller's line.
constexpr ref::Expression lowerRange(int line) { return rangeValue(line, u"LOWER_RANGE_VALUE"_t); }

// --- unit relations ------------------------------------------------------------------------------

constexpr UnitRow scaling_units_relation{
    .unit = ref::Expression{.array = u"deviceVariables"_t,
                            .index = ref::at(0),
                            .members = {u"DIGITAL_UNITS"_t},
                            .site = {ref::PV1_1, 221, 24},
                            .kindTest = ref::MustBeVariables},
    .dependents = {u"upperRange_value"_t, u"lowerRange_value"_t},
};

// A named unit with named dependents: every reference is created directly as a Variable and no
// kernel lookup or report can occur.
constexpr UnitRow Ao_fb_unit_relation{
    .unit = u"ao_fb_units"_t,
    .dependents = {u"ao_fb_tst_value_0"_t, u"ao_fb_tst_value_1"_t, u"ao_fb_tst_value_2"_t, u"ao_fb_tst_value_3"_t,
                   u"ao_fb_tst_value_4"_t},
};

// Every dependent is named, so the list always holds all five in row order.
constexpr UnitRow Coil_resist_unit_relation{
    .unit = u"coil_resist_units"_t,
    .dependents = {u"coil_resist_value"_t, u"coil_resist_fingerprint"_t, u"coil_resist_high_lim"_t,
                   u"coil_resist_low_lim"_t, u"coil_resist_value_cont"_t},
};

constexpr UnitRow Coil_induct_dev_unit_relation{
    .unit = u"coil_induct_deviation_units"_t,
    .dependents = {u"coil_induct_deviation"_t},
};

// density_value also appears among the triggers of di_do_reverse_refresh and the refreshed items
// of pv_unit_refresh.
constexpr UnitRow Density_unit_relation{
    .unit = u"density_units"_t,
    .dependents = {u"density_value"_t},
};

constexpr UnitRow Electrode_coat_unit_relation{
    .unit = u"elect_coat_units"_t,
    .dependents = {u"elect_coat_level_1"_t, u"elect_coat_level_2"_t, u"elect_coat_max_val"_t, u"elect_coat_val"_t},
};

constexpr UnitRow Intflowsim_unit_relation{
    .unit = u"int_sim_value_units"_t,
    .dependents = {u"int_sim_high_lim"_t, u"int_sim_low_lim"_t, u"int_sim_value_cont"_t, u"int_sim_value"_t,
                   u"int_sim_ref_value"_t},
};

constexpr UnitRow Intflowsim_dev_unit_relation{
    .unit = u"int_flow_sim_dev_units"_t,
    .dependents = {u"int_flow_sim_dev_value"_t},
};

constexpr UnitRow Linenoise_unit_relation{
    .unit = u"Line_noise_units"_t,
    .dependents = {u"line_noise_value"_t},
};

constexpr UnitRow Pulse_scaling_unit_relation{
    .unit = u"pulse_scaling_units"_t,
    .dependents = {u"pulse_scaling"_t},
};

constexpr UnitRow pv_unit_relation{
    .unit = u"flow_units"_t,
    .dependents = {u"flow_value"_t, upperRange(112), lowerRange(113), u"flow_upper_sensor_limit"_t,
                   u"flow_lower_sensor_limit"_t, u"flow_minimum_span"_t, u"flow_lim_1_hi"_t, u"flow_lim_1_lo"_t,
                   u"flow_lim_2_hi"_t, u"flow_lim_2_lo"_t, u"flow_lim_hysteresis"_t, u"low_flow_cutoff"_t},
};

constexpr UnitRow Sigpower_unit_relation{
    .unit = u"signal_power_units"_t,
    .dependents = {u"signal_power_value"_t},
};

constexpr UnitRow sv_unit_relation{
    .unit = u"pulse_output_units"_t,
    .dependents = {u"pulse_output_value"_t},
};

// temperature_units and temperature_value both appear in pv_unit_refresh's refresh list.
constexpr UnitRow Temperature_unit_relation{
    .unit = u"temperature_units"_t,
    .dependents = {u"temperature_value"_t},
};

// The unit gross_total_units is also refreshed by units_refresh and is the trigger of
// total_units_refresh.
constexpr UnitRow tv_units_relation{
    .unit = u"gross_total_units"_t,
    .dependents = {u"gross_total_value"_t, u"net_total_value"_t, u"reverse_total_value"_t, u"tot_lim_1_hi"_t,
                   u"tot_lim_1_lo"_t, u"tot_lim_hysteresis"_t},
};

// --- write-as-one relations ----------------------------------------------------------------------

constexpr WriteAsOneRow scaling_wao{
    .items = {u"upperRange_value"_t, u"lowerRange_value"_t},
};

constexpr WriteAsOneRow range_wao{
    .items = {lowerRange(15), upperRange(16)},
};

// --- refresh relations ---------------------------------------------------------------------------

constexpr RefreshRow analog_standard_refresh{
    .refresh = {u"high_alarm_level"_t, u"high_saturation_level"_t, u"low_saturation_level"_t, u"low_alarm_level"_t},
    .trigger = {u"analog_standard_mode"_t},
};

// A single named trigger and a single refreshed variable; no evaluation takes place.
constexpr RefreshRow diag_handling_refresh{
    .refresh = {u"empty_pipe_mode"_t},
    .trigger = {u"diagnostic_hand_0"_t},
};

constexpr RefreshRow di_do_reverse_refresh{
    .refresh = {u"reverse_flow_mode"_t, upperRange(194), lowerRange(195), u"flow_upper_sensor_limit"_t,
                u"flow_lower_sensor_limit"_t, u"flow_minimum_span"_t, u"flow_lim_1_hi"_t, u"flow_lim_1_lo"_t,
                u"flow_lim_2_hi"_t, u"flow_lim_2_lo"_t, u"flow_lim_hysteresis"_t, u"low_flow_cutoff"_t,
                u"tot_lim_1_hi"_t, u"tot_lim_1_lo"_t, u"tot_lim_hysteresis"_t},
    .trigger = {u"dio_output_option_1"_t, u"dio_output_option_2"_t, u"flow_tube_size"_t, u"special_base_time_units"_t,
                u"special_base_vol_unit"_t, u"special_unit_conv_number"_t, u"density_value"_t},
};

// Its two triggers are the variables that command 168's request carries around flow_units.
constexpr RefreshRow Flowtube_cal_number{
    .refresh = {u"flow_tube_calibration_number"_t},
    .trigger = {u"auto_trim_value"_t, u"auto_trim_resistance"_t},
};

constexpr RefreshRow pv_unit_refresh{
    .refresh = {upperRange(246), lowerRange(247), u"flow_upper_sensor_limit"_t, u"flow_lower_sensor_limit"_t,
                u"flow_minimum_span"_t, u"gross_total_units"_t, u"pulse_scaling_units"_t, u"density_value"_t,
                u"density_units"_t, u"temperature_units"_t, u"temperature_value"_t, u"flow_lim_1_hi"_t,
                u"flow_lim_1_lo"_t, u"flow_lim_2_hi"_t, u"flow_lim_2_lo"_t, u"flow_lim_hysteresis"_t,
                u"low_flow_cutoff"_t, u"tot_lim_1_hi"_t, u"tot_lim_1_lo"_t, u"tot_lim_hysteresis"_t},
    .trigger = {u"flow_units"_t},
};

constexpr RefreshRow operate_mode_refresh{
    .refresh = {u"signal_processing_status"_t, u"signal_processing_limit"_t, u"signal_processing_percent"_t,
                u"signal_processing_samples"_t, u"coil_drive_frequency"_t},
    .trigger = {u"operate_mode"_t},
};

// Shares the trigger flow_units with pv_unit_refresh, and all four of its refreshed units are also
// in that relation's refresh list.
constexpr RefreshRow units_refresh{
    .refresh = {u"gross_total_units"_t, u"pulse_scaling_units"_t, u"temperature_units"_t, u"density_units"_t},
    .trigger = {u"flow_units"_t},
};

// Triggered by the totalizer unit; refreshes the totalizer limits that tv_units_relation expresses
// in it.
constexpr RefreshRow total_units_refresh{
    .refresh = {u"tot_lim_1_hi"_t, u"tot_lim_1_lo"_t, u"tot_lim_hysteresis"_t},
    .trigger = {u"gross_total_units"_t},
};

}  // namespace dd::rel::rows

// Defines the host entry dd::ComputeUnitSpecifier_<name>, forwarding to the compute overload
// chosen by the row's type. A row of that name and type must therefore exist in dd::rel::rows.
#define DD_RELATION_Unit(name)                                                                                 \
    IDDUnitRelation* dd::ComputeUnitSpecifier_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel,     \
                                                     IDDUnitRelation** Obj) {                                  \
        return dd::rel::compute(Kernel, ComponentModel, Obj, dd::rel::rows::name);                             \
    }
// The same pattern for write-as-one relations, needing a WriteAsOneRow of the entry's name.
#define DD_RELATION_WriteAsOne(name)                                                                           \
    IDDWriteAsOneRelation* dd::ComputeWriteAsOneSpecifier_##name(IDDKernel* Kernel,                            \
                                                                 IDDComponentModel* ComponentModel,            \
                                                                 IDDWriteAsOneRelation** Obj) {                \
        return dd::rel::compute(Kernel, ComponentModel, Obj, dd::rel::rows::name);                             \
    }
// The same pattern for refresh relations, needing a RefreshRow of the entry's name.
#define DD_RELATION_Refresh(name)                                                                              \
    IDDRefreshRelation* dd::ComputeRefreshSpecifier_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, \
                                                           IDDRefreshRelation** Obj) {                         \
        return dd::rel::compute(Kernel, ComponentModel, Obj, dd::rel::rows::name);                             \
    }
// Picks one of the three macros by the kind token and drops the subsystem argument. Each entry
// included next expands to one entry function, and the helper macros are undefined afterwards.
#define DD_RELATION(name, kind, subsystem) DD_RELATION_##kind(name)
#include "package/items/relations.def"
#undef DD_RELATION_Unit
#undef DD_RELATION_WriteAsOne
#undef DD_RELATION_Refresh
