/*
 * Calls the handlers of CImportEngineReports directly, with the WPARAM and LPARAM of an engine
 * report, and checks what they ask of the dialog. CFakeReportHost stands for the dialog: it
 * records rows, combo switches and the end of the run, and holds the flags and the pending
 * instance change that the handlers work with. CTestImportThread stands for an engine thread and
 * tells when it is deleted, because some reports hand the object over to the handler. Failed
 * assertions land in a recorder shared through KezDebug, so the fixture clears it before and after
 * each test.
 */
#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/import/ImportEngineReports.h"
#include "gui/import/ImportThread.h"
#include "gui/platform/ui/WinThread.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the dialog would have done, in order.
class CFakeReportHost : public IImportReportHost
{
public:
    // Both lists share this row type and one vector, so a test can check the order across them;
    // corrupt tells which list a row was meant for.
    struct SRow
    {
        bool corrupt;
        std::wstring title;
        std::wstring text;
        CImportThread* thread;
        bool addRow;
    };

    void AddToLcProcessed(const std::wstring& title, const std::wstring& text, CImportThread* thread,
                          bool addRow) override
    {
        rows.push_back({false, title, text, thread, addRow});
    }
    void AddToLcCorrupt(const std::wstring& title, const std::wstring& text, CImportThread* thread) override
    {
        // This call has no addRow parameter; true is filled in to complete the row.
        rows.push_back({true, title, text, thread, true});
    }
    bool IsLogProblemsOnly() const override { return logProblemsOnly; }
    int GetInstanceDelta() const override { return delta; }
    void SetInstanceDelta(int value) override { delta = value; }
    void EnableInstancesCombo(bool enable) override { comboEnables.push_back(enable); }
    bool HasLoadBalancer() const override { return hasLoadBalancer; }
    bool IsStopRequested() const override { return stopRequested; }
    bool IsWaitForEnginesOnStop() const override { return waitForEnginesOnStop; }
    void ClearAnalysing() override { analysing = false; }
    LRESULT OnImportDone(WPARAM reason, LPARAM lParam) override
    {
        importDone.emplace_back(reason, lParam);
        // An arbitrary answer that lets a test see that the startup error handler passes on the
        // host's result and not one of its own.
        return 77;
    }

    bool logProblemsOnly = false;
    // The change in engine count that is still to be reported: above 0 for engines being added,
    // below 0 for engines being removed. Handlers step it towards 0.
    int delta = 0;
    // With a load balancer and no stop requested, the defaults describe a running import in which
    // no report is dropped.
    bool hasLoadBalancer = true;
    bool stopRequested = false;
    bool waitForEnginesOnStop = false;
    bool analysing = true;
    std::vector<SRow> rows;
    std::vector<bool> comboEnables;
    std::vector<std::pair<WPARAM, LPARAM>> importDone;
};

// An engine thread without an engine; it tells when it is deleted and whether its thread
// had ended its loop by then.
class CTestImportThread : public CImportThread
{
public:
    // Both pointers are optional. When given, their targets must outlive the object, because the
    // destructor writes through them.
    explicit CTestImportThread(bool* deleted = nullptr, bool* exitedBeforeDelete = nullptr)
        : m_pDeleted(deleted), m_pExitedBeforeDelete(exitedBeforeDelete)
    {
        // The object must not delete itself when its thread ends: either a report handler or the
        // test deletes it, and the deleted flag is meant to show which.
        m_bAutoDelete = FALSE;
    }
    ~CTestImportThread() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
        // Read before the base class destructor runs, so an end of the loop that came about only
        // during destruction would not count as an earlier exit.
        if (m_pExitedBeforeDelete)
            *m_pExitedBeforeDelete = m_bExited;
    }
    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override
    {
        // Runs on the engine thread, while the destructor reads the flag on the thread that
        // deletes the object; hence the atomic.
        m_bExited = true;
        return CWinThread::ExitInstance();
    }

private:
    bool* m_pDeleted;
    bool* m_pExitedBeforeDelete;
    std::atomic<bool> m_bExited{false};
};

WPARAM AsWParam(CImportThread* thread)
{
    return reinterpret_cast<WPARAM>(thread);
}

