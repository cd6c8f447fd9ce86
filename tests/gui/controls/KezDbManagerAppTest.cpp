/*
 * Exercises the application object through its public calls: message boxes with their help
 * context, registry texts, tree icons, log rows and window placement. Boxes are answered by an
 * installed presenter or responder, which also lets a test look at the request and at application
 * state while the box counts as open. A log row is a heap object whose ownership moves with the
 * call, so the tests count destructor runs to learn who freed it. Tests that point app->m_pMainWnd
 * at a window of their own set it back to nullptr before that window is destroyed.
 */
#include "gui/controls/KezDbManagerApp.h"

#include "TestKezDbManagerApp.h"
#include "base/abstractdata/RowLog.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Wnd.h"
#include "support/MessageBoxResponder.h"
#include "support/RecordingWindowTarget.h"
#include "support/UiTestSupport.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using kez::test::AppFixture;

// Runs a callback while a box is up, then answers with the box's default button.
class CallbackPresenter : public kez::win::IMessageBoxPresenter
{
public:
    explicit CallbackPresenter(std::function<void(const kez::win::MessageBoxRequest&)> callback)
        : m_callback(std::move(callback))
    {
    }
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        m_callback(request);
        return kez::win::DefaultMessageBoxAnswer(request.type);
    }

private:
    std::function<void(const kez::win::MessageBoxRequest&)> m_callback;
};

// Installs a presenter for its own lifetime and puts the previous one back on destruction, so
// nested scopes unwind in order. Copying is deleted because each copy would restore the old
// presenter again, at a moment of its own.
class ScopedPresenter
{
public:
    explicit ScopedPresenter(std::shared_ptr<kez::win::IMessageBoxPresenter> presenter)
        : m_previous(kez::win::SetMessageBoxPresenter(std::move(presenter)))
    {
    }
    ~ScopedPresenter() { kez::win::SetMessageBoxPresenter(m_previous); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    // Shares ownership of the displaced presenter, which keeps it alive until it is put back.
    std::shared_ptr<kez::win::IMessageBoxPresenter> m_previous;
};

// A main window that keeps a help-prompt context of its own and takes log rows.
class CHelpOwnerWnd : public CWnd
{
public:
    // Starts at a value other than the 0x77 that tests store in the application, so a check can
    // tell which of the two contexts was changed.
    DWORD m_dwContext = 0x11;
    // Owns the rows it receives; the destructor deletes them.
    std::vector<CRowLog*> rows;
    // A registered message gets its number at run time, so a test has to assign this before it
    // sends a row, or the map entry will not match.
    static inline UINT logMessage = 0;

