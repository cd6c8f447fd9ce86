#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

// Gives a control a font style of its own over the font it would have: bold, italic,
// underline, a character height in pixels and a face name (0 and an empty name keep the
// control's own). The style applies when the window is made or taken over, at every
// change and over every font set with WM_SETFONT.
// GUI thread only.
template <class T> class CFontCtrl : public T
{
public:
    CFontCtrl() = default;

    void SetBold(BOOL bBold = TRUE, BOOL bRedraw = TRUE) { Change(m_bold, bBold != FALSE, bRedraw); }
    BOOL GetBold() const { return m_bold; }
    void SetItalic(BOOL bItalic = TRUE, BOOL bRedraw = TRUE) { Change(m_italic, bItalic != FALSE, bRedraw); }
    BOOL GetItalic() const { return m_italic; }
    void SetUnderline(BOOL bUnderline = TRUE, BOOL bRedraw = TRUE)
    {
        Change(m_underline, bUnderline != FALSE, bRedraw);
    }
    BOOL GetUnderline() const { return m_underline; }
    // The character height in pixels; 0 keeps the control's.
    void SetFontHeight(int nHeight, BOOL bRedraw = TRUE)
    {
        Change(m_height, nHeight < 0 ? -nHeight : nHeight, bRedraw);
    }
    int GetFontHeight() const { return m_height; }
    void SetFontName(LPCWSTR lpszFaceName, BOOL bRedraw = TRUE)
    {
        Change(m_faceName, std::wstring(lpszFaceName ? lpszFaceName : L""), bRedraw);
    }
    std::wstring GetFontName() const { return m_faceName; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = T::WindowProc(message, wParam, lParam);
        if (message == WM_CREATE && result != -1) {
            ApplyFontStyle();
        } else if (message == WM_SETFONT) {
            // The style goes over the new font.
            m_baseKnown = false;
            ApplyFontStyle();
        }
        return result;
    }

protected:
    void PreSubclassWindow() override
    {
        T::PreSubclassWindow();
        ApplyFontStyle();
    }

    void ApplyFontStyle()
    {
        QWidget* widget = this->GetWidget();
        if (!widget)
            return;
        if (!m_baseKnown) {
            m_base = widget->font();
            m_baseKnown = true;
        }
        QFont font = m_base;
        font.setBold(m_bold || m_base.bold());
        font.setItalic(m_italic || m_base.italic());
        font.setUnderline(m_underline || m_base.underline());
        if (m_height > 0)
            font.setPixelSize(m_height);
        if (!m_faceName.empty())
            font.setFamily(QString::fromStdWString(m_faceName));
        if (widget->font() != font)
            widget->setFont(font);
    }

private:
    template <class V> void Change(V& field, V value, BOOL bRedraw)
    {
        field = std::move(value);
        if (this->GetSafeHwnd()) {
            ApplyFontStyle();
            if (bRedraw && this->GetWidget())
                this->GetWidget()->update();
        }
    }

    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    int m_height = 0;
    std::wstring m_faceName;
    QFont m_base;
    bool m_baseKnown = false;
};
