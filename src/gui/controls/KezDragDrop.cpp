#include "gui/controls/KezDragDrop.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/servers/KezDbServerBase.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <memory>
#include <utility>

namespace ClipboardUtility {

// ---- Data sources ----

void COleDataSourceKez::SetClipboardObject(CClipboardObject* object, bool offerData)
{
    if (offerData && (!object || !CacheClipboardObject(*this, *object)))
        return;
    SetClipboard();
}

DROPEFFECT COleDataSourceKez::DoDragDropObject(CClipboardObject* object, DROPEFFECT allowed, const RECT* startRect,
                                               COleDropSource* dropSource)
{
    if (!object || !CacheClipboardObject(*this, *object))
        return DROPEFFECT_NONE;
    return DoDragDrop(allowed, startRect, dropSource);
}

bool CacheClipboardObject(COleDataSource& dataSource, CClipboardObject& object, CLIPFORMAT format)
{
    if (!format)
        format = object.GetClipboardFormat();
    if (!format)
        return false;
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 4096);
    {
        CArchive ar(file.Buffer(), CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    dataSource.CacheGlobalData(format, file.Detach());
    return true;
}

// ---- Drop source ----

COleDropSourceKez::COleDropSourceKez(CImageList* dragImage, CWnd* wnd) : m_pImage(dragImage), m_pWnd(wnd)
{
    if (m_pImage && m_pImage->GetImageCount() > 0)
        SetDragImage(m_pImage->GetImage(0), QPoint(-12, 0));
}

COleDropSourceKez::~COleDropSourceKez()
{
    delete m_pImage;
}

LRESULT COleDropSourceKez::GiveFeedback(DROPEFFECT dropEffect)
{
    // Qt moves the drag pixmap with the pointer itself.
    ++m_nFeedback;
    return COleDropSource::GiveFeedback(dropEffect);
}

// ---- Copy and drag ----

bool PutOnClipboardOrDrag(CClipboardObject& object, bool drag, COleDropSourceKez* dropSource)
{
    std::unique_ptr<COleDropSourceKez> source(dropSource);
    if (source && !drag)
        return false;
    const bool rightButton = (GetMouseKeyState() & MK_RBUTTON) != 0;
    const bool copy = !drag || (object.UseDelayedRendering() && rightButton);
    COleDataSourceKez* dataSource = object.CreateDataSource(copy);
    if (!dataSource)
        return false;
    if (!drag) {
        // Names paste into a text editor as well.
        if (std::wstring text = object.GetPlainText(); !text.empty())
            dataSource->CacheText(std::move(text));
        dataSource->SetClipboardObject(&object, true);
        dataSource->InternalRelease();
        return true;
    }
    constexpr DROPEFFECT kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    if (rightButton)
        dataSource->SetClipboardObject(&object, false);
    dataSource->DoDragDropObject(&object, kAll, nullptr, source.get());
    // The object of a left-button drag goes away with the caller.
    dataSource->ForgetObject();
    dataSource->InternalRelease();
    return true;
}

namespace {

template <class Object, class AddRowOf>
void CopyOrDragSelected(CVListCtrl& list, Object& object, bool drag, AddRowOf addRow)
{
    int index = list.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0)
        return;
    std::unique_ptr<COleDropSourceKez> source;
    if (drag) {
        source = std::make_unique<COleDropSourceKez>(list.CreateDragImageOfSelection(nullptr, 10), nullptr);
    }
    for (; index >= 0; index = list.GetNextItem(index, LVNI_SELECTED)) {
        CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(index));
        if (!row)
            return;
        addRow(*row);
    }
    PutOnClipboardOrDrag(object, drag, source.release());
}

} // namespace

void CopyOrDragSelectedRowFiles(bool archive, CVListCtrl& list, const std::wstring& source, DWORD operationCode,
                                bool drag, const CUUID* folder)
{
    CClipboardKezFiles object(source, operationCode, archive);
    CopyOrDragSelected(list, object, drag, [&](CRowForVListCtrl& row) {
        if (folder) {
            if (auto* file = dynamic_cast<CRowFiles*>(&row); file && !file->HasColumn(CRowFiles::eColFolderUUID))
                file->SetOrAddSourceFolderUUID(folder->GetGUID());
        }
        object.AddRow(row);
    });
}

