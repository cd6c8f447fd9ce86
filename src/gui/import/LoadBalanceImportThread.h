#pragma once

// One run of the 2.x import: a worker thread with its own message queue that owns the
// engine threads (one analysis engine on the base port, N import engines above it), the
// queue of files to analyse and the import queue by levels, hands out the files, turns
// the start and end of every file into a round trip with the dialog window, writes the
// resume list FilesToImport.bak, and changes the number of engines on request.

#include "base/abstractdata/FileManager.h"
#include "base/import2x/ImportRecords.h"
#include "base/platform/win/SyncObjects.h"
#include "gui/platform/ui/WinThread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CImportThread;
class CWnd;

// The process-wide largest number of import engines; written by the dialog.
extern std::atomic<unsigned> g_uiMaxImportEngines;
inline constexpr unsigned g_uiMinImportEngines = 1;

// The registered messages between the load balancer and the dialog window (one id per text).
struct SLoadBalancerMessages
{
    // To the balancer's thread.
    UINT uiStartAnalyzeAndImport;              // "KezImportStartAnalyzeAndImport"
    UINT uiDisplayStartOfAnalyzeOfOneFileDone; // "KezImportDisplayStartOfAnalyzeOfOneFileDone"
    UINT uiDisplayEndOfAnalyzeOfOneFileDone;   // "KezImportDisplayEndOfAnalyzeOfOneFileDone"
    UINT uiDisplayStartOfImportOfOneFileDone;  // "KezImportDisplayStartOfImportOfOneFileDone"
    UINT uiDisplayEndOfImportOfOneFileDone;    // "KezImportDisplayEndOfImportOfOneFileDone"
    // To the dialog window.
    UINT uiDisplayStartOfAnalyzeOfOneFile;       // "KezImportDisplayStartOfAnalyzeOfOneFile"
    UINT uiDisplayEndOfAnalyzeOfOneFile;         // "KezImportDisplayEndOfAnalyzeOfOneFile"
    UINT uiDisplayStartOfImportOfOneFile;        // "KezImportDisplayStartOfImportOfOneFile"
    UINT uiDisplayEndOfImportOfOneFile;          // "KezImportDisplayEndOfImportOfOneFile"
    UINT uiAnalyzeDone;                          // "KezImportAnalyzeDone"
    UINT uiImportDone;                           // "KezImportImportDone"
    UINT uiExitDone;                             // "KezImportExitDone"
    UINT uiDisplayKezEngineStartupError;         // "KezImportDisplayKezEngineStartupError"
    UINT uiDisplayKezEngineStartUnsuccessful;    // "KezImportDisplayKezEngineStartUnsuccessful"
    UINT uiDisplayKezEngineIncreaseSuccessful;   // "KezImportDisplayKezEngineIncreaseSuccessful"
    UINT uiDisplayKezEngineIncreaseUnsuccessful; // "KezImportDisplayKezEngineIncreaseUnsuccessful"
    UINT uiDisplayKezEngineDecreaseForced;       // "KezImportDisplayKezEngineDecreaseForced"
    UINT uiDisplayKezEngineDecreaseSuccessful;   // "KezImportDisplayKezEngineDecreaseSuccessful"
};
const SLoadBalancerMessages& GetLoadBalancerMessages();

// The stop reason of a finished import.
inline constexpr std::uint64_t g_nImportStopFinished = 16;
// m_uiCurrentLevel: no level in work; the last level has been emptied.
inline constexpr std::uint32_t g_uiImportNoLevel = 4711;
inline constexpr std::uint32_t g_uiImportLastLevelEmptied = 4712;

class CLoadBalanceImportThread : public CWinThread
{
public:
    struct SQueuedFile
    {
        const CFileManagerFile* pFile = nullptr;
        EImportFileType eType = eImportFileTypeUnknown;
        std::uint32_t uiSize = 0;
    };
    // Ascending size; equal sizes keep the order they were added in.
    struct SQueuedFileBySize
    {
        bool operator()(const SQueuedFile& a, const SQueuedFile& b) const { return a.uiSize < b.uiSize; }
    };
    using LevelSet = std::multiset<SQueuedFile, SQueuedFileBySize>;

    CLoadBalanceImportThread();
    ~CLoadBalanceImportThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Queue side.
    bool AddToListOfFilesToAnalyze(const std::list<FileInfo>& files, const EImportFileType& type,
                                   std::list<FileInfo>* refused);
    bool AddToListOfFilesToAnalyze(const FileInfo& file, const EImportFileType& type);
    bool AddToListOfFilesToImport(const SFileToImport& file, bool bAlreadyImported);
    bool IsImportPossible(bool& bWaitForAllThreads);
    CImportThread* GetFreeImporterThread(bool bWaitForAllThreads, LevelSet::iterator* position);
    void StartImportOfOneFile(CImportThread* thread, LevelSet::iterator position);

