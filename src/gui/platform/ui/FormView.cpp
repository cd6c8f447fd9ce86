#include "gui/platform/ui/FormView.h"

#include <QPalette>
#include <QWidget>

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_CREATE()
END_MESSAGE_MAP()

QWidget* CFormView::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* widget = CScrollView::CreateWidget(cs, parentWidget);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    widget->setPalette(palette);
    return widget;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    SetScrollSizes(MM_TEXT, CSize(std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)));
    return 0;
}
