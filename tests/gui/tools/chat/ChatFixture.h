/*
 * Puts a live chat frame in a host window, connects it to a running server and lets tests watch
 * the results from several sides. SetUp starts the server, adds the user, attaches the console,
 * installs the recorders and then creates the windows; TearDown takes the windows down first and
 * the base fixture last. Control goes in through the views or through posted messages, and it
 * comes back through the tree, the history, the recorded beeps and alerts, or a second session
 * that listens. Much of this arrives asynchronously, so tests wait with the polling helpers
 * instead of reading a result straight after the action.
 */
#pragma once

// The chat frame in a window of its own over the embedded server "Studio": the console is
// logged in as the Administrator, "paul" of the group "Artists" exists; what the chat asks
// of the main frame is recorded.

#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatMainFrame.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewServersAndUsers.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Beep.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kez::chat::test {

// Stands in for the main frame: calls are noted and nothing else happens, so a server passed to
// DisconnectServer stays connected. The recorded server pointers are not owned.
class RecordingChatMainFrame : public IChatMainFrame
{
public:
    void ShowMessageAlert(int kind) override { alerts.push_back(kind); }
    bool IsChatPaneVisible() override { return paneVisible; }
    void DisconnectServer(CKezDbServer* server) override { disconnected.push_back(server); }

    std::vector<int> alerts;
    // The answer given to the chat when it asks; a test sets it to false to play a hidden pane.
    bool paneVisible = true;
    std::vector<CKezDbServer*> disconnected;
};

// Another session of a user that keeps the messages it hears.
class Listener : public CKezDbI
{
public:
    Listener() : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(0x43F))
    {
    }
    // Runs while the mutex and the list still exist. Left to the base destructor, it would come
    // after these members are gone, although OnMessage uses them.
    ~Listener() override { EndCallbacks(); }

    // The text must match a whole entry in the form "sender: message". The condition is tested
    // before the first wait, so a message heard before the call counts too; false means the
    // timeout passed.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return Has(text); });
    }
    // Looks at what has arrived so far without waiting, so false may just mean "not yet".
    bool Heard(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        return Has(text);
    }

protected:
    // Stores "paul: hi" for the message "hi" from paul. A null sender or message becomes an empty
    // string, because constructing a std::string from null is undefined.
    void OnMessage(const char* message, const char* sender) override
    {
        {
            // The inner block releases the lock before the notification, so a woken waiter need
            // not block on it again.
            std::lock_guard lock(m_mutex);
            m_heard.push_back(std::string(sender ? sender : "") + ": " + (message ? message : ""));
        }
        m_signal.notify_all();
    }

private:
    // The caller must hold m_mutex. Locking it here again would be undefined, as std::mutex is not
    // recursive.
    bool Has(const std::string& text) const
    {
        for (const std::string& line : m_heard)
            if (line == text)
                return true;
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::string> m_heard;
};

class ChatTest : public kez::test::StudioServerTest
{
protected:
    ChatTest() : StudioServerTest("chat test") {}

