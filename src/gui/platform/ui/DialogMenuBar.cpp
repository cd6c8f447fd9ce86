#include "gui/platform/ui/DialogMenuBar.h"

#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/Wnd.h"

#include <QMenuBar>

namespace kez::ui {

CDialogMenuBar::CDialogMenuBar() = default;

CDialogMenuBar::~CDialogMenuBar()
{
    // The bar belongs to the dialog's widget; it must not show a menu that is gone.
    if (m_bar)
        m_bar->clear();
}

BOOL CDialogMenuBar::Create(CWnd& dialog, UINT nIDMenu)
{
    QWidget* widget = dialog.GetWidget();
    if (!widget || m_menu || !IsUiThread())
        return FALSE;
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(nIDMenu))
        return FALSE;
    auto* bar = new QMenuBar(widget);
    if (!FillMenuBar(bar, *menu, &dialog)) {
        delete bar;
        return FALSE;
    }
    const int height = bar->sizeHint().height();
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && child != bar && !child->isWindow())
            child->move(child->x(), child->y() + height);
    }
    bar->setGeometry(0, 0, widget->width(), height);
    widget->resize(widget->width(), widget->height() + height);
    bar->show();
    m_menu = std::move(menu);
    m_bar = bar;
    m_nHeight = height;
    return TRUE;
}

} // namespace kez::ui
