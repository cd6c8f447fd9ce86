/*
 * Implements an extended combo box by answering its window messages over a Qt item model. The
 * public calls check for a window and send a message; DefWindowProc does the work and leaves the
 * list itself to CComboBox. Text and item data live in the base control, while image indices and
 * indents live in m_itemImages, which must hold one entry per item in the same order. Changes run
 * through Apply, which stores the fields, and then Paint, which copies them into the model's
 * roles.
 */
#include "gui/platform/ui/ComboBoxEx.h"

#include "gui/platform/ui/ImageList.h"

#include <QStandardItemModel>

#include <algorithm>

// Without a window or a description nothing is sent and the answer is -1, the same value as a
// refused insert.
int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* pCBItem)
{
    return m_hWnd && pCBItem ? static_cast<int>(SendMessage(CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pCBItem)))
                             : -1;
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* pCBItem) const
{
    return m_hWnd && pCBItem ? static_cast<BOOL>(SendMessage(CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(pCBItem)))
                             : FALSE;
}

BOOL CComboBoxEx::SetItem(const COMBOBOXEXITEM* pCBItem)
{
    return m_hWnd && pCBItem ? static_cast<BOOL>(SendMessage(CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(pCBItem)))
                             : FALSE;
}

int CComboBoxEx::DeleteItem(int iIndex)
{
    // The platform's headers define CBEM_DELETEITEM as CB_DELETESTRING, so that case in
    // DefWindowProc serves it and drops the item's ItemImages too.
    return m_hWnd ? static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(iIndex))) : CB_ERR;
}

CImageList* CComboBoxEx::SetImageList(CImageList* pImageList)
{
    return m_hWnd
               ? reinterpret_cast<CImageList*>(SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList)))
               : nullptr;
}

CImageList* CComboBoxEx::GetImageList() const
{
    return m_hWnd ? reinterpret_cast<CImageList*>(SendMessage(CBEM_GETIMAGELIST)) : nullptr;
}

// Rebuilds the three display roles of one item from m_itemImages and the current image list. An
// index outside the entries or the model is ignored.
void CComboBoxEx::Paint(int nIndex)
{
    QStandardItemModel* model = Model();
    if (!model || nIndex < 0 || nIndex >= static_cast<int>(m_itemImages.size()) || nIndex >= model->rowCount())
        return;
    QStandardItem* item = model->item(nIndex);
    const ItemImages& images = m_itemImages[static_cast<std::size_t>(nIndex)];
    const QPixmap image = m_images ? m_images->GetImage(images.image) : QPixmap();
    const QPixmap selected = m_images ? m_images->GetImage(images.selectedImage) : QPixmap();
    // An invalid QVariant clears the role, so an item that loses its image, or a control that
    // loses its list, shows no stale pixmap.
    item->setData(image.isNull() ? QVariant() : QVariant(image), Qt::DecorationRole);
    item->setData(selected.isNull() ? QVariant() : QVariant(selected), kez::ui::kComboItemSelectedImageRole);
    item->setData(images.indent > 0 ? QVariant(images.indent) : QVariant(), kez::ui::kComboItemIndentRole);
}

// Only fields whose mask bit is set are changed; the others keep their stored values. The item's
// ItemImages entry must already exist, because it is indexed here.
BOOL CComboBoxEx::Apply(int nIndex, const COMBOBOXEXITEM& item)
{
    QStandardItemModel* model = Model();
    if (!model || nIndex < 0 || nIndex >= model->rowCount())
        return FALSE;
    ItemImages& images = m_itemImages[static_cast<std::size_t>(nIndex)];
    if (item.mask & CBEIF_TEXT)
        model->item(nIndex)->setText(item.pszText ? QString::fromWCharArray(item.pszText) : QString());
    if (item.mask & CBEIF_IMAGE)
        images.image = item.iImage;
    if (item.mask & CBEIF_SELECTEDIMAGE)
        images.selectedImage = item.iSelectedImage;
    if (item.mask & CBEIF_OVERLAY)
        images.overlay = item.iOverlay;
    // A negative indent is stored as 0, so -2 reads back as 0.
    if (item.mask & CBEIF_INDENT)
        images.indent = std::max(item.iIndent, 0);
    if (item.mask & CBEIF_LPARAM)
        CComboBox::DefWindowProc(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), item.lParam);
    Paint(nIndex);
    return TRUE;
}

