/*
 * Drives the import dialog by clicks, WM_COMMAND messages and direct member writes, then reads
 * captions, enabled states, counters and message boxes back. A case usually calls Open(), changes
 * something and checks what the dialog made of it; cases that loop over settings end each pass
 * with FreeDlg(), so the next Open() builds a fresh dialog. No case starts a real import: a run is
 * simulated by pointing the dialog's m_pLoadBalancer at a CLoadBalanceImportThread object whose
 * members the case sets and reads. The server type reader, the expert warning option and that
 * pointer can outlast a case's own code, so TearDown puts them back.
 */
#include "DlgImportFixture.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/singles/WindowMarker.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/WindowsManager.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/startup/ImportPreCheck.h"

#include <QCheckBox>
#include <QWidget>

#include <memory>

namespace kez::import::test {
namespace {

namespace ids = kez::import::ids;

// Adds to the shared fixture what these cases need for a simulated run. The fixture owns the
// balancer while the dialog holds a plain pointer to it, so the pointer must be cleared before the
// object goes.
class DlgImportCoreTest : public DlgImportTest
{
protected:
    // The order matters: first the test overrides go, then the dialog's pointer, then the
    // balancer, and the base teardown comes last. Whatever the base still does with an open dialog
    // then meets no pointer to a destroyed balancer.
    void TearDown() override
    {
        // Null removes the override. A reader left behind by ReplicationServerIsRefused would make
        // later cases see a replication server.
        CDlgImport::SetServerTypeReaderForTests(nullptr);
        // Three cases leave this option off. With it off, a later case that expects the question
        // would get no message box.
        SetWarnAboutExpertSettings(true);
        // Null here is normal: several cases have already closed their dialog with FreeDlg().
        if (CDlgImport* dialog = CDlgImport::GetOpenDialog())
            dialog->m_pLoadBalancer = nullptr;
        // Comes after the pointer has been cleared, since the dialog does not share ownership.
        balancer.reset();
        DlgImportTest::TearDown();
    }

    // Writes to the options object obtained through GetInstance(), not to the dialog, so it may be
    // called before or after Open(). If the options or their import part are missing, nothing is
    // set and the old value stays in force.
    static void SetWarnAboutExpertSettings(bool warn)
    {
        if (CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance())
            if (COptionsImportGeneral* general = options->GetOptionsImportGeneral())
                general->SetOptionValue<bool>(COptionsImportGeneral::idDoWarnMeAboutExpertSettings, warn);
    }

    // A click as the user makes it: the box toggles, then the dialog hears of it.
    static void Click(CCheckButton& box)
    {
        // In a helper, ASSERT_NE leaves the helper and not the calling case, which carries on with
        // its next check.
        ASSERT_NE(box.CheckBox(), nullptr);
        // Qt ignores click() on a disabled box, so a case must first bring the dialog into a state
        // where the box is enabled.
        box.CheckBox()->click();
        // Delivers events the click has queued, so that the caller's checks see the state after
        // them.
        QCoreApplication::processEvents();
    }
    // The message goes straight to the dialog and not through the button, so the command arrives
    // even while the button is disabled. ApplyRefusesFourAndTakesFiveDuringARun depends on that.
    static void Press(CDlgImport& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // A load balancer as an object only, as while a run is in progress.
    CLoadBalanceImportThread& StartRun(CDlgImport& dialog)
    {
        // The object is created but not started; the dialog sees a run simply because its pointer
        // is no longer null.
        balancer = std::make_unique<CLoadBalanceImportThread>();
        // 200 and 600 are also the texts the two edits show after opening, so at the start of the
        // simulated run the edits and the running values agree.
        balancer->m_uiRestartCount = 200;
        balancer->m_uiTimeoutSeconds = 600;
        dialog.m_pLoadBalancer = balancer.get();
        return *balancer;
    }

    // Owner of the simulated run. It lives until TearDown, so a case may use the reference from
    // StartRun() to its end.
    std::unique_ptr<CLoadBalanceImportThread> balancer;
};

// Pins the state after opening without a source. Other cases build on it, for example on the
// disabled expert box and on the values 200 and 600.
TEST_F(DlgImportCoreTest, FirstDisplayShowsTheResetDialog)
{
    CDlgImport& dialog = Open();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(Text(dialog), L"Import into '" + dialog.GetTargetServerDisplayName() + L"'");
    ASSERT_NE(dialog.GetTargetServer(), nullptr);
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceNone);

    // The running-import marker: hidden, disabled, and found by the main frame's pre-check.
    CWnd* marker = dialog.GetDlgItem(ids::IDC_MARKER);
    // ASSERT rather than EXPECT, because the next lines dereference the pointer.
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(Text(*marker), L"KezDbManager-Import-Test");
    EXPECT_FALSE(marker->IsWindowVisible());
    EXPECT_FALSE(Enabled(*marker));
    // The same object is asked again after FreeDlg() at the end, so the answer has to come from a
    // new search each time and not from a remembered result.
    CImportPreCheckServices services;
    EXPECT_TRUE(services.IsImportWindowPresent());

