/*
 * Tests the replaceable object that opens explore operations, and the fallback that tells the user
 * when an operation is not available. OpenOrReport asks the installed object; if the operation is
 * not offered, it shows a message box and returns false. A responder stands in for the user and
 * records the boxes, so the tests can check both paths.
 */
#include "gui/explore/ExploreOperations.h"

#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using kez::explore::EExploreOperation;

// Offers check-in alone and records each request that reaches Open, so that a refused operation
// leaves no trace in the list.
class CCheckInOnlyOperations : public kez::explore::IExploreOperations
{
public:
    bool IsAvailable(EExploreOperation operation) override { return operation == EExploreOperation::eCheckIn; }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        opened.push_back(request.operation);
        return true;
    }
    std::vector<EExploreOperation> opened;
};

TEST(ExploreOperationsTest, EveryOperationHasItsOwnName)
{
    std::set<std::wstring> names;
    // eCount serves as the end marker, so a newly added operation is covered without touching the
    // test. A duplicate name makes insert return false.
    for (int i = 0; i < static_cast<int>(EExploreOperation::eCount); ++i) {
        const std::wstring name = kez::explore::GetOperationName(static_cast<EExploreOperation>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(names.insert(name).second) << i;
    }
    EXPECT_EQ(kez::explore::GetNotAvailableText(EExploreOperation::eLock), L"'Lock' is not available in this version.");
}

TEST(ExploreOperationsTest, TheDefaultOpensNothingAndSaysSo)
{
    // Must exist before OpenOrReport runs, since that call brings up the message box it records.
    kez::test::MessageBoxResponder boxes;
    EXPECT_FALSE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eDelete));
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eDelete;
    EXPECT_FALSE(kez::explore::OpenOrReport(request));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"'Delete' is not available in this version.");
}

TEST(ExploreOperationsTest, AnInstalledSeamOpensWhatItOffers)
{
    kez::test::MessageBoxResponder boxes;
    CCheckInOnlyOperations operations;
    kez::explore::IExploreOperations* const before = kez::explore::SetExploreOperations(&operations);
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eCheckIn;
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    request.operation = EExploreOperation::eCheckOut;
    EXPECT_FALSE(kez::explore::OpenOrReport(request));
    // The object lives on this function's stack, so the earlier one has to be put back before the
    // test returns.
    kez::explore::SetExploreOperations(before);
    // Check-in was opened without a box; check-out never reached Open and caused the single box.
    EXPECT_EQ(operations.opened, std::vector<EExploreOperation>{EExploreOperation::eCheckIn});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
