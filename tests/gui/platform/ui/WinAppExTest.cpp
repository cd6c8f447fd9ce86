/*
 * Exercises what an application object keeps between runs: registry paths and values, and the
 * layout and placement of a frame. SaveState writes a frame under a section, LoadState checks and
 * applies it, CleanState removes it and IsStateExists looks for it, all below one key built from
 * the registry key and application name. Every CStateApp uses that same key, so the tests that
 * save keep apart by using section names of their own. The last test covers the context menu,
 * keyboard and tooltip managers, which the application creates on request.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Registry.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WinAppEx.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDR_CONTEXT = 61300;
// Equal to IDR_CONTEXT + 1, which the manager test uses as a menu id without a template: 61301 is
// a command here, never a menu.
constexpr UINT ID_CONTEXT_ITEM = 61301;

class CStateApp : public CWinAppEx
{
public:
    CStateApp()
    {
        // Overridden two lines down. The paths expected below end in "manager", so the name set
        // last is the one that counts.
        SetAppName(L"state test");
        // Only the backslash separates levels: this is a key "talmo" with a subkey "kez|db-test",
        // and the bar is an ordinary character.
        SetRegistryKey(L"talmo\\kez|db-test");
        SetAppName(L"manager");
    }
    int placementLoads = 0;
    BOOL LoadWindowPlacement(CRect& rect, int& flags, int& showCmd) override
    {
        ++placementLoads;
        return CWinAppEx::LoadWindowPlacement(rect, flags, showCmd);
    }
};

// A frame with a toolbar and a dock widget, so that its layout has something to keep.
CFrameWnd* MakeFrame(QToolBar** toolbar = nullptr, QDockWidget** dock = nullptr)
{
    // Not held by a smart pointer, because the frame deletes itself with its window. Callers end
    // it with DestroyWindow or WM_CLOSE and must not touch it afterwards. The rectangle makes it
    // 400 wide and 300 high, which later checks rely on.
    auto* frame = new CFrameWnd;
    EXPECT_TRUE(frame->Create(nullptr, L"state frame", WS_OVERLAPPEDWINDOW, CRect(10, 20, 410, 320)));
    QMainWindow* main = frame->GetMainWindowWidget();
    auto* bar = new QToolBar(QStringLiteral("bar"), main);
    // Qt's saveState and restoreState recognise toolbars and docks by object name, so both need
    // one that is unique and stays the same between saving and loading.
    bar->setObjectName(QStringLiteral("Bar-1"));
    main->addToolBar(Qt::TopToolBarArea, bar);
    auto* pane = new QDockWidget(QStringLiteral("pane"), main);
    pane->setObjectName(QStringLiteral("Pane-1"));
    main->addDockWidget(Qt::LeftDockWidgetArea, pane);
    // Both out pointers are optional. Bar and pane are children of the main window widget, so the
    // pointers are good only as long as the frame lives.
    if (toolbar)
        *toolbar = bar;
    if (dock)
        *dock = pane;
    return frame;
}

TEST(WinAppExTest, PathsFollowTheKeyProfileAndBase)
{
    CStateApp app;
    EXPECT_EQ(app.GetAppRegistryPath(), L"SOFTWARE\\talmo\\kez|db-test\\manager");
    EXPECT_STREQ(app.GetRegistryBase(), L"Workspace");
    app.SetRegistryBase(L"layouts\\Default\\main");
    EXPECT_STREQ(app.GetRegistryBase(), L"layouts\\Default\\main");
    // Built as SOFTWARE, registry key, application name, base and then the section, so changing
    // the base moves every section addressed this way.
    EXPECT_EQ(app.GetRegSectionPath(L"Sub"), L"SOFTWARE\\talmo\\kez|db-test\\manager\\layouts\\Default\\main\\Sub");
    // The base is still layouts\Default\main here but does not appear in the result: this section
    // hangs directly below the application's key, and its leading backslash is not doubled.
    EXPECT_EQ(app.GetSectionPath(L"\\layouts\\X"), L"SOFTWARE\\talmo\\kez|db-test\\manager\\layouts\\X");
    // Null does not clear the base, it brings back the default one.
    app.SetRegistryBase(nullptr);
    EXPECT_STREQ(app.GetRegistryBase(), L"Workspace");
    EXPECT_EQ(AfxGetAppEx(), &app);
}

TEST(WinAppExTest, SectionValuesRoundTrip)
{
    CStateApp app;
    app.SetRegistryBase(L"values");
    // Nothing is stored yet, so the caller's default comes back; after the write the same default
    // must lose to the stored value.
    EXPECT_EQ(app.GetSectionInt(L"Sub", L"Count", 7), 7);
    // A negative number, to check that the sign survives storage.
    ASSERT_TRUE(app.WriteSectionInt(L"Sub", L"Count", -3));
    EXPECT_EQ(app.GetSectionInt(L"Sub", L"Count", 7), -3);
    // A character outside ASCII, to show that text is kept as wide characters. The escape takes
    // exactly four hex digits, so the z after it stays a letter.
    ASSERT_TRUE(app.WriteString(L"Name", L"K\u00E9z"));
    EXPECT_EQ(app.GetString(L"Name"), L"K\u00E9z");
    EXPECT_EQ(app.GetString(L"Missing", L"def"), L"def");
    // The zero in the middle must not end the data, as it would if the length were found by
    // scanning; the size passed along decides.
    const BYTE bytes[] = {1, 2, 3, 0, 255};
    ASSERT_TRUE(app.WriteSectionBinary(L"Sub", L"Blob", bytes, sizeof(bytes)));
    auto read = app.GetSectionBinary(L"Sub", L"Blob");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, std::vector<BYTE>(std::begin(bytes), std::end(bytes)));
    BYTE* data = nullptr;
    UINT size = 0;
    // This overload allocates the buffer and hands it to the caller, who frees it with delete[].
    // The optional-returning overload above needs no such care.
    ASSERT_TRUE(app.GetSectionBinary(L"Sub", L"Blob", &data, &size));
    EXPECT_EQ(size, sizeof(bytes));
    delete[] data;
    // A value of another type is not a binary one, nor the other way round.
    EXPECT_FALSE(app.GetSectionBinary(L"Sub", L"Count").has_value());
    EXPECT_EQ(app.GetSectionInt(L"Sub", L"Blob", 9), 9);
    // Null data with a length of 4 has nothing to read from and has to be refused.
    EXPECT_FALSE(app.WriteSectionBinary(L"Sub", L"Null", nullptr, 4));
}

TEST(WinAppExTest, StateSavesLoadsCleansAndExists)
{
    CStateApp app;
    QToolBar* bar = nullptr;
    QDockWidget* dock = nullptr;
    CFrameWnd* frame = MakeFrame(&bar, &dock);
    frame->ShowWindow(SW_SHOW);
    const std::wstring section = L"layouts\\Round\\main";
    // The section has to be absent at the start. Loading it reports failure instead of applying
    // some default layout.
    EXPECT_FALSE(app.IsStateExists(section.c_str()));
    EXPECT_FALSE(app.LoadState(section.c_str(), frame));

    ASSERT_TRUE(app.SaveState(section.c_str(), frame));
    EXPECT_TRUE(app.IsStateExists(section.c_str()));
    // Saving to a named section also makes it the registry base. The LoadWindowPlacement call
    // below takes no section and finds the placement through that base.
    EXPECT_EQ(app.GetRegistryBase(), section);
    CRect rect;
    // Seeded with -1, a value the checks do not accept, so that outputs left unwritten are
    // noticed.
    int flags = -1;
    int showCmd = -1;
    ASSERT_TRUE(app.LoadWindowPlacement(rect, flags, showCmd));
    // 410 - 10 from the rectangle given in MakeFrame.
    EXPECT_EQ(rect.Width(), 400);
    EXPECT_EQ(showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(flags, 0);

    // Change the layout; loading brings the saved one back.
    frame->GetMainWindowWidget()->removeToolBar(bar);
    dock->setFloating(true);
    // Narrower than the saved 400, so the width checked after loading can only come from the
    // stored rectangle.
    frame->MoveWindow(50, 60, 200, 100);
    ASSERT_TRUE(app.LoadState(section.c_str(), frame));
    EXPECT_FALSE(dock->isFloating());
    // removeToolBar takes a bar out of the layout without deleting it, so the same object can be
    // put back and asked for its area.
    EXPECT_EQ(frame->GetMainWindowWidget()->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(frame->GetMainWindowWidget()->width(), 400);

    // With the save-state switch off nothing is written.
    app.m_bSaveState = FALSE;
    EXPECT_FALSE(app.SaveState(L"layouts\\Off\\main", frame));
    EXPECT_FALSE(app.IsStateExists(L"layouts\\Off\\main"));
    app.m_bSaveState = TRUE;

    // Cleaning a layout removes its whole subtree and nothing beside it.
    ASSERT_TRUE(app.SaveState(L"layouts\\Round\\archives\\sub", frame));
    // A sibling of the layout about to be cleaned, there to show that the removal stops at the
    // given section.
    ASSERT_TRUE(app.SaveState(L"layouts\\Other\\main", frame));
    // Given the parent of two saved states, "main" and "archives\sub", so the removal has to go
    // down more than one level.
    ASSERT_TRUE(app.CleanState(L"layouts\\Round"));
    EXPECT_FALSE(app.IsStateExists(section.c_str()));
    EXPECT_FALSE(app.IsStateExists(L"layouts\\Round\\archives\\sub"));
    EXPECT_FALSE(app.IsStateExists(L"layouts\\Round"));
    EXPECT_TRUE(app.IsStateExists(L"layouts\\Other\\main"));
    EXPECT_TRUE(app.CleanState(L"layouts\\Round")); // nothing there: still fine
    // The application's own key is never cleaned as a whole.
    EXPECT_FALSE(app.CleanState(L""));
    // Checked again after the refused call, since an empty section would otherwise stand for the
    // application's whole key and take this state with it.
    EXPECT_TRUE(app.IsStateExists(L"layouts\\Other\\main"));

    // The main window is the default frame.
    app.m_pMainWnd = frame;
    // No frame is passed, so the one in m_pMainWnd is used.
    EXPECT_TRUE(app.SaveState(L"layouts\\Main\\main"));
    EXPECT_TRUE(app.LoadState(L"layouts\\Main\\main"));
    // Cleared before the frame is destroyed, so the application does not keep a pointer to an
    // object that deletes itself. It also sets up the next check: with neither an argument nor a
    // main window, SaveState has to fail.
    app.m_pMainWnd = nullptr;
    EXPECT_FALSE(app.SaveState(L"layouts\\NoFrame\\main"));
    frame->DestroyWindow();
}

// The saved rectangle applies before the panes, so a frame loaded smaller than it stands
// keeps the panes at their saved sizes.
TEST(WinAppExTest, LoadedStateKeepsThePanesSavedSizes)
{
    CStateApp app;
    QDockWidget* dock = nullptr;
    CFrameWnd* frame = MakeFrame(nullptr, &dock);
    QMainWindow* main = frame->GetMainWindowWidget();
    // Gives the dock a neighbour to share the width with. The main window takes ownership of the
    // widget.
    main->setCentralWidget(new QWidget);
    frame->ShowWindow(SW_SHOW);
    main->resizeDocks({dock}, {150}, Qt::Horizontal);
    QCoreApplication::processEvents();
    // Read back after a layout pass instead of assuming the 150 asked for, since the layout may
    // settle on another width.
    const int saved = dock->width();
    const std::wstring section = L"layouts\\Sizes\\main";
    ASSERT_TRUE(app.SaveState(section.c_str(), frame));

    // Makes the frame wider than the saved 400 and the pane wider than before, so that loading has
    // to shrink both.
    frame->MoveWindow(10, 20, 700, 500);
    main->resizeDocks({dock}, {300}, Qt::Horizontal);
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.LoadState(section.c_str(), frame));
    QCoreApplication::processEvents();
    EXPECT_EQ(main->width(), 400);
    EXPECT_EQ(dock->width(), saved);
    frame->DestroyWindow();
}

TEST(WinAppExTest, ClosingTheMainFrameSavesItsStateUnderTheBase)
{
    CStateApp app;
    app.SetRegistryBase(L"layouts\\Closing\\main");
    CFrameWnd* frame = MakeFrame();
    app.m_pMainWnd = frame;
    // Closing destroys the frame, which deletes itself, so the pointer is not used again. The
    // application has to save before that and then forget its main window.
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The placement has a subkey of its own below the base, so finding it shows that more than an
    // empty base key was written.
    EXPECT_TRUE(app.IsStateExists(L"layouts\\Closing\\main\\WindowPlacement"));

    app.m_bSaveState = FALSE;
    app.SetRegistryBase(L"layouts\\ClosingOff\\main");
    // A new frame is needed, as the first one went away with its window.
    frame = MakeFrame();
    app.m_pMainWnd = frame;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(app.IsStateExists(L"layouts\\ClosingOff\\main"));
}

TEST(WinAppExTest, StateThatDoesNotReadIsRefusedAndTheLayoutStays)
{
    CStateApp app;
    QToolBar* bar = nullptr;
    QDockWidget* dock = nullptr;
    CFrameWnd* frame = MakeFrame(&bar, &dock);
    const std::wstring section = L"layouts\\Corrupt\\main";
    ASSERT_TRUE(app.SaveState(section.c_str(), frame));
    // The full path of the saved state, which the loop opens below HKEY_CURRENT_USER to damage
    // single values without going through the application.
    const std::wstring path = app.GetSectionPath(section.c_str());
    dock->setFloating(true);
    const QRect before = frame->GetMainWindowWidget()->geometry();

    // One way to spoil a saved state: the key and value to overwrite, and the bytes and registry
    // type to put there.
    struct Case
    {
        const char* name;
        std::wstring key;
        LPCWSTR value;
        std::vector<BYTE> bytes;
        DWORD type;
    };
    // Each row damages one value and leaves the rest good. The rectangle is four little-endian
    // 32-bit numbers, left, top, right, bottom. The short one has 3 bytes where 16 are due, the
    // inverted one runs from (100, 100) to (10, 10), and the huge one has its right edge at
    // 0x7FFFFFFF, or 2147483647. The row of another type stores four bytes as a DWORD where binary
    // data is expected.
    const Case cases[] = {
        {"layout garbage", path, L"DockingState", {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3}, REG_BINARY},
        {"layout empty", path, L"DockingState", {}, REG_BINARY},
        {"layout of another type", path, L"DockingState", {1, 0, 0, 0}, REG_DWORD},
        {"rect short", path + L"\\WindowPlacement", L"MainWindowRect", {1, 2, 3}, REG_BINARY},
        {"rect inverted",
         path + L"\\WindowPlacement",
         L"MainWindowRect",
         {100, 0, 0, 0, 100, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0},
         REG_BINARY},
        {"rect huge",
         path + L"\\WindowPlacement",
         L"MainWindowRect",
         {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 10, 0, 0, 0},
         REG_BINARY},
        {"show command out of range", path + L"\\WindowPlacement", L"ShowCmd", {99, 0, 0, 0}, REG_DWORD},
    };
    for (const Case& c : cases) {
        // Written afresh for each row, so the damage of the row before is repaired and each
        // refusal comes from its own value.
        ASSERT_TRUE(app.SaveState(section.c_str(), frame)) << c.name;
        dock->setFloating(true);
        HKEY key = nullptr;
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_CURRENT_USER, c.key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            static_cast<LSTATUS>(ERROR_SUCCESS));
        ::RegSetValueExW(key, c.value, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        ::RegCloseKey(key);
        // All values have to be checked before any is applied. With a bad rectangle the docking
        // state still reads well, and with a bad docking state the rectangle does, yet neither may
        // change the window.
        EXPECT_FALSE(app.LoadState(section.c_str(), frame)) << c.name;
        EXPECT_TRUE(dock->isFloating()) << c.name;
        EXPECT_EQ(frame->GetMainWindowWidget()->geometry(), before) << c.name;
    }
    frame->DestroyWindow();
}

TEST(WinAppExTest, ManagersExistOnceInitialised)
{
    CStateApp app;
    // Each getter gives null until its Init method has run, so callers have to allow for a manager
    // that is not there.
    EXPECT_EQ(app.GetContextMenuManager(), nullptr);
    EXPECT_EQ(app.GetKeyboardManager(), nullptr);
    EXPECT_EQ(app.GetTooltipManager(), nullptr);
    EXPECT_TRUE(app.InitContextMenuManager());
    EXPECT_TRUE(app.InitKeyboardManager());
    EXPECT_TRUE(app.InitTooltipManager());
    EXPECT_TRUE(app.IsContextMenuManagerInitialized());
    ASSERT_NE(app.GetContextMenuManager(), nullptr);
    EXPECT_NE(app.GetKeyboardManager(), nullptr);
    EXPECT_NE(app.GetTooltipManager(), nullptr);
    app.EnableTaskbarInteraction(FALSE);
    EXPECT_FALSE(app.IsTaskbarInteractionEnabled());

    // AddMenu looks the id up among the registered templates, so the template has to be registered
    // first. The id after it has none, and both AddMenu and ShowPopupMenu refuse it.
    kez::ui::RegisterMenuTemplate(IDR_CONTEXT,
                                  {kez::ui::MenuPopup(L"ctx", {kez::ui::MenuItem(ID_CONTEXT_ITEM, L"&Item")})});
    CContextMenuManager* menus = app.GetContextMenuManager();
    EXPECT_FALSE(menus->AddMenu(L"", IDR_CONTEXT));
    EXPECT_FALSE(menus->AddMenu(L"Missing", IDR_CONTEXT + 1));
    EXPECT_TRUE(menus->AddMenu(L"Context", IDR_CONTEXT));
    // The name was added as "Context": the lookup ignores case. An unknown name gives 0.
    EXPECT_EQ(menus->GetMenuByName(L"CONTEXT"), IDR_CONTEXT);
    EXPECT_EQ(menus->GetMenuByName(L"other"), 0u);
    EXPECT_FALSE(menus->ShowPopupMenu(IDR_CONTEXT + 1, 0, 0, nullptr));

    // The keyboard manager reads a frame's table for a command's shortcut text.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"keys"));
    // FVIRTKEY makes 'F' a virtual key code and not a character. The expected text names the
    // modifiers first, Ctrl before Shift, whatever the order of the flags.
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL | FSHIFT, 'F', ID_CONTEXT_ITEM}};
    frame->m_hAccelTable = ::CreateAcceleratorTableW(entries, 1);
    std::wstring text;
    EXPECT_TRUE(app.GetKeyboardManager()->FindDefaultAccelerator(ID_CONTEXT_ITEM, text, frame, TRUE));
    EXPECT_EQ(text, L"Ctrl+Shift+F");
    EXPECT_FALSE(app.GetKeyboardManager()->FindDefaultAccelerator(ID_CONTEXT_ITEM + 1, text, frame, TRUE));
    // Copied out first, because the frame is gone after DestroyWindow while the table still
    // belongs to the test.
    HACCEL accel = frame->m_hAccelTable;
    frame->DestroyWindow();
    ::DestroyAcceleratorTable(accel);
}

} // namespace