    ~CHelpOwnerWnd() override
    {
        for (CRowLog* row : rows)
            delete row;
    }

protected:
    // Returns the address of the context rather than its value, so the sender can change it in
    // place and restore it later. The address means something only inside this process.
    LRESULT OnHelpPromptAddr(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(&m_dwContext); }
    LRESULT OnLogMessage(WPARAM wParam, LPARAM)
    {
        // The row arrives as a raw pointer in wParam, and from here on this window is responsible
        // for deleting it.
        rows.push_back(reinterpret_cast<CRowLog*>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpOwnerWnd, CWnd)
ON_MESSAGE(WM_HELPPROMPTADDR, &CHelpOwnerWnd::OnHelpPromptAddr)
ON_REGISTERED_MESSAGE(CHelpOwnerWnd::logMessage, &CHelpOwnerWnd::OnLogMessage)
END_MESSAGE_MAP()

struct TrackedRowLog : CRowLog
{
    // Static and so shared by the tests that use it; each of them sets it to 0 before counting.
    static inline std::atomic<int> deleted{0};
    // Overrides the destructor of CRowLog, so a delete through a base pointer is counted too.
    ~TrackedRowLog() override { ++deleted; }
};

using KezDbManagerAppTest = AppFixture;

TEST_F(KezDbManagerAppTest, AccessorAndNames)
{
    EXPECT_EQ(GetKezDbManagerApp(), app.get());
    struct Case
    {
        std::wstring actual;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {GetApplicationName(false), L"Kez QZ Manager"},
        {GetApplicationName(true), L"Kez QZ Manager 64"},
        {GetProgramFileName(), L"kez-qz-manager"},
        {app->m_pszAppName, L"Kez QZ Manager"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Uses TEST instead of TEST_F so that no fixture creates an application object. The accessor then
// returns nullptr and leaves exactly one report, which cannot be continued.
TEST(KezDbManagerAppWithoutObjectTest, AccessorReportsAFatalCheck)
{
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    EXPECT_EQ(GetKezDbManagerApp(), nullptr);
    ASSERT_EQ(reports.GetReportCount(), 1u);
    const KezDebug::SErrorReport report = reports.GetLastReport().report;
    EXPECT_EQ(report.kind, KezDebug::eFailedAssertion);
    EXPECT_FALSE(report.continuable);
    // The report carries this name as its place, not the name of the accessor called above.
    EXPECT_EQ(std::wstring(report.location.m_pszFunction), L"KezDbManagerGlobals");
    // The recorder is shared, so the report is removed before another test counts its own.
    reports.Reset();
}

// An icon is added only when the caller passes none. MB_YESNO alone gains MB_ICONQUESTION, while
// MB_YESNO | MB_ICONERROR keeps its error icon; sets with neither a plain OK nor a Yes button stay
// without one.
TEST_F(KezDbManagerAppTest, MessageBoxIconFollowsTheButtonSet)
{
    struct Case
    {
        UINT type;
        UINT icon;
    };
    const std::vector<Case> cases = {
        {MB_OK, MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_ICONEXCLAMATION},
        {MB_YESNO, MB_ICONQUESTION},
        {MB_YESNOCANCEL, MB_ICONQUESTION},
        {MB_ABORTRETRYIGNORE, 0},
        {MB_RETRYCANCEL, 0},
        {MB_CANCELTRYCONTINUE, 0},
        {MB_YESNO | MB_ICONERROR, MB_ICONERROR},
        {MB_OK | MB_ICONINFORMATION, MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // IDRETRY is not a button of MB_OK or MB_YESNO, so getting it back shows that the answer
        // is passed on unchanged.
        kez::test::MessageBoxResponder responder(IDRETRY);
        EXPECT_EQ(app->AppMessageBox(L"text", L"Note", c.type | MB_DEFBUTTON2, 0), IDRETRY);
        ASSERT_EQ(responder.Count(), 1u);
        const auto box = responder.Last();
        EXPECT_EQ(box.type & MB_ICONMASK, c.icon);
        // Bits outside the icon mask, such as MB_DEFBUTTON2, must survive the choice of icon.
        EXPECT_EQ(box.type & ~MB_ICONMASK, (c.type | MB_DEFBUTTON2) & ~MB_ICONMASK);
        EXPECT_EQ(box.text, L"text");
        EXPECT_EQ(box.caption, L"Note");
        EXPECT_EQ(box.helpContext, 0u);
    }
    // Each box adds two entries, FALSE and then TRUE, so nine cases leave 18 entries with FALSE at
    // the even indexes.
    ASSERT_EQ(app->modelessCalls.size(), cases.size() * 2);
    for (std::size_t i = 0; i < app->modelessCalls.size(); ++i)
        EXPECT_EQ(app->modelessCalls[i], i % 2 == 0 ? FALSE : TRUE);
}

// An empty caption and a null one both fall back to the application's caption. A nonzero help id
// is shown as 0x30000 plus the id, so 5 becomes 0x30005, while id 0 gives context 0.
TEST_F(KezDbManagerAppTest, MessageBoxShowsTheGivenCaptionOrTheApplicationsName)
{
    const std::wstring application = kez::win::GetApplicationCaption();
    struct Case
    {
        const wchar_t* caption;
        std::wstring shown;
        UINT helpId;
        DWORD helpContext;
    };
    const std::vector<Case> cases = {
        {L"Shutdown", L"Shutdown", 0, 0},
        {L"Emergency shutdown", L"Emergency shutdown", 5, 0x30005},
        {L"", application, 0, 0},
        {nullptr, application, 5, 0x30005},
    };
    // The same table runs through the member function and the free function, which have to agree
    // in caption, icon, context and answer.
    for (const bool viaApp : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (viaApp ? "app " : "shown ") << (c.caption ? "caption" : "null"));
            kez::test::MessageBoxResponder responder(IDNO);
            const int answer = viaApp ? app->AppMessageBox(L"Go?", c.caption, MB_YESNO, c.helpId)
                                      : ShowAppMessageBox(L"Go?", c.caption, MB_YESNO, c.helpId);
            EXPECT_EQ(answer, IDNO);
            ASSERT_EQ(responder.Count(), 1u);
            const auto box = responder.Last();
            EXPECT_EQ(box.caption, c.shown);
            EXPECT_EQ(box.text, L"Go?");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
            EXPECT_EQ(box.helpContext, c.helpContext);
        }
    }
}

// A nonzero help id replaces the application's prompt context while the box is up. Id 0 leaves it
// alone, so the callback still sees 0x77 although the box itself gets context 0. In both cases
// 0x77 is there again afterwards.
TEST_F(KezDbManagerAppTest, HelpContextOfTheApplicationIsSetAndRestored)
{
    struct Case
    {
        UINT helpId;
        DWORD during;
        DWORD boxContext;
    };
    const std::vector<Case> cases = {{5, 0x30005, 0x30005}, {0, 0x77, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpId);
        app->m_dwPromptContext = 0x77;
        DWORD seen = 0;
        // Starts at 1 because the second case expects 0; a callback that never ran would otherwise
        // go unnoticed.
        DWORD boxContext = 1;
        // Declared after the locals that the callback captures by reference, so it is uninstalled
        // before they go out of scope.
        ScopedPresenter presenter(std::make_shared<CallbackPresenter>([&](const kez::win::MessageBoxRequest& r) {
            seen = GetKezDbManagerApp()->m_dwPromptContext;
            boxContext = r.helpContext;
        }));
        app->AppMessageBox(L"help?", nullptr, MB_OK, c.helpId);
        EXPECT_EQ(seen, c.during);
        EXPECT_EQ(boxContext, c.boxContext);
        EXPECT_EQ(app->m_dwPromptContext, 0x77u);
    }
}

// When the main window answers WM_HELPPROMPTADDR, its context is used instead of the
// application's. It goes from 0x11 to 0x30005 and back, while the application's stays at 0x77
// throughout.
TEST_F(KezDbManagerAppTest, HelpContextOfAnOwnerOfThisProcess)
{
    CHelpOwnerWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    app->m_pMainWnd = &main;
    app->m_dwPromptContext = 0x77;
    DWORD ownerSeen = 0;
    DWORD appSeen = 0;
    {
        ScopedPresenter presenter(std::make_shared<CallbackPresenter>([&](const kez::win::MessageBoxRequest&) {
            ownerSeen = main.m_dwContext;
            appSeen = app->m_dwPromptContext;
        }));
        app->AppMessageBox(L"help?", nullptr, MB_YESNO, 5);
    }
    EXPECT_EQ(ownerSeen, 0x30005u);
    EXPECT_EQ(appSeen, 0x77u);
    EXPECT_EQ(main.m_dwContext, 0x11u);
    // The owner has to accept input again once the box has closed.
    EXPECT_TRUE(main.IsWindowEnabled());
    app->m_pMainWnd = nullptr;
}

// Each character yields one symbol: 0 for a lower-case letter and 1 for anything else, including
// digits, spaces and punctuation. In "_-x ." only the x gives 0, hence 11011.
TEST_F(KezDbManagerAppTest, CaseSymbolsAndValueNames)
{
    struct Case
    {
        std::wstring text;
        std::wstring symbols;
    };
    const std::vector<Case> cases = {
        {L"aB1", L"011"},         {L"Main", L"1000"},   {L"", L""},
        {L"\u00e9\u00c9", L"01"}, {L"_-x .", L"11011"}, {L"abc", L"000"},
    };
    for (const Case& c : cases) {
        std::wstring symbols;
        CKezDbManagerApp::GetStringAsCaseSymbols(c.text, symbols);
        EXPECT_EQ(symbols, c.symbols);
    }
    // The name is entry, suffix, an underscore and the suffix's case symbols. With an empty suffix
    // the entry stands alone, without a trailing underscore.
    EXPECT_EQ(CKezDbManagerApp::GetRegistryValueName(L"LRU-User_", L"aB1"), L"LRU-User_aB1_011");
    EXPECT_EQ(CKezDbManagerApp::GetRegistryValueName(L"LRU-User_", L"Main"), L"LRU-User_Main_1000");
    EXPECT_EQ(CKezDbManagerApp::GetRegistryValueName(L"Entry", L""), L"Entry");
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

// The output text is expected to be empty on entry. If it is not, the check is reported, yet under
// the recorder the call goes on and replaces "stale" with 01 instead of appending to it.
TEST_F(KezDbManagerAppTest, CaseSymbolsIntoANonEmptyTextIsAFatalCheck)
{
    std::wstring symbols = L"stale";
    CKezDbManagerApp::GetStringAsCaseSymbols(L"aB", symbols);
    EXPECT_EQ(symbols, L"01");
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eFailedAssertion);
    EXPECT_FALSE(Reports().GetLastReport().report.continuable);
}

// Registry value names ignore case, so "ab" and "aB" would otherwise share one value. The symbols
// separate them as LRU-User_ab_00 and LRU-User_aB_01; "AB" would need _11, which was not written,
// and so yields the default.
TEST_F(KezDbManagerAppTest, RegistryTextsKeepSuffixesThatDifferOnlyInCase)
{
    app->WriteStringToRegistry(L"settings\\lru", L"LRU-User_", L"lower", L"ab");
    app->WriteStringToRegistry(L"settings\\lru", L"LRU-User_", L"mixed", L"aB");
    app->WriteStringToRegistry(L"settings\\lru", L"Plain", L"plain value", L"");

    struct Case
    {
        std::wstring entry;
        std::wstring suffix;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {L"LRU-User_", L"ab", L"lower"}, {L"LRU-User_", L"aB", L"mixed"}, {L"LRU-User_", L"AB", L"default"},
        {L"Plain", L"", L"plain value"}, {L"Missing", L"", L"default"},
    };
    for (const Case& c : cases) {
        // Prefilled so that the default must also be written to the output, not just returned.
        std::wstring out = L"garbage";
        EXPECT_EQ(app->GetStringFromRegistry(out, L"settings\\lru", c.entry, L"default", c.suffix), c.expected);
        EXPECT_EQ(out, c.expected);
    }
    std::wstring out;
    EXPECT_EQ(app->GetStringFromRegistry(out, L"no\\such\\section", L"Plain", L"default", L""), L"default");

    // The value lies below the program's registry root under its full name.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, (GetRegistryRootKeyPath() + L"\\settings\\lru").c_str(), 0, KEY_READ, &key),
        ERROR_SUCCESS);
    wchar_t buffer[32] = {};
    // The size is counted in bytes, not characters, and the zeroed buffer keeps the text
    // terminated.
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"LRU-User_aB_01", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::wstring(buffer), L"mixed");
    RegCloseKey(key);
}

TEST_F(KezDbManagerAppTest, TreeIconListInTableOrder)
{
    CImageList* list = app->GetCImageListOfTreeIcons();
    ASSERT_NE(list, nullptr);
    // A second call returns the same list, so callers share it and must not delete it.
    EXPECT_EQ(app->GetCImageListOfTreeIcons(), list);
    EXPECT_EQ(list->GetImageCount(), 152);
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(list->GetIconSize(cx, cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_TRUE(list->GetFlags() & ILC_MASK);
    const UINT colour = list->GetFlags() & ILC_COLORMASK;
    EXPECT_TRUE(colour == ILC_COLOR24 || colour == ILC_COLOR32);

    struct Case
    {
        int index;
        UINT id;
    };
    // The samples sit at the ends of runs of consecutive resource ids. Index 6 is 3900 and index
    // 29 is 3923, 23 further on both sides; index 30 then jumps to 278. The last run goes from 40
    // (4000) to 151 (4111), which is the end of the 152 images.
    const std::vector<Case> cases = {{0, 542},  {2, 704},  {5, 707},  {6, 3900}, {29, 3923}, {30, 278},
                                     {33, 281}, {34, 205}, {38, 209}, {39, 541}, {40, 4000}, {151, 4111}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list->GetImage(c.index).toImage(), kez::ui::LoadIconPixmap(c.id, 16, 16).toImage());
    }
    struct Overlay
    {
        int overlay;
        int image;
    };
    // Overlays 1 to 3 refer to images 3 to 5; overlay 4 is not set, which is reported as -1.
    for (const Overlay& o : std::vector<Overlay>{{1, 3}, {2, 4}, {3, 5}, {4, -1}})
        EXPECT_EQ(list->GetOverlayImage(o.overlay), o.image);
}

// The call takes ownership even when it fails: a row that cannot be delivered is deleted before
// false is returned, so a caller must not touch the row afterwards.
TEST_F(KezDbManagerAppTest, LogRowWithoutMainWindowIsDeleted)
{
    TrackedRowLog::deleted = 0;
    EXPECT_FALSE(app->SendLogRowToMainFrame(new TrackedRowLog));
    EXPECT_EQ(TrackedRowLog::deleted, 1);

    CWnd destroyed;
    ASSERT_TRUE(destroyed.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 10, 10}, nullptr, 0));
    // The CWnd object lives on without a window, so a non-null m_pMainWnd is not enough for
    // delivery.
    destroyed.DestroyWindow();
    app->m_pMainWnd = &destroyed;
    EXPECT_FALSE(app->SendLogRowToMainFrame(new TrackedRowLog));
    EXPECT_EQ(TrackedRowLog::deleted, 2);
    app->m_pMainWnd = nullptr;
    EXPECT_FALSE(app->SendLogRowToMainFrame(nullptr));
}

TEST_F(KezDbManagerAppTest, LogRowFromTheUiThreadRunsAtOnce)
{
    // Registering the same text gives the same number throughout the session, which is how this
    // window and the sender agree on the message.
    CHelpOwnerWnd::logMessage = RegisterWindowMessageW(L"CMainFrame::gm_LogMessage");
    CHelpOwnerWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    app->m_pMainWnd = &main;
    // Ends up in main.rows and is deleted by that window's destructor.
    auto* row = new CRowLog;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(app->SendLogRowToMainFrame(row));
    // Handled before the call returned, with no retry wait.
    ASSERT_EQ(main.rows.size(), 1u);
    EXPECT_EQ(main.rows[0], row);
    EXPECT_LT(timer.elapsed(), static_cast<qint64>(app->RetryWaitMs()));
    app->m_pMainWnd = nullptr;
}

// A main window of another thread, through a recording handle.
class LogRowOtherThreadTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        target = std::make_shared<kez::test::RecordingWindowTarget>();
        // A thread id no thread of the test has.
        hwnd = kez::win::CreateWindowHandle(target, ::GetCurrentThreadId() + 100000);
        ASSERT_NE(hwnd, nullptr);
        // The handle is put in directly instead of through CreateEx, so TearDown must take it out
        // again before main is destroyed.
        main.m_hWnd = hwnd;
        app->m_pMainWnd = &main;
    }
    void TearDown() override
    {
        // The application lets go of the window first, then main gives up the handle, and only
        // then is the handle destroyed.
        app->m_pMainWnd = nullptr;
        main.m_hWnd = nullptr;
        kez::win::DestroyWindowHandle(hwnd);
        AppFixture::TearDown();
    }

    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND hwnd = nullptr;
    CWnd main;
};

