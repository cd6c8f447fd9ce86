/*
 * Gives the window tests scripted kind frames and the set-up and tear-down around each case. The
 * view asks TestKindSource for a frame class, and a kind listed through UseTestKinds gets a
 * CWindowTestKind. Its retrieve threads wait on one shared gate, and its start and end go to one
 * shared log. Log, scripts, gate and kind list are process-wide, so SetUp and TearDown have to put
 * them back between cases.
 */
#include "SDWindowFixture.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/win/Registry.h"
#include "gui/controls/VListCtrl.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <algorithm>
#include <memory>

namespace kez::serverdiff::test {

namespace {

std::vector<std::uint32_t> g_testKinds;

class CSDRow : public CRowForVListCtrl
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({kKeyColumn}) {}
    };

    explicit CSDRow(const std::wstring& key) { AddColumn<std::wstring>(kKeyColumn, key); }
    CSDRow(const CSDRow&) = default;
    CRow* CreateNew() const override { return new CSDRow(L""); }
    CRow* Clone() const override { return new CSDRow(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override
    {
        // Returned by reference, so it must outlive the call. One object serves every row, since
        // the key names the column and not a row's value.
        static const CKey key;
        return key;
    }
};

// A kind whose two retrieve threads wait at the test's gate (or until they are stopped)
// and whose compare leaves the scripted number of rows in the left list.
template <std::uint32_t Kind> class CWindowTestKind : public CServerDiffTypeBaseFrame
{
public:
    CWindowTestKind() : CServerDiffTypeBaseFrame(LayoutKey()) {}

    // The names double as registry subkeys: the layouts test looks for "files\left" and the like
    // under "listcontrols".
    static const wchar_t* LayoutKey()
    {
        switch (Kind) {
        case eKindFiles:
            return L"files";
        case eKindFolders:
            return L"folders";
        case eKindKeywords:
            return L"keywords";
        default:
            return L"";
        }
    }

    bool PrepareRetrieveManagers() override
    {
        // The script is read at the call, not at construction, so a test can still change it after
        // the window is open.
        if (KindScripts()[Kind].failPrepare)
            return false;
        // Two archive sides: they need no session.
        CRetrieveDataThreadManager* left = GetLeftRetrieveManager();
        CRetrieveDataThreadManager* right = GetRightRetrieveManager();
        // The chain stops at the first failure: with a missing manager, or a left side that fails,
        // the right side is not initialised and the kind counts as not prepared.
        return left && right && left->InitSide(this, kArchivePlaceholder + 1, nullptr, true) &&
               right->InitSide(this, kArchivePlaceholder + 2, nullptr, false);
    }

    void StartRetrieveThreads() override
    {
        // Logged before a thread exists, so "start" comes ahead of whatever the threads lead to. A
        // test that sees it can't yet assume that they wait at the gate.
        KindLog().Add("start " + std::to_string(Kind));
        for (CRetrieveDataThreadManager* manager : {GetLeftRetrieveManager(), GetRightRetrieveManager()})
            manager->AddThread(&Retrieve, true, reinterpret_cast<DWORD_PTR>(manager), "SDWindowRetrieve");
    }

    void StartCompareThread() override
    {
        CVListCtrl::Rows rows;
        // The index is the key: a script with rows = 2 gives "0" and "1", so no two rows of a list
        // share a unique key.
        for (std::size_t i = 0; i < KindScripts()[Kind].rows; ++i)
            rows.push_back(new CSDRow(std::to_wstring(i)));
        if (GetLeftView() && !rows.empty())
            GetLeftView()->GetList().AddRows(rows);
        // The rows are in the list before this thread is added. The thread itself returns at once,
        // so the end of the run finds the list filled.
        GetCompareManager()->AddThread(&Compare, true, reinterpret_cast<DWORD_PTR>(GetCompareManager()),
                                       "SDWindowCompare");
    }

    void OnRunFinished() override
    {
        KindLog().Add("end " + std::to_string(Kind));
        // The "end" entry is already written here, so a cancel from this point can't come before
        // it in the log. The argument false asks for no new start.
        if (KindScripts()[Kind].cancelAtEnd) {
            if (CServerDiffFrame* frame = CServerDiffFrame::FindOpen())
                frame->CancelDiff(false);
        }
    }

private:
    static unsigned Retrieve(void* record)
    {
        auto* thread = static_cast<RendezVous::CBaseThread*>(record);
        if (KindScripts()[Kind].ignoreGate)
            return 0;
        // Either handle ends the wait. Without the stop event a cancelled run would hang for as
        // long as a test keeps the gate closed.
        const HANDLE handles[] = {KindGate(), thread->GetStopEvent()};
        ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        return 0;
    }
    static unsigned Compare(void* /*record*/) { return 0; }
};

template <std::uint32_t Kind> const CRuntimeClass* TestKindClass()
{
    return kez::shell::ViewFactoryOf<CWindowTestKind<Kind>>();
}

// Null leaves the tab without a kind frame. That is the result for all kinds until a test calls
// UseTestKinds.
const CRuntimeClass* TestKindSource(std::uint32_t kind)
{
    if (std::find(g_testKinds.begin(), g_testKinds.end(), kind) == g_testKinds.end())
        return nullptr;
    // The kind is a template argument and so must be known at compile time. This table maps the
    // run-time number to its instantiation.
    static const std::array<const CRuntimeClass*, eKindCount> classes = {
        TestKindClass<0>(), TestKindClass<1>(), TestKindClass<2>(), TestKindClass<3>(),
        TestKindClass<4>(), TestKindClass<5>(), TestKindClass<6>(), TestKindClass<7>(),
    };
    // A number in the list but beyond the table gives null instead of a read past its end.
    return kind < classes.size() ? classes[kind] : nullptr;
}

// Reads neither argument, so the content of the options view doesn't decide whether a test's run
// starts.
bool AcceptOptions(CServerDiffOptionsView& /*options*/, std::uint32_t /*kind*/)
{
    return true;
}

} // namespace

CKindLog& KindLog()
{
    static CKindLog log;
    return log;
}

std::array<SKindScript, eKindCount>& KindScripts()
{
    static std::array<SKindScript, eKindCount> scripts;
    return scripts;
}

HANDLE KindGate()
{
    // Manual reset matters: both retrieve threads of a kind wait here, and an auto-reset event
    // would let only one of them through for each SetEvent.
    static const HANDLE gate = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return gate;
}

void UseTestKinds(std::vector<std::uint32_t> kinds)
{
    g_testKinds = std::move(kinds);
}

void SDWindowTest::SetUp()
{
    ShellAppTest::SetUp();
    // Has to come before the clean-up below, which works through the started application.
    ASSERT_TRUE(Start());
    // Every case opens the window for the first time: no stored frame state or layouts.
    app->CleanState(CServerDiffFrame::kLayoutSection);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, CServerDiffFrame::GetListLayoutsKey().c_str());
    ASSERT_FALSE(app->IsStateExists(CServerDiffFrame::kLayoutSection));
    KindLog().Clear();
    // Value-initialises the whole array: zero rows and all flags false for every kind.
    KindScripts() = {};
    ::SetEvent(KindGate());
    CServerDiffView::SetKindFrameClassSource(&TestKindSource);
    CServerDiffFrame::SetOptionsPreparer(&AcceptOptions);
}

