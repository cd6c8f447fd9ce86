#pragma once

// "Import from archive - Analysis & Options": the modeless, resizable dialog the archive
// import worker opens before it adds its entries. It shows and edits the import's options
// and, on a thread of its own, expands the selected archive folders and projects through an
// archive content job, reads what the selected objects reference through an archive
// references job, builds the analysis tree, and looks the objects up on the target server:
// objects held there by a check-out or a lock are reported, and objects already there with
// the same checksum are taken out of the sizes to import. When its window is gone it posts
// the finished message to its parent (wParam 1: the prepared rows are to be added, 0:
// discarded) and deletes itself.
//
// The analysis writes the controls through calls run on the UI thread; the archive job
// messages are handled on the UI thread while the analysis waits for the job to end.

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/LinkCtrl.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/ArchiveImportAnalysis.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CRowFiles;
class CVJobArchive;
class CVJobMessage;
class CVJobMessageArchiveGotReferences;
class CWinThread;
struct SArchiveImportOptions;

class CVDlgPrepareArchiveImport : public CResizableDialog, private kez::preparation::IArchiveImportJobs
{
public:
    static constexpr UINT IDD = 538;
    static constexpr int IDC_GB_SUMMARY = 3739;
    static constexpr int IDC_ST_ARCHIVE_LABEL = 3745;
    static constexpr int IDC_ST_ARCHIVE = 3746;
    static constexpr int IDC_ST_DESTINATION_LABEL = 3724;
    static constexpr int IDC_ST_DESTINATION = 3726;
    static constexpr int IDC_ST_DISK_SPACE_LABEL = 3712;
    static constexpr int IDC_ST_DISK_SPACE = 3713;
    static constexpr int IDC_ST_SELECTED_LABEL = 3714;
    static constexpr int IDC_ST_SELECTED_COUNT = 3717;
    static constexpr int IDC_ST_SELECTED_SIZE = 3715;
    static constexpr int IDC_ST_SELECTED_IMPORT = 3728;
    static constexpr int IDC_ST_REFERENCED_LABEL = 3716;
    static constexpr int IDC_ST_REFERENCED_COUNT = 3730;
    static constexpr int IDC_ST_REFERENCED_SIZE = 3729;
    static constexpr int IDC_ST_REFERENCED_IMPORT = 3731;
    static constexpr int IDC_ST_ALL_LABEL = 3732;
    static constexpr int IDC_ST_ALL_COUNT = 3734;
    static constexpr int IDC_ST_ALL_SIZE = 3733;
    static constexpr int IDC_ST_ALL_IMPORT = 3735;
    static constexpr int IDC_ST_LAYOUT = 3736;
    static constexpr int IDC_GB_ANALYSIS = 3738;
    static constexpr int IDC_TC_ANALYSIS = 3710;
    static constexpr int IDC_LC_WARNINGS = 3725;
    static constexpr int IDC_ST_STEP = 3719;
    static constexpr int IDC_ST_STEP_COUNT = 3718;
    static constexpr int IDC_PC_STEP = 3722;
    static constexpr int IDC_ST_DETAIL = 3721;
    static constexpr int IDC_ST_DETAIL_COUNT = 3720;
    static constexpr int IDC_PC_DETAIL = 3723;
    static constexpr int IDC_LK_SHOW_OPTIONS = 3754;
    static constexpr int IDC_GB_OPTIONS = 3737;
    static constexpr int IDC_ST_IMPORT_MODE = 3740;
    static constexpr int IDC_CB_IMPORT_MODE = 3741;
    static constexpr int IDC_ST_OVERWRITE_MODE = 3743;
    static constexpr int IDC_CB_OVERWRITE_MODE = 3742;
    static constexpr int IDC_CB_FORCE_LINK_NAMES = 3744;
    static constexpr int IDC_CB_KEEP_OWNER = 3727;
    static constexpr int IDC_CB_KEEP_NAMES = 3751;
    static constexpr int IDC_CB_OVERWRITE_BY_NAME = 3747;
    static constexpr int IDC_CB_TRY_CONTINUE = 3748;
    static constexpr int IDC_CB_KEEP_CREATE_DATE = 3752;
    static constexpr int IDC_CB_KEEP_MODIFY_DATE = 3756;
    static constexpr int IDC_CB_KEEP_ACCESS_RIGHTS = 3753;
    static constexpr int IDC_CB_IMPORT_ADD_ONS = 3749;
    static constexpr int IDC_CB_IMPORT_KEYWORDS = 3750;
    static constexpr UINT ID_SELECT_IN_ARCHIVES = 32816;
    static constexpr UINT ID_PROPERTIES = 32815;
    static constexpr std::int32_t kColWarning = 1;
    static constexpr DWORD kThreadWaitMs = 5000;
    // The archive jobs: content below folders, references.
    static constexpr std::uint32_t kJobContent = 9;
    static constexpr std::uint32_t kJobReferences = 11;
    static constexpr std::uint32_t kContentColumns = 263;
    static constexpr std::uint16_t kContentTypes = 4;
    static constexpr std::uint32_t kReferenceColumns = 7;
    static constexpr std::uint16_t kReferenceTypes = 4;

