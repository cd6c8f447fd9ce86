/*
 * Drives the add-ons view inside real frames and panes and checks what its object list, header,
 * tabs and display types show for the current object. The fixture stores add-ons for the first of
 * three files, so the other two serve as objects without any. Objects reach the view in two ways:
 * ShowObject puts a single one in place, while AddObjects fills the list in the background and has
 * to be waited for. Changes of the selection also arrive through the message loop, which is why
 * many checks run it until a condition holds.
 */
#include "AssignedAddOnsFixture.h"
#include "base/platform/win/Text.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/AssignedAddOnsSeams.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeTextView.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeXMLView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsPaneView.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/platform/ui/Resizable.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using kez::addons::test::AssignedAddOnsFixture;
using View = CVAssignedAddOnsView;

// The objects' add-ons as the Text display type shows them: the template names sort "Clips"
// before "Notes".
std::wstring ClipAndNoteText(const std::wstring& clipTitle, const std::wstring& noteTitle)
{
    // For "c0" and "n0" this gives a Clips block with Title c0 and Clip clip.xml, a blank line,
    // and a Notes block with Title n0. Only the two titles vary between tests.
    return L"Add-On: Clips\n\nTitle\n\t" + clipTitle + L"\nClip\n\tclip.xml\n\nAdd-On: Notes\n\nTitle\n\t" + noteTitle;
}

class VAssignedAddOnsViewDisplayTest : public AssignedAddOnsFixture
{
protected:
    void SetUp() override
    {
        AssignedAddOnsFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before its results are used.
        if (HasFatalFailure())
            return;
        objects = AddFiles(3);
        ASSERT_EQ(objects.size(), 3u);
        // Only objects[0] receives add-ons. The tests count on objects[1] and objects[2] having
        // none.
        ASSERT_NO_FATAL_FAILURE(
            Write(objects[0], {MakeAddon(objects[0], clipTemplate, "c0"), MakeAddon(objects[0], noteTemplate, "n0")}));
        rows = Rows(objects);
        ASSERT_NO_FATAL_FAILURE(MakeFrame(true, false, true));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the window goes before the rows that were shown in
        // it, and the base fixture goes last.
        DestroyFrame();
        DeleteRows(rows);
        AssignedAddOnsFixture::TearDown();
    }

    // Replaces a frame made earlier, so a test can call it again to start with an empty view.
    void MakeFrame(bool objectList, bool textOnly, bool showAtOnce)
    {
        DestroyFrame();
        frame = new CVAssignedAddOnsFrame(objectList, textOnly, showAtOnce);
        ASSERT_TRUE(
            frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 700), nullptr, nullptr, 0, nullptr));
        frameHwnd = frame->GetSafeHwnd();
        view = frame->GetViewTyped();
        ASSERT_NE(view, nullptr);
    }
    void DestroyFrame()
    {
        // The saved handle tells whether the window still exists, so the frame pointer is followed
        // only while it does. The frame is ended through its window and not with delete.
        if (frameHwnd && ::IsWindow(frameHwnd))
            frame->DestroyWindow();
        frame = nullptr;
        frameHwnd = nullptr;
        view = nullptr;
    }
    // The placeholder differs from an empty string, so a missing view cannot pass for one that
    // shows nothing.
    std::wstring Text() { return view->GetTextView() ? view->GetTextView()->GetText() : L"<no text view>"; }
    std::wstring Xml() { return view->GetXMLView() ? view->GetXMLView()->GetText() : L"<no XML view>"; }
    void Show(std::size_t index) { view->ShowObject(*rows[index], L"", nullptr); }
    // The rows are deleted as soon as AddObjects returns, while the fill may still be running, so
    // the view must not depend on them afterwards. The result is false if the fill does not end
    // within the limit.
    bool Fill(const std::vector<CUUID>& uuids)
    {
        std::vector<CRowFiles*> filled = Rows(uuids);
        view->AddObjects(filled, nullptr);
        DeleteRows(filled);
        return kez::ui::test::RunLoopUntil([this] { return !view->IsFillRunning(); }, 20000);
    }

    // Whether the control draws anything but its background.
    static bool ShowsAPicture(CWnd& control)
    {
        // The pixel at the top left is taken as the background, and one differing pixel is enough.
        // A plain or empty image gives false.
        const QImage image = control.GetWidget()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    }

    std::vector<CUUID> objects;
    // rows[i] describes objects[i]. The rows are raw pointers that TearDown deletes.
    std::vector<CRowFiles*> rows;
    CVAssignedAddOnsFrame* frame = nullptr;
    // Kept apart from the frame pointer so that DestroyFrame can ask for the window without
    // touching the frame.
    HWND frameHwnd = nullptr;
    View* view = nullptr;
};

