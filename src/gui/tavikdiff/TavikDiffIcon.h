#pragma once

// The state icon of one overview row: a check mark (0, no difference), a warning triangle
// (1, difference) or nothing (2), over the background brush the view hands over.

#include "gui/platform/ui/Static.h"

class CIcon : public CStatic
{
public:
    enum EState : int
    {
        eStateEqual = 0,
        eStateDifferent = 1,
        eStateNone = 2,
    };

    // The pictures of the two drawn states (theme pictures of 16 x 16).
    static constexpr UINT kPictureEqual = 8230;
    static constexpr UINT kPictureDifferent = 8231;
    static constexpr int kCellSize = 16;

    CIcon();
    ~CIcon() override;

    void SetBrush(HBRUSH brush) { m_hBrush = brush; }
    HBRUSH GetBrush() const { return m_hBrush; }
    void SetState(int state);
    int GetState() const { return m_iState; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()

private:
    HBRUSH m_hBrush = nullptr;
    int m_iState = eStateNone;
};
