// The universal and common-practice commands 0 to 110: the whole host-call trace of command 0; for
// every command its number, operation, item counts, evaluations and response codes as the host
// receives them; and the evaluated items under the package's own device-variable arrays.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hostlib/commands.h"
#include "tests/support/command_trace.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using hostlib::ItemCore;

using ddtest::operator+;
// deviceVariables and the index variables count as computed, and the array has no elements: every
// evaluation finds no element, and no other item is computed on the way.
class UniversalCommands : public ddtest::PackageFixture {
protected:
    // The base SetUp has to run first, because markComputed reaches the items through host(). A
    // failed lookup stops only that one markComputed call, so the remaining names are still marked
    // and the test body still runs, with the failure recorded.
    void SetUp() override {
        PackageFixture::SetUp();
        // deviceVariables is looked up as an item array and not as a variable, so a name shared
        // across kinds cannot be matched by mistake.
        markComputed("deviceVariables", DDItemKind_ItemArray);
        // These are the four dynamic-variable codes and the four device-variable codes.
        // read_device_variables sends the last four in its request, and the evaluated items of the
        // other commands index deviceVariables with them.
        for (const char* code : {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                                 "quaternary_variable_code", "device_variable_code_1", "device_variable_code_2",
                                 "device_variable_code_3", "device_variable_code_4"})
            markComputed(code, DDItemKind_Variable);
    }

    // Finds the item by name and kind and sets its compute state to Done, so the host treats it as
    // already computed and does not compute it again during a command.
    void markComputed(std::string_view name, DDItemKind kind) {
        ItemCore* item = host().find(name, kind);
        // ASSERT_NE returns only from this helper and not from the test. The streamed name shows
        // which of the nine lookups failed.
        ASSERT_NE(item, nullptr) << name;
        item->setComputeState(ItemCore::ComputeState::Done);
    }
};

// A reply item naming a variable, with its mask.
Lines replyItem(int n, const std::string& variable, int mask = 0) {
    // Data item n and reference n share a number here, which holds for the first ten reply items
    // of command 0. For example, replyItem(4, "hardware_revision", 248) yields DDDataItem#4,
    // DDItemReference#4 and put_Mask(I4:248). A reference item carries Kind 1, while the constant
    // in the command 0 test carries Kind 0.
    const std::string d = "DDDataItem#" + std::to_string(n), r = "DDItemReference#" + std::to_string(n);
    // The order of these eight calls is part of the expectation, because the trace is compared
    // line for line. The item is created, given its kind and a freshly initialised reference,
    // given its mask, and only then added to reply list #2.
    return {"new " + d,
            d + ".put_Kind(I4:1)",
            "new " + r,
            r + ".Init(\"" + variable + "\", I4:0)",
            d + ".putref_Reference(" + r + ")",
            d + ".put_Mask(I4:" + std::to_string(mask) + ")",
            "DDTransaction#1.get_Reply() -> DDDataItemList#2",
            "DDDataItemList#2.Add(" + d + ", I4:1, I4:0)"};
}

// Builds the seven expected calls for response code n. The call sets value, type and the full
// multi-language description, sets an empty help text, and adds the code to the command's response
// code list #1, which the trace creates before the first code.
Lines responseCode(int n, int value, int type, const std::string& text) {
    const std::string c = "DDResponseCode#" + std::to_string(n);
    return {"new " + c,
            c + ".put_Value(I4:" + std::to_string(value) + ")",
            c + ".put_Type(I4:" + std::to_string(type) + ")",
            c + ".put_Description(\"" + text + "\")",
            c + ".put_Help(\"\")",
            "DDCommand#1.get_ResponseCodes() -> DDResponseCodeList#1",
            "DDResponseCodeList#1.Add(" + c + ")"};
}

