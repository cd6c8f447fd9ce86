/*
 * Tests dialogs from opening to closing, the exchange of data between members and controls, and
 * the size and placement of the window. The test dialog builds three controls while it
 * initialises, loads its members into them, and then runs a hook inside initialisation or another
 * from its running loop. Modal tests put their steps into these hooks, because DoModal returns
 * only when the dialog has ended. The exchange tests share a modeless dialog and change either its
 * members or its controls before calling UpdateData or the exchange functions directly.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "support/MessageBoxResponder.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr int IDC_NAME = 1001;
constexpr int IDC_COUNT = 1002;
constexpr int IDC_ENABLED = 1003;

class CTestEdit : public CWnd
{
public:
    // Null until Create has made the widget.
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(GetWidget()); }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override
    {
        return new QLineEdit(parentWidget);
    }
};

class CTestCheck : public CWnd
{
public:
    QCheckBox* Check() const { return qobject_cast<QCheckBox*>(GetWidget()); }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override
    {
        return new QCheckBox(parentWidget);
    }
};

// A dialog with an edit for a name, one for a count and a check box; Action runs once the
// dialog's loop is up.
class CTestDialog : public CDialog
{
public:
    CTestDialog() = default;
    explicit CTestDialog(CWnd* owner) : CDialog(0, owner) {}

    std::wstring m_name = L"initial";
    int m_count = 5;
    int m_enabled = 1;
    // Runs from the dialog's own message loop, with the dialog already shown.
    std::function<void(CTestDialog&)> action;
    // Runs inside OnInitDialog, after the controls are filled and before the dialog is shown to
    // the user.
    std::function<void(CTestDialog&)> atInit;
    std::vector<LPARAM> kicks;
    // The idle count at which the dialog ends itself; -1 means that idle calls are declined.
    LPARAM endAtKick = -1;
    int initCount = 0;
    int postNcDestroyCount = 0;

    CTestEdit nameEdit;
    CTestEdit countEdit;
    CTestCheck enabledCheck;

    // The controls must exist before the base class is called, because that call copies the
    // members into them; a missing control would make the exchange fail. They share one rectangle,
    // as most tests do not care where they lie.
    BOOL OnInitDialog() override
    {
        ++initCount;
        const RECT rect{10, 10, 200, 30};
        nameEdit.Create(nullptr, nullptr, WS_VISIBLE | WS_TABSTOP, rect, this, IDC_NAME);
        countEdit.Create(nullptr, nullptr, WS_VISIBLE | WS_TABSTOP, rect, this, IDC_COUNT);
        enabledCheck.Create(nullptr, nullptr, WS_VISIBLE | WS_TABSTOP, rect, this, IDC_ENABLED);
        const BOOL result = CDialog::OnInitDialog();
        if (atInit)
            atInit(*this);
        // A zero timer fires only once a loop is running. The dialog's widget is its context, so
        // the call is dropped if the widget goes first.
        if (action)
            QTimer::singleShot(0, GetWidget(), [this] { action(*this); });
        return result;
    }

    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam)
    {
        kicks.push_back(lParam);
        // Ending here makes the chosen count the last one recorded. Otherwise 1 asks for another
        // idle call and 0 stops them, so a dialog without endAtKick gets no long run of calls.
        if (lParam == endAtKick) {
            EndDialog(IDOK);
            return 0;
        }
        return endAtKick >= 0 ? 1 : 0;
    }

protected:
    // The same function serves both directions, chosen by pDX. The order counts: a failed exchange
    // stops the ones after it, so a bad count leaves the name already saved and the check box
    // unread.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_ENABLED, m_enabled);
    }
    // Counted so that the tests can tell that the last step of destruction runs exactly once.
    void PostNcDestroy() override { ++postNcDestroyCount; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_MESSAGE(WM_KICKIDLE, &CTestDialog::OnKickIdle)
END_MESSAGE_MAP()

void PostCommand(const CWnd& wnd, int id)
{
    ::PostMessageW(wnd.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

struct ModalCase
{
    const char* name;
    std::function<void(CTestDialog&)> action;
    INT_PTR expected;
    // Whether the text typed into the name field must reach m_name: true only for endings that go
    // through OK.
    bool saved;
};

TEST(DialogTest, ModalDialogEndsByEachWay)
{
    // Enter acts as OK, while Escape and the close button act as Cancel. EndDialog returns its own
    // number, 42, and saves nothing. A dialog destroyed under its running loop makes DoModal
    // return -1.
    const std::vector<ModalCase> cases = {
        {"ok command", [](CTestDialog& d) { PostCommand(d, IDOK); }, IDOK, true},
        {"cancel command", [](CTestDialog& d) { PostCommand(d, IDCANCEL); }, IDCANCEL, false},
        {"escape key", [](CTestDialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); }, IDCANCEL, false},
        {"enter key", [](CTestDialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Return); }, IDOK, true},
        {"close button", [](CTestDialog& d) { d.GetWidget()->close(); }, IDCANCEL, false},
        {"end dialog", [](CTestDialog& d) { d.EndDialog(42); }, 42, false},
        {"destroyed", [](CTestDialog& d) { d.DestroyWindow(); }, -1, false},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dialog;
        dialog.action = [&c](CTestDialog& d) {
            EXPECT_TRUE(d.IsModal());
            EXPECT_TRUE(d.IsWindowVisible());
            // Typed in every case, so that m_name afterwards tells whether the ending saved it
            // ("typed") or not ("initial").
            d.nameEdit.Edit()->setText(QStringLiteral("typed"));
            c.action(d);
        };
        EXPECT_EQ(c.expected, dialog.DoModal());
        EXPECT_EQ(1, dialog.initCount);
        EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
        EXPECT_EQ(1, dialog.postNcDestroyCount);
        EXPECT_EQ(c.saved ? L"typed" : L"initial", dialog.m_name);
    }
}

TEST(DialogTest, FailedValidationKeepsModalDialogOpen)
{
    kez::test::MessageBoxResponder responder;
    CTestDialog dialog;
    dialog.action = [](CTestDialog& d) {
        // "12x" is no number, so the posted OK fails with one message box and the dialog stays
        // open. The Cancel posted behind it then ends the dialog, and m_count keeps its 5.
        d.countEdit.Edit()->setText(QStringLiteral("12x"));
        PostCommand(d, IDOK);
        PostCommand(d, IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(5, dialog.m_count);
    EXPECT_EQ(1u, responder.Count());
}

TEST(DialogTest, EndDialogDuringInitSkipsTheLoop)
{
    CTestDialog dialog;
    // The dialog ends before its loop has begun, and DoModal still has to return the given result
    // and clear the window away.
    dialog.atInit = [](CTestDialog& d) { d.EndDialog(IDCANCEL); };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
}

TEST(DialogTest, ModalLoopKicksIdleUntilTheDialogDeclines)
{
    CTestDialog dialog;
    // The handler answers 1 at counts 0 and 1, which asks for the next call, and ends the dialog
    // with OK at count 2.
    dialog.endAtKick = 2;
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Showing and activating the dialog may start the count over; otherwise it climbs.
    ASSERT_GE(dialog.kicks.size(), 3u);
    EXPECT_EQ(0, dialog.kicks.front());
    // Each count is either one above the last or a restart at zero: 0, 0, 1, 2 passes, and 0, 2
    // does not.
    for (std::size_t i = 1; i < dialog.kicks.size(); ++i)
        EXPECT_TRUE(dialog.kicks[i] == 0 || dialog.kicks[i] == dialog.kicks[i - 1] + 1) << i;
    EXPECT_EQ(2, dialog.kicks.back());
}

TEST(DialogTest, DoModalFromAWorkerRunsOnTheGuiThread)
{
    CTestDialog dialog;
    DWORD actionThread = 0;
    dialog.action = [&](CTestDialog& d) {
        actionThread = ::GetCurrentThreadId();
        PostCommand(d, IDOK);
    };
    // Written by the worker and read by this thread, hence atomic. The result is stored before the
    // flag, so it is complete once the flag is seen.
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = dialog.DoModal();
        done = true;
    });
    // This thread has to keep its loop running, because the dialog runs here. Joining straight
    // away would leave both threads waiting for each other.
    EXPECT_TRUE(RunLoopUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(IDOK, result.load());
    EXPECT_EQ(::GetCurrentThreadId(), actionThread);
}

// A window whose posted message opens a modal dialog; a message posted behind it must
// reach the window while the dialog runs, as the platform's modal loop dispatches it.
const UINT g_openModalId = ::RegisterWindowMessageW(L"DialogTest::OpenModal");
const UINT g_behindId = ::RegisterWindowMessageW(L"DialogTest::Behind");

class CModalOpener : public CWnd
{
public:
    // Points to a local dialog of OnOpenModal and is set only while that dialog runs; OnBehind
    // uses it to tell whether the loop is active.
    CTestDialog* open = nullptr;
    bool behindSeenWhileOpen = false;
    INT_PTR result = 0;
    bool done = false;

    LRESULT OnOpenModal(WPARAM, LPARAM)
    {
        CTestDialog dialog;
        dialog.atInit = [this](CTestDialog& d) {
            open = &d;
            // Ends the dialog after three seconds if the second message does not come, so that a
            // failure shows as result -2 and not as a hang.
            QTimer::singleShot(3000, d.GetWidget(), [&d] { d.EndDialog(-2); });
        };
        result = dialog.DoModal();
        open = nullptr;
        done = true;
        return 0;
    }
    LRESULT OnBehind(WPARAM, LPARAM)
    {
        // A message that arrives with no dialog open leaves the flag false, and the test then
        // fails.
        if (open) {
            behindSeenWhileOpen = true;
            open->EndDialog(IDOK);
        }
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

// The ids exist only at run time, so the map refers to the variables that hold them.
BEGIN_MESSAGE_MAP(CModalOpener, CWnd)
ON_REGISTERED_MESSAGE(g_openModalId, &CModalOpener::OnOpenModal)
ON_REGISTERED_MESSAGE(g_behindId, &CModalOpener::OnBehind)
END_MESSAGE_MAP()

TEST(DialogTest, ModalLoopOfAPostedHandlerDeliversTheMessagesBehindIt)
{
    CModalOpener opener;
    const RECT rect{0, 0, 100, 50};
    ASSERT_TRUE(opener.CreateEx(0, L"Opener", L"Opener", WS_OVERLAPPED, rect, nullptr, 0));
    // Both messages are queued before any loop runs. The second is therefore still waiting when
    // the handler of the first enters DoModal, and only the dialog's loop can deliver it.
    ASSERT_TRUE(::PostMessageW(opener.GetSafeHwnd(), g_openModalId, 0, 0));
    ASSERT_TRUE(::PostMessageW(opener.GetSafeHwnd(), g_behindId, 0, 0));
    // The limit is longer than the three-second emergency end, so the dialog gets to finish either
    // way.
    ASSERT_TRUE(RunLoopUntil([&] { return opener.done; }, 10000));
    EXPECT_TRUE(opener.behindSeenWhileOpen);
    EXPECT_EQ(opener.result, IDOK);
    opener.DestroyWindow();
}

TEST(DialogTest, ModelessDialogIsCreatedShownAndDestroyed)
{
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create(300));
    EXPECT_EQ(300u, dialog.GetTemplateID());
    EXPECT_EQ(1, dialog.initCount);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_EQ(L"initial", dialog.nameEdit.Edit()->text().toStdWString());
    // A dialog that already has its window cannot be created again.
    EXPECT_FALSE(dialog.Create(300));

    // OnOK of a modeless dialog saves and hides; the window stays.
    dialog.nameEdit.Edit()->setText(QStringLiteral("kept"));
    // Sent and not posted, so OnOK has finished when the next line looks at the member.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    EXPECT_EQ(L"kept", dialog.m_name);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_NE(nullptr, dialog.GetSafeHwnd());

    // Kept aside because the dialog drops its handle on destruction; with it the test can check
    // that the lookup has forgotten the window too.
    const HWND hwnd = dialog.GetSafeHwnd();
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hwnd));
    EXPECT_EQ(1, dialog.postNcDestroyCount);
    // Without a window there are no controls to read from, and the exchange reports failure.
    EXPECT_FALSE(dialog.UpdateData(TRUE));
}

TEST(DialogTest, ModelessDialogWithoutVisibleStyleStaysHidden)
{
    CTestDialog dialog;
    dialog.m_dwStyle &= ~WS_VISIBLE;
    ASSERT_TRUE(dialog.Create(301));
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}

TEST(DialogTest, DialogOpensCentredOverItsOwnerUnlessItPlacesItself)
{
    CTestDialog owner;
    ASSERT_TRUE(owner.Create(303));
    // Placed away from the screen's corner and larger than the 120 x 80 dialog, so the centred
    // position differs clearly from (20, 30).
    owner.GetWidget()->setGeometry(400, 300, 360, 240);
    const QPoint ownerCentre = owner.GetWidget()->frameGeometry().center();

    struct Case
    {
        const char* name;
        bool placesItself;
    };
    for (const Case& c : {Case{"unplaced", false}, Case{"placed by its own code", true}}) {
        SCOPED_TRACE(c.name);
        CTestDialog dialog;
        dialog.m_rcInitial = RECT{0, 0, 120, 80};
        if (c.placesItself)
            dialog.atInit = [](CTestDialog& self) { self.GetWidget()->move(20, 30); };
        // The initialisation hook runs within this call, so a position chosen there has to survive
        // the centring.
        ASSERT_TRUE(dialog.Create(304, &owner));
        const QRect frame = dialog.GetWidget()->frameGeometry();
        if (c.placesItself) {
            EXPECT_EQ(QPoint(20, 30), dialog.GetWidget()->pos());
        } else {
            // One pixel of tolerance, since halving odd sizes rounds.
            EXPECT_LE(std::abs(frame.center().x() - ownerCentre.x()), 1);
            EXPECT_LE(std::abs(frame.center().y() - ownerCentre.y()), 1);
        }
        dialog.DestroyWindow();
    }
    owner.DestroyWindow();
}

// True when the image holds more than one colour: the widget painted its controls.
bool ShowsControls(const QImage& image)
{
    if (image.isNull())
        return false;
    // Every pixel is compared with the first one; a single different pixel is enough, and an image
    // of one colour counts as empty.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// A modal dialog owned by a modeless one paints on its own, whatever the owner's redraw state.
TEST(DialogTest, ModalDialogOfAModelessOwnerPaintsItsControls)
{
    struct Case
    {
        const char* name;
        bool ownerRedrawHeld;
    };
    for (const Case& c : {Case{"owner painting", false}, Case{"owner's redraw held", true}}) {
        SCOPED_TRACE(c.name);
        CTestDialog owner;
        ASSERT_TRUE(owner.Create(305));
        // Holding the redraw switches off the owner's updates in Qt; the dialog it owns must not
        // inherit that.
        if (c.ownerRedrawHeld)
            owner.SetRedraw(FALSE);

        CTestDialog dialog(&owner);
        dialog.m_rcInitial = RECT{0, 0, 240, 120};
        // Set by the hook, because the checks inside it would go unnoticed if it never ran.
        bool looked = false;
        dialog.action = [&](CTestDialog& self) {
            looked = true;
            QWidget* widget = self.GetWidget();
            EXPECT_TRUE(widget->isWindow());
            EXPECT_TRUE(widget->isVisible());
            EXPECT_TRUE(widget->updatesEnabled());
            // Each child is checked too, since a control with updates switched off would stay
            // blank inside a dialog that paints.
            for (QWidget* child : widget->findChildren<QWidget*>())
                EXPECT_TRUE(child->updatesEnabled()) << child->metaObject()->className();
            EXPECT_TRUE(ShowsControls(widget->grab().toImage()));
            self.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_TRUE(looked);

        // The owner's own state is its own business: held stays held until it lets go.
        EXPECT_EQ(!c.ownerRedrawHeld, owner.GetWidget()->updatesEnabled());
        owner.SetRedraw(TRUE);
        EXPECT_TRUE(owner.GetWidget()->updatesEnabled());
        owner.DestroyWindow();
    }
}

class DataExchangeTest : public ::testing::Test
{
protected:
    // Creating the dialog also loads the members, so each test starts with filled controls.
    void SetUp() override { ASSERT_TRUE(dialog.Create(302)); }
    void TearDown() override { dialog.DestroyWindow(); }

    CTestDialog dialog;
};

TEST_F(DataExchangeTest, MembersReachTheControlsAndComeBack)
{
    dialog.m_name = L"Ünïcode name";
    dialog.m_count = -17;
    dialog.m_enabled = 0;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(QStringLiteral("Ünïcode name"), dialog.nameEdit.Edit()->text());
    EXPECT_EQ(QStringLiteral("-17"), dialog.countEdit.Edit()->text());
    EXPECT_EQ(Qt::Unchecked, dialog.enabledCheck.Check()->checkState());

    dialog.nameEdit.Edit()->setText(QStringLiteral("changed"));
    // Spaces around the number are ignored, and the value is the largest an int can hold.
    dialog.countEdit.Edit()->setText(QStringLiteral("  2147483647 "));
    dialog.enabledCheck.Check()->setCheckState(Qt::Checked);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(L"changed", dialog.m_name);
    EXPECT_EQ(2147483647, dialog.m_count);
    EXPECT_EQ(1, dialog.m_enabled);
}

TEST_F(DataExchangeTest, CheckStates)
{
    struct Case
    {
        int value;
        Qt::CheckState shown;
        int readBack;
    };
    // 0, 1 and 2 are the three states and survive the round trip. 7 is none of them: it shows as
    // unchecked and therefore reads back as 0.
    const std::vector<Case> cases = {
        {0, Qt::Unchecked, 0}, {1, Qt::Checked, 1}, {2, Qt::PartiallyChecked, 2}, {7, Qt::Unchecked, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        dialog.m_enabled = c.value;
        ASSERT_TRUE(dialog.UpdateData(FALSE));
        EXPECT_EQ(c.shown, dialog.enabledCheck.Check()->checkState());
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(c.readBack, dialog.m_enabled);
    }
}

TEST_F(DataExchangeTest, NumberTextIsValidated)
{
    struct Case
    {
        const char* text;
        bool valid;
        int value;
    };
    // Spaces around a number are accepted, within it they are not. -2147483648 is the smallest int
    // and passes, while 2147483648 is one above the largest and is refused, as is an empty text.
    const std::vector<Case> cases = {
        {"42", true, 42},         {" -7 ", true, -7}, {"12x", false, 0},         {"", false, 0},
        {"  ", false, 0},         {"1 2", false, 0},  {"99999999999", false, 0}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new one for each row, so the count covers this row's message alone.
        kez::test::MessageBoxResponder responder;
        dialog.m_name = L"before";
        dialog.m_count = 5;
        dialog.nameEdit.Edit()->setText(QStringLiteral("after"));
        dialog.countEdit.Edit()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(c.valid ? TRUE : FALSE, dialog.UpdateData(TRUE));
        // A refused text leaves the member at the 5 set above.
        EXPECT_EQ(c.valid ? c.value : 5, dialog.m_count);
        // The name comes before the number, so it is saved either way.
        EXPECT_EQ(L"after", dialog.m_name);
        EXPECT_EQ(c.valid ? 0u : 1u, responder.Count());
        if (!c.valid) {
            EXPECT_EQ(L"Please enter a whole number.", responder.Last().text);
        }
    }
}

TEST_F(DataExchangeTest, UnsignedTextIsValidatedAgainstItsRange)
{
    struct Case
    {
        const char* text;
        bool valid;
        unsigned value;
        const wchar_t* message;
    };
    // There are two separate refusals: a text that is no unsigned number at all, and a number
    // outside 1 to 65535.
    const wchar_t* notANumber = L"Please enter a whole number of 0 or more.";
    const wchar_t* outOfRange = L"Please enter a whole number from 1 to 65535.";
    // 4294967295 still fits into 32 unsigned bits, so it is read and fails on the range.
    // 4294967296 no longer fits and counts as no number. A sign is refused even in "+5".
    const std::vector<Case> cases = {
        {"1", true, 1, nullptr},         {" 65535 ", true, 65535, nullptr},    {"0", false, 0, outOfRange},
        {"65536", false, 0, outOfRange}, {"4294967295", false, 0, outOfRange}, {"4294967296", false, 0, notANumber},
        {"-1", false, 0, notANumber},    {"+5", false, 0, notANumber},         {"", false, 0, notANumber},
        {"12x", false, 0, notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kez::test::MessageBoxResponder responder;
        dialog.countEdit.Edit()->setText(QString::fromUtf8(c.text));
        unsigned value = 7;
        // The exchange is driven directly, without UpdateData, so that only the number and its
        // range check take part.
        CDataExchange dx(&dialog, TRUE);
        DDX_Text(&dx, IDC_COUNT, value);
        // Called even after a failed read, as it would be in a dialog's own exchange function; it
        // must then add no second message.
        DDV_MinMaxUInt(&dx, value, 1, 65535);
        EXPECT_EQ(!c.valid, dx.Failed());
        if (c.valid) {
            EXPECT_EQ(c.value, value);
            EXPECT_EQ(0u, responder.Count());
        } else {
            // One message: a text that is no number is not range-checked too.
            ASSERT_EQ(1u, responder.Count());
            EXPECT_EQ(c.message, responder.Last().text);
        }
    }
    unsigned shown = 19394;
    CDataExchange load(&dialog, FALSE);
    DDX_Text(&load, IDC_COUNT, shown);
    // 0 lies outside 1 to 2, yet nothing fails: the range is checked only when saving, not when
    // loading the controls.
    DDV_MinMaxUInt(&load, 0, 1, 2);
    EXPECT_FALSE(load.Failed());
    EXPECT_EQ(QStringLiteral("19394"), dialog.countEdit.Edit()->text());
}

TEST_F(DataExchangeTest, MissingControlFailsTheExchange)
{
    CDataExchange dx(&dialog, TRUE);
    std::wstring text = L"unchanged";
    // No control has the id 4242, so the exchange is marked as failed and the text is left alone.
    DDX_Text(&dx, 4242, text);
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(L"unchanged", text);
    // Later exchanges of the pass do nothing.
    int enabled = 9;
    DDX_Check(&dx, IDC_ENABLED, enabled);
    EXPECT_EQ(9, enabled);
}

} // namespace

namespace {

// Restores the application's font when a test changed it.
class FontGuard
{
public:
    FontGuard() : m_font(QGuiApplication::font()) {}
    ~FontGuard() { QGuiApplication::setFont(m_font); }
    QFont Font() const { return m_font; }
    // Not copyable, so there is one owner of the saved font and it is restored once.
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;

private:
    QFont m_font;
};

} // namespace

// A template scales with the font dialogs are shown in: 4 x 8 units are the average width
// of the letters and the height of that font.
TEST(DialogTest, DialogUnitsFollowTheDialogFont)
{
    FontGuard guard;
    for (const int points : {8, 9, 12, 16}) {
        // Starts from the saved font each time, so that only the point size changes between
        // rounds.
        QFont font = guard.Font();
        font.setPointSize(points);
        QGuiApplication::setFont(font);
        const QFontMetrics metrics(font);
        // Adding 26, half of the 52 letters, rounds the division to the nearest pixel: a total of
        // 390 gives 416 / 52 = 8, and 389 gives 7.
        const int average =
            (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) /
            52;
        const RECT unit = DialogUnitsToPixels(0, 0, 4, 8);
        EXPECT_EQ(unit.right, average) << points;
        EXPECT_EQ(unit.bottom, metrics.height()) << points;
        // The arguments are left, top, width and height, while the result holds edges: right comes
        // from 7 + 40 = 47 units and bottom from 14 + 12 = 26.
        const RECT rect = DialogUnitsToPixels(7, 14, 40, 12);
        EXPECT_EQ(rect.left, 7 * average / 4) << points;
        EXPECT_EQ(rect.top, 14 * metrics.height() / 8) << points;
        EXPECT_EQ(rect.right, 47 * average / 4) << points;
        EXPECT_EQ(rect.bottom, 26 * metrics.height() / 8) << points;
    }
}

namespace {

// What a title bar needs for the title in bold with its icon and three buttons.
int NeededForTitle(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    // The bar's height stands for the width of each square item, with at least 16 pixels. The icon
    // and three buttons make four: a bar of 24 adds 96 pixels to the title.
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 16);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 4 * bar;
}

// A dialog is as wide as its title needs, with the title it is made with and with a later one.
TEST(DialogTest, ADialogIsWideEnoughForItsTitle)
{
    // With later set, the title arrives after the dialog has been created and made narrow;
    // otherwise it is set during initialisation. The short titles show that a dialog with nothing
    // to widen passes as well.
    const struct
    {
        const wchar_t* title;
        bool later;
    } cases[] = {
        {L"Short", false},
        {L"Specify import folder (+ additional options)", false},
        {L"Duplicates on server 'studio-production-2@render-farm-host-02.example'", true},
        {L"Short", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.title).toStdString());
        CTestDialog dialog;
        if (!c.later)
            dialog.atInit = [&](CTestDialog& d) { d.SetWindowText(c.title); };
        ASSERT_TRUE(dialog.Create(0, nullptr));
        if (c.later) {
            // Shrinks the dialog to 150 pixels first, so that the later title has to do the
            // widening itself.
            dialog.SetWindowPos(nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER);
            dialog.SetWindowText(c.title);
        }
        QWidget* widget = dialog.GetWidget();
        ASSERT_NE(widget, nullptr);
        EXPECT_GE(widget->width(), NeededForTitle(*widget));
        dialog.DestroyWindow();
    }
}

// A fixed frame widened for its title keeps its content in the middle, so the buttons do not
// stay behind at the old right edge, and a control across the whole width grows with it; a
// sizing frame leaves its controls to its own layout.
TEST(DialogTest, AFixedFrameWidenedForItsTitleCentresItsContent)
{
    const wchar_t* title = L"Set access rights of 'a_file_with_a_rather_long_name_for_a_title.png'...";
    for (const bool sizing : {false, true}) {
        SCOPED_TRACE(sizing ? "sizing frame" : "fixed frame");
        CTestDialog dialog;
        if (sizing)
            dialog.m_dwStyle |= WS_THICKFRAME;
        CTestEdit line;
        int before = 0;
        QRect name;
        QRect button;
        dialog.atInit = [&](CTestDialog& d) {
            QWidget* widget = d.GetWidget();
            // The width before the title is set; every shift below is measured against it.
            before = widget->width();
            // A line across the whole width and a control at the right margin.
            line.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 170, before, 190}, &d, 1010);
            // 100 wide and starting 110 before the edge, which leaves a margin of 10 on the right.
            d.countEdit.MoveWindow(before - 110, 140, 100, 20);
            name = d.nameEdit.GetWidget()->geometry();
            button = d.countEdit.GetWidget()->geometry();
            // Set last, because it widens the dialog and the positions above must be the old ones.
            d.SetWindowText(title);
        };
        ASSERT_TRUE(dialog.Create(0, nullptr));
        QWidget* widget = dialog.GetWidget();
        ASSERT_NE(widget, nullptr);
        const int extra = widget->width() - before;
        ASSERT_GT(extra, 0) << "the title widens the dialog";
        // A fixed frame that grows by 100 moves its content 50 to the right, so the gain is split
        // between both sides; with a sizing frame nothing moves.
        const int shift = sizing ? 0 : extra / 2;
        EXPECT_EQ(dialog.nameEdit.GetWidget()->geometry(), name.translated(shift, 0));
        EXPECT_EQ(dialog.countEdit.GetWidget()->geometry(), button.translated(shift, 0));
        const QRect across = line.GetWidget()->geometry();
        EXPECT_EQ(across.left(), 0);
        // The line touched both edges before, so in a fixed frame it is stretched to the new width
        // and not shifted.
        EXPECT_EQ(across.width(), sizing ? before : widget->width());
        dialog.DestroyWindow();
    }
}

} // namespace
