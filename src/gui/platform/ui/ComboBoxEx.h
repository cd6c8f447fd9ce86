#pragma once

#include "gui/platform/ui/ComboBox.h"

#include <vector>

class CImageList;

// An extended combo box: items with a text, an image, a selected image (drawn while the
// item is highlighted in the list), an indent in steps of CBE_INDENT_PIXELS and an
// lParam, which is the item data the combo members read. Images come from the image
// list, which the caller keeps alive while it is set.
class CComboBoxEx : public CComboBox
{
public:
    CComboBoxEx() = default;

    // iItem -1 or the count appends; answers the new index, -1 on failure.
    int InsertItem(const COMBOBOXEXITEM* pCBItem);
    // Reads the fields the mask names; the text is cut to cchTextMax - 1 characters.
    BOOL GetItem(COMBOBOXEXITEM* pCBItem) const;
    BOOL SetItem(const COMBOBOXEXITEM* pCBItem);
    // Answers the count left, CB_ERR for a bad index.
    int DeleteItem(int iIndex);
    using CComboBox::DeleteItem;
    // Answers the list set before.
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    CComboBox* GetComboBoxCtrl() { return this; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    LPCWSTR GetDefaultClassName() const override { return L"ComboBoxEx32"; }

private:
    struct ItemImages
    {
        int image = -1;
        int selectedImage = -1;
        int overlay = 0;
        int indent = 0;
    };

    BOOL Apply(int nIndex, const COMBOBOXEXITEM& item);
    void Paint(int nIndex);

    CImageList* m_images = nullptr;
    // Parallel to the items.
    std::vector<ItemImages> m_itemImages;
};
