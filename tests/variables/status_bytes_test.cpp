// The device-specific status bytes, the diagnostic enables and alert maps, the electrode coating values
// and the coil drive frequency: exact host-call traces of one status byte and one enable byte, a table
// over all sixteen variables, and the texts and classes that single bits are singled out for.
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/variables/fixture.h"

namespace {
using ddtest::Lines;

// Gives the decimal text that trace lines use for counts, masks and flag indexes, e.g. n(128)
// yields "128".
std::string n(long v) { return std::to_string(v); }

// A text argument as the trace shows it: quoted, with line feeds written as \n.
std::string shown(const std::string& text) {
    // Only line feeds are escaped and carriage returns pass through raw, so "a\r\nb" becomes a
    // quote, a, a raw CR, a backslash and n, b, and a closing quote; expected helps ending in CR
    // LF therefore keep a real CR inside the line.
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// The variable under test is always the first host object of its kind in a trace, so every
// variable-level call is expected under this name.
const std::string V = "DDVariable#1";

// Expected host calls of one computation of DDVariable#1, whose type object is DDVariableType#1.
struct Expected {
    // Lines collect the expected calls in order; entries and outputs count bit values and output
    // classes created so far, so each new one takes the next number starting from #1.
    Lines lines;
    int entries = 0, outputs = 0;

    // Appends at the end, so the order of add calls is the order the trace must show.
    void add(std::initializer_list<std::string> more) { lines.insert(lines.end(), more); }
    void label(const std::string& t) { add({V + ".put_Label(" + shown(t) + ")"}); }
    void help(const std::string& t) { add({V + ".put_Help(" + shown(t) + ")"}); }
    // One class-set fetch, then flags 0 to 12 cleared, then one fetch and one set per requested
    // flag in the order given; classes({10}) thus yields 1 + 13 + 2 = 16 lines.
    void classes(std::initializer_list<int> flags) {
        add({V + ".get_ClassSet() -> DDClassSet#1"});
        for (int i = 0; i <= 12; ++i) add({"DDClassSet#1.put_Flag(I4:" + n(i) + ", BOOL:0)"});
        for (int f : flags)
            add({V + ".get_ClassSet() -> DDClassSet#1", "DDClassSet#1.put_Flag(I4:" + n(f) + ", BOOL:-1)"});
    }
    // Both flags are cleared, then flag 1 is set; flag 0 is set only afterwards and only for a
    // writable variable, which summarise reads as "R" followed by "W".
    void handling(bool write) {
        add({V + ".put_Handling(I4:0, BOOL:0)", V + ".put_Handling(I4:1, BOOL:0)", V + ".put_Handling(I4:1, BOOL:-1)"});
        if (write) add({V + ".put_Handling(I4:0, BOOL:-1)"});
    }
    // Every write to the type object is preceded by its own get_Type, so one type setting costs
    // two lines.
    void type(const std::string& call) { add({V + ".get_Type() -> DDVariableType#1", "DDVariableType#1." + call}); }
    // The head written before any bit: type code 5, then the size, then the limit; a one-byte
    // status variable passes size 1 and limit 128.
    void bitsHead(int size, long limit) {
        type("put_TypeCode(I4:5)");
        type("put_Size(I2:" + n(size) + ")");
        type("put_BitValueLimit(I4:" + n(limit) + ")");
    }
    // One bit entry with its status class set, its output class list and at most one output class.
    void bit(long mask, const std::string& description, const std::string& help, std::initializer_list<int> status,
             std::optional<std::pair<int, bool>> output = std::nullopt) {
        // The pre-increment gives the first bit index 1, and its bit value, status class set and
        // output class list all share that index.
        const std::string i = n(++entries), b = "DDBitEnumValue#" + i, s = "DDStatusClassSet#" + i,
                          l = "DDOutputClassList#" + i;
        // Fixed build order: value, description, help, actions and class set cleared, then the
        // status set attached to the bit and the empty list attached to the set.
        add({"new " + b, b + ".put_Value(I4:" + n(mask) + ")", b + ".put_Description(" + shown(description) + ")",
             b + ".put_Help(" + shown(help) + ")", b + ".putref_Actions(Nothing)", b + ".putref_ClassSet(Nothing)",
             "new " + s, b + ".putref_StatusClasses(" + s + ")", "new " + l, b + ".get_StatusClasses() -> " + s,
             s + ".putref_OutputClasses(" + l + ")"});
        // Each status class costs a fresh fetch of the set and one flag set, in the order the
        // caller lists them.
        for (int c : status) add({b + ".get_StatusClasses() -> " + s, s + ".put_Flag(I4:" + n(c) + ", BOOL:-1)"});
        if (output) {
            // Output classes are numbered on their own counter, so in group 1 the bit 0x20, the
            // third bit, gets DDOutputClass#1.
            const std::string o = "DDOutputClass#" + n(++outputs);
            // Flag 0 is always cleared and flag 1 follows the pair's bool; the class is appended
            // to the list only after both flags are written.
            add({"new " + o, o + ".put_Kind(I4:" + n(output->first) + ")", o + ".put_Flag(I4:0, BOOL:0)",
                 o + ".put_Flag(I4:1, BOOL:" + (output->second ? "-1" : "0") + ")", b + ".get_StatusClasses() -> " + s,
                 s + ".get_OutputClasses() -> " + l, l + ".Add(" + o + ")"});
        }
        // The bit reaches the type only after all its objects are built; the failure test relies
        // on this, since a failure during the build leaves the bit out.
        type("AddBitEnumValue(I4:" + n(mask) + ", " + b + ")");
    }
};

// Flag indexes passed to put_Flag on status class sets and the variable's class set.
constexpr int Hardware = 0, Process = 2, Mode = 3, Event = 6, State = 7, SelfCorrecting = 8, Correctable = 9,
              Detail = 12;
// Values written through put_Kind on an output class.
constexpr int DeviceVariable = 0, AnalogOutput = 2, AllOutputs = 3;
// bad(kind) yields an output class of that kind with flag 1 set, which summarise shows as "kind 0
// 1".
const auto bad = [](int kind) { return std::optional<std::pair<int, bool>>({kind, true}); };

class StatusBytes : public ddtest::PackageFixture {};

// Status group 1: bits with each kind of output class, bits with none, and a help written empty.
TEST_F(StatusBytes, StatusGroupOneTrace) {
    // Expected order: label, help, classes 8, 10 and 9, read-only handling, a one-byte head with
    // limit 128, then the bits from 0x80 down.
    Expected x;
    x.label("Status group 1|fr|Groupe ?tats 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1");
    x.help("Field Device Specific Status Byte 2- Data that has Field Device status information relating to: failures / "
           "warnings / status of process's.|fr|Octet d'?tat d'instrument 2- Octet contenant des informations d'?tat "
           "relatives ? des d?faillances / des avertissements / des proc?d?s.|de|Feldger?tspezifischer Zustand Byte "
           "2- Daten ?ber feldger?tespezifische Informationen wie: Ausfall / Warnungen / Proze?zustand.|kt|"
           "fwi-rudodebaisu supesifwiltuku sute-tasu baito 2 - kosyou / keikoku / purosesuno sute-tasuni "
           "kannrennsuru fwi-rudodebaisu zyouhouno de-tadesu.");
    x.classes({8, 10, 9});
    x.handling(false);
    x.bitsHead(1, 128);
    x.bit(0x80, "|en|Pulse Output At Fixed Value",
          "|en|The pulse output has been fixed during a pulse output loop test.",
          {Correctable, Detail});
    // The empty help is still written, so the trace shows put_Help with a quoted empty argument.
    x.bit(0x40, "|en|EEPROM Altered at Startup", "", {Hardware, Correctable, Detail});
    x.bit(0x20, "|en|Output at Alarm Level",
          "|en|The analog output is in an alarm output level. Check the status of the transmitter.", {State},
          bad(AllOutputs));
    x.bit(0x10, "|en|Update Missed", "|en|The electronics missed an update from the sensor.", {Event, SelfCorrecting});
    x.bit(0x08, "|en|Pulse Output Out of Range",
          "|en|The pulse output configuration has resulted in a pulse factor that is outside the acceptable limits for "
          "the transmitter.",
          {Correctable, Detail}, bad(DeviceVariable));
    x.bit(0x04, "|en|D/A Output Out of Range",
          "|en|The measured flow rate is outside the configured limits of the analog range.", {Correctable},
          bad(AnalogOutput));
    x.bit(0x02, "|en|Empty Pipe Detected",
          "|en|Empty Pipe Detected.\r\n"
          "The sensor is not full of fluid. The process variable is zero. The following actions can be taken if empty "
          "pipe detection is unexpected.\r\n"
          "\r\n"
          "1. Verify sensor is full.\r\n"
          "\r\n"
          "2. Set the 'EP Trig. Level' to a value above the 'EP Value' seen with a full pipe.\r\n"
          "\r\n"
          "3. Increase the 'EP Counts' on the diagnostic tab of the configuration screen to compensate for process "
          "noise. The Empty Pipe Counts is the number of consecutive Empty Pipe Value readings above the Empty Pipe "
          "Trigger Level required to set the Empty Pipe diagnostic. The count range is 5-50, with factory default set "
          "at 5.\r\n"
          "\r\n"
          "4. Increase process fluid conductivity above 50 microsiemens/cm.\r\n"
          "\r\n"
          "5. Properly connect the wiring between the sensor and the transmitter on the sensor. Corresponding terminal "
          "block numbers in the sensor and transmitter must be connected.\r\n"
          "\r\n"
          "6. Perform sensor electrical resistance tests.  Confirm the resistance reading between coil ground (ground "
          "symbol) and coil (1 and 2) is infinity. Confirm the resistance reading between electrode ground (17) and an "
          "electrode (18 or 19) is greater than 2 kohms and rises. For more detailed information, consult the sensor "
          "product manual.\r\n"
          "\r\n"
          "For difficult applications, record the 'EP Value' with both a full pipe and an empty pipe. Set the 'EP "
          "Trig. Level' between the two values.\r\n"
          "To turn off empty pipe diagnostic, go to the diagnostic tab on the configuration screen.",
          {Process, Correctable}, bad(AllOutputs));
    x.bit(0x01, "|en|Sensor Out of Range", "|en|The current flow rate is above the measuring limits of the sensor.",
          {Process, Correctable}, bad(AllOutputs));
    // Line-for-line comparison: any extra, missing or reordered host call fails.
    EXPECT_EQ(trace("device_specific_status_1"), x.lines);
}

// The enable byte: read and write, its bits in the order 1, 2, 4, 16, 8, two helps ending in CR LF.
TEST_F(StatusBytes, DiagnosticControlsTrace) {
    Expected x;
    x.label("|en|Diagnostic Controls");
    x.help("|en|Diagnostic Controls - This function will turn diagnostic functions On/Off.");
    x.classes({10});
    // Readable and writable, so the trace ends its handling with flag 0 set.
    x.handling(true);
    // The limit is 16, the highest mask among the five bits.
    x.bitsHead(1, 16);
    x.bit(0x01, "|en|Empty Pipe", "|en|Empty Pipe - This turns empty pipe detection On/Off.\r\n",
          {Mode, State, Correctable});
    x.bit(0x02, "|en|Process Noise",
          "|en|High Process Noise Detection - This turns high process noise detection On/Off.\r\n"
          "If the signal to noise ratio at the current coil frequency is less than 25, then the 'High Process Noise "
          "Detected' diagnostic will be set. The high process noise detection is disabled if the flow rate is less "
          "than 1 ft/sec (0.3 m/s).\r\n"
          "For more information refer to the help on the diagnostics tab of the status screen. ",
          {Mode, State, Correctable});
    x.bit(0x04, "|en|Line Noise",
          "|en|Grounding/Wiring Fault Detection - This turns grounding/wiring fault detection On/Off.\r\n"
          "If the line noise (50/60 Hz) at the electrodes is greater than 5 mV, the 'Grounding/Wiring Fault' "
          "diagnostic will be set.\r\n",
          {Mode, State, Correctable});
    // Mask 0x10 is expected before 0x08, the order the variable gives its bits.
    x.bit(0x10, "|en|Electrode Coating",
          "|en|Electrode Coating- Check this box to enable the Electrode Coating diagnostic.",
          {Mode, State, Correctable});
    x.bit(0x08, "|en|Electronics Temperature",
          "|en|Electronics Temperature Out of Range Detection - This turns electronics temperature range detection "
          "On/Off.\r\n"
          "The internal electronics are rated for operation from -40 C to 85 C. If the Electronics Temperature is "
          "outside of this range, the 'Electronics Temperature Out of Range' diagnostic will be set.",
          {Mode, State, Correctable});
    EXPECT_EQ(trace("diagnostic_hand_0"), x.lines);

    // Reads the held type back: position 3 holding Electrode Coating shows the entries keep
    // insertion order and are not sorted by mask.
    const auto& bits = typeOf("diagnostic_hand_0")->bitEntries();
    ASSERT_EQ(bits.size(), 5u);
    EXPECT_EQ(hostlib::hostCast<hostlib::DDBitEnumValue>(bits[3].entry.get())->description(), u"|en|Electrode Coating")
        << "a host that keeps insertion order lists Electrode Coating before Electronics Temperature";
}

// --- every variable, as its description gives it ---------------------------------------------------------

// What a trace says about the variable: classes and handling in call order, whether a help and a new
// type are written, type code, size, last display format, any range, limit, entries in the order added,
// how many entry helps are written, and per bit its status classes and output class ("2 9 | 3 0 1":
// status classes, then kind, manual, bad).
struct Summary {
    // Indexes of the class flags set on the variable, in call order; cleared flags are not
    // recorded.
    std::vector<int> classes;
    std::string handling;  // "R", "RW", or "" without a handling call
    // help becomes true only on a put_Help of the variable; newType is set by a putref_Type on it.
    bool help = true, newType = false;
    // -1 marks a code or size that no line wrote.
    int code = -1, size = -1;
    std::string display;
    bool range = false;
    // -1 when no enum or bit value limit was written.
    long limit = -1;
    // Masks or values from AddEnumValue and AddBitEnumValue lines, in call order.
    std::vector<long> entries;
    // One string per bit value created, filled by the later status, kind and output flag lines.
    std::vector<std::string> bits;
    // Number of put_Help calls on enum or bit values, kept apart from the variable's own help.
    int helps = 0;
    // Defaulted comparison over every field lets EXPECT_EQ compare whole summaries; the stream
    // operator below prints both on a mismatch.
    bool operator==(const Summary&) const = default;
};

// Writes every field in a fixed order so a failing comparison shows where the summaries differ.
std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << "classes";
    for (int c : s.classes) os << ' ' << c;
    os << "; handling '" << s.handling << "'; help " << s.help << "; new type " << s.newType << "; code " << s.code
       << " size " << s.size << "; display '" << s.display << "'; range " << s.range << "; limit " << s.limit
       << "; entries";
    for (long e : s.entries) os << ' ' << e;
    os << "; bits";
    for (const auto& b : s.bits) os << " [" << b << ']';
    return os << "; entry helps " << s.helps;
}

// Each line is matched against the patterns in order and only the first that fits counts; lines
// that fit none are ignored.
Summary summarise(const Lines& lines) {
    // Compiled once for all calls. The display pattern needs the re delimiter because it contains
    // a closing parenthesis after a quote.
    static const std::regex classFlag(R"(DDClassSet#1\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        handlingFlag(R"(DDVariable#1\.put_Handling\(I4:(\d), BOOL:(-1|0)\))"),
        typeCode(R"(DDVariableType#1\.put_TypeCode\(I4:(\d+)\))"), size(R"(DDVariableType#1\.put_Size\(I2:(\d+)\))"),
        display(R"re(DDVariableType#1\.put_DisplayFormat\("(.*)"\))re"),
        range(R"(DDVariableType#1\.put_(Min|Max)Value\(.*)"),
        limit(R"(DDVariableType#1\.put_(?:Enum|Bit)ValueLimit\(I4:(\d+)\))"),
        entry(R"(DDVariableType#1\.Add(?:Bit)?EnumValue\(I4:(\d+), .*\))"),
        entryHelp(R"(^DD(?:Bit)?EnumValue#\d+\.put_Help\()"), newBit(R"(new DDBitEnumValue#\d+)"),
        statusFlag(R"(DDStatusClassSet#\d+\.put_Flag\(I4:(\d+), BOOL:-1\))"),
        kind(R"(DDOutputClass#\d+\.put_Kind\(I4:(\d+)\))"),
        outputFlag(R"(DDOutputClass#\d+\.put_Flag\(I4:\d, BOOL:(-1|0)\))"),
        noStatus(R"(DDBitEnumValue#\d+\.putref_StatusClasses\(Nothing\))");
    Summary s;
    // Starts false, unlike the field's default, because only a put_Help line of the variable
    // proves a help was written.
    s.help = false;
    bool handled = false;
    std::smatch m;
    // Appends to the most recently created bit, with a space unless that bit is still empty; a bit
    // with status 2 and 9 and bad(AllOutputs) builds "2", "2 9", "2 9 | 3", "2 9 | 3 0", "2 9 | 3
    // 0 1".
    auto append = [&](const std::string& part) {
        std::string& bit = s.bits.back();
        bit += bit.empty() ? part : " " + part;
    };
    for (const auto& line : lines) {
        if (std::regex_match(line, m, classFlag))
            s.classes.push_back(std::stoi(m[1]));
        else if (std::regex_match(line, m, handlingFlag)) {
            // Any handling call marks the variable handled, even a clearing one.
            handled = true;
            // Only set flags add letters: flag 1 gives R and flag 0 gives W, so the sequence from
            // handling(true) gives "RW".
            if (m[2] == "-1") s.handling += m[1] == "1" ? "R" : "W";
        } else if (line.starts_with(V + ".put_Help("))
            s.help = true;
        else if (line.starts_with(V + ".putref_Type("))
            s.newType = true;
        else if (std::regex_match(line, m, typeCode))
            s.code = std::stoi(m[1]);
        else if (std::regex_match(line, m, size))
            s.size = std::stoi(m[1]);
        else if (std::regex_match(line, m, display))
            s.display = m[1];
        else if (std::regex_match(line, range))
            s.range = true;
        else if (std::regex_match(line, m, limit))
            s.limit = std::stol(m[1]);
        else if (std::regex_match(line, m, entry))
            s.entries.push_back(std::stol(m[1]));
        else if (std::regex_search(line, entryHelp))  // a help may hold CR
            ++s.helps;
        else if (std::regex_match(line, newBit))
            s.bits.emplace_back();
        else if (std::regex_match(line, m, statusFlag))
            append(m[1]);
        else if (std::regex_match(line, m, kind))
            append("| " + m[1].str());
        else if (std::regex_match(line, m, outputFlag))
            append(m[1] == "-1" ? "1" : "0");
        else if (std::regex_match(line, noStatus))
            append("none");
    }
    // "-" tells a handling that was cleared and never set apart from "" for a trace with no
    // handling call.
    if (handled && s.handling.empty()) s.handling = "-";  // reset without a flag set
    return s;
}

// Repeats one bit summary; the ddtest operator+ joins two such lists, as in byte 5.
std::vector<std::string> times(int count, const std::string& bit) { return std::vector<std::string>(count, bit); }
using ddtest::operator+;

TEST_F(StatusBytes, EveryVariableFollowsItsDescription) {
    // Status bytes add their bits from the highest mask down.
    const std::vector<long> downward{128, 64, 32, 16, 8, 4, 2, 1};
    const std::vector<int> statusByte{8, 10, 9};
    // Status classes Mode, State and Correctable, shared by every enable and alert bit.
    const std::string allOutputsBad = " | 3 0 1", diag = "3 7 9";
    // Electrode coating values: class 10, read-write, a new type with code 0 and format 7.1f; size
    // and limit stay -1 since neither is written.
    const Summary coating{.classes = {10}, .handling = "RW", .newType = true, .code = 0, .display = "7.1f"};
    // The read-only coating values differ only in an extra class 9 and handling "R".
    Summary coatingRead = coating;
    coatingRead.classes = {10, 9};
    coatingRead.handling = "R";
    // Each case lists the summary fields in declaration order: classes, handling, help, new type,
    // code, size, display, range, limit, entries, bits, entry helps.
    const struct {
        const char* name;
        Summary expected;
    } cases[] = {
        {"device_specific_status_0",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward,
          {"3 7 12", "0 9 12", "3 7 12", "0 9 12", "0 10 12", "0 9 12", "0 9 12", "0 10 12"}, 8}},
        {"device_specific_status_1",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward,
          {"9 12", "0 9 12", "7" + allOutputsBad, "6 8", "9 12 | 0 0 1", "9 | 2 0 1", "2 9" + allOutputsBad,
           "2 9" + allOutputsBad},
          8}},
        {"device_specific_status_2",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward, times(8, "2 9" + allOutputsBad), 8}},
        {"device_specific_status_3",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward, times(8, "9 12"), 8}},
        {"device_specific_status_4",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward,
          {"0 10 12", "4 9 11", "0 10 12", "2 7 11", "4 9 11", "0 10 12", "0 10 12", "0 11"}, 8}},
        {"device_specific_status_5",
         {statusByte, "R", true, false, 5, 1, "", false, 128, downward, times(4, "0 10 12") + times(4, "4 9 11"), 8}},
        {"diag_analog_alert",
         {{10}, "RW", true, false, 5, 4, "", false, 4096, {4, 8, 16, 32, 64, 256, 512, 1024, 2048, 4096},
          times(10, diag), 10}},
        {"diagnostic_hand_0", {{10}, "RW", true, false, 5, 1, "", false, 16, {1, 2, 4, 16, 8}, times(5, diag), 5}},
        {"diagnostic_hand_1",
         {{10}, "", true, false, 5, 1, "", false, 128, {1, 2, 4, 8, 16, 32, 64, 128}, times(8, diag), 8}},
        {"diag_status_alert",
         {{10}, "RW", true, false, 5, 4, "", false, 4096, {1, 2, 4, 8, 16, 32, 64, 128, 256, 4096}, times(10, diag),
          10}},
        {"elect_coat_level_1", coating},
        {"elect_coat_level_2", coating},
        {"elect_coat_max_val", coatingRead},
        {"elect_coat_units", {{8}, "R", false, false, 4, 1, "", false, 163, {163}, {}, 1}},
        {"elect_coat_val", coatingRead},
        {"coil_drive_frequency", {{0}, "", true, false, 4, 1, "", false, 1, {0, 1}, {}, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summarise(trace(c.name)), c.expected);
        const auto* type = typeOf(c.name);
        ASSERT_NE(type, nullptr);
        // Code 0 marks the coating values, whose type object is also checked directly.
        if (c.expected.code == 0) {
            // The arithmetic defaults stand beside the own display format, and no limit is given.
            EXPECT_EQ(type->displayFormat(), u"7.1f");
            EXPECT_EQ(type->editFormat(), u"%G");
            // The scaling factor is held as a two-byte integer variant.
            EXPECT_EQ(type->scalingFactor().raw().vt, VT_I2);
            EXPECT_TRUE(type->minValues().empty() && type->maxValues().empty());
        }
    }
}