    // The worker keeps the pointed-to values alive until it gets the finished message.
    // targetFolder null or a null UUID: no target folder.
    CVDlgPrepareArchiveImport(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                              const std::uint16_t* targetServerId, const SFilePathParts* archive,
                              SArchiveImportOptions* options, const CUUID* targetFolder, bool optionsEditable);
    ~CVDlgPrepareArchiveImport() override;

    bool IsCreated() const { return m_bCreated; }
    static UINT GetMessageIdAnalyzeFinished();
    static UINT AnalyzeThreadProc(LPVOID parameter);

    // False when no thread exists; true at once when a stop was requested already; else
    // withdraws the dialog's archive jobs, sets the stop flag and wakes a waiting thread.
    bool RequestStop();
    bool IsStopRequested() const { return m_bStop.load(); }
    kez::preparation::CArchiveImportAnalysis* GetAnalysis() const { return m_pAnalysis.get(); }
    bool IsAnalysisRunning() const { return m_pThread != nullptr; }
    bool IsAccepted() const { return m_bAccepted; }
    // The main bar runs as a busy bar.
    bool IsMarqueeOn() const { return m_bMarquee.load(); }

    // The analysis; runs on the thread.
    void DoAnalyze();

    // ---- Handlers ----
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    LRESULT OnAnalyzeFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    void OnDblclkWarnings(NMHDR* header, LRESULT* result);
    void OnDblclkTree(NMHDR* header, LRESULT* result);
    void OnRclickTree(NMHDR* header, LRESULT* result);
    void OnClickShowOptions(NMHDR* header, LRESULT* result);
    void OnSelectInArchives();
    void OnProperties();

    // ---- Controls, for tests ----
    CStatic& GetStatic(int id);
    CButton& GetOkButton() { return m_pbOk; }
    CComboBox& GetImportMode() { return m_cbImportMode; }
    CComboBox& GetOverwriteMode() { return m_cbOverwriteMode; }
    CCheckButton& GetCheck(int id);
    CVTreeCtrlEx& GetTree() { return m_tcAnalysis; }
    CVListCtrl& GetWarnings() { return m_lcWarnings; }
    CProgressCtrl& GetStepProgress() { return m_pcStep; }
    CLinkCtrl& GetShowOptionsLink() { return m_lkShowOptions; }

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    class CDisplay;

    void CreateControls();
    void SetAnchors();
    void FillSummaryOfTarget();
    void PrepareWarningList();
    void FillOptions();
    void OnSelchangeImportMode();
    void OnSelchangeOverwriteMode();
    static bool SArchiveImportOptions::*OptionOfCheck(int id);
    void OnClickedCheck(int id);
    bool IsTargetServerConnected() const;
    bool HasTargetFolder() const;
    const NVServerCopyEtcAnalysis::CTreeEntrySource* EntryOf(HTREEITEM item) const;

