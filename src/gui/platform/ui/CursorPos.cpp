/*
 * Wraps QCursor, which needs a QGuiApplication; both calls test the instance by cast first, since
 * a console program may have only a QCoreApplication.
 */
#include "gui/platform/ui/CursorPos.h"

#include <QCursor>
#include <QGuiApplication>

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    const QPoint at = QCursor::pos();
    lpPoint->x = at.x();
    lpPoint->y = at.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}
