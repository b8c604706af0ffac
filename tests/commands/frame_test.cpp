// The command procedure seen through a few commands: the exact calls of an evaluated layout under a
// mapping that resolves and one that selects no element, the order in which lists are installed and
// filled, what each kind of data item receives, the reference-error messages at their edges, what a
// second computation adds, and what a failure during an evaluation leaves on the command.
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "hostlib/commands.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::Lines;
using hostlib::ItemCore;

using ddtest::operator+;
// Converts a UTF-8 name to the UTF-16 form that references, BSTRs and catalogue entries take, so
// names can be compared with what the host stores.
std::u16string u16(std::string_view s) { return fromUtf8(s); }

// A device-variable mapping of the tests' own: deviceVariables with the elements
//   0 -> flow_rate     (all seven members, each a variable),
//   1 -> pulse_output  (DIGITAL_UNITS and DIGITAL_VALUE only),
//   3 -> net_total     (DIGITAL_VALUE names the collection gross_total, not a variable),
// and every item an evaluation reaches marked computed, so that a trace holds the command's own calls.
// All index variables start at 0.
class CommandFrame : public ddtest::PackageFixture {
protected:
    // The base setup must run first so that host() exists. Collections are seeded before the
    // array's elements that refer to them. The index variables are set to 0 so that every
    // evaluation selects element 0 (flow_rate) unless a test changes one. The call counter is
    // reset last, so that no seeding call shows up in a trace.
    void SetUp() override {
        PackageFixture::SetUp();
        // Each of the seven targets is a plain variable, so every member read through element 0
        // resolves to a variable and no reference error is reported.
        seedCollection("flow_rate", {{"DIGITAL_UNITS", "flow_units"},
                                     {"DIGITAL_VALUE", "flow_value"},
                                     {"UPPER_SENSOR_LIMIT", "flow_upper_sensor_limit"},
                                     {"LOWER_SENSOR_LIMIT", "flow_lower_sensor_limit"},
                                     {"MINIMUM_SPAN", "flow_minimum_span"},
                                     {"SENSOR_SERIAL_NUMBER", "flow_sensor_serial_number"},
                                     {"DAMPING_VALUE", "flow_damping_value"}});
        seedCollection("pulse_output", {{"DIGITAL_UNITS", "pulse_output_units"},
                                        {"DIGITAL_VALUE", "pulse_output_value"}});
        // gross_total is looked up as a registered collection, so DIGITAL_VALUE gets a collection
        // reference here; an index of 3 therefore reaches a member that is no variable.
        seedCollection("net_total", {{"DIGITAL_UNITS", "gross_total_units"}, {"DIGITAL_VALUE", "gross_total"}});
        // Indices 0, 1 and 3 only: an index of 2 or 99 selects no element, and GetArrayElement
        // answers Nothing.
        seedElements({{0, "flow_rate"}, {1, "pulse_output"}, {3, "net_total"}});
        for (const char* code : kIndexVariables) {
            markComputed(code, DDItemKind_Variable);
            setValue(code, Variant::i2(0));
        }
        hostlib::Instruments::get().resetCalls();
    }

    // Traces one computation of the named command. When result is given, it receives the
    // computation's HRESULT, which callers check for the success and failure cases.
    Lines traceOf(std::string_view command, HRESULT* result = nullptr) {
        return trace(command, DDItemKind_Command, result);
    }
    hostlib::DDCommand* command(std::string_view name) { return host().item<hostlib::DDCommand>(name); }

    // The request or reply list of the command's last transaction.
    const std::vector<ComPtr<IDDDataItem>>& items(std::string_view name, bool reply) {
        // A static empty vector lets the helper return a reference even when there is no command,
        // no transaction yet, or a list of another type.
        static const std::vector<ComPtr<IDDDataItem>> none;
        auto* c = command(name);
        // Takes back() because every computation appends a transaction, and the latest one is the
        // one under test.
        if (!c || c->transactionList()->transactions().empty()) return none;
        auto* t = hostlib::hostCast<hostlib::DDTransaction>(c->transactionList()->transactions().back().get());
        // hostCast yields null for an object of another class, which is why the result is checked
        // before items() is called.
        auto* list = hostlib::hostCast<hostlib::DDDataItemList>(reply ? t->reply() : t->request());
        return list ? list->items() : none;
    }
    // The registration reference of a variable: the very object an evaluation must hand on.
    IDDItemReference* identity(std::string_view variable) {
        // An unregistered name gives nullptr, which can never equal a data item's real reference,
        // so a comparison against it fails instead of crashing.
        ItemCore* item = host().find(variable, DDItemKind_Variable);
        return item ? item->reference() : nullptr;
    }

private:
    static constexpr const char* kIndexVariables[] = {
        "primary_variable_code",  "secondary_variable_code", "tertiary_variable_code", "quaternary_variable_code",
        "device_variable_code_1", "device_variable_code_2",  "device_variable_code_3", "device_variable_code_4"};

