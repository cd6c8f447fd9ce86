/*
 * Opens the add-ons window and drives it by calling its handlers, posting sizes or setting check
 * boxes, then reads back captions, row counts, visibility and window sizes. The tests share the
 * fixture's `window`, `serverId` and the info view from InfoView(), which records the servers it
 * was told to show and counts the requests for XML. Most paths start at the frame or its toolbar
 * and end in a pane: a server change reaches the tree, a selection reaches the property lists, the
 * XML text and the central preview. Toolbar checks call UpdateToolBar() before they read a button,
 * because button state follows a pane change only at the next update.
 */
#include "AddOnsWindowFixture.h"
#include "support/OwnedTopLevelWindow.h"
#include "support/WindowText.h"

#include "base/platform/kezdbi/VQZAddons.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/RowProperty.h"
#include "gui/addons/VAddOnsProperties.h"
#include "gui/addons/VAddOnsPropertiesField.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WinAppEx.h"

#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

using namespace NVQZAddons;

namespace kez::addons::test {

namespace {

const CUUID kFrameTemplate("A1000000-0000-4000-8000000000000001");
const CUUID kFrameEntry("B1000000-0000-4000-8000000000000001");
const CUUID kEntry2("B1000000-0000-4000-8000000000000002");

// Builds the published template the pane tests share. The order of the entries matters: callers
// take "Take" with front() and "Lens" with back(), and the preview test expects exactly these two
// children.
CVQZTemplate Shot()
{
    CVQZTemplateValues values(kFrameTemplate);
    values.SetName("Shot");
    values.SetComment("Per shot");
    values.SetStage(eStagePublished);
    CVQZTemplateData data;
    CVQZTemplateEntry take(CVQZTemplateEntryBase("Take", kFrameEntry, eDataTypeString));
    take.SetComment("The take");
    // EXPECT is used here because the ASSERT macros of Google Test need a function that returns
    // void.
    EXPECT_TRUE(data.AddSubEntry(take));
    EXPECT_TRUE(data.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Lens", kEntry2, eDataTypeNumber))));
    return CVQZTemplate(values, data);
}

using kez::test::WindowText;

class VAddOnsFrameTest : public AddOnsWindowFixture
{
protected:
    // Returns the style bits of the button with this command id. A missing toolbar gives index -1,
    // so the toolbar is not dereferenced, and a missing button gives style 0. Checked() and
    // Disabled() therefore both read false for a button that is not there, and only a true result
    // shows that it exists.
    UINT ButtonStyle(UINT id)
    {
        CVAddOnsToolBar* toolBar = window->GetpToolBar();
        const int index = toolBar ? toolBar->CommandToIndex(id) : -1;
        return index < 0 ? 0 : toolBar->GetButtonStyle(index);
    }
    bool Checked(UINT id) { return (ButtonStyle(id) & TBBS_CHECKED) != 0; }
    bool Disabled(UINT id) { return (ButtonStyle(id) & TBBS_DISABLED) != 0; }
    // A null pane counts as not visible, so a true result also shows that the pane exists.
    bool Visible(const CVDockablePaneBase* pane) { return pane && pane->IsVisible(); }

    // Dereferences without a check, so the window must be open and must have its properties view.
    CVAddOnsViewProperties& Properties() { return *window->GetViewProperties(); }
};

} // namespace

TEST_F(VAddOnsFrameTest, OpensOnceWithItsPanesAndShowsTheCurrentServer)
{
    EXPECT_EQ(WindowText(*window), L"Administer add-ons");
    ASSERT_NE(window->GetpFrameInner(), nullptr);
    ASSERT_NE(window->GetpToolBar(), nullptr);
    ASSERT_NE(window->GetViewMain(), nullptr);
    ASSERT_NE(window->GetpPaneAddOns(), nullptr);
    ASSERT_NE(window->GetpPaneProperties(), nullptr);
    ASSERT_NE(window->GetpPaneXML(), nullptr);
    EXPECT_EQ(WindowText(*window->GetpPaneAddOns()), L"Add-ons");
    EXPECT_EQ(WindowText(*window->GetpPaneProperties()), L"Properties");
    EXPECT_EQ(WindowText(*window->GetpPaneXML()), L"XML");
    QMainWindow* widget = window->GetMainWindowWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSize(), QSize(500, 400));