TEST_F(VAssignedAddOnsViewDisplayTest, TheTabsAreTheDisplayTypesInTheirOrder)
{
    ASSERT_EQ(view->GetTabs().GetItemCount(), 3);
    // A display type's number is also its tab position and its image index, so reordering the
    // types would break the lookups below.
    for (std::int32_t type : {View::eDisplayTypeText, View::eDisplayTypeEdit, View::eDisplayTypeXML}) {
        EXPECT_NE(view->GetDisplayTypeFrame(type), nullptr) << type;
        TCITEMW item;
        wchar_t text[16] = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = text;
        item.cchTextMax = 16;
        ASSERT_TRUE(view->GetTabs().GetItem(type, &item));
        EXPECT_EQ(std::wstring(text), View::GetDisplayTypeName(type));
        EXPECT_EQ(item.iImage, type);
        EXPECT_EQ(reinterpret_cast<CFrameWnd*>(item.lParam), view->GetDisplayTypeFrame(type));
    }
    // 3 is the first number after the known types. Such a number gets a fallback name, and adding
    // an unknown type is refused without leaving a tab behind.
    EXPECT_EQ(View::GetDisplayTypeName(3), L"Unknown!");
    EXPECT_EQ(view->GetCurrentDisplayType(), View::eDisplayTypeText);
    EXPECT_FALSE(view->AddDisplayType(5));
    EXPECT_EQ(view->GetTabs().GetItemCount(), 3);
}

TEST_F(VAssignedAddOnsViewDisplayTest, ShowObjectListsTheObjectAndShowsItsAddOnsAsTextAndXml)
{
    Show(0);
    EXPECT_EQ(view->GetCurrentObject(), objects[0]);
    EXPECT_EQ(view->GetServerId(), serverId);
    EXPECT_EQ(view->GetObjects().size(), 1u);
    EXPECT_EQ(view->GetObjectList().GetRowCount(), 1u);
    EXPECT_EQ(view->GetCurrentAddOns().size(), 2u);
    // One object is listed and it has a Clips add-on, so one of one counts as all.
    EXPECT_EQ(view->GetTemplateAssignment(clipTemplate.GetID(), nullptr), CVAssignedAddOnsInterface::eAssignedToAll);
    EXPECT_EQ(Text(), ClipAndNoteText(L"c0", L"n0"));
    EXPECT_EQ(view->GetHeaderName(), L"file0");
    EXPECT_FALSE(view->GetHeaderUUID().empty());

    view->SwitchDisplayType(View::eDisplayTypeXML);
    EXPECT_NE(Xml().find(L"c0"), std::wstring::npos) << Xml();
    EXPECT_EQ(view->GetXMLText(), Xml());

    // The same object again changes nothing: the text is not even built again.
    view->SwitchDisplayType(View::eDisplayTypeText);
    // Written straight into the control, behind the view's back. If showing the same object built
    // the text again, "kept" would be overwritten.
    view->GetTextView()->GetRichEdit().SetWindowText(L"kept");
    Show(0);
    EXPECT_EQ(Text(), L"kept");

    // Another object replaces it; one without add-ons shows nothing.
    Show(1);
    EXPECT_EQ(view->GetCurrentObject(), objects[1]);
    EXPECT_EQ(view->GetObjects().size(), 1u);
    EXPECT_EQ(view->GetObjects().count(objects[1]), 1u);
    EXPECT_EQ(view->GetObjectList().GetRowCount(), 1u);
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(view->GetHeaderName(), L"file1");
}

// The header shows the object's UUID as the property sheets do, 8-4-4-4-12 without braces, and
// a folder or project its large container picture.
TEST_F(VAssignedAddOnsViewDisplayTest, TheHeaderShowsTheUuidAsTheSheetsDoAndAContainersPicture)
{
    CUUID project;
    CVDBConstants::DBERROR error;
    // The project is created in the store under no parent, so that the third case has a real
    // container to show.
    ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "plan", 2, project, error)) << error.GetText();
    struct Case
    {
        const char* name;
        CUUID uuid;
        unsigned short type;
        bool picture;
    };
    const Case cases[] = {
        {"a file", objects[0], kTypeScene, false},
        {"a folder", folder, CRowFiles::kTypeFolder, true},
        {"a project", project, CRowFiles::kTypeProject, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case with the container type under test. The type given in the row
        // decides whether a picture is expected.
        const CRowFiles row(serverId, c.uuid, L"object", c.type, 0, false);
        view->ShowObject(row, L"", nullptr);
        ASSERT_EQ(view->GetCurrentObject(), c.uuid);
        EXPECT_EQ(view->GetHeaderUUID(), kez::utils::Utf8ToWide(c.uuid.ToString_8_4_4_4_12()));
        if (c.picture) {
            // An icon control can exist and still be blank, so the drawn pixels are checked as
            // well.
            EXPECT_NE(view->GetHeaderIcon(), nullptr);
            EXPECT_TRUE(ShowsAPicture(*view->GetDlgItem(View::IDC_ST_ICON)));
        }
    }
}

