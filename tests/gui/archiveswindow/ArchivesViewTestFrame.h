/*
 * Hosts the content list in a real frame while its surroundings come from the test. SetUp points a
 * static link at the fixture's SContentListLinks, creates the frame and its view, then adds the
 * status bar and the toolbar to the links. The view's overrides read that structure at each call,
 * so a test changes the answers by changing links, and reads back from it which folders the view
 * opened. Fill and Listed put rows in and read their UUIDs out.
 */
#pragma once

// The content list hosted in a small frame of its own, with a status bar and an object-type
// toolbar the test holds, and an archive tree that answers from a table.

#include "base/abstractdata/RowFiles.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// What the test's archive tree answers.
struct SContentListLinks
{
    CFMFCStatusBar* statusBar = nullptr;
    CVArchivesToolBarObjectTypesAndViewType* toolBar = nullptr;
    std::map<HTREEITEM, SFilePathParts> archives;
    std::uint32_t kind = 6;
    std::vector<CUUID> openedFolders;
};

class CTestContentView : public CVArchivesView
{
public:
    // The frame creates the view itself, so the test has no constructor call through which to pass
    // its data. The pointer is static for that reason and must be set before the frame's Create.
    // While it is null the overrides answer null, false or 0.
    static inline SContentListLinks* links = nullptr;

protected:
    CFMFCStatusBar* GetStatusBar() override { return links ? links->statusBar : nullptr; }
    CVArchivesToolBarObjectTypesAndViewType* GetObjectTypeToolBar() override
    {
        return links ? links->toolBar : nullptr;
    }
    bool ResolveArchivePath(HTREEITEM item, SFilePathParts& archive) override
    {
        // Without links the default iterator only gives both branches one type. The next condition
        // tests links first, so this iterator is neither compared nor dereferenced.
        const auto it = links ? links->archives.find(item) : std::map<HTREEITEM, SFilePathParts>::iterator();
        if (!links || it == links->archives.end())
            return false;
        archive = it->second;
        return true;
    }
    std::uint32_t GetItemKind(HTREEITEM) override { return links ? links->kind : 0; }
    void SelectFolderInTree(const CUUID& folder) override
    {
        if (links)
            links->openedFolders.push_back(folder);
    }
};

class CTestContentFrame : public CVFrameWnd<CTestContentView>
{
};

// The toolbar's state set as the user's choices set it.
class CTestObjectTypeToolBar : public CVArchivesToolBarObjectTypesAndViewType
{
public:
    void SetType(std::uint16_t type)
    {
        // The old type must be saved before it is overwritten, otherwise both members would hold
        // the new one.
        m_nPreviousObjectType = m_nObjectType;
        m_nObjectType = type;
    }
};

inline HTREEITEM TreeItem(std::uintptr_t n)
{
    return reinterpret_cast<HTREEITEM>(n);
}

// A row of object n.
inline CRowFiles* ObjectRow(std::uint32_t n, std::uint16_t type, const std::wstring& name = {})
{
    // Name, size argument and link count follow from n, so rows can be told apart: n = 4 gives
    // "object4", 104 and 4 % 3 + 1 = 2 folder links. The link count stays between 1 and 3.
    auto* row = new CRowFiles(0, CUUID(n).GetGUID(), name.empty() ? L"object" + std::to_wstring(n) : name, type,
                              100 + n, false);
    row->AddFolderLinks(n % 3 + 1);
    return row;
}

class ContentListTest : public ::testing::Test
{
protected:
    static constexpr std::uintptr_t kItem = 0x51;

    void SetUp() override
    {
        // Templates outlive a single test, so this one is registered only when an earlier test has
        // not done it already.
        if (!kez::ui::FindToolBarTemplate(618))
            kez::ui::RegisterToolBarTemplate(618, {{33418, 33419, 0, 33420, 0, 33421}});
        links.archives[TreeItem(kItem)] = archive;
        // Set before Create, because the view may ask for its surroundings while it is being
        // created. Until the bars exist further down, it gets null for both of them.
        CTestContentView::links = &links;
        frame = new CTestContentFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, nullptr, 0,
                                  nullptr));
        view = frame->GetViewTyped();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(statusBar.Create(frame, 0x56008202, 630));
        const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 3));
        links.statusBar = &statusBar;
        ASSERT_TRUE(toolBar.LoadToolBar(618, 0, 0, TRUE));
        links.toolBar = &toolBar;
    }

    void TearDown() override
    {
        // A test that destroyed the window itself sets frame to null. The links are cleared only
        // after the window is gone, since they point into this fixture, which ends with the test.
        if (frame)
            frame->DestroyWindow();
        CTestContentView::links = nullptr;
    }

    std::wstring PaneText(int pane) const { return statusBar.GetPaneText(pane); }
    QString PaneStyle(int pane) const
    {
        const QLabel* label = statusBar.GetPaneLabel(pane);
        return label ? label->styleSheet() : QStringLiteral("<none>");
    }

    // The UUIDs of the listed rows, in list order.
    std::vector<CUUID> Listed() const
    {
        std::vector<CUUID> ids;
        // The cast relies on the list holding CRowFiles only, which is what Fill adds.
        for (const CRowForVListCtrl* row : view->GetList().GetRows())
            ids.push_back(static_cast<const CRowFiles*>(row)->GetUUID());
        return ids;
    }

    // One fill of the rows.
    void Fill(const std::vector<CRowFiles*>& rows, std::uint64_t expected, const CUUID* select = nullptr)
    {
        // The expected number is given apart from the rows, so a test can announce another count
        // than it adds. A failing ASSERT here leaves only Fill; the calling test goes on.
        ASSERT_TRUE(view->BeginFill(TreeItem(kItem), expected, select));
        for (CRowFiles* row : rows)
            ASSERT_TRUE(view->AddRow(row));
        ASSERT_TRUE(view->EndFill());
    }

    const SFilePathParts archive{L"/srv/archives", L"studio.kza", true};
    SContentListLinks links;
    CTestContentFrame* frame = nullptr;
    CTestContentView* view = nullptr;
    CFMFCStatusBar statusBar;
    CTestObjectTypeToolBar toolBar;
};

} // namespace kez::test
