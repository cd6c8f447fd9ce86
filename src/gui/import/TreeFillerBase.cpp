/*
 * Creates tree items together with their records for the fillers, either one by one through the
 * static functions or collected in a batch. Both ways end in one insertion routine that runs on
 * the user-interface thread, while the records are allocated on the calling thread. A record
 * belongs to this code until the control accepts its item; from then on the item owns it. Records
 * without an accepted item are freed here and the refusal is reported. The batch keeps the order
 * of additions, so a folder that is inserted at once first sends out whatever waits before it.
 */
#include "gui/import/TreeFillerBase.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/UiThread.h"

namespace {

constexpr wchar_t kPlaceholderText[] = L"Dummy";

// UI thread only.
HTREEITEM InsertOnUi(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& text, STreeItemData* data, bool checked,
                     bool withPlaceholder)
{
    // The record's type alone picks the picture, which serves the normal and the selected state,
    // so selecting an item does not change its look.
    const int image = CTreeFillerBase::ImageOfType(data->ucType);
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    if (checked) {
        insert.item.mask |= TVIF_STATE;
        // State image 2 is the ticked box of a tree with check boxes; the macro shifts the index
        // into the state image bits, giving 0x2000. Without the tick no state is passed and the
        // control's default stays.
        insert.item.state = INDEXTOSTATEIMAGEMASK(2);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
    }
    HTREEITEM item = tree.InsertItem(&insert);
    if (item && withPlaceholder)
        tree.InsertItem(kPlaceholderText, 0, 0, item, TVI_LAST);
    return item;
}

void ReportRefusedItem(const std::wstring& path)
{
    const std::wstring message = L"The tree refused the item '" + path + L"'.";
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, message.c_str(), false);
}

} // namespace

void CTreeFillerBase::OnUiThread(const std::function<void()>& fn)
{
    if (kez::ui::IsUiThread()) {
        fn();
        return;
    }
    // When fn cannot be run, the variables it would have set keep their initial values, such as
    // the null handle in InsertItem, which is then handled like a refusal.
    if (!kez::ui::RunOnUiThread(fn))
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No user-interface thread for the tree.", false);
}

void CTreeFillerBase::DeleteItem(CVTreeCtrlEx& tree, HTREEITEM item)
{
    OnUiThread([&] { tree.DeleteItem(item); });
}

int CTreeFillerBase::ImageOfType(std::uint8_t type)
{
    switch (type) {
    case eImportFileTypeFolder:
        return 0;
    case eImportFileTypeArchive:
        return 1;
    case eImportFileTypeFont:
        return 3;
    case eImportFileTypeImage:
        return 4;
    case eImportFileTypeMaterial:
        return 5;
    case eImportFileTypeGeometry:
        return 6;
    case eImportFileTypeScene:
        return 7;
    default:
        return 2;
    }
}

HTREEITEM CTreeFillerBase::InsertItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                      const std::wstring& text, std::uint8_t type, std::uint32_t size, bool checked,
                                      bool withPlaceholder)
{
    auto* data = new STreeItemData{path, size, type, false};
    HTREEITEM item = nullptr;
    OnUiThread([&] { item = InsertOnUi(tree, parent, text, data, checked, withPlaceholder); });
    // Null after a refusal and also when no user-interface thread took the call; either way no
    // item owns the record, so it is freed here.
    if (!item) {
        delete data;
        ReportRefusedItem(path);
    }
    return item;
}

HTREEITEM CTreeFillerBase::InsertFileItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                          const std::wstring& text, std::uint8_t type, std::uint32_t size, bool checked,
                                          bool withPlaceholder, CTreeFillerInfoBase* info)
{
    HTREEITEM item = InsertItem(tree, parent, path, text, type, size, checked, withPlaceholder);
    if (item && info) {
        const STreeItemData* data = nullptr;
        // InsertItem hands back just the handle, so the record is fetched from the item. The tree
        // is read on the user-interface thread, but the notification goes out on the caller's
        // thread.
        OnUiThread([&] { data = reinterpret_cast<const STreeItemData*>(tree.GetItemData(item)); });
        if (data)
            info->Notify(eTreeFillerInfoFileAdded, *data);
    }
    return item;
}

HTREEITEM CTreeFillerBase::InsertFolderItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                            const std::wstring& text, bool checked, bool withPlaceholder,
                                            CTreeFillerInfoBase* info)
{
    HTREEITEM item = InsertItem(tree, parent, path, text, eImportFileTypeFolder, 0, checked, withPlaceholder);
    if (item && info) {
        const STreeItemData* data = nullptr;
        OnUiThread([&] { data = reinterpret_cast<const STreeItemData*>(tree.GetItemData(item)); });
        if (data)
            info->Notify(eTreeFillerInfoCreatingFolder, *data);
    }
    return item;
}

