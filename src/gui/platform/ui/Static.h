#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"

#include <QPixmap>
#include <QPointer>

#include <string>

class QFontMetrics;

namespace kez::ui {
class StaticWidget;

// The text shortened to width: kept whole when it fits, else its start is kept with
// "..." before the last path component ('\\' or '/'), and the end of that component is
// cut as well when even that is too wide.
QString ElidePath(const QString& text, const QFontMetrics& metrics, int width);
// The text as drawn: '&' before a character is a mnemonic and dropped, "&&" draws one '&'.
QString StripMnemonics(const QString& text);
} // namespace kez::ui

// A static control: a text label (SS_LEFT, SS_CENTER, SS_RIGHT; wrapped at words unless
// SS_LEFTNOWORDWRAP or an ellipsis style; SS_CENTERIMAGE centres one line vertically),
// an icon (SS_ICON) or bitmap (SS_BITMAP), an etched line or frame, a filled or framed
// rectangle. SS_SUNKEN adds a sunken border. With SS_NOTIFY a click sends STN_CLICKED and
// a double click STN_DBLCLK to the parent as WM_COMMAND. Before painting it asks its
// parent for its colours with the static colour message.
class CStatic : public CWnd
{
public:
    CStatic() = default;
    ~CStatic() override;

    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;

    // Answer the previous picture; the caller keeps owning the handles, which must live
    // while they are shown.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const { return m_icon; }
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_bitmap; }

    // The text as painted now, after elision and mnemonics; for checks of the layout.
    QString DisplayedText() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Static"; }

private:
    friend class kez::ui::StaticWidget;

    void Notify(WORD code);
    void Refresh();

    QPointer<kez::ui::StaticWidget> m_static;
    HICON m_icon = nullptr;
    HBITMAP m_bitmap = nullptr;
};
