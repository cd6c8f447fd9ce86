/*
 * Checks that both wizard pages open the properties of the right object and name themselves as the
 * parent. SetUp puts a recording IPropertySheets and a main frame in place of the application's
 * own, so a double click or a menu command ends in NewSheet, which notes its arguments and returns
 * null. TearDown restores both before the wizard itself is taken down.
 */
#include "ReplaceRefsWizardFixture.h"

#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/PropertySheetsSeam.h"

namespace kez::replacerefs::test {
namespace {

using Page1 = CReplaceReferencesWizardPage1;
using Page2 = CReplaceReferencesWizardPage2;

// Records the sheets asked for and makes none.
class CRecordingPropertySheets : public IPropertySheets
{
public:
    IPropertySheetWindow* NewSheet(CWnd* pParent, const std::wstring& title, const std::vector<CRowFiles*>& rows,
                                   std::uint32_t) override
    {
        parents.push_back(pParent);
        titles.push_back(title);
        uuids.push_back(rows.empty() ? CUUID() : rows.front()->GetUUID());
        return nullptr;
    }
    bool DoesAtLeastOneDuplicateExist(const CRowFiles&) override { return false; }
    std::vector<CWnd*> parents;
    std::vector<std::wstring> titles;
    std::vector<CUUID> uuids;
};

// The main frame opens the properties of an object, with the wizard's page as parent.
class ReplaceRefsWizardPropertiesTest : public ReplaceRefsWizardTest
{
protected:
    void SetUp() override
    {
        ReplaceRefsWizardTest::SetUp();
        // A fatal failure in the base SetUp returns only from there, so it has to be asked for
        // here.
        if (HasFatalFailure())
            return;
        previousSheets = kez::shell::SetPropertySheets(&sheets);
        previousMainWindow = app->m_pMainWnd;
        app->m_pMainWnd = &mainFrame;
    }
    void TearDown() override
    {
        if (app)
            app->m_pMainWnd = previousMainWindow;
        kez::shell::SetPropertySheets(previousSheets);
        ReplaceRefsWizardTest::TearDown();
    }

    CRecordingPropertySheets sheets;
    IPropertySheets* previousSheets = nullptr;
    CWnd* previousMainWindow = nullptr;
    CMainFrame mainFrame;
};

TEST_F(ReplaceRefsWizardPropertiesTest, EachPageOpensThePropertiesOfItsObjects)
{
    OpenNames({L"a.scn", L"b.scn"});
    CTreeCtrl& tree = Page1().GetValidSelectionTree();
    // The tree has one level for the type and one for the files, so b.scn is the second child of
    // the scenes' node.
    const HTREEITEM scenes = tree.GetChildItem(tree.GetRootItem());
    const HTREEITEM b = tree.GetNextSiblingItem(tree.GetChildItem(scenes));
    ASSERT_EQ(tree.GetItemText(b), L"b.scn");
    tree.SelectItem(b);
    // The header carries the window, the id and the code but no item, which is why b.scn is
    // selected first.
    NMHDR hdr;
    hdr.hwndFrom = tree.GetSafeHwnd();
    hdr.idFrom = Page1::IDC_TC_VALID_SELECTION;
    hdr.code = NM_DBLCLK;
    Page1().SendMessage(WM_NOTIFY, Page1::IDC_TC_VALID_SELECTION, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return !sheets.parents.empty(); }));
    EXPECT_EQ(sheets.parents.back(), static_cast<CWnd*>(&Page1()));
    EXPECT_EQ(sheets.uuids.back(), objects.at(L"b.scn").uuid);

    Search(L"ALL", false);
    // The effect is none although the drop sets sky.png as the replacement, which the second case
    // below needs.
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    Settle();
    struct SCase
    {
        UINT command;
        const wchar_t* object;
    };
    for (const SCase& c :
         {SCase{Page2::kCmdPropertiesOfOriginal, L"wood.png"}, SCase{Page2::kCmdPropertiesOfReplacement, L"sky.png"}}) {
        SCOPED_TRACE(c.command);
        Page2().SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(sheets.parents.back(), static_cast<CWnd*>(&Page2()));
        EXPECT_EQ(sheets.uuids.back(), objects.at(c.object).uuid);
    }
    // One double click and two commands make three, so none of them opened a second sheet.
    EXPECT_EQ(sheets.parents.size(), 3u);
}

} // namespace
} // namespace kez::replacerefs::test
