/*
 * Checks the link that the archive transfers put in front of the explore operations already
 * installed. Export and import requests are handled by that link, and a delete request passes
 * through it to the operations behind. SetUp installs a recording object as those earlier
 * operations, so whatever reaches it was passed on. TearDown puts the global seams back, because
 * the recorder lives only as long as the fixture.
 */
#include "gui/archiveswindow/transfer/ArchiveTransferOperations.h"

#include "gui/actionlog/PreparationDialogs.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

// The operations installed before: records what reaches them.
class CRecordingOperations : public kez::explore::IExploreOperations
{
public:
    bool IsAvailable(EExploreOperation operation) override
    {
        // Answers true for whatever it is asked, so a false result in the test must come from the
        // link in front and not from here.
        asked.push_back(operation);
        return true;
    }
    bool Open(const SExploreOperationRequest& request) override
    {
        opened.push_back(request.operation);
        return true;
    }

    std::vector<EExploreOperation> asked;
    std::vector<EExploreOperation> opened;
};

// The preparation dialogs exist (none is opened here).
class CAvailableDialogs : public kez::actionlog::CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
};

class ArchiveTransferOperationsTest : public ::testing::Test
{
protected:
    // Must happen before InstallArchiveTransfers, which takes the operations it finds installed as
    // the ones to pass requests on to.
    void SetUp() override { previous = kez::explore::SetExploreOperations(&next); }
    void TearDown() override
    {
        kez::explore::SetExploreOperations(previous);
        kez::shell::SetArchiveTransfers(nullptr);
        kez::actionlog::SetPreparationDialogs(nullptr);
    }

    CRecordingOperations next;
    kez::explore::IExploreOperations* previous = nullptr;
    kez::test::MessageBoxResponder boxes{IDOK};
};

TEST_F(ArchiveTransferOperationsTest, OnlyTheArchiveOperationsStayHereAndTheRestGoesOn)
{
    kez::archiveswindow::InstallArchiveTransfers();
    // Installed again, it still answers over the operations installed first, not over itself.
    kez::archiveswindow::InstallArchiveTransfers();
    kez::explore::IExploreOperations& operations = kez::explore::GetExploreOperations();
    // The rest of the test needs the link in front: if next were still installed itself, the
    // recordings below would prove nothing about passing on.
    ASSERT_NE(&operations, &next);

    SExploreOperationRequest request;
    request.operation = EExploreOperation::eDelete;
    EXPECT_TRUE(operations.IsAvailable(EExploreOperation::eDelete));
    EXPECT_TRUE(operations.Open(request));
    // One entry in each list shows that the request came through exactly once after the double
    // installation. A link that passed on to itself would not get as far as next.
    EXPECT_EQ(next.asked, std::vector<EExploreOperation>{EExploreOperation::eDelete});
    EXPECT_EQ(next.opened, std::vector<EExploreOperation>{EExploreOperation::eDelete});

    // The export window needs nothing more; the import analyses in a dialog first.
    EXPECT_TRUE(operations.IsAvailable(EExploreOperation::eArchiveExport));
    EXPECT_FALSE(operations.IsAvailable(EExploreOperation::eArchiveImport));
    CAvailableDialogs dialogs;
    kez::actionlog::SetPreparationDialogs(&dialogs);
    EXPECT_TRUE(operations.IsAvailable(EExploreOperation::eArchiveImport));

    // Without a server nothing opens, and nothing goes on to the others.
    for (const EExploreOperation operation : {EExploreOperation::eArchiveExport, EExploreOperation::eArchiveImport}) {
        request.operation = operation;
        request.serverId = 0;
        EXPECT_FALSE(operations.Open(request));
    }
    // The counts are still those of the delete request, so neither the availability questions nor
    // the two refused openings for the archive operations were passed on.
    EXPECT_EQ(next.asked.size(), 1u);
    EXPECT_EQ(next.opened.size(), 1u);
    EXPECT_TRUE(dynamic_cast<kez::archiveswindow::CArchiveTransfers*>(&kez::shell::GetArchiveTransfers()));
}

} // namespace
