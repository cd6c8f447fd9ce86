#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>

namespace kez::controls {

// A template rectangle in dialog units as a widget geometry.
inline QRect DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    const RECT rect = ::DialogUnitsToPixels(x, y, cx, cy);
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A push button of the dialog, named after its control id; a click sends the dialog
// WM_COMMAND with the id, as the platform's button does.
inline QPushButton* AddDialogButton(CWnd& dialog, int nID, const std::wstring& text, int x, int y, int cx, int cy)
{
    auto* button = new QPushButton(QString::fromStdWString(text), dialog.GetWidget());
    button->setObjectName(QString::number(nID));
    button->setGeometry(DialogUnitsToPixels(x, y, cx, cy));
    const HWND hwnd = dialog.GetSafeHwnd();
    QObject::connect(button, &QPushButton::clicked, button, [hwnd, nID] {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    });
    button->show();
    return button;
}

inline QLabel* AddDialogLabel(CWnd& dialog, int nID, const std::wstring& text, int x, int y, int cx, int cy)
{
    auto* label = new QLabel(QString::fromStdWString(text), dialog.GetWidget());
    label->setObjectName(QString::number(nID));
    label->setGeometry(DialogUnitsToPixels(x, y, cx, cy));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->show();
    return label;
}

} // namespace kez::controls