// The shown object is the list's one row and that row is selected, as the status line counts it.
TEST_F(VAssignedAddOnsViewDisplayTest, TheShownObjectIsListedSelected)
{
    // Returns to object 0 at the end, so that showing an object again after others is covered too.
    for (std::size_t index : {0u, 1u, 2u, 0u}) {
        Show(index);
        CVListCtrl& list = view->GetObjectList();
        ASSERT_EQ(list.GetRowCount(), 1u) << index;
        EXPECT_EQ(list.GetSelectedCount(), 1u) << index;
        // The status line is brought up to date later than the list, so the loop has to run before
        // its text can be compared.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->GetStatusText() == L"1 object / 1 selected"; }))
            << index << ": " << kez::win::WideToUtf8(view->GetStatusText());
        EXPECT_EQ(view->GetCurrentObject(), objects[index]) << index;
        EXPECT_EQ(view->GetHeaderName(), L"file" + std::to_wstring(index)) << index;
    }
}

TEST_F(VAssignedAddOnsViewDisplayTest, ShowObjectLeavesTwoListedObjectsAndRefusesRowsWithoutObject)
{
    // With two objects in the list, ShowObject must leave the list and the current object alone.
    // It replaces the content only while at most one object is listed.
    ASSERT_TRUE(Fill({objects[0], objects[1]}));
    const CUUID current = view->GetCurrentObject();
    view->SwitchDisplayType(View::eDisplayTypeText);
    Show(2);
    EXPECT_EQ(view->GetObjects().size(), 2u);
    EXPECT_EQ(view->GetObjects().count(objects[2]), 0u);
    EXPECT_EQ(view->GetCurrentObject(), current);

    // A new frame gives an empty view, so anything listed afterwards would come from the refused
    // rows.
    MakeFrame(true, false, true);
    // Three rows that name no usable object: server 0, the constant for no server, and a null
    // object identifier. None of them may be listed or set the view's server.
    const CRowFiles noServer(0, objects[0], L"x", kTypeScene, 1, false);
    const CRowFiles anyServer(CRowFiles::kNoServer, objects[0], L"x", kTypeScene, 1, false);
    const CRowFiles noObject(serverId, CUUID(), L"x", kTypeScene, 1, false);
    for (const CRowFiles* row : {&noServer, &anyServer, &noObject})
        view->ShowObject(*row, L"", nullptr);
    EXPECT_TRUE(view->GetObjects().empty());
    EXPECT_EQ(view->GetServerId(), 0);
}

TEST_F(VAssignedAddOnsViewDisplayTest, AListedObjectThatIsNotCurrentMakesWayForTheShownOne)
{
    ASSERT_TRUE(Fill({objects[0]}));
    // Leaves the object listed but no longer current, a state in which the list has one row and
    // the view has no object. The view learns of it through the message loop.
    view->GetObjectList().DeselectAllRows();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->GetCurrentObject().IsNull(); }));
    Show(1);
    EXPECT_EQ(view->GetObjects().size(), 1u);
    EXPECT_EQ(view->GetObjects().count(objects[1]), 1u);
    EXPECT_EQ(view->GetObjectList().GetRowCount(), 1u);
    // The view still takes the next single object.
    Show(0);
    EXPECT_EQ(view->GetCurrentObject(), objects[0]);
    EXPECT_EQ(Text(), ClipAndNoteText(L"c0", L"n0"));
}

TEST_F(VAssignedAddOnsViewDisplayTest, AnObjectShownWhileEditIsCurrentSwitchesToText)
{
    Show(0);
    view->SwitchDisplayType(View::eDisplayTypeEdit);
    ASSERT_EQ(view->GetCurrentDisplayType(), View::eDisplayTypeEdit);
    // Showing another object must leave Edit for Text, and the selected tab has to follow the
    // display type.
    Show(1);
    EXPECT_EQ(view->GetCurrentDisplayType(), View::eDisplayTypeText);
    EXPECT_EQ(view->GetTabs().GetCurSel(), View::eDisplayTypeText);
    Show(0);
    EXPECT_EQ(Text(), ClipAndNoteText(L"c0", L"n0"));
}

