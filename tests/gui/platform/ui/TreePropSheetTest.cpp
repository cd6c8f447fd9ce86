/*
 * Builds property sheets whose pages are listed in a tree and checks that page index, tree item,
 * selection and shown caption stay in step. Captions such as "General::Login" are split into
 * levels, and a level that no page names becomes a node without a page. A change may start from a
 * click, from SetActivePage or from a registered window message, and the tests look at both sides
 * afterwards. Pages are added and the modes set before Create, after which the tree control can be
 * used.
 */
#include "gui/platform/ui/TreePropSheet.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/PropertyPage.h"

#include <QAbstractItemModelTester>
#include <QSizeGrip>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TreePropSheet::CTreePropSheetEx;

class CPathPage : public CPropertyPage
{
public:
    CPathPage(UINT nIDTemplate, const wchar_t* caption) : CPropertyPage(nIDTemplate) { m_strCaption = caption; }
    // Returning FALSE is how a property page keeps the sheet from leaving it; the flag lets a test
    // switch this on and off.
    BOOL OnKillActive() override { return refuseLeave ? FALSE : CPropertyPage::OnKillActive(); }
    bool refuseLeave = false;
};

class TreePropSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The position in this list is the page index used throughout the tests, 0 to 4. "Network"
        // occurs only as a prefix, so it gets a node but no page.
        const wchar_t* captions[] = {L"General", L"General::Login", L"General::Login::Profiles", L"Network::Proxy",
                                     L"Network::Timeouts"};
        UINT id = 201;
        for (const wchar_t* caption : captions) {
            pages.push_back(std::make_unique<CPathPage>(id++, caption));
            // The sheet is given a plain pointer, while the pages vector keeps ownership.
            sheet.AddPage(pages.back().get());
        }
        sheet.SetTreeViewMode(TRUE, TRUE, FALSE);
        sheet.SetAutoExpandTree(true);
        sheet.SetSkipEmptyPages(true);
        sheet.SetSplitterMovable(false);
        ASSERT_TRUE(sheet.Create());
        ASSERT_NE(sheet.GetPageTreeControl(), nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(Tree().GetView()->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Members are destroyed in reverse order, the pages before the sheet, so the window is closed
    // here while the pages still exist.
    void TearDown() override { sheet.DestroyWindow(); }
    CTreeCtrl& Tree() { return *sheet.GetPageTreeControl(); }
    // Goes down one level for each part and compares siblings by their text. Returns null as soon
    // as a part is missing, and TVI_ROOT for an empty path.
    HTREEITEM Find(const std::vector<std::wstring>& path)
    {
        HTREEITEM item = TVI_ROOT;
        for (const std::wstring& part : path) {
            HTREEITEM child = Tree().GetChildItem(item);
            // Ends either on the matching sibling or on null when the siblings run out.
            while (child && Tree().GetItemText(child) != part)
                child = Tree().GetNextSiblingItem(child);
            if (!child)
                return nullptr;
            item = child;
        }
        return item;
    }
    void ClickOn(HTREEITEM item)
    {
        RECT rect;
        // A fatal failure leaves only this helper, so the test goes on without the click. The item
        // must be on show to have a rectangle.
        ASSERT_TRUE(Tree().GetItemRect(item, &rect, TRUE));
        QTest::mouseClick(Tree().GetView()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left + 3, (rect.top + rect.bottom) / 2));
    }

    CTreePropSheetEx sheet{L"Options"};
    std::vector<std::unique_ptr<CPathPage>> pages;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TreePropSheetTest, TheTreeIsBuiltFromCaptionPaths)
{
    EXPECT_FALSE(sheet.GetWidget()->findChild<QTabBar*>()->isVisible());
    ASSERT_NE(Find({L"General"}), nullptr);
    EXPECT_EQ(sheet.GetTreeItemPage(Find({L"General"})), 0);
    EXPECT_EQ(sheet.GetTreeItemPage(Find({L"General", L"Login", L"Profiles"})), 2);
    // "Network" has no page of its own and appears once.
    HTREEITEM network = Find({L"Network"});
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(sheet.GetTreeItemPage(network), -1);
    // No sibling follows, so the two pages below "Network" share one node.
    EXPECT_EQ(Tree().GetNextSiblingItem(network), nullptr);
    EXPECT_EQ(sheet.GetPageTreeItem(4), Find({L"Network", L"Timeouts"}));
    // Wholly expanded, and the active page is the selection.
    EXPECT_TRUE(Tree().GetItemState(network, TVIS_EXPANDED));
    EXPECT_TRUE(Tree().GetItemState(Find({L"General", L"Login"}), TVIS_EXPANDED));
    EXPECT_EQ(Tree().GetSelectedItem(), sheet.GetPageTreeItem(0));
    // For a nested page the caption is only the last part of its path: page 3 is "Proxy", not
    // "Network::Proxy".
    EXPECT_EQ(sheet.GetPageCaptionText(), L"General");
}

