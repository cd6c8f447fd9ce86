#pragma once

// The worker that gives objects (files, folders and projects) of one server a new owner, one
// entry per object, on a worker session of the run. Opened without an owner it reads the
// current owner of every chosen object on a borrowed worker session and opens the owner
// dialog (GetPreparationDialogs().CreateOwner), which may add the contents of chosen folders
// and projects and writes the chosen owner; its finished message makes the entries. Opened
// with the owner to set it makes its entries at once from the given rows, which stay the
// caller's: each entry is a copy with the object's current owner (column 11, which the rows
// must carry) and the owner to set (column 4711). An entry whose column 4712 (folder links
// outside the chosen objects) is not 0 is refused. After each change the notify windows get
// "KezDbManagerCActionLogWorkerSetOwnerRowFilesOwnerSet" with wParam a heap CUUID of the
// object and lParam a heap SActionLogOwnerSet; the receiver deletes both.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgActionLog;
class CWnd;

// The new owner of an object, as the notification hands it over.
struct SActionLogOwnerSet
{
    std::uint16_t ownerId = 0;
    std::wstring name;
};

class CActionLogWorkerSetOwnerRowFiles : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    // The entry's owner to set; 4712 is the number of folder links outside the objects.
    static constexpr unsigned kColOwnerToSet = 4711;
    static constexpr unsigned kColExternalFolderLinks = 4712;
    static constexpr const wchar_t* kMessageOwnerSet = L"KezDbManagerCActionLogWorkerSetOwnerRowFilesOwnerSet";
    static constexpr const wchar_t* kNotAvailable =
        L"Sorry,\nchoosing the owner to set is not available in this version!";
    static constexpr const wchar_t* kSeriousError = L"Sorry,\nsetting owner cannot be done!\n\nReason:\nA serious "
                                                    L"error occurred.\nMaybe the Kez QZ server is down.";

    explicit CActionLogWorkerSetOwnerRowFiles(std::uint16_t serverId);
    CActionLogWorkerSetOwnerRowFiles(const CActionLogWorkerSetOwnerRowFiles& other) = default;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Also takes the window's notify set for the run.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // The entry copy of a row: the reduced file row with the current owner and folder links.
    CRowFiles* CreatePreparedItem(const CRow* row) override;
    // Reads the current owners and opens the owner dialog: eAdded while it runs;
    // eNothingToAdd when an owner could not be read, eCancelled without a worker session,
    // eNotPrepared for a row that is no file row or without the dialog.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // The owner dialog over the prepared items; says so when the build has none.
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                         CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;
    // Given rows (the given-owner path) become prepared items first; then every prepared item
    // gets the owner to set and goes to the window. eServerGone when the server went.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    // owner null: the owner is chosen in the dialog. noRecursion: the dialog does not offer
    // the contents of folders and projects (unless a single one is chosen). The rows stay the
    // caller's. Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        const std::uint16_t* owner, bool reuse, HWND notifyWindow, bool noRecursion);
    // The list's row at startIndex (negative: the first selected one) and each next selected row.
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startIndex,
                                                    CWnd* parent, const std::uint16_t* owner, bool reuse,
                                                    HWND notifyWindow, bool noRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    static UINT GetMessageIdOwnerSet();

    std::uint16_t GetOwnerToSet() const { return m_usOwner; }
    void SetOwnerToSet(std::uint16_t owner) { m_usOwner = owner; }
    bool IsNoRecursion() const { return m_bNoRecursion; }
    void SetNoRecursion(bool noRecursion) { m_bNoRecursion = noRecursion; }

private:
    std::uint16_t m_usOwner = 0;
    // The owner all chosen objects share, 0 when they differ; the dialog's preselection.
    std::uint16_t m_usCurrentOwner = 0;
    bool m_bNoRecursion = false;
    std::vector<HWND> m_vecNotifyWindows;
};
