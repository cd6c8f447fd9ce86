/*
 * Feeds made-up drags to the drop target of the combined search result list and checks the effect,
 * the highlighted row and what a drop opens or reports. The base is a finished search over one
 * server with three rows, so a case picks its situation by the row index it points at. A drag
 * counts as coming from the view's own server because it is offered under that server's display
 * name. Dropping runs through enter and over first, in the order a real drag gives.
 */
#include "DropTestSupport.h"
#include "ExploreTestIds.h"
#include "SearchResultFixture.h"

#include "base/abstractdata/RowKeyword.h"
#include "gui/explore/ExploreAssignedAddOns.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test::drops;
using kez::test::SearchResultFixture;
using kez::ui::test::RunLoopUntil;

using kez::test::explore::kTypeImage;
using kez::test::explore::kTypeScene;

// The add-ons pane's view, recording the rows it is given.
class RecordingAddOns : public kez::explore::IAssignedAddOnsView
{
public:
    // Installs itself and keeps the view it displaced, which the destructor puts back. Two of
    // these must therefore end in the reverse order of their making.
    RecordingAddOns() : m_previous(kez::explore::SetAssignedAddOnsView(this)) {}
    ~RecordingAddOns() override { kez::explore::SetAssignedAddOnsView(m_previous); }
    void ShowAddOnsOfRow(CVExploreFrame*, const CRowFiles& row, const std::wstring& text) override
    {
        shown.emplace_back(row.GetName().GetText(), text);
    }
    std::vector<std::pair<std::wstring, std::wstring>> shown;

private:
    kez::explore::IAssignedAddOnsView* m_previous;
};

class ExploreViewSearchResultDropTest : public SearchResultFixture
{
protected:
    void SetUp() override
    {
        // Server names and ids as the program resolves them.
        KezAD::SetServerDirectory(&directory);
        SearchResultFixture::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so without this return the
        // lines below would run on a view that may not exist.
        if (HasFatalFailure())
            return;
        StartSingleServerSearch();
        // The order fixes the indexes used below: 0 is a and 1 is b, both scenes, and 2 is the
        // image c.
        Batch(serverId, {NewRow(serverId, L"a.scn", kTypeScene, 1, a), NewRow(serverId, L"b.scn", kTypeScene, 1, b),
                         NewRow(serverId, L"c.png", kTypeImage, 1, c)});
        // The list's item count is sure to cover the three rows only after the end of the search,
        // and a row without an item has no rectangle to hit.
        Finished(serverId, 0);
        // Hit tests need the list laid out at a size of its own.
        main->MoveWindow(0, 0, 600, 400);
        List().MoveWindow(0, 0, 600, 400);
    }
    void TearDown() override
    {
        SearchResultFixture::TearDown();
        // The directory is a member of this fixture, so the global pointer to it must not outlive
        // the case. It is cleared after the base has closed the windows.
        KezAD::SetServerDirectory(nullptr);
    }
    CVListCtrl& List() { return main->GetListCtrl(); }
    // The name a drag of this console gives the embedded server.
    std::wstring SourceName() const { return CKezDbServerBase::GetDisplayName(connection.get()); }
    // Gives a point 5 pixels inside the left edge at half the row's height. A row from y 20 to y
    // 40 is hit at y 30.
    CPoint At(int index)
    {
        RECT rect{};
        List().GetItemRect(index, &rect, LVIR_BOUNDS);
        return CPoint(rect.left + 5, (rect.top + rect.bottom) / 2);
    }
    DROPEFFECT Over(QMimeData& data, CPoint point)
    {
        COleDataObject object(&data);
        target.OnDragEnter(&List(), &object, kNoKey, point);
        return target.OnDragOver(&List(), &object, kNoKey, point);
    }
    // Hands the effect of the last over step to the drop. The result is the drop's own, which the
    // cases expect to be none even where an operation was opened.
    DROPEFFECT Drop(QMimeData& data, CPoint point)
    {
        COleDataObject object(&data);
        const DROPEFFECT effect = Over(data, point);
        return target.OnDropEx(&List(), &object, effect, DROPEFFECT_COPY | DROPEFFECT_LINK, point);
    }
    // The uuid decides whether the dragged file is the row under the pointer, the type whether the
    // two match.
    std::unique_ptr<QMimeData> Dragged(const CUUID& uuid, const std::wstring& name, unsigned short type)
    {
        return OfferFiles(SourceName(), {FileRow(serverId, uuid, name, type, CUUID())});
    }

