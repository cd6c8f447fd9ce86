#pragma once

// The analysis before a copy of objects to another server, or a duplicate with references on
// the same server: checks both servers, expands the selected folders and projects, removes
// duplicate rows, walks everything the selected objects reference on the source server, puts
// the object count and size on each selected row (columns 4712, 4713), reads the same objects
// on the target server and reports holds by other users there, and what the copy will
// refuse or overwrite there: names taken where the objects go, and content it keeps.
//
// It runs on the analysis thread of the copy preparation dialog and writes all it shows
// through IServerCopyAnalysisDisplay, which the dialog implements by marshalling to its own
// thread. The analyses of the archive transfers derive from it: they keep the source walk
// (or the tree operations) and replace the checks and the comparison at either end.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class CKezDbI;
class CVAcquireExecuteSession;
class CRowFiles;
class CVDBFile;
class IVExecuteSessionThread;
struct SServerCopyOptions;
struct VDBFD;

namespace kez::preparation {

// One object type of the type filter (duplicate with references): the objects of the type
// met in the tree, the size of the last one added, and whether the user keeps the type.
struct STypeInfo
{
    std::uint16_t type = 0;
    std::set<CUUID> uuids;
    std::uint64_t size = 0;
    bool checked = true;
};
using TypeFilter = std::map<std::uint16_t, STypeInfo>;

// What the analysis shows, called on the analysis thread. Control ids are those of the copy
// preparation dialog (the constants below).
class IServerCopyAnalysisDisplay
{
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdMainCount = 2000;
    static constexpr int kIdReferencedCount = 2013;
    static constexpr int kIdTotalCount = 2017;
    static constexpr int kIdMainSize = 1997;
    static constexpr int kIdReferencedSize = 2012;
    static constexpr int kIdTotalSize = 2016;
    static constexpr int kIdMainTransferSize = 2011;
    static constexpr int kIdReferencedTransferSize = 2014;
    static constexpr int kIdTotalTransferSize = 2018;
    static constexpr int kIdStepText = 2002;
    static constexpr int kIdStepCount = 2001;
    static constexpr int kIdStepProgress = 2005;
    static constexpr int kIdDetailText = 2004;
    static constexpr int kIdReferenceCount = 2003;
    static constexpr int kIdDetailProgress = 2006;
    static constexpr int kIdTree = 1990;
    static constexpr int kIdWarnings = 2008;

    virtual ~IServerCopyAnalysisDisplay() = default;

    virtual void SetItemText(int id, const std::wstring& text) = 0;
    virtual void ShowItem(int id, bool show) = 0;
    // Progress bars: the range is 0 to upper. Setting the position or stepping (by one) makes
    // the bar visible; stepping past the upper end starts over at 0.
    virtual void SetProgressRange(int id, std::uint64_t upper) = 0;
    virtual void SetProgressPos(int id, std::uint64_t position) = 0;
    virtual void StepProgress(int id) = 0;
    virtual void EnableOk(bool enable) = 0;
    virtual void SetOkText(const std::wstring& text) = 0;
    // Tree view: a new item below parent (TVI_ROOT for the top) with the entry as its data;
    // null when none could be inserted.
    virtual HTREEITEM InsertTreeItem(HTREEITEM parent, const std::wstring& text, int image,
                                     NVServerCopyEtcAnalysis::CTreeEntrySource* entry) = 0;
    virtual void SetTreeItemColor(HTREEITEM item, unsigned long color) = 0;
    virtual void RedrawTree() = 0;
    // Warning list: appends the row (the list owns it) / scrolls its last row into view.
    virtual void AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row) = 0;
    virtual void EnsureLastWarningVisible() = 0;
    // The exclamation beep.
    virtual void Beep() = 0;
    // Duplicate with references: the type's entry of the type filter changed (a new object
    // or size); the list shows its row again at the end.
    virtual void TypeFilterChanged(const STypeInfo& info) = 0;
};

class CServerCopyAnalysis
{
public:
    // Row columns the analysis sets on each main row: object count and total size.
    static constexpr unsigned kColObjectCount = 4712;
    static constexpr unsigned kColObjectSize = 4713;
    // The type whose objects a duplicate with references neither walks nor shows.
    static constexpr std::uint16_t kTypeBaseFont = 148;