void SDWindowTest::TearDown()
{
    ::SetEvent(KindGate());
    // Looked up anew instead of using the window member, which is stale once a test has closed the
    // window.
    if (CServerDiffFrame* open = CServerDiffFrame::FindOpen()) {
        if (open->IsRunning()) {
            // The gate is open by now, so the retrieve threads can end. The window is destroyed
            // only after its run threads are gone.
            open->CancelDiff(false);
            UntilIdle();
        }
        open->DestroyWindow();
    }
    // The hooks are static and outlast the window, so they are taken out once it is closed and
    // before the application goes down.
    CServerDiffView::SetKindFrameClassSource(nullptr);
    CServerDiffFrame::SetOptionsPreparer(nullptr);
    UseTestKinds({});
    ShellAppTest::TearDown();
}

// A failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The
// three pointers are fetched on each call because a reopened window is a new object.
void SDWindowTest::Open()
{
    CServerDiffFrame::Display(nullptr);
    window = CServerDiffFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    view = window->GetServerDiffView();
    toolBar = window->GetToolBar();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(toolBar, nullptr);
}

bool SDWindowTest::UntilIdle()
{
    return Until([this] {
        CServerDiffFrame* open = CServerDiffFrame::FindOpen();
        // A closed window counts as idle. For an open one IsRunning alone is not enough: the
        // rendezvous must also hold no thread. A missing rendezvous keeps the wait going until the
        // timeout returns false.
        return !open ||
               (!open->IsRunning() && open->GetRunRendezVous() && open->GetRunRendezVous()->GetThreadCount() == 0);
    });
}

std::string SDWindowTest::Reports()
{
    std::string text;
    for (const KezDebug::SRecordedReport& recorded : KezDebug::GetRecordingErrorReportUi().GetReports()) {
        const std::wstring& header = recorded.report.header;
        text += std::string(header.begin(), header.end()) + "\n";
    }
    return text;
}

std::wstring SDWindowTest::TabText(int index)
{
    std::array<wchar_t, 128> buffer{};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    // The marker tells a tab that doesn't exist from one with an empty text.
    return view->GetTabCtrl().GetItem(index, &item) ? std::wstring(buffer.data()) : L"<none>";
}

int SDWindowTest::TabImage(int index)
{
    TCITEMW item;
    item.mask = TCIF_IMAGE;
    // -2 and not -1, since -1 is what a tab without an image may report.
    return view->GetTabCtrl().GetItem(index, &item) ? item.iImage : -2;
}

} // namespace kez::serverdiff::test