TEST_F(TreePropSheetTest, ClicksInTheTreeChooseThePages)
{
    ClickOn(sheet.GetPageTreeItem(3));
    EXPECT_EQ(sheet.GetActiveIndex(), 3);
    EXPECT_EQ(sheet.GetPageCaptionText(), L"Proxy");
    EXPECT_TRUE(pages[3]->GetWidget()->isVisible());
    // A node without a page goes on to the next page down.
    ClickOn(Find({L"General"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    ClickOn(Find({L"Network"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 3);
    // The selection does not stay on the clicked node but moves on to the item of the page that
    // was opened.
    EXPECT_EQ(Tree().GetSelectedItem(), sheet.GetPageTreeItem(3));
    // A page that refuses to be left keeps the tree on it.
    pages[3]->refuseLeave = true;
    ClickOn(sheet.GetPageTreeItem(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 3);
    // The click alone would select page 1's item, so the selection has to be put back when the
    // page change is refused.
    EXPECT_EQ(Tree().GetSelectedItem(), sheet.GetPageTreeItem(3));
    pages[3]->refuseLeave = false;
    // Code that changes the page moves the tree too.
    ASSERT_TRUE(sheet.SetActivePage(2));
    EXPECT_EQ(Tree().GetSelectedItem(), sheet.GetPageTreeItem(2));
    EXPECT_EQ(sheet.GetPageCaptionText(), L"Profiles");
}

TEST_F(TreePropSheetTest, EnablePageMessageGreysAPageOut)
{
    // Registering the same name again yields the same number, so a sender needs only the string
    // and not the class.
    const UINT message = ::RegisterWindowMessageW(L"WMU_TPS_ENABLEPAGE");
    EXPECT_EQ(message, CTreePropSheetEx::WMU_TPS_ENABLEPAGE);
    EXPECT_TRUE(sheet.SendMessage(message, reinterpret_cast<WPARAM>(pages[4].get()), FALSE));
    EXPECT_FALSE(sheet.IsPageEnabled(4));
    QAbstractItemModel* model = Tree().GetView()->model();
    // "Network" is row 1 of the top level and "Timeouts" row 1 below it.
    const QModelIndex timeouts = model->index(1, 0, model->index(1, 0));
    EXPECT_EQ(timeouts.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0x80, 0x80));
    ClickOn(sheet.GetPageTreeItem(4));
    // A click on a greyed page changes neither the active page nor the selection, though the item
    // stays in the tree.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(Tree().GetSelectedItem(), sheet.GetPageTreeItem(0));
    // Enabled again, it can be chosen.
    EXPECT_TRUE(sheet.SendMessage(message, reinterpret_cast<WPARAM>(pages[4].get()), TRUE));
    EXPECT_TRUE(sheet.IsPageEnabled(4));
    // Enabling removes the colour altogether, so the view falls back to its normal text colour.
    EXPECT_FALSE(timeouts.data(Qt::ForegroundRole).isValid());
    ClickOn(sheet.GetPageTreeItem(4));
    EXPECT_EQ(sheet.GetActiveIndex(), 4);
    // A page that is not in the sheet, and the tree-item form.
    CPathPage stranger(299, L"Stranger");
    // The page is looked up in the sheet, and an unknown one is answered with FALSE.
    EXPECT_FALSE(sheet.SendMessage(message, reinterpret_cast<WPARAM>(&stranger), FALSE));
    EXPECT_TRUE(sheet.SendMessage(CTreePropSheetEx::WMU_TPS_ENABLETREEITEM,
                                  reinterpret_cast<WPARAM>(sheet.GetPageTreeItem(1)), FALSE));
    EXPECT_FALSE(sheet.IsPageEnabled(1));
}

} // namespace

namespace {

// A page of a given size in pixels.
class CSizedPage : public CPropertyPage
{
public:
    CSizedPage(UINT nIDTemplate, const wchar_t* caption, int cx, int cy) : CPropertyPage(nIDTemplate)
    {
        m_strCaption = caption;
        // Sets the page's size directly, as width and height from the origin.
        m_rcInitial = RECT{0, 0, cx, cy};
    }
};

TEST(TreePropSheetCaptions, MnemonicsStayOutOfTheTreeAndTheCaption)
{
    CSizedPage small(301, L"&General", 200, 150);
    // A single ampersand marks a mnemonic and is dropped, a double one stands for a real
    // ampersand: "Add-&Ons && more" becomes "Add-Ons & more".
    CSizedPage wide(302, L"Add-&Ons && more", 400, 300);
    CTreePropSheetEx sheet(L"Properties");
    // The pages are declared before the sheet and so outlive it, as it refers to them by pointer.
    sheet.AddPage(&small);
    sheet.AddPage(&wide);
    sheet.SetTreeViewMode(TRUE, TRUE, TRUE);
    sheet.SetTreeWidth(150);
    sheet.SetSplitterMovable(false);
    ASSERT_TRUE(sheet.Create());
    CTreeCtrl& tree = *sheet.GetPageTreeControl();
    EXPECT_EQ(tree.GetItemText(sheet.GetPageTreeItem(0)), L"General");
    EXPECT_EQ(tree.GetItemText(sheet.GetPageTreeItem(1)), L"Add-Ons & more");
    EXPECT_EQ(sheet.GetPageCaptionText(), L"General");
    // The caption is cleaned again on each page change, not only for the page shown first.
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetPageCaptionText(), L"Add-Ons & more");
    sheet.DestroyWindow();
}

} // namespace