    // Builds a fresh reference object from a name and an item kind. Seeded members and elements
    // therefore hold their own objects, not the variables' registration references.
    static ComPtr<IDDItemReference> reference(std::string_view name, LONG kind) {
        auto r = hostlib::makeHostObject<hostlib::DDItemReference>();
        r->set(u16(name), kind);
        return ComPtr<IDDItemReference>(r.get());
    }
    // ASSERT_NE in a void helper returns only from the helper, so a missing item is reported but
    // the caller carries on.
    void markComputed(std::string_view name, DDItemKind kind) {
        ItemCore* item = host().find(name, kind);
        ASSERT_NE(item, nullptr) << name;
        item->setComputeState(ItemCore::ComputeState::Done);
    }
    // Members name -> target; a target that is a registered collection is referred to as one.
    void seedCollection(std::string_view name, const std::vector<std::pair<std::string, std::string>>& members) {
        auto* collection = host().item<hostlib::DDCollection>(name);
        ASSERT_NE(collection, nullptr) << name;
        auto list = hostlib::makeHostObject<hostlib::DDMemberList>();
        for (const auto& [member, target] : members) {
            // For example, net_total's target gross_total is found as a collection, so it gets
            // kind DDItemKind_Collection and is not marked computed.
            const bool isCollection = host().find(target, DDItemKind_Collection) != nullptr;
            auto m = hostlib::makeHostObject<hostlib::DDMember>();
            Bstr memberName(u16(member));
            ASSERT_EQ(m->put_Name(memberName.get()), S_OK);
            const LONG kind = isCollection ? DDItemKind_Collection : DDItemKind_Variable;
            ASSERT_EQ(m->putref_Reference(reference(target, kind).get()), S_OK);
            if (!isCollection) markComputed(target, DDItemKind_Variable);
            // Add takes the address of an interface pointer, so a local raw pointer is passed
            // rather than the ComPtr.
            IDDMember* raw = m.get();
            ASSERT_EQ(list->Add(&raw), S_OK);
        }
        ASSERT_EQ(collection->putref_Members(list.get()), S_OK);
        collection->setComputeState(ItemCore::ComputeState::Done);
    }
    void seedElements(const std::vector<std::pair<SHORT, std::string>>& elements) {
        auto* array = host().item<hostlib::DDItemArray>("deviceVariables");
        ASSERT_NE(array, nullptr);
        auto list = hostlib::makeHostObject<hostlib::DDElementList>();
        for (const auto& [index, collection] : elements) {
            auto e = hostlib::makeHostObject<hostlib::DDElement>();
            ASSERT_EQ(e->put_Index(index), S_OK);
            ASSERT_EQ(e->putref_Reference(reference(collection, DDItemKind_Collection).get()), S_OK);
            IDDElement* raw = e.get();
            // The same DDListPosition_None value is passed for both position arguments, so each
            // element is added with no particular position.
            LONG append = DDListPosition_None;
            ASSERT_EQ(list->Add(&raw, &append, &append), S_OK);
        }
        ASSERT_EQ(array->putref_Elements(list.get()), S_OK);
        // Marking the array done lets the kernel serve the seeded elements without computing
        // deviceVariables during a command's evaluation.
        array->setComputeState(ItemCore::ComputeState::Done);
    }
};

// --- expected calls ----------------------------------------------------------------------------

const std::string kNoSpecificError =
    "No specific error|fr|Pas d'erreur sp?cifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn";
const std::string kFieldDeviceSpecificError =
    "Field device specific error|fr|Erreur sp?cifique instrument|de|Feldger?te-spez.Fehler|kt|fwi-rudodebaisu era-";
const std::string kUpdateFail =
    "Update fail|fr|La mise ? jour a ?chou?|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita";
const std::string kAccessRestricted =
    "Access restricted|fr|Acc?s limit?|de|Zugriff eingeschr|kt|siyouseigennsareteimasu";

// Command 1 up to its reply list.
const Lines kReadPvStart = {
    "DDCommand#1.put_Number(I4:1)",
    "DDCommand#1.put_Operation(I4:0)",
    "new DDTransaction#1",
    "DDTransaction#1.put_Number(I4:0)",
    "new DDDataItemList#1",
    "DDTransaction#1.putref_Request(DDDataItemList#1)",
    "new DDDataItemList#2",
    "DDTransaction#1.putref_Reply(DDDataItemList#2)",
};

