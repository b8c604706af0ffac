// Borrowed descriptions are read from the code table at every computation, so a borrower follows the
// table's current description.
#include "tests/variables/fixture.h"

namespace {

using ddtest::PackageFixture;

std::u16string descriptionOf(hostlib::DDVariableType* type, LONG value) {
    auto* entry = type ? hostlib::hostCast<hostlib::DDEnumValue>(type->findEnumValue(value)) : nullptr;
    return entry ? entry->description() : u"(no entry)";
}

TEST_F(PackageFixture, BorrowerCopiesTheTablesCurrentDescription) {
    compute({"transfer_function_code"});
    const std::u16string original = descriptionOf(typeOf("transfer_function_code"), 0);
    ASSERT_NE(original, u"(no entry)");

    compute({"transfer_function"});
    EXPECT_EQ(descriptionOf(typeOf("transfer_function"), 0), original);

    // The host changes the table's entry; the next computation of the borrower copies the new text whole.
    auto* tableEntry = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("transfer_function_code")->findEnumValue(0));
    ASSERT_NE(tableEntry, nullptr);
    tableEntry->set(0, u"Altered|fr|Modifi?|de|Ge?ndert", u"help is never copied");
    compute({"transfer_function"});
    EXPECT_EQ(descriptionOf(typeOf("transfer_function"), 0), u"Altered|fr|Modifi?|de|Ge?ndert");
    auto* borrowed = hostlib::hostCast<hostlib::DDEnumValue>(typeOf("transfer_function")->findEnumValue(0));
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->help(), u"");
}

}  // namespace