    void SetUp() override
    {
        // A fatal failure inside a helper returns from that helper alone; the macro makes SetUp
        // stop as well instead of going on with half a server.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        previousMainFrame = SetChatMainFrame(&mainFrame);
        kez::ui::SetBeepHook([this](UINT type) { beeps.push_back(type); });
        ASSERT_TRUE(host.CreateEx(0, L"Window", L"Chat", WS_VISIBLE, RECT{0, 0, 900, 400}, nullptr, 0));
        // The fixture holds a plain pointer and does not delete the frame; TearDown destroys the
        // host window it is created in.
        chat = new CVChatFrame;
        ASSERT_TRUE(kez::shell::CreateFrameWithin(chat, &host));
        chat->MoveWindow(0, 0, 900, 400);
        users = chat->GetServersAndUsersView();
        view = chat->GetChatView();
        // Tests use both views without checking them, so a missing one has to end the setup here.
        ASSERT_NE(users, nullptr);
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed early, when there may be no host window
        // yet. The windows go while the servers, the hook and the recording main frame are still
        // in place.
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        for (std::unique_ptr<CKezDbServer>& other : others) {
            const std::wstring name = CKezDbServerBase::GetDisplayName(other.get());
            std::uint16_t id = 0;
            CKezDbServers::Instance()->GetServerByName(name, &id);
            // The id was looked up through the registered name, so detaching comes before the name
            // is unregistered. The connections themselves are destroyed after the loop.
            KezServerData::DetachServer(*other, id);
            CKezDbServers::Instance()->UnregisterServer(name);
        }
        others.clear();
        for (Listener* listener : listeners)
            delete listener;
        listeners.clear();
        // The hook captures this fixture and would dangle if it outlived the test.
        kez::ui::SetBeepHook(nullptr);
        SetChatMainFrame(previousMainFrame);
        // A test that provokes error reports sets expectedReports to their number; otherwise one
        // report fails it. A non-fatal check is used so that the base TearDown below still runs.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), expectedReports)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    // Another server of the same engine, logged in as the Administrator and registered; its id.
    std::uint16_t AddServer(const char* name)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        auto server = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        EXPECT_TRUE(server->OpenServerAny(Wide(name), L"localhost", kez::test::kPort)) << server->GetLastErrorStr();
        EXPECT_TRUE(server->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        EXPECT_TRUE(app->AddToAvailableServers(server.get(), false));
        // Reads the id the frame recorded last, so no other server may be attached between the
        // call above and this line.
        const std::uint16_t id = frame.attached.back();
        EXPECT_TRUE(KezServerData::AttachServer(*server, id));
        // Ownership moves to the fixture, which detaches and unregisters the server in TearDown.
        others.push_back(std::move(server));
        return id;
    }

    // Runs the event loop and the application's idle work, which hands the servers'
    // notifications to the windows, until the condition holds.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 10000) const
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // Idle work is repeated while it asks for more, but at most eight times per check,
                // so that endless idle work cannot keep the condition from being tested.
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return condition();
            },
            timeoutMs);
    }

    // Posted as the main frame does; true once the tree has it.
    bool Attach(std::uint16_t id)
    {
        // Posting merely queues the request, hence the wait; if the post fails, the wait is
        // skipped and the result is false.
        return chat->PostMsgAttachServer(id, true) &&
               kez::ui::test::RunLoopUntil([&] { return users->IsServerAttached(id); });
    }

    // The tree as indented lines, two blanks per level.
    std::vector<std::wstring> Tree() const
    {
        std::vector<std::wstring> lines;
        CVTreeCtrl& tree = users->GetTree();
        // A lambda cannot name itself, so it receives itself as the first argument to recurse.
        const auto walk = [&](auto& self, HTREEITEM parent, int depth) -> void {
            for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
                lines.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree.GetItemText(item));
                self(self, item, depth + 1);
            }
        };
        walk(walk, TVI_ROOT, 0);
        return lines;
    }

    // Searches depth first and returns the first item whose text matches exactly, or nullptr. Of
    // two items with equal text, the upper one in the tree wins.
    HTREEITEM Find(const std::wstring& text) const
    {
        CVTreeCtrl& tree = users->GetTree();
        const auto walk = [&](auto& self, HTREEITEM parent) -> HTREEITEM {
            for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
                if (tree.GetItemText(item) == text)
                    return item;
                if (HTREEITEM found = self(self, item))
                    return found;
            }
            return nullptr;
        };
        return walk(walk, TVI_ROOT);
    }

    std::vector<std::wstring> History() const
    {
        // Messages may still be queued in the view; without the flush they would be missing from
        // the lines read below.
        view->FlushQueuedMessages();
        std::vector<std::wstring> lines;
        std::wstring line;
        for (int i = 0; i < view->GetHistory().GetCount(); ++i) {
            view->GetHistory().GetText(i, line);
            lines.push_back(line);
        }
        return lines;
    }

    // Waits until a line of the history ends with tail.
    bool WaitForLineEnding(const std::wstring& tail, int timeoutMs = 10000) const
    {
        return Until(
            [&] {
                // Comparing just the end leaves out the time stamp in front, which a test cannot
                // predict. The size check comes first because the subtraction would wrap around
                // for a line shorter than tail.
                for (const std::wstring& line : History())
                    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                        return true;
                return false;
            },
            timeoutMs);
    }

    // A session of paul on Studio that hears messages; owned by the fixture.
    Listener* ListenAsPaul()
    {
        auto* listener = new Listener;
        // Stored before the connection is tried, so TearDown deletes the listener even if opening
        // or login fails. The caller gets a non-null pointer in that case too; the failed
        // expectation is what tells.
        listeners.push_back(listener);
        EXPECT_TRUE(listener->OpenServerAny("Studio", "localhost", kez::test::kPort)) << listener->GetLastErrorStr();
        EXPECT_TRUE(listener->Login("paul", kPaulPassword)) << listener->GetLastErrorStr();
        return listener;
    }

    std::wstring ServerItemText() const { return CKezDbServers::Instance()->GetNameAndUser(serverId); }
    std::wstring DisplayName() const { return CKezDbServerBase::GetDisplayName(connection.get()); }

    RecordingChatMainFrame mainFrame;
    IChatMainFrame* previousMainFrame = nullptr;
    std::vector<UINT> beeps;
    std::vector<Listener*> listeners;
    std::vector<std::unique_ptr<CKezDbServer>> others;
    CWnd host;
    CVChatFrame* chat = nullptr;
    CVChatViewServersAndUsers* users = nullptr;
    CVChatView* view = nullptr;
    std::size_t expectedReports = 0;
};

} // namespace kez::chat::test
