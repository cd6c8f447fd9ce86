#include "gui/serverdiff/options/DropTargetServerArchive.h"

#include "base/abstractdata/RowExternalFile.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"

CVDropTargetServerArchive::~CVDropTargetServerArchive() = default;

bool CVDropTargetServerArchive::Accepts(CWnd* wnd, COleDataObject* dataObject) const
{
    return m_state.m_usFoundFormat == ClipboardUtility::GetFormatKezArchives() && dataObject != nullptr &&
           wnd != nullptr && wnd->GetSafeHwnd() != nullptr && wnd->GetParent() != nullptr;
}

DROPEFFECT CVDropTargetServerArchive::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD, CPoint)
{
    return Accepts(wnd, dataObject) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetServerArchive::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT, DROPEFFECT, CPoint)
{
    if (Accepts(wnd, dataObject)) {
        ClipboardUtility::CClipboardKezArchives archives;
        if (ClipboardUtility::ReadFromDataObject(*dataObject, archives, false) && !archives.GetRows().empty()) {
            // Further archives are ignored.
            const auto* first = dynamic_cast<const CRowExternalFilePrimaryKey*>(archives.GetRows().front());
            auto* pane = dynamic_cast<CServerDiffOptionsView*>(wnd->GetParent());
            if (first && pane) {
                SFilePathParts path;
                path.m_Folder = first->GetDirectory();
                path.m_Name = first->GetFileName();
                path.m_Extension = first->GetExtension();
                pane->OnArchiveDropped(wnd, path);
            }
        }
    }
    ResetCache();
    return DROPEFFECT_NONE;
}

void CVDropTargetServerArchive::OnDragLeave(CWnd* wnd)
{
    ResetCache();
    CKezDropTargetCachedKezFilesAndKezArchives::OnDragLeave(wnd);
}

ClipboardUtility::CKezDropTarget* CVDropTargetServerArchive::Clone() const
{
    return new CVDropTargetServerArchive(*this);
}