    ASSERT_NE(InfoView(), nullptr);
    EXPECT_EQ(window->GetpToolBar()->GetCurrentServer(), serverId);
    ASSERT_FALSE(InfoView()->servers.empty());
    // The last recorded server is the one the tree was told to show most recently; the list must
    // not be empty for back() to be valid, hence the ASSERT before it.
    EXPECT_EQ(InfoView()->servers.back(), serverId);

    // A second Display brings the same window forward and makes no second one.
    CVAddOnsFrame* first = window;
    CVAddOnsFrame::Display(nullptr);
    EXPECT_EQ(CVAddOnsFrame::FindOpen(), first);
    // The pointer comparison shows that the window found is still the first one, and the count
    // shows that it is registered under its id.
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(CVAddOnsFrame::kWindowId), 1U);
}

TEST_F(VAddOnsFrameTest, OpensAsItsOwnTopLevelWindowOwnedByItsParent)
{
    // The helper below opens the window type itself, so the fixture's window is closed first. The
    // pointer is cleared because it names a destroyed window.
    window->DestroyWindow();
    window = nullptr;
    kez::ui::test::ExpectOpensAsOwnTopLevelWindowOwnedByItsParent<CVAddOnsFrame>();
}

TEST_F(VAddOnsFrameTest, WithoutATreeTheAddOnsPaneStaysEmpty)
{
    window->DestroyWindow();
    // The setter hands back the factory that was installed. The null factory stays in place only
    // while Display() builds the window, and the old one is restored before the first ASSERT: a
    // failing ASSERT leaves the test at once and would otherwise leave the null factory behind for
    // later tests.
    const AddOnsInfoViewFactory factory = SetAddOnsInfoViewFactory(nullptr);
    CVAddOnsFrame::Display(nullptr);
    window = CVAddOnsFrame::FindOpen();
    SetAddOnsInfoViewFactory(factory);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetpPaneAddOns(), nullptr);
    EXPECT_EQ(window->GetInfoViewWnd(), nullptr);
    EXPECT_EQ(window->GetInfoView(), nullptr);
    // The server combo and the XML box have no tree to tell.
    window->GetpFrameInner()->OnSelchangeCbServer();
    window->GetpToolBar()->OnAfterChangingServer();
    window->GetViewXML()->OnBnClickedCbShowAsBetterHumanReadable();
    // The toolbar keeps its own server selection, which does not depend on a tree being there.
    EXPECT_EQ(window->GetpToolBar()->GetCurrentServer(), serverId);
}

TEST_F(VAddOnsFrameTest, ServerComboFollowsSelectionAndLogout)
{
    CVAddOnsToolBar* toolBar = window->GetpToolBar();
    CCbServerInToolBar* combo = toolBar->GetServerCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 1);
    // Baseline for the next check: opening the window has already told the tree about a server, so
    // only growth beyond this number would mean a reload.
    const std::size_t calls = InfoView()->servers.size();

    // Choosing the server already shown does not reload the tree.
    window->GetpFrameInner()->OnSelchangeCbServer();
    EXPECT_EQ(InfoView()->servers.size(), calls);

    // At logout the server leaves the combo at once, and the tree shows none.
    const unsigned short id = serverId;
    EXPECT_TRUE(window->OnServerDetached(&id, false));
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(toolBar->GetCurrentServer(), 0);
    // With the combo empty, the selection handler passes server 0 on, which is how the tree learns
    // that no server is chosen.
    window->GetpFrameInner()->OnSelchangeCbServer();
    ASSERT_FALSE(InfoView()->servers.empty());
    EXPECT_EQ(InfoView()->servers.back(), 0);

    // A login posts the server to the toolbar, which attaches it on its own turn.
    EXPECT_TRUE(window->OnServerAttached(nullptr, &id, true));
    // The count is still 0 straight after the call because the attach was only posted. Until()
    // waits for it to be handled; reading the combo without that wait would see the old state.
    EXPECT_EQ(combo->GetCount(), 0);
    ASSERT_TRUE(Until([&] { return combo->GetCount() == 1; }));
    window->GetpFrameInner()->OnSelchangeCbServer();
    EXPECT_EQ(toolBar->GetCurrentServer(), serverId);
    EXPECT_EQ(InfoView()->servers.back(), serverId);
}