void CTreeFillerBase::ResetToPlaceholder(CVTreeCtrlEx& tree, HTREEITEM item)
{
    OnUiThread([&] {
        HTREEITEM child = tree.GetChildItem(item);
        while (child) {
            // The sibling is fetched before the deletion because a deleted handle can no longer be
            // asked for its neighbour.
            HTREEITEM next = tree.GetNextSiblingItem(child);
            tree.DeleteItem(child);
            child = next;
        }
        tree.InsertItem(kPlaceholderText, 0, 0, item, TVI_LAST);
    });
}

// ---- CTreeItemBatch ----

CTreeItemBatch::CTreeItemBatch(CVTreeCtrlEx& tree, HTREEITEM parent, CTreeFillerInfoBase* info)
    : m_tree(tree), m_hParent(parent), m_pInfo(info)
{
    m_vecPending.reserve(64);
}

CTreeItemBatch::~CTreeItemBatch()
{
    Flush();
}

void CTreeItemBatch::AddFile(const std::wstring& path, const std::wstring& text, std::uint8_t type, std::uint32_t size,
                             bool checked, bool withPlaceholder)
{
    auto* data = new STreeItemData{path, size, type, false};
    Add(text, data, checked, withPlaceholder);
    if (m_pInfo)
        m_pInfo->Notify(eTreeFillerInfoFileAdded, *data);
}

void CTreeItemBatch::AddFolder(const std::wstring& path, const std::wstring& text, bool checked, bool withPlaceholder)
{
    auto* data = new STreeItemData{path, 0, eImportFileTypeFolder, false};
    Add(text, data, checked, withPlaceholder);
    if (m_pInfo)
        m_pInfo->Notify(eTreeFillerInfoCreatingFolder, *data);
}

HTREEITEM CTreeItemBatch::InsertFolderNow(const std::wstring& path, const std::wstring& text, bool checked,
                                          bool withPlaceholder)
{
    // Sending the pending items first keeps the folder behind the entries added before it. The
    // handle is needed at once by a caller that fills the folder's own children, so this item
    // cannot wait in the batch.
    if (!Flush())
        return nullptr;
    return CTreeFillerBase::InsertFolderItem(m_tree, m_hParent, path, text, checked, withPlaceholder, m_pInfo);
}

void CTreeItemBatch::Add(const std::wstring& text, STreeItemData* data, bool checked, bool withPlaceholder)
{
    m_vecPending.push_back(SPending{text, data, checked, withPlaceholder});
    // Both limits are tested only when an item is added; no timer runs. With items arriving at 30,
    // 60, 90 and 120 ms after the last flush, the fourth one passes the 100 ms limit and all four
    // go out together.
    if (m_vecPending.size() >= kMaxPending || std::chrono::steady_clock::now() - m_lastFlush >= kMaxDelay)
        Flush();
}

bool CTreeItemBatch::Flush()
{
    // The delay restarts even when nothing is pending.
    m_lastFlush = std::chrono::steady_clock::now();
    if (m_vecPending.empty())
        return true;
    std::size_t inserted = 0;
    CTreeFillerBase::OnUiThread([&] {
        // The counter lives outside the lambda and stops at the first refused item, so afterwards
        // it separates the records the tree owns from those still owned here. It stays 0 if the
        // lambda never ran.
        for (; inserted < m_vecPending.size(); ++inserted) {
            const SPending& pending = m_vecPending[inserted];
            if (!InsertOnUi(m_tree, m_hParent, pending.text, pending.data, pending.checked, pending.withPlaceholder))
                break;
        }
    });
    bool ok = true;
    if (inserted < m_vecPending.size()) {
        ok = false;
        // The path is copied before the loop frees the record that holds it. With five pending
        // items and the third refused, the counter is 2: the first two records stay with their
        // items and the last three are deleted.
        const std::wstring path = m_vecPending[inserted].data->strPath;
        for (std::size_t i = inserted; i < m_vecPending.size(); ++i)
            delete m_vecPending[i].data;
        ReportRefusedItem(path);
    }
    // Every record now belongs to an item or is freed, so the entries must go before the
    // destructor flushes again.
    m_vecPending.clear();
    return ok;
}

void CTreeItemBatch::Discard()
{
    for (const SPending& pending : m_vecPending)
        delete pending.data;
    m_vecPending.clear();
}