    // Engine count and the debug log.
    void SetInDecreaseOfImportThreads(const std::int32_t& change);
    void DoDebug(const std::wstring& text, const char* file, int line);

    // The stop requested by the abort hook: the running balancers no longer wait for busy
    // engines. Safe from any thread.
    static void StopWaitingForEnginesOfAll();

    // Run settings, written by the dialog before the start message.
    CWnd* m_pDlgImport = nullptr;
    // Read by the dialog's thread too (SetInDecreaseOfImportThreads).
    std::atomic<std::uint32_t> m_uiNumberOfImportThreads{0};
    std::uint16_t m_usBasePort = 0;
    std::uint16_t m_usServerId = 0;
    std::wstring m_strTargetFolder;
    std::wstring m_strRootFolder;
    std::wstring m_strFontRefTransLog;
    std::wstring m_strEnginePath;
    // The run's log folder; Debug.log is written there.
    std::wstring m_strLogFolder;
    std::atomic<bool> m_bShowInstances{false};
    bool m_bDoOverwriteExistingFiles = false;
    bool m_bDoConvertToLowercase = true;
    bool m_bDoTryToImportExternalReferences = true;
    std::atomic<std::uint32_t> m_uiRestartCount{4294967295u};
    std::atomic<std::uint32_t> m_uiTimeoutSeconds{4294967295u};
    int m_iFileFilesToImport = -1;

    // Engine threads.
    CImportThread* m_pAnalyzeThread = nullptr;
    std::set<CImportThread*> m_setImportThreads;
    std::atomic<std::int32_t> m_iInDecreaseOfImportThreads{0};
    CEvent* m_pEventEngineStartup = nullptr;
    // Threads handed to the dialog after a failed start whose own start report is still
    // queued here: it is dropped, the object being the dialog's (and maybe gone) by then.
    std::multiset<CImportThread*> m_setStartReportsToDrop;

    // Queues.
    CFileManager m_FileManagerOfFilesToAnalyze{std::wstring(), L'/'};
    std::vector<SQueuedFile> m_vecFilesToAnalyze;
    std::uint32_t m_auiNumberOfFilesToAnalyze[6] = {};
    CFileManager m_FileManagerOfFilesToImport{std::wstring(), L'/'};
    std::vector<LevelSet> m_vecLevels;
    std::map<const CFileManagerFile*, std::uint32_t> m_mapMarkPositions;
    CCriticalSection m_csFilesToImport;

    // State.
    bool m_bFirstAnalyze = false;
    bool m_bAnalyzing = false;
    bool m_bRestartAnalyzeEngine = false;
    bool m_bImporting = false;
    bool m_bBigFileInProgress = false;
    bool m_bMediumFileInProgress = false;
    bool m_bFontInProgress = false;
    bool m_bAllFontsAreAlreadyImported = false;
    std::uint32_t m_uiCurrentLevel = g_uiImportNoLevel;
    bool m_bStopRequested = false;
    std::atomic<bool> m_bWaitForEnginesOnStop{true};
    std::uint64_t m_nExitCode = 0;
    UINT_PTR m_nTimerId = 0;
    std::wstring m_strDebugLogPath;
    // Debug.log, open for appending (UTF-8 lines); -1 while closed.
    int m_iDebugLog = -1;
    std::mutex m_debugLogLock;

protected:
    // Handlers of the thread messages.
    void OnStartAnalyzeAndImport(WPARAM wParam, LPARAM lParam);
    void OnKezEngineStartSuccessful(WPARAM wParam, LPARAM lParam);
    void OnKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam);
    void OnRealAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnRealImportOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnDisplayStartOfAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnDisplayEndOfAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnDisplayStartOfImportOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnDisplayEndOfImportOfOneFileDone(WPARAM wParam, LPARAM lParam);
    void OnTimer();
    void OnStopRequested(std::uint64_t reason);

    void DoInvokeNewAnalyze();
    void DoInvokeNewImport(bool bDispatchAll);
    bool CheckForExit();
    // Increase step, restart step, decrease of the thread that just finished a file.
    void DoIncreaseOfImportThreads();
    void DoRestartOfCrashedThreads();
    void DoDecreaseOfImportThread(CImportThread* thread);
    void OnKezEngineStartFailedInIncrease(CImportThread* thread);

    // Posts to the dialog window; FALSE when it is gone.
    BOOL PostToDialog(UINT message, WPARAM wParam, LPARAM lParam) const;
    // The end of the import: no level in work any more, the dialog told.
    void FinishImport(bool withDebugInfo);
    // Posts WM_QUIT to an engine thread and waits for its end, at most waitMs; true when
    // it ended. Works for threads that delete themselves too.
    static bool EndEngineThread(CImportThread* thread, DWORD waitMs);

    DECLARE_MESSAGE_MAP()
};