// An item of the reply naming a variable.
Lines namedReplyItem(int item, int reference, const std::string& variable) {
    // The eight calls with which a reply item naming a fixed variable is built. The item gets kind
    // 1, a reference created and initialised with the variable's name and kind 0, and mask 0; then
    // the reply list is fetched and the item added.
    const std::string d = "DDDataItem#" + std::to_string(item), r = "DDItemReference#" + std::to_string(reference);
    return {"new " + d,
            d + ".put_Kind(I4:1)",
            "new " + r,
            r + ".Init(\"" + variable + "\", I4:0)",
            d + ".putref_Reference(" + r + ")",
            d + ".put_Mask(I4:0)",
            "DDTransaction#1.get_Reply() -> DDDataItemList#2",
            "DDDataItemList#2.Add(" + d + ", I4:1, I4:0)"};
}

// Command 1 from its status items to its last response code.
Lines readPvEnd(int firstStatusItem, int firstStatusReference) {
    // device_status is added before response_code because items are added from the last wire
    // position to the first. The status items take the next free item and reference numbers. After
    // the resolving evaluations, which use items 1–2 and references 1–6, the call is readPvEnd(3,
    // 7). After two evaluations that select nothing, which use only references 1–4, it is
    // readPvEnd(3, 5). The transaction is appended and the response-code list installed before any
    // code is added.
    Lines l = namedReplyItem(firstStatusItem, firstStatusReference, "device_status") +
              namedReplyItem(firstStatusItem + 1, firstStatusReference + 1, "response_code") +
              Lines{"DDCommand#1.get_Transactions() -> DDTransactionList#1", "DDTransactionList#1.Add(DDTransaction#1)",
                    "new DDResponseCodeList#1", "DDCommand#1.putref_ResponseCodes(DDResponseCodeList#1)"};
    // Each entry is one response code's value, type and expected description, listed in the order
    // the codes are added.
    const struct {
        int value, type;
        const std::string& text;
    } codes[] = {{0, 0, kNoSpecificError},
                 {6, 6, kFieldDeviceSpecificError},
                 {8, 2, kUpdateFail},
                 {16, 4, kAccessRestricted}};
    // The pre-increment numbers the codes from 1, so the first one traced is DDResponseCode#1.
    int n = 0;
    for (const auto& code : codes) {
        const std::string c = "DDResponseCode#" + std::to_string(++n);
        l = l + Lines{"new " + c,
                      c + ".put_Value(I4:" + std::to_string(code.value) + ")",
                      c + ".put_Type(I4:" + std::to_string(code.type) + ")",
                      c + ".put_Description(\"" + code.text + "\")",
                      c + ".put_Help(\"\")",
                      "DDCommand#1.get_ResponseCodes() -> DDResponseCodeList#1",
                      "DDResponseCodeList#1.Add(" + c + ")"};
    }
    return l;
}

