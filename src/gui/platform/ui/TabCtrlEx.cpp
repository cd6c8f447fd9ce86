/*
 * Adds images and text colours to the tabs of the base control. An event filter on the tab bar
 * calls SyncItems ahead of each paint, and SyncItems compares what a tab shows with what the image
 * list and the supplier give now, changing only what differs. The image index last applied is kept
 * as the tab's data in the bar; a tab without valid data gets its icon set afresh.
 */
#include "gui/platform/ui/TabCtrlEx.h"

#include "gui/platform/ui/ImageList.h"

#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QTabBar>
#include <QVariant>

#include <algorithm>

namespace {

// Brings the tabs up to date before they are painted.
class TabPaintFilter : public QObject
{
public:
    TabPaintFilter(QObject* parent, CTabCtrlEx* owner) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_owner)
            m_owner->SyncItems();
        return QObject::eventFilter(watched, event);
    }

private:
    CTabCtrlEx* m_owner;
};

} // namespace

CTabCtrlEx::CTabCtrlEx() = default;

CTabCtrlEx::~CTabCtrlEx()
{
    // The filter holds a plain pointer to this control, so it has to go before the base destructor
    // takes the window down. It is already null here if the bar was deleted first, since the bar
    // owns it.
    if (m_filter)
        delete m_filter.data();
}

QWidget* CTabCtrlEx::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* widget = CTabCtrl::CreateWidget(cs, parentWidget);
    if (QTabBar* bar = widget ? widget->findChild<QTabBar*>() : nullptr) {
        auto* filter = new TabPaintFilter(bar, this);
        bar->installEventFilter(filter);
        m_filter = filter;
    }
    return widget;
}

CImageList* CTabCtrlEx::SetImageList(CImageList* pImageList)
{
    CImageList* previous = m_pImageList;
    m_pImageList = pImageList;
    if (QTabBar* bar = TabBar()) {
        // The same index can mean another picture in the new list, so the remembered indexes are
        // dropped and the next paint sets every icon again.
        for (int i = 0; i < bar->count(); ++i)
            bar->setTabData(i, QVariant());
    }
    if (QTabBar* bar = TabBar())
        bar->update();
    return previous;
}

bool CTabCtrlEx::GetItemTextColor(int nItem, COLORREF& color) const
{
    TCITEMW item;
    item.mask = TCIF_PARAM;
    if (!GetItem(nItem, &item) || item.lParam == 0)
        return false;
    // Any non-zero lParam is taken for a supplier, so the tabs of this control must not carry
    // other data there, and a supplier has to outlive its tab's use of it.
    CTabCtrlExSupplier* supplier = CTabCtrlExSupplier::FromParam(item.lParam);
    return supplier && supplier->UseTextColor(color);
}

bool CTabCtrlEx::SyncItems()
{
    QTabBar* bar = TabBar();
    if (!bar)
        return false;
    const int count = std::min(GetItemCount(), bar->count());
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        TCITEMW item;
        item.mask = TCIF_IMAGE;
        GetItem(i, &item);
        // The image shown is kept with the tab, so it moves when tabs are inserted.
        const int image = m_pImageList ? item.iImage : -1;
        const QVariant shown = bar->tabData(i);
        // The setters ask for a repaint themselves. Calling them without a difference would make
        // every paint cause the next one.
        if (!shown.isValid() || shown.toInt() != image) {
            const QPixmap pixmap = m_pImageList && image >= 0 ? m_pImageList->GetImage(image) : QPixmap();
            bar->setTabIcon(i, pixmap.isNull() ? QIcon() : QIcon(pixmap));
            bar->setTabData(i, image);
            changed = true;
        }
        COLORREF color = 0;
        // An invalid QColor is what a tab without a colour of its own reports, so it both compares
        // equal for such a tab and restores the normal colour.
        const QColor wanted =
            GetItemTextColor(i, color) ? QColor(GetRValue(color), GetGValue(color), GetBValue(color)) : QColor();
        if (bar->tabTextColor(i) != wanted) {
            bar->setTabTextColor(i, wanted);
            changed = true;
        }
    }
    return changed;
}
