#pragma once

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/Wnd.h"

// A lamp: a colour, a mode (on, off, disabled or blinking) and a shape, painted into the
// window's client area; a static of a dialog can be subclassed to become one. A blinking lamp switches between
// lit and unlit on a timer of its own. Constructed green, off and round.
class CLed : public CWnd
{
public:
    // The colour indexes: rows of 16 pixels in the lamp picture of the program.
    enum EColor : UINT
    {
        eRed = 0,
        eGreen = 16,
        eYellow = 32,
        eBlue = 48,
    };
    enum EMode : UINT
    {
        eOn = 0,
        eOff = 1,
        eDisabled = 2,
        eBlink = 3,
    };
    enum EShape : UINT
    {
        eRound = 0,
        eSquare = 64,
    };
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kDefaultBlinkMs = 500;

    CLed() = default;
    ~CLed() override;

    // A value that is none of the above leaves its setting as it was.
    void SetLed(UINT nColor, UINT nMode, UINT nShape);
    void SetColor(UINT nColor);
    void SetMode(UINT nMode);
    void SetShape(UINT nShape);
    UINT GetColor() const { return m_nColor; }
    UINT GetMode() const { return m_nMode; }
    UINT GetShape() const { return m_nShape; }
    // A period of 0 is taken as the default.
    void SetBlinkPeriod(UINT nMilliseconds);
    UINT GetBlinkPeriod() const { return m_nBlinkMs; }
    // Whether the lamp is drawn lit now: on, or blinking in its lit phase.
    bool IsLit() const;
    // The colour the lamp is drawn in now.
    COLORREF GetDrawColor() const;

protected:
    LPCWSTR GetDefaultClassName() const override { return L"Static"; }
    void PreSubclassWindow() override;
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    void Changed();

    UINT m_nColor = eGreen;
    UINT m_nMode = eOff;
    UINT m_nShape = eRound;
    UINT m_nBlinkMs = kDefaultBlinkMs;
    bool m_bBlinkLit = true;
    // The period of the running blink timer; 0 when none runs.
    UINT m_nTimerMs = 0;
};