    static constexpr unsigned long kColorError = NVServerCopyEtcAnalysis::CRowWarning::kColorError;
    static constexpr unsigned long kColorWarning = NVServerCopyEtcAnalysis::CRowWarning::kColorWarning;
    // Tree items of an object already shown elsewhere.
    static constexpr unsigned long kColorRepeated = 0x007F7FBF;

    // Enumeration requests of the steps.
    static constexpr std::uint32_t kRequestFolderContent = 0x480046;
    static constexpr std::uint32_t kRequestMainObjects = 0x4040C6;
    static constexpr std::uint32_t kRequestReferences = 0x4000C6;
    static constexpr std::uint32_t kRequestTargetObjects = 0x10B8;

    enum class EOutcome
    {
        eNotRun,
        eRunning,
        eFinished,
        eFailed,
        eStopped,
    };

    // The state of one walk of a selected folder or project (step 1).
    struct SFolderContentContext
    {
        CServerCopyAnalysis* analysis = nullptr;
        std::wstring name;
        CKezDbI* session = nullptr;
        // Folder path as the server reports it -> folder UUID.
        std::map<std::string, CUUID> folders;
    };

    // What differs between the analyses sharing the walk: the prefix of the purpose texts of
    // the borrowed sessions and the row columns of the object count and the total size.
    struct SProfile
    {
        std::wstring modulePrefix = L"CDlgPrepareServerCopy::DoAnalyze - ";
        unsigned colObjectCount = kColObjectCount;
        unsigned colObjectSize = kColObjectSize;
    };

    // None of the pointers is owned; all stay valid while the analysis lives. targetFolder may
    // be null (no folder). holder is the thread that borrows the sessions.
    CServerCopyAnalysis(IServerCopyAnalysisDisplay& display, std::vector<CRowFiles*>* prepared,
                        const std::uint16_t* sourceServerId, SServerCopyOptions* options, const CUUID* targetFolder,
                        bool duplicateWithReferences, IVExecuteSessionThread* holder);
    virtual ~CServerCopyAnalysis();
    CServerCopyAnalysis(const CServerCopyAnalysis&) = delete;
    CServerCopyAnalysis& operator=(const CServerCopyAnalysis&) = delete;

    // The whole analysis; on the analysis thread. Returns at once while one runs.
    void DoAnalyze();

    // Any thread: the analysis stops at its next check.
    void RequestStop() { m_bStop.store(true, std::memory_order_relaxed); }
    bool IsStopRequested() const { return m_bStop.load(std::memory_order_relaxed); }

    // The results; read them once DoAnalyze has returned.
    EOutcome GetOutcome() const { return m_eOutcome; }
    bool IsDuplicateWithReferences() const { return m_bDuplicateWithReferences; }
    std::uint16_t GetSourceServerId() const;
    // The options' target server; a duplicate with references without one stays on the source.
    std::uint16_t GetTargetServerId() const;
    const CUUID* GetTargetFolder() const { return m_pTargetFolder; }
    const NVServerCopyEtcAnalysis::SourceSet& GetSourceSet() const { return m_sourceSet; }
    const std::vector<NVServerCopyEtcAnalysis::CTreeEntrySource>& GetMainEntries() const { return m_mainEntries; }
    // The UUIDs of the rows selected at the start (before the expansion).
    const std::set<CUUID>& GetSelectedUuids() const { return m_selectedUuids; }
    TypeFilter& GetTypeFilter() { return m_typeFilter; }
    const TypeFilter& GetTypeFilter() const { return m_typeFilter; }
    bool IsTargetUserAdministrator() const { return m_bTargetUserAdmin; }
    int GetTargetUserId() const { return m_nTargetUserId; }

    std::uint64_t GetMainCount() const { return m_ui64MainCount; }
    std::uint64_t GetReferencedCount() const { return m_ui64ReferencedCount; }
    std::uint64_t GetMainSize() const { return m_ui64MainSize; }
    std::uint64_t GetReferencedSize() const { return m_ui64ReferencedSize; }
    std::uint64_t GetMainTransferSize() const { return m_ui64MainTransferSize; }
    std::uint64_t GetReferencedTransferSize() const { return m_ui64ReferencedTransferSize; }
    unsigned GetErrorCount() const { return m_uiErrors; }
    unsigned GetWarningCount() const { return m_uiWarnings; }