class ImportReportsTest : public ::testing::Test
{
protected:
    void SetUp() override { ForgetReports(); }
    void TearDown() override { ForgetReports(); }

    // Runs on both sides of a test, so that neither an earlier test's assertions nor this one's
    // are counted elsewhere. ExpectOneFailedAssertion uses it too, to start the next count at 0.
    static void ForgetReports()
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    // Demands exactly one report and then forgets it, so a test can call this after each handler
    // call that should assert.
    static void ExpectOneFailedAssertion()
    {
        const auto& ui = KezDebug::GetRecordingErrorReportUi();
        ASSERT_EQ(ui.GetReportCount(), 1u);
        EXPECT_EQ(ui.GetLastReport().report.kind, KezDebug::eFailedAssertion);
        EXPECT_FALSE(ui.GetLastReport().report.continuable);
        ForgetReports();
    }
    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }

    CFakeReportHost m_host;
    // Holds a reference to m_host, which therefore has to be declared first: members are
    // constructed in order of declaration and destroyed in reverse.
    CImportEngineReports m_reports{m_host};
    // A member, so it may be passed only to reports that leave the thread object alone. Reports
    // that delete it get one made with new.
    CTestImportThread m_thread;
};

TEST_F(ImportReportsTest, StartUnsuccessfulTextPerCode)
{
    // The codes at the edges matter most: 500 and 513 still name a database error, while 499 and
    // 514 just outside get the unknown text, as do 4, 0 and -1.
    const std::vector<std::pair<LPARAM, std::wstring>> cases = {
        {1, L"STARTUP: Process for kez-import-engine could NOT be created! ('kez_import.exe' missing?)"},
        {2, L"STARTUP: Kez-import-engine did NOT start up within 1 minute! (machine extremly busy?; DLL('s) "
            L"missing?)"},
        {3, L"STARTUP: Socket could NOT be connected to kez-import-engine! (machine extremly busy?; ports "
            L"7000-7006 firewalled?)"},
        {10, L"STARTUP: Could NOT send 'INIT_IMPORT'!"},
        {11, L"STARTUP: Could NOT receive answer for 'INIT_IMPORT'"},
        {12, L"STARTUP: Received invalid answer for 'INIT_IMPORT'"},
        {20, L"STARTUP: Could NOT send 'DATABASE CONNECT'!"},
        {21, L"STARTUP: Could NOT receive answer for 'DATABASE CONNECT'"},
        {22, L"STARTUP: Received invalid answer for 'DATABASE CONNECT'"},
        {40, L"STARTUP: Could NOT send 'DB_PATH SET'!"},
        {41, L"STARTUP: Could NOT receive answer for 'DB_PATH SET'"},
        {42, L"STARTUP: Received invalid answer for 'DB_PATH SET'"},
        {500, L"STARTUP: Could NOT connect to the DB! (OpenSession_ServerIsInvalid)"},
        {508, L"STARTUP: Could NOT connect to the DB! (Connect_LoginFailed)"},
        {513, L"STARTUP: Could NOT connect to the DB! (Connect_SetRootFailed)"},
        {0, L"UNKNOWN: An unknown error occurred!"},
        {4, L"UNKNOWN: An unknown error occurred!"},
        {499, L"UNKNOWN: An unknown error occurred!"},
        {514, L"UNKNOWN: An unknown error occurred!"},
        {-1, L"UNKNOWN: An unknown error occurred!"},
    };
    for (const auto& [code, text] : cases) {
        // The host is shared by all cases, so the rows of the previous code have to go before
        // exactly one is expected.
        m_host.rows.clear();
        EXPECT_EQ(m_reports.OnDisplayKezEngineStartUnsuccessful(AsWParam(&m_thread), code), 0);
        ASSERT_EQ(m_host.rows.size(), 1u) << code;
        const auto& row = m_host.rows[0];
        EXPECT_FALSE(row.corrupt) << code;
        EXPECT_EQ(row.title, L"Kez-import-engine ERROR") << code;
        EXPECT_EQ(row.text, text) << code;
        EXPECT_EQ(row.thread, &m_thread) << code;
        EXPECT_TRUE(row.addRow) << code;
    }
    // An unknown code is reported as text to the user and does not count as a failed assertion.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportReportsTest, StartupErrorBoxPerCodeEndsTheRun)
{
    const std::wstring head = L"At least one kez-import-engine could not be started!\n";
    const std::wstring contact = L"Please contact Talmo!";
    const std::wstring sending = L"Reason: Sending a command to the import engine failed! (ports firewalled?)";
    const std::wstring receiving = L"Reason: Receiving an answer from the import engine failed! (ports firewalled?)";
    const std::wstring unexpected = L"Reason: Received an unexpected answer from the import engine!\n" + contact;
    const std::wstring unknown = L"Reason: Technical problem (of unknown type).\n" + contact;
    // WPARAM is unsigned, so the code -1 for mixed problems needs the cast. Unlike the row texts
    // above, codes such as 10, 20 and 40 share one reason here.
    const std::vector<std::pair<WPARAM, std::wstring>> cases = {
        {static_cast<WPARAM>(-1), L"Reason: General technical problems (different ones).\n" + contact},
        {1, L"Possible reason:\nThe executable 'kez_import.exe' could not be found at the location where it is "
            L"supposed to be installed.\nCheck if it exists in the same folder where you started this program.\n"
            L"If it is not there, please try reinstalling Kez QZ Manager.\nIf this doesn't solve the problem, "
            L"please contact Talmo!"},
        {2, L"Possible reason:\nAt least one DLL required to run 'kez_import.exe' could not be loaded\n(as a "
            L"result of an installation error or because it has accidentally been removed from the system.)\n"
            L"Please try reinstalling Kez QZ Manager.\nIf this doesn't solve the problem, please contact Talmo!"},
        {3, L"Reason: Technical problem (with connecting the sockets to the processes).\n" + contact},
        {10, sending},
        {20, sending},
        {40, sending},
        {11, receiving},
        {21, receiving},
        {41, receiving},
        {12, unexpected},
        {22, unexpected},
        {42, unexpected},
        {508, L"Reason: Could NOT connect to the DB! (Connect_LoginFailed)"},
        {501, L"Reason: Could NOT connect to the DB! (OpenSession_ExistingSessionCouldNotOpenServer)"},
        {4, unknown},
        {514, unknown},
    };
    for (const auto& [code, reason] : cases) {
        // A new responder for each code starts the box count at 0 again.
        kez::test::MessageBoxResponder responder;
        // Set again each time, since the handler clears it and the check below would otherwise
        // pass from the second code on without any effect of the handler.
        m_host.analysing = true;
        m_host.importDone.clear();
        EXPECT_EQ(m_reports.OnDisplayKezEngineStartupError(code, 0), 77);
        ASSERT_EQ(responder.Count(), 1u) << code;
        EXPECT_EQ(responder.Last().text, head + reason) << code;
        EXPECT_EQ(responder.Last().caption, L"Kez QZ Manager") << code;
        EXPECT_EQ(responder.Last().type, 0x1030u) << code;
        EXPECT_FALSE(m_host.analysing) << code;
        ASSERT_EQ(m_host.importDone.size(), 1u) << code;
        // The box is followed by exactly one end of the run, with reason 18 and no further value,
        // whatever the code was.
        EXPECT_EQ(m_host.importDone[0], std::make_pair(WPARAM{18}, LPARAM{0})) << code;
    }
    // This report shows a box only; it leaves no line in the lists.
    EXPECT_TRUE(m_host.rows.empty());
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportReportsTest, StartupErrorWithoutCodeOrWithAnLParamIsAFailedAssertion)
{
    kez::test::MessageBoxResponder responder;
    // Code 0 stands for no error, so a startup error carrying it is a contradiction. The second
    // call has a valid code but an LPARAM that should be 0.
    m_reports.OnDisplayKezEngineStartupError(0, 0);
    ExpectOneFailedAssertion();
    m_reports.OnDisplayKezEngineStartupError(508, 1);
    ExpectOneFailedAssertion();
    // The run still ends.
    EXPECT_EQ(m_host.importDone.size(), 2u);
}

TEST_F(ImportReportsTest, SkipRuleDropsStartAndIncreaseReportsOnly)
{
    struct State
    {
        bool hasLoadBalancer, stopRequested, waitForEngines, skipped;
    };
    // A skippable report is dropped when there is no load balancer, or when a stop is requested
    // without waiting for the engines. So the second state, stop with waiting, still acts, while
    // the fourth, stop without waiting, drops.
    const std::vector<State> states = {
        {true, false, false, false}, {true, true, true, false},   {true, false, true, false},
        {true, true, false, true},   {false, false, false, true},
    };
    using Handler = std::function<void(CImportEngineReports&, CImportThread*)>;
    // What to expect of one handler: skippable says whether the states above can drop the report,
    // deletes whether the handler takes over the thread object and destroys it.
    struct Report
    {
        const char* name;
        Handler handler;
        bool skippable;
        bool deletes;
        int delta;       // the pending change before the report
        bool stepsDelta; // towards 0 when the report is acted on
    };
    // Increase reports start with a pending change of 1 and decrease reports with -1, because a
    // change that does not match the report would be a failed assertion.
    const std::vector<Report> reports = {
        {"start unsuccessful",
         [](CImportEngineReports& r, CImportThread* t) { r.OnDisplayKezEngineStartUnsuccessful(AsWParam(t), 2); }, true,
         false, 1, false},
        {"startup error", [](CImportEngineReports& r, CImportThread*) { r.OnDisplayKezEngineStartupError(2, 0); }, true,
         false, 1, false},
        {"increase successful",
         [](CImportEngineReports& r, CImportThread* t) { r.OnDisplayKezEngineIncreaseSuccessful(AsWParam(t), 0); },
         true, false, 1, true},
        {"increase unsuccessful",
         [](CImportEngineReports& r, CImportThread* t) { r.OnDisplayKezEngineIncreaseUnsuccessful(AsWParam(t), 2); },
         true, true, 1, true},
        {"decrease forced",
         [](CImportEngineReports& r, CImportThread* t) { r.OnDisplayKezEngineDecreaseForced(AsWParam(t), 0); }, false,
         false, -1, false},
        {"decrease successful",
         [](CImportEngineReports& r, CImportThread* t) { r.OnDisplayKezEngineDecreaseSuccessful(AsWParam(t), 0); },
         false, true, -1, true},
    };
    kez::test::MessageBoxResponder responder;
    for (const Report& report : reports) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            const State& state = states[i];
            const std::string label = std::string(report.name) + ", state " + std::to_string(i);
            // Each combination gets its own host, so rows and the pending change cannot carry
            // over; the shared responder is cleared for the same reason.
            CFakeReportHost host;
            host.hasLoadBalancer = state.hasLoadBalancer;
            host.stopRequested = state.stopRequested;
            host.waitForEnginesOnStop = state.waitForEngines;
            host.delta = report.delta;
            CImportEngineReports handlers(host);
            responder.Clear();
            bool deleted = false;
            auto* thread = new CTestImportThread(&deleted);
            // From here on the thread object may be gone, so only the deleted flag tells whether
            // the pointer can still be used.
            report.handler(handlers, thread);
            // In the fourth state "increase successful" is dropped and its delta stays 1, while
            // "decrease forced" is not skippable and still writes its rows.
            const bool acted = !report.skippable || !state.skipped;
            // The startup error leaves a message box and no row, so either one counts as a sign
            // that the report was acted on.
            EXPECT_EQ(!host.rows.empty() || responder.Count() > 0, acted) << label;
            EXPECT_EQ(host.delta, acted && report.stepsDelta ? 0 : report.delta) << label;
            // A thread object handed over is deleted even when the report is dropped.
            EXPECT_EQ(deleted, report.deletes) << label;
            // Covers the handlers that leave the object alone, and the startup error, which never
            // receives it.
            if (!deleted)
                delete thread;
        }
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportReportsTest, LogProblemsOnlyKeepsOnlyTheLinesOfSuccessfulChanges)
{
    struct Case
    {
        bool logProblemsOnly;
        bool rowOfSuccess;
    };
    // Successful changes are still handed to the host when only problems are logged; just their
    // addRow flag turns false. Failures keep it true.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        CFakeReportHost host;
        host.logProblemsOnly = c.logProblemsOnly;
        CImportEngineReports reports(host);
        // Each report below uses up one pending change, so the delta is set anew before every
        // call.
        host.delta = 1;
        reports.OnDisplayKezEngineIncreaseSuccessful(AsWParam(&m_thread), 0);
        host.delta = 1;
        reports.OnDisplayKezEngineIncreaseUnsuccessful(AsWParam(new CTestImportThread), 2);
        host.delta = -1;
        reports.OnDisplayKezEngineDecreaseSuccessful(AsWParam(new CTestImportThread), 0);
        // One row for the successful increase, two for the failed one (processed and corrupt) and
        // one for the decrease.
        ASSERT_EQ(host.rows.size(), 4u);
        EXPECT_EQ(host.rows[0].text, L"Engine started successfully");
        EXPECT_EQ(host.rows[0].title, L"Increase REPORT");
        EXPECT_EQ(host.rows[0].addRow, c.rowOfSuccess);
        EXPECT_EQ(host.rows[1].text, L"Engine could not be started!");
        EXPECT_TRUE(host.rows[1].addRow);
        EXPECT_TRUE(host.rows[2].corrupt);
        EXPECT_EQ(host.rows[2].title, L"Increase REPORT");
        EXPECT_EQ(host.rows[2].text, L"Engine could not be started!");
        // Its processed counterpart names the thread, but the corrupt row does not refer to one.
        EXPECT_EQ(host.rows[2].thread, nullptr);
        EXPECT_EQ(host.rows[3].title, L"Decrease REPORT");
        EXPECT_EQ(host.rows[3].text, L"Engine terminated successfully!");
        EXPECT_EQ(host.rows[3].addRow, c.rowOfSuccess);
    }
}

