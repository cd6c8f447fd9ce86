#pragma once

#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"

// The case-sensitive toolbar combo whose item data are pointers to keys of type TKey. The
// combo never owns the keys: whoever adds an entry deletes its key.
template <class TKey> class CVMFCToolBarComboBoxButtonKeyedCS : public CVMFCToolBarComboBoxButtonCS
{
public:
    CVMFCToolBarComboBoxButtonKeyedCS() = default;
    CVMFCToolBarComboBoxButtonKeyedCS(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CVMFCToolBarComboBoxButtonCS(uiID, iImage, dwStyle, iWidth)
    {
    }

    // The key of the entry; null for none.
    TKey* GetKey(int index) const
    {
        if (index < 0 || index >= static_cast<int>(GetCount()))
            return nullptr;
        return reinterpret_cast<TKey*>(GetItemData(index));
    }
    // The first entry from the top whose key equals key; -1 for none.
    int FindKey(const TKey& key) const
    {
        for (int i = 0; i < static_cast<int>(GetCount()); ++i) {
            const TKey* entry = GetKey(i);
            if (entry && *entry == key)
                return i;
        }
        return -1;
    }
};