    // The entry of the UUID in the source set, new or already there; it becomes the current
    // parent. alreadyKnown tells whether the set held the UUID before. Null when no entry
    // could be made.
    NVServerCopyEtcAnalysis::CTreeEntrySource* AddSourceEntry(NVServerCopyEtcAnalysis::CTreeEntrySource* parent,
                                                              const GUID& uuid, const CCRC64& checksum,
                                                              const std::wstring& name, std::uint16_t type,
                                                              std::uint64_t size, std::uint32_t referenceCount,
                                                              bool& alreadyKnown);
    void AddEntryToTree(NVServerCopyEtcAnalysis::CTreeEntrySource* entry, HTREEITEM parent);
    // A tree item for the entry. An entry shown before anywhere in the tree gets a text
    // without its size in the repeat colour; with parentWhenShown or itemWhenShown such an
    // entry gets no new item and the parent or the entry's first item is answered instead.
    HTREEITEM InsertTreeItem(HTREEITEM parent, NVServerCopyEtcAnalysis::CTreeEntrySource* entry, int image,
                             bool parentWhenShown = false, bool itemWhenShown = false);
    // The UUIDs in the order they first entered the source set.
    const std::vector<CUUID>& GetEnteredUuids() const { return m_objectsToCheck; }
    const SProfile& GetProfile() const { return m_profile; }

    // Enumeration callbacks: the context is an SFolderContentContext for the first, the
    // analysis for the others.
    static bool OnEnumFolderContent(const char* folderPath, const VDBFD* record, void* context);
    static bool OnEnumMainObject(const char* folderPath, const VDBFD* record, void* context);
    static bool OnEnumReference(const char* folderPath, const VDBFD* record, void* context);
    static bool OnEnumTargetObject(const char* folderPath, const VDBFD* record, void* context);

protected:
    CServerCopyAnalysis(IServerCopyAnalysisDisplay& display, std::vector<CRowFiles*>* prepared,
                        const std::uint16_t* sourceServerId, IVExecuteSessionThread* holder, SProfile profile);

    // The steps in their order, called by DoAnalyze; an analysis that builds its tree from
    // elsewhere replaces the whole order.
    virtual void RunSteps();
    // Each step answers whether the analysis goes on.
    virtual bool RunPreChecks();
    bool RunFolderContents();
    bool RunMainObjects();
    bool RunReferences();
    virtual bool RunTargetObjects();
    virtual void RunComparison();
    // The server whose type names the tree shows.
    virtual std::uint16_t GetTypeNameServerId() const { return GetSourceServerId(); }

    bool HandleFolderContent(SFolderContentContext& context, const char* folderPath, const VDBFD& record);
    bool HandleMainObject(const VDBFD& record);
    bool HandleReference(const VDBFD& record);
    bool HandleTargetObject(const VDBFD& record);
    // Walks the references of the current parent; false when the reader is missing.
    bool WalkReferences(const CUUID& uuid);
    void AddToTypeFilter(const NVServerCopyEtcAnalysis::CTreeEntrySource& entry);
    // Where each object not on the target goes there, and what holds its name in that place
    // (step 4, on its session): a copy to another server only.
    void FindTakenNames(CKezDbI& session);
    // The rows of what the copy will refuse or overwrite for the object (step 5).
    void ReportPlacement(const NVServerCopyEtcAnalysis::CTreeEntrySource& source,
                         const NVServerCopyEtcAnalysis::CTreeEntryTarget* target);
    // A warning or error row for an object the target holds checked out or locked by the user.
    virtual void ReportHold(const NVServerCopyEtcAnalysis::CTreeEntrySource& source,
                            const NVServerCopyEtcAnalysis::CTreeEntryTarget& target, std::uint16_t user, bool locked);
    // Each object to check that the target holds too: its holds reported, its size off the
    // transfer sizes when unchanged; a step each. The error and warning counts start anew.
    // False when a stop came.
    bool CompareWithTargetSet();

