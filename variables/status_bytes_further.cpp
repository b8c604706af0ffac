// The last three device-specific status bytes: flow and totalizer limits, trim warnings and transmitter
// verification; the verification, trim and electronics failures; reserved bits, the diagnostic alerts and
// discrete output activity. No bit carries an output class.
#include "variables/frame.h"

namespace dd::var::rows {

// Every condition of byte 3 is a correctable detail.
constexpr StatusClasses kCorrectableDetail = Correctable | Detail;

// Shared by both flow limit bits of device_specific_status_3 (0x80 for limit 2 and 0x40 for limit
// 1), so both entries show the same help and an edit here changes both at once. To give the two
// limits different help, put a separate literal into one entry instead of editing this constant.
// The _t literal yields a Text that can be used in a constant expression, which is what lets it
// feed the constexpr Variable initializers below.
constexpr Text kFlowLimitHelp =
    u"|en|The flow rate has activated the Flow Limit diagnostic, because the flow rate has fallen within a set of "
    u"configured criteria."_t;
// Shared in the same way by the two excess zero correction bits of byte 3: 0x04 for a zero that is
// too high and 0x02 for one that is too low. The help does not name a direction, so only each
// entry's label tells the two apart. The other auto zero condition, 0x08 for a zero attempted
// while flow is present, and the 0x20 universal auto trim failure carry their own inline help
// instead.
constexpr Text kAutoZeroCorrectionHelp =
    u"|en|When performing an auto zero trim, the calibration correction is outside the acceptable limits for the "
    u"zero value."_t;

// Decodes one status byte as eight independent flags. The type is BitEnumerated with size 1, and
// each of the masks 0x80 down to 0x01 sets exactly one bit, so every bit of the byte has an entry
// and several can be active together. For example, a raw value of 0xC4 turns on Flow Limit 2, Flow
// Limit 1 and the zero-too-high entry. Each entry is written positionally as mask, label, help and
// status classes, so if two texts in a brace are swapped, the label and help are silently swapped
// too. The variable is handled as Read and classed Device, Diagnostic and Dynamic, the same as the
// next two status bytes.
constexpr Variable device_specific_status_3{
    .label = u"Status group 3|fr|Groupe ?tats 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3"_t,
    .help = u"Field Device Specific Status Byte 4- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 4- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 4- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 4 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Flow Limit 2 Active"_t, kFlowLimitHelp, kCorrectableDetail},
            {0x40, u"|en|Flow Limit 1 Active"_t, kFlowLimitHelp, kCorrectableDetail},
            {0x20, u"|en|Universal Auto Trim Failure"_t,
             u"|en|The universal auto trim failed. Verify the flow rate value and that the flow is steady."_t,
             kCorrectableDetail},
            {0x10, u"|en|Totalizer Limit Active"_t,
             u"|en|The net totalizer has activated the Total Limit diagnostic, because the net totalizer has fallen "
             u"within a set of configured criteria."_t,
             kCorrectableDetail},
            {0x08, u"|en|Automatic Zero Attempt with Nonzero Flow"_t,
             u"|en|When performing an auto zero trim, the trim was attempted while there was flow in the pipe."_t,
             kCorrectableDetail},
            {0x04, u"|en|Excess Automatic Zero Correction, Zero Too High"_t, kAutoZeroCorrectionHelp,
             kCorrectableDetail},
            {0x02, u"|en|Excess Automatic Zero Correction, Zero Too Low"_t, kAutoZeroCorrectionHelp,
             kCorrectableDetail},
            {0x01, u"|en|Simulated Velocity Out of Spec"_t,
             u"|en|Description:\r\n"
             u"During the transmitter verification test the deviation between the reference and simulated velocity "
             u"has exceeded the specified verification limit. The transmitter may no longer be within accuracy "
             u"specifications. The test may be invalid if the flow value is noisy and/or fluctuating.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Rerun the transmitter verification test with a steady flow rate or no flow and a full pipe.\r\n"
             u"2. Verify transmitter electronics with Model Z9K3 reference standard. The dial on the Z9K3 should be "
             u"set at 30 ft/s (9.14 m/s). The transmitter should be set up with the nominal calibration number "
             u"(1000005010000000) and 5 Hz coil drive frequency.\r\n"
             u"3. Perform an electronics trim using the Model Z9K3 reference standard.\r\n"
             u"4. If the electronics trim doesn't correct the issue, replace the electronics.\r\n"
             u"To turn off the transmitter verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             kCorrectableDetail},
        }},
};

