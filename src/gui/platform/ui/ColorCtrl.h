#pragma once

#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Wnd.h"

#include <QTimer>
#include <QWidget>

#include <memory>

// Gives a control colours of its own: a text colour, a background colour and text that
// blinks between two colours. CLR_DEFAULT (0xFF000000) leaves a colour to the parent
// and the system. The colours answer the control's own colour message, which reaches it
// when its parent leaves the colours to the control, or when a parent passes the message
// on to it. GUI thread only.
template <class T> class CColorCtrl : public T
{
public:
    static constexpr COLORREF kDefaultColor = CLR_DEFAULT;
    static constexpr UINT kDefaultBlinkPeriod = 500;

    CColorCtrl() = default;
    ~CColorCtrl() override { KillBlinkTimer(); }

    void SetTextColor(COLORREF crText, BOOL bRedraw = TRUE)
    {
        m_crText = crText;
        if (bRedraw)
            RedrawColors();
    }
    COLORREF GetTextColor() const { return m_crText; }
    void SetBkColor(COLORREF crBk, BOOL bRedraw = TRUE)
    {
        m_crBk = crBk;
        if (bRedraw)
            RedrawColors();
    }
    COLORREF GetBkColor() const { return m_crBk; }
    // Back to the parent's and the system's colours; blinking stops.
    void SetDefaultColors(BOOL bRedraw = TRUE)
    {
        StopTextBlink();
        m_crText = kDefaultColor;
        m_crBk = kDefaultColor;
        if (bRedraw)
            RedrawColors();
    }

    // The two colours the text alternates between while it blinks.
    void SetTextBlinkColors(COLORREF crFirst, COLORREF crSecond)
    {
        m_crBlink[0] = crFirst;
        m_crBlink[1] = crSecond;
        if (m_blinking)
            RedrawColors();
    }
    // Starts blinking with the period in milliseconds (0 takes the default); before the
    // window exists it starts when the window is made.
    void StartTextBlink(UINT nPeriod = kDefaultBlinkPeriod)
    {
        m_blinkPeriod = nPeriod ? nPeriod : kDefaultBlinkPeriod;
        m_blinking = true;
        m_blinkPhase = 0;
        StartBlinkTimer();
        RedrawColors();
    }
    void StopTextBlink()
    {
        const bool was = m_blinking;
        m_blinking = false;
        m_blinkPhase = 0;
        KillBlinkTimer();
        if (was)
            RedrawColors();
    }
    bool IsTextBlinking() const { return m_blinking; }
    UINT GetBlinkPeriod() const { return m_blinkPeriod; }
    // The text colour painted now: the blink phase's colour while blinking.
    COLORREF GetCurrentTextColor() const { return m_blinking ? m_crBlink[m_blinkPhase] : m_crText; }
    bool IsBlinkTimerRunning() const { return m_timer && m_timer->isActive(); }

    // Repaints with the current colours.
    void RedrawColors()
    {
        if (QWidget* widget = this->GetWidget(); widget && this->GetSafeHwnd())
            widget->update();
    }

    // The colours for a reflected colour request (ON_WM_CTLCOLOR_REFLECT's form); null
    // leaves them to the default.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        return reinterpret_cast<HBRUSH>(AnswerColors(WM_CTLCOLORMSGBOX + nCtlColor, pDC ? pDC->GetSafeHdc() : nullptr));
    }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message >= WM_REFLECT_BASE && kez::ui::IsControlColorMessage(message - WM_REFLECT_BASE)) {
            if (const LRESULT answer = AnswerColors(message - WM_REFLECT_BASE, reinterpret_cast<HDC>(wParam))) {
                if (pResult)
                    *pResult = answer;
                return TRUE;
            }
        }
        return T::OnWndMsg(message, wParam, lParam, pResult);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (kez::ui::IsControlColorMessage(message) && lParam == reinterpret_cast<LPARAM>(this->GetSafeHwnd())) {
            if (const LRESULT answer = AnswerColors(message, reinterpret_cast<HDC>(wParam)))
                return answer;
            return T::WindowProc(message, wParam, lParam);
        }
        if (message == WM_DESTROY)
            KillBlinkTimer();
        const LRESULT result = T::WindowProc(message, wParam, lParam);
        if (message == WM_CREATE && result != -1)
            AttachColors();
        return result;
    }

protected:
    void PreSubclassWindow() override
    {
        T::PreSubclassWindow();
        AttachColors();
    }

    // When the window is made or taken over: a configured blink starts.
    void AttachColors()
    {
        if (m_blinking)
            StartBlinkTimer();
    }

    // Sets the context's colours and answers the brush, or 0 to leave the colours to the
    // default handling.
    LRESULT AnswerColors(UINT message, HDC hDC)
    {
        CDC* dc = CDC::FromHandle(hDC);
        const COLORREF text = GetCurrentTextColor();
        if (!dc || (text == kDefaultColor && m_crBk == kDefaultColor))
            return 0;
        if (text != kDefaultColor)
            dc->SetTextColor(text);
        if (m_crBk != kDefaultColor) {
            dc->SetBkColor(m_crBk);
            m_brush.CreateSolidBrush(m_crBk);
            return reinterpret_cast<LRESULT>(&m_brush);
        }
        if (message == kez::ui::ToMessage(kez::ui::ControlColorMessage::Edit)) {
            // An edit keeps its own field colour behind the coloured text.
            m_brush.CreateSolidBrush(dc->GetBkColor());
            return reinterpret_cast<LRESULT>(&m_brush);
        }
        dc->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(&m_hollow);
    }

private:
    void StartBlinkTimer()
    {
        if (!m_blinking || !this->GetSafeHwnd())
            return;
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
                m_blinkPhase ^= 1;
                RedrawColors();
            });
        }
        m_timer->start(static_cast<int>(m_blinkPeriod));
    }
    void KillBlinkTimer()
    {
        if (m_timer)
            m_timer->stop();
        m_timer.reset();
    }

    COLORREF m_crText = kDefaultColor;
    COLORREF m_crBk = kDefaultColor;
    COLORREF m_crBlink[2] = {kDefaultColor, kDefaultColor};
    UINT m_blinkPeriod = kDefaultBlinkPeriod;
    bool m_blinking = false;
    int m_blinkPhase = 0;
    std::unique_ptr<QTimer> m_timer;
    CBrush m_brush;
    CBrush m_hollow = CBrush::Hollow();
};
