/*
 * A push button that opens a menu below itself and keeps the chosen command in m_nMenuResult. A
 * click runs the menu to its end and then notifies the parent, whose handler can read the result
 * at that point.
 */
#include "gui/preferences/MFCMenuButton.h"

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Menu.h"

#include <QLineEdit>
#include <QPushButton>

CMFCMenuButton::~CMFCMenuButton()
{
    // The click handler captures this, so it must be cut off in case the Qt button outlives this
    // object.
    if (m_button)
        QObject::disconnect(m_button, nullptr, nullptr, nullptr);
}

QWidget* CMFCMenuButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* button = new QPushButton(parentWidget);
    m_button = button;
    button->setAutoDefault(false);
    if (cs.lpszName)
        button->setText(QString::fromWCharArray(cs.lpszName));
    QObject::connect(button, &QPushButton::clicked, button, [this] { OnClicked(); });
    return button;
}

void CMFCMenuButton::OnClicked()
{
    // Cleared first, so that a click without a menu or without a choice reports 0 and not the
    // previous command.
    m_nMenuResult = 0;
    QPushButton* button = Button();
    if (m_hMenu && button) {
        // An edit keeps its selection while the menu has the focus, as the platform's edits do.
        const QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(button->window()->focusWidget());
        const int selectionStart = edit ? edit->selectionStart() : -1;
        const int selectionLength = edit ? edit->selectionLength() : 0;
        const int cursor = edit ? edit->cursorPosition() : 0;
        CMenu menu;
        if (menu.Attach(m_hMenu)) {
            const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
            m_bTracking = true;
            m_nMenuResult = static_cast<UINT>(
                menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, below.x(), below.y(), this));
            m_bTracking = false;
            // The menu stays its owner's.
            menu.Detach();
        }
        if (edit) {
            // selectionStart is -1 when nothing was selected, and then just the cursor is put
            // back. With characters 2 to 4 selected, start 2 and length 3 are restored.
            if (selectionStart >= 0)
                edit->setSelection(selectionStart, selectionLength);
            else
                edit->setCursorPosition(cursor);
        }
    }
    kez::ui::NotifyParentClicked(*this);
}

BOOL CMFCMenuButton::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A call with pHandlerInfo only asks whether a handler exists, and MFC greys menu items that
    // have none. Saying yes while the menu is open keeps its items enabled, since the choice is
    // returned by TrackPopupMenu and needs no handler.
    if (m_bTracking && nCode == CN_COMMAND && pHandlerInfo)
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMFCMenuButton::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    if (QPushButton* button = Button())
        button->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

QPushButton* CMFCMenuButton::Button() const
{
    // Gives null before the widget is created and after it is gone, so callers must check.
    return GetWidget() ? m_button.data() : nullptr;
}
