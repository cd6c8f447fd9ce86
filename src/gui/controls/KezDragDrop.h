#pragma once

// Data sources that offer clipboard objects (rendering on demand), the drop source with
// its drag image, the copy-or-drag entry points, the drop-target base of every drop zone
// with the key rules for copy, move and link, and the mix-in that registers one drop
// target per child window.

#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CRowFiles;
class CTreeCtrl;
class CVListCtrl;

namespace ClipboardUtility {

// Renders an object at once; serves the kinds that do not render on demand.
class COleDataSourceKez : public COleDataSource
{
public:
    COleDataSourceKez() = default;

    // With offerData false only puts this source on the clipboard; else offers the object
    // too (rendered at once here) and puts the source on the clipboard when that worked.
    virtual void SetClipboardObject(CClipboardObject* object, bool offerData);
    // Offers the object and runs the drag; the drop's effect, none without an object.
    virtual DROPEFFECT DoDragDropObject(CClipboardObject* object, DROPEFFECT allowed, const RECT* startRect,
                                        COleDropSource* dropSource);
    // A source that refers to its caller's object stops offering it.
    virtual void ForgetObject() {}

protected:
    ~COleDataSourceKez() override = default;
};

// Renders the whole object now into a block cached under format (0: the object's own).
bool CacheClipboardObject(COleDataSource& dataSource, CClipboardObject& object, CLIPFORMAT format = 0);

// Offers one row-carrying object for rendering on demand.
template <class T> class COleDataSourceKezTyped : public COleDataSourceKez
{
public:
    // With copy the source renders the object at once and keeps the renderings, so the
    // object may change or go; else the caller keeps object alive while the source is in use.
    COleDataSourceKezTyped(T* object, bool copy) : m_pObject(copy ? nullptr : object)
    {
        if (!object)
            return;
        object->PrepareHeader();
        m_format = FormatOf(*object);
        if (copy) {
            for (LONG lindex : {-1L, 1L, 2L})
                m_rendered[RenderingIndex(lindex)] = WriteToByteArray(*object, lindex);
            m_bRendered = true;
        }
    }

    CLIPFORMAT GetFormat() const { return m_format; }
    // The object of a source that renders on demand; null for one that copied.
    T* GetObject() const { return m_pObject; }

    BOOL OnRenderFileData(FORMATETC* formatEtc, CMemFile* file) override
    {
        if (!HasData() || !formatEtc || !file || formatEtc->cfFormat != GetFormat())
            return FALSE;
        // Qt takes a rendering as it is; other files get a copy.
        auto* shared = dynamic_cast<COleRenderFile*>(file);
        if (shared && file->GetLength() != 0)
            shared = nullptr;
        if (m_bRendered) {
            const QByteArray& rendered = m_rendered[RenderingIndex(formatEtc->lindex)];
            if (shared)
                shared->ShareBytes(rendered);
            else
                file->Buffer().insert(file->Buffer().end(), rendered.begin(), rendered.end());
        } else if (shared) {
            shared->ShareBytes(WriteToByteArray(*m_pObject, formatEtc->lindex));
        } else {
            AppendToBytes(*m_pObject, formatEtc->lindex, file->Buffer());
        }
        return TRUE;
    }

    void SetClipboardObject(CClipboardObject*, bool offerData) override
    {
        if (!HasData())
            return;
        if (offerData)
            DelayRenderFileData(GetFormat());
        SetClipboard();
    }

    DROPEFFECT DoDragDropObject(CClipboardObject*, DROPEFFECT allowed, const RECT* startRect,
                                COleDropSource* dropSource) override
    {
        if (!HasData())
            return DROPEFFECT_NONE;
        DelayRenderFileData(GetFormat());
        return DoDragDrop(allowed, startRect, dropSource);
    }

    void ForgetObject() override { m_pObject = nullptr; }

protected:
    ~COleDataSourceKezTyped() override = default;

private:
    static CLIPFORMAT FormatOf(const T& object)
    {
        const CLIPFORMAT format = T().GetClipboardFormat();
        return format ? format : object.GetClipboardFormat();
    }
    // The whole object (lindex -1 or any other), the header (1) or the header and the first row (2).
    static std::size_t RenderingIndex(LONG lindex) { return lindex == 1 ? 1 : lindex == 2 ? 2 : 0; }
    bool HasData() const { return m_bRendered || m_pObject; }

    T* m_pObject;
    CLIPFORMAT m_format = 0;
    bool m_bRendered = false;
    QByteArray m_rendered[3];
};

// Shows the drag image 12 pixels right of the pointer.
class COleDropSourceKez : public COleDropSource
{
public:
    // Takes over the image list (may be null: then no image); window is recorded.
    COleDropSourceKez(CImageList* dragImage, CWnd* wnd);
    ~COleDropSourceKez() override;
    LRESULT GiveFeedback(DROPEFFECT dropEffect) override;
    // How often the effect changed during the drag.
    int GetFeedbackCount() const { return m_nFeedback; }
    bool HasImage() const { return m_pImage != nullptr; }

private:
    CImageList* m_pImage;
    CWnd* m_pWnd;
    int m_nFeedback = 0;
};

// ---- Copy and drag ----

// Takes over dropSource. False for a drop source without drag or when no data source
// could be made.
bool PutOnClipboardOrDrag(CClipboardObject& object, bool drag, COleDropSourceKez* dropSource);
void CopyOrDragSelectedRowFiles(bool archive, CVListCtrl& list, const std::wstring& source, DWORD operationCode,
                                bool drag, const CUUID* folder = nullptr);
void CopyOrDragSelectedRowKeywords(CVListCtrl& list, const std::wstring& source, DWORD operationCode, bool drag);
bool CopyOrDragRowArchive(const CRow& row, DWORD operationCode, bool drag, CImageList* dragImage);
// The file row in the item's data (a CRow*), sourced from its connected server's display
// name; a row without a folder of its own travels with its parent item's row as folder.
// False when nothing was put (no item, no file row, no connected server).
bool CopyOrDragTreeItemRowFiles(CTreeCtrl& tree, HTREEITEM item, DWORD operationCode, bool drag);
// Gives the row the folder, unless it has no identifier or a folder of its own already.
bool CopyOrDragRowFiles(bool archive, CTreeCtrl& tree, HTREEITEM item, CRowFiles& row, const std::wstring& source,
                        DWORD operationCode, bool drag, const CUUID* folder = nullptr);
bool CopyOrDragRowAddOnTemplate(CTreeCtrl& tree, HTREEITEM item, const std::wstring& source, const CRow& row,
                                DWORD operationCode, bool drag);

// ---- Drop targets ----

class CKezDropTarget : public COleDropTarget
{
public:
    struct SDropState
    {
        static constexpr WORD kUndetermined = 0xFFFF;
        WORD m_usFoundFormat = kUndetermined;
        bool m_bRightButtonDrag = false;
        DWORD m_dwOperation = 0;
    };

