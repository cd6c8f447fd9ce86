#pragma once

#include "platform/ui/ListViewDefs.h"
#include "platform/ui/Wnd.h"

class QHeaderView;

// A header control. Over a list it adopts the list view's header, so its items are the
// list's columns and its order array their display order; the list creates it.
class CHeaderCtrl : public CWnd
{
public:
    CHeaderCtrl() = default;

    int GetItemCount() const;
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

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    QHeaderView* Header() const;

    QHeaderView* m_adopt = nullptr;
    bool m_adopted = false;
};