// The check mark of "Properties" records what the user wants, while its visibility also depends on
// "Add-ons". The steps run on one window, so each block starts from the state the block before it
// left.
TEST_F(VAddOnsFrameTest, PaneSwitchesFoldThePropertiesWithTheAddOnsPane)
{
    CVAddOnsFrameInner* inner = window->GetpFrameInner();
    UpdateToolBar();
    EXPECT_TRUE(Checked(kIdShowHideAddOns));
    EXPECT_TRUE(Checked(kIdShowHideProperties));
    EXPECT_TRUE(Checked(kIdShowHideXML));

    // Hiding "Add-ons" hides "Properties" too; its button is disabled and keeps its check.
    inner->OnShowHideAddOns();
    UpdateToolBar();
    EXPECT_FALSE(Visible(window->GetpPaneAddOns()));
    EXPECT_FALSE(Visible(window->GetpPaneProperties()));
    EXPECT_FALSE(Checked(kIdShowHideAddOns));
    EXPECT_TRUE(Disabled(kIdShowHideProperties));
    EXPECT_TRUE(Checked(kIdShowHideProperties));

    // Back with "Add-ons", "Properties" comes back as its button was checked.
    inner->OnShowHideAddOns();
    UpdateToolBar();
    EXPECT_TRUE(Visible(window->GetpPaneAddOns()));
    EXPECT_TRUE(Visible(window->GetpPaneProperties()));
    EXPECT_FALSE(Disabled(kIdShowHideProperties));

    // "Properties" closed on its own: unchecked at the next update, and it stays hidden when
    // "Add-ons" returns.
    inner->OnShowHideProperties();
    UpdateToolBar();
    EXPECT_FALSE(Checked(kIdShowHideProperties));
    inner->OnShowHideAddOns();
    // The first call hides "Add-ons" and the second shows it again. "Properties" was unchecked
    // before the pair, so it does not come back, unlike in the block above where its check was
    // still set.
    inner->OnShowHideAddOns();
    UpdateToolBar();
    EXPECT_TRUE(Visible(window->GetpPaneAddOns()));
    EXPECT_FALSE(Visible(window->GetpPaneProperties()));

    // The XML pane folds independently of the other two: the same handler hides it and then shows
    // it again.
    inner->OnShowHideXML();
    UpdateToolBar();
    EXPECT_FALSE(Visible(window->GetpPaneXML()));
    EXPECT_FALSE(Checked(kIdShowHideXML));
    inner->OnShowHideXML();
    UpdateToolBar();
    EXPECT_TRUE(Visible(window->GetpPaneXML()));
}

TEST_F(VAddOnsFrameTest, ToolTipsFollowTheSwitches)
{
    CVAddOnsFrameInner* inner = window->GetpFrameInner();
    UpdateToolBar();
    const auto tip = [&](UINT id) {
        CMFCToolBarButton button(id, -1, L"");
        std::wstring text;
        return inner->GetToolbarButtonToolTipText(&button, text) ? text : std::wstring(L"<none>");
    };
    EXPECT_EQ(tip(kIdCbServer), L"Server");
    EXPECT_EQ(tip(kIdShowHideAddOns), L"Hide add-ons");
    EXPECT_EQ(tip(kIdShowHideProperties), L"Hide properties");
    EXPECT_EQ(tip(kIdShowHideXML), L"Hide XML");
    // An id that is none of the toolbar commands above gets no tip from the window.
    EXPECT_EQ(tip(1), L"<none>");
    inner->OnShowHideAddOns();
    inner->OnShowHideXML();
    UpdateToolBar();
    EXPECT_EQ(tip(kIdShowHideAddOns), L"Show add-ons");
    EXPECT_EQ(tip(kIdShowHideXML), L"Show XML");
}

