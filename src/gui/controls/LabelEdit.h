#pragma once

#include "gui/platform/ui/Edit.h"

#include <memory>

class QObject;

// Sits under a list's or tree's in-place label editor to learn how the editing ended.
// The window layer makes the editor itself, so "subclassing" here watches that editor's
// key presses and hands each one to PreTranslateMessage as a WM_KEYDOWN before the
// editor or its list sees it. The owner subclasses when editing begins (the list's
// GetEditControl() after EditLabel), reads EndedWithEnter() when it ends, and
// unsubclasses; a refused name is edited again by posting m_stcuiMessageIdEditLabel to
// itself with the item index as wParam.
class CLabelEdit : public CEdit
{
public:
    static const UINT m_stcuiMessageIdEditLabel;

    CLabelEdit();
    ~CLabelEdit() override;
    CLabelEdit(const CLabelEdit&) = delete;
    CLabelEdit& operator=(const CLabelEdit&) = delete;

    // An Enter key-down sets the ended-with-Enter mark; every message then goes to the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Starts watching the editor window (a window of this layer with a widget); the mark
    // starts false for each edit. FALSE for a handle that is no such window, or while
    // another editor is watched.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassEdit(CEdit* edit) { return edit ? SubclassWindow(edit->GetSafeHwnd()) : FALSE; }
    // Stops watching; the watched handle, null when none was watched. The mark stays
    // readable until the next SubclassWindow.
    HWND UnsubclassWindow();
    HWND GetSubclassedWindow() const { return m_hWatched; }

    bool EndedWithEnter() const { return m_bEndedWithEnter; }

private:
    class CKeyWatcher;

    bool m_bEndedWithEnter = false;
    HWND m_hWatched = nullptr;
    std::unique_ptr<CKeyWatcher> m_pWatcher;
};
