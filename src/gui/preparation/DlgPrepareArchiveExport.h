#pragma once

// "Export to archive - Analysis": the modeless, resizable dialog the export worker opens
// before it adds its entries. On a thread of its own it expands the selected folders and
// projects, removes duplicates, walks what the objects reference on the source server and
// compares the result with the content of the target archive, which an archive job lists
// meanwhile. The user may skip the analysis, cancel, or continue after it. When its window is
// gone it posts the finished message to its parent (wParam 1: the prepared rows are to be
// added, 0: discarded) and deletes itself.
//
// The analysis thread writes the controls through calls run on the UI thread, which waits
// for the thread only in waits that serve those calls.

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/ArchiveExportAnalysis.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRowFiles;
class CVJobMessage;
class CWinThread;

class CVDlgPrepareArchiveExport : public CResizableDialog, public kez::preparation::IArchiveExportContent
{
public:
    static constexpr UINT IDD = 512;
    static constexpr int IDC_GB_SUMMARY = 3699;
    static constexpr int IDC_ST_ARCHIVE_LABEL = 3670;
    static constexpr int IDC_ST_ARCHIVE = 3671;
    static constexpr int IDC_ST_FREE_SPACE_LABEL = 3672;
    static constexpr int IDC_ST_FREE_SPACE = 3673;
    static constexpr int IDC_ST_SOURCE_LABEL = 3674;
    static constexpr int IDC_ST_SOURCE = 3675;
    static constexpr int IDC_ST_SELECTED_LABEL = 3676;
    static constexpr int IDC_ST_SELECTED_COUNT = 3680;
    static constexpr int IDC_ST_SELECTED_SIZE = 3677;
    static constexpr int IDC_ST_SELECTED_WRITE = 3689;
    static constexpr int IDC_ST_REFERENCED_LABEL = 3678;
    static constexpr int IDC_ST_REFERENCED_COUNT = 3691;
    static constexpr int IDC_ST_REFERENCED_SIZE = 3690;
    static constexpr int IDC_ST_REFERENCED_WRITE = 3692;
    static constexpr int IDC_ST_ALL_LABEL = 3693;
    static constexpr int IDC_ST_ALL_COUNT = 3695;
    static constexpr int IDC_ST_ALL_SIZE = 3694;
    static constexpr int IDC_ST_ALL_WRITE = 3696;
    static constexpr int IDC_GB_ANALYSIS = 3698;
    static constexpr int IDC_TC_ANALYSIS = 3687;
    static constexpr int IDC_LC_WARNINGS = 3688;
    static constexpr int IDC_ST_STEP = 3682;
    static constexpr int IDC_ST_STEP_COUNT = 3681;
    static constexpr int IDC_PC_STEP = 3685;
    static constexpr int IDC_ST_DETAIL = 3684;
    static constexpr int IDC_ST_DETAIL_COUNT = 3683;
    static constexpr int IDC_PC_DETAIL = 3686;
    static constexpr int IDC_CB_ALL_LINK_NAMES = 3105;
    static constexpr int IDC_ST_LAYOUT = 3697;
    static constexpr UINT ID_OPEN_IN_EXPLORER = 32816;
    static constexpr UINT ID_PROPERTIES = 32815;
    static constexpr std::int32_t kColWarning = 1;
    // The waits for the analysis thread.
    static constexpr DWORD kThreadWaitMs = 5000;

    // The worker keeps the pointed-to values alive until it gets the finished message.
    CVDlgPrepareArchiveExport(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                              const std::uint16_t* sourceServerId, const SFilePathParts* archivePath,
                              bool* allLinkNames, std::map<CUUID, bool>* entryPoints);
    ~CVDlgPrepareArchiveExport() override;

    bool IsCreated() const { return m_bCreated; }
    static UINT GetMessageIdAnalyzeFinished();
    static UINT AnalyzeThreadProc(LPVOID parameter);

    // False without an analysis thread; else the analysis stops and a wait for the archive
    // ends.
    bool RequestStop();
    bool IsStopRequested() const { return m_bStopRequested.load(); }
    bool IsAccepted() const { return m_bAccepted; }
    bool IsAnalysisRunning() const { return m_pThread != nullptr; }
    // Every prepared row knows the folder it is listed in.
    bool AllItemsHaveFolder() const;

    // The analysis; runs on the analysis thread.
    void DoAnalyze();
    kez::preparation::CArchiveExportAnalysis* GetAnalysis() const { return m_pAnalysis.get(); }
    const std::map<CUUID, CCRC64>& GetArchiveContentMap() const { return m_mapArchiveContent; }