LRESULT CComboBoxEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QStandardItemModel* model = Model();
    if (!model)
        return CComboBox::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case CBEM_INSERTITEMW: {
        const auto* item = reinterpret_cast<PCCOMBOBOXEXITEMW>(lParam);
        if (!item)
            return -1;
        const int count = model->rowCount();
        // With three items, 0 to 2 insert before an item, -1 and 3 append, and 4 or -2 is refused.
        const auto wanted = static_cast<int>(item->iItem);
        if (wanted < -1 || wanted > count)
            return -1;
        const int position = wanted < 0 ? count : wanted;
        const std::wstring text = (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : L"";
        // Extended items keep their given place: no sorting.
        const auto inserted = static_cast<int>(CComboBox::DefWindowProc(CB_INSERTSTRING, static_cast<WPARAM>(position),
                                                                        reinterpret_cast<LPARAM>(text.c_str())));
        if (inserted < 0)
            return -1;
        // The entry goes in before Apply runs, since Apply writes to it by index.
        m_itemImages.insert(m_itemImages.begin() + inserted, ItemImages{});
        Apply(inserted, *item);
        return inserted;
    }
    case CBEM_SETITEMW: {
        const auto* item = reinterpret_cast<PCCOMBOBOXEXITEMW>(lParam);
        if (!item)
            return FALSE;
        // iItem -1 is the selection field, which shows the current item.
        const int index = item->iItem == -1 ? static_cast<int>(CComboBox::DefWindowProc(CB_GETCURSEL, 0, 0))
                                            : static_cast<int>(item->iItem);
        return Apply(index, *item);
    }
    case CBEM_GETITEMW: {
        auto* item = reinterpret_cast<PCOMBOBOXEXITEMW>(lParam);
        if (!item)
            return FALSE;
        const int index = item->iItem == -1 ? static_cast<int>(CComboBox::DefWindowProc(CB_GETCURSEL, 0, 0))
                                            : static_cast<int>(item->iItem);
        if (index < 0 || index >= model->rowCount() || index >= static_cast<int>(m_itemImages.size()))
            return FALSE;
        const ItemImages& images = m_itemImages[static_cast<std::size_t>(index)];
        // Text comes first because it is the only field that can fail: on FALSE no field of the
        // caller's structure has been written.
        if (item->mask & CBEIF_TEXT) {
            if (!item->pszText || item->cchTextMax <= 0)
                return FALSE;
            const std::wstring text = model->item(index)->text().toStdWString();
            // One place is kept for the NUL: "Hello" with a cchTextMax of 4 gives "Hel", and with
            // 1 an empty string.
            const std::size_t count = std::min(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(text.begin(), count, item->pszText);
            item->pszText[count] = L'\0';
        }
        if (item->mask & CBEIF_IMAGE)
            item->iImage = images.image;
        if (item->mask & CBEIF_SELECTEDIMAGE)
            item->iSelectedImage = images.selectedImage;
        if (item->mask & CBEIF_OVERLAY)
            item->iOverlay = images.overlay;
        if (item->mask & CBEIF_INDENT)
            item->iIndent = images.indent;
        if (item->mask & CBEIF_LPARAM)
            item->lParam = static_cast<LPARAM>(CComboBox::DefWindowProc(CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
        return TRUE;
    }
    case CB_DELETESTRING: {
        const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
        const LRESULT left = CComboBox::DefWindowProc(message, wParam, lParam);
        // The entry is erased only after the base has removed the item, so a bad index leaves both
        // lists unchanged and in step.
        if (left != CB_ERR && index >= 0 && index < static_cast<int>(m_itemImages.size()))
            m_itemImages.erase(m_itemImages.begin() + index);
        return left;
    }
    case CB_RESETCONTENT:
        m_itemImages.clear();
        return CComboBox::DefWindowProc(message, wParam, lParam);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const LRESULT inserted = CComboBox::DefWindowProc(message, wParam, lParam);
        // The entry goes where the base reports the item, which need not be the end in a sorted
        // list. Negative answers are errors and add nothing.
        if (inserted >= 0 && inserted <= static_cast<LRESULT>(m_itemImages.size()))
            m_itemImages.insert(m_itemImages.begin() + inserted, ItemImages{});
        return inserted;
    }
    // The items hold pixmaps taken from the old list, so each one is painted again. The old list
    // is handed back and not deleted; the control owns neither.
    case CBEM_SETIMAGELIST: {
        CImageList* previous = m_images;
        m_images = reinterpret_cast<CImageList*>(lParam);
        for (int i = 0; i < model->rowCount(); ++i)
            Paint(i);
        return reinterpret_cast<LRESULT>(previous);
    }
    case CBEM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_images);
    case CBEM_GETCOMBOCONTROL:
        return reinterpret_cast<LRESULT>(m_hWnd);
    default:
        return CComboBox::DefWindowProc(message, wParam, lParam);
    }
}
