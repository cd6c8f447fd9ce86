#pragma once

// Copies objects out of an archive file into a folder of one server, one entry per archived
// object. The import preparation dialog analyses the entries against the archive and the
// target server and lets the user choose the import and overwrite modes and the options;
// the first run turns them into the archive library's mode word, which the window's worker
// keeps for its later runs. Every entry refers to the worker's options and to its target in
// the worker's target cache, so the entries always show the options in force.

#include "base/abstractdata/ADPolicies.h"
#include "base/archives/ArchiveImportOptions.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBaseForImportAndDelete.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CWnd;

// The column texter and lesser of a mode, from Mode::GetModeText: ordered by the texts, code
// unit by code unit.
template <class Mode> struct TModeTextColumn
{
    std::wstring& GetText(std::wstring& out, const int& mode) const
    {
        out = Mode::GetModeText(mode);
        return out;
    }
    bool IsLess(const int& a, const int& b) const { return std::wstring(Mode::GetModeText(a)) < Mode::GetModeText(b); }
};

namespace NVArchiveImportMode {
// The text of an import mode: where the imported objects land.
struct CVMode : TModeTextColumn<CVMode>
{
    static const wchar_t* GetModeText(int mode);
};
} // namespace NVArchiveImportMode

namespace NVArchiveOverwriteMode {
// The text of an overwrite mode: what happens to an object that exists on the server.
struct CVMode : TModeTextColumn<CVMode>
{
    static const wchar_t* GetModeText(int mode);
};
} // namespace NVArchiveOverwriteMode

class CActionLogWorkerArchiveImportRowFiles : public CActionLogWorkerArchiveRowFilesBaseForImportAndDelete
{
public:
    // Results of the open function beyond AddToActionLog's.
    enum EOpenResult : int
    {
        eOpenDone = 0,
        eOpenNoServer = 2,
        eOpenNoWorker = 6,
    };
    // Set by the preparation dialog: object count (AD<unsigned int>), bytes (AD<unsigned long>).
    static constexpr unsigned kColObjects = 4711;
    static constexpr unsigned kColSize = 4712;
    // References to the worker's target and options.
    static constexpr unsigned kColTargetUUID = 4713;
    static constexpr unsigned kColTo = 4714;
    static constexpr unsigned kColImportMode = 4715;
    static constexpr unsigned kColOverwriteMode = 4716;
    static constexpr unsigned kColKeepOldNames = 4717;
    static constexpr unsigned kColOverwriteByName = 4718;
    static constexpr unsigned kColForceLinkNameCreation = 4719;
    static constexpr unsigned kColTryContinueAfterError = 4720;
    static constexpr unsigned kColKeepCreateDate = 4721;
    static constexpr unsigned kColKeepModifyDate = 4722;
    static constexpr unsigned kColKeepFileOwner = 4723;
    static constexpr unsigned kColKeepAccessRights = 4724;
    static constexpr unsigned kColImportAddOns = 4725;
    static constexpr unsigned kColImportKeywords = 4726;
    // The mode word before the first run computes it.
    static constexpr std::int32_t kModeNotComputed = -1;
    // The archive's database root when the archive stores none.
    static constexpr const char* kDefaultRoot = "/data";
    static constexpr int kFolderLinkError = -32752;

    static constexpr const char* kTypeName = "CActionLogWorkerArchiveImportRowFiles";
    static constexpr const wchar_t* kInfoImported = L"Successfully imported!";
    static constexpr const wchar_t* kInfoFailed = L"Error occurred while importing!";
    static constexpr const wchar_t* kInfoFolderLinks =
        L"Error: Could not create all folder-links - due to permission settings!";
    static constexpr const wchar_t* kErrorNotInArchive = L"Failed to find the specified file in the archive";
    static constexpr const wchar_t* kErrorNoNameEntry = L"Failed to access the specified file in the archive";
    static constexpr const wchar_t* kErrorAborted = L"Import got aborted";
    static constexpr const wchar_t* kErrorNothingImported = L"No file was imported";
    static constexpr const wchar_t* kErrorUnexpected = L"An unexpected error occurred";
    static constexpr const wchar_t* kFilesImported = L" files were imported";

    CActionLogWorkerArchiveImportRowFiles(std::uint16_t serverId, const SFilePathParts& archivePath);
    // Copies everything; the copy's current target refers to its own cache.
    CActionLogWorkerArchiveImportRowFiles(const CActionLogWorkerArchiveImportRowFiles& other);
    ~CActionLogWorkerArchiveImportRowFiles() override;

    // The window, or null; result (when given) tells why.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                        const SFilePathParts& archivePath, const CUUID& targetFolder, CWnd* parent,
                                        int* result, bool reuse, HWND notifyWindow);
    static SActionLogParams MakeParams(std::uint16_t serverId, const SFilePathParts& archivePath);

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    CActionLogWorkerBase* Clone() const override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Reduced copies of the rows, then the dialog: 0 while it runs; 5 without a window, 8
    // without a server, 11 while earlier prepared items wait, 4 for a null row or no dialog.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    bool ModifiesArchive() const override { return false; }
    void ResolveTargetServer() override;
    void FillItemOptionColumns(CRowFiles& item) override;
    void PrepareArchive() override;
    void StoreArchiveMode() override;

    // What an entry shows for an answer of the library's Restore: restored objects (1 or
    // more), 0 none, -1 the error, -2 aborted. validated: the entry's name was validated.
    struct SRestoreOutcome
    {
        bool ok;
        std::wstring info;
        std::wstring errorCode; // empty: left as it is
    };
    static SRestoreOutcome DescribeRestore(int restored, const CVDBConstants::DBERROR& error,
                                           const std::string& errorText, bool validated);

    const CUUID& GetTargetFolder() const { return m_TargetFolder; }
    void SetTargetFolder(const CUUID& folder) { m_TargetFolder = folder; }
    SArchiveImportOptions& GetOptions() { return m_Options; }
    const SArchiveImportOptions& GetOptions() const { return m_Options; }
    std::int32_t GetArchiveMode() const { return m_iArchiveMode; }
    const CUUID* GetCurrentTargetUUID() const { return m_pCurrentTargetUUID; }
    const std::wstring* GetCurrentTargetPath() const { return m_pCurrentTargetPath; }
    const std::set<CUUID>& GetTargetUUIDs() const { return m_setTargetUUIDs; }
    const std::set<std::wstring>& GetTargetPaths() const { return m_setTargetPaths; }

private:
    CUUID m_TargetFolder;
    SArchiveImportOptions m_Options;
    std::int32_t m_iArchiveMode = kModeNotComputed;
    std::set<CUUID> m_setTargetUUIDs;
    std::set<std::wstring> m_setTargetPaths;
    const CUUID* m_pCurrentTargetUUID = nullptr;
    const std::wstring* m_pCurrentTargetPath = nullptr;
    // The target server as the preparation dialog reads it.
    std::uint16_t m_usDialogServerId = 0;
};