// --- single bits and what the rows leave alone --------------------------------------------------------------

const hostlib::DDBitEnumValue* bitOf(const hostlib::DDVariableType* type, LONG mask) {
    // Linear search; returns the first entry with that mask and records a test failure when none
    // matches.
    for (const auto& e : type->bitEntries())
        if (e.value == mask) return hostlib::hostCast<hostlib::DDBitEnumValue>(e.entry.get());
    ADD_FAILURE() << "no bit " << mask;
    return nullptr;
}

// Thirteen output classes over the six bytes, all with Manual false and Bad true; every bit has a status
// class set with an output class list, and no actions or class set.
TEST_F(StatusBytes, OutputClassesOfTheSixBytes) {
    std::vector<std::string> found;
    // Collects "byte/mask:kind" for every output class, going by byte, then by the type's bit
    // order, then by list order, so the expected list also fixes the order.
    for (int byte = 0; byte < 6; ++byte) {
        const std::string name = "device_specific_status_" + n(byte);
        // Computes the variable before reading its type's entries.
        compute({name});
        for (const auto& e : typeOf(name)->bitEntries()) {
            SCOPED_TRACE(name + " mask " + n(e.value));
            const auto* bit = hostlib::hostCast<hostlib::DDBitEnumValue>(e.entry.get());
            ASSERT_NE(bit, nullptr);
            EXPECT_EQ(bit->actions(), nullptr);
            EXPECT_EQ(bit->classSet(), nullptr);
            const auto* set = hostlib::hostCast<hostlib::DDStatusClassSet>(bit->statusClasses());
            ASSERT_NE(set, nullptr);
            const auto* list = hostlib::hostCast<hostlib::DDOutputClassList>(set->outputClasses());
            ASSERT_NE(list, nullptr);
            for (const auto& o : list->entries()) {
                const auto* out = hostlib::hostCast<hostlib::DDOutputClass>(o.get());
                EXPECT_FALSE(out->manual());
                EXPECT_TRUE(out->bad());
                found.push_back(n(byte) + "/" + n(e.value) + ":" + n(out->kind()));
            }
        }
    }
    const std::vector<std::string> expected{"1/32:3", "1/8:0", "1/4:2", "1/2:3",  "1/1:3",  "2/128:3", "2/64:3",
                                            "2/32:3", "2/16:3", "2/8:3", "2/4:3", "2/2:3", "2/1:3"};
    EXPECT_EQ(found, expected);
}

