#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationFixture.h"

namespace kez::preparation::test {
namespace {

// The application's dialogs, keeping the last owner dialog made.
class CRecordingDialogs : public CPreparationDialogsOfApp
{
public:
    bool CreateOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                     const std::uint16_t* currentOwner, std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                     bool suppressRecursion) override
    {
        auto* dialog =
            new CDlgOwner(parent, finishedMessage, singleItemName, currentOwner, ownerOut, prepared, suppressRecursion);
        if (!dialog->IsCreated()) {
            delete dialog;
            return false;
        }
        last = dialog;
        suppressed = suppressRecursion;
        return true;
    }
    CDlgOwner* last = nullptr;
    bool suppressed = false;
};

class SetOwnerPreparationTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        workerTypes = {"CActionLogWorkerSetOwnerRowFiles"};
        ASSERT_TRUE(AddJaneKnown());
        kez::actionlog::SetPreparationDialogs(&dialogs);
        adminId = Object(folder).owner;
        a = AddContainer(CUUID(), "A", CRowFiles::kTypeFolder);
        b = AddContainer(CUUID(), "B", CRowFiles::kTypeFolder);
        fa = AddFileIn(a, "a.scn");
        fab = AddFileIn(a, "ab.scn");
        LinkInto(fab, b, "ab.scn");
    }

    // Rows as a list holds them: without owner and folder links.
    CDlgActionLog* Open(const std::vector<CUUID>& uuids, bool noRecursion = false)
    {
        rows.clear();
        std::vector<CRow*> items;
        for (const CUUID& uuid : uuids) {
            const kez::engine::ObjectRecord object = Object(uuid);
            rows.push_back(std::make_unique<CRowFiles>(serverId, uuid, Wide(object.name.c_str()),
                                                       static_cast<unsigned short>(object.type), 10, false));
            items.push_back(rows.back().get());
        }
        dialogs.last = nullptr;
        return CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, items, nullptr, nullptr, true, nullptr,
                                                               noRecursion);
    }
    static void Choose(CDlgOwner& dialog, int userId)
    {
        CComboBox& list = dialog.GetOwnerList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(list.GetItemData(i)) == userId)
                list.SetCurSel(i);
        dialog.OnSelchangeCbOwner();
    }

    CRecordingDialogs dialogs;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    int adminId = 0;
    CUUID a, b, fa, fab;
};

TEST_F(SetOwnerPreparationTest, TheCommonOwnerIsPreselected)
{
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetOwner(admin, fab, janeId, error)) << error.GetText();
    const struct
    {
        const char* what;
        std::vector<CUUID> selection;
        int common;
    } cases[] = {
        {"one owner", {fa, a}, adminId},
        {"two owners", {fa, fab}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgActionLog* window = Open(c.selection);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(dialogs.last, nullptr);
        EXPECT_EQ(dialogs.last->GetCurrentOwner(), c.common);
        const int selected = dialogs.last->GetOwnerList().GetCurSel();
        EXPECT_EQ(selected >= 0 ? static_cast<int>(dialogs.last->GetOwnerList().GetItemData(selected)) : 0, c.common);
        EXPECT_FALSE(dialogs.last->GetStartButton().IsWindowEnabled());
        dialogs.last->OnClickedPbCancel();
        // A cancelled preparation leaves no entry and closes the hidden window.
        EXPECT_TRUE(IdleUntil([] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetOwnerRowFiles", windows) == 0;
        }));
    }
}

TEST_F(SetOwnerPreparationTest, AnObjectLinkedOutsideTheSelectionKeepsItsOwner)
{
    CDlgActionLog* window = Open({a});
    ASSERT_NE(window, nullptr);
    CDlgOwner* dialog = dialogs.last;
    ASSERT_NE(dialog, nullptr);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Set owner of 'A'...");
    Choose(*dialog, janeId);
    dialog->GetWalkCheck().SetCheck(BST_CHECKED);
    dialog->OnClickedCbApplyToSubfoldersAndObjects();
    dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
    dialog->OnClickedPbSetOrContinue();
    // Auto continue starts the run as soon as the entries are there.
    ASSERT_TRUE(IdleUntil([&] { return window->GetEntryCount() == 3 && window->GetProcessedTotal() == 3; }));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }, 15000));
    for (std::size_t i = 0; i < window->GetEntryCount(); ++i) {
        const auto* item = dynamic_cast<const CRowFiles*>(window->GetEntryAt(i)->GetItem());
        ASSERT_NE(item, nullptr);
        if (item->GetUUID() == fab)
            EXPECT_EQ(Info(*window, i), L"Owner was NOT set! (Reason: External folder link found!)");
        else
            EXPECT_EQ(Info(*window, i).rfind(L"Owner set successfully! (from ", 0), 0u) << Info(*window, i);
    }
    EXPECT_EQ(Object(a).owner, janeId);
    EXPECT_EQ(Object(fa).owner, janeId);
    EXPECT_EQ(Object(fab).owner, adminId);
}

TEST_F(SetOwnerPreparationTest, TheSearchResultsOfferTheContentsOnlyForASingleContainer)
{
    const struct
    {
        const char* what;
        std::vector<CUUID> selection;
        bool suppressed;
    } cases[] = {
        {"a single folder", {a}, false},
        {"a single file", {fa}, true},
        {"two objects", {a, fa}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgActionLog* window = Open(c.selection, true);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(dialogs.last, nullptr);
        EXPECT_EQ(dialogs.last->IsSuppressed(), c.suppressed);
        dialogs.last->OnClickedPbCancel();
        EXPECT_TRUE(IdleUntil([] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetOwnerRowFiles", windows) == 0;
        }));
    }
}

TEST_F(SetOwnerPreparationTest, AnOwnerThatCannotBeReadOpensNoDialog)
{
    const auto kept = std::make_unique<CRowFiles>(serverId, fa, L"a.scn", kTypeScene, 10, false);
    const auto other = std::make_unique<CRowFiles>(serverId, fab, L"ab.scn", kTypeScene, 10, false);
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->Kill(admin, fa, error)) << error.GetText();
    EXPECT_EQ(CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, {other.get(), kept.get()}, nullptr, nullptr,
                                                              true, nullptr, false),
              nullptr);
    EXPECT_EQ(dialogs.last, nullptr);
    EXPECT_EQ(boxes.Last().text, CActionLogWorkerSetOwnerRowFiles::kSeriousError);
}

} // namespace
} // namespace kez::preparation::test