// Uses the same one-byte, eight-mask layout as device_specific_status_3, but each bit chooses its
// own status classes instead of a shared constant. The four verification failures (0x80, 0x20,
// 0x04, 0x02) are Hardware, Uncorrectable and Detail. The auto zero and digital trim failures
// (0x40, 0x08) are Data, Correctable and Summary. Reverse flow (0x10) is Process, State and
// Summary. The electronics failure (0x01) is Hardware and Summary with neither correctability
// class. The long help texts use \r\n pairs to split into description and recommended action
// sections, so any added lines need the same pair to keep that layout.
constexpr Variable device_specific_status_4{
    .label = u"Status group 4|fr|Groupe ?tats 4|de|Zustandsgruppe 4|kt|sute-tasu guru-pu4"_t,
    .help = u"Field Device Specific Status Byte 5- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 5- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 5- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 5 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Analog Output Out of Specification"_t,
             u"|en|Description:\r\n"
             u"During the analog output verification test the deviation between the expected and actual mA output "
             u"has exceeded the specified verification limit. The analog output may no longer be within accuracy "
             u"specifications. The test may be invalid if the flow value is noisy and/or fluctuating.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Rerun the analog output verification test with a steady flow rate or no flow and a full pipe.\r\n"
             u"2. Check the analog loop wiring.  Excessive loop resistance can cause an invalid test.\r\n"
             u"3. Perform a loop test to validate the analog control loop.\r\n"
             u"4. Perform an analog trim. This allows the calibration of the analog output with an external "
             u"reference at operating endpoints of the analog output.\r\n"
             u"5. If the digital to analog trim doesn't correct the issue, replace the electronics.\r\n"
             u"\r\n"
             u"To turn off the analog output verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             Hardware | Uncorrectable | Detail},
            {0x40, u"|en|Automatic Zero Failure"_t,
             u"|en|The auto zero trim failed. Verify that the pipe is full and that there is no flow in the pipe."_t,
             Data | Correctable | Summary},
            {0x20, u"|en|Electrode Resistance Out of Specification"_t,
             u"|en|Description:\r\n"
             u"During the electrode resistance verification test the deviation between the electrode resistance "
             u"signature and measured electrode resistance value has exceeded the specified verification limit. "
             u"There may be no electrode resistance signature for comparison, moisture in the terminal block, "
             u"coating, or shorted electrodes.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Verify that the elecrode resistance signature has been taken with the current process fluid.\r\n"
             u"2. Perform the resistance and inductance tests outline in the product manual to determine the cause "
             u"of the failure and take the recommended actions.\r\n"
             u"3. If the problem persists, replace the sensor.\r\n"
             u"\r\n"
             u"To turn off the electrode verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             Hardware | Uncorrectable | Detail},
            {0x10, u"|en|Reverse Flow Rate Detected"_t,
             u"|en|The magnetic flowmeter is measuring flow in the reverse direction. If flow is not in the reverse "
             u"direction, verify the wiring from the sensor to the transmitter is correct, and verify that the "
             u"sensor is installed in the correct direction."_t,
             Process | State | Summary},
            {0x08, u"|en|Digital Trim Failure"_t,
             u"|en|The digital trim has failed. Verify the Z9K3E calibration standard is connected correctly and is "
             u"set to 30 feet per second (9.14 m/s)."_t,
             Data | Correctable | Summary},
            {0x04, u"|en|Coil Signature Out of Specification"_t,
             u"|en|Description:\r\n"
             u"During the coil signature verification test the deviation between the coil signature and measured "
             u"coil signature value has exceeded the specified verification limit. The sensor may no longer be "
             u"within accuracy specifications.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Perform the resistance and inductance tests outline in the product manual to determine the cause "
             u"of the failure and take the recommended actions.\r\n"
             u"2. If the problem persists, send the sensor back for recalibration.\r\n"
             u"\r\n"
             u"To turn off the coil verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             Hardware | Uncorrectable | Detail},
            {0x02, u"|en|Coil Resistance Out of Specification"_t,
             u"|en|Description:\r\n"
             u"During the coil resistance verification test the deviation between the coil resistance signature "
             u"and measured coil resistance value has exceeded the specified verification limit. The sensor may "
             u"have moisture in the terminal block or a damaged or shorted coil.\r\n"
             u"\r\n"
             u"Recommended Actions:\r\n"
             u"1. Perform the resistance and inductance tests outline in the product manual to determine the cause "
             u"of the failure and take the recommended actions.\r\n"
             u"2. If the problem persists, replace the sensor.\r\n"
             u"\r\n"
             u"To turn off the coil verification diagnostic, go to the 'Z9K3i' tab in 'Manual Setup'."_t,
             Hardware | Uncorrectable | Detail},
            {0x01, u"|en|Electronics Failure"_t,
             u"|en|A problem has occurred with the electronics. Cycle power. If the problem does not clear, replace "
             u"the electronics."_t,
             Hardware | Summary},
        }},
};