// For a window of another thread the row is posted, with at most three tries. Two full-queue
// failures still succeed on the third call, and three give up. Any other error, here an invalid
// handle, ends it after one call.
TEST_F(LogRowOtherThreadTest, RetriesOnlyAFullQueue)
{
    struct Case
    {
        std::size_t failures;
        DWORD error;
        bool taken;
        std::size_t calls;
    };
    const std::vector<Case> cases = {
        {0, ERROR_NOT_ENOUGH_QUOTA, true, 1},
        {2, ERROR_NOT_ENOUGH_QUOTA, true, 3},
        {3, ERROR_NOT_ENOUGH_QUOTA, false, 3},
        {1, ERROR_INVALID_WINDOW_HANDLE, false, 1},
    };
    for (const Case& c : cases) {
        // Joins both inputs in one number: 2 failures with error 1816 read as 21816.
        SCOPED_TRACE(c.failures * 10000 + c.error);
        TrackedRowLog::deleted = 0;
        const std::size_t before = target->Calls().size();
        // In each case the calls made use up the failures set here, so none carry over into the
        // next case.
        target->FailNextPosts(c.failures, c.error);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(app->SendLogRowToMainFrame(new TrackedRowLog), c.taken);
        // Three calls have two waits between them. Only the lower bound is checked, since
        // scheduling can add time but not remove it.
        const std::size_t waits = c.error == ERROR_NOT_ENOUGH_QUOTA ? c.calls - 1 : 0;
        EXPECT_GE(timer.elapsed(), static_cast<qint64>(waits * app->RetryWaitMs()));
        EXPECT_EQ(target->Calls().size() - before, c.calls);
        // A refused row has been deleted already, while an accepted one stays alive until its
        // receiver handles it.
        EXPECT_EQ(TrackedRowLog::deleted, c.taken ? 0 : 1);
        if (c.taken) {
            const std::vector<MSG> pending = target->Pending();
            ASSERT_EQ(pending.size(), 1u);
            EXPECT_EQ(pending[0].message, RegisterWindowMessageW(L"CMainFrame::gm_LogMessage"));
            // Stands in for the main window, which owns the row once the message arrives.
            target->SetHandler([](const MSG& msg) {
                delete reinterpret_cast<CRowLog*>(msg.wParam);
                return LRESULT{0};
            });
            // Delivery also empties the queue; otherwise the next accepted case would find two
            // messages pending.
            EXPECT_EQ(target->DeliverAll(), 1u);
            EXPECT_EQ(TrackedRowLog::deleted, 1);
        }
    }
}