void CopyOrDragSelectedRowKeywords(CVListCtrl& list, const std::wstring& source, DWORD operationCode, bool drag)
{
    CClipboardKezKeywords object(source, operationCode);
    CopyOrDragSelected(list, object, drag, [&](CRowForVListCtrl& row) { object.AddRow(row); });
}

bool CopyOrDragRowArchive(const CRow& row, DWORD operationCode, bool drag, CImageList* dragImage)
{
    std::unique_ptr<COleDropSourceKez> source;
    if (drag)
        source = std::make_unique<COleDropSourceKez>(dragImage, nullptr);
    else
        delete dragImage;
    CClipboardKezArchives object(operationCode);
    object.AddRow(row);
    return PutOnClipboardOrDrag(object, drag, source.release());
}

namespace {

bool HasFolderOfItsOwn(const CRowFiles& row)
{
    const AD<CUUID>* folder = row.GetFolderUUIDValue();
    return folder && !folder->IsNull();
}

CRowFiles* FileRowOfItem(const CTreeCtrl& tree, HTREEITEM item)
{
    return item ? dynamic_cast<CRowFiles*>(reinterpret_cast<CRow*>(tree.GetItemData(item))) : nullptr;
}

} // namespace

bool CopyOrDragTreeItemRowFiles(CTreeCtrl& tree, HTREEITEM item, DWORD operationCode, bool drag)
{
    CRowFiles* row = FileRowOfItem(tree, item);
    if (!row)
        return false;
    const auto* server = dynamic_cast<const CKezDbServerBase*>(row->GetKezDbServer());
    if (!server)
        return false;
    CUUID folder;
    bool hasFolder = false;
    if (!HasFolderOfItsOwn(*row) && !row->GetUUID().IsNull()) {
        if (const HTREEITEM parent = tree.GetParentItem(item)) {
            if (const CRowFiles* parentRow = FileRowOfItem(tree, parent)) {
                folder = parentRow->GetUUID();
                hasFolder = true;
            }
        }
    }
    return CopyOrDragRowFiles(false, tree, item, *row, CKezDbServerBase::GetDisplayName(server), operationCode, drag,
                              hasFolder ? &folder : nullptr);
}

bool CopyOrDragRowFiles(bool archive, CTreeCtrl& tree, HTREEITEM item, CRowFiles& row, const std::wstring& source,
                        DWORD operationCode, bool drag, const CUUID* folder)
{
    std::unique_ptr<COleDropSourceKez> dropSource;
    if (drag)
        dropSource = std::make_unique<COleDropSourceKez>(item ? tree.CreateDragImage(item) : nullptr, nullptr);
    CClipboardKezFiles object(source, operationCode, archive);
    if (folder && !row.GetUUID().IsNull() && !HasFolderOfItsOwn(row))
        row.AddFolderUUID(folder->GetGUID());
    object.AddRow(row);
    return PutOnClipboardOrDrag(object, drag, dropSource.release());
}

bool CopyOrDragRowAddOnTemplate(CTreeCtrl& tree, HTREEITEM item, const std::wstring& source, const CRow& row,
                                DWORD operationCode, bool drag)
{
    if (!item)
        return false;
    std::unique_ptr<COleDropSourceKez> dropSource;
    if (drag)
        dropSource = std::make_unique<COleDropSourceKez>(tree.CreateDragImage(item), nullptr);
    CClipboardKezAddOnTemplates object(source, operationCode);
    object.AddRow(row);
    return PutOnClipboardOrDrag(object, drag, dropSource.release());
}

// ---- Drop target ----

CKezDropTarget::CKezDropTarget(CLIPFORMAT format)
{
    AddFormat(format);
}

CKezDropTarget::CKezDropTarget(const CKezDropTarget& other)
    : COleDropTarget(), m_formats(other.m_formats), m_state(other.m_state)
{
}

CKezDropTarget& CKezDropTarget::operator=(const CKezDropTarget& other)
{
    m_formats = other.m_formats;
    m_state = other.m_state;
    return *this;
}

