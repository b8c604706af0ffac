// The first three device-specific status bytes: memory, coil drive, reverse flow and meter verification;
// pulse and analog output states, empty pipe and sensor range; temperature, noise, wiring, calibration
// and electrode coating.
#include "variables/frame.h"

namespace dd::var::rows {

// Four bits of byte 0 share this help: 0x08, 0x04, 0x02 and 0x01. They differ only in label and
// classes: 0x08 and 0x01 are Uncorrectable, while 0x04 and 0x02 are Correctable. So the same
// advice text appears for bits that the status classes mark differently, and editing it changes
// all four at once.
constexpr Text kMemoryFaultHelp =
    u"|en|A problem has occurred with the electronics memory. Cycle power. If the problem does not clear, replace "
    u"the electronics."_t;

// A BitEnumerated byte. Each entry's mask is a single bit from 0x80 down to 0x01, so all eight
// bits are named and several can be set at once; a read of 0x41, for example, shows Coil Drive
// Current is Zero and EPROM Checksum Error together. The label counts groups from 0, while the
// help counts bytes from 1, so group 0 is the help's Byte 1. No entry in this byte carries an
// output class, unlike bytes 1 and 2; 0x80 and 0x20 are Mode | State, and the rest are Hardware.
constexpr Variable device_specific_status_0{
    .label = u"Status group 0|fr|Groupe ?tats 0|de|Zustandsgruppe 0|kt|sute-tasu guru-pu0"_t,
    .help = u"Field Device Specific Status Byte 1- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 1- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 1- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 1 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Reverse Flow"_t,
             u"|en|The magnetic flowmeter is measuring flow in the reverse direction. If flow is not in the reverse "
             u"direction, verify the wiring from the sensor to the transmitter is correct, and verify that the "
             u"sensor is installed in the correct direction."_t,
             Mode | State | Detail},
            {0x40, u"|en|Coil Drive Current is Zero"_t,
             u"|en|Coil Drive Open Circuit\r\n"
             u"Transmitter has detected an open coil circuit condition.\r\n"
             u"1. Perform sensor electrical resistance tests.  Confirm the resistance reading between coil ground "
             u"(ground symbol) and coil (1 or 2) is infinity. For more detailed information, consult the sensor "
             u"product manual.\r\n"
             u"\r\n"
             u"2. Verify transmitter electronics with Model Z9K3 reference standard.  The dial on the Z9K3 should be "
             u"set at 9.1 m/s (30 ft/s).  The transmitter should be set up with the nominal sensor calibration "
             u"number (1000005010000000) and 5 Hz coil drive frequency.\r\n"
             u"\r\n"
             u"3. Properly connect the wiring between the sensor and the transmitter on the sensor. Corresponding "
             u"terminal block numbers in the sensor and transmitter must be connected."_t,
             Hardware | Correctable | Detail},
            {0x20, u"|en|Positive Zero Return Output Active"_t,
             u"|en|The positive zero return has activated driving the output of the magnetic flowmeter to zero."_t,
             Mode | State | Detail},
            {0x10, u"|en|Continuous Meter Verification Error"_t,
             u"During the meter verification test, one or more of the tested parameters has exceeded the specified "
             u"verification limit.  The sensor or transmitter may no longer be within accuracy specifications.\r\n"
             u"Recommended Actions:\r\n"
             u"1. Refer to the detailed status or alert information to determine which specific test has exceeded the "
             u"specification limit.  Look for one or more of the following: Coil Signature Out of "
             u"Specification, Coil Resistance Out of Specification, Electrode Resistance Out of Specification, "
             u"Transmitter Out of Specification, Analog Output Out of Specification.\r\n"
             u"2. Follow the recommended actions for the specific meter verification error.\r\n"
             u"\r\n"
             u"To turn off the continuous meter verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             Hardware | Correctable | Detail},
            {0x08, u"|en|Factory EEPROM Config Error"_t, kMemoryFaultHelp, Hardware | Uncorrectable | Detail},
            {0x04, u"|en|RAM Checksum Error"_t, kMemoryFaultHelp, Hardware | Correctable | Detail},
            {0x02, u"|en|EEPROM Checksum Error"_t, kMemoryFaultHelp, Hardware | Correctable | Detail},
            {0x01, u"|en|EPROM Checksum Error"_t, kMemoryFaultHelp, Hardware | Uncorrectable | Detail},
        }},
};

