// The command model's host classes: list positions, the command's own transaction list, creation
// through the class registry, traces and release.
#include <gtest/gtest.h>

#include "hostlib/commands.h"
#include "hostlib/inspect.h"
#include "hostlib/items.h"

using namespace hostlib;

namespace {

// Fixture for the command classes: the live total read in SetUp is the baseline that TearDown
// checks again, so every host object a test creates must be released by the end of the test body,
// whose locals are destroyed before TearDown runs.
class CommandClasses : public ::testing::Test {
protected:
    void SetUp() override {
        registerCommandClasses();
        // The baseline is read after registration and the reset, so whatever is alive at that
        // point is not reported as left over.
        Instruments::get().reset();
        before_ = Instruments::get().liveTotal();
    }
    void TearDown() override {
        Instruments::get().reset();
        EXPECT_EQ(Instruments::get().liveTotal(), before_) << "host objects left alive";
    }

    // A failed creation is recorded as a non-fatal failure and the empty pointer is still
    // returned, so the caller keeps running.
    template <class I>
    static ComPtr<I> create(REFCLSID clsid) {
        ComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, &p), S_OK);
        return p;
    }

    // Mask of each item in list order: items are told apart by their mask.
    static std::vector<LONG> masks(IDDDataItemList* list) {
        std::vector<LONG> out;
        // Reads the items through the host implementation rather than the interface; an item whose
        // mask was never set shows as -1.
        for (const auto& item : hostCast<DDDataItemList>(list)->items())
            out.push_back(hostCast<DDDataItem>(item.get())->mask().value_or(-1));
        return out;
    }

    long before_ = 0;
};

TEST_F(CommandClasses, DataItemListAddHonoursListPositions) {
    struct Case {
        const char* name;
        std::vector<std::pair<LONG, LONG>> positions;  // (Before, After) per Add; item i has mask i
        std::vector<LONG> expected;
    };
    // The mixed case traced: item 0 with (0, 0) gives [0], item 1 with (1, 0) goes in front giving
    // [1, 0], and item 2 with (0, 0) is appended giving [1, 0, 2].
    const Case cases[] = {
        {"in front builds the reverse of the calls", {{1, 0}, {1, 0}, {1, 0}}, {2, 1, 0}},
        {"(0, 0) appends", {{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}},
        {"mixed", {{0, 0}, {1, 0}, {0, 0}}, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        auto list = create<IDDDataItemList>(CLSID_DDDataItemList);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            auto item = create<IDDDataItem>(CLSID_DDDataItem);
            ASSERT_EQ(item->put_Mask(static_cast<LONG>(i)), S_OK);
            auto [before, after] = c.positions[i];
            // Add takes the item and both positions by pointer, so each needs a named local to
            // point at.
            IDDDataItem* raw = item.get();
            ASSERT_EQ(list->Add(&raw, &before, &after), S_OK) << c.name;
        }
        EXPECT_EQ(masks(list.get()), c.expected) << c.name;
    }
}

TEST_F(CommandClasses, DataItemListRefusesOtherPositionsAndMissingItems) {
    auto list = create<IDDDataItemList>(CLSID_DDDataItemList);
    auto item = create<IDDDataItem>(CLSID_DDDataItem);
    IDDDataItem* raw = item.get();
    // Only (1, 0) and (0, 0) are accepted; every other pair here, a negative Before included, is
    // answered with E_INVALIDARG.
    for (auto [before, after] : {std::pair<LONG, LONG>{2, 0}, {0, 1}, {1, 1}, {-1, 0}})
        EXPECT_EQ(list->Add(&raw, &before, &after), E_INVALIDARG) << before << "," << after;
    LONG one = 1, zero = 0;
    IDDDataItem* nothing = nullptr;
    // A null item, a null pointer to the item and a null Before each give E_POINTER, and the check
    // after them shows that none of the refused calls left anything in the list.
    EXPECT_EQ(list->Add(&nothing, &one, &zero), E_POINTER);
    EXPECT_EQ(list->Add(nullptr, &one, &zero), E_POINTER);
    EXPECT_EQ(list->Add(&raw, nullptr, &zero), E_POINTER);
    EXPECT_TRUE(hostCast<DDDataItemList>(list.get())->items().empty());
}

TEST_F(CommandClasses, CommandHoldsOneTransactionListFromCreationAndAddAppends) {
    auto command = create<IDDCommand>(CLSID_DDCommand);
    ComPtr<IDDTransactionList> first, second;
    // The list is there on the first get without ever being set, and a second get gives the same
    // object, so the command holds one list rather than making one per call.
    ASSERT_EQ(command->get_Transactions(&first), S_OK);
    ASSERT_TRUE(first);
    ASSERT_EQ(command->get_Transactions(&second), S_OK);
    EXPECT_EQ(first.get(), second.get());

    auto t1 = create<IDDTransaction>(CLSID_DDTransaction);
    auto t2 = create<IDDTransaction>(CLSID_DDTransaction);
    for (auto* t : {t1.get(), t2.get()}) {
        IDDTransaction* raw = t;
        ASSERT_EQ(first->Add(&raw), S_OK);
    }
    // Reading the command's own list through the implementation shows the getter handed out that
    // very list: the adds made through it are held there, in call order.
    const auto& held = hostCast<DDCommand>(command.get())->transactionList()->transactions();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].get(), t1.get());
    EXPECT_EQ(held[1].get(), t2.get());
}