TEST_F(ImportReportsTest, ForcedDecreaseGivesTwoLinesAndOneCorruptRow)
{
    // With only problems logged, the forced termination must still show as a row, while the
    // success line that follows it must not.
    m_host.logProblemsOnly = true;
    m_host.delta = -1;
    bool deleted = false;
    auto* thread = new CTestImportThread(&deleted);
    // The forced report comes first and is only a notice: it neither deletes the thread nor counts
    // the change as done. The successful report for the same thread does both.
    m_reports.OnDisplayKezEngineDecreaseForced(AsWParam(thread), 0);
    EXPECT_FALSE(deleted);
    m_reports.OnDisplayKezEngineDecreaseSuccessful(AsWParam(thread), 0);
    EXPECT_TRUE(deleted);

    ASSERT_EQ(m_host.rows.size(), 3u);
    EXPECT_FALSE(m_host.rows[0].corrupt);
    EXPECT_EQ(m_host.rows[0].text, L"Forced termination of engine had to be used!");
    EXPECT_EQ(m_host.rows[0].thread, thread);
    EXPECT_TRUE(m_host.rows[0].addRow);
    EXPECT_TRUE(m_host.rows[1].corrupt);
    EXPECT_EQ(m_host.rows[1].title, L"Decrease REPORT");
    EXPECT_EQ(m_host.rows[1].text, L"Forced termination of engine had to be used!");
    EXPECT_EQ(m_host.rows[1].thread, nullptr);
    EXPECT_FALSE(m_host.rows[2].corrupt);
    EXPECT_EQ(m_host.rows[2].text, L"Engine terminated successfully!");
    EXPECT_EQ(m_host.rows[2].thread, thread);
    EXPECT_FALSE(m_host.rows[2].addRow);
    EXPECT_EQ(m_host.delta, 0);
    // Enabled once, by the second report, since the delta reaches 0 only there.
    EXPECT_EQ(m_host.comboEnables, std::vector<bool>{true});
}

