/*
 * Drives the setups window against the live embedded server, from loading and row notifications to
 * warnings, deletion, the viewer dialog and the stored column layout. Cases change rows through
 * the fixture's engine session and then pump the event loop with Until(), because the changes
 * reach the list as notifications. Message boxes take their answers from a queue, so a case clears
 * the record and queues the answers before it triggers a command. The viewer is modal, so the code
 * that inspects it is posted on a timer before the dialog opens. The last cases repeat the setup
 * with a console user who is no administrator.
 */
#include "VRStudioSetupsFixture.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsEdit.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"
#include "gui/tools/vrstudio/VRStudioSetupsInstaller.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace kez::vrstudio::test {
namespace {

// Adds access to the viewer dialog to the fixture. The control helpers use the result of
// GetDlgItem() directly, so an id must name a control the dialog really has.
class VRStudioSetupsWindowTest : public VRStudioSetupsFixture
{
protected:
    // Runs the viewer on the rows; inside, act() looks at the open dialog, which Esc closes.
    INT_PTR View(const std::vector<CUUID>& rows, const std::function<void(CKezVRStudioSetupsEdit&)>& act)
    {
        // Row() gives null for a UUID the list does not hold, so a case that has just added a row
        // must wait for it to be listed before it comes here.
        std::vector<CRow*> shown;
        for (const CUUID& row : rows)
            shown.push_back(Row(row));
        CKezVRStudioSetupsEdit dialog(view, shown);
        // DoModal() blocks in its own event loop, so the timer must be armed first. Capturing by
        // reference works because the callback runs while DoModal() is still on the stack.
        QTimer::singleShot(0, [&] {
            act(dialog);
            QWidget* widget = dialog.GetWidget();
            // The key goes to the focused control, as a real key press would, so this also covers
            // Esc being passed up from an edit field. Without a focused control the dialog itself
            // gets it.
            QTest::keyClick(widget && widget->focusWidget() ? widget->focusWidget() : widget, Qt::Key_Escape);
        });
        return dialog.DoModal();
    }

