// The device commands 128 to 190: the whole host-call trace of one command per group (flow-tube data,
// configuration writes, trims and modes, read/write pairs); for every command its number, operation,
// layout and response codes as the host receives them; the full texts of the codes; the constant
// items; and what a second computation leaves.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "hostlib/commands.h"
#include "tests/support/command_trace.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using ddtest::seen;

using ddtest::operator+;
// Code texts are written exactly as the host receives them, with language sections separated by
// "|" tags, and are compared character for character.
const std::string kNoSpecificError =
    "No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn";
const std::string kInvalidSelection =
    "Invalid selection|fr|Mauvaise s?lection|de|Ung?ltige Wahl|kt|mukouna senntakudesu";
const std::string kValueWasTooHigh = "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu";
const std::string kValueWasTooLow = "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu";
const std::string kTooFewDataBytes = "Too few data bytes received|fr|Trop peu d'octets re?us|de|Zu wenig Datenbytes "
                                     "empfang|kt|tadasiku tuusinnsaremasenndesita";
// A text that starts with a tag rather than an untagged first section.
const std::string kTransmitterSpecificError = "|en|Transmitter specific error";
const std::string kInWriteProtectMode =
    "In write protect mode|fr|En mode protection d'?criture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do";
const std::string kSetToNearest = "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf "
                                  "n?chstm?gl.Wert gesetzt|kt|tikai ataini seltutosimasu";
const std::string kInvalidSpecialCalibration = "|en|Invalid configuration for special calibration";

// The full text of each code value; within commands 128 to 190 a value always carries the same one.
const std::map<long, std::string> kTexts = {
    {0, kNoSpecificError}, {2, kInvalidSelection},    {3, kValueWasTooHigh},    {4, kValueWasTooLow},
    {5, kTooFewDataBytes}, {6, kTransmitterSpecificError}, {7, kInWriteProtectMode}, {8, kSetToNearest},
    {10, kInvalidSpecialCalibration}};