// Output classes vary by bit here. 0x20, 0x02 and 0x01 mark all outputs, 0x08 marks the device
// variable kind, 0x04 marks the analog output, and 0x80, 0x40 and 0x10 carry none. Each output
// call passes the same two flags, false and true. 0x40 has an empty help, 0x20 is classed State
// alone, and 0x10 is the only Event | SelfCorrecting bit in the three bytes. A read of 0x06 shows
// D/A Output Out of Range together with Empty Pipe Detected.
constexpr Variable device_specific_status_1{
    .label = u"Status group 1|fr|Groupe ?tats 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1"_t,
    .help = u"Field Device Specific Status Byte 2- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 2- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 2- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 2 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Pulse Output At Fixed Value"_t,
             u"|en|The pulse output has been fixed during a pulse output loop test."_t, Correctable | Detail},
            {0x40, u"|en|EEPROM Altered at Startup"_t, u""_t, Hardware | Correctable | Detail},
            {0x20, u"|en|Output at Alarm Level"_t,
             u"|en|The analog output is in an alarm output level. Check the status of the transmitter."_t, State,
             output(DDOutputKind_AllOutputs, false, true)},
            {0x10, u"|en|Update Missed"_t, u"|en|The electronics missed an update from the sensor."_t,
             Event | SelfCorrecting},
            {0x08, u"|en|Pulse Output Out of Range"_t,
             u"|en|The pulse output configuration has resulted in a pulse factor that is outside the acceptable "
             u"limits for the transmitter."_t,
             Correctable | Detail, output(DDOutputKind_DeviceVariable, false, true)},
            {0x04, u"|en|D/A Output Out of Range"_t,
             u"|en|The measured flow rate is outside the configured limits of the analog range."_t, Correctable,
             output(DDOutputKind_AnalogOutput, false, true)},
            {0x02, u"|en|Empty Pipe Detected"_t,
             u"|en|Empty Pipe Detected.\r\n"
             u"The sensor is not full of fluid. The process variable is zero. The following actions can be taken if "
             u"empty pipe detection is unexpected.\r\n"
             u"\r\n"
             u"1. Verify sensor is full.\r\n"
             u"\r\n"
             u"2. Set the 'EP Trig. Level' to a value above the 'EP Value' seen with a full pipe.\r\n"
             u"\r\n"
             u"3. Increase the 'EP Counts' on the diagnostic tab of the configuration screen to compensate for "
             u"process noise. The Empty Pipe Counts is the number of consecutive Empty Pipe Value readings above "
             u"the Empty Pipe Trigger Level required to set the Empty Pipe diagnostic. The count range is 5-50, "
             u"with factory default set at 5.\r\n"
             u"\r\n"
             u"4. Increase process fluid conductivity above 50 microsiemens/cm.\r\n"
             u"\r\n"
             u"5. Properly connect the wiring between the sensor and the transmitter on the sensor. Corresponding "
             u"terminal block numbers in the sensor and transmitter must be connected.\r\n"
             u"\r\n"
             u"6. Perform sensor electrical resistance tests.  Confirm the resistance reading between coil ground "
             u"(ground symbol) and coil (1 and 2) is infinity. Confirm the resistance reading between electrode "
             u"ground (17) and an electrode (18 or 19) is greater than 2 kohms and rises. For more detailed "
             u"information, consult the sensor product manual.\r\n"
             u"\r\n"
             u"For difficult applications, record the 'EP Value' with both a full pipe and an empty pipe. Set the "
             u"'EP Trig. Level' between the two values.\r\n"
             u"To turn off empty pipe diagnostic, go to the diagnostic tab on the configuration screen."_t,
             Process | Correctable, output(DDOutputKind_AllOutputs, false, true)},
            {0x01, u"|en|Sensor Out of Range"_t,
             u"|en|The current flow rate is above the measuring limits of the sensor."_t, Process | Correctable,
             output(DDOutputKind_AllOutputs, false, true)},
        }},
};

// Every condition of byte 2 is a correctable process condition that makes all outputs bad.
constexpr StatusClasses kProcessCondition = Process | Correctable;
// This builds the same value that the byte 1 entries build inline with
// output(DDOutputKind_AllOutputs, false, true). Because it is constexpr, output must be usable in
// a constant expression. All eight byte 2 bits share this constant, so changing it here changes
// every bit of byte 2 but none of byte 1, whose calls stay inline.
constexpr OutputClass kAllOutputsBad = output(DDOutputKind_AllOutputs, false, true);

// Shared by bits 0x08 and 0x04 of byte 2, Gain too High and Gain too Low, which differ only in
// label.
constexpr Text kCalibrationCorrectionHelp =
    u"|en|When performing a digital trim, the calibration correction is outside the acceptable limits for the gain "
    u"value."_t;

