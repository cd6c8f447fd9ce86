/*
 * Checks the owner dialog for a selection that holds files only. The fixture prepares a row, opens
 * the dialog on it, picks another user and starts; the result arrives in parent.finished and the
 * chosen id in ownerOut. Both are members because the dialog writes to them after Open has
 * returned.
 */
#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationFixture.h"

namespace kez::preparation::test {
namespace {

class DlgOwnerTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        // Jane must be known before the dialog fills its list, or she could not be chosen.
        ASSERT_TRUE(AddJaneKnown());
        adminId = static_cast<std::uint16_t>(Object(folder).owner);
    }

    // Opens the dialog over the prepared rows; null when no window was made.
    CDlgOwner* Open(std::uint16_t currentOwner, bool suppress = false, const std::wstring& name = L"")
    {
        current = currentOwner;
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgOwner(&parent, &message, name, &current, &ownerOut, &prepared, suppress);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // Gives the user's index in the list, or -1 when absent; passing -1 on to SetCurSel clears the
    // selection.
    static int Find(CDlgOwner& dialog, std::uint16_t userId)
    {
        for (int i = 0; i < dialog.GetOwnerList().GetCount(); ++i)
            if (dialog.GetOwnerList().GetItemData(i) == userId)
                return i;
        return -1;
    }
    // Chooses the user as the user does (a selection change notifies).
    static void Choose(CDlgOwner& dialog, std::uint16_t userId)
    {
        dialog.GetOwnerList().SetCurSel(Find(dialog, userId));
        dialog.OnSelchangeCbOwner();
    }
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }

    CFinishedRecorder parent;
    std::uint16_t current = 0;
    // Starts at a value that is not 0, so the check right after opening proves that the dialog
    // resets it.
    std::uint16_t ownerOut = 0xFFFF;
    std::uint16_t adminId = 0;
};

TEST_F(DlgOwnerTest, FilesOnlyFinishAfterTheFirstPassWithTheChosenOwner)
{
    const CUUID file = AddFile("a.scn");
    Prepared(file, L"a.scn", kTypeScene);
    CDlgOwner* dialog = Open(adminId, false, L"a.scn");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ownerOut, 0);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Set owner of 'a.scn'...");
    EXPECT_TRUE(dialog->IsNoContainers());
    EXPECT_FALSE(dialog->GetWalkCheck().IsWindowVisible());
    // The current owner is preselected and choosing it again starts nothing.
    EXPECT_EQ(dialog->GetOwnerList().GetCurSel(), Find(*dialog, adminId));
    EXPECT_FALSE(dialog->GetStartButton().IsWindowEnabled());
    Choose(*dialog, static_cast<std::uint16_t>(janeId));
    EXPECT_TRUE(dialog->GetStartButton().IsWindowEnabled());
    dialog->OnClickedPbSetOrContinue();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    EXPECT_EQ(ownerOut, janeId);
    // Without containers there is nothing to walk, so the one prepared row stays the only one.
    EXPECT_EQ(prepared.size(), 1u);
}

} // namespace
} // namespace kez::preparation::test