// Writes the expected calls of one computation: data items and references are numbered as they
// first appear, the request list is DDDataItemList#1 and the reply list DDDataItemList#2.
class Expected {
public:
    // The fixed opening of every command: number and operation, then transaction #1 with number 0
    // and request list #1 installed, even for reads whose request stays empty.
    Expected(int number, int operation) {
        lines_ = {"DDCommand#1.put_Number(I4:" + std::to_string(number) + ")",
                  "DDCommand#1.put_Operation(I4:" + std::to_string(operation) + ")",
                  "new DDTransaction#1",
                  "DDTransaction#1.put_Number(I4:0)",
                  "new DDDataItemList#1",
                  "DDTransaction#1.putref_Request(DDDataItemList#1)"};
    }
    // Items are given in the order of their adds: last wire position first.
    Expected& request(std::initializer_list<const char*> adds) { return items("Request", 1, adds); }
    // The reply list is created only here, after any request items, matching the order in which a
    // computation installs it.
    Expected& reply(std::initializer_list<const char*> adds) {
        lines_ = lines_ + Lines{"new DDDataItemList#2", "DDTransaction#1.putref_Reply(DDDataItemList#2)"};
        return items("Reply", 2, adds);
    }
    // The transaction joins the command's list only after both data lists. The response code list
    // is installed next, and each code's setters come before its Add on the list fetched again.
    Expected& codes(std::initializer_list<std::pair<int, int>> codes) {
        lines_ = lines_ + Lines{"DDCommand#1.get_Transactions() -> DDTransactionList#1",
                                "DDTransactionList#1.Add(DDTransaction#1)", "new DDResponseCodeList#1",
                                "DDCommand#1.putref_ResponseCodes(DDResponseCodeList#1)"};
        // Codes are numbered from 1 in the order given.
        int n = 0;
        // Description comes from kTexts by value, and at() throws for a value without an entry;
        // help is always the empty string.
        for (auto [value, type] : codes) {
            const std::string c = "DDResponseCode#" + std::to_string(++n);
            lines_ = lines_ + Lines{"new " + c,
                                    c + ".put_Value(I4:" + std::to_string(value) + ")",
                                    c + ".put_Type(I4:" + std::to_string(type) + ")",
                                    c + ".put_Description(\"" + kTexts.at(value) + "\")",
                                    c + ".put_Help(\"\")",
                                    "DDCommand#1.get_ResponseCodes() -> DDResponseCodeList#1",
                                    "DDResponseCodeList#1.Add(" + c + ")"};
        }
        return *this;
    }
    const Lines& lines() const { return lines_; }

private:
    // "250" is the constant item, a name ending in "+info" carries the INFO qualifier.
    Expected& items(const std::string& getter, int list, std::initializer_list<const char*> adds) {
        // Item numbering continues from request into reply because items_ persists across calls.
        const std::string l = "DDDataItemList#" + std::to_string(list);
        for (std::string variable : adds) {
            const std::string d = "DDDataItem#" + std::to_string(++items_);
            Lines calls;
            // The constant is an item of kind 0 with a 16-bit value and no reference, mask or
            // qualifier.
            if (variable == "250") {
                calls = {"new " + d, d + ".put_Kind(I4:0)", d + ".put_Value(I2:250)"};
            } else {
                // Example: "flow_units+info" loses its five-character suffix, names flow_units,
                // and gets put_InfoQualifier after put_Mask.
                const bool withInfo = variable.ends_with("+info");
                if (withInfo) variable.resize(variable.size() - 5);
                // References are numbered separately from items. For request {"a", "250", "b"},
                // that gives items #1 to #3 but references #1 and #2 only, on a and b.
                const std::string r = "DDItemReference#" + std::to_string(++references_);
                calls = {"new " + d,
                         d + ".put_Kind(I4:1)",
                         "new " + r,
                         r + ".Init(\"" + variable + "\", I4:0)",
                         d + ".putref_Reference(" + r + ")",
                         d + ".put_Mask(I4:0)"};
                if (withInfo) calls.push_back(d + ".put_InfoQualifier(BOOL:-1)");
            }
            // Every add fetches the list again through get_Request or get_Reply and passes the
            // fixed arguments 1 and 0.
            calls.push_back("DDTransaction#1.get_" + getter + "() -> " + l);
            calls.push_back(l + ".Add(" + d + ", I4:1, I4:0)");
            lines_ = lines_ + calls;
        }
        return *this;
    }

    Lines lines_;
    // Example: in PulseWidthWriteTrace, the request item is DDDataItem#1 and the reply items are
    // #2 to #4, with references following the same count.
    int items_ = 0, references_ = 0;
};

// Operation values as put_Operation receives them.
enum : int { Read = 0, Write = 1, Command = 2 };
// Response code types as put_Type receives them; the "value/type" strings in kCommands use these
// numbers.
enum : int { Success = 0, DataEntryWarning = 1, DataEntryError = 3, ModeError = 4, MiscError = 6 };

class DeviceCommands : public ddtest::PackageFixture {
protected:
    // The fixture's call trace for the named item, computed as a command.
    Lines traceOf(std::string_view name) { return trace(name, DDItemKind_Command); }

    // The most recently appended transaction, or null when the command is missing or has none.
    hostlib::DDTransaction* lastTransaction(std::string_view name) {
        auto* command = host().item<hostlib::DDCommand>(name);
        if (!command || command->transactionList()->transactions().empty()) return nullptr;
        return hostlib::hostCast<hostlib::DDTransaction>(command->transactionList()->transactions().back().get());
    }