    static std::wstring Text(CKezVRStudioSetupsEdit& dialog, int id)
    {
        std::wstring text;
        dialog.GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    static std::wstring WindowText(const CWnd& wnd)
    {
        std::wstring text;
        wnd.GetWindowText(text);
        return text;
    }
    static bool Enabled(CKezVRStudioSetupsEdit& dialog, int id)
    {
        return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE;
    }
    static bool Checked(CKezVRStudioSetupsEdit& dialog, int id)
    {
        // The cast is unchecked: the id must belong to a check box.
        return static_cast<CCheckButton*>(dialog.GetDlgItem(id))->GetCheck() == BST_CHECKED;
    }
};

TEST_F(VRStudioSetupsWindowTest, LoadsTheRowsSortedAndCountsThem)
{
    EXPECT_EQ(view->GetServerId(), serverId);
    EXPECT_EQ(Listed(), (std::vector<SetupText>{"1,1,alpha", "1,2,NULL", "2,1,it's"}));
    EXPECT_EQ(view->GetWarning(), CKezVRStudioSetupsView::kWarningNone);
    EXPECT_EQ(WindowText(*window), L"Kez VR Studio Setups");

    struct Case
    {
        const char* remove;
        std::size_t rows;
        std::wstring status;
    };
    // The deletions add up. From (1,1), (1,2) and (2,1) the first leaves two rows, the second
    // removes (1,2) and leaves one, the third leaves none. The middle case is there for the
    // singular "Setup".
    const std::vector<Case> cases = {
        {"StudioID = 2", 2, L"2 Kez VR Studio Setups on server '"},
        {"CameraID = 2", 1, L"1 Kez VR Studio Setup on server '"},
        {"StudioID = 1", 0, L"0 Kez VR Studio Setups on server '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        Rql(std::string("DELETE FROM [kez_VRStudio_Setup] WHERE ") + c.remove);
        // Waits for the notifications first, so that none of them is still on its way when the
        // list is loaded again.
        ASSERT_TRUE(Until([&] { return List().GetRowCount() == c.rows; }));
        // The status text depends on how the list got its count: a load writes "1 Kez VR Studio
        // Setup", while a row removed by notification leaves the plural. Loading again here is
        // what makes the singular expectation hold.
        view->DoSearch();
        EXPECT_EQ(List().GetRowCount(), c.rows);
        EXPECT_EQ(StatusText(), c.status + ServerName() + L"'");
        EXPECT_EQ(view->GetWarning(), CKezVRStudioSetupsView::kWarningNone);
    }
}

TEST_F(VRStudioSetupsWindowTest, TheServersRowNotificationsKeepTheListCurrent)
{
    const CUUID added = AddSetup(3, 1, "'new'");
    ASSERT_TRUE(Until([&] { return Row(added) != nullptr; }));
    EXPECT_EQ(TextOf(*Row(added)), "3,1,new");

    // RQL SET addresses one cell as {column UUID}.{row UUID}; this column UUID is the one of
    // Value.
    Rql("RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}.{" + empty.ToString() + "} = 'filled'");
    // The row is looked up anew on each pass and tested for null before it is read, so no row
    // pointer is kept while notifications are being handled.
    ASSERT_TRUE(Until([&] { return Row(empty) && TextOf(*Row(empty)) == "1,2,filled"; }));
    Rql("RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}.{" + alpha.ToString() + "} = NULL");
    ASSERT_TRUE(Until([&] { return Row(alpha) && TextOf(*Row(alpha)) == "1,1,NULL"; }));

    // The selection survives a deletion; the count then always takes the plural.
    Select({quoted});
    // RQL DEL names the row through the UUID of the StudioID column. Together the three deletions
    // take (3,1), (1,2) and (1,1), so only the selected (2,1) remains.
    Rql("RQL DEL {97278B57-AC75-4057-A9E12A013A1BC4F5}.{" + added.ToString() + "}");
    Rql("DELETE FROM [kez_VRStudio_Setup] WHERE CameraID = 2");
    Rql("DELETE FROM [kez_VRStudio_Setup] WHERE StudioID = 1");
    ASSERT_TRUE(Until([&] { return List().GetRowCount() == 1; }));
    EXPECT_EQ(Listed(), (std::vector<SetupText>{"2,1,it's"}));
    EXPECT_EQ(view->GetSelectedCount(), 1u);
    EXPECT_EQ(StatusText(), L"1 Kez VR Studio Setups on server '" + ServerName() + L"'");
}

// Covers an insert, an update and a delete, since each could go wrong in its own way when it
// arrives late: a second row, a repeated change, or a removal of a row that is no longer there.
TEST_F(VRStudioSetupsWindowTest, ChangesThatTheLoadReadAlreadyAreNotAppliedTwice)
{
    // The load reads each change before its notification is handled.
    const CUUID added = AddSetup(4, 4, "'late'");
    Rql("RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}.{" + alpha.ToString() + "} = 'changed'");
    Rql("RQL DEL {97278B57-AC75-4057-A9E12A013A1BC4F5}.{" + quoted.ToString() + "}");
    // The loop must not be pumped between the statements and this load. An Until() here would
    // deliver the notifications first, and the case would no longer test late ones.
    view->DoSearch();
    const std::vector<SetupText> expected = {"1,1,changed", "1,2,NULL", "4,4,late"};
    EXPECT_EQ(Listed(), expected);
    // Whatever notifications were still to come pass without a second row or an error.
    Until([] { return false; }, 500);
    EXPECT_EQ(Listed(), expected);
    EXPECT_NE(Row(added), nullptr);
}

TEST_F(VRStudioSetupsWindowTest, ADuplicatePairRaisesTheWarningUntilItGoes)
{
    // (1, 2) and (2, 1) are different pairs.
    EXPECT_TRUE(view->CheckForDuplicates(false));
    // The server accepts a second (1, 2), so it is the console that has to notice duplicate pairs.
    // The warning follows from the notification alone, without a new load.
    const CUUID twin = AddSetup(1, 2, "'twin'");
    ASSERT_TRUE(Until([&] { return Row(twin) != nullptr; }));
    EXPECT_EQ(view->GetWarning(), CKezVRStudioSetupsView::kWarningDuplicates);
    EXPECT_TRUE(view->IsBlinking());

    struct Case
    {
        const char* name;
        std::vector<CUUID> selection;
        bool distinct;
    };
    // With true only the selection is compared, and the result is true when its pairs are all
    // different. So alpha with twin passes, (1,1) against (1,2), although twin has its duplicate
    // elsewhere in the list.
    const std::vector<Case> cases = {
        {"nothing selected", {}, true},
        {"different pairs", {alpha, twin}, true},
        {"the two of one pair", {empty, twin}, false},
    };
    for (const Case& c : cases) {
        // Index -1 addresses all items, which clears the selection left by the previous case.
        // Select() takes an initializer_list and cannot be given the vector of the case, hence the
        // loop.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : c.selection)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(view->CheckForDuplicates(true), c.distinct) << c.name;
        // The selection's check leaves the warning alone.
        EXPECT_EQ(view->GetWarning(), CKezVRStudioSetupsView::kWarningDuplicates) << c.name;
    }

    boxes.Clear();
    // Looking at the warning stops the blinking but does not lift the warning, which is why the
    // import below is still refused.
    view->OnDblclkStatusBarWarning();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Duplicates exist on server '" + ServerName() + L"':\nPlease delete them first!");
    EXPECT_FALSE(view->IsBlinking());

    boxes.Clear();
    // A single box shows that the import gives up on the duplicates before it asks for anything
    // else.
    EXPECT_FALSE(view->DoImport());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry, the import cannot be done!\n\nReason:\nThere are one or more duplicate Kez "
                                 L"VR Studio Setups!\n\nPlease try again after you have deleted them.");

    // Removing either row of the pair is enough; the notification brings the check up to date and
    // takes the warning away.
    Rql("RQL DEL {97278B57-AC75-4057-A9E12A013A1BC4F5}.{" + twin.ToString() + "}");
    ASSERT_TRUE(Until([&] { return Row(twin) == nullptr; }));
    EXPECT_EQ(view->GetWarning(), CKezVRStudioSetupsView::kWarningNone);
}

TEST_F(VRStudioSetupsWindowTest, DeletingAsksFirstAndTheNotificationsRemoveTheRows)
{
    struct Case
    {
        const char* name;
        std::vector<CUUID> selection;
        int answer;
        std::wstring question;
        std::vector<SetupText> stored;
    };
    // The order matters, because all cases work on the same rows: the first two must leave
    // everything in place so that the third can still select alpha and quoted. An empty question
    // means that no box may appear.
    const std::vector<Case> cases = {
        {"nothing selected asks nothing", {}, IDYES, L"", {"1,1,alpha", "1,2,NULL", "2,1,it's"}},
        {"No keeps the rows",
         {alpha},
         IDNO,
         L"You are about to delete 1 selected Kez VR Studio Setup.\nAre you sure you want to do so?",
         {"1,1,alpha", "1,2,NULL", "2,1,it's"}},
        {"Yes deletes the selected ones",
         {alpha, quoted},
         IDYES,
         L"You are about to delete 2 selected Kez VR Studio Setups.\nAre you sure you want to do so?",
         {"1,2,NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : c.selection)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
        boxes.Clear();
        // An answer is queued even when no question is expected, so that an unwanted box would
        // show up in the count.
        boxes.QueueAnswer(c.answer);
        view->OnContextMenuCommands(kIdCmdDelete);
        if (c.question.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.question);
        }
        // The server is asked at once, without pumping the loop: the rows are gone from it when
        // the command returns. The list follows later through the notifications, hence the wait on
        // the next line, which the next case's selection also relies on.
        EXPECT_EQ(Stored(), c.stored);
        ASSERT_TRUE(Until([&] { return List().GetRowCount() == c.stored.size(); }));
    }
}

TEST_F(VRStudioSetupsWindowTest, TheCommandsFollowTheSelectionAndTheWarning)
{
    Select({});
    EXPECT_FALSE(view->CanView());
    EXPECT_TRUE(view->CanImport());
    CMenu menu;
    CMenu* popup = view->PrepareContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    // Without a selection the commands that work on rows are grayed. Import needs no row and stays
    // enabled.
    for (UINT id : {kIdCmdConfigure, kIdCmdExport, kIdCmdDelete})
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
    EXPECT_EQ(popup->GetMenuState(kIdCmdImport, MF_BYCOMMAND) & MF_GRAYED, 0u);

    Select({alpha});
    EXPECT_TRUE(view->CanView());
    CMenu selected;
    popup = view->PrepareContextMenu(selected);
    ASSERT_NE(popup, nullptr);
    std::wstring text;
    popup->GetMenuString(kIdCmdConfigure, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"&View selected...\tF4");
    // FALSE asks for the default item by command id instead of by position, so the result compares
    // directly with the id. The default item is what a double click stands for.
    EXPECT_EQ(popup->GetDefaultItem(0, FALSE), kIdCmdConfigure);

    // Warnings 1 and 2 close View, Export and Import; the duplicates warning does not.
    for (std::uint32_t warning : {1u, 2u, 3u}) {
        view->SetStatusBarWarning(warning, nullptr);
        // alpha is still selected from above, so the answer depends on the warning alone.
        EXPECT_EQ(view->CanView(), warning == 3) << warning;
        EXPECT_EQ(view->CanImport(), warning == 3) << warning;
    }
    view->ResetStatusBarWarning(nullptr);
    EXPECT_FALSE(view->IsBlinking());

    CMFCToolBarButton configure(kIdPbConfigure, -1);
    std::wstring tip;
    EXPECT_TRUE(window->GetToolbarButtonToolTipText(&configure, tip));
    EXPECT_EQ(tip, L"View one or more Kez VR Studio Setups\tF4");
    // A button whose id has no tip of its own gets FALSE back, and the text is then not looked at.
    CMFCToolBarButton other(kIdCmdDelete, -1);
    EXPECT_FALSE(window->GetToolbarButtonToolTipText(&other, tip));
}

TEST_F(VRStudioSetupsWindowTest, TheViewerShowsWhatTheRowsShareReadOnly)
{
    struct Case
    {
        const char* name;
        std::vector<CUUID> rows;
        std::wstring studio;
        std::wstring camera;
        std::wstring value;
        std::wstring title;
    };
    // This row shares nothing but its value with alpha, which the "one value" case needs. It must
    // be listed before View() looks it up.
    const CUUID other = AddSetup(2, 2, "'alpha'");
    ASSERT_TRUE(Until([&] { return Row(other) != nullptr; }));
    // A field is filled only when all the rows agree on it. For alpha (1,1) and empty (1,2) that
    // gives studio "1", a blank camera and a blank value, and the title names the studio alone. A
    // null value also shows as blank. If neither id is shared, the title ends after "Setups" with
    // its trailing space.
    const std::vector<Case> cases = {
        {"one row", {alpha}, L"1", L"1", L"alpha", L"View VR Studio Setup for Studio '1' and Camera '1'"},
        {"a null value", {empty}, L"1", L"2", L"", L"View VR Studio Setup for Studio '1' and Camera '2'"},
        {"one studio", {alpha, empty}, L"1", L"", L"", L"View VR Studio Setups for Studio '1'"},
        {"one camera", {alpha, quoted}, L"", L"1", L"", L"View VR Studio Setups for Camera '1'"},
        {"one value", {alpha, other}, L"", L"", L"alpha", L"View VR Studio Setups "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const INT_PTR result = View(c.rows, [&](CKezVRStudioSetupsEdit& dialog) {
            EXPECT_EQ(Text(dialog, CKezVRStudioSetupsEdit::IDC_ED_STUDIO_ID), c.studio);
            EXPECT_EQ(Text(dialog, CKezVRStudioSetupsEdit::IDC_ED_CAMERA_ID), c.camera);
            EXPECT_EQ(Text(dialog, CKezVRStudioSetupsEdit::IDC_RE_VALUE), c.value);
            EXPECT_EQ(WindowText(dialog), c.title);
            // The edit fields, their check boxes and OK are all disabled, even for an
            // administrator and a single row, so the dialog offers nothing but Cancel.
            for (int id : {CKezVRStudioSetupsEdit::IDC_ED_STUDIO_ID, CKezVRStudioSetupsEdit::IDC_ED_CAMERA_ID,
                           CKezVRStudioSetupsEdit::IDC_RE_VALUE, CKezVRStudioSetupsEdit::IDC_CB_STUDIO_ID,
                           CKezVRStudioSetupsEdit::IDC_CB_CAMERA_ID, CKezVRStudioSetupsEdit::IDC_CB_VALUE, IDOK})
                EXPECT_FALSE(Enabled(dialog, id)) << id;
            for (int id : {CKezVRStudioSetupsEdit::IDC_CB_STUDIO_ID, CKezVRStudioSetupsEdit::IDC_CB_CAMERA_ID,
                           CKezVRStudioSetupsEdit::IDC_CB_VALUE})
                EXPECT_FALSE(Checked(dialog, id)) << id;
            EXPECT_TRUE(Enabled(dialog, IDCANCEL));
        });
        // Esc ends the dialog as Cancel, which also shows that the callback reached it.
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(VRStudioSetupsWindowTest, TheMenuCommandOpensOneWindowThroughTheFeatureTable)
{
    // The fixture's window has to go first, because a request only brings an open window forward
    // and would create nothing. From here on the case works with the pointer from FindOpen(), not
    // with window.
    window->DestroyWindow();
    ASSERT_EQ(CKezVRStudioSetupsFrame::FindOpen(), nullptr);
    kez::shell::CFeatureWindowsTable table;
    EXPECT_FALSE(table.IsAvailable(33502));
    InstallVRStudioSetupsWindow(table);
    ASSERT_TRUE(table.IsAvailable(33502));
    kez::shell::SFeatureWindowRequest request;
    request.command = 33502;
    EXPECT_TRUE(table.Display(request));
    CKezVRStudioSetupsFrame* opened = CKezVRStudioSetupsFrame::FindOpen();
    ASSERT_NE(opened, nullptr);
    // A second request brings the open window forward instead of making another.
    EXPECT_TRUE(table.Display(request));
    EXPECT_EQ(CKezVRStudioSetupsFrame::FindOpen(), opened);
    // Taking the entry out of the table ends new requests but leaves the open window alone; the
    // lines below still use it.
    RemoveVRStudioSetupsWindow(table);
    EXPECT_FALSE(table.IsAvailable(33502));

    // Esc closes the window as its close box does.
    MSG escape{};
    escape.hwnd = opened->GetSafeHwnd();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_TRUE(opened->PreTranslateMessage(&escape));
    // The window is gone now, so opened must not be used any more. TearDown() looks the window up
    // again and copes with finding none.
    EXPECT_EQ(CKezVRStudioSetupsFrame::FindOpen(), nullptr);
}

TEST_F(VRStudioSetupsWindowTest, TheWarningIconExplainsItsWarning)
{
    const std::wstring server = L"The server '" + ServerName() + L"'\n";
    struct Case
    {
        std::uint32_t warning;
        std::wstring text;
    };
    // Warnings 1 and 2 are set by hand, since the fixture's server raises neither of them. The
    // duplicates text has its own beginning and does not use the common server line.
    const std::vector<Case> cases = {
        {1, server + L"is a Replication server.\nTo be able to see and maintain Kez VR Studio Setups on a Replication "
                     L"server you have to log in as SysAdmin first!"},
        {2, server +
                L"is not of version 2.4.0.0 or higher.\nOlder versions do not support Kez VR Studio Setups.\nTo be "
                L"able to see Kez VR Studio Setups on this server, please install a new version of it first!"},
        {3, L"Duplicates exist on server '" + ServerName() + L"':\nPlease delete them first!"},
    };
    for (const Case& c : cases) {
        // There is no reset between the cases, so setting a warning must also start the blinking
        // again after the double click of the previous case has stopped it.
        view->SetStatusBarWarning(c.warning, nullptr);
        EXPECT_TRUE(view->IsBlinking()) << c.warning;
        boxes.Clear();
        view->OnDblclkStatusBarWarning();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text) << c.warning;
        // The icon stays, still, until the warning goes.
        EXPECT_FALSE(view->IsBlinking()) << c.warning;
        EXPECT_NE(window->GetSetupsStatusBar()->GetPaneIcon(1), nullptr) << c.warning;
    }
    // Clears the text in pane 0 as well as the icon in pane 1, whereas ResetStatusBarWarning() is
    // used where only the warning should go.
    view->ResetStatusBar();
    EXPECT_EQ(window->GetSetupsStatusBar()->GetPaneIcon(1), nullptr);
    EXPECT_EQ(StatusText(), L"");
}

// Each warning blinks through the two frames of bitmap 638 and, once looked at, rests on the
// still picture of bitmap 639 until it goes.
TEST_F(VRStudioSetupsWindowTest, TheWarningIconBlinksThroughItsFramesAndRestsOnItsStillPicture)
{
    // Fetches the icon from the pane on each call, because every blink puts another one there.
    const auto paneImage = [&] {
        return kez::ui::IconFromHandle(window->GetSetupsStatusBar()->GetPaneIcon(1)).pixmap(16, 16).toImage();
    };
    // QImage compares the pixel format too, so both sides are brought to the same one.
    // Premultiplying also makes fully transparent pixels equal whatever color they carried.
    const auto picture = [](const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QPixmap strip = kez::ui::LoadBitmapPixmap(IDB_WARNING_BLINK);
    // The strip holds two 16 by 16 frames side by side.
    ASSERT_EQ(strip.size(), QSize(32, 16));
    const QImage frames[] = {picture(strip.copy(0, 0, 16, 16)), picture(strip.copy(16, 0, 16, 16))};
    const QImage still = picture(kez::ui::LoadBitmapPixmap(IDB_WARNING_STILL));
    // With equal frames the blinking checks below would pass without any change of picture.
    ASSERT_NE(frames[0], frames[1]);
    for (const std::uint32_t warning :
         {CKezVRStudioSetupsView::kWarningReplication, CKezVRStudioSetupsView::kWarningNotSupported,
          CKezVRStudioSetupsView::kWarningDuplicates}) {
        SCOPED_TRACE(warning);
        view->SetStatusBarWarning(warning, nullptr);
        ASSERT_TRUE(view->IsBlinking());
        // Frame 0 shows before the first tick, and each tick moves one frame on: 0, 1, then back
        // to 0. The ticks are sent directly, so the case does not depend on real time.
        for (const int frame : {0, 1, 0, 1}) {
            EXPECT_EQ(picture(QPixmap::fromImage(paneImage())), frames[frame]) << frame;
            ::SendMessageW(view->GetSafeHwnd(), WM_TIMER, CStatusBarWarningPane::kTimerBlink, 0);
        }
        view->OnDblclkStatusBarWarning();
        EXPECT_EQ(picture(QPixmap::fromImage(paneImage())), still);
        // The blink timer no longer changes the picture.
        ::SendMessageW(view->GetSafeHwnd(), WM_TIMER, CStatusBarWarningPane::kTimerBlink, 0);
        EXPECT_EQ(picture(QPixmap::fromImage(paneImage())), still);
        view->ResetStatusBarWarning(nullptr);
        EXPECT_EQ(window->GetSetupsStatusBar()->GetPaneIcon(1), nullptr);
    }
}

TEST_F(VRStudioSetupsWindowTest, ClosingKeepsTheColumnLayoutForTheNextWindow)
{
    // Setting a width takes the column's position and reading it back below takes its id, so the
    // position is looked up first.
    const auto valueIndex = static_cast<int>(List().GetColumnIndexById(CRowKezVRStudioSetup::eColValue));
    ASSERT_TRUE(List().SetColumnWidth(valueIndex, 321));
    window->OnClose();
    ASSERT_EQ(CKezVRStudioSetupsFrame::FindOpen(), nullptr);

    CKezVRStudioSetupsFrame::Display(nullptr);
    window = CKezVRStudioSetupsFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    // Both pointers must be renewed, since List() goes through view and would otherwise still
    // reach into the closed window. No load is needed to read a column width.
    view = window->GetViewTyped();
    EXPECT_EQ(List().GetColumnWidthById(CRowKezVRStudioSetup::eColValue), 321);
}

// ---- A console that is no administrator ----

class VRStudioSetupsWindowOfPaulTest : public VRStudioSetupsWindowTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp(), which logs the console in. The engine session remains
        // the Administrator's, so AddSetup() and Stored() work as before.
        consoleUser = "paul";
        VRStudioSetupsWindowTest::SetUp();
    }
};

TEST_F(VRStudioSetupsWindowOfPaulTest, DeletingSendsNothingAndSaysWhy)
{
    const std::wstring reason = L"\nThe reason for it is that you are not logged in as an Administrator.";
    struct Case
    {
        std::vector<CUUID> selection;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {{alpha}, L"The selected Kez VR Studio Setup could not be deleted!" + reason},
        {{alpha, quoted}, L"None of the selected Kez VR Studio Setups could be deleted!" + reason},
    };
    for (const Case& c : cases) {
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : c.selection)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
        boxes.Clear();
        // Two boxes come up in turn: the question, answered with Yes, and then the failure text,
        // answered with OK. Last() is therefore the failure text.
        boxes.QueueAnswers({IDYES, IDOK});
        view->OnContextMenuCommands(kIdCmdDelete);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Last().text, c.text);
        // Read through the Administrator's session, so it shows the server's real rows and not
        // only what paul's console believes.
        EXPECT_EQ(Stored(), (std::vector<SetupText>{"1,1,alpha", "1,2,NULL", "2,1,it's"}));
    }
}

TEST_F(VRStudioSetupsWindowOfPaulTest, TheViewButtonWantsAnAdministratorButF4ShowsTheRow)
{
    Select({alpha});
    struct Case
    {
        std::function<void()> press;
        std::wstring text;
    };
    // Both buttons check for the administrator before they do anything else, so each press gives
    // exactly one box and opens no dialog.
    const std::vector<Case> cases = {
        {[&] { window->OnClickedPbConfigure(); },
         L"Sorry,\nyou have to be logged in as an administrator to be able to configure the Kez VR Studio Setups!"},
        {[&] { window->OnClickedPbImport(); },
         L"Sorry,\nyou have to be logged in as an administrator to be able to import Kez VR Studio Setups!"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        c.press();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
    }

    std::wstring title;
    // The view creates this dialog itself, so it can only be found as the active modal widget. The
    // timer must be armed before the command, which does not return until the dialog is closed.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failure here leaves only the callback; title then stays empty and the comparison at
        // the end fails as well.
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdWString();
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    });
    // The menu command, which F4 shares, opens the read-only viewer for paul too, unlike the
    // button above.
    view->OnContextMenuCommands(kIdCmdConfigure);
    EXPECT_EQ(title, L"View VR Studio Setup for Studio '1' and Camera '1'");
}

} // namespace
} // namespace kez::vrstudio::test
