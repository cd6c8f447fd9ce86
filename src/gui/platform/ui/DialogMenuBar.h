#pragma once

#include "gui/platform/ui/Menu.h"

#include <QMenuBar>
#include <QPointer>

#include <memory>

namespace kez::ui {

// A menu bar across the top of a dialog, built from a registered menu template. A chosen
// item reaches the dialog as WM_COMMAND (id, 0), and before a popup opens the dialog's
// route updates its items, as for a frame's menu. The bar lies above the dialog's client
// area, as on the platform: the window grows by the bar's height and the children made
// before Create move down by it, so controls keep their template positions below it.
class CDialogMenuBar
{
public:
    CDialogMenuBar();
    ~CDialogMenuBar();
    CDialogMenuBar(const CDialogMenuBar&) = delete;
    CDialogMenuBar& operator=(const CDialogMenuBar&) = delete;

    // FALSE without a window, for an id without a template, off the GUI thread, or when
    // the bar exists already.
    BOOL Create(CWnd& dialog, UINT nIDMenu);
    // Children made after Create add this to their top edge; 0 before Create.
    int GetHeight() const { return m_nHeight; }
    CMenu* GetMenu() const { return m_menu.get(); }
    QMenuBar* GetBar() const { return m_bar.data(); }

private:
    std::unique_ptr<CMenu> m_menu;
    QPointer<QMenuBar> m_bar;
    int m_nHeight = 0;
};

} // namespace kez::ui
