// Values the host keeps for the menus and methods: the DD revision, and working copies into which a
// method copies device settings for the user to edit or to put back later.
#include "variables/frame.h"

namespace dd::var::rows {

// Shared by the DSP and reverse flow copies. With codes 0 and 1, largest gives an enum value limit
// of 1.
constexpr std::initializer_list<EnumEntry> kDisableEnable = {{0, u"|en|Disable"_t}, {1, u"|en|Enable"_t}};

constexpr TypeSpec kVerificationReading{.code = Float, .displayFormat = u"7.1f"_t};

// Integer, so type() creates a fresh type object before writing code and size 1. With no help,
// handling or range, those steps are skipped and the host's handling is left as it was.
constexpr Variable dd_revision{
    .label = u"|en|DD Revision"_t,
    .classes = {Local},
    .type = {.code = Integer, .size = 1, .displayFormat = u"2d"_t},
};

constexpr Variable signal_processing_status_local{
    .label = u"|en|DSP Control"_t,
    .help = u"|en|Signal Processing Status- Turns signal processing on or off. Signal processing is an averaging "
            u"algorithm used to prevent noisy input signals from affecting the output."_t,
    .classes = {Local},
    .type = {.code = Enumerated, .size = 1, .entries = kDisableEnable},
};

constexpr Variable reverse_flow_mode_local{
    .label = u"|en|Reverse Flow Mode"_t,
    .help = u"|en|Reverse Flow- This function will enable or disable the transmitters reverse flow capibility."_t,
    .classes = {Local},
    .type = {.code = Enumerated, .size = 1, .entries = kDisableEnable},
};

// Codes 2 and 3 carry their own help, while 0 and 1 get an empty help; the limit written is 3.
constexpr Variable burst_mode_select_method_local{
    .label = u"Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do"_t,
    .help = u"Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field "
            u"Device will generate HART messages on the Link without individual requests from the Host.|fr|S?lection "
            u"de mode rafale- S?lection du mode rafale. Si le mode rafale est activ?, l'instrument transmettra sur la "
            u"liaison des messages HART sans y ?tre invit? par l'h?te.|de|Burst-Betriebsart- aktiviert die "
            u"Burst-Betriebsart. Bei aktivierter Burst-Betriebsart sendet das Feldger?t HART Informationen aus, ohne "
            u"Anforderung vom Abfragemedium.|kt|ba-sutomo-do senntaku - ba-sutomo-do kinouno senntakumo-dodesu. "
            u"ba-sutowosenntakusitabaai rinnkusaretahosutoga youkyuusinakutemo fwi-rudodebaisuha .b.HART.e.no "
            u"meltuse-ziwo sousinnsimasu."_t,
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {{0, u"|en|Disable"_t},
                         {1, u"|en|Enable"_t},
                         {2, u"Wireless HART Enabled"_t, u"Enabled on WirelessHART device connection only"_t},
                         {3, u"Both Wired and WirelessHart Enabled"_t,
                          u"Enabled on both Wired and WirelessHART connections"_t}}},
};

// Saved by the electronics trim with the flow unit, and written back by its abort method.
constexpr Variable local_coil_drive_frequency{
    .label = u"|en|Coil Drive Frequency"_t,
    .help = u"|en|Frequency at which the coils are being driven in Hz."_t,
    .classes = {Local},
    .type = {.code = Enumerated, .size = 1, .entries = {{0, u"|en|5 Hz"_t}, {1, u"|en|37 Hz"_t}}},
};

// Ascii takes no further type steps: only the code and size 16 are written, into the type object
// the variable already holds.
constexpr Variable local_flow_tube_calibration_number{
    .label = u"|en|Calibration Number"_t,
    .help = u"Sensor Calibration Number- This number is uniquely associated with the sensor, and is used to "
            u"compensate for gain and zero shifts associated with the specific sensor. The calibration number is "
            u"calculated at the factory and is stamped on the sensor."_t,
    .classes = {Local},
    .type = {.code = Ascii, .size = 16},
};

// The sensor signature readings of the calibration verification, read-only copies.
constexpr Variable coil_resist_value_local_hh{
    .label = u"|en|Meas Coil Resist"_t,
    .help = u"|en|Displays the value of the sensor coil resistance signature measured during the Z9K3i Calibration "
            u"Verification test."_t,
    .classes = {Local},
    .handling = Read,
    .type = kVerificationReading,
};

// Read handling resets the handling flags and then sets only the Read flag.
constexpr Variable coil_induct_value_local_hh{
    .label = u"|en|Meas Coil Induct"_t,
    .help = u"|en|Displays the value of the sensor signature measured during the Z9K3i Calibration Verification "
            u"Test."_t,
    .classes = {Local},
    .handling = Read,
    .type = kVerificationReading,
};

constexpr Variable elect_resist_value_local_hh{
    .label = u"|en|Meas Elect Resist"_t,
    .help = u"|en|Displays the value of the sensor electrode resistance signature measured during the Z9K3i "
            u"Calibration Verification test."_t,
    .classes = {Local},
    .handling = Read,
    .type = kVerificationReading,
};

}  // namespace dd::var::rows

// Each line defines ComputeVarAttrs_<name>, which runs Frame::compute on that row in the usual
// group order, since none of these rows sets order.
DD_VARIABLE_ROW(dd_revision)
DD_VARIABLE_ROW(signal_processing_status_local)
DD_VARIABLE_ROW(reverse_flow_mode_local)
DD_VARIABLE_ROW(burst_mode_select_method_local)
DD_VARIABLE_ROW(local_coil_drive_frequency)
DD_VARIABLE_ROW(local_flow_tube_calibration_number)
DD_VARIABLE_ROW(coil_resist_value_local_hh)
DD_VARIABLE_ROW(coil_induct_value_local_hh)
DD_VARIABLE_ROW(elect_resist_value_local_hh)
