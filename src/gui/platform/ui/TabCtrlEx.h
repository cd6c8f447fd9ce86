#pragma once

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/TabCtrl.h"

#include <QPointer>

class CImageList;
class QObject;

// What a tab's item data points to when the tab's text takes a colour of its own: the
// item's lParam holds a CTabCtrlExSupplier*.
class CTabCtrlExSupplier
{
public:
    virtual ~CTabCtrlExSupplier() = default;
    // True with the colour of the tab's text; false keeps the control's normal colour.
    virtual bool UseTextColor(COLORREF& color) = 0;

    static LPARAM ToParam(CTabCtrlExSupplier* supplier) { return reinterpret_cast<LPARAM>(supplier); }
    static CTabCtrlExSupplier* FromParam(LPARAM param) { return reinterpret_cast<CTabCtrlExSupplier*>(param); }
};

// A tab control that draws each tab's image from its image list and its text in the
// colour the tab's supplier gives. Both are asked again whenever the tabs are painted.
class CTabCtrlEx : public CTabCtrl
{
public:
    CTabCtrlEx();
    ~CTabCtrlEx() override;

    // The list stays the caller's; answers the previous one.
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const { return m_pImageList; }

    // The colour the tab's text is drawn in now: false for the normal colour (no supplier,
    // or one that gives none).
    bool GetItemTextColor(int nItem, COLORREF& color) const;
    // Applies the images and the suppliers' colours to the tabs; answers whether any
    // changed.
    bool SyncItems();

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    CImageList* m_pImageList = nullptr;
    QPointer<QObject> m_filter;
};