TEST_F(CommandClasses, ListsSetOnOwnersAreReturnedByTheirGetters) {
    auto command = create<IDDCommand>(CLSID_DDCommand);
    // Unlike the transaction list, the response code list starts unset: the getter succeeds and
    // yields a null pointer.
    ComPtr<IDDResponseCodeList> none;
    ASSERT_EQ(command->get_ResponseCodes(&none), S_OK);
    EXPECT_FALSE(none);
    auto codes1 = create<IDDResponseCodeList>(CLSID_DDResponseCodeList);
    auto codes2 = create<IDDResponseCodeList>(CLSID_DDResponseCodeList);
    ASSERT_EQ(command->putref_ResponseCodes(codes1.get()), S_OK);
    // Setting a second list replaces the first; the getter returns the one set last.
    ASSERT_EQ(command->putref_ResponseCodes(codes2.get()), S_OK);
    ComPtr<IDDResponseCodeList> got;
    ASSERT_EQ(command->get_ResponseCodes(&got), S_OK);
    EXPECT_EQ(got.get(), codes2.get());

    auto transaction = create<IDDTransaction>(CLSID_DDTransaction);
    auto request = create<IDDDataItemList>(CLSID_DDDataItemList);
    auto reply = create<IDDDataItemList>(CLSID_DDDataItemList);
    ASSERT_EQ(transaction->putref_Request(request.get()), S_OK);
    ASSERT_EQ(transaction->putref_Reply(reply.get()), S_OK);
    ComPtr<IDDDataItemList> r1, r2;
    ASSERT_EQ(transaction->get_Request(&r1), S_OK);
    ASSERT_EQ(transaction->get_Reply(&r2), S_OK);
    EXPECT_EQ(r1.get(), request.get());
    EXPECT_EQ(r2.get(), reply.get());
}

TEST_F(CommandClasses, TraceShowsEachCallInTheDesignFormat) {
    auto list = create<IDDDataItemList>(CLSID_DDDataItemList);
    auto item = create<IDDDataItem>(CLSID_DDDataItem);
    auto code = create<IDDResponseCode>(CLSID_DDResponseCode);
    // Tracing is switched on only after the three objects exist, so the expected text has no
    // creation lines, and each class numbers its own objects from 1.
    Instruments::get().setTracing(true);
    LONG kind = DDDataItemKind_Constant, one = 1, zero = 0;
    ASSERT_EQ(item->put_Kind(&kind), S_OK);
    ASSERT_EQ(item->put_Value(Variant::i2(254).raw()), S_OK);
    ASSERT_EQ(item->put_InfoQualifier(VARIANT_TRUE), S_OK);
    IDDDataItem* raw = item.get();
    ASSERT_EQ(list->Add(&raw, &one, &zero), S_OK);
    ASSERT_EQ(code->put_Description(StaticBstr(u"|en|No specific error")), S_OK);
    // The constant kind is written as I4:0, VARIANT_TRUE as BOOL:-1, and the Add line names the
    // item by class and number before the two positions.
    EXPECT_EQ(Instruments::get().traceText(),
              "DDDataItem#1.put_Kind(I4:0)\n"
              "DDDataItem#1.put_Value(I2:254)\n"
              "DDDataItem#1.put_InfoQualifier(BOOL:-1)\n"
              "DDDataItemList#1.Add(DDDataItem#1, I4:1, I4:0)\n"
              "DDResponseCode#1.put_Description(\"|en|No specific error\")\n");
    // The stored state matches the traced calls, and the index qualifier, never set, stays empty.
    const auto* held = hostCast<DDDataItem>(item.get());
    EXPECT_EQ(held->kind(), DDDataItemKind_Constant);
    EXPECT_EQ(held->value().type(), VT_I2);
    EXPECT_EQ(held->infoQualifier(), true);
    EXPECT_FALSE(held->indexQualifier().has_value());
}