TEST_F(ImportReportsTest, InstanceDeltaReenablesTheComboWhenTheLastChangeIsReported)
{
    // Two additions are pending: the first report takes the delta from 2 to 1 and leaves the combo
    // alone, the second takes it to 0 and enables it.
    m_host.delta = 2;
    m_reports.OnDisplayKezEngineIncreaseSuccessful(AsWParam(&m_thread), 0);
    EXPECT_EQ(m_host.delta, 1);
    EXPECT_TRUE(m_host.comboEnables.empty());
    // A failed addition is no longer pending either.
    m_reports.OnDisplayKezEngineIncreaseUnsuccessful(AsWParam(new CTestImportThread), 2);
    EXPECT_EQ(m_host.delta, 0);
    EXPECT_EQ(m_host.comboEnables, std::vector<bool>{true});

    m_host.comboEnables.clear();
    // The same towards 0 from below: -2, -1, 0, with the combo enabled at the last step.
    m_host.delta = -2;
    m_reports.OnDisplayKezEngineDecreaseSuccessful(AsWParam(new CTestImportThread), 0);
    EXPECT_EQ(m_host.delta, -1);
    EXPECT_TRUE(m_host.comboEnables.empty());
    m_reports.OnDisplayKezEngineDecreaseSuccessful(AsWParam(new CTestImportThread), 0);
    EXPECT_EQ(m_host.delta, 0);
    EXPECT_EQ(m_host.comboEnables, std::vector<bool>{true});
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportReportsTest, UnexpectedDeltaOrMissingThreadIsAFailedAssertion)
{
    // No change is pending, so neither report may move the delta: it stays 0 instead of going to
    // -1 or 1.
    m_host.delta = 0;
    m_reports.OnDisplayKezEngineIncreaseSuccessful(AsWParam(&m_thread), 0);
    ExpectOneFailedAssertion();
    EXPECT_EQ(m_host.delta, 0);

    bool deleted = false;
    m_reports.OnDisplayKezEngineDecreaseSuccessful(AsWParam(new CTestImportThread(&deleted)), 0);
    ExpectOneFailedAssertion();
    // Ownership passes with the report, so the object is deleted even though the assertion failed.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(m_host.delta, 0);
    // The delta is 0 here too, but no change was completed, so the combo is not touched.
    EXPECT_TRUE(m_host.comboEnables.empty());

    // Drops the rows of the two calls above, so the check at the end sees only what the calls
    // without a thread leave behind.
    m_host.rows.clear();
    using Handler = LRESULT (CImportEngineReports::*)(WPARAM, LPARAM);
    // The startup error handler is missing from this list because its WPARAM is an error code and
    // not a thread.
    for (const Handler handler : {&CImportEngineReports::OnDisplayKezEngineStartUnsuccessful,
                                  &CImportEngineReports::OnDisplayKezEngineIncreaseSuccessful,
                                  &CImportEngineReports::OnDisplayKezEngineIncreaseUnsuccessful,
                                  &CImportEngineReports::OnDisplayKezEngineDecreaseForced,
                                  &CImportEngineReports::OnDisplayKezEngineDecreaseSuccessful}) {
        // A null thread gives one failed assertion, the result 0 and no row.
        EXPECT_EQ((m_reports.*handler)(0, 0), 0);
        ExpectOneFailedAssertion();
    }
    EXPECT_TRUE(m_host.rows.empty());
}

TEST_F(ImportReportsTest, FailedAddedEngineThreadEndsBeforeItsObjectIsDeleted)
{
    bool deleted = false;
    bool exited = false;
    auto* thread = new CTestImportThread(&deleted, &exited);
    // Created suspended, the thread starts running only with ResumeThread. It has a real message
    // loop, unlike the never started thread objects of the other tests.
    ASSERT_NE(AfxBeginThread(thread, 0, 0, CREATE_SUSPENDED), nullptr);
    thread->ResumeThread();
    m_host.delta = 1;
    m_reports.OnDisplayKezEngineIncreaseUnsuccessful(AsWParam(thread), 2);
    EXPECT_TRUE(deleted);
    // True only if ExitInstance had run when the destructor was entered: the handler has to end
    // the loop and wait for it before deleting, or the thread would go on using a destroyed
    // object.
    EXPECT_TRUE(exited);
}

} // namespace