// Uses the same layout again for the third byte. The four high bits, 0x80 to 0x10, are reserved
// entries classed Hardware, Uncorrectable and Detail, so a device that sets one is reported with
// the same status classes as the verification failures of the previous byte. The four low bits
// report the diagnostic analog alert, the diagnostic status alert and the two discrete output
// circuits, all as Data, Correctable and Summary. Giving a reserved bit a real meaning means
// replacing both its label and its status classes in that entry.
constexpr Variable device_specific_status_5{
    .label = u"Status group 5|fr|Groupe ?tats 5|de|Zustandsgruppe 5|kt|sute-tasu guru-pu5"_t,
    .help = u"Field Device Specific Status Byte 6- Data that has Field Device status information relating to: "
            u"failures / warnings / status of process's.|fr|Octet d'?tat d'instrument 6- Octet contenant des "
            u"informations d'?tat relatives ? des d?faillances / des avertissements / des proc?d?s.|de|"
            u"Feldger?tspezifischer Zustand Byte 6- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / "
            u"Warnungen / Proze?zustand.|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito 6 - kosyou / keikoku / "
            u"purosesuno sute-tasuni kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu."_t,
    .classes = {Device, Diagnostic, Dynamic},
    .handling = Read,
    .type = {
        .code = BitEnumerated,
        .size = 1,
        .bits = {
            {0x80, u"|en|Reserved, Byte 5, Bit 7 Error"_t, u""_t, Hardware | Uncorrectable | Detail},
            {0x40, u"|en|Reserved, Byte 5, Bit 6 Error"_t, u""_t, Hardware | Uncorrectable | Detail},
            {0x20, u"|en|Reserved, Byte 5, Bit 5 Error"_t, u""_t, Hardware | Uncorrectable | Detail},
            {0x10, u"|en|Reserved, Byte 5, Bit 4 Error"_t, u""_t, Hardware | Uncorrectable | Detail},
            {0x08, u"|en|Diagnostic Analog Alert Active"_t,
             u"|en|The Diagnostic Analog Alert is active. The analog output will be in alarm. See the Diagnostic "
             u"Analog Alert parameter tosee which statuses will activate this alert. "_t,
             Data | Correctable | Summary},
            {0x04, u"|en|Diagnostic Status Alert Active"_t,
             u"|en|The Diagnostic Status Alert is active. See the Diagnostic Status Alert parameter tosee which "
             u"statuses will activate this alert. "_t,
             Data | Correctable | Summary},
            {0x02, u"|en|Discrete Output 2 Active"_t, u"The Discrete Output 2 cricutry is active"_t,
             Data | Correctable | Summary},
            {0x01, u"|en|Discrete I/O 1 Active"_t, u"The Discrete I/O 1 circuitry is active."_t,
             Data | Correctable | Summary},
        }},
};

}  // namespace dd::var::rows

// Each status variable above is passed to DD_VARIABLE_ROW by its bare name after the dd::var::rows
// namespace closes, in byte order 3, 4, 5. Any further status byte defined in the namespace gets
// its own line here next to these three.
DD_VARIABLE_ROW(device_specific_status_3)
DD_VARIABLE_ROW(device_specific_status_4)
DD_VARIABLE_ROW(device_specific_status_5)
