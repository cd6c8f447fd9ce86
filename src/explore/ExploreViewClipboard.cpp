// The folders-and-files list's keyboard, clipboard, drags out of the list, paste, delete and
// the commands of the right-drag menu.

#include "explore/ExploreView.h"

#include "abstractdata/RowExternalFile.h"
#include "controls/ClipboardObjects.h"

BOOL CVExploreView::PreTranslateMessage(MSG* pMsg)
{
    return CVViewWithFrameBase<CVExploreFrame>::PreTranslateMessage(pMsg);
}

void CVExploreView::SetPendingExternalFiles(std::span<CRowExternalFile* const> files, int dropIndex)
{
    m_vecPendingDrop.clear();
    // The files are cloned, so the pending drop does not depend on the caller's rows. Null entries
    // are skipped, which can leave fewer pending rows than files.
    for (const CRowExternalFile* file : files)
        if (file)
            m_vecPendingDrop.emplace_back(file->Clone());
    m_iPendingDropIndex = dropIndex;
}

void CVExploreView::ClearPendingDrop()
{
    // Must be read before clear(), which would make each drop look as if it had no rows. With no
    // rows pending, the clipboard is emptied.
    const bool hadRows = !m_vecPendingDrop.empty();
    m_vecPendingDrop.clear();
    // -1 stands for no drop position, as 0 is a valid index.
    m_iPendingDropIndex = -1;
    if (!hadRows)
        ClipboardUtility::EmptyClipboard();
}

bool CVExploreView::PutSelectionOnClipboard(DWORD)
{
    return false;
}

void CVExploreView::BeginDragSelection(bool) {}

void CVExploreView::DoPaste() {}

CVExploreView::SPasteOffer CVExploreView::GetPasteOffer()
{
    return {};
}

void CVExploreView::DoDelete(UINT) {}

void CVExploreView::OnPopupLcFoldersAndFilesRightDrag(UINT)
{
    // Whatever the command id, the pending drop ends here and its rows are released.
    ClearPendingDrop();
}

void CVExploreView::ImportExternalFiles(std::span<CRow* const>, const CUUID&) {}

void CVExploreView::ImportExternalFilesAtPoint(std::span<CRowExternalFile* const>, CPoint) {}
