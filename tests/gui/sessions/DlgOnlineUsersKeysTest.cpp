// The command history of the online sessions window in the registry, and Return.

#include "gui/sessions/OnlineUsersFixture.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"

#include <QTest>

namespace kez::sessions::test {
namespace {

// Checks what the online sessions window does with its stored command history and with the Return
// key. The fixture deletes the history's registry key around each of its tests; a test then fills
// the key with Store, opens the window and compares its command combo through Entries, while Send
// plays a typed command and the click on its button. What the window itself writes is read from
// the registry after it has been destroyed. The last test uses the base fixture alone and presses
// Return in the message field, the list and the server combo.
class CommandHistoryTest : public OnlineUsersTest
{
protected:
    void SetUp() override
    {
        // Commands left by an earlier run would otherwise show up in the combo. The result is
        // ignored, since the key need not exist.
        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        OnlineUsersTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, so that a window closed during its teardown cannot leave a history
        // behind the deletion.
        OnlineUsersTest::TearDown();
        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
    }

    static std::wstring Key() { return GetRegistryRootKeyPath() + L"\\" + CDlgOnlineUsers::GetCommandHistoryKey(); }
    // The count is a parameter of its own, so that a test can claim more entries than it stores.
    static void Store(const std::wstring& mode, const std::vector<std::wstring>& commands, int count)
    {
        CRegistryUtility registry(Key(), HKEY_CURRENT_USER);
        registry.WriteString(L"mode", mode, false, false);
        registry.WriteInt(L"count", count, false, false);
        // The value names start at 1: commands[0] becomes "command1".
        for (std::size_t i = 0; i < commands.size(); ++i)
            registry.WriteString(L"command" + std::to_wstring(i + 1), commands[i], false, false);
    }
    static std::vector<std::wstring> Entries(CDlgOnlineUsers& window)
    {
        std::vector<std::wstring> entries;
        for (int i = 0; i < window.GetCommandCombo().GetCount(); ++i) {
            std::wstring entry;
            window.GetCommandCombo().GetLBText(i, entry);
            entries.push_back(entry);
        }
        return entries;
    }
    static void Send(CDlgOnlineUsers& window, const std::wstring& command)
    {
        window.GetCommandCombo().SetWindowTextW(command.c_str());
        window.OnBnClickedPbSendCommand();
    }
};

TEST_F(CommandHistoryTest, TheStoredModeAndEntriesComeBack)
{
    // "normal" and the unknown "xyz" both end in the plain command mode.
    const struct
    {
        const wchar_t* stored;
        UINT mode;
    } cases[] = {
        {L"session", CDlgOnlineUsers::ID_MODE_SESSION}, {L"dbi", CDlgOnlineUsers::ID_MODE_DBI},
        {L"kez", CDlgOnlineUsers::ID_MODE_KEZ},         {L"normal", CDlgOnlineUsers::ID_MODE_COMMAND},
        {L"xyz", CDlgOnlineUsers::ID_MODE_COMMAND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kez::utils::WideToUtf8(c.stored));
        // An empty entry is skipped; the count beyond the stored ones reads as empty.
        Store(c.stored, {L"status", L"", L"flush"}, 5);
        CDlgOnlineUsers* window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetCommandMode(), c.mode);
        EXPECT_EQ(Entries(*window), (std::vector<std::wstring>{L"status", L"flush"}));
        // The first entry also fills the edit part when the window opens.
        EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_CB_COMMAND), L"status");
        // The next pass needs a new window that reads the newly stored mode.
        window->DestroyWindow();
    }
}

TEST_F(CommandHistoryTest, ASentCommandMovesToTheTopAndTwentyAreKept)
{
    Store(L"kez", {L"one", L"two", L"three"}, 3);
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    // The handler is called directly and records the command even in the KEZ mode without a
    // session, where Return below does not.
    Send(*window, L"three");
    EXPECT_EQ(Entries(*window), (std::vector<std::wstring>{L"three", L"one", L"two"}));
    Send(*window, L"three");
    // Sending the top entry again neither doubles it nor changes the order.
    EXPECT_EQ(Entries(*window), (std::vector<std::wstring>{L"three", L"one", L"two"}));
    // Three old and twenty new commands make 23; the three oldest fall off, so "new 0" is the last
    // one left.
    for (int i = 0; i < 20; ++i)
        Send(*window, L"new " + std::to_wstring(i));
    std::vector<std::wstring> entries = Entries(*window);
    ASSERT_EQ(entries.size(), CDlgOnlineUsers::kMaxCommandHistory);
    EXPECT_EQ(entries.front(), L"new 19");
    EXPECT_EQ(entries.back(), L"new 0");

    // Return in the command's edit part sends it as the Send button would: not in the KEZ
    // mode without a session, then in the plain mode.
    auto typeReturn = [&](const wchar_t* text) {
        window->GetCommandCombo().SetWindowTextW(text);
        // The edit notification is sent by hand, so that the window learns of the text as if it
        // had been typed.
        window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOnlineUsers::IDC_CB_COMMAND, CBN_EDITCHANGE),
                            reinterpret_cast<LPARAM>(window->GetCommandCombo().GetSafeHwnd()));
        QTest::keyClick(window->GetCommandCombo().EditPart(), Qt::Key_Return);
        // Runs the event loop for a moment, so that a queued reaction to the key is done before
        // the checks.
        QTest::qWait(50);
    };
    typeReturn(L"new 3");
    EXPECT_EQ(Entries(*window).front(), L"new 19");
    window->SetCommandMode(CDlgOnlineUsers::ID_MODE_COMMAND);
    typeReturn(L"new 3");
    // "new 3" moves up from the 17th place. The size stays 20 and "new 0" stays last, as the
    // registry shows below.
    EXPECT_EQ(Entries(*window).front(), L"new 3");
    EXPECT_EQ(boxes.Count(), 0u);

    window->DestroyWindow();
    CRegistryUtility registry(Key(), HKEY_CURRENT_USER);
    EXPECT_EQ(registry.GetString(L"mode", L"", false, false, false), L"normal");
    EXPECT_EQ(registry.GetInt(L"count", 0, false, false), 20);
    EXPECT_EQ(registry.GetString(L"command1", L"", false, false, false), L"new 3");
    EXPECT_EQ(registry.GetString(L"command20", L"", false, false, false), L"new 0");
}

TEST_F(OnlineUsersTest, ReturnSendsTheMessageOnlyWhenSendIsEnabledAndNeverShutsDown)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    // The message goes straight to PreTranslateMessage, and TRUE means that the window consumed
    // it, whatever the target.
    auto press = [&](CWnd& target) {
        MSG message{target.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        EXPECT_TRUE(window->PreTranslateMessage(&message));
        QTest::qWait(20);
    };

    // An empty field: Send is disabled and nothing goes out.
    window->GetMessageField().SetWindowText(L"");
    press(window->GetMessageField());
    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"");

    window->GetMessageField().SetWindowText(L"Coffee is ready");
    ASSERT_TRUE(window->GetSendMessageButton().IsWindowEnabled());
    press(window->GetMessageField());
    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"The message 'Coffee is ready' has been sent successfully.");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_RE_MESSAGE), L"");

    // Return anywhere else never reaches the default button "Shutdown".
    ASSERT_EQ(window->GetDefaultButton(), static_cast<UINT>(IDOK));
    press(window->GetList());
    press(window->GetServerCombo());
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
}

} // namespace
} // namespace kez::sessions::test