// Unlike bytes 0 and 1, every bit here takes the same classes and the same output,
// kProcessCondition and kAllOutputsBad, so only label and help tell the bits apart. The masks
// again run 0x80 down to 0x01. A read of 0x03 shows Electrode Coating Level 2 and Level 1
// together, and their two help texts are nearly the same. A read of 0x0C shows both calibration
// gain bits with the one shared help.
constexpr Variable device_specific_status_2{
    .label = u"Status group 2|fr|Groupe ?tats 2|de|Zustandsgruppe 2|kt|sute-tasu guru-pu2"_t,
    .help = u"Field Device Specific Status Byte 3- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 3- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 3- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 3 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Electronics Temperature Out of Range"_t,
             u"|en|Electronics Temperature Out of Range.\r\n"
             u"Internal transmitter electronics temperature limit has been exceeded.  This condition will shorten "
             u"the life of the transmitter. The internal electronics are rated for operation from -40 C to 85 C.\r\n"
             u"\r\n"
             u"1. If transmitter is integrally mounted to sensor, convert to remote mount configuration.\r\n"
             u"\r\n"
             u"2. Ensure transmitter is not heat-traced or insulated.\r\n"
             u"\r\n"
             u"To turn off the electronics temperature diagnostic, go to the diagnostic screen tab on the "
             u"configuration screen."_t,
             kProcessCondition, kAllOutputsBad},
            {0x40, u"|en|High Process Noise Detected"_t,
             u"|en|High Process Noise Detected.\r\n"
             u"The signal to noise ratio is less than 25. \r\n"
             u"1. Increase transmitter coil drive frequency to 37 Hz and, if possible, perform Auto Zero "
             u"function.\r\n"
             u"\r\n"
             u"2. Verify sensor is electrically connected to the process with grounding electrode, grounding rings "
             u"with grounding straps, or lining protector with grounding straps.\r\n"
             u"\r\n"
             u"3. If possible, redirect chemical additions downstream of the magmeter.\r\n"
             u"\r\n"
             u"4. Verify process fluid conductivity is above 10 microsiemens/cm.\r\n"
             u"\r\n"
             u"To turn off high process noise detection, go to the diagnostic tab on the configuration screen."_t,
             kProcessCondition, kAllOutputsBad},
            {0x20, u"|en|Grounding/Wiring Fault"_t,
             u"|en|Grounding/Wiring Fault.\r\n"
             u"The transmitter detected high levels of 50/60 Hz noise caused by improper wiring or poor process "
             u"grounding.\r\n"
             u"1. Verify that the transmitter is earth grounded.\r\n"
             u"\r\n"
             u"2. Connect ground rings, grounding electrode, lining protector, or grounding straps. Grounding "
             u"diagrams are included in the sensor product manual.\r\n"
             u"\r\n"
             u"3. Verify sensor is full.\r\n"
             u"\r\n"
             u"4. Verify wiring between sensor and transmitter is prepared properly. Shielding should be stripped "
             u"back less than 2.5 cm (1 in).\r\n"
             u"\r\n"
             u"5. Use separate shielded twisted pairs for wiring between sensor and transmitter.\r\n"
             u"\r\n"
             u"6. Properly connect the wiring between the sensor and the transmitter on the sensor. Corresponding "
             u"terminal block numbers in the sensor and transmitter must be connected.\r\n"
             u"\r\n"
             u"To turn off grounding/wiring diagnostic, go to the diagnostic tab on the configuration screen."_t,
             kProcessCondition, kAllOutputsBad},
            {0x10, u"|en|Calibration Attempt Without Calibrator"_t,
             u"|en|When performing a digital trim, the Z9K3 calibration standard was not used."_t, kProcessCondition,
             kAllOutputsBad},
            {0x08, u"|en|Excess Calibration Correction. Gain too High"_t, kCalibrationCorrectionHelp,
             kProcessCondition, kAllOutputsBad},
            {0x04, u"|en|Excess Calibration Correction. Gain too Low"_t, kCalibrationCorrectionHelp,
             kProcessCondition, kAllOutputsBad},
            {0x02, u"|en|Electrode Coating Level 2"_t,
             u"|en|Description: \r\n"
             u"The electrode coating value has exceeded the electrode coating level 2 limit. Electrode coating can "
             u"result in an erratic inaccurate output or complete loss of flow measurement.\r\n"
             u"Recommended Actions:\r\n"
             u"1. Verify that empty pipe detection is turned on. If empty pipe detection is not activated, an empty "
             u"pipe condition can cause a false indication of coated electrodes.\r\n"
             u"2. Clean the inside surface of the sensor to remove any coating buildup.\r\n"
             u"To turn off the electrode coating diagnostic, go to the 'Process Diagnostic' tab in 'Manual Setup'."_t,
             kProcessCondition, kAllOutputsBad},
            {0x01, u"|en|Electrode Coating Level 1"_t,
             u"|en|Description:\r\n"
             u"The electrode coating value has exceeded the electrode coating level 1 limit. Electrode coating can "
             u"result in an erratic inaccurate output or complete loss of flow measurement.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Verify that empty pipe detection is turned on. If empty pipe detection is not activated, an empty "
             u"pipe condition can cause a false indication of coated electrodes.\r\n"
             u"2. Clean the inside surface of the sensor to remove any coating buildup.\r\n"
             u"To turn off the electrode coating diagnostic, go to the 'Process Diagnostic' tab in 'Manual Setup'."_t,
             kProcessCondition, kAllOutputsBad},
        }},
};

}  // namespace dd::var::rows

// Each of the three status bytes gets one row, in the same order as their group numbers. The
// shared constants above are only building blocks and get no row of their own.
DD_VARIABLE_ROW(device_specific_status_0)
DD_VARIABLE_ROW(device_specific_status_1)
DD_VARIABLE_ROW(device_specific_status_2)
