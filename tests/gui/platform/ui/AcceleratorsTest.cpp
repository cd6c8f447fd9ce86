/*
 * Checks accelerator tables from registration to the command they send, and the path a Qt key
 * event takes through the message handlers. The first tests call the Win32-style functions
 * directly, with hand-made messages and a window that records its commands. The walk test sends
 * real key events to a view inside a frame: the frame's PreTranslateMessage sees each message
 * first and tries its own table, and what it doesn't take goes on to the application object. Both
 * record what passes, so the order and the taking can be checked.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/WinApp.h"

#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDR_ACCEL = 61200;
constexpr WORD ID_CMD_A = 61201;
constexpr WORD ID_CMD_B = 61202;
constexpr WORD ID_CMD_C = 61203;

class CCommandSink : public CWnd
{
public:
    std::vector<UINT> commands;
    std::vector<UINT> sources;
    // The low word is the command id and the high word tells its source. Returning TRUE marks the
    // command as handled, so it goes no further.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        sources.push_back(HIWORD(wParam));
        return TRUE;
    }
};

TEST(AcceleratorTableTest, RegisteredTablesLoadAndRefuseBadInput)
{
    EXPECT_FALSE(kez::ui::RegisterAcceleratorTable(0, {{FVIRTKEY, 'A', ID_CMD_A}}));
    EXPECT_FALSE(kez::ui::RegisterAcceleratorTable(IDR_ACCEL, {}));
    ASSERT_TRUE(kez::ui::RegisterAcceleratorTable(IDR_ACCEL, {{FVIRTKEY | FCONTROL, 'A', ID_CMD_A}}));
    // The first table of an id stays.
    EXPECT_FALSE(kez::ui::RegisterAcceleratorTable(IDR_ACCEL, {{FVIRTKEY, 'B', ID_CMD_B}}));
    HACCEL accel = ::LoadAccelerators(IDR_ACCEL);
    ASSERT_NE(accel, nullptr);
    // Loading an id twice gives the same handle. The table is shared by its loaders, which is why
    // DestroyAcceleratorTable refuses it below and only UnregisterAcceleratorTable removes it.
    EXPECT_EQ(::LoadAccelerators(IDR_ACCEL), accel);
    EXPECT_EQ(::LoadAccelerators(IDR_ACCEL + 1), nullptr);
    // A null buffer asks for the number of entries. With a buffer the result is the number copied:
    // 1 here although there is room for 2, so copy[1] stays unset and must not be read.
    EXPECT_EQ(::CopyAcceleratorTableW(accel, nullptr, 0), 1);
    ACCEL copy[2];
    EXPECT_EQ(::CopyAcceleratorTableW(accel, copy, 2), 1);
    EXPECT_EQ(copy[0].cmd, ID_CMD_A);
    // Registered tables are not the caller's to destroy.
    EXPECT_FALSE(::DestroyAcceleratorTable(accel));
    EXPECT_TRUE(kez::ui::UnregisterAcceleratorTable(IDR_ACCEL));
    EXPECT_EQ(::LoadAccelerators(IDR_ACCEL), nullptr);

    const ACCEL entries[] = {{FVIRTKEY, VK_F5, ID_CMD_B}};
    EXPECT_EQ(::CreateAcceleratorTableW(entries, 0), nullptr);
    EXPECT_EQ(::CreateAcceleratorTableW(entries, -1), nullptr);
    EXPECT_EQ(::CreateAcceleratorTableW(nullptr, 1), nullptr);
    HACCEL own = ::CreateAcceleratorTableW(entries, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(::DestroyAcceleratorTable(own));
    // The handle is stale by now. Destroying or copying it must fail cleanly, so a handle has to
    // be looked up among the live tables before it is used.
    EXPECT_FALSE(::DestroyAcceleratorTable(own));
    EXPECT_EQ(::CopyAcceleratorTableW(own, nullptr, 0), 0);
}

TEST(AcceleratorTableTest, TextsNameModifiersAndKeys)
{
    struct Case
    {
        ACCEL accel;
        const wchar_t* text;
    };
    // With FVIRTKEY the key is a virtual key code, where letters and digits equal their capital
    // ASCII codes, and modifiers are named in the order Ctrl, Shift. Without the flag it is a
    // character and keeps its case, so 'x' stays "x".
    const Case cases[] = {
        {{FVIRTKEY | FCONTROL | FSHIFT, 'K', 1}, L"Ctrl+Shift+K"},
        {{FVIRTKEY, VK_F5, 1}, L"F5"},
        {{FVIRTKEY | FALT, VK_DELETE, 1}, L"Alt+Del"},
        {{FVIRTKEY | FCONTROL, '1', 1}, L"Ctrl+1"},
        {{0, 'x', 1}, L"x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::ui::AcceleratorText(c.accel), c.text);
}

TEST(AcceleratorTableTest, TranslateSendsTheCommandForExactModifiers)
{
    CCommandSink sink;
    // Translation sends WM_COMMAND to a window handle, so the sink needs a real window before its
    // OnCommand can be reached.
    ASSERT_TRUE(sink.CreateEx(0, nullptr, L"sink", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // The first two entries match key-down messages by virtual key. The third has no FVIRTKEY and
    // matches the character in a WM_CHAR.
    const ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'A', ID_CMD_A},
        {FVIRTKEY, VK_F5, ID_CMD_B},
        {0, 'z', ID_CMD_C},
    };
    HACCEL accel = ::CreateAcceleratorTableW(entries, 3);
    ASSERT_NE(accel, nullptr);

    // Modifiers are read as the key's event set them: a real key press drives them.
    MSG msg;
    msg.hwnd = sink.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    // No modifier is held, which fits the F5 entry exactly; the 'A' entry wants Ctrl and must not
    // fire.
    EXPECT_TRUE(::TranslateAccelerator(sink.m_hWnd, accel, &msg));
    msg.wParam = 'A'; // without Ctrl held
    EXPECT_FALSE(::TranslateAccelerator(sink.m_hWnd, accel, &msg));
    msg.message = WM_KEYUP;
    msg.wParam = VK_F5;
    // Releasing a key must not match, or each press would send its command twice.
    EXPECT_FALSE(::TranslateAccelerator(sink.m_hWnd, accel, &msg));
    msg.message = WM_CHAR;
    msg.wParam = 'z';
    EXPECT_TRUE(::TranslateAccelerator(sink.m_hWnd, accel, &msg));
    EXPECT_FALSE(::TranslateAccelerator(nullptr, accel, &msg));
    EXPECT_FALSE(::TranslateAccelerator(sink.m_hWnd, nullptr, &msg));
    EXPECT_FALSE(::TranslateAccelerator(sink.m_hWnd, accel, nullptr));
    // Two commands in all: the calls that returned FALSE must not have sent one either.
    EXPECT_EQ(sink.commands, (std::vector<UINT>{ID_CMD_B, ID_CMD_C}));
    // Accelerator commands say so in the high word.
    EXPECT_EQ(sink.sources, (std::vector<UINT>{1, 1}));
    ::DestroyAcceleratorTable(accel);
    sink.DestroyWindow();
}

// A frame with its own table: keys typed in its view become its commands.
class CAccelFrame : public CFrameWnd
{
public:
    std::vector<UINT> commands;
    std::vector<MSG> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Recorded before the base class runs, so messages that the frame's table takes are in the
        // list too.
        seen.push_back(*pMsg);
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    void OnCmdA() { commands.push_back(ID_CMD_A); }
    void OnCmdB() { commands.push_back(ID_CMD_B); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAccelFrame, CFrameWnd)
ON_COMMAND(ID_CMD_A, &CAccelFrame::OnCmdA)
ON_COMMAND(ID_CMD_B, &CAccelFrame::OnCmdB)
END_MESSAGE_MAP()

class CPlainView : public CView
{
    // The frame is given only the view's runtime class and makes the object itself, which needs
    // dynamic creation.
    DECLARE_DYNCREATE(CPlainView)
};
IMPLEMENT_DYNCREATE(CPlainView, "CPlainView", CView)

// The thread's translation comes last.
class CConsumingApp : public CWinApp
{
public:
    std::vector<WPARAM> keys;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        keys.push_back(pMsg->wParam);
        // TRUE ends the walk. The test is on wParam alone, so it takes both the press and the
        // release of T, but not a typed 't', whose code differs.
        return pMsg->wParam == 'T';
    }
};

TEST(PreTranslateWalkTest, KeysReachTheFrameAndThenTheThread)
{
    CConsumingApp app;
    auto* frame = new CAccelFrame;
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'A', ID_CMD_A}, {FVIRTKEY, VK_F5, ID_CMD_B}};
    frame->m_hAccelTable = ::CreateAcceleratorTableW(entries, 2);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPlainView);
    ASSERT_TRUE(frame->Create(nullptr, L"keys", WS_OVERLAPPEDWINDOW, rectDefault, nullptr, nullptr, 0, &context));
    // The view is found under the first pane's id; keys are sent to its widget, as if it had the
    // focus.
    QWidget* view = frame->GetDlgItem(AFX_IDW_PANE_FIRST)->GetWidget();

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_F5);
    QTest::keyClick(view, Qt::Key_T);
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_CMD_A, ID_CMD_B}));
    // Ctrl+A and F5 were taken by the frame; T (and the key-ups) went on to the thread.
    EXPECT_EQ(std::count(app.keys.begin(), app.keys.end(), static_cast<WPARAM>('T')), 2);
    // Only the release of F5 gets this far, because the frame took the press. T has no entry in
    // the table, so its press and release make two.
    EXPECT_EQ(std::count(app.keys.begin(), app.keys.end(), static_cast<WPARAM>(VK_F5)), 1);

    // F10 and Alt combinations are system keys; the message names the focus window.
    frame->seen.clear();
    QTest::keyPress(view, Qt::Key_F10);
    QTest::keyPress(view, Qt::Key_X, Qt::AltModifier);
    std::vector<UINT> messages;
    // QTest sends the Alt key's own press before X, so the messages are narrowed to the two keys
    // of interest.
    for (const MSG& msg : frame->seen)
        if (msg.wParam == VK_F10 || msg.wParam == 'X')
            messages.push_back(msg.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN}));
    ASSERT_FALSE(frame->seen.empty());
    // The message carries the view's handle even though the frame is the one looking at it.
    EXPECT_EQ(frame->seen.front().hwnd, frame->GetDlgItem(AFX_IDW_PANE_FIRST)->m_hWnd);
    QTest::keyRelease(view, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(view, Qt::Key_F10);

    // Typed characters follow their key.
    frame->seen.clear();
    QTest::keyClick(view, Qt::Key_Q, Qt::NoModifier);
    std::vector<std::pair<UINT, WPARAM>> walked;
    for (const MSG& msg : frame->seen)
        walked.emplace_back(msg.message, msg.wParam);
    // The key messages carry the virtual key 'Q' (0x51) and WM_CHAR the typed character 'q'
    // (0x71). The character has to come between press and release.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}, {WM_KEYUP, 'Q'}};
    EXPECT_EQ(walked, expected);

    // An open popup keeps its keys.
    {
        // The menu is a child of the frame's own widget, so a walk up the parents would reach the
        // frame's table; being a popup is what must stop F5.
        QMenu popup(static_cast<QWidget*>(frame->GetMainWindowWidget()));
        popup.addAction(QStringLiteral("item"));
        frame->commands.clear();
        QTest::keyClick(&popup, Qt::Key_F5);
        EXPECT_TRUE(frame->commands.empty());
    }

    // A window outside the main window's tree still gets the main window's shortcuts.
    app.m_pMainWnd = frame;
    // It has no parent, so F5 can reach the frame only through m_pMainWnd.
    CWnd loose;
    ASSERT_TRUE(loose.CreateEx(0, nullptr, L"loose", 0, CRect(0, 0, 10, 10), nullptr, 0));
    frame->commands.clear();
    QTest::keyClick(loose.GetWidget(), Qt::Key_F5);
    EXPECT_EQ(frame->commands, std::vector<UINT>{ID_CMD_B});
    loose.DestroyWindow();
    // Cleared before the frame goes, so the application isn't left pointing at a destroyed window.
    app.m_pMainWnd = nullptr;

    // Read out first, because a frame made with new deletes itself when its window is destroyed,
    // as in MFC. The table was made by this test and is destroyed only after its user has gone.
    HACCEL accel = frame->m_hAccelTable;
    frame->DestroyWindow();
    ::DestroyAcceleratorTable(accel);
}

} // namespace