    // Accepts format when it lies between 1 and 0xFFFE.
    explicit CKezDropTarget(CLIPFORMAT format);
    CKezDropTarget(const CKezDropTarget& other);
    CKezDropTarget& operator=(const CKezDropTarget& other);
    ~CKezDropTarget() override = default;

    void AddFormat(CLIPFORMAT format);
    const std::set<CLIPFORMAT>& GetFormats() const { return m_formats; }
    SDropState& GetDropState() { return m_state; }
    const SDropState& GetDropState() const { return m_state; }

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override = 0;
    // A new copy of the target, owned by the caller.
    virtual CKezDropTarget* Clone() const = 0;

    DROPEFFECT GetDropEffect(DWORD keyState, bool checkFormat);
    // When still undetermined, looks at the clipboard once.
    bool HasAcceptedFormat();

    // The key rules: the drop effect, and the operation recorded in *operation.
    static DROPEFFECT EffectOfKeys(DWORD keyState, DWORD* operation = nullptr);

protected:
    std::set<CLIPFORMAT> m_formats;
    SDropState m_state;
};

class CKezDropable
{
public:
    CKezDropable() = default;
    CKezDropable(const CKezDropable&) = delete;
    CKezDropable& operator=(const CKezDropable&) = delete;
    virtual ~CKezDropable();

    // Registers a clone of prototype, owned; a window with a target keeps it (true).
    bool RegisterDropTarget(CWnd* wnd, const CKezDropTarget& prototype);
    // Registers target itself, not owned.
    bool RegisterDropTarget(CWnd* wnd, CKezDropTarget* target);
    void RevokeDropTarget(CWnd* wnd);
    CKezDropTarget* GetDropTarget(CWnd* wnd) const;

private:
    bool Register(CWnd* wnd, CKezDropTarget* target, bool owned);

    std::map<CWnd*, std::pair<CKezDropTarget*, bool>> m_targets;
};

} // namespace ClipboardUtility
