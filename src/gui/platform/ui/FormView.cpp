/*
 * Builds a scrolling form whose scroll range starts at its creation size. On the initial update,
 * after the base class has done its part, controls are fitted to their texts and subclasses hear
 * which ones changed.
 */
#include "gui/platform/ui/FormView.h"

#include "gui/platform/ui/LabelFit.h"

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

void CFormView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    FitControlsToText();
}

std::vector<CWnd*> CFormView::FitControlsToText()
{
    if (!GetSafeHwnd())
        return {};
    CRect client;
    GetViewClientRect(&client);
    const CSize total = GetTotalSize();
    // A form laid out to its window keeps to the window; one that scrolls grows.
    int width =
        IsScaleToFit() ? (client.IsRectEmpty() ? total.cx : client.Width()) : std::max<int>(client.Width(), total.cx);
    // Fields come first so that labels are fitted to the widened form: client 300, total 400 and a
    // shortfall of 25 give a width and scroll range of 425. A scale-to-fit form keeps its width.
    if (const int more = kez::ui::FieldsWidthShortfall(*this, width); more > 0 && !IsScaleToFit()) {
        width += more;
        SetScrollSizes(MM_TEXT, CSize(width, total.cy));
    }
    std::vector<CWnd*> changed = kez::ui::FitLabelsToText(*this, width);
    if (!changed.empty())
        OnControlsFitted(changed);
    return changed;
}