    // The placeholders are overwritten by the reset.
    const std::wstring zeroPercent = KezUtilities::FormatNumber(0.0, 2) + L"%";
    // The percent text is built with FormatNumber, so the expectation does not fix a decimal sign
    // of its own.
    const std::pair<int, std::wstring> texts[] = {
        {ids::IDC_ST_CORRUPT_COUNT, L"Count: 0"},
        {ids::IDC_ST_IMPORTED_COUNT, L"Count: 0"},
        {ids::IDC_ST_STARTED, L"Started: N/A"},
        {ids::IDC_ST_TIME_LEFT, L"Time left: N/A"},
        {ids::IDC_ST_AVERAGE_SIZE, L"\u00D8 size: N/A"},
        {ids::kAnalyzeRows[0].actual, L"0"},
        {ids::kAnalyzeRows[ids::kAnalyzeTotalRow].percent, zeroPercent},
        {ids::kImportRows[ids::kImportTotalRow].total, L"0"},
    };
    // The control id is added to the failure text, since the loop would otherwise not tell which
    // row differs.
    for (const auto& [id, text] : texts)
        EXPECT_EQ(dialog.GetItemText(id), text) << id;
    EXPECT_EQ(Text(dialog.m_edRestart), L"200");
    EXPECT_EQ(Text(dialog.m_edTimeout), L"600");
    EXPECT_EQ(dialog.m_chkExpert.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.m_chkShowInstances.GetCheck(), BST_UNCHECKED);
    // The one check box of the three that starts ticked.
    EXPECT_EQ(dialog.m_chkLogProblemsOnly.GetCheck(), BST_CHECKED);