// Compares the complete ordered list of host calls for command 0, so any extra, missing or
// reordered call fails the test, not just a wrong value.
TEST_F(UniversalCommands, ReadUniqueIdentifierTrace) {
    // The constant 254 gets data item #11 but creates no reference. From this point on, reference
    // numbers lag data item numbers by one.
    const Lines constant254 = {"new DDDataItem#11", "DDDataItem#11.put_Kind(I4:0)", "DDDataItem#11.put_Value(I2:254)",
                               "DDTransaction#1.get_Reply() -> DDDataItemList#2",
                               "DDDataItemList#2.Add(DDDataItem#11, I4:1, I4:0)"};
    // After the constant, data item n carries reference n - 1.
    auto statusItem = [](int n, const std::string& variable) {
        // For example, statusItem(12, "device_status") yields DDDataItem#12 with
        // DDItemReference#11, and statusItem(13, "response_code") yields DDDataItem#13 with
        // DDItemReference#12.
        const std::string d = "DDDataItem#" + std::to_string(n), r = "DDItemReference#" + std::to_string(n - 1);
        return Lines{"new " + d,
                     d + ".put_Kind(I4:1)",
                     "new " + r,
                     r + ".Init(\"" + variable + "\", I4:0)",
                     d + ".putref_Reference(" + r + ")",
                     d + ".put_Mask(I4:0)",
                     "DDTransaction#1.get_Reply() -> DDDataItemList#2",
                     "DDDataItemList#2.Add(" + d + ", I4:1, I4:0)"};
    };
    // The command number and operation are set, then transaction #1 with an empty request list #1
    // and a reply list #2. The reply items follow from device_id to response_code, which is the
    // reverse of the wire order that the layout test below reads: response_code, device_status,
    // 254, manufacturer_id … device_id. Only after that are the transaction and the response codes
    // attached.
    const Lines expected =
        Lines{"DDCommand#1.put_Number(I4:0)", "DDCommand#1.put_Operation(I4:0)", "new DDTransaction#1",
              "DDTransaction#1.put_Number(I4:0)", "new DDDataItemList#1",
              "DDTransaction#1.putref_Request(DDDataItemList#1)", "new DDDataItemList#2",
              "DDTransaction#1.putref_Reply(DDDataItemList#2)"} +
        replyItem(1, "device_id") + replyItem(2, "device_flags") + replyItem(3, "physical_signaling_code", 7) +
        replyItem(4, "hardware_revision", 248) + replyItem(5, "software_revision") +
        replyItem(6, "transmitter_revision") + replyItem(7, "universal_revision") + replyItem(8, "request_preambles") +
        replyItem(9, "device_type") + replyItem(10, "manufacturer_id") + constant254 +
        statusItem(12, "device_status") + statusItem(13, "response_code") +
        Lines{"DDCommand#1.get_Transactions() -> DDTransactionList#1", "DDTransactionList#1.Add(DDTransaction#1)",
              "new DDResponseCodeList#1", "DDCommand#1.putref_ResponseCodes(DDResponseCodeList#1)"} +
        responseCode(1, 0, 0,
                     "No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn") +
        responseCode(2, 6, 6,
                     "Field device specific error|fr|Erreur sp?cifique instrument|de|Feldger?te-spez.Fehler|kt|"
                     "fwi-rudodebaisu era-") +
        responseCode(3, 16, 4, "Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|siyouseigennsareteimasu");
    // Command 0 evaluates no item, so its trace holds only these calls, and no reference can
    // evaluate to Nothing.
    EXPECT_EQ(trace("read_unique_identifier", DDItemKind_Command), expected);
    // With no evaluated item, the error log must stay empty, unlike the commands that index
    // deviceVariables.
    EXPECT_TRUE(host().errorMessages().empty());
}

// Codes read "value Type English", joined by "; ", as the command descriptions list them.
std::string longCodes(const ddtest::SeenCommand& s) {
    // Indexed by the code's type. For example, type 4 reads ModeError, so code 16 prints as "16
    // ModeError Access restricted". The seven names cover types 0 to 6.
    static const char* const kTypes[] = {"Success",    "DataEntryWarning", "MiscWarning", "DataEntryError",
                                         "ModeError", "ProcessError",     "MiscError"};
    std::string out;
    for (const ddtest::SeenCode& c : s.codes) {
        // A negative type, or a type of 7 or more, prints "?" instead of indexing past the array,
        // so an unexpected type shows up in the mismatch rather than crashing.
        const bool known = c.type >= 0 && c.type < static_cast<long>(std::size(kTypes));
        // The separator is added only once something has been written, so a command without codes
        // yields an empty string. One code yields no "; " at all.
        out += (out.empty() ? "" : "; ") + std::to_string(c.value) + " " + (known ? kTypes[c.type] : "?") + " " +
               c.english;
    }
    return out;
}

// These are the operation values the host receives. The command 0 trace shows put_Operation(I4:0),
// which matches Read.
enum : long { Read = 0, Write = 1, Command = 2 };