    // ---- Handlers ----
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    LRESULT OnAnalyzeFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    void OnDblclkWarnings(NMHDR* header, LRESULT* result);
    void OnDblclkTree(NMHDR* header, LRESULT* result);
    void OnRclickTree(NMHDR* header, LRESULT* result);
    void OnOpenInExplorer();
    void OnProperties();

    // ---- Controls, for tests ----
    CStatic& GetStatic(int id);
    CButton& GetOkButton() { return m_pbOk; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CCheckButton& GetAllLinkNames() { return m_chkAllLinkNames; }
    CVTreeCtrlEx& GetTree() { return m_tcAnalysis; }
    CVListCtrl& GetWarnings() { return m_lcWarnings; }
    CProgressCtrl& GetStepProgress() { return m_pcStep; }
    CProgressCtrl& GetDetailProgress() { return m_pcDetail; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    class CDisplay;
    class CSessionHolder;
    struct SThreadLife;

    // IArchiveExportContent, on the analysis thread.
    void QueueContentJob() override;
    void WaitForContent() override;
    bool IsDestroying() const override { return m_bDestroying.load(); }
    bool IsArchiveLoaded() const override { return m_bArchiveLoaded.load(); }
    const std::map<CUUID, CCRC64>& GetArchiveContent() const override { return m_mapArchiveContent; }

    void CreateControls();
    void SetAnchors();
    void ShowFreeSpace();
    void ShowSource();
    bool IsStep4Seen();
    void ShowContentProgress();
    void ShowLoadingProgress(const std::wstring& text);
    // Waits for the thread's end; deletes its object when it ended.
    bool WaitForThread(DWORD milliseconds);
    const NVServerCopyEtcAnalysis::CTreeEntrySource* EntryOf(HTREEITEM item) const;
    bool IsSourceServerConnected() const;
    void ShowServerGone();

    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    std::vector<CRowFiles*>* m_pPrepared;
    const std::uint16_t* m_pSourceServerId;
    SFilePathParts m_archivePath;
    bool* m_pAllLinkNames;
    std::map<CUUID, bool>* m_pEntryPoints;
    bool m_bCreated = false;
    bool m_bCreating = false;

    CWinThread* m_pThread = nullptr;
    std::shared_ptr<SThreadLife> m_pLife;
    HANDLE m_hStep4Event = nullptr;
    HANDLE m_hContentFinishedEvent = nullptr;
    std::atomic<bool> m_bStopRequested{false};
    bool m_bAccepted = false;
    std::atomic<bool> m_bDestroying{false};
    bool m_bStep4Seen = false;
    std::atomic<bool> m_bArchiveLoaded{false};
    std::uint32_t m_uiExpectedEntries = 0;
    std::uint64_t m_ui64ReceivedEntries = 0;
    std::map<CUUID, CCRC64> m_mapArchiveContent;
    std::wstring m_strLastLoadingText;
    unsigned m_uiLoadingDots = 0;
    int m_nAllLinkNames = 0;

    std::unique_ptr<CDisplay> m_pDisplay;
    std::unique_ptr<CSessionHolder> m_pHolder;
    std::unique_ptr<kez::preparation::CArchiveExportAnalysis> m_pAnalysis;

    kez::preferences::CGroupBox m_grpSummary;
    CStatic m_stArchiveLabel;
    CStatic m_stArchive;
    CStatic m_stFreeSpaceLabel;
    CStatic m_stFreeSpace;
    CStatic m_stSourceLabel;
    CStatic m_stSource;
    CStatic m_stSelectedLabel;
    CStatic m_stSelectedCount;
    CStatic m_stSelectedSize;
    CStatic m_stSelectedWrite;
    CStatic m_stReferencedLabel;
    CStatic m_stReferencedCount;
    CStatic m_stReferencedSize;
    CStatic m_stReferencedWrite;
    CStatic m_stAllLabel;
    CStatic m_stAllCount;
    CStatic m_stAllSize;
    CStatic m_stAllWrite;
    kez::preferences::CGroupBox m_grpAnalysis;
    CVTreeCtrlEx m_tcAnalysis;
    CVListCtrl m_lcWarnings{true};
    CStatic m_stStep;
    CStatic m_stStepCount;
    CProgressBar m_pcStep;
    CStatic m_stDetail;
    CStatic m_stDetailCount;
    CProgressBar m_pcDetail;
    CCheckButton m_chkAllLinkNames;
    CStatic m_stLayout;
    CButton m_pbOk;
    CButton m_pbCancel;
};