TEST_F(VAddOnsFrameTest, PropertiesPaneListsTheSelection)
{
    CVAddOnsViewProperties& pane = Properties();
    const bool no = false;
    const bool yes = true;
    // A null half is cleared here because the last flag is false. The later call with a null
    // template and a true last flag keeps the template half instead, so null alone does not say
    // which of the two happens.
    pane.Update(nullptr, nullptr, &no, &no);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"No add-on properties to display!");
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"No field properties to display!");
    EXPECT_FALSE(pane.GetTemplateBox().IsWindowEnabled());
    EXPECT_FALSE(pane.GetEntryBox().IsWindowEnabled());
    EXPECT_EQ(pane.GetTemplateList().GetRowCount(), 0U);
    RECT upper{};
    RECT lower{};
    pane.GetTemplateBox().GetWindowRect(&upper);
    pane.GetEntryBox().GetWindowRect(&lower);
    // With no rows, the template list takes up no height, so the entry box begins exactly where
    // the template box ends.
    EXPECT_EQ(lower.top, upper.bottom);

    const CVQZTemplate shot = Shot();
    CVAddOnsProperties templateProperties;
    kez::addons::FillTemplateProperties(&templateProperties, shot, serverId);
    CVAddOnsPropertiesField entryProperties;
    kez::addons::FillEntryProperties(&entryProperties, shot.GetTemplateData().GetSubEntries().front());
    // Now both halves have data: the captions name the selected items and the boxes become usable.
    // The entry half shows "Take", the first entry of the template.
    pane.Update(&templateProperties, &entryProperties, &no, &no);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"Add-on 'Shot'");
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"Field 'Take'");
    EXPECT_TRUE(pane.GetTemplateBox().IsWindowEnabled());
    ASSERT_EQ(pane.GetTemplateList().GetRowCount(), 10U);
    ASSERT_EQ(pane.GetEntryList().GetRowCount(), 6U);
    // Rows come back through a base type, so the cast also checks that the list holds property
    // rows. The indices fix the display order: the UUID comes first and the stage is fourth.
    const auto* first = dynamic_cast<CRowProperty*>(pane.GetTemplateList().GetRowAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), L"UUID");
    const auto* stage = dynamic_cast<CRowProperty*>(pane.GetTemplateList().GetRowAt(3));
    EXPECT_EQ(stage->GetName(), L"Stage");
    EXPECT_EQ(stage->GetValue(), L"Published");

    // Each list is exactly as high as its rows.
    ASSERT_GT(pane.GetRowHeight(), 0U);
    // Takes the height from screen coordinates, where only the difference counts. The cast makes
    // it unsigned, like the row height it is compared with.
    const auto height = [](const CWnd& wnd) {
        RECT rect{};
        wnd.GetWindowRect(&rect);
        return static_cast<std::uint32_t>(rect.bottom - rect.top);
    };
    // These products mean something only because the row height was asserted to be above zero:
    // with a height of 0, a collapsed list would match as well.
    EXPECT_EQ(height(pane.GetTemplateList()), 10 * pane.GetRowHeight());
    EXPECT_EQ(height(pane.GetEntryList()), 6 * pane.GetRowHeight());

    // Keeping the template half changes neither its list nor its caption.
    CVAddOnsPropertiesField lens;
    kez::addons::FillEntryProperties(&lens, shot.GetTemplateData().GetSubEntries().back());
    pane.Update(nullptr, &lens, &no, &yes);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"Add-on 'Shot'");
    EXPECT_EQ(pane.GetTemplateList().GetRowCount(), 10U);
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"Field 'Lens'");

    // Folding the template half moves the entry half up below the first box.
    pane.GetTemplateBox().SetCheck(BST_UNCHECKED);
    // SetCheck changes the box but sends no click notification, so the handler has to be called by
    // hand for the layout to follow.
    pane.OnBnClickedCbShowAddOnsProperties();
    EXPECT_EQ(height(pane.GetTemplateList()), 0U);
    pane.GetTemplateBox().GetWindowRect(&upper);
    pane.GetEntryBox().GetWindowRect(&lower);
    EXPECT_EQ(lower.top, upper.bottom);
    pane.GetTemplateBox().SetCheck(BST_CHECKED);
    pane.OnBnClickedCbShowAddOnsProperties();
    // Unfolding brings back the full height of ten rows, so folding hides the rows and does not
    // remove them.
    EXPECT_EQ(height(pane.GetTemplateList()), 10 * pane.GetRowHeight());
    pane.GetEntryBox().SetCheck(BST_UNCHECKED);
    pane.OnBnClickedCbShowAddOnsPropertiesField();
    EXPECT_EQ(height(pane.GetEntryList()), 0U);
}