TEST_F(UniversalCommands, EveryCommandHandsOverItsNumberOperationLayoutAndCodes) {
    // The request and reply are item counts. The reply count includes response_code and
    // device_status. For example, read_unique_identifier has 13 = 2 + 11: the constant 254 and ten
    // variables. evaluations counts the items that look up deviceVariables.
    const struct {
        const char* name;
        long number, operation;
        int request, reply, evaluations;
        const char* codes;
    } commands[] = {
        {"read_unique_identifier", 0, Read, 0, 13, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 16 ModeError Access restricted"},
        {"read_unique_identifier_with_tag", 11, Command, 1, 13, 0, "0 Success No specific error"},
        {"write_polling_address", 6, Write, 1, 3, 0,
         "0 Success No specific error; 2 DataEntryError Invalid poll address selection; 5 DataEntryError Too few "
         "data bytes received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 12 "
         "ModeError Invalid mode selection; 16 ModeError Access restricted"},
        {"read_pv", 1, Read, 0, 4, 2,
         "0 Success No specific error; 6 MiscError Field device specific error; 8 MiscWarning Update fail; 16 "
         "ModeError Access restricted"},
        {"read_pv_current_and_percent_range", 2, Read, 0, 4, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 8 MiscWarning Update fail; 16 "
         "ModeError Access restricted"},
        {"read_dynamic_variables_and_pv_current", 3, Read, 0, 11, 8,
         "0 Success No specific error; 6 MiscError Field device specific error; 8 MiscWarning Update fail; 16 "
         "ModeError Access restricted"},
        {"read_device_variables", 33, Read, 4, 14, 8,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 8 MiscWarning Update fail; 16 ModeError Access "
         "restricted"},
        {"read_all_dynamic_variables", 110, Read, 0, 10, 8,
         "0 Success No specific error; 6 MiscError Field device specific error; 7 ModeError In write protect mode; "
         "8 MiscWarning Update fail; 16 ModeError Access restricted"},
        {"read_message", 12, Read, 0, 3, 0,
         "0 Success No specific error; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"write_message", 17, Write, 1, 3, 0,
         "0 Success No specific error; 5 DataEntryError Too few data bytes received; 6 MiscError Field device "
         "specific error; 7 ModeError In write protect mode; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"read_tag_descriptor_date", 13, Read, 0, 5, 0,
         "0 Success No specific error; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"write_tag_descriptor_date", 18, Write, 3, 5, 0,
         "0 Success No specific error; 5 DataEntryError Too few data bytes received; 6 MiscError Field device "
         "specific error; 7 ModeError In write protect mode; 9 DataEntryError Invalid date code detected; 16 "
         "ModeError Access restricted; 32 ModeError Busy"},
        {"read_final_assembly_number", 16, Read, 0, 3, 0,
         "0 Success No specific error; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"write_final_assembly_number", 19, Write, 1, 3, 0,
         "0 Success No specific error; 5 DataEntryError Too few data bytes received; 6 MiscError Field device "
         "specific error; 7 ModeError In write protect mode; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"read_pv_sensor_info", 14, Read, 0, 7, 5,
         "0 Success No specific error; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"read_pv_output_info", 15, Read, 0, 10, 2,
         "0 Success No specific error; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"write_pv_range_values", 35, Write, 3, 5, 2,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 9 DataEntryError "
         "Lower range value too high; 10 DataEntryError Lower range value too low; 11 DataEntryError Upper range "
         "value too high; 12 DataEntryError Upper range value too low; 13 DataEntryError Lower range value and "
         "upper range value out of limits; 14 DataEntryWarning Span too small; 16 ModeError Access restricted; 32 "
         "ModeError Busy"},
        {"reset_configuration_change_flag", 38, Command, 0, 2, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 7 ModeError In write protect "
         "mode; 16 ModeError Access restricted"},
        {"eeprom_control", 39, Command, 1, 3, 0,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 16 ModeError "
         "Access restricted; 32 ModeError Busy"},
        {"enter_exit_fixed_pv_current_mode", 40, Command, 1, 3, 0,
         "0 Success No specific error; 3 DataEntryError Value was too high; 4 DataEntryError Value was too low; 5 "
         "DataEntryError Too few data bytes received; 6 MiscError Field device specific error; 7 ModeError In "
         "write protect mode; 11 ModeError In multidrop mode; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"perform_self_test", 41, Command, 0, 2, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 16 ModeError Access restricted; "
         "32 ModeError Busy"},
        {"perform_device_reset", 42, Command, 0, 2, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 16 ModeError Access restricted; "
         "32 ModeError Busy"},
        {"set_pv_zero", 43, Command, 0, 2, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 7 ModeError In write protect "
         "mode; 9 ProcessError Applied process too high; 10 ProcessError Applied process too low; 16 ModeError "
         "Access restricted; 32 ModeError Busy"},
        {"trim_pv_current_dac_zero", 45, Command, 1, 3, 0,
         "0 Success No specific error; 3 DataEntryError Value was too high; 4 DataEntryError Value was too low; 5 "
         "DataEntryError Too few data bytes received; 6 MiscError Field device specific error; 7 ModeError In "
         "write protect mode; 9 ModeError Not in fixed current mode; 11 ModeError In multidrop mode; 16 "
         "ModeError Access restricted; 32 ModeError Busy"},
        {"trim_pv_current_dac_gain", 46, Command, 1, 3, 0,
         "0 Success No specific error; 3 DataEntryError Value was too high; 4 DataEntryError Value was too low; 5 "
         "DataEntryError Too few data bytes received; 6 MiscError Field device specific error; 7 ModeError In "
         "write protect mode; 9 ModeError Not in fixed current mode; 11 ModeError In multidrop mode; 16 "
         "ModeError Access restricted; 32 ModeError Busy"},
        {"write_pv_damping_value", 34, Write, 1, 3, 2,
         "0 Success No specific error; 3 DataEntryError Value was too high; 4 DataEntryError Value was too low; 5 "
         "DataEntryError Too few data bytes received; 6 MiscError Field device specific error; 7 ModeError In "
         "write protect mode; 8 DataEntryWarning Set to nearest possible value; 16 ModeError Access restricted; "
         "32 ModeError Busy"},
        {"write_pv_units", 44, Write, 1, 3, 2,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 16 ModeError "
         "Access restricted; 32 ModeError Busy"},
        {"write_pv_sensor_serial_number", 49, Write, 1, 3, 2,
         "0 Success No specific error; 5 DataEntryError Too few data bytes received; 6 MiscError Field device "
         "specific error; 7 ModeError In write protect mode; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"read_additional_device_status", 48, Read, 0, 8, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 8 MiscWarning Update In "
         "progress; 16 ModeError Access restricted"},
        {"read_device_variable_assignments", 50, Read, 0, 6, 0,
         "0 Success No specific error; 6 MiscError Field device specific error; 16 ModeError Access restricted"},
        {"write_device_variable_assignments", 51, Write, 4, 6, 0,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 16 ModeError "
         "Access restricted; 32 ModeError Busy"},
        {"write_number_of_response_preambles", 59, Write, 1, 3, 0,
         "0 Success No specific error; 3 DataEntryError Value was too high; 4 DataEntryError Value was too low; 5 "
         "DataEntryError Too few data bytes received; 6 MiscError Field device specific error; 7 ModeError In "
         "write protect mode; 16 ModeError Access restricted; 32 ModeError Busy"},
        {"write_burst_command_number", 108, Write, 1, 3, 0,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 16 ModeError "
         "Access restricted"},
        {"burst_mode_control", 109, Write, 1, 3, 0,
         "0 Success No specific error; 2 DataEntryError Invalid selection; 5 DataEntryError Too few data bytes "
         "received; 6 MiscError Field device specific error; 7 ModeError In write protect mode; 16 ModeError "
         "Access restricted"},
    };
    // The 34 rows here match the 34 rows of the layout test and the 34 names of the code-text
    // test, so a dropped or duplicated row fails at once.
    ASSERT_EQ(std::size(commands), 34u);

    for (const auto& c : commands) {
        // The log is cleared per command, so the message count below belongs only to the command
        // just traced.
        host().errorLog()->clear();
        // seen reduces the raw trace to number, operation, item counts, evaluations, codes and the
        // count of kernel or log calls.
        const ddtest::SeenCommand s = ddtest::seen(trace(c.name, DDItemKind_Command));
        // Each expectation streams the command name, because the table runs 34 commands through
        // one test.
        EXPECT_EQ(s.number, c.number) << c.name;
        EXPECT_EQ(s.operation, c.operation) << c.name;
        EXPECT_EQ(s.request, c.request) << c.name;
        EXPECT_EQ(s.reply, c.reply) << c.name;
        EXPECT_EQ(s.evaluations, c.evaluations) << c.name;
        // The codes are compared in the order the host received them, so two right codes in
        // swapped order fail as well.
        EXPECT_EQ(longCodes(s), c.codes) << c.name;
        // No element anywhere: two messages per evaluated item; a command without one calls neither the
        // kernel nor the component model.
        EXPECT_EQ(host().errorMessages().size(), static_cast<std::size_t>(2 * c.evaluations)) << c.name;
        // The equality holds in both directions. A command with evaluated items must call the
        // kernel or log, and one without must not.
        EXPECT_EQ(s.kernelOrLogCalls == 0, c.evaluations == 0) << c.name;

        // The reply, as the host holds it, begins with response_code and device_status.
        auto* command = host().item<hostlib::DDCommand>(c.name);
        // An ASSERT inside the loop ends the whole test, so the commands after a failing one are
        // not checked in that run.
        ASSERT_NE(command, nullptr) << c.name;
        // The head check reads the single transaction. More than one would make front() ambiguous.
        ASSERT_EQ(command->transactionList()->transactions().size(), 1u) << c.name;
        auto* transaction =
            hostlib::hostCast<hostlib::DDTransaction>(command->transactionList()->transactions().front().get());
        // The reply is read from the host's own objects rather than the trace. This confirms that
        // the built list, not just the call sequence, starts with the status items.
        const auto& reply = hostlib::hostCast<hostlib::DDDataItemList>(transaction->reply())->items();
        // At least two items are needed before reply[0] and reply[1] are indexed below.
        ASSERT_GE(reply.size(), 2u) << c.name;
        std::vector<std::string> head;
        for (std::size_t i = 0; i < 2; ++i) {
            // An item without a reference, such as the constant 254, gives a null pointer here and
            // is recorded as "Nothing".
            auto* reference = hostlib::hostCast<hostlib::DDItemReference>(
                hostlib::hostCast<hostlib::DDDataItem>(reply[i].get())->reference());
            head.push_back(reference ? toUtf8(reference->name()) : "Nothing");
        }
        // response_code has to come first and device_status second, even though the command 0
        // trace builds them last.
        EXPECT_EQ(head, (std::vector<std::string>{"response_code", "device_status"})) << c.name;
    }
}

// A list of the last transaction as the host holds it, in wire order: variable names ("Nothing" for
// an item without reference), "/mask" on a nonzero mask, "+info" and "+index" on the qualifiers, the
// value of a constant; "!" marks an item whose calls are not those of its kind.
std::string layout(hostlib::DDDataItemList* list) {
    std::string out;
    for (const auto& i : list->items()) {
        auto* item = hostlib::hostCast<hostlib::DDDataItem>(i.get());
        std::string s;
        // Constants are printed by value. For example, the command 0 constant prints "254". It
        // would print "254!" if it were not an I2 value or carried a reference, a mask or a
        // qualifier.
        if (item->kind() == DDDataItemKind_Constant) {
            const bool plain = item->value().type() == VT_I2 && !item->referenceSet() && !item->mask() &&
                               !item->infoQualifier() && !item->indexQualifier();
            s = std::to_string(item->value().get()->iVal) + (plain ? "" : "!");
        } else {
            auto* r = hostlib::hostCast<hostlib::DDItemReference>(item->reference());
            // A reference item counts as plain only when it has the reference kind, its reference
            // was set, and its mask was set at all, zero included. Any reference it names must be
            // a variable, and neither qualifier may be false. In the command 0 trace, every
            // reference item calls put_Mask, even with 0.
            const bool plain = item->kind() == DDDataItemKind_Reference && item->referenceSet() && item->mask() &&
                               (!r || r->kind() == DDItemKind_Variable) && item->infoQualifier() != false &&
                               item->indexQualifier() != false;
            // A reference that evaluated to Nothing leaves no reference object, so the item prints
            // "Nothing", as the evaluated items of read_pv do when no element is found.
            s = r ? toUtf8(r->name()) : "Nothing";
            // A zero mask prints nothing, so device_id stays bare. hardware_revision, with mask
            // 248, prints "hardware_revision/248".
            if (item->mask().value_or(0)) s += "/" + std::to_string(*item->mask());
            // The qualifiers are printed only when they are true, which is how the request items
            // of read_device_variables come out as "+info+index".
            if (item->infoQualifier() == true) s += "+info";
            if (item->indexQualifier() == true) s += "+index";
            // The "!" comes after the mask and the qualifiers, so a deviating item still shows
            // everything it carries.
            if (!plain) s += "!";
        }
        // Items are joined by single spaces with no leading space, so an empty list yields an
        // empty string, as the requests of read commands expect.
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

// Item by item, in wire order; with no element to find, every evaluated item is Nothing and sends
// its position twice, in the order the items are built.
TEST_F(UniversalCommands, EveryCommandListsItsItemsInWireOrder) {
    // The reply omits the two status items, which the loop prefixes itself. The messages omit the
    // shared suffix and the duplicate of each pair.
    const struct {
        const char* name;
        const char* request;
        const char* reply;     // after response_code and device_status
        const char* messages;  // positions, each sent twice, joined by "; "
    } commands[] = {
        {"read_unique_identifier", "",
         "254 manufacturer_id device_type request_preambles universal_revision transmitter_revision "
         "software_revision hardware_revision/248 physical_signaling_code/7 device_flags device_id",
         ""},
        {"read_unique_identifier_with_tag", "tag",
         "254 manufacturer_id device_type request_preambles universal_revision transmitter_revision "
         "software_revision hardware_revision/248 physical_signaling_code/7 device_flags device_id",
         ""},
        {"write_polling_address", "polling_address",
         "polling_address",
         ""},
        {"read_pv", "",
         "Nothing Nothing",
         "Univ5_2: 369,106; Univ5_2: 369, 52"},
        {"read_pv_current_and_percent_range", "",
         "loopCurrent percentRange",
         ""},
        {"read_dynamic_variables_and_pv_current", "",
         "loopCurrent Nothing Nothing Nothing Nothing Nothing Nothing Nothing Nothing",
         "Univ5_2: 418,112; Univ5_2: 418, 55; Univ5_2: 417,108; Univ5_2: 417, 53; Univ5_2: 416,110; "
         "Univ5_2: 416, 54; Univ5_2: 415,106; Univ5_2: 415, 52"},
        {"read_device_variables", "device_variable_code_1+info+index device_variable_code_2+info+index "
         "device_variable_code_3+info+index device_variable_code_4+info+index",
         "device_variable_code_1+info+index Nothing Nothing device_variable_code_2+info+index Nothing Nothing "
         "device_variable_code_3+info+index Nothing Nothing device_variable_code_4+info+index Nothing Nothing",
         "Cmn7_4:1882, 53; Cmn7_4:1881, 53; Cmn7_4:1879, 53; Cmn7_4:1878, 53; Cmn7_4:1876, 53; "
         "Cmn7_4:1875, 53; Cmn7_4:1873, 53; Cmn7_4:1872, 53"},
        {"read_all_dynamic_variables", "",
         "Nothing Nothing Nothing Nothing Nothing Nothing Nothing Nothing",
         "Cmn7_4:3149,112; Cmn7_4:3149, 55; Cmn7_4:3148,108; Cmn7_4:3148, 53; Cmn7_4:3147,110; "
         "Cmn7_4:3147, 54; Cmn7_4:3146,106; Cmn7_4:3146, 52"},
        {"read_message", "",
         "message",
         ""},
        {"write_message", "message",
         "message",
         ""},
        {"read_tag_descriptor_date", "",
         "tag descriptor date",
         ""},
        {"write_tag_descriptor_date", "tag descriptor date",
         "tag descriptor date",
         ""},
        {"read_final_assembly_number", "",
         "final_assembly_number",
         ""},
        {"write_final_assembly_number", "final_assembly_number",
         "final_assembly_number",
         ""},
        {"read_pv_sensor_info", "",
         "Nothing Nothing Nothing Nothing Nothing",
         "Univ5_2: 510, 52; Univ5_2: 509, 52; Univ5_2: 508, 52; Univ5_2: 507, 52; Univ5_2: 506, 52"},
        {"read_pv_output_info", "",
         "loop_alarm_code transfer_function Nothing upperRange_value lowerRange_value Nothing write_protect "
         "private_label_distributor",
         "Univ5_2: 536, 52; Univ5_2: 533, 52"},
        {"write_pv_range_values", "Nothing+info upperRange_value lowerRange_value",
         "Nothing+info upperRange_value lowerRange_value",
         "Cmn7_4: 115, 52; Cmn7_4: 120, 52"},
        {"reset_configuration_change_flag", "",
         "",
         ""},
        {"eeprom_control", "eeprom_select",
         "eeprom_select",
         ""},
        {"enter_exit_fixed_pv_current_mode", "loopCurrent",
         "loopCurrent",
         ""},
        {"perform_self_test", "",
         "",
         ""},
        {"perform_device_reset", "",
         "",
         ""},
        {"set_pv_zero", "",
         "",
         ""},
        {"trim_pv_current_dac_zero", "loopCurrent",
         "loopCurrent",
         ""},
        {"trim_pv_current_dac_gain", "loopCurrent",
         "loopCurrent",
         ""},
        {"write_pv_damping_value", "Nothing",
         "Nothing",
         "Cmn7_4:1718, 52; Cmn7_4:1722, 82"},
        {"write_pv_units", "Nothing",
         "Nothing",
         "Cmn7_4:1771, 52; Cmn7_4:1775, 82"},
        {"write_pv_sensor_serial_number", "Nothing",
         "Nothing",
         "Cmn7_4:1825, 52; Cmn7_4:1829, 82"},
        {"read_additional_device_status", "",
         "device_specific_status_0 device_specific_status_1 device_specific_status_2 device_specific_status_3 "
         "device_specific_status_4 device_specific_status_5",
         ""},
        {"read_device_variable_assignments", "",
         "primary_variable_code secondary_variable_code tertiary_variable_code quaternary_variable_code",
         ""},
        {"write_device_variable_assignments", "primary_variable_code secondary_variable_code tertiary_variable_code quaternary_variable_code",
         "primary_variable_code secondary_variable_code tertiary_variable_code quaternary_variable_code",
         ""},
        {"write_number_of_response_preambles", "response_preambles",
         "response_preambles",
         ""},
        {"write_burst_command_number", "burst_command_number",
         "burst_command_number",
         ""},
        {"burst_mode_control", "burst_mode_select",
         "burst_mode_select",
         ""},
    };
    // This is the same 34-command set as the test above. Keeping the count here catches a row lost
    // from this table alone.
    ASSERT_EQ(std::size(commands), 34u);

    for (const auto& c : commands) {
        // The log is cleared so that the messages gathered below come only from this command's
        // computation.
        host().errorLog()->clear();
        // Compute must succeed even when evaluated items find no element. Nothing is reported
        // through the error log and not through the return value.
        ASSERT_EQ(host().compute(c.name, DDItemKind_Command), S_OK) << c.name;
        auto* command = host().item<hostlib::DDCommand>(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        // The transaction list must not be empty before back() is taken, because the layout reads
        // the transaction from the latest computation.
        ASSERT_FALSE(command->transactionList()->transactions().empty()) << c.name;
        auto* t = hostlib::hostCast<hostlib::DDTransaction>(command->transactionList()->transactions().back().get());
        EXPECT_EQ(layout(hostlib::hostCast<hostlib::DDDataItemList>(t->request())), c.request) << c.name;
        // A space joins the status items to the rest only when the rest is not empty. For example,
        // reset_configuration_change_flag has to give exactly "response_code device_status".
        EXPECT_EQ(layout(hostlib::hostCast<hostlib::DDDataItemList>(t->reply())),
                  std::string("response_code device_status") + (*c.reply ? " " : "") + c.reply)
            << c.name;

        std::string messages;
        const auto& sent = host().errorMessages();
        // The loop steps by two because each message arrives as a pair of identical texts. Only
        // the first of each pair enters the list.
        for (std::size_t i = 0; i < sent.size(); i += 2) {
            const std::string suffix = ": reference evaluates to Nothing";
            // A message of any other kind stops the test here, since its text would not strip
            // cleanly below.
            ASSERT_TRUE(sent[i].ends_with(suffix)) << c.name << ": " << sent[i];
            // The bound check makes an odd number of messages fail the expectation instead of
            // reading past the end.
            EXPECT_TRUE(i + 1 < sent.size() && sent[i + 1] == sent[i]) << c.name << ": " << sent[i];
            // Stripping the suffix leaves the position. For example, "Univ5_2: 369,106: reference
            // evaluates to Nothing" becomes "Univ5_2: 369,106".
            messages += (messages.empty() ? "" : "; ") + sent[i].substr(0, sent[i].size() - suffix.size());
        }
        // Commands without evaluated items expect an empty string, which also confirms that no
        // message was sent for them.
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

// The whole text of every code the commands 0 to 110 hand over, keyed by its English segment: each
// English segment has one full text, and each of the 25 texts of these commands is handed over.
TEST_F(UniversalCommands, EveryCodeCarriesTheFullTextOfItsEnglishSegmentAndAnEmptyHelp) {
    // Keyed by the text before the first '|'. A text without '|', such as "Busy", is its own key,
    // because find returns npos and substr then keeps the whole string. The map holds 25 entries.
    const std::map<std::string, std::string> texts = {
        {"No specific error",
         "No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
        {"Invalid poll address selection", "Invalid poll address selection"},
        {"Invalid selection", "Invalid selection|fr|Mauvaise s?lection|de|Ung?ltige Wahl|kt|mukouna senntakudesu"},
        {"Value was too high", "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
        {"Value was too low", "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
        {"Too few data bytes received",
         "Too few data bytes received|fr|Trop peu d'octets re?us|de|Zu wenig Datenbytes empfang|kt|tadasiku "
         "tuusinnsaremasenndesita"},
        {"Field device specific error",
         "Field device specific error|fr|Erreur sp?cifique instrument|de|Feldger?te-spez.Fehler|kt|fwi-rudodebaisu "
         "era-"},
        {"In write protect mode",
         "In write protect mode|fr|En mode protection d'?criture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
        {"Set to nearest possible value",
         "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf n?chstm?gl.Wert gesetzt|kt|tikai "
         "ataini seltutosimasu"},
        {"Update fail", "Update fail|fr|La mise ? jour a ?chou?|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
        {"Update In progress",
         "Update In progress|fr|Mise ? jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"},
        {"Applied process too high",
         "Applied process too high|fr|Entr?e appliqu?e trop haute|de|Anwendungsproze? zu hoch|kt|nyuuryokutiga "
         "takasugimasu"},
        {"Invalid date code detected", "Invalid date code detected"},
        {"Lower range value too high",
         "Lower range value too high|fr|Val basse ?ch trop haute|de|Me?anfang zu hoch|kt|.b.Lower .e.rennzino ataiga "
         "takasugimasu"},
        {"Not in fixed current mode",
         "Not in fixed current mode|fr|Pas en mode courant constant|de|Stromausg.ni.auf Festwert|kt|kotei "
         "dennryuumo-doni naltuteimasenn"},
        {"Applied process too low",
         "Applied process too low|fr|Entr?e appliqu?e trop basse|de|Anwendungsproze? z.tief|kt|nyuuryokutiga "
         "hikusugimasu"},
        {"Lower range value too low",
         "Lower range value too low|fr|Val basse ?ch trop basse|de|Me?anfang zu niedrig|kt|.b.Lower .e.rennzino "
         "ataiga hikusugimasu"},
        {"In multidrop mode",
         "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"},
        {"Upper range value too high",
         "Upper range value too high|fr|Valeur haute ?ch trop haute|de|Me?ende zu hoch|kt|.b.Upper .e.rennzino "
         "ataiga takasugimasu"},
        {"Invalid mode selection", "Invalid mode selection"},
        {"Upper range value too low",
         "Upper range value too low|fr|Valeur haute ?ch trop basse|de|Me?ende zu niedrig|kt|.b.Upper .e.rennzino "
         "ataiga hikusugimasu"},
        {"Lower range value and upper range value out of limits",
         "Lower range value and upper range value out of limits|fr|Valeurs haute et basse ?ch hors limites|de|"
         "Me?anfang und -ende au?erhalb Me?grenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga "
         "rimiltutowo koeteimasu"},
        {"Span too small",
         "Span too small|fr|Etendue de mesure r?gl?e trop petite|de|Me?sp.zu klein|kt|supannwo hirogetekudasai"},
        {"Access restricted", "Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
        {"Busy", "Busy"},
    };
    // These are the same 34 commands as the tables above, listed by name only, because only their
    // codes are checked here.
    const char* const commands[] = {
        "read_unique_identifier", "read_unique_identifier_with_tag", "write_polling_address", "read_pv",
        "read_pv_current_and_percent_range", "read_dynamic_variables_and_pv_current", "read_device_variables",
        "read_all_dynamic_variables", "read_message", "write_message", "read_tag_descriptor_date",
        "write_tag_descriptor_date", "read_final_assembly_number", "write_final_assembly_number",
        "read_pv_sensor_info", "read_pv_output_info", "write_pv_range_values", "reset_configuration_change_flag",
        "eeprom_control", "enter_exit_fixed_pv_current_mode", "perform_self_test", "perform_device_reset",
        "set_pv_zero", "trim_pv_current_dac_zero", "trim_pv_current_dac_gain", "write_pv_damping_value",
        "write_pv_units", "write_pv_sensor_serial_number", "read_additional_device_status",
        "read_device_variable_assignments", "write_device_variable_assignments",
        "write_number_of_response_preambles", "write_burst_command_number", "burst_mode_control"};
    // This set collects each English segment that was seen, so that the final size check can prove
    // every map entry was handed over by some command.
    std::set<std::string> handedOver;
    for (const char* name : commands) {
        // Each command has to be computed before its codes exist on the host item that expectCodes
        // reads.
        ASSERT_EQ(host().compute(name, DDItemKind_Command), S_OK) << name;
        ddtest::expectCodes(host().item<hostlib::DDCommand>(name), name, [&](long value, const std::string& text) {
            // Only the segment before the first '|' selects the expected text. The whole text,
            // including the other languages, is then compared against it.
            const std::string english = text.substr(0, text.find('|'));
            const auto full = texts.find(english);
            // This ASSERT returns only from the lambda. An unknown segment is therefore reported
            // and skipped, and it is never inserted into handedOver.
            ASSERT_NE(full, texts.end()) << name << " code " << value << ": " << text;
            EXPECT_EQ(text, full->second) << name << " code " << value;
            // A segment shared by many commands, such as "No specific error", is counted once.
            handedOver.insert(english);
        });
    }
    // Only known segments are ever inserted. Equal sizes therefore mean that all 25 texts were
    // handed over at least once across the 34 commands.
    EXPECT_EQ(handedOver.size(), texts.size());
}

}  // namespace

namespace {

// With the package's own deviceVariables and collections.
class PackageMapping : public ddtest::PackageFixture {
protected:
    // Reference names of the reply of the command's last computation ("Nothing" for none).
    std::vector<std::string> reply(std::string_view name) {
        // An empty vector is returned when the command is missing or has never been computed, so
        // the caller's comparison fails visibly instead of dereferencing nothing.
        std::vector<std::string> names;
        auto* command = host().item<hostlib::DDCommand>(name);
        if (!command || command->transactionList()->transactions().empty()) return names;
        // The last transaction is the one from the most recent compute, which lets the test below
        // compute the same command twice and read the second result.
        auto* t = hostlib::hostCast<hostlib::DDTransaction>(command->transactionList()->transactions().back().get());
        for (const auto& item : hostlib::hostCast<hostlib::DDDataItemList>(t->reply())->items()) {
            auto* r = hostlib::hostCast<hostlib::DDItemReference>(
                hostlib::hostCast<hostlib::DDDataItem>(item.get())->reference());
            // Every reply item is listed, status items included, so the expected vectors start
            // with response_code and device_status.
            names.push_back(r ? toUtf8(r->name()) : "Nothing");
        }
        return names;
    }
};

TEST_F(PackageMapping, FlowRateResolvesEveryMemberAndOtherElementsOnlyUnitsAndValue) {
    // Unlike UniversalCommands, this fixture marks nothing computed. The package's own
    // deviceVariables then resolves through this index value.
    setValue("primary_variable_code", Variant::i2(0));
    ASSERT_EQ(host().compute("read_pv_sensor_info", DDItemKind_Command), S_OK);
    ASSERT_EQ(host().compute("read_pv_output_info", DDItemKind_Command), S_OK);
    // With index 0, all five evaluated positions of read_pv_sensor_info resolve to flow_ members,
    // where UniversalCommands saw five Nothings.
    EXPECT_EQ(reply("read_pv_sensor_info"),
              (std::vector<std::string>{"response_code", "device_status", "flow_sensor_serial_number", "flow_units",
                                        "flow_upper_sensor_limit", "flow_lower_sensor_limit", "flow_minimum_span"}));
    // With the same index, the two positions that were Nothing in the layout test, units and
    // damping, resolve to flow_units and flow_damping_value. The other items are unchanged.
    EXPECT_EQ(reply("read_pv_output_info"),
              (std::vector<std::string>{"response_code", "device_status", "loop_alarm_code", "transfer_function",
                                        "flow_units", "upperRange_value", "lowerRange_value", "flow_damping_value",
                                        "write_protect", "private_label_distributor"}));
    // Every reference resolved, so no message was logged by either command.
    EXPECT_TRUE(host().errorMessages().empty());

    // The log is not cleared here, so the messages checked at the end come only from this second
    // computation, because the first logged none.
    setValue("primary_variable_code", Variant::i2(7));
    ASSERT_EQ(host().compute("read_pv_sensor_info", DDItemKind_Command), S_OK);
    const auto items = reply("read_pv_sensor_info");
    // The size is checked first, so indexing items[2] to items[6] below stays in range.
    ASSERT_EQ(items.size(), 7u);
    // Position 3 follows response_code, device_status and the serial number, and it is the one
    // position that resolves for this element.
    EXPECT_NE(items[3], "Nothing") << "every element has DIGITAL_UNITS";
    EXPECT_EQ((std::vector<std::string>{items[2], items[4], items[5], items[6]}),
              (std::vector<std::string>(4, "Nothing")));
    // The four positions match those in the layout test minus 507, the resolved units item. Here
    // each message appears once, whereas UniversalCommands received every one twice.
    EXPECT_EQ(host().errorMessages(), (std::vector<std::string>{"Univ5_2: 510, 52: reference evaluates to Nothing",
                                                                "Univ5_2: 509, 52: reference evaluates to Nothing",
                                                                "Univ5_2: 508, 52: reference evaluates to Nothing",
                                                                "Univ5_2: 506, 52: reference evaluates to Nothing"}));
}

// Each evaluated item follows its own index variable and takes its own member: four index variables
// on four different elements tell them apart.
TEST_F(PackageMapping, EvaluatedItemsFollowTheirOwnIndexVariableAndMember) {
    // The dynamic codes select elements 0 to 3. device_variable_code_1 selects 5, and codes 2 to 4
    // repeat 1 to 3. Commands 33 and 3 should therefore match for those three slots, and the test
    // proves it.
    for (const auto& [code, value] : {std::pair{"primary_variable_code", 0}, {"secondary_variable_code", 1},
                                      {"tertiary_variable_code", 2}, {"quaternary_variable_code", 3},
                                      {"device_variable_code_1", 5}, {"device_variable_code_2", 1},
                                      {"device_variable_code_3", 2}, {"device_variable_code_4", 3}})
        setValue(code, Variant::i2(static_cast<SHORT>(value)));
    // The reply omits response_code and device_status, which the loop prefixes with a trailing
    // space, so every row here has a non-empty reply.
    const struct {
        const char* name;
        const char* request;
        const char* reply;  // after response_code and device_status
    } commands[] = {
        {"read_pv", "", "flow_units flow_value"},
        {"read_dynamic_variables_and_pv_current", "",
         "loopCurrent flow_units flow_value pulse_output_units pulse_output_value gross_total_units "
         "gross_total_value gross_total_units net_total_value"},
        {"read_device_variables",
         "device_variable_code_1+info+index device_variable_code_2+info+index device_variable_code_3+info+index "
         "device_variable_code_4+info+index",
         "device_variable_code_1+info+index temperature_units temperature_value device_variable_code_2+info+index "
         "pulse_output_units pulse_output_value device_variable_code_3+info+index gross_total_units "
         "gross_total_value device_variable_code_4+info+index gross_total_units net_total_value"},
        {"read_all_dynamic_variables", "",
         "flow_units flow_value pulse_output_units pulse_output_value gross_total_units gross_total_value "
         "gross_total_units net_total_value"},
        {"write_pv_damping_value", "flow_damping_value", "flow_damping_value"},
        {"write_pv_range_values", "flow_units+info upperRange_value lowerRange_value",
         "flow_units+info upperRange_value lowerRange_value"},
        {"write_pv_units", "flow_units", "flow_units"},
        {"write_pv_sensor_serial_number", "flow_sensor_serial_number", "flow_sensor_serial_number"},
    };
    // The log is not cleared per command. The single check at the end therefore covers all eight
    // computations together.
    for (const auto& c : commands) {
        ASSERT_EQ(host().compute(c.name, DDItemKind_Command), S_OK) << c.name;
        auto* command = host().item<hostlib::DDCommand>(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        // Reads the transaction from this compute, because compute appends and the most recent
        // transaction is the last one.
        auto* t = hostlib::hostCast<hostlib::DDTransaction>(command->transactionList()->transactions().back().get());
        EXPECT_EQ(layout(hostlib::hostCast<hostlib::DDDataItemList>(t->request())), c.request) << c.name;
        // For example, device_variable_code_2 = 1 yields pulse_output_units and
        // pulse_output_value, like secondary_variable_code = 1 in read_all_dynamic_variables.
        // Elements 2 and 3 share gross_total_units but differ in their value member.
        EXPECT_EQ(layout(hostlib::hostCast<hostlib::DDDataItemList>(t->reply())),
                  std::string("response_code device_status ") + c.reply)
            << c.name;
    }
    // Every evaluated item of the eight commands found its element, so the combined log must be
    // empty.
    EXPECT_TRUE(host().errorMessages().empty());
}

}  // namespace
