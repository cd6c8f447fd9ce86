/*
 * Answers drag-over questions from values worked out on first request and kept until a reset. The
 * files cache makes sure the header was tried, copies the flag, folder and counts out of it, and
 * reduces the four counts to one mix code. The drop targets clear their caches before passing
 * enter and leave on to the base class, and the first-row target loads the rows at the drop and
 * writes one UUID into the window.
 */
#include "gui/controls/DragAndDropOptimize.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerDirectory.h"
#include "gui/controls/SharedControlsGlobals.h"

namespace NVDragAndDropOptimize {

// Only whether a count is zero matters, not its size. Counts of 0, 2, 1, 0 give
// eMixFoldersAndProjects, while 1, 0, 3, 0 give eMixAny.
DWORD ClassifyObjectMix(std::uint64_t withoutUUID, std::uint64_t projects, std::uint64_t folders, std::uint64_t others)
{
    if (!withoutUUID && !projects && !folders && !others)
        return eMixNone;
    if (withoutUUID)
        return (projects || folders || others) ? eMixAny : eMixWithoutUUID;
    if (others)
        return (projects || folders) ? eMixAny : eMixOthers;
    if (folders && projects)
        return eMixFoldersAndProjects;
    // At least one of the two is nonzero here, so no folders means projects.
    return folders ? eMixFolders : eMixProjects;
}

bool CVCacheClipboardKezFiles::GetHeaderFlag(COleDataObject* dataObject)
{
    if (!m_bFlagKnown) {
        // Set before the read, so a header that fails is not tried again on every drag-over.
        m_bFlagKnown = true;
        EnsureHeader(dataObject);
        m_bFlag = m_object.IsArchive();
    }
    return m_bFlag;
}

std::optional<CUUID> CVCacheClipboardKezFiles::GetFolderUUID(COleDataObject* dataObject)
{
    if (!m_bFolderKnown) {
        m_bFolderKnown = true;
        EnsureHeader(dataObject);
        if (!(m_object.GetFolderUUID() == KezControls::GetAllOnesUUID()))
            m_folder = m_object.GetFolderUUID();
    }
    return m_folder;
}

void CVCacheClipboardKezFiles::GetObjectMix(COleDataObject* dataObject)
{
    if (m_bMixKnown)
        return;
    m_bMixKnown = true;
    EnsureHeader(dataObject);
    m_ullWithoutUUID = m_object.GetCountWithoutUUID();
    m_ullProjects = m_object.GetCountProjects();
    m_ullFolders = m_object.GetCountFolders();
    m_ullOthers = m_object.GetCountOthers();
    m_dwMix = ClassifyObjectMix(m_ullWithoutUUID, m_ullProjects, m_ullFolders, m_ullOthers);
}

void CVCacheClipboardKezFiles::Reset()
{
    // Clears m_object and the load flags; without it the values reset below would be taken again
    // from the previous drag's header.
    CVCacheClipboardKezObject<CClipboardKezFiles>::Reset();
    m_bFlagKnown = m_bFlag = m_bFolderKnown = m_bMixKnown = false;
    m_folder.reset();
    m_ullWithoutUUID = m_ullProjects = m_ullFolders = m_ullOthers = 0;
    m_dwMix = eMixNone;
}

bool CVLazyServerData::Get(unsigned short serverId)
{
    if (!m_bResolved) {
        m_bResolved = true;
        // Ids 0 and 255 fail the range test before the directory is asked.
        m_bKnown = serverId >= 1 && serverId <= 254 && !KezAD::GetServerDisplayName(serverId).empty();
    }
    return m_bKnown;
}

DROPEFFECT CKezDropTargetCachedKezDbI::OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    // Comes before the base handler, so whatever that handler asks is answered from the new data
    // object. The call is virtual and reaches the caches of derived targets.
    ResetCache();
    return CKezDropTarget::OnDragEnter(wnd, dataObject, keyState, point);
}

void CKezDropTargetCachedKezDbI::OnDragLeave(CWnd* wnd)
{
    ResetCache();
    CKezDropTarget::OnDragLeave(wnd);
}

DROPEFFECT CKezDropTargetCachedKezFiles1stRowOnly::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT,
                                                            DROPEFFECT, CPoint)
{
    if (wnd) {
        const std::vector<CRow*>& rows = m_files.LoadContents(dataObject);
        if (!rows.empty()) {
            if (const auto* file = dynamic_cast<const CRowFiles*>(rows.front())) {
                ShowDroppedUUID(wnd, file->GetUUID(), *file, dataObject);
                return DROPEFFECT_NONE;
            }
        }
    }
    ResetCache();
    return DROPEFFECT_NONE;
}

bool CKezDropTargetCachedKezFiles1stRowOnly::ShowDroppedUUID(CWnd* wnd, const CUUID& uuid, const CRow&, COleDataObject*)
{
    const std::string text = uuid.ToString(CUUID::uuidFmt);
    // Widening char by char is correct only for ASCII, such as hexadecimal digits and hyphens.
    wnd->SetWindowText(std::wstring(text.begin(), text.end()).c_str());
    return true;
}

} // namespace NVDragAndDropOptimize