TEST_F(VAddOnsFrameTest, PropertiesColumnsShareTheWidth)
{
    CVAddOnsViewProperties& pane = Properties();
    // The first column stays at 100 and the second takes the rest: 300 gives 200, and 301 gives
    // 201. The odd width shows that no pixel is lost to rounding.
    for (const int width : {300, 301}) {
        SCOPED_TRACE(width);
        // Sending WM_SIZE directly hands the pane an exact width, independent of the real size of
        // the window around it.
        pane.SendMessage(WM_SIZE, 0, MAKELPARAM(width, 200));
        EXPECT_EQ(pane.GetTemplateList().GetColumnWidth(0), 100);
        EXPECT_EQ(pane.GetTemplateList().GetColumnWidth(1), width - 100);
        EXPECT_EQ(pane.GetEntryList().GetColumnWidth(1), width - 100);
    }
}

TEST_F(VAddOnsFrameTest, XmlPaneShowsReadableOrPlainLayout)
{
    CVAddOnsViewXML* xml = window->GetViewXML();
    ASSERT_NE(xml, nullptr);
    const CVQZTemplate shot = Shot();
    std::string readable;
    std::string plain;
    GetTemplateXML(shot, readable, true);
    GetTemplateXML(shot, plain, false);
    // If both layouts were the same text, the comparisons below could not tell which one the pane
    // shows.
    ASSERT_NE(readable, plain);

    // Nothing selected: empty, and the box changes nothing.
    EXPECT_TRUE(xml->IsReadable());
    xml->ShowTemplate(nullptr);
    EXPECT_EQ(xml->GetText(), L"");
    xml->GetReadableBox().SetCheck(BST_UNCHECKED);
    xml->OnBnClickedCbShowAsBetterHumanReadable();
    // The click still makes one request although no template is selected; the pane simply stays
    // empty.
    EXPECT_EQ(InfoView()->xmlRequests, 1);
    EXPECT_EQ(xml->GetText(), L"");

    // The box asks the tree to render again, in the layout it now chooses.
    InfoView()->shown = shot;
    xml->GetReadableBox().SetCheck(BST_CHECKED);
    xml->OnBnClickedCbShowAsBetterHumanReadable();
    // The XML is produced as narrow text while the pane holds wide text, so the expected string is
    // converted before the comparison.
    EXPECT_EQ(xml->GetText(), kez::utils::NarrowToWide(readable));
    xml->GetReadableBox().SetCheck(BST_UNCHECKED);
    xml->OnBnClickedCbShowAsBetterHumanReadable();
    EXPECT_EQ(xml->GetText(), kez::utils::NarrowToWide(plain));
    // Three clicks in this test, three requests: each use of the box asks the tree exactly once.
    EXPECT_EQ(InfoView()->xmlRequests, 3);
}

