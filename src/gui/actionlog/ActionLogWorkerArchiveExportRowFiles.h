#pragma once

// Copies objects of one server into an existing archive file, one entry per object. Before
// the entries are added the export preparation dialog analyses the objects and what they
// reference, fills their object count and size, marks the selected objects as entry points
// and lets the user choose whether objects come with all their link names. At the end of a
// successful run the marked objects become entry points of the archive, which is then
// written.

#include "base/platform/dbcommon/UUID.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBase.h"

#include <cstdint>
#include <map>
#include <vector>

class CVListCtrl;
class CWnd;

class CActionLogWorkerArchiveExportRowFiles : public CActionLogWorkerArchiveRowFilesBase
{
public:
    // Results of the open functions beyond AddToActionLog's.
    enum EOpenResult : int
    {
        eOpenDone = 0,
        eOpenNoServer = 2,
        eOpenNoWindow = 5,
        eOpenNoWorker = 6,
        eOpenNotWritable = 8,
    };
    // The entry's object count (AD<unsigned int>) and byte count (AD<unsigned long>), set by
    // the preparation dialog.
    static constexpr unsigned kColObjects = 4711;
    static constexpr unsigned kColSize = 4712;
    static constexpr const char* kTypeName = "CActionLogWorkerArchiveExportRowFiles";
    static constexpr const wchar_t* kInfoAdded = L"Successfully added!";
    static constexpr const wchar_t* kInfoFailed = L"Error occurred while adding!";

    CActionLogWorkerArchiveExportRowFiles(std::uint16_t serverId, const SFilePathParts& archivePath);
    CActionLogWorkerArchiveExportRowFiles(const CActionLogWorkerArchiveExportRowFiles& other);
    ~CActionLogWorkerArchiveExportRowFiles() override;

    // The window, or null; result (when given) tells why.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                        const SFilePathParts& archivePath, CWnd* parent, int* result, bool reuse,
                                        HWND notifyWindow);
    // The rows of the list's selection from firstItem on (-1: the first selected item).
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                    const SFilePathParts& archivePath, int firstItem, CWnd* parent,
                                                    int* result, bool reuse, HWND notifyWindow);
    static SActionLogParams MakeParams(std::uint16_t serverId, const SFilePathParts& archivePath);

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    CActionLogWorkerBase* Clone() const override;
    // Reduced copies of the rows, then the dialog: 0 while it runs; 5 without a window, 8
    // without a server, 11 while earlier prepared items wait, 4 for a null row or no dialog.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Registers every marked entry point; those registered leave the map.
    void ApplyEntryPoints() override;

    bool GetAllLinkNames() const { return m_bAllLinkNames; }
    void SetAllLinkNames(bool all) { m_bAllLinkNames = all; }
    std::map<CUUID, bool>& GetEntryPoints() { return m_mapEntryPoints; }
    const std::map<CUUID, bool>& GetEntryPoints() const { return m_mapEntryPoints; }

private:
    std::map<CUUID, bool> m_mapEntryPoints;
    bool m_bAllLinkNames = true;
    // The source server as the preparation dialog reads it.
    std::uint16_t m_usDialogServerId = 0;
};