    // A red failure row, OK "Close" and enabled; the outcome becomes failed.
    void Fail(const std::wstring& message, bool beep);
    void AddRow(const std::wstring& message, HTREEITEM item, unsigned long color, bool colored);
    void FreeAllRows();
    // The texts that change per object are formatted at most every kTextIntervalMs (the
    // newest values), and at once at every step's start and at the end.
    static constexpr unsigned kPendStepCount = 1;
    static constexpr unsigned kPendReferenceCount = 2;
    static constexpr unsigned kPendMain = 4;
    static constexpr unsigned kPendReferenced = 8;
    static constexpr unsigned kPendTotals = 16;
    static constexpr unsigned kPendMainTransfer = 32;
    static constexpr unsigned kPendReferencedTransfer = 64;
    static constexpr unsigned kPendTotalTransfer = 128;
    static constexpr unsigned kPendDetail = 256; // label 2004 in step 1
    static constexpr unsigned kTextIntervalMs = 20;
    // Label 2001 (with the step total) or 2003 (with the reference total).
    void ShowCountText(int id, std::uint64_t counter);
    void Pend(unsigned texts);
    void FlushTexts();
    // The object is on the target unchanged: its size leaves the transfer sizes.
    void SkipUnchanged(const NVServerCopyEtcAnalysis::CTreeEntrySource& source);
    // The closing row that counts the errors and warnings, then the offer to continue.
    void ShowSummary();
    // The last row shown, OK "Continue..." and a beep.
    void OfferContinue();
    const std::wstring& TypeName(std::uint16_t type);
    std::wstring UserName(std::uint16_t user) const;
    bool SourceServerExists() const;
    // Ends the analysis as stopped when a stop came.
    bool Stopped();
    // The zero texts of the summary; the OK button disabled.
    void ResetSummary();
    // Sets the step text, the step total and its counter at 0, with the main bar over total.
    void StartStep(const std::wstring& text, std::uint64_t total);
    void StepDone();

    SProfile m_profile;
    IServerCopyAnalysisDisplay& m_display;
    std::vector<CRowFiles*>* m_pPrepared;
    const std::uint16_t* m_pSourceServerId;
    SServerCopyOptions* m_pOptions;
    const CUUID* m_pTargetFolder;
    bool m_bDuplicateWithReferences;
    IVExecuteSessionThread* m_pHolder;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    EOutcome m_eOutcome = EOutcome::eNotRun;

    NVServerCopyEtcAnalysis::SourceSet m_sourceSet;
    std::vector<NVServerCopyEtcAnalysis::CTreeEntrySource> m_mainEntries;
    std::map<CUUID, CRowFiles*> m_mainRows;
    std::vector<CUUID> m_mainUuids;
    std::vector<CUUID> m_objectsToCheck;
    NVServerCopyEtcAnalysis::TargetSet m_targetSet;
    NVServerCopyEtcAnalysis::CTreeEntrySource* m_pCurrentParent = nullptr;
    std::unique_ptr<CVDBFile> m_pReferenceReader;
    // The step-3 session, held from the first reference walk to the end of the step.
    std::unique_ptr<CVAcquireExecuteSession> m_pReferenceSession;
    std::set<CUUID> m_selectedUuids;
    TypeFilter m_typeFilter;

    bool m_bTargetUserAdmin = false;
    int m_nTargetUserId = 0;

    std::uint64_t m_ui64MainCount = 0;
    std::uint64_t m_ui64ReferencedCount = 0;
    std::uint64_t m_ui64MainSize = 0;
    std::uint64_t m_ui64ReferencedSize = 0;
    std::uint64_t m_ui64MainTransferSize = 0;
    std::uint64_t m_ui64ReferencedTransferSize = 0;
    std::uint64_t m_ui64StepCounter = 0;
    std::wstring m_strStepTotal;
    std::uint64_t m_ui64ReferenceCounter = 0;
    // The current main object's reference count (label 2003 shows it formatted).
    std::uint64_t m_ui64ReferenceTotal = 0;
    std::unordered_set<CUUID> m_visited;
    std::unordered_set<CUUID> m_shown;
    unsigned m_uiErrors = 0;
    unsigned m_uiWarnings = 0;
    unsigned m_uiPendingTexts = 0;
    std::uint64_t m_ui64ShownStepCount = 0;
    std::uint64_t m_ui64ShownReferenceCount = 0;
    // Step 1: the selected folder (its walk's context) and the object last reported in it.
    const std::wstring* m_pShownFolder = nullptr;
    std::wstring m_strShownObject;
    std::chrono::steady_clock::time_point m_lastTextFlush;
    std::map<std::uint16_t, std::wstring> m_typeNames;
    // The folder path of each object on the source ("/" the top level), as the walk met it.
    std::map<CUUID, std::string> m_sourceFolders;
    // What holds the name of an object where the copy puts it on the target.
    enum class EPlace
    {
        eTakenBySameType,
        eTakenByOtherType,
        eTopLevel, // a file copied to the top level, which holds none
    };
    std::map<CUUID, EPlace> m_places;
};

} // namespace kez::preparation