TEST_F(VAddOnsFrameTest, XmlPaneFindBarFollowsTheContent)
{
    CVAddOnsViewXML* xml = window->GetViewXML();
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->GetFindBar().GetSafeHwnd(), nullptr);
    const CVQZTemplate shot = Shot();
    xml->ShowTemplate(&shot);
    // This is the only search the test starts. Each result count after new content must come from
    // the pane repeating it by itself.
    xml->GetFindBar().InitiateSearch(L"Lens", 0, 0);
    EXPECT_EQ(xml->GetSearchAdapter().GetResults().size(), 1U);

    // New content is searched again for the same text: no marks left from the old one.
    CVQZTemplate other = shot;
    // Empty data removes both entries, so "Lens" no longer occurs in the XML while the template's
    // own name stays. Going back to the full template must then find the one match again.
    other.GetTemplateData() = CVQZTemplateData();
    xml->ShowTemplate(&other);
    EXPECT_TRUE(xml->GetSearchAdapter().GetResults().empty());
    xml->ShowTemplate(&shot);
    EXPECT_EQ(xml->GetSearchAdapter().GetResults().size(), 1U);
    xml->ShowTemplate(nullptr);
    EXPECT_TRUE(xml->GetSearchAdapter().GetResults().empty());
}

TEST_F(VAddOnsFrameTest, TreeSelectionReachesThePanesAndThePreview)
{
    const CVQZTemplate shot = Shot();
    // Both references point into `shot`, which has to outlive each use of them.
    const CVQZTemplateEntry& take = shot.GetTemplateData().GetSubEntries().front();
    const CVQZTemplateEntry& lens = shot.GetTemplateData().GetSubEntries().back();
    CVAddOnsViewProperties& pane = Properties();

    window->UpdateProperties(&shot, &take, false, false);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"Add-on 'Shot'");
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"Field 'Take'");
    EXPECT_EQ(pane.GetTemplateList().GetRowCount(), 10U);
    // Another entry of the same template: the template half stays.
    window->UpdateProperties(nullptr, &lens, false, true);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"Add-on 'Shot'");
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"Field 'Lens'");
    // With both flags false, two null pointers clear both halves, including the template half that
    // the call before had kept.
    window->UpdateProperties(nullptr, nullptr, false, false);
    EXPECT_EQ(WindowText(pane.GetTemplateBox()), L"No add-on properties to display!");
    EXPECT_EQ(WindowText(pane.GetEntryBox()), L"No field properties to display!");

    EXPECT_TRUE(window->IsXMLReadable());
    window->GetViewXML()->GetReadableBox().SetCheck(BST_UNCHECKED);
    // The answer follows the box itself: it changes here without the click handler having run.
    EXPECT_FALSE(window->IsXMLReadable());
    // The text is shown as given, with no template behind it.
    window->ShowXML(L"<Template/>");
    EXPECT_EQ(window->GetViewXML()->GetText(), L"<Template/>");

    window->BuildMainView(&shot, serverId);
    EXPECT_EQ(WindowText(window->GetViewMain()->GetName()), L"Shot");
    // A null template clears the preview even though a valid server id is passed along.
    window->BuildMainView(nullptr, serverId);
    EXPECT_EQ(WindowText(window->GetViewMain()->GetName()), L"");
}