    // A list of the last transaction as the host holds it, in wire order: variable names, "+info" on
    // an item with the INFO qualifier, the value of a constant item; "!" marks an item whose kind,
    // mask or reference is not what a plain item of these commands carries.
    std::vector<std::string> layout(std::string_view name, bool reply) {
        std::vector<std::string> out;
        auto* t = lastTransaction(name);
        // No transaction yields an empty layout, which compares unequal to any expected one.
        if (!t) return out;
        auto* list = hostlib::hostCast<hostlib::DDDataItemList>(reply ? t->reply() : t->request());
        // The "no list" marker makes a missing data list show up in the comparison.
        if (!list) return {"no list"};
        for (const auto& i : list->items()) {
            auto* item = hostlib::hostCast<hostlib::DDDataItem>(i.get());
            // A constant counts as plain only with a 16-bit value and no reference, mask, info or
            // index qualifier.
            if (item->kind() == DDDataItemKind_Constant) {
                const bool plain = item->value().type() == VT_I2 && !item->referenceSet() && !item->mask() &&
                                   !item->infoQualifier() && !item->indexQualifier();
                out.push_back(std::to_string(item->value().get()->iVal) + (plain ? "" : "!"));
                continue;
            }
            auto* r = hostlib::hostCast<hostlib::DDItemReference>(item->reference());
            // A reference item counts as plain with kind reference, mask 0, a Variable reference
            // and no index qualifier; the info qualifier is shown as "+info" instead.
            const bool plain = item->kind() == DDDataItemKind_Reference && item->mask() == 0 && r &&
                               r->kind() == DDItemKind_Variable && !item->indexQualifier();
            // An item without a reference appears as "Nothing" and is never plain.
            out.push_back((r ? toUtf8(r->name()) : "Nothing") + (item->infoQualifier() == true ? "+info" : "") +
                          (plain ? "" : "!"));
        }
        return out;
    }
};

// --- one whole trace per group ------------------------------------------------------------------

TEST_F(DeviceCommands, FlowTubeMaterialReadTrace) {
    // A read has no request items. Reply items are given in add order, so flow_tube_tag, added
    // first, ends last on the wire, as kCommands' data string for command 128 shows.
    const Lines expected = Expected(128, Read)
                               .reply({"flow_tube_tag", "electrode_material", "electrode_type", "liner_material",
                                       "rmt_flow_meter_installation", "250", "rmt_flow_flange_material",
                                       "rmt_flow_flange_type", "device_status", "response_code"})
                               .codes({{0, Success}, {6, MiscError}})
                               .lines();
    EXPECT_EQ(traceOf("flow_read_static_data_material"), expected);
    // No reference is evaluated, so the error log stays empty.
    EXPECT_TRUE(host().errorMessages().empty());
}

TEST_F(DeviceCommands, PulseWidthWriteTrace) {
    // Here code 7 has type MiscError, unlike most write commands in kCommands, where it is 7/4.
    const Lines expected = Expected(136, Write)
                               .request({"pulse_width_value"})
                               .reply({"pulse_width_value", "device_status", "response_code"})
                               .codes({{0, Success},
                                       {3, DataEntryError},
                                       {4, DataEntryError},
                                       {5, MiscError},
                                       {6, MiscError},
                                       {7, MiscError}})
                               .lines();
    EXPECT_EQ(traceOf("write_pulse_width"), expected);
}

TEST_F(DeviceCommands, UniversalTrimTraceQualifiesFlowUnitsInBothLists) {
    // flow_units carries the info qualifier in both lists, and each list gets its own item and
    // reference for it.
    const Lines expected =
        Expected(168, Write)
            .request({"auto_trim_value", "flow_units+info", "auto_trim_resistance"})
            .reply({"auto_trim_value", "flow_units+info", "auto_trim_resistance", "device_status", "response_code"})
            .codes({{0, Success},
                    {2, DataEntryError},
                    {3, DataEntryError},
                    {4, DataEntryError},
                    {5, MiscError},
                    {6, MiscError},
                    {7, ModeError}})
            .lines();
    EXPECT_EQ(traceOf("transmitter_u_trim"), expected);
}