    // Ready without a source: only Import; the File menu usable.
    EXPECT_TRUE(Enabled(dialog.m_pbImport));
    // The expert box is among them: it needs a source or an explicit ActivateAllChilds() before it
    // can be clicked.
    for (const CWnd* control :
         std::initializer_list<const CWnd*>{&dialog.m_pbPause, &dialog.m_pbCancel, &dialog.m_chkExpert,
                                            &dialog.m_edRestart, &dialog.m_lcCorrupt, &dialog.m_chkLogProblemsOnly})
        EXPECT_FALSE(Enabled(*control));
    CMenu* menu = dialog.GetDialogMenu();
    ASSERT_NE(menu, nullptr);
    // The state is a set of bits; a zero MF_GRAYED bit at position 0 means that the File menu can
    // be opened.
    EXPECT_EQ(menu->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    CMenu* file = menu->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // An entry added to or removed from the File menu needs a new number here.
    EXPECT_EQ(file->GetMenuItemCount(), 10);
    std::wstring exitText;
    file->GetMenuString(ids::ID_FILE_EXIT, exitText, MF_BYCOMMAND);
    EXPECT_EQ(exitText, L"&Exit");

    ASSERT_NE(dialog.GetStatusBar(), nullptr);
    // With a count of 0 and no array, GetParts copies nothing and just returns the number of
    // parts.
    EXPECT_EQ(dialog.GetStatusBar()->GetParts(0, nullptr), 2);
    ASSERT_NE(dialog.GetWidget(), nullptr);
    // Lower bounds, not exact sizes: a larger minimum passes as well.
    EXPECT_GE(dialog.GetWidget()->minimumWidth(), 909);
    EXPECT_GE(dialog.GetWidget()->minimumHeight(), 720);
    EXPECT_EQ(dialog.GetTree().GetImageList(TVSIL_STATE)->GetImageCount(), 4);

    // Closing must also take the marker away, or the pre-check would go on reporting an import
    // window.
    CDlgImport::FreeDlg();
    EXPECT_EQ(CDlgImport::GetOpenDialog(), nullptr);
    EXPECT_FALSE(services.IsImportWindowPresent());
}

// Checks the pure calculation, without opening a dialog. InstancesComboOffersTheBound then checks
// that the dialog applies its result.
TEST_F(DlgImportCoreTest, InstanceCountFollowsTheComputerAndTheServer)
{
    constexpr std::uint64_t kMiB = 1024ull * 1024;
    struct SCase
    {
        bool main;
        bool local;
        std::uint32_t processors;
        std::uint64_t memory;
        // The number of engines that the dialog preselects.
        std::uint32_t count;
        // The highest number the combo offers. It can exceed the count, so the user may go beyond
        // the suggestion.
        std::uint32_t bound;
    };
    // With 700 MiB on a local server, 188 MiB remain beyond the reserve of 512; 188 / 256 gives 0,
    // which is raised to 1. With 1 GiB, 512 / 256 gives 2. For servers other than a main one, the
    // bound in these rows is 2 when the count is 1, and 4 otherwise. A main server stays at 2 even
    // with 16 processors and 64 GiB.
    const SCase cases[] = {
        {false, false, 8, 4 * kGiB, 4, 4},                              // min(15, 8) = 8, capped at 4
        {false, true, 8, 1 * kGiB, 2, 4},                               // (1 GiB - 512 MiB) / 256 MiB
        {false, true, 8, 512 * kMiB, 1, 2},                             // no memory beyond the reserve
        {false, true, 8, 700 * kMiB, 1, 2},                             // less than one engine beyond it
        {false, false, 2, 4 * kGiB, 2, 4},                              // the processors bound the count
        {false, false, 1, 4 * kGiB, 1, 2},  {false, false, 8, 0, 1, 2}, // memory unknown
        {true, true, 1, 4 * kGiB, 1, 2},                                // a main server
        {true, false, 16, 64 * kGiB, 2, 2},
    };
    for (const SCase& c : cases) {
        const CDlgImport::SInstanceChoice choice =
            CDlgImport::ChooseInstanceCount(c.main, c.local, c.processors, c.memory);
        EXPECT_EQ(choice.count, c.count) << c.processors << " processors, " << c.memory / kMiB << " MiB";
        EXPECT_EQ(choice.bound, c.bound) << c.processors << " processors, " << c.memory / kMiB << " MiB";
    }
}

// Follows the calculated choice into the combo, the dialog's member and the global engine limit.
TEST_F(DlgImportCoreTest, InstancesComboOffersTheBound)
{
    struct SCase
    {
        std::uint32_t processors;
        std::uint64_t memory;
        std::vector<std::wstring> entries;
        std::wstring selected;
    };
    // The console's server runs on this computer: 512 MiB stay free.
    const SCase cases[] = {
        {8, 4 * kGiB, {L"1", L"2", L"3", L"4"}, L"4"},
        {8, 1 * kGiB, {L"1", L"2", L"3", L"4"}, L"2"},
        {8, kGiB / 2, {L"1", L"2"}, L"1"},
    };
    for (const SCase& c : cases) {
        // Must come before Open(), because the combo is already filled when Open() returns.
        SetFigures(c.processors, c.memory);
        CDlgImport& dialog = Open();
        EXPECT_EQ(Entries(dialog.m_cbInstances), c.entries) << c.memory;
        std::wstring selected;
        dialog.m_cbInstances.GetLBText(dialog.m_cbInstances.GetCurSel(), selected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(std::to_wstring(dialog.m_uiInstanceCount), c.selected);
        // The global limit takes the bound and not the selection: 4 in the second row, where 2 is
        // selected.
        EXPECT_EQ(g_uiMaxImportEngines.load(), c.entries.size());
        // Without this the next pass would not start from a new dialog that has read the new
        // figures.
        CDlgImport::FreeDlg();
    }
}

// A refused server shows in the caption, the button, the menu and the combo at once. Opening stays
// silent; the message box comes when the user picks the server.
TEST_F(DlgImportCoreTest, ReplicationServerIsRefused)
{
    // The reader ignores its argument, so whatever server the dialog asks about counts as a
    // replication server. It is set before Open() so that the first evaluation already sees it.
    CDlgImport::SetServerTypeReaderForTests(
        [](const CKezDbServer&) { return static_cast<int>(CVDBConstants::eServerTypeReplication); });
    CDlgImport& dialog = Open();
    EXPECT_EQ(Text(dialog), L"Import (No valid server to import to (Replication server!)");
    EXPECT_FALSE(Enabled(dialog.m_pbImport));
    EXPECT_NE(dialog.GetDialogMenu()->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(Entries(dialog.m_cbInstances), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(boxes.Count(), 0u);

    // Choosing it in the combo warns after the caption has changed.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ids::IDC_CB_SERVER, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(dialog.m_cbServer.GetSafeHwnd()));
    // ASSERT guards Last(), which needs a box to return.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Attention: The server '" + CKezDbServerBase::GetDisplayName(connection.get()) +
                                     L"' selected to import to is a replication server!\nIt is not allowed to import "
                                     L"to a replication server.\nPlease select another server.");

    // Another type gives the server back.
    CDlgImport::SetServerTypeReaderForTests(nullptr);
    // Called by hand, because replacing the reader does not itself make the dialog look at the
    // server again.
    dialog.EvaluateTargetServer();
    EXPECT_EQ(Text(dialog), L"Import into '" + dialog.GetTargetServerDisplayName() + L"'");
    EXPECT_TRUE(Enabled(dialog.m_pbImport));
}

// Opening with a source but no connection must still show the dialog, refuse the source and give
// the reason.
TEST_F(DlgImportCoreTest, WithoutAConnectedServerNothingCanBeImported)
{
    // Logged out before Open(), so the dialog finds no connected server from the start.
    ASSERT_TRUE(connection->Logout());
    CDlgImport& dialog = Open(eImportSourceDataFolder);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(Text(dialog), L"Import (Not connected to any server!)");
    EXPECT_FALSE(Enabled(dialog.m_pbImport));
    EXPECT_NE(dialog.GetDialogMenu()->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    // The source command does not run; the reason is told.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Import not possible!\nReason: You are not connected to any server where import is allowed.");
    // Open() asked for a data folder; the refused command must not leave that kind behind, or
    // later steps would take the source as chosen.
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceNone);
}

// The first pass has the warning on, the second has it off. After a Yes the dialog remembers the
// confirmation, so switching expert mode off and on again brings no further question.
TEST_F(DlgImportCoreTest, ExpertWarningIsAskedOncePerDialog)
{
    for (const bool warn : {true, false}) {
        SetWarnAboutExpertSettings(warn);
        CDlgImport& dialog = Open();
        // Without a source the expert box is disabled and a click would do nothing.
        dialog.ActivateAllChilds();
        // Drops any box from opening, so the counts below belong to the expert question alone.
        boxes.Clear();
        if (warn) {
            // No keeps expert mode off.
            boxes.QueueAnswer(IDNO);
            Click(dialog.m_chkExpert);
            // The answer is queued before the click because the question is asked and answered
            // while the click is being handled.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"Changing the settings in this area is really for experts only!\nIt may "
                                         L"lead to undesired results.\nAre you really sure you want to do any "
                                         L"modifications in the expert settings area?");
            // The click had already ticked the box, so a No has to take the tick back.
            EXPECT_EQ(dialog.m_chkExpert.GetCheck(), BST_UNCHECKED);
            EXPECT_FALSE(dialog.m_bExpertMode);
            EXPECT_FALSE(Enabled(dialog.m_cbInstances));
            boxes.QueueAnswer(IDYES);
        }
        // With the warning on, this click uses up the queued Yes; with it off, expert mode starts
        // without a box.
        Click(dialog.m_chkExpert);
        EXPECT_TRUE(dialog.m_bExpertMode);
        for (const CWnd* control : std::initializer_list<const CWnd*>{
                 &dialog.m_cbInstances, &dialog.m_chkShowInstances, &dialog.m_chkOverwrite, &dialog.m_edRestart,
                 &dialog.m_edTimeout, dialog.GetDlgItem(ids::IDC_ST_TIMEOUT)})
            EXPECT_TRUE(Enabled(*control));
        // No run: nothing to apply to.
        EXPECT_FALSE(Enabled(dialog.m_pbApplyRestart));
        EXPECT_FALSE(Enabled(dialog.m_pbApplyTimeout));

        Click(dialog.m_chkExpert);
        EXPECT_FALSE(dialog.m_bExpertMode);
        for (const CWnd* control : std::initializer_list<const CWnd*>{&dialog.m_cbInstances, &dialog.m_chkOverwrite,
                                                                      &dialog.m_edRestart, &dialog.m_pbApplyTimeout})
            EXPECT_FALSE(Enabled(*control));
        Click(dialog.m_chkExpert);
        EXPECT_TRUE(dialog.m_bExpertMode);
        // With the warning on, the boxes are the No and the Yes; the last click adds none. With it
        // off, there are none at all.
        EXPECT_EQ(boxes.Count(), warn ? 2u : 0u) << "warn " << warn;
        CDlgImport::FreeDlg();
    }
}

// Pins how the text is read: leading blanks and zeros are accepted, reading stops at the first
// character that is not a digit, and a result below 5 is refused. So "12x" gives 12, while "abc"
// and "-9" are invalid.
TEST_F(DlgImportCoreTest, NumberEditsNeedAtLeastFive)
{
    CDlgImport& dialog = Open();
    // An expected 0 stands for invalid, which is unambiguous because valid values begin at 5.
    const std::pair<std::wstring, std::uint32_t> cases[] = {
        {L"", 0}, {L"abc", 0}, {L"4", 0}, {L"-9", 0}, {L"5", 5}, {L"12x", 12}, {L" 600", 600}, {L"0005", 5},
    };
    for (const auto& [text, expected] : cases) {
        for (CEdit* edit : {&dialog.m_edRestart, &dialog.m_edTimeout}) {
            edit->SetWindowText(text.c_str());
            // A marker outside the table: if it is still there after a refusal, the output was
            // left untouched.
            std::uint32_t value = 4711;
            // The second argument is the message flag; false asks for the verdict without a box.
            const bool valid = edit == &dialog.m_edRestart ? dialog.IsRestartCountValid(&value, false)
                                                           : dialog.IsTimeoutSecondsValid(&value, false);
            EXPECT_EQ(valid, expected != 0) << "'" << kez::utils::WideToUtf8(text) << "'";
            EXPECT_EQ(value, valid ? expected : 4711u);
        }
    }
    // Silent without the message flag.
    EXPECT_EQ(boxes.Count(), 0u);
}

// Restart count and timeout go through the same steps. Apply is enabled only while there is a run
// and the edit holds a valid value that differs from the running one.
TEST_F(DlgImportCoreTest, ApplyRefusesFourAndTakesFiveDuringARun)
{
    struct SCase
    {
        // Pointers to members let one loop serve both pairs of controls; dialog.*c.edit picks the
        // edit of the current row.
        CEdit CDlgImport::*edit;
        CButton CDlgImport::*apply;
        int applyId;
        std::atomic<std::uint32_t> CLoadBalanceImportThread::*value;
        const wchar_t* message;
    };
    const SCase cases[] = {
        {&CDlgImport::m_edRestart, &CDlgImport::m_pbApplyRestart, ids::IDC_PB_APPLY_RESTART,
         &CLoadBalanceImportThread::m_uiRestartCount, L"Please enter a valid Restart count (must be >= 5!)"},
        {&CDlgImport::m_edTimeout, &CDlgImport::m_pbApplyTimeout, ids::IDC_PB_APPLY_TIMEOUT,
         &CLoadBalanceImportThread::m_uiTimeoutSeconds, L"Please enter a valid Timeout (must be >= 5!)"},
    };
    CDlgImport& dialog = Open();
    dialog.ActivateAllChilds();
    // Otherwise the click on the expert box would open the question.
    SetWarnAboutExpertSettings(false);
    Click(dialog.m_chkExpert);

    // Typing before any run leaves Apply disabled.
    for (const SCase& c : cases) {
        (dialog.*c.edit).SetWindowText(L"42");
        EXPECT_FALSE(Enabled(dialog.*c.apply));
    }

    // Started only after the check above, since typing without a run must leave Apply disabled.
    CLoadBalanceImportThread& run = StartRun(dialog);
    for (const SCase& c : cases) {
        CEdit& edit = dialog.*c.edit;
        CButton& apply = dialog.*c.apply;
        // 200 for the restart count, 600 for the timeout, as set by StartRun().
        const std::uint32_t before = (run.*c.value).load();
        edit.SetWindowText(L"4");
        EXPECT_FALSE(Enabled(apply));
        // Pressed anyway: the message, the text selected and focused, nothing applied.
        boxes.Clear();
        // The button is disabled at this point; the message reaches the handler regardless, so the
        // handler has to check the value itself.
        Press(dialog, c.applyId);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.message);
        EXPECT_EQ(boxes.Last().caption, L"Error");
        EXPECT_NE(boxes.Last().type & MB_ICONEXCLAMATION, 0u);
        int start = -1;
        int end = -1;
        edit.GetSel(start, end);
        EXPECT_EQ(start, 0);
        // The text "4" has one character, so a full selection runs from 0 to 1.
        EXPECT_EQ(end, 1);
        EXPECT_EQ((run.*c.value).load(), before);

        // The running value again: nothing to apply.
        edit.SetWindowText(std::to_wstring(before).c_str());
        EXPECT_FALSE(Enabled(apply));
        edit.SetWindowText(L"5");
        EXPECT_TRUE(Enabled(apply));
        Press(dialog, c.applyId);
        // In the first row the running value goes from 200 to 5. The edit then equals the running
        // value, which is why Apply is disabled again.
        EXPECT_EQ((run.*c.value).load(), 5u);
        EXPECT_FALSE(Enabled(apply));
        // Still the one box from the refused 4: a successful apply says nothing.
        EXPECT_EQ(boxes.Count(), 1u);
    }
}

// The same controls act differently before and during a run: first they change just the dialog,
// then they also write to the balancer.
TEST_F(DlgImportCoreTest, SettingsReachTheRunningBalancer)
{
    CDlgImport& dialog = Open();
    dialog.ActivateAllChilds();
    SetWarnAboutExpertSettings(false);
    Click(dialog.m_chkExpert);

    // Before a run only the dialog's own members change.
    Click(dialog.m_chkShowInstances);
    // Setting the selection from code sends no notification, so the message the user's choice
    // would cause is sent by hand.
    dialog.m_cbInstances.SetCurSel(0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ids::IDC_CB_INSTANCES, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(dialog.m_cbInstances.GetSafeHwnd()));
    EXPECT_EQ(dialog.m_uiInstanceCount, 1u);
    // Without a run there is no engine count to change, so the new choice must leave no difference
    // waiting.
    EXPECT_EQ(dialog.m_iInstanceDelta, 0);
    EXPECT_TRUE(Enabled(dialog.m_cbInstances));
    Click(dialog.m_chkLogProblemsOnly);
    EXPECT_FALSE(dialog.m_bLogProblemsOnly);
    EXPECT_FALSE(dialog.IsLogProblemsOnly());

    CLoadBalanceImportThread& run = StartRun(dialog);
    // Gives the balancer one running engine as the starting point for the difference below.
    run.m_uiNumberOfImportThreads = 1;
    // The box was ticked before the run, so this click clears it and the next one ticks it again.
    // Both directions must reach the balancer.
    Click(dialog.m_chkShowInstances);
    EXPECT_FALSE(run.m_bShowInstances.load());
    Click(dialog.m_chkShowInstances);
    EXPECT_TRUE(run.m_bShowInstances.load());

    // Three engines more, and the combo waits for the balancer's answer.
    dialog.m_cbInstances.SetCurSel(3);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ids::IDC_CB_INSTANCES, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(dialog.m_cbInstances.GetSafeHwnd()));
    EXPECT_EQ(dialog.m_uiInstanceCount, 4u);
    EXPECT_EQ(dialog.GetInstanceDelta(), 3);
    EXPECT_EQ(run.m_iInDecreaseOfImportThreads.load(), 3);
    EXPECT_FALSE(Enabled(dialog.m_cbInstances));
    // Stands in for the balancer's answer. Until it comes the combo stays locked, so no second
    // change can be chosen on top of the first.
    dialog.EnableInstancesCombo(true);
    EXPECT_TRUE(Enabled(dialog.m_cbInstances));
    // Overwrite is a choice before the run only.
    dialog.UpdateOverwriteCheckBox();
    EXPECT_FALSE(Enabled(dialog.m_chkOverwrite));
}

// The box is enabled only with expert mode on, no run, and a data folder or selected archives as
// source. Each row that ends in false breaks one of these conditions.
TEST_F(DlgImportCoreTest, OverwriteFollowsExpertModeRunAndSource)
{
    struct SCase
    {
        bool expert;
        bool run;
        std::uint32_t kind;
        bool enabled;
    };
    const SCase cases[] = {
        {true, false, eImportSourceDataFolder, true},    {true, false, eImportSourceSelectedArchives, true},
        {false, false, eImportSourceDataFolder, false},  {true, true, eImportSourceDataFolder, false},
        {true, false, eImportSourceResumeFolder, false}, {true, false, eImportSourceResumeArchives, false},
    };
    CDlgImport& dialog = Open();
    // A local object in place of StartRun(), so that rows can switch the run on and off by the
    // pointer alone.
    CLoadBalanceImportThread run;
    for (const SCase& c : cases) {
        // Members are set directly, so just the rule in UpdateOverwriteCheckBox() is tested and
        // not the clicks that lead there.
        dialog.m_bExpertMode = c.expert;
        dialog.m_uiSourceKind = c.kind;
        dialog.m_pLoadBalancer = c.run ? &run : nullptr;
        dialog.UpdateOverwriteCheckBox();
        EXPECT_EQ(Enabled(dialog.m_chkOverwrite), c.enabled) << c.expert << c.run << c.kind;
    }
    // The local balancer is destroyed when the case returns, before TearDown runs, so the dialog
    // must let go of it here.
    dialog.m_pLoadBalancer = nullptr;
}

// Fills counters, lists, tree and texts with leftovers, then resets twice: first as at the start
// of a run, then as for a new source. The second reset clears more than the first.
TEST_F(DlgImportCoreTest, ResetClearsTheRunButKeepsTheSettings)
{
    CDlgImport& dialog = Open();
    // This folder has "kezimport" in its name, an images subfolder and a remembered path. The
    // folder in ATemporaryFolderNotOursStays has none of these and must survive the reset.
    const std::filesystem::path temp = kez::test::TestEnvironment::MakeTempDir("kezimport-reset");
    std::filesystem::create_directories(temp / "images");
    dialog.m_strTempFolder = temp.wstring();
    GetKezDbManagerApp()->WriteStringToRegistry(L"settings\\import\\general", L"LRU-TempPath", temp.wstring(), L"");
    dialog.m_bExpertMode = true;
    dialog.m_bExpertConfirmed = true;
    dialog.m_uiSourceKind = eImportSourceDataFolder;
    dialog.m_strTargetFolder = L"elsewhere";
    dialog.m_strResumedBackupFile = L"/tmp/Backup.bak";
    // Arbitrary values other than zero, so that a counter the reset forgets is noticed.
    dialog.m_auiToAnalyze[6] = 7;
    dialog.m_auiImportFailed[2] = 1;
    dialog.m_uiImportsSinceFlush = 99;
    dialog.m_avecFilesToAnalyze[1].push_back(FileInfo{});
    dialog.m_vecPendingMarks.push_back(12);
    dialog.GetTree().InsertItem(L"folder", TVI_ROOT);
    dialog.SetItemText(ids::IDC_ST_STARTED, L"Started: today");

    // The start of a run keeps the tree and the source and copies the server's names.
    dialog.InitializeAll(true, false);
    EXPECT_EQ(dialog.GetTree().GetCount(), 1u);
    EXPECT_EQ(dialog.m_uiSourceKind, eImportSourceDataFolder);
    EXPECT_EQ(dialog.m_strResumedBackupFile, L"/tmp/Backup.bak");
    // The server's names are copied into the dialog's members at this point, so they are available
    // apart from the connection.
    EXPECT_EQ(dialog.m_strServerName, connection->GetServerName());
    EXPECT_EQ(dialog.m_strServerHost, connection->GetHost());
    EXPECT_EQ(dialog.m_auiToAnalyze[6], 0u);
    EXPECT_EQ(dialog.m_auiImportFailed[2], 0u);
    EXPECT_EQ(dialog.m_uiImportsSinceFlush, 0u);
    EXPECT_TRUE(dialog.m_avecFilesToAnalyze[1].empty());
    EXPECT_TRUE(dialog.m_vecPendingMarks.empty());
    EXPECT_EQ(dialog.GetItemText(ids::IDC_ST_STARTED), L"Started: N/A");
    // Our temporary folder goes, with its remembered path.
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(dialog.m_strTempFolder.empty());
    std::wstring remembered;
    // The "x" differs from the expected empty text, so a result taken from it would fail the
    // check.
    GetKezDbManagerApp()->GetStringFromRegistry(remembered, L"settings\\import\\general", L"LRU-TempPath", L"x", L"");
    EXPECT_EQ(remembered, L"");

    // A new source: the tree, the source and the target folder are reset too.
    dialog.InitializeAll(false, true);
    // The same tree and source that survived the first reset must be gone now.
    EXPECT_EQ(dialog.GetTree().GetCount(), 0u);
    EXPECT_EQ(dialog.m_uiSourceKind, eImportSourceNone);
    EXPECT_EQ(dialog.m_strTargetFolder, L"Kez_2x");
    EXPECT_TRUE(dialog.m_strResumedBackupFile.empty());
    EXPECT_EQ(Text(dialog.m_pbImport), L"Import");
    // Expert mode and its confirmation live as long as the dialog.
    EXPECT_TRUE(dialog.m_bExpertMode);
    // If the confirmation were reset here, choosing a new source would bring the expert question
    // back.
    EXPECT_TRUE(dialog.m_bExpertConfirmed);
}

// Guards the user's data: the reset deletes a folder only if it recognizes it as its own, and
// otherwise keeps both the folder and the path.
TEST_F(DlgImportCoreTest, ATemporaryFolderNotOursStays)
{
    CDlgImport& dialog = Open();
    const std::filesystem::path temp = kez::test::TestEnvironment::MakeTempDir("user-data");
    dialog.m_strTempFolder = temp.wstring();
    dialog.InitializeAll(false, true);
    EXPECT_TRUE(std::filesystem::exists(temp));
    EXPECT_EQ(dialog.m_strTempFolder, temp.wstring());
    // Leaves the dialog without a temporary folder before it is torn down.
    dialog.m_strTempFolder.clear();
}

// Activating brings the expert controls back only in expert mode; deactivating disables them in
// either mode.
TEST_F(DlgImportCoreTest, EnablingFollowsExpertMode)
{
    CDlgImport& dialog = Open();
    // Overwrite can share this list because the loop sets a data folder as source; with a resumed
    // source it would stay disabled even in expert mode.
    const std::initializer_list<CWnd*> expertControls = {&dialog.m_cbInstances, &dialog.m_chkShowInstances,
                                                         &dialog.m_chkOverwrite, &dialog.m_edRestart,
                                                         &dialog.m_edTimeout};
    for (const bool expert : {false, true}) {
        dialog.m_bExpertMode = expert;
        dialog.m_uiSourceKind = eImportSourceDataFolder;
        dialog.ActivateAllChilds();
        EXPECT_TRUE(Enabled(dialog.m_pbImport));
        EXPECT_FALSE(Enabled(dialog.m_pbPause));
        EXPECT_FALSE(Enabled(dialog.m_pbCancel));
        EXPECT_TRUE(Enabled(dialog.GetTree()));
        EXPECT_TRUE(Enabled(dialog.m_chkExpert));
        EXPECT_TRUE(Enabled(dialog.m_lcImported));
        EXPECT_TRUE(Enabled(dialog.m_chkLogProblemsOnly));
        for (CWnd* control : expertControls)
            EXPECT_EQ(Enabled(*control), expert);
        // The label follows its edit, so it does not look usable beside a disabled field.
        EXPECT_EQ(Enabled(*dialog.GetDlgItem(ids::IDC_ST_RESTART)), expert);

        dialog.DeactivateAllChilds();
        for (CWnd* control : std::initializer_list<CWnd*>{&dialog.m_pbImport, &dialog.m_chkExpert, &dialog.m_lcCorrupt,
                                                          &dialog.m_lcProcessed, &dialog.m_chkLogProblemsOnly})
            EXPECT_FALSE(Enabled(*control));
        for (CWnd* control : expertControls)
            EXPECT_FALSE(Enabled(*control));
        // The tree is left as it is.
        EXPECT_TRUE(Enabled(dialog.GetTree()));
    }
    // The menu has its own pair of calls, separate from those for the child controls.
    dialog.DeactivateMenu();
    EXPECT_NE(dialog.GetDialogMenu()->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    dialog.ActivateMenu();
    EXPECT_EQ(dialog.GetDialogMenu()->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
}

// Enlarges the dialog and checks how far each control moved and grew, as a percentage of the extra
// room.
TEST_F(DlgImportCoreTest, ControlsFollowTheirAnchors)
{
    CDlgImport& dialog = Open();
    struct SCase
    {
        int id;
        int dx, dy;          // percent of the extra width and height the top left moves by
        int dWidth, dHeight; // percent the size grows by
    };
    // With 300 pixels of extra height, the row for IDC_LC_PROCESSED expects the list to move down
    // by 300 * 33 / 100 = 99 and to grow by 99 as well.
    const SCase cases[] = {
        {ids::IDC_CB_SERVER, 0, 0, 0, 0},
        {ids::IDC_TC_FILES, 0, 0, 0, 100},
        {ids::IDC_PB_APPLY_TIMEOUT, 100, 0, 0, 0},
        {ids::IDC_LC_CORRUPT, 0, 0, 100, 33},
        {ids::IDC_LC_PROCESSED, 0, 33, 100, 33},
        {ids::IDC_ST_AVERAGE_SIZE, 0, 100, 0, 0},
        {ids::IDC_PB_OPEN_LOG_PROCESSED, 100, 66, 0, 0},
        {ids::IDC_CHK_LOG_PROBLEMS_ONLY, 100, 33, 0, 0},
        {ids::kAnalyzeRows[2].label, 100, 16, 0, 0},
        {ids::kImportRows[ids::kImportTotalRow].bar, 100, 99, 0, 1},
        {ids::kImportRows[0].total, 100, 60, 0, 0},
    };
    // Measured relative to the dialog, so the window's position on the screen does not matter.
    const auto rect = [&dialog](int id) { return kez::ui::GetRectInAncestor(*dialog.GetDlgItem(id), dialog); };
    std::vector<CRect> before;
    // All rectangles must be taken before the resize; before[i] belongs to cases[i].
    for (const SCase& c : cases)
        before.push_back(rect(c.id));
    CRect client;
    dialog.GetClientRect(&client);
    constexpr int kExtraWidth = 400;
    constexpr int kExtraHeight = 300;
    dialog.SetWindowPos(nullptr, 0, 0, dialog.GetWidget()->width() + kExtraWidth,
                        dialog.GetWidget()->height() + kExtraHeight, SWP_NOMOVE | SWP_NOZORDER);
    // Lets the layout handle the new size before anything is measured again.
    QCoreApplication::processEvents();
    CRect grown;
    dialog.GetClientRect(&grown);
    // The growth is measured and not taken from the constants, since the window may not end up
    // exactly as large as requested.
    const int extraWidth = grown.Width() - client.Width();
    const int extraHeight = grown.Height() - client.Height();
    // With no growth, every expected change would be 0 and the checks would pass without proving
    // anything.
    ASSERT_GT(extraWidth, 0);
    ASSERT_GT(extraHeight, 0);
    // The percents round thirds down (33 for a third): a percent of the extra room more.
    const int slackX = 1 + extraWidth / 100;
    // For 300 extra pixels it is 4, so a list that grows by a true third, 100, still matches the
    // expected 99.
    const int slackY = 1 + extraHeight / 100;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SCase& c = cases[i];
        const CRect after = rect(c.id);
        EXPECT_NEAR(after.left - before[i].left, extraWidth * c.dx / 100, slackX) << c.id;
        EXPECT_NEAR(after.top - before[i].top, extraHeight * c.dy / 100, slackY) << c.id;
        EXPECT_NEAR(after.Width() - before[i].Width(), extraWidth * c.dWidth / 100, slackX) << c.id;
        EXPECT_NEAR(after.Height() - before[i].Height(), extraHeight * c.dHeight / 100, slackY) << c.id;
    }
}

TEST_F(DlgImportCoreTest, TheServerComboIsLockedWhileWorking)
{
    CDlgImport& dialog = Open();
    // Sends the MFC message on which controls update their enabled state, then reads the result.
    // Changing a member has no visible effect before that.
    const auto idle = [&dialog] {
        dialog.SendMessage(WM_IDLEUPDATECMDUI, 0, 0);
        return Enabled(dialog.m_cbServer);
    };
    // The combo's own rule: its single server chosen leaves nothing to choose.
    EXPECT_FALSE(idle());
    // With the selection cleared, the single server can be chosen again. The combo is thereby
    // enabled, and the checks below can show that the flags lock it.
    dialog.m_cbServer.SetCurSel(-1);
    EXPECT_TRUE(idle());
    // Each flag is set alone, so importing and analyzing must each lock the combo without the
    // other.
    dialog.m_bImporting = true;
    EXPECT_FALSE(idle());
    dialog.m_bImporting = false;
    dialog.m_bAnalyzing = true;
    EXPECT_FALSE(idle());
    dialog.m_bAnalyzing = false;
    EXPECT_TRUE(idle());
}

// The wording depends on whether work was in progress: an idle dialog reports the loss, a working
// one also reports the canceled import.
TEST_F(DlgImportCoreTest, LosingTheServerIsTold)
{
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    for (const bool running : {false, true}) {
        CDlgImport& dialog = Open();
        // Analyzing counts as running by itself; the importing flag stays untouched.
        dialog.m_bAnalyzing = running;
        boxes.Clear();
        EXPECT_TRUE(dialog.DetachServer(serverId, false));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text,
                  running ? L"Attention: The server '" + name +
                                L"' where import was importing to is not available anymore!\nImport has automatically "
                                L"been canceled!"
                          : L"Attention: The server '" + name + L"' selected to import to is not available anymore!");
        EXPECT_EQ(dialog.m_cbServer.GetCount(), 0);
        // Cleared so that the dialog does not close as if an analysis were still going on.
        dialog.m_bAnalyzing = false;
        CDlgImport::FreeDlg();
    }
    // A hidden dialog (while it closes) stays silent.
    CDlgImport& dialog = Open();
    // Visibility is what separates this call from the ones above; the server is still detached,
    // but no box appears.
    dialog.ShowWindow(SW_HIDE);
    boxes.Clear();
    EXPECT_TRUE(dialog.DetachServer(serverId, false));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DlgImportCoreTest, EditPreferencesOpensTheImportPage)
{
    CDlgImport& dialog = Open();
    Press(dialog, static_cast<int>(ids::ID_FILE_EDIT_PREFERENCES));
    const unsigned sheetId = IDW_MANAGED_PREFERENCES;
    // The cast gives null both when no window is registered under the id and when it is of another
    // class, so the assertion covers both.
    auto* sheet = dynamic_cast<CPropSheetOptions*>(CVWindowsManager::GetManagedWnd(&sheetId));
    ASSERT_NE(sheet, nullptr);
    // Compared by address, because having a page open is not enough: it must be the import page.
    EXPECT_EQ(static_cast<void*>(sheet->GetActivePage()),
              static_cast<void*>(sheet->GetOptionsPage(CPropSheetOptions::ePageImportGeneral)));
    // The preferences sheet is a window of its own, so the case closes it itself.
    sheet->DestroyWindow();
}

// The dialog answers these questions from its balancer, and with false when there is none.
TEST_F(DlgImportCoreTest, ReportHostAnswersForTheRun)
{
    CDlgImport& dialog = Open();
    // No run: nothing to stop or wait for.
    EXPECT_FALSE(dialog.HasLoadBalancer());
    EXPECT_FALSE(dialog.IsStopRequested());
    EXPECT_FALSE(dialog.IsWaitForEnginesOnStop());
    CLoadBalanceImportThread& run = StartRun(dialog);
    // StartRun() does not set this flag, so true is the balancer's own initial value: a stop
    // normally waits for the engines.
    EXPECT_TRUE(dialog.IsWaitForEnginesOnStop());
    run.m_bStopRequested = true;
    EXPECT_TRUE(dialog.IsStopRequested());
    // The application's abort hook: the balancer no longer waits for its engines.
    CDlgImport::StopLoadBalancer(nullptr);
    // The preceding call with null must pass harmlessly, as the hook may run without a dialog.
    // This one reaches the balancer through the dialog and clears its wait flag.
    CDlgImport::StopLoadBalancer(&dialog);
    EXPECT_FALSE(run.m_bWaitForEnginesOnStop.load());
    EXPECT_FALSE(dialog.IsWaitForEnginesOnStop());
}

} // namespace
} // namespace kez::import::test
