#pragma once

// The worker that gives objects (files, folders and projects) of one server a new owner, one
// entry per object, on a worker session of the run. Opened with the owner to set, it makes
// its entries at once from the given rows, which stay the caller's: each entry is a copy
// with the object's current owner (column 11, which the rows must carry) and the owner to
// set (column 4711). Choosing the owner in a dialog is not available: an opening without an
// owner, and rows dropped onto its window, are refused with a message. After each change
// the notify windows get "KezDbManagerCActionLogWorkerSetOwnerRowFilesOwnerSet" with wParam
// a heap CUUID of the object and lParam a heap SActionLogOwnerSet; the receiver deletes both.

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

    explicit CActionLogWorkerSetOwnerRowFiles(std::uint16_t serverId);
    CActionLogWorkerSetOwnerRowFiles(const CActionLogWorkerSetOwnerRowFiles& other) = default;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Also takes the window's notify set for the run.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // The entry copy of a row: the reduced file row with the current owner and folder links.
    CRowFiles* CreatePreparedItem(const CRow* row) override;
    // No owner dialog yet: says so and answers false.
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                         CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;
    // Given rows (the given-owner path) become prepared items first; then every prepared item
    // gets the owner to set and goes to the window. eServerGone when the server went.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    // owner null: refused with kNotAvailable, as the owner dialog is not there yet. The rows
    // stay the caller's. Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        const std::uint16_t* owner, bool reuse, HWND notifyWindow, bool noRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    static UINT GetMessageIdOwnerSet();

    std::uint16_t GetOwnerToSet() const { return m_usOwner; }
    void SetOwnerToSet(std::uint16_t owner) { m_usOwner = owner; }
    bool IsNoRecursion() const { return m_bNoRecursion; }
    void SetNoRecursion(bool noRecursion) { m_bNoRecursion = noRecursion; }

private:
    std::uint16_t m_usOwner = 0;
    bool m_bNoRecursion = false;
    std::vector<HWND> m_vecNotifyWindows;
};
