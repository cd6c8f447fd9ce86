/*
 * Runs the real template tree inside the add-ons window and checks that a selection travels from
 * the tree through the window, as its host, to the main, properties and XML panes. Templates are
 * written to the server first, and the tests run the event loop until the tree and panes have
 * caught up. A second test checks the window's placement over a main frame and that it closes with
 * that frame.
 */
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "gui/addons/VAddOnsFrame.h"
#include "gui/addons/VAddOnsViewInfoInWindow.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "support/WindowText.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace NVQZAddons;

namespace kez::addons::test {

namespace {

const CUUID kTemplate("6B0D0000-0000-4000-8000000000000001");
const CUUID kEntry("6B0D0000-0000-4000-8000000000000002");

using kez::test::WindowText;

// The add-ons window with its own template tree over the console's server; templates are
// written behind the console's back by a second connection.
class AddOnsWindowTreeTest : public kez::test::StudioServerTest
{
protected:
    AddOnsWindowTreeTest() : StudioServerTest("add-ons window tree test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        // Set before the console attaches and cleared in TearDown before the base class shuts
        // down, because the directory lives only as long as this fixture.
        KezAD::SetServerDirectory(&directory);
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        ASSERT_TRUE(writer.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(writer.Login("Administrator", kez::test::kAdminPassword));
    }

    void TearDown() override
    {
        // Tests keep the window in a local variable, so it is looked up here. Nothing is found
        // when the test has already closed it, as the placement test does by destroying its main
        // frame.
        if (CVAddOnsFrame* open = CVAddOnsFrame::FindOpen())
            open->DestroyWindow();
        KezAD::SetServerDirectory(nullptr);
        StudioServerTest::TearDown();
    }

    // Writes a template "Shot" with one string field "Take" through the second connection; the
    // tests look for both texts in the tree and the panes.
    void AddShot()
    {
        CVQZTemplateValues values(kTemplate);
        values.SetName("Shot");
        values.SetComment("Per shot");
        CVQZTemplateData data;
        EXPECT_TRUE(data.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Take", kEntry, eDataTypeString))));
        CVQZTemplate made(values, data);
        CVDBConstants::DBERROR error;
        ASSERT_EQ(NVQZAddons::AddTemplate(&writer, made, error), eErrorSuccess) << error.GetText();
    }

    bool WaitFor(const std::function<bool()>& done)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // Lets idle processing finish, for 100 rounds at most, before the condition is
                // tested, since updates may be made at idle time.
                for (LONG count = 0; count < 100 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            20000);
    }

    // Depth-first search from the root items, or below the given parent; null when no item has
    // exactly this text.
    HTREEITEM Find(CVTreeCtrl& tree, const std::wstring& text, HTREEITEM parent = nullptr)
    {
        for (HTREEITEM child = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); child;
             child = tree.GetNextSiblingItem(child)) {
            if (tree.GetItemText(child) == text)
                return child;
            if (HTREEITEM below = Find(tree, text, child))
                return below;
        }
        return nullptr;
    }

    kez::shell::CServerDirectoryOfServers directory;
    CKezDbI writer;
};

} // namespace

TEST_F(AddOnsWindowTreeTest, TreeOfTheComboServerDrivesThePanesAndThePreview)
{
    AddShot();
    CVAddOnsFrame::Display(nullptr);
    CVAddOnsFrame* window = CVAddOnsFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    auto* tree = dynamic_cast<CVAddOnsViewInfoInWindow*>(window->GetInfoViewWnd());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetHost(), window);
    EXPECT_EQ(tree->GetServerId(), serverId);

    // The tree selects the first entry of the first template it shows.
    ASSERT_TRUE(WaitFor([&] { return Find(tree->GetTree(), L"Shot") != nullptr; }));
    CVTreeCtrl& items = tree->GetTree();
    items.SelectItem(Find(items, L"Take"));
    // The pane is polled because it need not follow the selection at once. Once it shows the name,
    // the other panes are checked without further waiting.
    ASSERT_TRUE(WaitFor([&] { return WindowText(window->GetViewMain()->GetName()) == L"Shot"; }));
    CVAddOnsViewProperties* properties = window->GetViewProperties();
    EXPECT_EQ(WindowText(properties->GetTemplateBox()), L"Add-on 'Shot'");
    EXPECT_EQ(WindowText(properties->GetEntryBox()), L"Field 'Take'");
    EXPECT_EQ(properties->GetTemplateList().GetRowCount(), 10U);
    // Kept for comparison: the plain layout must differ from this text yet still contain the
    // field.
    const std::wstring readable = window->GetViewXML()->GetText();
    EXPECT_NE(readable.find(L"Take"), std::wstring::npos);

    // The XML box renders the same template again in the plain layout.
    window->GetViewXML()->GetReadableBox().SetCheck(BST_UNCHECKED);
    // SetCheck changes only the state of the box and sends no click, so the handler is called
    // directly to render the text again.
    window->GetViewXML()->OnBnClickedCbShowAsBetterHumanReadable();
    EXPECT_NE(window->GetViewXML()->GetText(), readable);
    EXPECT_NE(window->GetViewXML()->GetText().find(L"Take"), std::wstring::npos);

    // At logout the combo empties and the tree shows no server.
    const unsigned short id = serverId;
    EXPECT_TRUE(window->OnServerDetached(&id, false));
    // The selection handler is called by hand after the detach, so the tree and panes can be
    // checked without running the event loop.
    window->GetpFrameInner()->OnSelchangeCbServer();
    // Server id 0 stands for no server.
    EXPECT_EQ(tree->GetServerId(), 0);
    EXPECT_EQ(Find(items, L"Shot"), nullptr);
    EXPECT_EQ(WindowText(properties->GetTemplateBox()), L"No add-on properties to display!");
    EXPECT_EQ(WindowText(window->GetViewMain()->GetName()), L"");
}

// Over a main frame of fixed size and place, as large as the work area, the window opens
// over the frame, and its tree has room for a good many rows from the first open on.
TEST_F(AddOnsWindowTreeTest, OpensOverTheMainFrameWithRoomForTheTree)
{
    auto* main = new CFrameWnd;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() and bottom() name the last pixel inside, while CRect's edges lie one past
    // it. An area 1920 wide starting at 0 has right() 1919, so 1 is added to get the full width.
    ASSERT_TRUE(main->Create(nullptr, L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1)));
    CVAddOnsFrame::Display(main);
    CVAddOnsFrame* window = CVAddOnsFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    QWidget* widget = window->GetWidget();
    EXPECT_TRUE(widget->isWindow());
    EXPECT_TRUE(main->GetWidget()->frameGeometry().contains(widget->frameGeometry()));
    auto* info = dynamic_cast<CVAddOnsViewInfoInWindow*>(window->GetInfoViewWnd());
    ASSERT_NE(info, nullptr);
    EXPECT_GE(info->GetTree().GetVisibleCount(), 8U);
    // Destroying the main frame must take the add-ons window with it, so both local window
    // pointers are dead after this line.
    main->DestroyWindow();
    EXPECT_EQ(CVAddOnsFrame::FindOpen(), nullptr);
}

} // namespace kez::addons::test