TEST_F(VAddOnsFrameTest, CentralViewPreviewsTheTemplate)
{
    CVAddOnsView* view = window->GetViewMain();
    ASSERT_NE(view, nullptr);
    const CVQZTemplate shot = Shot();
    const std::uint16_t id = serverId;
    view->Build(&shot, &id);
    EXPECT_EQ(WindowText(view->GetLabel()), L"Name:");
    EXPECT_EQ(WindowText(view->GetName()), L"Shot");
    // The comment of the template becomes the tool tip of its name.
    EXPECT_EQ(view->GetNameTip(), L"Per shot");
    EXPECT_EQ(view->GetEditor().GetShownTemplates().size(), 1U);
    // The root's children are the two entries of the template, "Take" and "Lens".
    EXPECT_EQ(view->GetEditor().GetRootItem()->GetChildren().size(), 2U);
    EXPECT_EQ(view->GetEditor().GetServerId(), serverId);

    // Building with null must undo each thing the first build set: label, name, tip and the
    // editor's items.
    view->Build(nullptr, &id);
    EXPECT_EQ(WindowText(view->GetLabel()), L"");
    EXPECT_EQ(WindowText(view->GetName()), L"");
    EXPECT_EQ(view->GetNameTip(), L"");
    EXPECT_TRUE(view->GetEditor().GetRootItem()->GetChildren().empty());
}

TEST_F(VAddOnsFrameTest, CentralViewEditorSwitchesAtSevenHundredPixels)
{
    CVAddOnsView* view = window->GetViewMain();
    const auto editorWidth = [&] {
        RECT rect{};
        view->GetEditor().GetWindowRect(&rect);
        return rect.right - rect.left;
    };
    // The editor takes the width of the view less 18, but the view counts for at most 700. So 900
    // gives 700 - 18 = 682, 650 gives 632, and 1000 gives 682 again. Both rules give 682 at 700,
    // so the width does not jump there, and the last step shows that the way back from narrow to
    // wide works too.
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(900, 500));
    EXPECT_EQ(editorWidth(), 682);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(650, 500));
    EXPECT_EQ(editorWidth(), 650 - 18);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(1000, 500));
    EXPECT_EQ(editorWidth(), 682);
}

TEST_F(VAddOnsFrameTest, OpensAtTheDefaultRectangleThenWhereItWasClosed)
{
    QMainWindow* widget = window->GetMainWindowWidget();
    ASSERT_NE(widget, nullptr);
    // The default size, as much of it as the work area holds with the window's decoration.
    const QRect area = widget->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders and size() does not, so the difference
    // is what the decoration adds.
    const QSize decoration = widget->frameGeometry().size() - widget->size();
    // For example, with a work area 1000 wide and a decoration of 10, the width is the smaller of
    // the default and 990. Comparing with the bare default would fail on a small screen.
    const QSize opened(std::min(CVAddOnsFrame::kDefaultWidth, area.width() - decoration.width()),
                       std::min(CVAddOnsFrame::kDefaultHeight, area.height() - decoration.height()));
    EXPECT_EQ(widget->size(), opened);
    EXPECT_TRUE(area.contains(widget->frameGeometry()));
    CWinAppEx* app = AfxGetAppEx();
    ASSERT_NE(app, nullptr);
    // Nothing is stored yet, so the size checked above is the default and not a restored one.
    EXPECT_FALSE(app->IsStateExists(CVAddOnsFrame::kLayoutKey));

    // SWP_NOMOVE makes the two zero coordinates irrelevant; only the size changes.
    window->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read back from the widget rather than assumed to be 640 by 480, because the widget's size
    // leaves out the frame.
    const QSize closed = widget->size();
    // The sizes must differ, or reopening at the stored size would look the same as reopening at
    // the default.
    ASSERT_NE(closed, opened);
    // The close stores under the window's key and leaves the application's registry base as it
    // was, so later state saves of other windows keep their own keys.
    const std::wstring base = app->GetRegistryBase();
    window->OnClose();
    EXPECT_EQ(CVAddOnsFrame::FindOpen(), nullptr);
    EXPECT_EQ(std::wstring(app->GetRegistryBase()), base);
    EXPECT_TRUE(app->IsStateExists(CVAddOnsFrame::kLayoutKey));

    CVAddOnsFrame::Display(nullptr);
    // `window` still names the closed window until this line, so nothing may use it between
    // OnClose() and here.
    window = CVAddOnsFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMainWindowWidget()->size(), closed);
}

} // namespace kez::addons::test
