#pragma once

// Links, moves and duplicates objects inside one server, or duplicates them together with
// everything they reference. Each entry keeps the mode it was prepared with in its "Action"
// column; folders and projects are always moved. A worker towards another server copies its
// entries there (the direct deploy copy), to one target server or, with target server 0, to
// the one each entry names; its entries come from the copy preparation dialogs.
//
// Pasted files take their mode from the clipboard's operation (cut moves, copy duplicates,
// link links); files without one, and an open without mode, ask the user. The paste entry of
// the context menu and the entries of the right-drop menu name the mode and the target.

#include "base/platform/kezdbi/VDBFile.h"
#include "gui/actionlog/ActionLogCopyEtcItems.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"
#include "gui/actionlog/ServerCopyOptions.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CKezDbServerBase;
class CWnd;

class CActionLogWorkerCopyEtcRowFiles : public CActionLogWorkerBaseRowFiles
{
public:
    static constexpr std::int32_t kColAction = 4711;
    static constexpr std::int32_t kColTargetFolder = 4714;
    static constexpr std::int32_t kColTo = 4715;
    static constexpr std::int32_t kColFrom = 4716;
    static constexpr std::int32_t kColSourceFolder = 25;
    // The direct copy's entry values: object count and bytes (set by the preparation dialog),
    // target server (unsigned char), copy mode (unsigned char) and the option flags.
    static constexpr std::int32_t kColObjects = 4712;
    static constexpr std::int32_t kColSize = 4713;
    static constexpr std::int32_t kColTargetServer = 4717;
    static constexpr std::int32_t kColCopyMode = 4718;
    static constexpr std::int32_t kColOverwrite = 4719;
    static constexpr std::int32_t kColOverwriteReferences = 4720;
    static constexpr std::int32_t kColSourceOwner = 4721;
    static constexpr std::int32_t kColOverwriteCreationDate = 4722;
    static constexpr std::int32_t kColOverwriteModificationDate = 4723;
    // bool: every question of the copy is answered yes.
    static constexpr std::int32_t kColAcceptAll = 29;
    // The session priority that marks a direct-copy session.
    static constexpr std::uint32_t kSpecialPriority = 2048;
    static constexpr const wchar_t* kNotAvailable =
        L"Sorry,\nthe analysis of the objects to copy is not available in this version!";
    // The right-drop menu's entries beyond the base's: add to duplicate, add to move.
    static constexpr unsigned kCommandAddToDuplicate = 5;
    static constexpr unsigned kCommandAddToMove = 6;
    // The target folder before one is set.
    static const CUUID kNoTargetFolder;

    CActionLogWorkerCopyEtcRowFiles(std::uint16_t sourceServerId, std::uint16_t targetServerId);
    CActionLogWorkerCopyEtcRowFiles(const CActionLogWorkerCopyEtcRowFiles& other);
    ~CActionLogWorkerCopyEtcRowFiles() override;