// Every evaluation starts again from a new kind-8 reference to deviceVariables and a new reference
// to the index variable. It reads the index (0), takes element 0 and then the member. The data
// item is given the reference that the member's variable returns, and its kind is read first (0).
TEST_F(CommandFrame, ReadPvUnderAResolvingMappingCarriesTheMembersOwnReferences) {
    const Lines expected =
        kReadPvStart +
        Lines{
            // deviceVariables[primary_variable_code].DIGITAL_VALUE, the last wire position first
            "new DDDataItem#1",
            "DDDataItem#1.put_Kind(I4:1)",
            "new DDItemReference#1",
            "DDItemReference#1.Init(\"deviceVariables\", I4:8)",
            "DDKernel#1.ResolveItemArray(DDItemReference#1) -> DDItemArray#1",
            "DDItemArray#1.get_Item() -> DDItemArray#1",
            "new DDItemReference#2",
            "DDItemReference#2.Init(\"primary_variable_code\", I4:0)",
            "DDKernel#1.ResolveVariable(DDItemReference#2) -> DDVariable#1",
            "DDVariable#1.get_Value() -> I2:0",
            "DDItemArray#1.get_ItemArray() -> DDItemArray#1",
            "DDKernel#1.GetArrayElement(DDItemArray#1, I2:0) -> DDCollection#1",
            "DDCollection#1.get_Collection() -> DDCollection#1",
            "DDKernel#1.GetCollectionMember(DDCollection#1, BSTR:\"DIGITAL_VALUE\") -> DDVariable#2",
            "DDVariable#2.get_Reference() -> DDItemReference#3",
            "DDItemReference#3.get_Kind() -> I4:0",
            "DDDataItem#1.putref_Reference(DDItemReference#3)",
            "DDDataItem#1.put_Mask(I4:0)",
            "DDTransaction#1.get_Reply() -> DDDataItemList#2",
            "DDDataItemList#2.Add(DDDataItem#1, I4:1, I4:0)",
            // deviceVariables[primary_variable_code].DIGITAL_UNITS: array and index resolved anew
            "new DDDataItem#2",
            "DDDataItem#2.put_Kind(I4:1)",
            "new DDItemReference#4",
            "DDItemReference#4.Init(\"deviceVariables\", I4:8)",
            "DDKernel#1.ResolveItemArray(DDItemReference#4) -> DDItemArray#1",
            "DDItemArray#1.get_Item() -> DDItemArray#1",
            "new DDItemReference#5",
            "DDItemReference#5.Init(\"primary_variable_code\", I4:0)",
            "DDKernel#1.ResolveVariable(DDItemReference#5) -> DDVariable#1",
            "DDVariable#1.get_Value() -> I2:0",
            "DDItemArray#1.get_ItemArray() -> DDItemArray#1",
            "DDKernel#1.GetArrayElement(DDItemArray#1, I2:0) -> DDCollection#1",
            "DDCollection#1.get_Collection() -> DDCollection#1",
            "DDKernel#1.GetCollectionMember(DDCollection#1, BSTR:\"DIGITAL_UNITS\") -> DDVariable#3",
            "DDVariable#3.get_Reference() -> DDItemReference#6",
            "DDItemReference#6.get_Kind() -> I4:0",
            "DDDataItem#2.putref_Reference(DDItemReference#6)",
            "DDDataItem#2.put_Mask(I4:0)",
            "DDTransaction#1.get_Reply() -> DDDataItemList#2",
            "DDDataItemList#2.Add(DDDataItem#2, I4:1, I4:0)",
        } +
        readPvEnd(3, 7);
    // An empty error log confirms that both member references resolved to variables.
    EXPECT_EQ(traceOf("read_pv"), expected);
    EXPECT_TRUE(host().errorMessages().empty());

    // Not copies made from the names: the members' own reference objects.
    const auto& reply = items("read_pv", true);
    ASSERT_EQ(reply.size(), 4u);
    // These compare pointers, not names: a reference rebuilt from the same name would fail the
    // check.
    EXPECT_EQ(hostlib::hostCast<hostlib::DDDataItem>(reply[2].get())->reference(), identity("flow_units"));
    EXPECT_EQ(hostlib::hostCast<hostlib::DDDataItem>(reply[3].get())->reference(), identity("flow_value"));
}

// Index 99 selects no element. Each evaluation therefore reports its message twice, each time
// after fetching the error log anew. The item still gets a Nothing reference, its kind and its
// mask, and is added, so the layout and the response codes come out as in the resolving case.
TEST_F(CommandFrame, ReadPvWithoutAnElementReportsEachItemTwiceAndStillBuildsItsLayout) {
    setValue("primary_variable_code", Variant::i2(99));
    // Each failed evaluation creates only two references, one for the array and one for the index,
    // so the second starts at reference 3 and the status items at reference 5.
    auto evaluation = [](int item, int reference, const std::string& position) {
        const std::string d = "DDDataItem#" + std::to_string(item);
        const std::string array = "DDItemReference#" + std::to_string(reference);
        const std::string index = "DDItemReference#" + std::to_string(reference + 1);
        // The position is written as a line and a column. The column is right-aligned in three
        // characters, so 52 appears as " 52" beside 106.
        const std::string message =
            "DDErrorLog#1.ReportError(\"Univ5_2: " + position + ": reference evaluates to Nothing\")";
        return Lines{"new " + d,
                     d + ".put_Kind(I4:1)",
                     "new " + array,
                     array + ".Init(\"deviceVariables\", I4:8)",
                     "DDKernel#1.ResolveItemArray(" + array + ") -> DDItemArray#1",
                     "DDItemArray#1.get_Item() -> DDItemArray#1",
                     "new " + index,
                     index + ".Init(\"primary_variable_code\", I4:0)",
                     "DDKernel#1.ResolveVariable(" + index + ") -> DDVariable#1",
                     "DDVariable#1.get_Value() -> I2:99",
                     "DDItemArray#1.get_ItemArray() -> DDItemArray#1",
                     "DDKernel#1.GetArrayElement(DDItemArray#1, I2:99) -> Nothing",
                     "DDComponentModel#1.get_ErrorLog() -> DDErrorLog#1",
                     message,
                     "DDComponentModel#1.get_ErrorLog() -> DDErrorLog#1",
                     message,
                     d + ".putref_Reference(Nothing)",
                     d + ".put_Mask(I4:0)",
                     "DDTransaction#1.get_Reply() -> DDDataItemList#2",
                     "DDDataItemList#2.Add(" + d + ", I4:1, I4:0)"};
    };
    const Lines expected = kReadPvStart + evaluation(1, 1, "369,106") + evaluation(2, 3, "369, 52") + readPvEnd(3, 5);
    EXPECT_EQ(traceOf("read_pv"), expected);
    // Each item's message appears twice in a row, in the order the items were evaluated.
    EXPECT_EQ(host().errorMessages(), (std::vector<std::string>{"Univ5_2: 369,106: reference evaluates to Nothing",
                                                                "Univ5_2: 369,106: reference evaluates to Nothing",
                                                                "Univ5_2: 369, 52: reference evaluates to Nothing",
                                                                "Univ5_2: 369, 52: reference evaluates to Nothing"}));
}

