#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

class QHeaderView;

namespace kez::ui {
class HeaderView;
}

// A header control. Over a list it adopts the list view's header, so its items are the
// list's columns and its order array their display order; the list creates it.
class CHeaderCtrl : public CWnd
{
public:
    CHeaderCtrl() = default;

    int GetItemCount() const;
    // Reads and changes the fields pHeaderItem->mask names. HDI_WIDTH is the section's
    // width; HDF_SORTUP/HDF_SORTDOWN paint a sort mark right of the text and HDF_BITMAP the
    // item's bitmap (right of the text with HDF_BITMAP_ON_RIGHT). Text is copied truncated
    // to cchTextMax - 1.
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);
    // HHT_ONDIVIDER within a few pixels of a section's right edge (iItem that section, the
    // last of zero width when several meet), HHT_ONHEADER over a section, else
    // HHT_NOWHERE / HHT_TORIGHT. Answers iItem.
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) const;
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    // Fills piArray with the item index at each display position; iCount -1 means all.
    BOOL GetOrderArray(LPINT piArray, int iCount = -1) const;
    // piArray holds each item index once, by display position.
    BOOL SetOrderArray(int iCount, LPINT piArray);
    // The item index at a display position, -1 when out of range.
    int OrderToIndex(int nOrder) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A list's header goes only with its list, whose view keeps using the widget.
    BOOL DestroyWindow() override;

    // For the list: creates this window over an existing header widget.
    BOOL CreateOver(QHeaderView* header, CWnd* pParentWnd);
    // For the layer: the header's events, sent as WM_NOTIFY to the header's parent (the
    // list, whose OnNotify sees them) with the header's control id, 0 over a list.
    void OnHeaderRightClick(int x, int y);
    void OnHeaderNotify(UINT code, int item, int button, const HDITEM* pItem);

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    QHeaderView* Header() const;

    QHeaderView* m_adopt = nullptr;
    bool m_adopted = false;
};