    // mode 1 link, 2 move, 3 duplicate, 4 duplicate with all references, 0xFFFFFFFF ask.
    // result, when given, receives the result of adding the rows. Null when no window stays
    // open.
    static CDlgActionLog* OpenActionLog(std::uint16_t sourceServerId, const std::vector<CRow*>& rows,
                                        std::uint16_t targetServerId, const CUUID& targetFolder, std::uint32_t mode,
                                        CWnd* parent, bool reuse, HWND notifyWindow, int* result = nullptr);
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t sourceServerId, CVListCtrl* list, int start,
                                                    std::uint16_t targetServerId, const CUUID& targetFolder,
                                                    std::uint32_t mode, CWnd* parent, bool reuse, HWND notifyWindow,
                                                    int* result = nullptr);
    // The message posted to the notify windows after an entry changed something.
    static UINT GetMessageIdCopyEtcDone();
    // An open window runs a direct copy from the server, or to it.
    static bool IsDeployDirectCopyRunning(std::uint16_t serverId);
    // The progress callback of a copy; data is the worker as a CActionLogWorkerBase*. Always
    // goes on.
    static bool OnServerCopyProgress(const CVDBFile::SServerCopyInfo& object, void* data);

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject) override;
    // Every command first sets the mode to link; the drop menu's duplicate and move set
    // their mode and add as its link entry does.
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    bool CanAcceptData(bool fromDrag, COleDataObject* data) override;
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    CActionLogWorkerBase* Clone() const override;
    bool NeedsWorkerSession() override { return IsSameServer(); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool IsSameSource(const CActionLogWorkerBase* other) const override;
    // The copy to another server; a duplicate with references as well, since its dialog works
    // on the prepared rows until it reports back.
    bool IsPreparationModeless() override;
    void ClearModelessPreparation() override;
    void ClearCaches() override;

    // The clipboard's operation (1 move, 2 duplicate, 3 link) decides the mode without asking;
    // 0 leaves it to the question.
    int AddItemsWithOperation(DWORD operation, const std::vector<CRow*>& rows);
    // The entries of the right-drop menu for these rows: (command, text, enabled), the add
    // entries first, then a separator (command 0) and "Cancel". dragServerId is the server
    // the dragged files come from, kNoServer when it is not known.
    struct SDropMenuEntry
    {
        unsigned command;
        std::wstring text;
        bool enabled;
    };
    std::vector<SDropMenuEntry> GetDropMenuEntries(const std::vector<CRow*>& rows, std::uint16_t dragServerId);
    // The item that processing an entry row hands to the item functions; a file row without
    // a source folder gets the folders that list the file when its move or duplicate needs
    // them.
    kez::actionlog::SCopyEtcItem MakeCopyEtcItem(const CRowFiles& row) const;
    // The target text of the last prepared entry; before any, the target folder's path.
    std::wstring GetCurrentTargetText() const;

    bool IsSameServer() const { return m_targetServerId == GetSourceServerId(); }
    std::uint32_t GetMode() const { return m_mode; }
    void SetMode(std::uint32_t mode) { m_mode = mode; }
    const CUUID& GetTargetFolder() const { return m_targetFolder; }
    void SetTargetFolder(const CUUID& folder) { m_targetFolder = folder; }
    std::uint16_t GetTargetServerId() const { return m_targetServerId; }
    void SetTargetServerId(std::uint16_t id)
    {
        m_targetServerId = id;
        m_options.targetServerId = id;
    }
    const SServerCopyOptions& GetOptions() const { return m_options; }
    SServerCopyOptions& GetOptions() { return m_options; }
    const std::vector<CRowFiles*>& GetPreparedRows() const { return m_prepared; }

    // The entries prepared for each target server of a copy to several servers and not yet
    // copied. Any thread.
    void AddTargetServerItem(std::uint16_t serverId);
    void RemoveTargetServerItem(std::uint16_t serverId);
    bool HasTargetServer(std::uint16_t serverId) const;
    // 0xFF until the first copy decides, then 0 (the given connections copy) or 1.
    std::uint8_t GetSpecialSessionState() const { return m_specialState; }
    std::size_t GetSpecialSessionCount() const { return m_specialSessions.size(); }
    // Picks the sessions a copy from source to target runs on: special sessions of high
    // priority where the servers are deploy partners (made once per target), otherwise the
    // given connections. False with the entry's Info written.
    bool GetDeployDirectCopySessions(CKezDbServerBase** sourceSession, CKezDbServerBase** targetSession,
                                     CKezDbServerBase* source, CKezDbServerBase* target, std::uint16_t sourceId,
                                     std::uint16_t targetId, CDlgActionLog* window);
    // Logs out and deletes the special sessions.
    void ReleaseSpecialSessions();

private:
    struct SCopyKey
    {
        std::uint16_t targetServerId = 0;
        std::uint32_t copyMode = 0;
        CUUID targetFolder;
        auto operator<=>(const SCopyKey&) const = default;
    };

    void SetOperationFlags(std::uint32_t flags);
    bool IsServerCopy() const { return !IsSameServer(); }
    // The entries of the prepared rows: a copy to other servers, or a duplicate with references.
    int AddPreparedEntries();
    // The copy of one entry to its target server.
    kez::actionlog::SItemOutcome DeployItem(CDlgActionLog* window, CRowFiles& row);
    void DeletePrepared();

    std::uint16_t m_targetServerId;
    std::uint32_t m_mode = kez::actionlog::eCopyEtcNone;
    CUUID m_targetFolder;
    // The operation flags this worker gave its window.
    std::uint32_t m_operationFlags = 0;
    kez::actionlog::CCopyEntryValues m_values;
    // Used by the processing thread only.
    kez::actionlog::SDuplicateMaps m_duplicates;
    SServerCopyOptions m_options;
    // Owned; filled by the preparation, handed to the window as entries.
    std::vector<CRowFiles*> m_prepared;
    // The source server id as the preparation dialog reads it.
    std::uint16_t m_dialogSourceId = 0;

    // The direct copy, on the processing thread.
    std::map<SCopyKey, std::map<CUUID, CUUID>> m_copied;
    std::map<SCopyKey, CVDBConstants::SC_QZAddons> m_addons;
    std::map<std::uint16_t, std::set<std::int32_t>> m_owners;
    std::map<std::int32_t, CVDBFile::SServerCopyUser> m_users;
    std::uint32_t m_objectsDone = 0;
    std::uint32_t m_objectsTotal = 0;
    std::uint64_t m_bytesCopied = 0;
    std::map<std::uint16_t, std::unique_ptr<CKezDbServerBase>> m_specialSessions;
    std::set<std::uint16_t> m_handledTargets;
    std::uint8_t m_specialState = 0xFF;
    // Read by the GUI thread while a run counts them down.
    mutable std::mutex m_targetsLock;
    std::map<std::uint16_t, unsigned> m_entriesPerTarget;
};