TEST_F(VAssignedAddOnsViewDisplayTest, TwoSelectedRowsShowNothing)
{
    ASSERT_TRUE(Fill({objects[0], objects[1]}));
    view->SwitchDisplayType(View::eDisplayTypeText);
    CVListCtrl& list = view->GetObjectList();
    // The position of a row does not tell which object it holds, so the row is looked up by its
    // identifier.
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(i));
        if (row && CUUID(row->GetUUID()) == objects[0]) {
            ASSERT_TRUE(list.SelectRowAt(i, true, false));
        }
    }
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->GetCurrentObject() == objects[0]; }));
    EXPECT_EQ(Text(), ClipAndNoteText(L"c0", L"n0"));
    // Both rows selected.
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
        list.SelectRowAt(i, false, false);
    // The calls above pass false as the second argument and add to the selection, while the single
    // selection before passed true.
    ASSERT_EQ(list.GetSelectedCount(), 2u);
    // With more than one row selected there is no current object, so text, header and XML must all
    // become empty.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->GetCurrentObject().IsNull(); }));
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(view->GetHeaderName(), L"");
    EXPECT_EQ(view->GetHeaderUUID(), L"");
    // The XML view becomes current only after the selection changed, and must not bring back the
    // earlier object.
    view->SwitchDisplayType(View::eDisplayTypeXML);
    EXPECT_EQ(Xml(), L"");
}

TEST_F(VAssignedAddOnsViewDisplayTest, AHiddenPaneKeepsTheLastObjectPendingUntilItShows)
{
    // The pane is never deleted here. It is a child of parent, whose window is destroyed at the
    // end of the test.
    auto* pane = new CVAssignedAddOnsPaneView;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 800, 700}, nullptr, 0));
    ASSERT_TRUE(pane->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 700}, &parent, 1));
    pane->SendInitialUpdate();
    View* paneView = pane->GetAddOnsView();
    ASSERT_NE(paneView, nullptr);
    ASSERT_TRUE(pane->GetAddOnsFrame()->HasObjectList());
    EXPECT_FALSE(pane->GetAddOnsFrame()->IsShowAtOnce());

    // The pane has not been reported as shown, so both calls only leave a pending object. The
    // second replaces the first, and nothing is listed yet.
    pane->ShowObject(*rows[1], L"", nullptr);
    pane->ShowObject(*rows[0], L"", nullptr);
    ASSERT_NE(paneView->GetPendingObject(), nullptr);
    EXPECT_EQ(CUUID(paneView->GetPendingObject()->GetUUID()), objects[0]);
    EXPECT_TRUE(paneView->GetObjects().empty());

    // Becoming visible takes over the pending object and clears it. Until then no add-ons are
    // displayed.
    pane->OnPaneShown(true);
    EXPECT_EQ(paneView->GetPendingObject(), nullptr);
    EXPECT_EQ(paneView->GetCurrentObject(), objects[0]);
    EXPECT_EQ(paneView->GetTextView()->GetText(), ClipAndNoteText(L"c0", L"n0"));

    pane->OnPaneShown(false);
    // Once hidden again, the pane keeps displaying objects[0] while objects[1] waits as the
    // pending one.
    pane->ShowObject(*rows[1], L"", nullptr);
    EXPECT_EQ(paneView->GetCurrentObject(), objects[0]);
    ASSERT_NE(paneView->GetPendingObject(), nullptr);
    parent.DestroyWindow();
}

