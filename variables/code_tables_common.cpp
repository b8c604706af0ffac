// Common code tables: burst mode control, physical signalling, flag assignment, operating mode,
// analog output numbers, loop current mode, extended device status, locking, write device variable
// and device variable family codes. Each is an enumeration of class Local alone, rows in table order.
#include "variables/frame.h"

namespace dd::var::rows {

// The text of every reserved code.
constexpr Text kReserved = u"Reserved|fr|r?serv?|de|reserviert"_t;

// Shares kReserved for codes 250 to 253, so those four rows show one text; codes 0 to 3 each have
// their own. All codes fit the one-byte size, 0 to 255.
constexpr Variable burst_mode_control_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Off|fr|Arr?t|de|Aus|kt|.b.Off.e."_t},
                 {1, u"Enable on token-passing data link layer only"_t},
                 {2, u"Enable on TDMA data link layer only"_t},
                 {3, u"Enable on both TDMA and token-passing data link layer"_t},
                 {250, kReserved},
                 {251, kReserved},
                 {252, kReserved},
                 {253, kReserved},
             }},
};

// There is no row for code 5, so the codes run 0 to 4 and then 6. Codes 3 and 4 carry an optional
// second text after the label; the other rows have only one.
constexpr Variable physical_signaling_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"_t},
                 {1, u"Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"_t},
                 {2, u"RS-485|fr|RS 485|kt|.b.RS-485.e."_t},
                 {3, u"RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e."_t,
                  u"Standards designation.|fr|D?signation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"_t},
                 {4, u"Wireless"_t, u"WirelessHART Device"_t},
                 {6, u"Spcl|fr|Sp?cial|de|Sonder|kt|supesyaru"_t},
             }},
};

// Each code is a single bit (1, 2, 4, 8, 64, 128), so each row names one bit of the byte. Bits 16
// and 32 have no row.
constexpr Variable flag_assignment{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {1, u"Multisnsr dev|fr|App multicapteur|de|Mehrsensorenger?t|kt|marutisennsa- debaisu"_t,
                  u"Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor Feldger?t|kt|marutisennsa- fwi-rudodebaisu"_t},
                 {2, u"Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung ben?t.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"_t},
                 {4, u"Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"_t},
                 {8, u"IEEE 802.15.4 2.4GHz DSSS with O-QPSK Modulation"_t},
                 {64, u"PSK capable device"_t},
                 {128, u"PSK w/ Loop current disabled"_t},
             }},
};

// Every row here is kReserved: code 0 and codes 250 to 253. No code names an operating mode with a
// text of its own.
constexpr Variable operating_mode_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, kReserved},
                 {250, kReserved},
                 {251, kReserved},
                 {252, kReserved},
                 {253, kReserved},
             }},
};

// Numbers the channels from 0, primary, to 4, quinary. The saturated and fixed flag tables in the
// further code tables give one bit each to channels 1 to 4, as 1 shifted left by the number minus
// one: quaternary, number 3, is bit 4.
constexpr Variable analog_output_numbers_code{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Primary"_t, u"Primary Analog Channel"_t},
                 {1, u"Secondary"_t, u"Secondary Analog Channel"_t},
                 {2, u"Tertiary"_t, u"Tertiary Analog Channel"_t},
                 {3, u"Quaternary"_t, u"Quaternary Analog Channel"_t},
                 {4, u"Quinary"_t, u"Quinary Analog Channel"_t},
             }},
};

// Only two codes, 0 and 1; any other value of the byte has no row.
constexpr Variable loop_current_mode_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Disabled"_t},
                 {1, u"Enabled"_t},
             }},
};

// Codes 1, 2 and 4 are single bits of the byte, one per row; no row stands for a combination such
// as 3.
constexpr Variable extended_device_status_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {1, u"Maintenance required"_t},
                 {2, u"Device variable alert"_t},
                 {4, u"Critical Power Failure"_t},
             }},
};

// Codes 0 to 3 run without a gap, with 0 as the unlocked state.
constexpr Variable lock_device_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Unlock"_t},
                 {1, u"Temporary lock"_t},
                 {2, u"Permanent lock"_t},
                 {3, u"Lock all"_t},
             }},
};

// Two codes, 0 and 1, and no row for any other value.
constexpr Variable write_device_variable_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {0, u"Normal"_t},
                 {1, u"Fixed value"_t},
             }},
};

// The family codes run from 4 to 14 without a gap. Code 250 stands apart for a family not used,
// with texts in several language segments. Codes 0 to 3 have no row.
constexpr Variable device_variable_family_codes{
    .classes = {Local},
    .type = {.code = Enumerated,
             .size = 1,
             .entries = {
                 {4, u"Temperature"_t},
                 {5, u"Pressure"_t},
                 {6, u"Valve Actuator"_t},
                 {7, u"Simple PID"_t},
                 {8, u"pH"_t},
                 {9, u"Conductivity"_t},
                 {10, u"Totalizer"_t},
                 {11, u"Level"_t},
                 {12, u"Vortex flow"_t},
                 {13, u"Mag flow"_t},
                 {14, u"Coriolis flow"_t},
                 {250, u"Not used|fr|Non utilis?|de|Nicht verwendet|kt|siyousinai"_t},
             }},
};

}  // namespace dd::var::rows

// Names each of the ten tables defined above once, in the order they are defined.
DD_VARIABLE_ROW(burst_mode_control_code)
DD_VARIABLE_ROW(physical_signaling_codes)
DD_VARIABLE_ROW(flag_assignment)
DD_VARIABLE_ROW(operating_mode_code)
DD_VARIABLE_ROW(analog_output_numbers_code)
DD_VARIABLE_ROW(loop_current_mode_codes)
DD_VARIABLE_ROW(extended_device_status_codes)
DD_VARIABLE_ROW(lock_device_codes)
DD_VARIABLE_ROW(write_device_variable_codes)
DD_VARIABLE_ROW(device_variable_family_codes)