// The calls on the transaction, in order, and the creation of its lists: each list is installed
// before anything is added to it, the request (even an empty one) before the reply, and each Add is
// preceded by a fresh fetch of its list.
TEST_F(CommandFrame, ListsAreInstalledRequestFirstAndFetchedAnewForEveryAdd) {
    // The number of request and reply data items each command adds. A request count of 0 checks
    // that an empty request list is still created and installed.
    const struct {
        const char* command;
        int request, reply;
    } cases[] = {
        {"read_pv_current_and_percent_range", 0, 4}, {"reset_configuration_change_flag", 0, 2},
        {"write_tag_descriptor_date", 3, 5},         {"write_pv_damping_value", 1, 3},
        {"read_device_variables", 4, 14},
    };
    // The expected sequence puts the transaction number first and installs the request list before
    // filling it. The reply list is created only after the request items. Every Add follows its
    // own get_Request or get_Reply, and the transaction is appended last. For
    // write_pv_damping_value (1, 3) that makes 3 + 2 + 2 + 6 + 1 = 14 lines.
    for (const auto& c : cases) {
        Lines expected{"DDTransaction#1.put_Number(I4:0)", "new DDDataItemList#1",
                       "DDTransaction#1.putref_Request(DDDataItemList#1)"};
        for (int i = 0; i < c.request; ++i)
            expected = expected + Lines{"DDTransaction#1.get_Request() -> DDDataItemList#1",
                                        "DDDataItemList#1.Add(add, I4:1, I4:0)"};
        expected = expected + Lines{"new DDDataItemList#2", "DDTransaction#1.putref_Reply(DDDataItemList#2)"};
        for (int i = 0; i < c.reply; ++i)
            expected = expected + Lines{"DDTransaction#1.get_Reply() -> DDDataItemList#2",
                                        "DDDataItemList#2.Add(add, I4:1, I4:0)"};
        expected.push_back("DDTransactionList#1.Add(DDTransaction#1)");

        // Only transaction calls, list creations and list Adds are kept. The Add lines are
        // normalised to "add", because item numbers depend on how many evaluations ran.
        // "DDTransaction" also matches the DDTransactionList Add that ends the expected lines.
        Lines seen;
        for (const std::string& line : traceOf(c.command)) {
            static const std::regex added(R"((DDDataItemList#\d)\.Add\(DDDataItem#\d+, (.*))");
            std::smatch m;
            if (std::regex_match(line, m, added))
                seen.push_back(m[1].str() + ".Add(add, " + m[2].str());
            else if (line.starts_with("DDTransaction") || line.starts_with("new DDDataItemList"))
                seen.push_back(line);
        }
        EXPECT_EQ(seen, expected) << c.command;
        // The stored request list must hold exactly as many items as were added, including none.
        EXPECT_EQ(items(c.command, false).size(), static_cast<std::size_t>(c.request)) << c.command;
    }
}