void CKezDropTarget::AddFormat(CLIPFORMAT format)
{
    if (format >= 1 && format <= 0xFFFE)
        m_formats.insert(format);
}

DROPEFFECT CKezDropTarget::EffectOfKeys(DWORD keyState, DWORD* operation)
{
    const bool ctrl = keyState & MK_CONTROL;
    const bool shift = keyState & MK_SHIFT;
    DWORD op = kOperationLink;
    DROPEFFECT effect = DROPEFFECT_LINK;
    if (ctrl && shift) {
        effect = DROPEFFECT_COPY;
    } else if (keyState & MK_ALT) {
        effect = DROPEFFECT_LINK;
    } else if (ctrl) {
        effect = DROPEFFECT_COPY;
        op = kOperationDuplicate;
    } else if (shift) {
        effect = DROPEFFECT_MOVE;
        op = kOperationMove;
    }
    if (operation)
        *operation = op;
    return effect;
}

DROPEFFECT CKezDropTarget::OnDragEnter(CWnd*, COleDataObject* dataObject, DWORD keyState, CPoint)
{
    m_state.m_bRightButtonDrag = (keyState & MK_RBUTTON) != 0;
    m_state.m_usFoundFormat = 0;
    for (CLIPFORMAT format : m_formats) {
        if (dataObject && dataObject->IsDataAvailable(format)) {
            m_state.m_usFoundFormat = format;
            break;
        }
    }
    return m_state.m_usFoundFormat ? EffectOfKeys(keyState) : DROPEFFECT_NONE;
}

DROPEFFECT CKezDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD keyState, CPoint)
{
    const DROPEFFECT effect = EffectOfKeys(keyState, &m_state.m_dwOperation);
    if (m_state.m_usFoundFormat == SDropState::kUndetermined || m_state.m_usFoundFormat == 0)
        return DROPEFFECT_NONE;
    return effect;
}

BOOL CKezDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT CKezDropTarget::GetDropEffect(DWORD keyState, bool checkFormat)
{
    if (m_state.m_usFoundFormat == SDropState::kUndetermined)
        return DROPEFFECT_NONE;
    if (checkFormat && !HasAcceptedFormat())
        return DROPEFFECT_NONE;
    return EffectOfKeys(keyState);
}

bool CKezDropTarget::HasAcceptedFormat()
{
    if (m_state.m_usFoundFormat == SDropState::kUndetermined) {
        m_state.m_usFoundFormat = 0;
        COleDataObject dataObject;
        if (dataObject.AttachClipboard()) {
            for (CLIPFORMAT format : m_formats) {
                if (dataObject.IsDataAvailable(format)) {
                    m_state.m_usFoundFormat = format;
                    break;
                }
            }
        }
    }
    return m_state.m_usFoundFormat != 0;
}

// ---- Registration ----

CKezDropable::~CKezDropable()
{
    for (auto& [wnd, entry] : m_targets) {
        entry.first->Revoke();
        if (entry.second)
            delete entry.first;
    }
}

bool CKezDropable::Register(CWnd* wnd, CKezDropTarget* target, bool owned)
{
    if (!target->Register(wnd)) {
        if (owned)
            delete target;
        return false;
    }
    m_targets[wnd] = {target, owned};
    return true;
}

bool CKezDropable::RegisterDropTarget(CWnd* wnd, const CKezDropTarget& prototype)
{
    if (m_targets.count(wnd))
        return true;
    CKezDropTarget* clone = prototype.Clone();
    return clone && Register(wnd, clone, true);
}

bool CKezDropable::RegisterDropTarget(CWnd* wnd, CKezDropTarget* target)
{
    if (m_targets.count(wnd))
        return true;
    return target && Register(wnd, target, false);
}

void CKezDropable::RevokeDropTarget(CWnd* wnd)
{
    const auto it = m_targets.find(wnd);
    if (it == m_targets.end())
        return;
    it->second.first->Revoke();
    if (it->second.second)
        delete it->second.first;
    m_targets.erase(it);
}

CKezDropTarget* CKezDropable::GetDropTarget(CWnd* wnd) const
{
    const auto it = m_targets.find(wnd);
    return it != m_targets.end() ? it->second.first : nullptr;
}

} // namespace ClipboardUtility
