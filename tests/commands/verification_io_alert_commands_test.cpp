// The device commands 192 to 237 (meter verification, pulse output, display, discrete I/O, limit
// alerts, diagnostic alerts, continuous verification, electrode coating): the whole host-call trace
// of one command per group; for every command its number, operation, layout and response codes as the
// host receives them, with the full texts; and the edges: the codes some writes alone declare, a
// second computation, a failing reply Add and names that differ only in case.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/package.h"
#include "hostlib/commands.h"
#include "tests/support/command_trace.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using ddtest::seen;

using ddtest::operator+;
// The full text of each code value; within commands 192 to 237 a value always carries the same one.
const std::map<long, std::string> kTexts = {
    {0, "No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
    {2, "Invalid selection|fr|Mauvaise s?lection|de|Ung?ltige Wahl|kt|mukouna senntakudesu"},
    {3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {4, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {5, "Too few data bytes received|fr|Trop peu d'octets re?us|de|Zu wenig Datenbytes empfang|kt|tadasiku "
        "tuusinnsaremasenndesita"},
    {6, "|en|Transmitter specific error"},
    {7, "In write protect mode|fr|En mode protection d'?criture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {16, "Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
    {17, "|en|Feature not available"},
    {31, "|en|Feature not available"},
    {65, "|en|Electrode Coating Level 1 > Electrode Coating Level 2"},
    {112, "|en|Electrode Coating Level above Empty Pipe Trigger Level"},
};

// Operation values as the host passes them to put_Operation; the Expected constructor and every
// Row's operation compare against these integers. Command 201 is the only row of type Command.
enum : int { Read = 0, Write = 1, Command = 2 };
// Response-code types as passed to put_Type. In a Row's codes string, "65/3" means value 65 with
// type DataEntryError, and "112/1" means value 112 with type DataEntryWarning, the only warning in
// the table.
enum : int { Success = 0, DataEntryWarning = 1, DataEntryError = 3, ModeError = 4, MiscError = 6 };

// The expected calls of one computation: data items and references numbered as they first appear,
// the request list DDDataItemList#1 and the reply list DDDataItemList#2.
class Expected {
public:
    // Starts every expected trace the same way: number, operation, transaction #1 with number 0,
    // and request list #1 attached before any item. An empty request list is therefore expected
    // even when request() is never called. For example, Expected(237, Write) begins with
    // put_Number(I4:237) and put_Operation(I4:1).
    Expected(int number, int operation)
        : lines_{"DDCommand#1.put_Number(I4:" + std::to_string(number) + ")",
                 "DDCommand#1.put_Operation(I4:" + std::to_string(operation) + ")",
                 "new DDTransaction#1",
                 "DDTransaction#1.put_Number(I4:0)",
                 "new DDDataItemList#1",
                 "DDTransaction#1.putref_Request(DDDataItemList#1)"} {}

    // Variables in the order of their adds: last wire position first.
    Expected& request(std::initializer_list<const char*> adds) { return items("Request", 1, adds); }
    // Creates and attaches reply list #2 before its items. Item and reference numbers continue
    // from the request: for write_electrode_coat_params the request adds DDDataItem#1 and #2, so
    // the reply starts at DDDataItem#3.
    Expected& reply(std::initializer_list<const char*> adds) {
        lines_ = lines_ + Lines{"new DDDataItemList#2", "DDTransaction#1.putref_Reply(DDDataItemList#2)"};
        return items("Reply", 2, adds);
    }
    // Closes the trace. The transaction joins the command's list only after both data lists are
    // built, then a fresh response-code list is attached and each code is appended in the order
    // given. It returns Lines rather than Expected, so it must end the chain. kTexts.at throws
    // std::out_of_range for a value that has no text.
    Lines codes(std::initializer_list<std::pair<int, int>> codes) {
        lines_ = lines_ + Lines{"DDCommand#1.get_Transactions() -> DDTransactionList#1",
                                "DDTransactionList#1.Add(DDTransaction#1)", "new DDResponseCodeList#1",
                                "DDCommand#1.putref_ResponseCodes(DDResponseCodeList#1)"};
        // Numbers the response-code objects from one, separately from the data items and
        // references.
        int n = 0;
        for (auto [value, type] : codes) {
            // For the second pair in {{0, Success}, {2, DataEntryError}}, c is "DDResponseCode#2",
            // with put_Value(I4:2) and put_Type(I4:3).
            const std::string c = "DDResponseCode#" + std::to_string(++n);
            lines_ = lines_ + Lines{"new " + c,
                                    c + ".put_Value(I4:" + std::to_string(value) + ")",
                                    c + ".put_Type(I4:" + std::to_string(type) + ")",
                                    c + ".put_Description(\"" + kTexts.at(value) + "\")",
                                    c + ".put_Help(\"\")",
                                    "DDCommand#1.get_ResponseCodes() -> DDResponseCodeList#1",
                                    "DDResponseCodeList#1.Add(" + c + ")"};
        }
        // The accumulated lines hold the whole computation, including the request and reply lines
        // added earlier in the chain.
        return lines_;
    }

private:
    // Appends eight calls per variable: the item with kind 1 and mask 0, a reference initialised
    // with the variable name and 0, then a fresh fetch of the list through get_Request or
    // get_Reply before each Add. The list is re-fetched for every item, not once per list.
    Expected& items(const std::string& getter, int list, std::initializer_list<const char*> adds) {
        // list 1 is the request list and list 2 the reply list, matching the constructor and
        // reply().
        const std::string l = "DDDataItemList#" + std::to_string(list);
        for (const char* variable : adds) {
            // The counters are members, not locals, so numbering runs on across the request and
            // reply calls of one Expected.
            const std::string d = "DDDataItem#" + std::to_string(++items_);
            const std::string r = "DDItemReference#" + std::to_string(++references_);
            lines_ = lines_ + Lines{"new " + d,
                                    d + ".put_Kind(I4:1)",
                                    "new " + r,
                                    r + ".Init(\"" + variable + "\", I4:0)",
                                    d + ".putref_Reference(" + r + ")",
                                    d + ".put_Mask(I4:0)",
                                    "DDTransaction#1.get_" + getter + "() -> " + l,
                                    l + ".Add(" + d + ", I4:1, I4:0)"};
        }
        // Returning *this lets request, reply and codes chain on one temporary.
        return *this;
    }

    // Every expected host call so far, in call order.
    Lines lines_;
    // Last DDDataItem and DDItemReference numbers used; both always advance together, one of each
    // per variable.
    int items_ = 0, references_ = 0;
};

// Each test computes commands through the package fixture's host and inspects the resulting host
// objects or the recorded call trace.
class VerificationIoAlertCommands : public ddtest::PackageFixture {
protected:
    // The recorded host calls of one computation of the named command.
    Lines traceOf(std::string_view name) { return trace(name, DDItemKind_Command); }

    // Returns null when the host holds no command of that name; callers check before use.
    hostlib::DDCommand* command(std::string_view name) { return host().item<hostlib::DDCommand>(name); }

    // The most recently appended transaction, or null when the command is missing or has none yet.
    // A second computation appends rather than replaces, so back() is the newest.
    hostlib::DDTransaction* lastTransaction(std::string_view name) {
        auto* c = command(name);
        if (!c || c->transactionList()->transactions().empty()) return nullptr;
        return hostlib::hostCast<hostlib::DDTransaction>(c->transactionList()->transactions().back().get());
    }

    // A list of the last transaction as the host holds it, in wire order, as variable names joined by
    // blanks; "!" marks an item that is not a plain reference item (kind 1, mask 0, a Variable
    // reference, no qualifier).
    std::string layout(std::string_view name, bool reply) {
        // "no transaction" and "no list" are distinct from any real layout, so a missing object
        // fails the comparison with a readable value.
        auto* t = lastTransaction(name);
        if (!t) return "no transaction";
        // The reply flag chooses which of the transaction's two lists is read.
        auto* list = hostlib::hostCast<hostlib::DDDataItemList>(reply ? t->reply() : t->request());
        if (!list) return "no list";
        std::string out;
        for (const auto& i : list->items()) {
            auto* item = hostlib::hostCast<hostlib::DDDataItem>(i.get());
            auto* r = hostlib::hostCast<hostlib::DDItemReference>(item->reference());
            // An item counts as plain only if every condition holds. For example, a device_status
            // item with a nonzero mask would print as "device_status!".
            const bool plain = item->kind() == DDDataItemKind_Reference && item->mask() == 0 && r &&
                               r->kind() == DDItemKind_Variable && !item->infoQualifier().has_value() &&
                               !item->indexQualifier().has_value();
            // Names are joined by single blanks with no leading blank. An item without a reference
            // prints "Nothing!", because plain also requires a reference.
            out += (out.empty() ? "" : " ") + (r ? toUtf8(r->name()) : std::string("Nothing")) + (plain ? "" : "!");
        }
        return out;
    }
};

// --- one whole trace per group ------------------------------------------------------------------

TEST_F(VerificationIoAlertCommands, StartMeterVerificationTrace) {
    // Adds run from the last wire position back: the request adds meter_verif_test_cond_in then
    // meter_verif_test_scope, whose wire order in the table is scope then cond_in. The reply
    // likewise ends with device_status and response_code, which sit first on the wire.
    EXPECT_EQ(traceOf("start_flowmeter_verif"),
              Expected(192, Write)
                  .request({"meter_verif_test_cond_in", "meter_verif_test_scope"})
                  .reply({"meter_verif_test_cond_in", "meter_verif_test_scope", "device_status", "response_code"})
                  .codes({{0, Success}, {2, DataEntryError}, {5, MiscError}, {6, MiscError}, {16, ModeError}}));
}

// Codes 17 and 31 are both ModeError and share one text in kTexts, so the expected descriptions
// differ only in value.
TEST_F(VerificationIoAlertCommands, DiscreteIoChannel1WriteTrace) {
    EXPECT_EQ(traceOf("write_dig_io_1_options"),
              Expected(207, Write)
                  .request({"dio_output_option_1", "dio_input_option_1", "dio_ctrl_1"})
                  .reply({"dio_output_option_1", "dio_input_option_1", "dio_ctrl_1", "device_status",
                          "response_code"})
                  .codes({{0, Success},
                          {2, DataEntryError},
                          {6, MiscError},
                          {7, ModeError},
                          {17, ModeError},
                          {31, ModeError}}));
}

// The four request adds reverse the wire order flow_lim_1_ctrl, mode, lo, hi. The codes add 3 and
// 4 for values out of range, which the reads do not declare.
TEST_F(VerificationIoAlertCommands, FlowLimit1WriteTrace) {
    EXPECT_EQ(traceOf("write_flow_lim_1"),
              Expected(214, Write)
                  .request({"flow_lim_1_hi", "flow_lim_1_lo", "flow_lim_1_mode", "flow_lim_1_ctrl"})
                  .reply({"flow_lim_1_hi", "flow_lim_1_lo", "flow_lim_1_mode", "flow_lim_1_ctrl", "device_status",
                          "response_code"})
                  .codes({{0, Success},
                          {2, DataEntryError},
                          {3, DataEntryError},
                          {4, DataEntryError},
                          {5, DataEntryError},
                          {6, MiscError},
                          {7, ModeError}}));
}

// The two codes that only this command declares, each with its one tagged English segment.
TEST_F(VerificationIoAlertCommands, ElectrodeCoatingWriteTrace) {
    // Besides the two special codes, this write declares no code 2, unlike most writes with data.
    EXPECT_EQ(traceOf("write_electrode_coat_params"),
              Expected(236, Write)
                  .request({"elect_coat_level_2", "elect_coat_level_1"})
                  .reply({"elect_coat_level_2", "elect_coat_level_1", "device_status", "response_code"})
                  .codes({{0, Success},
                          {3, DataEntryError},
                          {4, DataEntryError},
                          {5, DataEntryError},
                          {6, MiscError},
                          {7, ModeError},
                          {65, DataEntryError},
                          {112, DataEntryWarning}}));
}

// A write without data installs an empty request list before the reply and sends nothing.
TEST_F(VerificationIoAlertCommands, ClearCoatingMaximumTrace) {
    // Without request(), the constructor's empty list #1 stays in the trace, and the reply items
    // take DDDataItem#1 and #2.
    EXPECT_EQ(traceOf("clear_electrode_coat_max_value"),
              Expected(237, Write)
                  .reply({"device_status", "response_code"})
                  .codes({{0, Success}, {5, DataEntryError}, {6, MiscError}, {7, ModeError}}));
}

// --- every command --------------------------------------------------------------------------------


struct Row {
    // Command name as looked up in the host.
    const char* name;
    // Command number and operation value as the host receives them.
    long number, operation;
    // Item counts of the request and reply lists. A write with data has request equal to reply
    // minus 2, and every other row has request 0.
    int request, reply;
    // Empty for commands whose reply holds only the two status items.
    const char* data;  // the reply after response_code and device_status, in wire order
    // Blank-separated "value/type" pairs in declared order, compared with SeenCommand::shortCodes.
    const char* codes;
};

// 39 rows grouped by function rather than by number, so numbers such as 195 to 198 appear after
// 212.
const Row kCommands[] = {
    // meter verification and signature
    {"start_flowmeter_verif", 192, Write, 2, 4, "meter_verif_test_scope meter_verif_test_cond_in",
     "0/0 2/3 5/6 6/6 16/4"},
    {"read_verif_test_results", 193, Read, 0, 10,
     "meter_verif_test_cond_out meter_verif_criteria meter_verif_result coil_resist_result coil_induct_result "
     "elect_resist_result int_sim_result ao_fb_result",
     "0/0 6/6"},
    {"read_analog_fb_test_values", 194, Read, 0, 8,
     "ao_fb_units ao_fb_tst_value_0 ao_fb_tst_value_1 ao_fb_tst_value_2 ao_fb_tst_value_3 ao_fb_tst_value_4",
     "0/0 6/6"},
    {"read_fingerprint_values", 199, Read, 0, 5,
     "coil_resist_fingerprint coil_induct_fingerprint elect_resist_fingerprint", "0/0 6/6"},
    {"recall_fingerprint_values", 201, Command, 0, 2, "", "0/0 6/6 7/4"},
    {"refingerprint_flowtube", 203, Write, 1, 3, "fingerprint_select", "0/0 2/3 5/3 6/6 7/4 16/4"},
    {"read_verif_criteria", 204, Read, 0, 5, "meter_verif_no_flow_lim meter_verif_flowing_lim meter_verif_ep_lim",
     "0/0 6/6"},
    {"write_verif_criteria", 205, Write, 3, 5, "meter_verif_no_flow_lim meter_verif_flowing_lim meter_verif_ep_lim",
     "0/0 3/3 4/3 5/3 6/6 7/4 17/4"},
    {"read_verification_test_data", 210, Read, 0, 7,
     "int_sim_value_units int_sim_value int_sim_ref_value int_flow_sim_dev_units int_flow_sim_dev_value",
     "0/0 6/6"},
    {"start_analog_fdback_test", 211, Write, 0, 2, "", "0/0 6/6 16/4"},
    {"read_verification_test_tube_data", 212, Read, 0, 10,
     "coil_induct_units coil_induct_value coil_induct_deviation_units coil_induct_deviation coil_resist_units "
     "coil_resist_value elect_resist_units elect_resist_value",
     "0/0 6/6"},
    // pulse output, display, discrete I/O
    {"read_po_mode", 195, Read, 0, 3, "po_mode", "0/0 6/6"},
    {"write_po_mode", 196, Write, 1, 3, "po_mode", "0/0 2/3 5/3 6/6 7/4"},
    {"read_loi_parameters", 197, Read, 0, 6, "loi_lang loi_display_lock loi_flow_display loi_tot_display",
     "0/0 6/6"},
    {"write_loi_parameters", 198, Write, 4, 6, "loi_lang loi_display_lock loi_flow_display loi_tot_display",
     "0/0 2/3 5/3 6/6 7/4"},
    {"read_dig_io_1_options", 206, Read, 0, 5, "dio_ctrl_1 dio_input_option_1 dio_output_option_1", "0/0 6/6"},
    {"write_dig_io_1_options", 207, Write, 3, 5, "dio_ctrl_1 dio_input_option_1 dio_output_option_1",
     "0/0 2/3 6/6 7/4 17/4 31/4"},
    {"read_dig_io_2_options", 208, Read, 0, 5, "dio_ctrl_2 dio_input_option_2 dio_output_option_2", "0/0 6/6"},
    {"write_dig_io_2_options", 209, Write, 3, 5, "dio_ctrl_2 dio_input_option_2 dio_output_option_2",
     "0/0 2/3 6/6 7/4 17/4 31/4"},
    // limit alerts
    {"read_flow_lim_1", 213, Read, 0, 6, "flow_lim_1_ctrl flow_lim_1_mode flow_lim_1_lo flow_lim_1_hi", "0/0 6/6"},
    {"write_flow_lim_1", 214, Write, 4, 6, "flow_lim_1_ctrl flow_lim_1_mode flow_lim_1_lo flow_lim_1_hi",
     "0/0 2/3 3/3 4/3 5/3 6/6 7/4"},
    {"read_flow_lim_2", 215, Read, 0, 6, "flow_lim_2_ctrl flow_lim_2_mode flow_lim_2_lo flow_lim_2_hi", "0/0 6/6"},
    {"write_flow_lim_2", 216, Write, 4, 6, "flow_lim_2_ctrl flow_lim_2_mode flow_lim_2_lo flow_lim_2_hi",
     "0/0 2/3 3/3 4/3 5/3 6/6 7/4"},
    {"read_tot_lim_1", 217, Read, 0, 6, "tot_lim_1_ctrl tot_lim_1_mode tot_lim_1_lo tot_lim_1_hi", "0/0 6/6"},
    {"write_tot_lim_1", 218, Write, 4, 6, "tot_lim_1_ctrl tot_lim_1_mode tot_lim_1_lo tot_lim_1_hi",
     "0/0 2/3 3/3 4/3 5/3 6/6 7/4"},
    {"read_limit_hysteresis", 219, Read, 0, 4, "flow_lim_hysteresis tot_lim_hysteresis", "0/0 6/6"},
    {"write_limit_hysteresis", 220, Write, 2, 4, "flow_lim_hysteresis tot_lim_hysteresis",
     "0/0 3/3 4/3 5/3 6/6 7/4"},
    // diagnostic alerts, continuous verification, electrode coating
    {"read_diag_alerts", 221, Read, 0, 4, "diag_status_alert diag_analog_alert", "0/0 6/6"},
    {"write_diag_status_alert", 222, Write, 2, 4, "diag_status_alert diag_analog_alert", "0/0 2/3 5/3 6/6 7/4"},
    {"read_verif_cont_mode_enable", 223, Read, 0, 4, "meter_verif_cont_enable meter_verif_limit_cont", "0/0 6/6"},
    {"write_verif_cont_mode_enable", 224, Write, 2, 4, "meter_verif_cont_enable meter_verif_limit_cont",
     "0/0 2/3 5/3 6/6 7/4"},
    {"read_cont_coil_resist", 225, Read, 0, 5, "coil_resist_value_cont coil_resist_low_lim coil_resist_high_lim",
     "0/0 6/6"},
    {"read_cont_coil_induct", 226, Read, 0, 6,
     "coil_induct_value_cont coil_induct_low_lim coil_induct_high_lim coil_induct_dev_cont", "0/0 6/6"},
    {"read_cont_electrode_resist", 227, Read, 0, 5,
     "elect_resist_value_cont elect_resist_low_lim elect_resist_high_lim", "0/0 6/6"},
    {"read_cont_int_flow_sim", 228, Read, 0, 6,
     "int_sim_value_cont int_sim_low_lim int_sim_high_lim int_sim_deviation_cont", "0/0 6/6"},
    {"read_cont_ao_feedback", 229, Read, 0, 7,
     "ao_fb_cont_expected ao_fb_cont_actual ao_fb_cont_deviation ao_fb_cont_dev_low_lim ao_fb_cont_dev_high_lim",
     "0/0 6/6"},
    {"read_electrode_coat_params", 235, Read, 0, 7,
     "elect_coat_level_1 elect_coat_level_2 elect_coat_val elect_coat_max_val elect_coat_units", "0/0 6/6"},
    {"write_electrode_coat_params", 236, Write, 2, 4, "elect_coat_level_1 elect_coat_level_2",
     "0/0 3/3 4/3 5/3 6/6 7/4 65/3 112/1"},
    {"clear_electrode_coat_max_value", 237, Write, 0, 2, "", "0/0 5/3 6/6 7/4"},
};

// A write with data sends what its reply returns after the two status items; every other request is
// an empty list.
TEST_F(VerificationIoAlertCommands, EveryCommandHandsOverItsNumberOperationLayoutAndCodes) {
    // Pins the row count, so a dropped or duplicated row fails here rather than silently shrinking
    // the loop.
    ASSERT_EQ(std::size(kCommands), 39u);
    for (const Row& c : kCommands) {
        // Each traceOf call computes the command once more, so later checks read the transaction
        // of that latest computation.
        const ddtest::SeenCommand s = seen(traceOf(c.name));
        EXPECT_EQ(s.number, c.number) << c.name;
        EXPECT_EQ(s.operation, c.operation) << c.name;
        EXPECT_EQ(s.request, c.request) << c.name;
        EXPECT_EQ(s.reply, c.reply) << c.name;
        EXPECT_EQ(s.shortCodes(), c.codes) << c.name;
        // A trace that calls the kernel or the log would mean the command resolved something at
        // compute time.
        EXPECT_EQ(s.kernelOrLogCalls, 0) << c.name << " resolves nothing";

        const std::string status = "response_code device_status";
        // The reply always opens with response_code then device_status. For 192 the expected
        // layout is "response_code device_status meter_verif_test_scope meter_verif_test_cond_in";
        // for 237 it is just the status pair.
        EXPECT_EQ(layout(c.name, true), *c.data ? status + " " + c.data : status) << c.name;
        // A nonzero request count means the request carries exactly the reply data. Zero expects
        // "", an existing but empty list, which differs from "no list".
        EXPECT_EQ(layout(c.name, false), c.request ? c.data : "") << c.name;

        // ASSERT stops this test at a command without a transaction, before t is dereferenced.
        auto* t = lastTransaction(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->number(), 0) << c.name;
    }
    // Checked once after all 39 computations, so any error from any command fails here.
    EXPECT_TRUE(host().errorMessages().empty());
}

// Computes every command again directly, without a trace, and compares each attached code's
// description and help with kTexts.
TEST_F(VerificationIoAlertCommands, EveryCodeCarriesItsFullTextAndAnEmptyHelp) {
    for (const Row& c : kCommands) {
        // A failing compute stops the test, since the code texts would then belong to no fresh
        // computation.
        ASSERT_EQ(host().compute(c.name, DDItemKind_Command), S_OK) << c.name;
        ddtest::expectCodeTexts(command(c.name), c.name, kTexts);
    }
}

// --- edges ------------------------------------------------------------------------------------------

TEST_F(VerificationIoAlertCommands, ASecondComputationAppendsATransactionAndReplacesTheCodes) {
    // The first computation creates the command's first transaction and code list.
    ASSERT_EQ(host().compute("write_flow_lim_2", DDItemKind_Command), S_OK);
    auto* c = command("write_flow_lim_2");
    ASSERT_NE(c, nullptr);
    // Holding a reference keeps the first list alive, so the inequality below cannot come from a
    // new list reusing its address.
    ComPtr<IDDResponseCodeList> first(c->responseCodes());
    // The second computation of the same command.
    ASSERT_EQ(host().compute("write_flow_lim_2", DDItemKind_Command), S_OK);

    const auto& transactions = c->transactionList()->transactions();
    // Two transactions mean the second computation appended to the list instead of clearing it.
    ASSERT_EQ(transactions.size(), 2u);
    for (const auto& t : transactions) EXPECT_EQ(hostlib::hostCast<hostlib::DDTransaction>(t.get())->number(), 0);
    EXPECT_NE(c->responseCodes(), first.get());
    // write_flow_lim_2 declares values 0, 2, 3, 4, 5, 6 and 7. Exactly 7 entries shows the new
    // list is not appended to the old one.
    EXPECT_EQ(hostlib::hostCast<hostlib::DDResponseCodeList>(c->responseCodes())->codes().size(), 7u);
}

// A failing Add of a reply item ends the computation with its code: the command keeps its number and
// operation but receives no new transaction and no new response-code list.
TEST_F(VerificationIoAlertCommands, AFailingReplyAddLeavesNoTransactionAndTheOldCodes) {
    // Fault code the instrumented call returns, and that compute is expected to pass back
    // unchanged.
    constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);
    const Lines lines = traceOf("write_loi_parameters");
    std::size_t n = 0;
    while (n < lines.size() && !lines[n].starts_with("DDDataItemList#2.Add(")) ++n;
    // Fails if the trace has no reply Add, which would make the fault injection aim at nothing.
    ASSERT_LT(n, lines.size());

    auto* c = command("write_loi_parameters");
    ASSERT_NE(c, nullptr);
    // State from the traced computation, which must survive the failed one unchanged.
    const std::size_t transactions = c->transactionList()->transactions().size();
    ComPtr<IDDResponseCodeList> codes(c->responseCodes());
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    // resetCalls restarts the call count, so n + 1 aims the fault at that first reply Add when the
    // count starts at one.
    in.failAt(n + 1, kInjected);
    // compute is expected to return the injected code itself.
    EXPECT_EQ(host().compute("write_loi_parameters", DDItemKind_Command), kInjected);
    // Clears the fault so later host calls in this test and fixture succeed.
    in.clearFaults();
    // The number and operation set at the start of the failed computation remain in place.
    EXPECT_EQ(c->number(), 198);
    EXPECT_EQ(c->operation(), Write);
    // The same count shows the failed transaction was never added.
    EXPECT_EQ(c->transactionList()->transactions().size(), transactions);
    // The same list pointer shows no new code list was attached.
    EXPECT_EQ(c->responseCodes(), codes.get());
}

TEST_F(VerificationIoAlertCommands, ANameThatDiffersInCaseReachesNoProcedure) {
    // The data model's entry point is called directly to pass names that differ from the real
    // command name only in case.
    IDDDataModel* dm = host().dataModel();
    ASSERT_NE(dm, nullptr);
    // Looking up the correctly cased name does not compute it, so the command has no number yet.
    IDDCommand* obj = command("read_diag_alerts");
    ASSERT_NE(obj, nullptr);
    auto& in = hostlib::Instruments::get();
    // Each name changes the case of one or more letters of read_diag_alerts.
    for (const char16_t* name : {u"Read_diag_alerts", u"READ_DIAG_ALERTS", u"read_diag_Alerts"}) {
        Bstr n(name);
        BSTR nameArg = n.get();
        IDDCommand* objArg = obj;
        // objArg is an in-out interface pointer; this AddRef balances the Release at the end of
        // each pass.
        objArg->AddRef();
        IDDCommand* result = nullptr;
        in.resetCalls();
        // S_OK is expected even though the name matches no procedure.
        EXPECT_EQ(dm->ComputeCmdAttrs(host().kernel(), host().componentModel(), &nameArg, &objArg, &result), S_OK);
        // Zero instrumented calls means nothing was looked up or set on the command.
        EXPECT_EQ(in.calls(), 0u) << toUtf8(name);
        // Both the result and the in-out pointer come back as the same command object.
        EXPECT_EQ(result, obj) << toUtf8(name);
        EXPECT_EQ(objArg, obj) << toUtf8(name);
        // Releases the reference that the result carries when the call returned one.
        if (result) result->Release();
        objArg->Release();
    }
    // The command still has no number, so none of the miscased names ran its procedure.
    EXPECT_FALSE(command("read_diag_alerts")->number().has_value());
}

}  // namespace