// Loading and storing have separate switches. While a switch is off, the call reports success
// without doing anything; once on, it reaches the counted placement function, whose false comes
// back. Turning on loading leaves storing off.
TEST_F(KezDbManagerAppTest, PlacementRunsOnlyWhileItsSwitchIsOn)
{
    RECT rect{};
    int flags = 0;
    int show = 0;
    EXPECT_TRUE(app->LoadWindowPlacement(rect, flags, show));
    EXPECT_TRUE(app->StoreWindowPlacement(rect, flags, show));
    EXPECT_EQ(app->loadPlacementCalls, 0);
    EXPECT_EQ(app->storePlacementCalls, 0);

    app->SetLoadWindowPlacement(true);
    EXPECT_FALSE(app->LoadWindowPlacement(rect, flags, show));
    EXPECT_TRUE(app->StoreWindowPlacement(rect, flags, show));
    app->SetStoreWindowPlacement(true);
    EXPECT_FALSE(app->StoreWindowPlacement(rect, flags, show));
    EXPECT_EQ(app->loadPlacementCalls, 1);
    EXPECT_EQ(app->storePlacementCalls, 1);
}

TEST_F(KezDbManagerAppTest, MainFrameIcons)
{
    const HICON big = app->GetMainFrameIcon(TRUE);
    const HICON small = app->GetMainFrameIcon(FALSE);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(kez::ui::IconFromHandle(big).availableSizes().value(0), QSize(32, 32));
    EXPECT_EQ(kez::ui::IconFromHandle(small).availableSizes().value(0), QSize(16, 16));

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"w", 0, RECT{0, 0, 50, 50}, nullptr, 0));
    // Both sizes go into the one icon of the window.
    app->ApplyMainFrameIcons(&wnd);
    const QList<QSize> sizes = wnd.GetWidget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

} // namespace