// Each data item's own calls, in wire order, with the name of the reference it was given
// ("found" for a reference that an evaluation found, "Nothing" for none).
std::vector<Lines> itemCalls(const Lines& trace, const std::string& list) {
    // Init lines map each created reference to its name. putref_Reference arguments are then shown
    // by that name, as "found" for a reference that no Init in the trace made (one obtained from a
    // member), or left as "Nothing", which the reference pattern does not match.
    std::map<std::string, std::string> names;  // DDItemReference#n -> name of its Init
    std::map<std::string, Lines> calls;
    // Only Adds to the requested list are recorded, so calls on items of the other list are
    // collected but never returned.
    std::vector<std::string> order;  // items in the order they were added to the list
    static const std::regex init(R"((DDItemReference#\d+)\.Init\("([^"]*)\", I4:\d+\))");
    static const std::regex own(R"((DDDataItem#\d+)\.(.*))");
    static const std::regex add(R"((DDDataItemList#\d+)\.Add\((DDDataItem#\d+), .*)");
    static const std::regex ref(R"(putref_Reference\((DDItemReference#\d+)\))");
    std::smatch m;
    for (const std::string& line : trace) {
        if (std::regex_match(line, m, init)) {
            names[m[1]] = m[2];
        } else if (std::regex_match(line, m, add)) {
            if (m[1] == list) order.push_back(m[2]);
        } else if (std::regex_match(line, m, own)) {
            std::string call = m[2];
            std::smatch r;
            if (std::regex_match(call, r, ref)) {
                auto name = names.find(r[1].str());
                call = "putref_Reference(" + (name != names.end() ? name->second : std::string("found")) + ")";
            }
            calls[m[1]].push_back(call);
        }
    }
    std::vector<Lines> out;
    // The order is reversed because items are added from the last wire position to the first,
    // which gives the calls in wire order.
    for (auto it = order.rbegin(); it != order.rend(); ++it) out.push_back(calls[*it]);
    return out;
}

// The calls of an item naming a variable: kind 1, its reference, and its mask (0 unless the item
// shares a byte with another).
Lines named(const std::string& variable, int mask = 0) {
    return {"put_Kind(I4:1)", "putref_Reference(" + variable + ")", "put_Mask(I4:" + std::to_string(mask) + ")"};
}
// BOOL:-1 is the COM true value, and the qualifier calls come after the mask.
Lines withInfo(Lines calls) { return calls + Lines{"put_InfoQualifier(BOOL:-1)"}; }
Lines withInfoIndex(Lines calls) { return withInfo(std::move(calls)) + Lines{"put_IndexQualifier(BOOL:-1)"}; }

// Only device_variable_code_2 selects no element (99). The second slot's member items therefore
// show "Nothing", while the other slots resolve through element 0 and show "found".
TEST_F(CommandFrame, EachKindOfItemReceivesItsOwnCallsInOrder) {
    setValue("device_variable_code_2", Variant::i2(99));
    const struct {
        const char* command;
        const char* list;
        std::vector<Lines> items;
    } cases[] = {
        // a constant gets exactly two calls; the two items sharing a byte get 248 and 7; no qualifiers
        {"read_unique_identifier_with_tag",
         "DDDataItemList#2",
         {named("response_code"), named("device_status"), {"put_Kind(I4:0)", "put_Value(I2:254)"},
          named("manufacturer_id"), named("device_type"), named("request_preambles"), named("universal_revision"),
          named("transmitter_revision"), named("software_revision"), named("hardware_revision", 248),
          named("physical_signaling_code", 7), named("device_flags"), named("device_id")}},
        {"read_unique_identifier_with_tag", "DDDataItemList#1", {named("tag")}},
        // INFO before INDEX, both after the mask
        {"read_device_variables",
         "DDDataItemList#1",
         {withInfoIndex(named("device_variable_code_1")), withInfoIndex(named("device_variable_code_2")),
          withInfoIndex(named("device_variable_code_3")), withInfoIndex(named("device_variable_code_4"))}},
        // a failed evaluation still gets its kind and mask; qualifiers stay with their items
        {"read_device_variables",
         "DDDataItemList#2",
         {named("response_code"), named("device_status"), withInfoIndex(named("device_variable_code_1")),
          named("found"), named("found"), withInfoIndex(named("device_variable_code_2")), named("Nothing"),
          named("Nothing"), withInfoIndex(named("device_variable_code_3")), named("found"), named("found"),
          withInfoIndex(named("device_variable_code_4")), named("found"), named("found")}},
        // INFO alone, on an evaluated item
        {"write_pv_range_values",
         "DDDataItemList#1",
         {withInfo(named("found")), named("upperRange_value"), named("lowerRange_value")}},
    };
    // The command is computed afresh for each case, and the fixture's index values are the same
    // for every case.
    for (const auto& c : cases) EXPECT_EQ(itemCalls(traceOf(c.command), c.list), c.items) << c.command << " " << c.list;
}

// Each case sets its index values, clears the log, computes, and then restores the values to 0 so
// the next case starts from the fixture's mapping. A reference error never fails the computation:
// the result stays S_OK and the reply keeps its full item count. Messages come from the last wire
// position to the first, hence 1882 before 1881 and 510 down to 506.
TEST_F(CommandFrame, MessagesCarryTheirPositionAtTheEdgesOfTheirFields) {
    const struct {
        const char* command;
        std::vector<std::pair<const char*, SHORT>> values;
        std::size_t replyItems;
        std::vector<std::string> messages;
    } cases[] = {
        {"read_device_variables",  // a four-digit line fills its field
         {{"device_variable_code_4", 99}},
         14,
         {"Cmn7_4:1882, 53: reference evaluates to Nothing", "Cmn7_4:1882, 53: reference evaluates to Nothing",
          "Cmn7_4:1881, 53: reference evaluates to Nothing", "Cmn7_4:1881, 53: reference evaluates to Nothing"}},
        {"write_pv_range_values",  // a three-digit line; request item before reply item
         {{"primary_variable_code", 99}},
         5,
         {"Cmn7_4: 115, 52: reference evaluates to Nothing", "Cmn7_4: 115, 52: reference evaluates to Nothing",
          "Cmn7_4: 120, 52: reference evaluates to Nothing", "Cmn7_4: 120, 52: reference evaluates to Nothing"}},
        {"read_dynamic_variables_and_pv_current",  // a three-digit column; a member that is no variable
         {{"quaternary_variable_code", 3}},
         11,
         {"Univ5_2: 418,112: reference must evaluate to variable"}},
        {"read_pv_sensor_info",  // members missing from the element: one message each
         {{"primary_variable_code", 1}},
         7,
         {"Univ5_2: 510, 52: reference evaluates to Nothing", "Univ5_2: 509, 52: reference evaluates to Nothing",
          "Univ5_2: 508, 52: reference evaluates to Nothing", "Univ5_2: 506, 52: reference evaluates to Nothing"}},
        {"write_pv_units",  // every element has DIGITAL_UNITS
         {{"primary_variable_code", 1}},
         3,
         {}},
    };
    for (const auto& c : cases) {
        for (const auto& [variable, value] : c.values) setValue(variable, Variant::i2(value));
        // Clearing first makes the log hold only this computation's messages.
        host().errorLog()->clear();
        HRESULT result = S_OK;
        traceOf(c.command, &result);
        EXPECT_EQ(result, S_OK) << c.command;
        EXPECT_EQ(host().errorMessages(), c.messages) << c.command;
        EXPECT_EQ(items(c.command, true).size(), c.replyItems) << c.command;
        for (const auto& [variable, value] : c.values) setValue(variable, Variant::i2(0));
    }
}

// Index 99 makes each computation report four messages. The log is not cleared between the two
// runs, so both sets remain.
TEST_F(CommandFrame, ASecondComputationAppendsATransactionAndReplacesTheCodesAndMessages) {
    setValue("primary_variable_code", Variant::i2(99));
    ASSERT_EQ(host().compute("read_pv", DDItemKind_Command), S_OK);
    auto* c = command("read_pv");
    // Holding a reference keeps the first list alive through the second computation, so the
    // inequality below cannot pass merely because an address was reused.
    ComPtr<IDDResponseCodeList> first(c->responseCodes());
    ASSERT_EQ(host().compute("read_pv", DDItemKind_Command), S_OK);

    const auto& transactions = c->transactionList()->transactions();
    ASSERT_EQ(transactions.size(), 2u);
    // Both transactions carry number 0: the second is appended rather than numbered after the
    // first.
    for (const auto& t : transactions) EXPECT_EQ(hostlib::hostCast<hostlib::DDTransaction>(t.get())->number(), 0);
    EXPECT_NE(c->responseCodes(), first.get());
    std::vector<LONG> values;
    for (const auto& code : hostlib::hostCast<hostlib::DDResponseCodeList>(c->responseCodes())->codes())
        values.push_back(hostlib::hostCast<hostlib::DDResponseCode>(code.get())->value().value_or(-1));
    EXPECT_EQ(values, (std::vector<LONG>{0, 6, 8, 16}));
    EXPECT_EQ(host().errorMessages().size(), 8u) << "nothing suppresses a repeated message";
}

// A host call of an evaluation that fails ends the computation with its code: the command keeps its
// number and operation, no transaction is appended, no response-code list installed, and no message is
// sent after the failure.
TEST_F(CommandFrame, AFailingEvaluationCallEndsTheComputationBeforeTheTransactionIsAppended) {
    // A distinct code that the computation must pass back unchanged, so it can be told apart from
    // any error the command raises itself.
    constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);
    setValue("primary_variable_code", Variant::i2(99));
    // A clean trace of one computation is used to locate, for each case, the position of the call
    // to make fail.
    const Lines lines = traceOf("read_pv");
    const struct {
        const char* call;
        int occurrence;
        std::size_t messagesBefore;
    } cases[] = {
        {"DDKernel#1.ResolveItemArray", 1, 0},      {"DDKernel#1.ResolveVariable", 1, 0},
        {"DDVariable#1.get_Value", 1, 0},           {"DDKernel#1.GetArrayElement", 1, 0},
        {"DDComponentModel#1.get_ErrorLog", 1, 0},  {"DDErrorLog#1.ReportError", 1, 0},
        {"DDErrorLog#1.ReportError", 2, 1},         {"DDKernel#1.ResolveItemArray", 2, 2},
    };
    auto& in = hostlib::Instruments::get();
    for (const auto& c : cases) {
        std::size_t n = 0;
        // Finds the line of the call's given occurrence. n stays at lines.size() when that
        // occurrence is absent, which the assertion below catches.
        for (int seen = 0; n < lines.size(); ++n)
            if (lines[n].starts_with(c.call) && ++seen == c.occurrence) break;
        ASSERT_LT(n, lines.size()) << c.call;

        host().errorLog()->clear();
        auto* cmd = command("read_pv");
        // The transaction count and code list are taken before each case, because earlier
        // computations in this test have already appended transactions.
        const std::size_t transactions = cmd->transactionList()->transactions().size();
        ComPtr<IDDResponseCodeList> codes(cmd->responseCodes());
        in.resetCalls();
        // failAt gets n + 1, the position of the line counted from one, since the calls are
        // counted afresh from resetCalls.
        in.failAt(n + 1, kInjected);
        EXPECT_EQ(host().compute("read_pv", DDItemKind_Command), kInjected) << c.call;
        // Faults are cleared before the checks, so that the next case's computation runs
        // unhindered up to its own injected failure.
        in.clearFaults();
        // The number and operation are set before any evaluation, so they survive every one of the
        // failures.
        EXPECT_EQ(cmd->number(), 1) << c.call;
        EXPECT_EQ(cmd->operation(), DDCommandOperation_Read) << c.call;
        EXPECT_EQ(cmd->transactionList()->transactions().size(), transactions) << c.call;
        EXPECT_EQ(cmd->responseCodes(), codes.get()) << c.call;
        EXPECT_EQ(host().errorMessages().size(), c.messagesBefore) << c.call;
    }
}

// An array or index variable the kernel answers with Nothing is an error at the step that uses it: the
// computation ends with the runtime's object-not-set error, sends no message and leaves the command
// with its number and operation only.
TEST_F(CommandFrame, AnArrayOrIndexVariableThatDoesNotResolveEndsTheComputationWithoutAMessage) {
    const struct {
        const char* command;
        const char* unresolved;  // left out of the kernel's catalogue
        long number;
    } cases[] = {
        {"read_pv", "deviceVariables", 1},
        {"read_pv", "primary_variable_code", 1},
        {"write_pv_range_values", "primary_variable_code", 35},
        {"read_device_variables", "device_variable_code_4", 33},
        {"read_all_dynamic_variables", "quaternary_variable_code", 110},
    };
    for (const auto& c : cases) {
        // The catalogue is copied without the one entry under test, so the kernel's Resolve call
        // for that name has nothing to return.
        auto catalog = hostlib::makeHostObject<hostlib::DDItemCatalog>();
        for (const auto& e : host().catalog()->entries())
            if (e.name != u16(c.unresolved)) {
                ASSERT_EQ(catalog->add(e.item.get()), S_OK);
            }
        auto* cmd = command(c.command);
        ASSERT_NE(cmd, nullptr) << c.command;
        const std::size_t transactions = cmd->transactionList()->transactions().size();
        ComPtr<IDDResponseCodeList> codes(cmd->responseCodes());
        host().errorLog()->clear();

        // The reduced catalogue is swapped in only for this computation. The full one is restored
        // straight after, before the checks, so the next case starts from the complete catalogue.
        host().kernel()->setCatalog(catalog.get());
        HRESULT result = S_OK;
        const Lines lines = traceOf(c.command, &result);
        host().kernel()->setCatalog(host().catalog());

        EXPECT_EQ(result, E_OBJECT_NOT_SET) << c.command << " without " << c.unresolved;
        ASSERT_FALSE(lines.empty()) << c.command;
        // The Resolve call for the missing name must be the last traced call: nothing, not even an
        // error-log fetch, follows it.
        EXPECT_TRUE(lines.back().starts_with("DDKernel#1.Resolve")) << c.command << ": " << lines.back();
        EXPECT_TRUE(host().errorMessages().empty()) << c.command << " without " << c.unresolved;
        // The command's number is already in place (1, 35, 33 or 110), because it is set before
        // the first evaluation fails.
        EXPECT_EQ(cmd->number(), c.number) << c.command;
        EXPECT_EQ(cmd->transactionList()->transactions().size(), transactions) << c.command;
        EXPECT_EQ(cmd->responseCodes(), codes.get()) << c.command;
    }
}

}  // namespace