// Helps without a language tag, helps ending in a blank, and shared helps on separate entries.
TEST_F(StatusBytes, HelpsAsTheBitsGiveThem) {
    compute({"device_specific_status_0", "device_specific_status_3", "device_specific_status_5"});
    const auto* byte0 = typeOf("device_specific_status_0");
    // This help carries no language tag, so the text starts with the words themselves.
    EXPECT_TRUE(bitOf(byte0, 16)->help().starts_with(u"During the meter verification test, one or more"));

    const auto* byte5 = typeOf("device_specific_status_5");
    EXPECT_EQ(bitOf(byte5, 2)->help(), u"The Discrete Output 2 cricutry is active");
    EXPECT_EQ(bitOf(byte5, 1)->help(), u"The Discrete I/O 1 circuitry is active.");
    EXPECT_TRUE(bitOf(byte5, 8)->help().ends_with(u"tosee which statuses will activate this alert. "));
    EXPECT_TRUE(bitOf(byte5, 4)->help().ends_with(u"tosee which statuses will activate this alert. "));

    const auto* byte3 = typeOf("device_specific_status_3");
    // Each pair shares one help text while keeping distinct descriptions.
    for (auto [first, second] : {std::pair{128, 64}, std::pair{4, 2}}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(bitOf(byte3, first)->help(), bitOf(byte3, second)->help());
        EXPECT_NE(bitOf(byte3, first)->description(), bitOf(byte3, second)->description());
    }
}