    CUUID a = NewUUID();
    CUUID b = NewUUID();
    CUUID c = NewUUID();
    CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult target;
    kez::shell::CServerDirectoryOfServers directory;
};

TEST_F(ExploreViewSearchResultDropTest, OneFileOntoAnotherOfItsTypeOpensTheOverwrite)
{
    CRecordingOperations operations;
    struct SCase
    {
        CUUID dragged;
        unsigned short type;
        int over;
        DROPEFFECT effect;
    };
    const SCase cases[] = {
        {a, kTypeScene, 1, DROPEFFECT_COPY}, // onto another scene
        {a, kTypeScene, 0, DROPEFFECT_NONE}, // onto itself
        {a, kTypeScene, 2, DROPEFFECT_NONE}, // onto a file of another type
    };
    for (const SCase& test : cases) {
        std::unique_ptr<QMimeData> data = Dragged(test.dragged, L"a.scn", test.type);
        EXPECT_EQ(Over(*data, At(test.over)), test.effect) << test.over;
        // The highlight has to follow the effect: the first case marks row 1, the other two leave
        // -1, which is no row.
        EXPECT_EQ(List().GetDropHighlight(), test.effect == DROPEFFECT_COPY ? test.over : -1) << test.over;
        target.OnDragLeave(&List());
        EXPECT_EQ(List().GetDropHighlight(), -1);
    }
    EXPECT_TRUE(operations.opened.empty());

    std::unique_ptr<QMimeData> data = Dragged(a, L"a.scn", kTypeScene);
    EXPECT_EQ(Drop(*data, At(1)), DROPEFFECT_NONE);
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eOverwriteFile);
    ASSERT_EQ(operations.opened[0].rows.size(), 1u);
    EXPECT_EQ(operations.opened[0].rows[0], a);
    EXPECT_EQ(operations.opened[0].targetRow, b);
    EXPECT_EQ(List().GetDropHighlight(), -1);
    // Onto itself nothing opens.
    Drop(*data, At(0));
    EXPECT_EQ(operations.opened.size(), 1u);
}

TEST_F(ExploreViewSearchResultDropTest, DroppedKeywordsNeedASelectionAndTheViewsServer)
{
    kez::test::MessageBoxResponder boxes(IDOK);
    ClipboardUtility::CClipboardKezKeywords keywords(SourceName(), 0);
    keywords.AddRow(CRowKeyword(7));
    std::unique_ptr<QMimeData> data = Offer(keywords);
    // Hovering already accepts the keyword although no file is selected. The missing selection is
    // reported only by the drop.
    EXPECT_EQ(Over(*data, At(0)), DROPEFFECT_LINK);
    EXPECT_EQ(Drop(*data, At(0)), DROPEFFECT_NONE);
    ASSERT_TRUE(RunLoopUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().text, L"Please,\nselect first the files that you want to assign the dropped keywords.");

    ClipboardUtility::CClipboardKezKeywords foreign(L"Depot", 0);
    foreign.AddRow(CRowKeyword(7));
    std::unique_ptr<QMimeData> foreignData = Offer(foreign);
    // A row is selected first, so that the drop gets past the question of the selection and the
    // message can only be about the server.
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Drop(*foreignData, At(0));
    ASSERT_TRUE(RunLoopUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nbut you may not drop keywords from another server.");
}

TEST_F(ExploreViewSearchResultDropTest, ANewlySelectedRowGoesToTheAddOnsPaneWithTheSearchText)
{
    RecordingAddOns addOns;
    // This text is shared beyond the fixture, hence the clear at the end of the case.
    kez::explore::SearchResultFreeText() = L"needle";
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(addOns.shown.size(), 1u);
    EXPECT_EQ(addOns.shown[0], std::make_pair(std::wstring(L"b.scn"), std::wstring(L"needle")));
    // A second selected row is no single selection.
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(addOns.shown.size(), 1u);
    kez::explore::SearchResultFreeText().clear();
}

} // namespace
