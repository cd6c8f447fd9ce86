/*
 * Carries files through a preparation that outlasts the call that starts it.
 * PrepareAddToActionLogSpecialized clones the items and opens the dialog, CreatePreparedItem
 * collects the entries, and then either PrepareAddToActionLog passes them to the window or
 * ClearModelessPreparation destroys them. m_vecPreparedEntries gives the order of the entries,
 * while m_setPreparedNotHandedOver says which of them this worker must delete. The two are filled
 * and emptied together.
 */
#include "gui/actionlog/ActionLogWorkerBaseExternalFilesWithModelessPreparation.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowExternalFileManaged.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"

#include <algorithm>
#include <climits>

// Items and entries are cloned so that each worker deletes its own. The trees are shared through
// the base copy, so they stay alive for this worker even after the other one drops them.
CActionLogWorkerBaseExternalFilesWithModelessPreparation::CActionLogWorkerBaseExternalFilesWithModelessPreparation(
    const CActionLogWorkerBaseExternalFilesWithModelessPreparation& other)
    : CActionLogWorkerBaseExternalFiles(other)
{
    for (const CRowExternalFile* item : other.m_vecItemsInPreparation)
        if (CRowExternalFile* copy = CloneExternalFileRow(item))
            m_vecItemsInPreparation.push_back(copy);
    for (const CRowExternalFileManaged* entry : other.m_vecPreparedEntries) {
        // Only entries the other worker still owns are copied. The set is keyed by non-const
        // pointers, so the lookup needs the const_cast; nothing is changed through it.
        if (!entry || !other.m_setPreparedNotHandedOver.contains(const_cast<CRowExternalFileManaged*>(entry)))
            continue;
        auto* copy = new CRowExternalFileManaged(*entry);
        m_vecPreparedEntries.push_back(copy);
        m_setPreparedNotHandedOver.insert(copy);
    }
}

CActionLogWorkerBaseExternalFilesWithModelessPreparation::~CActionLogWorkerBaseExternalFilesWithModelessPreparation()
{
    // This class's own: a derived worker is gone by now.
    CActionLogWorkerBaseExternalFilesWithModelessPreparation::ClearModelessPreparation();
}

// The base adds the entry to the list; recording it in the set as well marks it as owned here. An
// entry missing from the set would not be deleted when the preparation is discarded.
CRowExternalFileManaged*
CActionLogWorkerBaseExternalFilesWithModelessPreparation::CreatePreparedItem(const std::wstring& fullPath,
                                                                             const std::uint64_t* size)
{
    CRowExternalFileManaged* entry = CActionLogWorkerBaseExternalFiles::CreatePreparedItem(fullPath, size);
    if (entry)
        m_setPreparedNotHandedOver.insert(entry);
    return entry;
}

CRowExternalFile* CActionLogWorkerBaseExternalFilesWithModelessPreparation::CloneExternalFileRow(const CRow* item)
{
    if (!item)
        return nullptr;
    CRow* copy = item->Clone();
    // Clone returns a plain CRow, so the type is tested on the copy, and a copy of the wrong type
    // is deleted at once. On success the caller owns the result.
    if (auto* file = dynamic_cast<CRowExternalFile*>(copy))
        return file;
    delete copy;
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The item is no external file!", true);
    return nullptr;
}

int CActionLogWorkerBaseExternalFilesWithModelessPreparation::PrepareAddToActionLogSpecialized(
    const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Nothing to prepare for the action log!", true);
        return eNotPrepared;
    }
    // The dialog of an earlier preparation may still work on them.
    if (!m_vecItemsInPreparation.empty() || !m_vecPreparedEntries.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    const std::size_t total = items.size();
    // The total is capped before the cast because a size_t above UINT_MAX would wrap to a small
    // number. The position below is capped at INT_MAX for the same reason.
    ShowProgress(L"Preparing items for adding to the Options window...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint64_t n = i + 1;
        UpdatePreparingItemLine(n, total, 100);
        CRowExternalFile* copy = CloneExternalFileRow(items[i]);
        if (!copy) {
            HideProgress();
            return eNotPrepared;
        }
        m_vecItemsInPreparation.push_back(copy);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)));
    }
    HideProgress();
    // The address of the message id is passed, not its value. eAdded here means only that the
    // dialog was opened; no entry has reached the window yet.
    return CreateModelessPreparationDialog(window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, this,
                                           serverId)
               ? eAdded
               : eNotPrepared;
}

int CActionLogWorkerBaseExternalFilesWithModelessPreparation::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    // Items must be empty, because the entries come from this worker's own list and not from the
    // caller.
    if (!window || serverId == 0 || serverId == kNoServer || !items.empty() || m_vecPreparedEntries.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The prepared entries cannot be handed over!", true);
        return eNotPrepared;
    }
    // The server can vanish while the dialog is open. The entries then stay owned by this worker
    // until ClearModelessPreparation destroys them.
    if (!IsServerConnected(serverId)) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    // The pointers are saved first, since EndPreparationHandedOver empties the list. Ownership is
    // given up before AddEntries runs, so a later clearing of this worker cannot delete rows the
    // window holds.
    std::vector<CRow*> entries(m_vecPreparedEntries.begin(), m_vecPreparedEntries.end());
    EndPreparationHandedOver();
    window->AddEntries(std::move(entries));
    return eAdded;
}

// The cloned items are deleted, but the entries are only forgotten, as they now belong to the
// window. The trees are sealed instead of dropped because those entries still point into them.
void CActionLogWorkerBaseExternalFilesWithModelessPreparation::EndPreparationHandedOver()
{
    for (CRowExternalFile* item : m_vecItemsInPreparation)
        delete item;
    m_vecItemsInPreparation.clear();
    m_vecPreparedEntries.clear();
    m_strRoot.clear();
    m_setPreparedNotHandedOver.clear();
    SealFileTrees();
}

void CActionLogWorkerBaseExternalFilesWithModelessPreparation::ClearModelessPreparation()
{
    for (CRowExternalFile* item : m_vecItemsInPreparation)
        delete item;
    m_vecItemsInPreparation.clear();
    m_vecPreparedEntries.clear();
    m_strRoot.clear();
    // Entries are deleted through the set alone; the list names the same objects, and deleting
    // through both would free them twice. The trees go last, after the entries pointing into them.
    // A second call finds the containers empty and deletes nothing.
    for (CRowExternalFileManaged* entry : m_setPreparedNotHandedOver)
        delete entry;
    m_setPreparedNotHandedOver.clear();
    // No entry points into them any more.
    DropFileTrees();
}

bool CActionLogWorkerBaseExternalFilesWithModelessPreparation::IsSameSource(const CActionLogWorkerBase* other) const
{
    const auto* same = dynamic_cast<const CActionLogWorkerBaseExternalFilesWithModelessPreparation*>(other);
    if (!same) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The other worker takes no external files!", true);
        return false;
    }
    // A preparation in this worker, not in the other, rules out reuse: with items still in
    // preparation here the answer is false even for equal server ids.
    return same->GetSourceServerId() == GetSourceServerId() && m_vecItemsInPreparation.empty() &&
           m_vecPreparedEntries.empty();
}
