#include "gui/controls/LabelEdit.h"

#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListCtrlBridge.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

const UINT CLabelEdit::m_stcuiMessageIdEditLabel = KezControls::GetEditLabelMessage();

// Turns the watched editor's key presses into key-down messages for the label edit. It
// is installed after the list's own watcher, so Qt asks it first: the mark is set before
// Enter ends the edit and the list tells its owner.
class CLabelEdit::CKeyWatcher : public QObject
{
public:
    CKeyWatcher(CLabelEdit& owner, QWidget* editor) : m_owner(owner), m_editor(editor)
    {
        editor->installEventFilter(this);
    }
    ~CKeyWatcher() override
    {
        if (m_editor)
            m_editor->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        MSG msg;
        msg.hwnd = m_owner.m_hWatched;
        msg.message = WM_KEYDOWN;
        msg.wParam = key->key() == Qt::Key_Enter ? VK_RETURN : kez::ui::ListCtrlBridge::VirtualKeyOf(key->key());
        return m_owner.PreTranslateMessage(&msg) != FALSE;
    }

private:
    CLabelEdit& m_owner;
    QPointer<QWidget> m_editor;
};

CLabelEdit::CLabelEdit() = default;

CLabelEdit::~CLabelEdit()
{
    UnsubclassWindow();
}

BOOL CLabelEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        m_bEndedWithEnter = true;
    return CEdit::PreTranslateMessage(pMsg);
}

BOOL CLabelEdit::SubclassWindow(HWND hWnd)
{
    if (m_pWatcher)
        return FALSE;
    CWnd* editor = CWnd::FromHandlePermanent(hWnd);
    QWidget* widget = editor ? editor->GetWidget() : nullptr;
    if (!widget)
        return FALSE;
    m_bEndedWithEnter = false;
    m_hWatched = hWnd;
    m_pWatcher = std::make_unique<CKeyWatcher>(*this, widget);
    return TRUE;
}

HWND CLabelEdit::UnsubclassWindow()
{
    const HWND watched = m_hWatched;
    m_pWatcher.reset();
    m_hWatched = nullptr;
    return watched;
}