TEST_F(DeviceCommands, ProcessDensityWriteTrace) {
    // The density value is added before its units, so the units come first on the wire.
    const Lines expected = Expected(187, Write)
                               .request({"density_value", "density_units"})
                               .reply({"density_value", "density_units", "device_status", "response_code"})
                               .codes({{0, Success},
                                       {2, DataEntryError},
                                       {3, DataEntryError},
                                       {4, DataEntryError},
                                       {5, MiscError},
                                       {6, MiscError},
                                       {7, ModeError}})
                               .lines();
    EXPECT_EQ(traceOf("write_process_density"), expected);
}

// --- every command --------------------------------------------------------------------------------


struct Row {
    // Name of the command item as given to the host.
    const char* name;
    long number, operation;
    // Counts of items in the request and reply lists.
    int request, reply;
    const char* data;  // the reply after response_code and device_status, in wire order
    // Space-separated "value/type" pairs in the order the codes are added.
    const char* codes;
};

// The test below asserts the number of rows. Numbers between 128 and 190 that are not listed have
// no row.
const Row kCommands[] = {
    {"flow_read_static_data_material", 128, Read, 0, 10,
     "rmt_flow_flange_type rmt_flow_flange_material 250 rmt_flow_meter_installation liner_material electrode_type "
     "electrode_material flow_tube_tag",
     "0/0 6/6"},
    {"flow_write_static_data_material", 129, Write, 8, 10,
     "rmt_flow_flange_type rmt_flow_flange_material 250 rmt_flow_meter_installation liner_material electrode_type "
     "electrode_material flow_tube_tag",
     "0/0 2/3 5/6 6/6 7/4"},
    {"read_static_data_special_units", 130, Read, 0, 7,
     "special_base_vol_unit special_base_time_units special_unit_conv_number special_flow_rate_unit "
     "special_vol_unit",
     "0/0 6/6"},
    {"read_static_data_setup", 131, Read, 0, 12,
     "coil_drive_frequency pulse_scaling_units pulse_scaling pulse_width_value low_flow_cutoff flow_tube_size "
     "signal_processing_status signal_processing_samples signal_processing_percent signal_processing_limit",
     "0/0 6/6"},
    {"read_flow_tube_calibration_number", 132, Read, 0, 3, "flow_tube_calibration_number", "0/0 6/6"},
    {"write_static_data_special_units", 133, Write, 5, 7,
     "special_base_vol_unit special_base_time_units special_unit_conv_number special_flow_rate_unit "
     "special_vol_unit",
     "0/0 2/3 3/3 4/3 5/6 6/6 7/4"},
    {"write_coil_drive_frequency", 134, Write, 1, 3, "coil_drive_frequency", "0/0 2/3 5/6 6/6 7/4"},
    {"write_pulse_output_factor", 135, Write, 2, 4, "pulse_scaling_units pulse_scaling", "0/0 2/3 3/3 4/3 5/6 6/6 7/4"},
    {"write_pulse_width", 136, Write, 1, 3, "pulse_width_value", "0/0 3/3 4/3 5/6 6/6 7/6"},
    {"write_low_flow_cutoff", 137, Write, 1, 3, "low_flow_cutoff", "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"write_line_size", 138, Write, 1, 3, "flow_tube_size", "0/0 3/3 4/3 5/6 6/6 7/4 8/1"},
    {"write_signal_processing_control", 139, Write, 1, 3, "signal_processing_status", "0/0 2/3 5/6 6/6 7/4"},
    {"write_signal_processing_samples", 140, Write, 1, 3, "signal_processing_samples", "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"write_signal_processing_percent", 141, Write, 1, 3, "signal_processing_percent", "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"write_signal_processing_limit", 142, Write, 1, 3, "signal_processing_limit", "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"write_flow_tube_calibration_number", 143, Write, 1, 3, "flow_tube_calibration_number",
     "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"fixed_frequency_mode_cmd", 145, Write, 1, 3, "pulse_output_test", "0/0 3/3 4/3 5/6 6/6 7/4"},
    {"totalizer_control", 146, Write, 1, 3, "total_control", "0/0 2/3 5/6 6/6"},
    {"transmitter_calibrate", 147, Command, 0, 2, "", "0/0 6/6 7/4 10/4"},
    {"read_operate_mode", 152, Read, 0, 3, "operate_mode", "0/0 6/6"},
    {"write_operate_mode", 153, Write, 1, 3, "operate_mode", "0/0 2/3 5/6 6/6 7/4"},
    {"transmitter_u_trim", 168, Write, 3, 5, "auto_trim_resistance flow_units+info auto_trim_value",
     "0/0 2/3 3/3 4/3 5/6 6/6 7/4"},
    {"read_empty_pipe_mode", 169, Read, 0, 3, "empty_pipe_mode", "0/0 6/6"},
    {"write_empty_pipe_mode", 170, Write, 1, 3, "empty_pipe_mode", "0/0 2/3 5/6 6/6 7/4"},
    {"read_analog_standard_mode", 173, Read, 0, 3, "analog_standard_mode", "0/0 6/6"},
    {"write_analog_standard_mode", 174, Write, 1, 3, "analog_standard_mode", "0/0 2/3 5/6 6/6 7/4"},
    {"flow_read_ieee_alarm_and_saturation_levels", 175, Read, 0, 6,
     "high_alarm_level low_alarm_level high_saturation_level low_saturation_level", "0/0 6/6"},
    {"read_reverse_flow", 176, Read, 0, 3, "reverse_flow_mode", "0/0 6/6"},
    {"write_reverse_flow", 177, Write, 1, 3, "reverse_flow_mode", "0/0 2/3 5/6 6/6 7/4"},
    {"read_diagnostic_handling", 181, Read, 0, 4, "diagnostic_hand_0 diagnostic_hand_1", "0/0 6/6"},
    {"write_diagnostic_handling", 182, Write, 2, 4, "diagnostic_hand_0 diagnostic_hand_1", "0/0 2/3 5/6 6/6 7/4"},
    {"read_totalizer_units", 184, Read, 0, 3, "gross_total_units", "0/0 6/6"},
    {"write_totalizer_units", 185, Write, 1, 3, "gross_total_units", "0/0 2/3 5/6 6/6 7/4"},
    {"read_process_density", 186, Read, 0, 4, "density_units density_value", "0/0 6/6"},
    {"write_process_density", 187, Write, 2, 4, "density_units density_value", "0/0 2/3 3/3 4/3 5/6 6/6 7/4"},
    {"read_ep_trigger", 189, Read, 0, 4, "ep_trigger_counts ep_set_level_value", "0/0 6/6"},
    {"write_ep_trigger", 190, Write, 2, 4, "ep_trigger_counts ep_set_level_value", "0/0 3/3 4/3 5/6 6/6 7/4"},
};

// Joins items from index from with single spaces. For example, {"response_code", "device_status",
// "x", "y"} from 2 gives "x y"; no items gives "".
std::string joined(const std::vector<std::string>& items, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < items.size(); ++i) out += (out.empty() ? "" : " ") + items[i];
    return out;
}

TEST_F(DeviceCommands, EveryCommandHandsOverItsNumberOperationLayoutAndCodes) {
    // Guards against rows being dropped or added without updating the count.
    ASSERT_EQ(std::size(kCommands), 37u);
    for (const Row& c : kCommands) {
        const ddtest::SeenCommand s = seen(traceOf(c.name));
        EXPECT_EQ(s.number, c.number) << c.name;
        EXPECT_EQ(s.operation, c.operation) << c.name;
        EXPECT_EQ(s.request, c.request) << c.name;
        EXPECT_EQ(s.reply, c.reply) << c.name;
        EXPECT_EQ(s.shortCodes(), c.codes) << c.name;
        // Commands name their variables directly, so no kernel or error log call should appear.
        EXPECT_EQ(s.kernelOrLogCalls, 0) << c.name << " resolves nothing";

        const auto reply = layout(c.name, true);
        // The two status items lead every reply on the wire.
        ASSERT_GE(reply.size(), 2u) << c.name;
        EXPECT_EQ(reply[0], "response_code") << c.name;
        EXPECT_EQ(reply[1], "device_status") << c.name;
        EXPECT_EQ(joined(reply, 2), c.data) << c.name;
        // A write sends what its reply returns after the two status bytes; a read's request is empty.
        EXPECT_EQ(joined(layout(c.name, false), 0), c.request ? c.data : "") << c.name;
    }
    EXPECT_TRUE(host().errorMessages().empty());
}

TEST_F(DeviceCommands, EveryCodeCarriesItsFullTextAndAnEmptyHelp) {
    for (const Row& c : kCommands) {
        // Each command is computed before its codes are read back from the host.
        ASSERT_EQ(host().compute(c.name, DDItemKind_Command), S_OK) << c.name;
        ddtest::expectCodeTexts(host().item<hostlib::DDCommand>(c.name), c.name, kTexts);
    }
}

// --- edges ------------------------------------------------------------------------------------------

TEST_F(DeviceCommands, TheConstant250IsASeparateIntegerItemInEachList) {
    // Command 129 carries the constant in both its request and its reply.
    ASSERT_EQ(host().compute("flow_write_static_data_material", DDItemKind_Command), S_OK);
    const auto request = layout("flow_write_static_data_material", false);
    const auto reply = layout("flow_write_static_data_material", true);
    ASSERT_EQ(request.size(), 8u);
    ASSERT_EQ(reply.size(), 10u);
    // a "!" would mark a reference, a mask, a qualifier or a value of another type
    EXPECT_EQ(request[2], "250");
    // In the reply, the constant sits two places later, behind response_code and device_status.
    EXPECT_EQ(reply[4], "250");
    auto* t = lastTransaction("flow_write_static_data_material");
    ASSERT_NE(t, nullptr);
    // Each list gets its own constant item object, not one shared between them.
    EXPECT_NE(hostlib::hostCast<hostlib::DDDataItemList>(t->request())->items()[2].get(),
              hostlib::hostCast<hostlib::DDDataItemList>(t->reply())->items()[4].get());
}

TEST_F(DeviceCommands, ASecondComputationAppendsATransactionAndReplacesTheCodes) {
    ASSERT_EQ(host().compute("write_ep_trigger", DDItemKind_Command), S_OK);
    auto* command = host().item<hostlib::DDCommand>("write_ep_trigger");
    ASSERT_NE(command, nullptr);
    // Holding the first list keeps it alive, so the host cannot hand its address to the new list.
    const ComPtr<IDDResponseCodeList> first(command->responseCodes());  // held, so no address is reused
    ASSERT_EQ(host().compute("write_ep_trigger", DDItemKind_Command), S_OK);

    const auto& transactions = command->transactionList()->transactions();
    ASSERT_EQ(transactions.size(), 2u);
    // Every computation appends a transaction numbered 0 rather than replacing the earlier one.
    for (const auto& t : transactions) EXPECT_EQ(hostlib::hostCast<hostlib::DDTransaction>(t.get())->number(), 0);
    EXPECT_NE(command->responseCodes(), first.get());
    // Six codes, matching write_ep_trigger's row "0/0 3/3 4/3 5/6 6/6 7/4", show that the new list
    // replaces the first rather than extending it.
    EXPECT_EQ(hostlib::hostCast<hostlib::DDResponseCodeList>(command->responseCodes())->codes().size(), 6u);
}

}  // namespace