TEST_F(CommandClasses, CreationAndMembersFailWithTheInjectedCode) {
    // Call 1 is the creation itself, so it fails, leaving no command pointer and no live DDCommand
    // behind.
    Instruments::get().failAt(1, E_OUTOFMEMORY);
    ComPtr<IDDCommand> command;
    EXPECT_EQ(CoCreateInstance(CLSID_DDCommand, &command), E_OUTOFMEMORY);
    EXPECT_FALSE(command);
    EXPECT_EQ(Instruments::get().live("DDCommand"), 0);

    // This creation succeeds because a failure set without a third argument fires once; the next
    // failAt targets the call after the current count, which is the first put_Number.
    command = create<IDDCommand>(CLSID_DDCommand);
    Instruments::get().failAt(Instruments::get().calls() + 1, E_FAIL);
    EXPECT_EQ(command->put_Number(48), E_FAIL);
    // The failed setter stores nothing; repeating the same call succeeds and stores 48.
    EXPECT_FALSE(hostCast<DDCommand>(command.get())->number().has_value());
    EXPECT_EQ(command->put_Number(48), S_OK);
    EXPECT_EQ(hostCast<DDCommand>(command.get())->number(), 48);
}

TEST_F(CommandClasses, InspectShowsNumberOperationItemsInListOrderAndCodes) {
    // Builds a read command with one transaction whose request holds a constant and whose reply
    // holds two references, then checks that inspect shows them in list order and renders the
    // response code under its value.
    auto command = create<IDDCommand>(CLSID_DDCommand);
    ASSERT_EQ(command->put_Number(48), S_OK);
    ASSERT_EQ(command->put_Operation(DDCommandOperation_Read), S_OK);
    auto transaction = create<IDDTransaction>(CLSID_DDTransaction);
    ASSERT_EQ(transaction->put_Number(0), S_OK);
    auto request = create<IDDDataItemList>(CLSID_DDDataItemList);
    auto reply = create<IDDDataItemList>(CLSID_DDDataItemList);
    ASSERT_EQ(transaction->putref_Request(request.get()), S_OK);
    ASSERT_EQ(transaction->putref_Reply(reply.get()), S_OK);
    LONG one = 1, zero = 0;
    auto constant = create<IDDDataItem>(CLSID_DDDataItem);
    LONG constantKind = DDDataItemKind_Constant, referenceKind = DDDataItemKind_Reference;
    ASSERT_EQ(constant->put_Kind(&constantKind), S_OK);
    ASSERT_EQ(constant->put_Value(Variant::i2(250).raw()), S_OK);
    IDDDataItem* raw = constant.get();
    ASSERT_EQ(request->Add(&raw, &one, &zero), S_OK);
    // Each reply item is added with (1, 0), in front, so the second name, response_code, ends up
    // first in the list and is rendered first.
    for (const char16_t* name : {u"device_status", u"response_code"}) {  // last wire position first
        auto item = create<IDDDataItem>(CLSID_DDDataItem);
        ASSERT_EQ(item->put_Kind(&referenceKind), S_OK);
        // Made directly with makeHostObject and filled with set, so these references do not go
        // through Init.
        auto reference = makeHostObject<DDItemReference>();
        reference->set(name, DDItemKind_Variable);
        IDDItemReference* ref = reference.get();
        ASSERT_EQ(item->putref_Reference(&ref), S_OK);
        ASSERT_EQ(item->put_Mask(0), S_OK);
        raw = item.get();
        ASSERT_EQ(reply->Add(&raw, &one, &zero), S_OK);
    }
    ComPtr<IDDTransactionList> transactions;
    ASSERT_EQ(command->get_Transactions(&transactions), S_OK);
    IDDTransaction* t = transaction.get();
    ASSERT_EQ(transactions->Add(&t), S_OK);
    auto codes = create<IDDResponseCodeList>(CLSID_DDResponseCodeList);
    ASSERT_EQ(command->putref_ResponseCodes(codes.get()), S_OK);
    auto code = create<IDDResponseCode>(CLSID_DDResponseCode);
    ASSERT_EQ(code->put_Value(0), S_OK);
    ASSERT_EQ(code->put_Type(DDResponseCodeType_Success), S_OK);
    ASSERT_EQ(code->put_Description(StaticBstr(u"|en|No specific error")), S_OK);
    ASSERT_EQ(code->put_Help(StaticBstr(u"")), S_OK);
    IDDResponseCode* c = code.get();
    ASSERT_EQ(codes->Add(&c), S_OK);

    // The transaction is headed by its number 0, and each reference shows its kind and name with
    // its mask on the line beneath.
    EXPECT_EQ(renderText(inspect(command.get())),
              "Command\n"
              "  number: 48\n"
              "  operation: Read\n"
              "  transactions\n"
              "    transaction: 0\n"
              "      request\n"
              "        constant: I2:250\n"
              "      reply\n"
              "        reference: Variable response_code\n"
              "          mask: 0\n"
              "        reference: Variable device_status\n"
              "          mask: 0\n"
              "  response codes\n"
              "    0: |en|No specific error\n"
              "      type: Success\n"
              "      help: \"\"\n");
}

}  // namespace