    // ---- The archive jobs, for the analysis ----
    bool RunContentJob(const std::vector<CUUID>& folders) override;
    bool RunReferencesJob(const std::vector<CUUID>& objects) override;
    std::vector<CRowFiles*> TakeContentRows() override;
    std::unique_ptr<CVJobMessageArchiveGotReferences> TakeReferences() override;
    bool IsArchiveLoaded() const override { return m_bArchiveLoaded.load(); }
    void SetArchiveLoaded(bool loaded) override { m_bArchiveLoaded = loaded; }
    bool IsDestroying() const override { return m_bDestroying.load(); }
    std::wstring NextStep(const std::wstring& rest) override;
    void SetMarquee(bool on) override;
    // Queues the job from the UI thread and waits for its end; false when it was not queued.
    bool RunJob(const CVJobArchive& job);

    // ---- Archive job messages, on the UI thread ----
    void HandleJobMessage(CVJobMessage* raw);
    void ShowLoadingProgress(std::uint32_t flags, const std::string& name);

    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    std::vector<CRowFiles*>* m_pPrepared;
    const std::uint16_t* m_pTargetServerId;
    const SFilePathParts* m_pArchive;
    SArchiveImportOptions* m_pOptions;
    CUUID m_targetFolder;
    bool m_bOptionsEditable;
    bool m_bCreated = false;

    CWinThread* m_pThread = nullptr;
    HANDLE m_hJobFinished = nullptr;
    std::atomic<bool> m_bStop{false};
    bool m_bAccepted = false;
    std::atomic<bool> m_bDestroying{false};
    std::atomic<bool> m_bArchiveLoaded{false};
    std::atomic<bool> m_bMarquee{false};
    std::atomic<unsigned> m_uiStep{0};
    std::unique_ptr<CDisplay> m_pDisplay;
    std::unique_ptr<kez::preparation::CArchiveImportAnalysis> m_pAnalysis;
    // What the job messages brought, for the analysis once the job has ended.
    std::mutex m_jobLock;
    std::vector<CRowFiles*> m_contentRows;
    std::unique_ptr<CVJobMessageArchiveGotReferences> m_pReferences;
    // Content rows seen (every tenth shows its name) and the loading text shown last.
    std::uint64_t m_uiContentRowsSeen = 0;
    std::wstring m_lastLoadingText;
    unsigned m_loadingDots = 0;

    kez::preferences::CGroupBox m_grpSummary;
    CStatic m_stArchiveLabel;
    CStatic m_stArchive;
    CStatic m_stDestinationLabel;
    CStatic m_stDestination;
    CStatic m_stDiskSpaceLabel;
    CStatic m_stDiskSpace;
    CStatic m_stSelectedLabel;
    CStatic m_stSelectedCount;
    CStatic m_stSelectedSize;
    CStatic m_stSelectedImport;
    CStatic m_stReferencedLabel;
    CStatic m_stReferencedCount;
    CStatic m_stReferencedSize;
    CStatic m_stReferencedImport;
    CStatic m_stAllLabel;
    CStatic m_stAllCount;
    CStatic m_stAllSize;
    CStatic m_stAllImport;
    CStatic m_stLayout;
    kez::preferences::CGroupBox m_grpAnalysis;
    CVTreeCtrlEx m_tcAnalysis;
    CVListCtrl m_lcWarnings{true};
    CStatic m_stStep;
    CStatic m_stStepCount;
    CProgressCtrl m_pcStep;
    CStatic m_stDetail;
    CStatic m_stDetailCount;
    CProgressCtrl m_pcDetail;
    CLinkCtrl m_lkShowOptions;
    kez::preferences::CGroupBox m_grpOptions;
    CStatic m_stImportMode;
    CComboBox m_cbImportMode;
    CStatic m_stOverwriteMode;
    CComboBox m_cbOverwriteMode;
    CCheckButton m_chkForceLinkNames;
    CCheckButton m_chkKeepOwner;
    CCheckButton m_chkKeepNames;
    CCheckButton m_chkOverwriteByName;
    CCheckButton m_chkTryContinue;
    CCheckButton m_chkKeepCreateDate;
    CCheckButton m_chkKeepModifyDate;
    CCheckButton m_chkKeepAccessRights;
    CCheckButton m_chkImportAddOns;
    CCheckButton m_chkImportKeywords;
    CButton m_pbOk;
    CButton m_pbCancel;
};