// A failing host call ends the computation at that call: the bit entries handed over before it stay in the
// type, in their order (the masks above the one being built, for a status byte), and the entry being built
// is not added. The walk covers every call of each status byte, enable byte and alert map.
TEST_F(StatusBytes, FailureKeepsTheBitsAddedBeforeIt) {
    // Captures the mask from each AddBitEnumValue line of the type.
    static const std::regex addBit(R"(DDVariableType#1\.AddBitEnumValue\(I4:(\d+), )");
    for (const char* name : {"device_specific_status_0", "device_specific_status_1", "device_specific_status_2",
                             "device_specific_status_3", "device_specific_status_4", "device_specific_status_5",
                             "diag_analog_alert", "diagnostic_hand_0", "diagnostic_hand_1", "diag_status_alert"}) {
        SCOPED_TRACE(name);
        const Lines full = trace(name);
        std::vector<std::pair<std::size_t, LONG>> adds;  // line of each AddBitEnumValue, and its mask
        std::smatch m;
        for (std::size_t i = 0; i < full.size(); ++i)
            if (std::regex_search(full[i], m, addBit)) adds.emplace_back(i + 1, std::stol(m[1]));
        ASSERT_FALSE(adds.empty());
        // A second computation hands every bit to the held type again, in the same order.
        std::vector<LONG> once, twice;
        for (const auto& add : adds) once.push_back(add.second);
        twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        // The type now holds the list twice, e.g. diagnostic_hand_0 holds 1, 2, 4, 16, 8, 1, 2, 4,
        // 16, 8.
        compute({name});
        std::vector<LONG> held;
        for (const auto& e : typeOf(name)->bitEntries()) held.push_back(e.value);
        EXPECT_EQ(held, twice);
        auto& in = hostlib::Instruments::get();
        // Fails each call of the trace in turn, from the first to the last.
        for (std::uint64_t at = 1; at <= full.size(); ++at) {
            SCOPED_TRACE(at);
            // Failed runs leave their entries in the type, so the count grows over the loop and
            // only the tail added by this run is compared.
            const std::size_t before = typeOf(name)->bitEntries().size();
            // The counter restarts so that at counts calls of this computation alone.
            in.resetCalls();
            in.failAt(at, E_FAIL);
            const HRESULT result = host().compute(name, DDItemKind_Variable);
            // Cleared right after the call, before any assertion can end the test with a fault
            // still set.
            in.clearFaults();
            ASSERT_EQ(result, E_FAIL);
            ASSERT_EQ(in.calls(), at) << "no host call after the failing one";
            const auto& entries = typeOf(name)->bitEntries();
            std::vector<LONG> added, expected;
            for (std::size_t k = before; k < entries.size(); ++k) added.push_back(entries[k].value);
            // Only adds strictly before the failing call count; when the failing call is the add
            // itself, that mask is not expected.
            for (const auto& [line, mask] : adds)
                if (line < at) expected.push_back(mask);
            EXPECT_EQ(added, expected);
        }
        // Leaves the call counter at zero before the next variable.
        in.resetCalls();
    }
}

// A help or handling that a row does not give stays as the host had it.
TEST_F(StatusBytes, UngivenHelpAndHandlingSurvive) {
    const Bstr held(u"held help");
    // Sets a help before computing; this variable's summary shows no help write, so the held text
    // must remain.
    ASSERT_EQ(variable("elect_coat_units")->put_Help(held.get()), S_OK);
    compute({"elect_coat_units"});
    EXPECT_EQ(variable("elect_coat_units")->help(), u"held help");
    // Its read-only handling call clears write and sets read.
    EXPECT_TRUE(variable("elect_coat_units")->readable());
    EXPECT_FALSE(variable("elect_coat_units")->writable());

    for (const char* name : {"diagnostic_hand_1", "coil_drive_frequency"}) {
        SCOPED_TRACE(name);
        // These two make no handling call, so a write-only handling set beforehand stays as it is.
        LONG write = DDHandling_Write;
        ASSERT_EQ(variable(name)->put_Handling(&write, VARIANT_TRUE), S_OK);
        compute({name});
        EXPECT_TRUE(variable(name)->writable());
        EXPECT_FALSE(variable(name)->readable());
    }
}

}  // namespace
