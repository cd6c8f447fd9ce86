/*
 * Checks that AfxMessageBoxNonBlocking hands a box over and returns while that box is still open.
 * The fixture swaps in a presenter that holds its boxes on a condition variable and records
 * request and thread, so a test can inspect open boxes and then let them go with Release. Refused
 * types are seen through the recording error report UI instead, because they must leave a report
 * and no box. The last test does without the fixture: it installs the Qt presenter and answers a
 * real QMessageBox from inside the wait loop. The presenter outlives a single test, so the
 * previous one is put back at the end.
 */
#include "gui/controls/MessageBoxNonBlocking.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/ThreadNames.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/QtMessageBoxPresenter.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Holds every box open until released, and records where it was shown.
class HoldingPresenter : public kez::win::IMessageBoxPresenter
{
public:
    struct Shown
    {
        kez::win::MessageBoxRequest request;
        DWORD threadId = 0;
        std::string threadName;
    };

    // Runs on the thread that shows the box and blocks it there. The wait gives up the mutex, so
    // several boxes can be held at once while the test thread reads the list.
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        std::unique_lock lock(m_mutex);
        const DWORD thread = ::GetCurrentThreadId();
        m_shown.push_back({request, thread, kez::win::GetThreadFullName(thread)});
        m_changed.notify_all();
        // The predicate is tested before sleeping, so a box presented after Release returns at
        // once.
        m_changed.wait(lock, [&] { return m_released; });
        ++m_closed;
        m_changed.notify_all();
        return IDOK;
    }
    // Works one way: m_released is not set back, so a presenter that has been released holds no
    // further box.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<Shown> ShownBoxes() const
    {
        // The list is copied under the lock, so the caller can walk its copy while other threads
        // still add boxes.
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    // Gives false when fewer than count boxes have returned within five seconds, so a stuck box
    // fails the test instead of hanging it.
    bool WaitClosed(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_closed >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Shown> m_shown;
    bool m_released = false;
    std::size_t m_closed = 0;
};

class MessageBoxNonBlockingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        m_previous = kez::win::SetMessageBoxPresenter(presenter);
    }
    void TearDown() override
    {
        // Release comes first: a test that stopped at a failed ASSERT may still have box threads
        // blocked in Present.
        presenter->Release();
        kez::win::SetMessageBoxPresenter(m_previous);
        KezDebug::GetRecordingErrorReportUi().Reset();
    }

    std::shared_ptr<HoldingPresenter> presenter = std::make_shared<HoldingPresenter>();
    std::shared_ptr<kez::win::IMessageBoxPresenter> m_previous;
};

TEST_F(MessageBoxNonBlockingTest, ReturnsWhileTheBoxIsOpenOnItsOwnThread)
{
    struct Case
    {
        UINT type;
        // What the caller passes; when it is empty, the title is chosen from the icon type.
        std::wstring caption;
        std::wstring shownCaption;
    };
    const std::vector<Case> cases = {
        {MB_ICONERROR, L"", L"Error"},
        {MB_ICONWARNING, L"", L"Warning"},
        {MB_ICONINFORMATION, L"", L"Info"},
        {MB_ICONWARNING, L"Journal", L"Journal"},
    };
    for (const Case& c : cases)
        AfxMessageBoxNonBlocking(L"text " + c.shownCaption, c.type, c.caption);

    // Every call returned while no box was closed.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return presenter->ShownBoxes().size() == cases.size(); }));
    const auto shown = presenter->ShownBoxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The threads may present in a different order than the calls were made, so a box is found
        // by its text. The texts differ because they are built from the shown caption, such as
        // "text Error" and "text Journal".
        const auto it = std::find_if(shown.begin(), shown.end(),
                                     [&](const auto& s) { return s.request.text == L"text " + c.shownCaption; });
        ASSERT_NE(it, shown.end());
        EXPECT_EQ(it->request.caption, c.shownCaption);
        EXPECT_EQ(it->request.type, c.type | MB_SETFOREGROUND | MB_TOPMOST);
        EXPECT_EQ(it->request.owner, nullptr);
        EXPECT_NE(it->threadId, ::GetCurrentThreadId());
        EXPECT_EQ(it->threadName, "CallAfxMessageBoxNonBlocking");
    }
    // Only now may Present return. Waiting for all four closings keeps the box threads from still
    // being inside the presenter when the checks end.
    presenter->Release();
    EXPECT_TRUE(presenter->WaitClosed(cases.size()));
}

TEST_F(MessageBoxNonBlockingTest, OtherTypesAreRefused)
{
    // MB_ICONWARNING is accepted on its own but refused together with MB_YESNO: the caller does
    // not wait, so no answer could reach it.
    for (UINT type : {MB_ICONQUESTION, MB_OK, MB_ICONWARNING | MB_YESNO}) {
        SCOPED_TRACE(type);
        // Cleared in each pass, so the count of one below belongs to this type alone.
        KezDebug::GetRecordingErrorReportUi().Reset();
        AfxMessageBoxNonBlocking(L"question?", type, L"");
        ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
        const auto report = KezDebug::GetRecordingErrorReportUi().GetLastReport().report;
        EXPECT_EQ(report.kind, KezDebug::eFailedAssertion);
        EXPECT_FALSE(report.continuable);
    }
    // The refusal comes before any box thread starts.
    EXPECT_TRUE(presenter->ShownBoxes().empty());
}

// The box of the window layer: shown on the GUI thread while the caller goes on.
TEST(MessageBoxNonBlockingQtTest, BoxShowsOnTheGuiThreadAndCloses)
{
    const auto previous = kez::ui::InstallQtMessageBoxPresenter();
    AfxMessageBoxNonBlocking(L"The journal export is slow.", MB_ICONWARNING);
    // The box runs its own loop inside this one, so it is checked and answered from
    // within the wait.
    bool answered = false;
    QString text;
    bool topMost = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // The title comes from the icon type, as no caption was passed. The answered flag
            // stops a second click when the condition runs again while the box is closing.
            if (!answered && box && box->isVisible() && box->windowTitle() == QStringLiteral("Warning") &&
                !box->buttons().isEmpty()) {
                // The properties are copied out before the click, because the click ends the box.
                text = box->text();
                topMost = box->windowFlags() & Qt::WindowStaysOnTopHint;
                icon = box->icon();
                answered = true;
                box->buttons().first()->click();
            }
        }
        return answered;
    }));
    EXPECT_EQ(text, QStringLiteral("The journal export is slow."));
    EXPECT_TRUE(topMost);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
                return false;
        return true;
    }));
    kez::win::SetMessageBoxPresenter(previous);
}

} // namespace
