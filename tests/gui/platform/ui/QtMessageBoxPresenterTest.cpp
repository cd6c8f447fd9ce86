/*
 * Raises real message boxes through the Win32-style calls and checks the answer and the look of
 * each box. Those calls block until the box is answered, so a test first creates a BoxUser, whose
 * timer keeps ticking in the box's own event loop, finds the visible box, records it and plays the
 * scripted steps. When the call returns, the test compares the returned ID and the recorded look
 * with its table. The presenter is process-wide state: the fixture swaps one in before a test and
 * puts the previous one back afterwards. Widgets are touched on the GUI thread alone, even when a
 * worker asks for the box.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/QtMessageBoxPresenter.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kez::ui::QtMessageBoxPresenter;
using kez::ui::test::RunLoopUntil;

namespace {

// Hidden boxes are skipped, so null means that no box is on screen. The tests rely on this after a
// call returns, to show that the box went away with its answer.
QMessageBox* VisibleBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The match is exact and includes the mnemonic ampersand: "&No" finds the No button and cannot hit
// "N&o to All".
QAbstractButton* ButtonLabelled(QMessageBox* box, const QString& label)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

// What a user does to a shown box, one step per box appearance; each step sees the box.
using Step = std::function<void(QMessageBox*)>;

Step Click(QString label)
{
    return [label](QMessageBox* box) {
        QAbstractButton* button = ButtonLabelled(box, label);
        // A fatal assertion returns from this lambda alone, before the null button is used, and it
        // needs the lambda to return void.
        ASSERT_NE(nullptr, button) << label.toStdString();
        button->click();
    };
}
Step Key(Qt::Key key)
{
    // The key goes to the box and not to a button, so Return exercises the default button and
    // Escape the box's own cancel handling.
    return [key](QMessageBox* box) { QTest::keyClick(box, key); };
}
Step Close()
{
    // close() asks the box to close, and the box may refuse. The Yes/No case depends on that
    // refusal.
    return [](QMessageBox* box) { box->close(); };
}

// Runs the steps on the boxes as they show, from a timer of the GUI thread, and records
// what each box looked like.
class BoxUser
{
public:
    explicit BoxUser(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        // The lambda holds this, and the timer is a member, so the connection ends with the object
        // and no tick can reach a destroyed BoxUser.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(5);
    }

    QStringList labels;
    QString title;
    int width = 0;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool topmost = false;
    QString defaultLabel;
    QWindow* transientParent = nullptr;
    QRect frame;
    // The box was still shown when the next step came.
    std::vector<bool> stillShown;

private:
    // Each tick performs at most one step. Ticks that find no box, or come after the last step, do
    // nothing, so the timer may start well before the box appears.
    void Tick()
    {
        QMessageBox* box = VisibleBox();
        if (!box || m_next >= m_steps.size())
            return;
        // The look is recorded once, before the first step acts, because that step may already
        // close the box.
        if (m_next == 0) {
            for (QAbstractButton* button : box->buttons())
                labels << button->text();
            title = box->windowTitle();
            width = box->width();
            text = box->text();
            icon = box->icon();
            topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            defaultLabel = box->defaultButton() ? box->defaultButton()->text() : QString();
            // A widget has no window handle until its native window exists, hence the null check.
            transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            frame = box->frameGeometry();
        } else {
            // Gets one entry for each step after the first, so a script of three steps leaves two
            // entries. A different box in place of the first counts as false.
            stillShown.push_back(box == m_lastBox);
        }
        m_lastBox = box;
        // The index moves on before the step runs, so a tick that arrives while the step is still
        // running would take the next step and not repeat this one.
        m_steps[m_next++](box);
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    // Compared by address and never dereferenced, since the box it points to may no longer exist.
    QMessageBox* m_lastBox = nullptr;
    QTimer m_timer;
};

class QtMessageBoxPresenterTest : public ::testing::Test
{
protected:
    // The setter hands back the presenter it replaces. Keeping it lets TearDown restore it, so
    // tests outside this fixture are not affected.
    void SetUp() override { m_previous = kez::win::SetMessageBoxPresenter(std::make_shared<QtMessageBoxPresenter>()); }
    void TearDown() override { kez::win::SetMessageBoxPresenter(m_previous); }

private:
    std::shared_ptr<kez::win::IMessageBoxPresenter> m_previous;
};

// One row of the plain box table: the flags passed in, the script played and what must come back.
// The labels are listed in the order in which the box reports its buttons.
struct BoxCase
{
    const char* name;
    UINT type;
    std::vector<Step> steps;
    int expected;
    QStringList labels;
    QString defaultLabel;
};

TEST_F(QtMessageBoxPresenterTest, AnswersWhatTheUserPressed)
{
    // A Yes/No box has no cancel answer, so Escape and closing must leave it open until a button
    // is clicked, while an OK box answers Escape with IDOK. MB_DEFBUTTON2 on Yes/No makes "&No"
    // the default, and Help is a button that does not end the box.
    const std::vector<BoxCase> cases = {
        {"ok", MB_OK, {Click("OK")}, IDOK, {"OK"}, "OK"},
        {"ok by escape", MB_OK, {Key(Qt::Key_Escape)}, IDOK, {"OK"}, "OK"},
        {"yes no", MB_YESNO, {Click("&No")}, IDNO, {"&Yes", "&No"}, "&Yes"},
        {"yes no escape ignored",
         MB_YESNO | MB_DEFBUTTON2,
         {Key(Qt::Key_Escape), Close(), Click("&Yes")},
         IDYES,
         {"&Yes", "&No"},
         "&No"},
        {"yes no cancel escape", MB_YESNOCANCEL, {Key(Qt::Key_Escape)}, IDCANCEL, {"&Yes", "&No", "Cancel"}, "&Yes"},
        {"ok cancel closed", MB_OKCANCEL, {Close()}, IDCANCEL, {"OK", "Cancel"}, "OK"},
        {"abort retry ignore enter",
         MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
         {Key(Qt::Key_Return)},
         IDRETRY,
         {"&Abort", "&Retry", "&Ignore"},
         "&Retry"},
        {"retry cancel", MB_RETRYCANCEL, {Click("&Retry")}, IDRETRY, {"&Retry", "Cancel"}, "&Retry"},
        {"cancel try continue",
         MB_CANCELTRYCONTINUE | MB_DEFBUTTON3,
         {Click("&Continue")},
         IDCONTINUE,
         {"Cancel", "&Try Again", "&Continue"},
         "&Continue"},
        {"help stays open", MB_OK | MB_HELP, {Click("Help"), Click("OK")}, IDOK, {"OK", "Help"}, "OK"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the call below, which does not return until somebody answers the box.
        BoxUser user(c.steps);
        EXPECT_EQ(c.expected, ::MessageBoxW(nullptr, L"Sorry, <b>not</b> done.", L"Kez", c.type));
        EXPECT_EQ(c.labels, user.labels);
        EXPECT_EQ(c.defaultLabel, user.defaultLabel);
        // With three steps this expects {true, true}, with one step an empty vector. Each row
        // needs at least one step, because size() - 1 is unsigned and would wrap around at zero.
        EXPECT_EQ(std::vector<bool>(c.steps.size() - 1, true), user.stillShown);
        EXPECT_EQ(QStringLiteral("Kez"), user.title);
        EXPECT_EQ(QStringLiteral("Sorry, <b>not</b> done."), user.text);
        // A box left visible here would be picked up by the next row's BoxUser.
        EXPECT_EQ(nullptr, VisibleBox());
    }
}

// The extended box: the "to all" buttons in the platform's order, own button texts and a
// check box whose state comes back with the answer.
TEST_F(QtMessageBoxPresenterTest, ExtendedBoxAnswersItsExtraButtonsAndCheckBox)
{
    struct Case
    {
        const char* name;
        UINT style;
        XMSGBOXPARAMS params;
        std::vector<Step> steps;
        // One integer carries both results: the button ID, plus XMB_CHECKBOX_CHECKED when the box
        // was ticked.
        int expected;
        QStringList labels;
        QString defaultLabel;
    };
    const UINT fiveButtons = MB_YESNOCANCEL | XMB_YESTOALL | XMB_NOTOALL | MB_ICONQUESTION | MB_TASKMODAL;
    // Both actions share one step because the click ends the box, so the tick has to be set first.
    Step checkThenNoToAll = [](QMessageBox* box) {
        ASSERT_NE(nullptr, box->checkBox());
        box->checkBox()->setChecked(true);
        ButtonLabelled(box, QStringLiteral("N&o to All"))->click();
    };
    // The default number counts the buttons as shown, extras included: with five buttons
    // MB_DEFBUTTON3 is "&No", since "Y&es to All" takes second place. Replacing the text of IDOK
    // changes the label but not the answer, and a "to all" flag adds no button to an OK box.
    const std::vector<Case> cases = {
        {"five buttons, third default",
         fiveButtons | MB_DEFBUTTON3,
         {},
         {Key(Qt::Key_Return)},
         IDNO,
         {"&Yes", "Y&es to All", "&No", "N&o to All", "Cancel"},
         "&No"},
        {"yes to all",
         fiveButtons,
         {},
         {Click("Y&es to All")},
         IDYESTOALL,
         {"&Yes", "Y&es to All", "&No", "N&o to All", "Cancel"},
         "&Yes"},
        {"check box with no to all",
         MB_YESNO | XMB_NOTOALL,
         {L"Do not ask again", false, {}, 0},
         {checkThenNoToAll},
         IDNOTOALL + XMB_CHECKBOX_CHECKED,
         {"&Yes", "&No", "N&o to All"},
         "&Yes"},
        {"own texts",
         MB_OKCANCEL,
         {L"", false, {{IDOK, L"&Remove"}}, 0},
         {Click("&Remove")},
         IDOK,
         {"&Remove", "Cancel"},
         "&Remove"},
        {"to-all flags ignored without yes and no", MB_OK | XMB_YESTOALL, {}, {Click("OK")}, IDOK, {"OK"}, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxUser user(c.steps);
        EXPECT_EQ(c.expected, ::XMessageBox(nullptr, L"Remove it anyway?", L"Kez", c.style, &c.params));
        EXPECT_EQ(c.labels, user.labels);
        EXPECT_EQ(c.defaultLabel, user.defaultLabel);
        EXPECT_EQ(nullptr, VisibleBox());
    }
}

TEST_F(QtMessageBoxPresenterTest, IconAndTopMostFollowTheType)
{
    struct Case
    {
        UINT type;
        QMessageBox::Icon icon;
        bool topmost;
    };
    // MB_SETFOREGROUND and MB_TASKMODAL must not put the box on top by themselves; the rows expect
    // that from MB_TOPMOST alone.
    const std::vector<Case> cases = {
        {MB_OK, QMessageBox::NoIcon, false},
        {MB_ICONHAND, QMessageBox::Critical, false},
        {MB_ICONQUESTION | MB_TOPMOST, QMessageBox::Question, true},
        {MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TASKMODAL, QMessageBox::Warning, false},
        {MB_ICONASTERISK | MB_TOPMOST | MB_SETFOREGROUND, QMessageBox::Information, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BoxUser user({Click("OK")});
        EXPECT_EQ(IDOK, ::MessageBoxW(nullptr, L"text", L"caption", c.type));
        EXPECT_EQ(c.icon, user.icon);
        EXPECT_EQ(c.topmost, user.topmost);
    }
}

TEST_F(QtMessageBoxPresenterTest, UnknownButtonSetShowsNothing)
{
    // No BoxUser runs here. The call has to return 0 on its own, because a box that did open would
    // have nobody to answer it.
    EXPECT_EQ(0, ::MessageBoxW(nullptr, L"text", L"caption", 0x7));
    // Calls the presenter directly, so its own refusal is tested without MessageBoxW in between.
    kez::win::MessageBoxRequest request;
    request.type = 0x8;
    EXPECT_EQ(0, QtMessageBoxPresenter().Present(request));
}

TEST_F(QtMessageBoxPresenterTest, WorkerWaitsForTheBoxOnTheGuiThread)
{
    // Created on the GUI thread, so its timer ticks there and may touch the widgets although a
    // worker asks for the box.
    BoxUser user({Click("&No")});
    // Zero stands for "not answered yet", which works because IDNO is not zero.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ::AfxMessageBox(L"Sorry, again?", MB_YESNO); });
    // The loop has to run before the join: the box needs this thread, and joining first would
    // leave both threads waiting for each other.
    EXPECT_TRUE(RunLoopUntil([&] { return answer.load() != 0; }));
    worker.join();
    EXPECT_EQ(IDNO, answer.load());
    // The worker passed MB_YESNO without an icon flag, so AfxMessageBox is expected to supply the
    // question icon for it.
    EXPECT_EQ(QMessageBox::Question, user.icon);
}

// A box blocks the whole console: it is kept over the window it was asked from, its
// owner's, else the active window's, else the main window's, and opens over that window.
TEST_F(QtMessageBoxPresenterTest, BoxStaysOverTheWindowItBlocks)
{
    CWinApp app(L"box test");
    CWnd main;
    CWnd other;
    // The two windows have clearly different centres, about (340, 230) here and (700, 450) for the
    // other one, so the position check below can tell which window the box opened over.
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{40, 30, 640, 430}, nullptr, 0));
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, L"Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{500, 300, 900, 600}, nullptr, 0));
    app.m_pMainWnd = &main;
    struct Case
    {
        const char* name;
        CWnd* owner;
        CWnd* active;
        CWnd* keptOver;
    };
    // The first row activates one window and names the other as owner, which proves that the owner
    // wins over the active window.
    const Case cases[] = {
        {"owned", &other, &main, &other},
        {"without owner", nullptr, nullptr, &main},
        {"without owner, the main window active", nullptr, &main, &main},
        {"without owner, another window active", nullptr, &other, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.active) {
            c.active->GetWidget()->activateWindow();
            // Activation goes through the window system and is not immediate, so the loop runs
            // until Qt reports it.
            ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == c.active->GetWidget(); }));
        } else {
            // Hiding both windows drops the activation. The main window then comes back without
            // taking it, which leaves a visible window to fall back on but no active one.
            other.ShowWindow(SW_HIDE);
            main.ShowWindow(SW_HIDE);
            main.ShowWindow(SW_SHOWNOACTIVATE);
            ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == nullptr; }));
        }
        BoxUser user({Click("OK")});
        EXPECT_EQ(IDOK, ::MessageBoxW(c.owner ? c.owner->GetSafeHwnd() : nullptr, L"text", L"caption", MB_OK));
        ASSERT_NE(user.transientParent, nullptr);
        EXPECT_EQ(user.transientParent, c.keptOver->GetWidget()->windowHandle());
        const QPoint centre = c.keptOver->GetWidget()->frameGeometry().center();
        // One pixel of tolerance covers the rounding of centres when widths or heights are odd.
        EXPECT_LE(std::abs(user.frame.center().x() - centre.x()), 1);
        EXPECT_LE(std::abs(user.frame.center().y() - centre.y()), 1);
        // Undoes the hiding above, so that a later row can activate this window again.
        other.ShowWindow(SW_SHOWNOACTIVATE);
    }
    // Cleared before the windows go, so the application never points at a destroyed main window.
    app.m_pMainWnd = nullptr;
    other.DestroyWindow();
    main.DestroyWindow();
}

TEST(QtMessageBoxPresenterInstallTest, InstallReplacesAndReturnsThePrevious)
{
    auto placeholder = std::make_shared<QtMessageBoxPresenter>();
    auto before = kez::win::SetMessageBoxPresenter(placeholder);
    auto replaced = kez::ui::InstallQtMessageBoxPresenter();
    EXPECT_EQ(placeholder, replaced);
    auto installed = kez::win::GetMessageBoxPresenter();
    EXPECT_NE(nullptr, dynamic_cast<QtMessageBoxPresenter*>(installed.get()));
    // The placeholder has the same type as the installed presenter, so the cast above would pass
    // with it still in place. This comparison proves the replacement.
    EXPECT_NE(placeholder, installed);
    // No fixture cleans up after this test, so it restores the presenter it found and sets the
    // caption provider to null.
    kez::win::SetMessageBoxPresenter(before);
    kez::win::SetMessageBoxCaptionProvider(nullptr);
}

} // namespace

// The box is wide enough for its whole caption in a bold title font beside the title
// bar's buttons, and never wider than the screen.
TEST_F(QtMessageBoxPresenterTest, BoxWidensToShowItsWholeTitle)
{
    const std::vector<std::wstring> captions = {
        L"Kez QZ Manager - Import integrity check failed!",
        L"Kez QZ Manager - The connection to the server was lost while the import was running",
        std::wstring(400, L'W'),
    };
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const std::wstring& caption : captions) {
        SCOPED_TRACE(QString::fromStdWString(caption).toStdString());
        BoxUser user({Click("OK")});
        EXPECT_EQ(IDOK, ::MessageBoxW(nullptr, L"Failed.", caption.c_str(), MB_OK | MB_ICONHAND));
        QFont font = QApplication::font();
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int needed = metrics.horizontalAdvance(QString::fromStdWString(caption)) + 2 * metrics.height();
        // With a font height of 20 and a screen of 1920, a caption 500 wide needs at least 540.
        // One 6000 wide needs 6040, so the limit of 1880 applies and the box may be 1880 to 1920
        // wide.
        EXPECT_GE(user.width, std::min(needed, screen - 2 * metrics.height()));
        EXPECT_LE(user.width, screen);
    }
}