TEST_F(VAssignedAddOnsViewDisplayTest, ThePropertiesPagesShowOneObjectOrAReadyTextThroughTheirSeam)
{
    // Has to come before the first CreateAssignedAddOnsFrame, which goes through these seams. They
    // are removed at the end, after both pages are gone.
    kez::addons::InstallAssignedAddOnsSeams();
    CWnd page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 700, 600}, nullptr, 0));

    // The object properties' page: no object list, the object shown at once.
    std::unique_ptr<kez::properties::IAssignedAddOnsFrame> objectPage = kez::properties::CreateAssignedAddOnsFrame();
    ASSERT_TRUE(objectPage->Create(page, 7, RECT{0, 0, 600, 500}));
    ASSERT_NE(objectPage->GetWindow(), nullptr);
    std::wstring name;
    objectPage->GetWindow()->GetWindowText(name);
    EXPECT_EQ(name, L"AssignedAddOns-Control");
    // The page interface does not give access to the view, so the test goes through the concrete
    // frame type.
    auto* pageFrame = dynamic_cast<kez::addons::CAssignedAddOnsPageFrame*>(objectPage.get());
    ASSERT_NE(pageFrame, nullptr);
    View* pageView = pageFrame->GetView();
    ASSERT_NE(pageView, nullptr);
    // The list control exists on a page without an object list as well, but stays hidden.
    EXPECT_FALSE(pageView->GetObjectList().IsWindowVisible());
    EXPECT_EQ(pageView->GetTabs().GetItemCount(), 3);
    objectPage->ShowAddOnsOfObject(*rows[0], L"");
    EXPECT_EQ(pageView->GetTextView()->GetText(), ClipAndNoteText(L"c0", L"n0"));

    // The archive-file page: the Text display type only, with the text it gives.
    std::unique_ptr<kez::properties::IAssignedAddOnsFrame> archivePage = kez::properties::CreateAssignedAddOnsFrame();
    // Set before Create, which then makes a view with one tab and without an edit view.
    archivePage->SetTextOnly(true);
    ASSERT_TRUE(archivePage->Create(page, 8, RECT{}));
    View* archiveView = dynamic_cast<kez::addons::CAssignedAddOnsPageFrame*>(archivePage.get())->GetView();
    ASSERT_NE(archiveView, nullptr);
    EXPECT_EQ(archiveView->GetTabs().GetItemCount(), 1);
    EXPECT_EQ(archiveView->GetEditView(), nullptr);
    // The text is shown as given, without the template layout, and "c0" is found once in it.
    archivePage->ShowText(L"Clips\n\tTitle\tc0", L"c0");
    EXPECT_EQ(archiveView->GetTextView()->GetText(), L"Clips\n\tTitle\tc0");
    EXPECT_EQ(archiveView->GetTextView()->GetSearchAdapter().GetResults().size(), 1u);

    // ShowText does nothing while another display type is current.
    pageView->SwitchDisplayType(View::eDisplayTypeXML);
    // XML is current at this point, so the call must leave the Text view alone. Switching back
    // shows the object's add-ons as before.
    objectPage->ShowText(L"ignored", L"");
    pageView->SwitchDisplayType(View::eDisplayTypeText);
    EXPECT_EQ(pageView->GetTextView()->GetText(), ClipAndNoteText(L"c0", L"n0"));

    // Both pages are released while their parent window still exists.
    objectPage.reset();
    archivePage.reset();
    page.DestroyWindow();
    kez::addons::RemoveAssignedAddOnsSeams();
}

} // namespace

// A pane is made before it is laid out: its view starts at a pixel and grows to the pane's
// size. Every control of the view, its display types and the find bar must then lie within
// its window.
TEST_F(VAssignedAddOnsViewDisplayTest, AViewMadeTinyFitsItsPaneOnceLaidOut)
{
    auto* pane = new CVAssignedAddOnsPaneView;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 800, 700}, nullptr, 0));
    ASSERT_TRUE(pane->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, &parent, 1));
    pane->SendInitialUpdate();
    // The real size arrives only after every control was created inside one pixel, so this move
    // has to lay all of them out again.
    pane->MoveWindow(0, 0, 360, 600);
    View* paneView = pane->GetAddOnsView();
    ASSERT_NE(paneView, nullptr);
    // Makes Edit current once and returns to Text, so that switching display types is part of the
    // layout under test.
    paneView->SwitchDisplayType(View::eDisplayTypeEdit);
    paneView->SwitchDisplayType(View::eDisplayTypeText);
    // Looks at direct children only, which is why it is called again for the text view, its find
    // bar and the edit view. Each visible child's right edge, in the window's own coordinates, may
    // reach the client area's right edge but not pass it.
    const auto fits = [](CWnd& window) {
        CRect client;
        window.GetClientRect(&client);
        for (CWnd* child : window.GetChildren()) {
            if (!child->GetSafeHwnd() || !child->IsWindowVisible())
                continue;
            const CRect rect = kez::ui::GetRectInAncestor(*child, window);
            EXPECT_LE(rect.right, client.right) << child->GetDlgCtrlID();
        }
    };
    fits(*paneView);
    ASSERT_NE(paneView->GetTextView(), nullptr);
    fits(*paneView->GetTextView());
    fits(paneView->GetTextView()->GetSearchBar());
    ASSERT_NE(paneView->GetEditView(), nullptr);
    fits(*paneView->GetEditView());
    parent.DestroyWindow();
}
