#pragma once

class CWnd;
class QWidget;
class QWindow;

namespace kez::ui {

// Note a top-level window that was just shown to be worked in (not one shown without
// activation, nor a popup or tool window), or that became active: until another is, it is
// the window the user works in, even before the window manager has made it active.
void NoteWindowShown(QWidget& window);
void NoteWindowActivated(QWidget& window);
// The shown window the user works in (see NoteWindowShown), else the active window; null
// when there is none.
QWidget* WorkedInWindow();

// The window a modal window blocks and is kept above: its owner's top-level window, else
// the one the user works in (see NoteWindowShown), else the active window, else the main
// window's. Only a shown window counts, never the modal window itself; null when there is
// none.
QWindow* BlockedWindowOf(const QWidget& modal, const CWnd* owner);

// Makes a top-level window without a Qt parent transient for the window it blocks, so that
// the window manager keeps it above that window. A window with a Qt parent is transient
// for its parent's window already and is left alone, as is one that finds none.
void KeepOverBlockedWindow(QWidget& modal, const CWnd* owner);

} // namespace kez::ui
