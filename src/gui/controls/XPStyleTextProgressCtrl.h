#pragma once

#include "gui/platform/ui/ProgressCtrl.h"

#include <QPointer>

// The kit's progress bar: the common bar plus a marquee, a block that runs across the bar
// while the total is unknown. The block's width is a percentage of the bar and it moves
// one percent per interval; it either wraps around at the right edge (the default) or runs
// back and forth.
class CXPStyleTextProgressCtrl : public CProgressCtrl
{
public:
    CXPStyleTextProgressCtrl();
    ~CXPStyleTextProgressCtrl() override;

    // Block width in percent of the bar, 1..100.
    void SetMarqueeOptions(int nBlockSize);
    // nInterval is the time in ms between two moves of the block; values below 1 count as 1.
    void SetMarquee(BOOL bOn, int nInterval);
    // With wrap-around the block leaves at the right and comes in from the left; without it
    // the block turns at either edge.
    void SetMarqueeWrapAround(bool wrapAround);

    BOOL GetMarquee() const { return m_marqueeOn ? TRUE : FALSE; }
    int GetMarqueeBlockSize() const { return m_blockSize; }
    int GetMarqueeInterval() const { return m_interval; }
    bool GetMarqueeWrapAround() const { return m_wrapAround; }
    // The block's left edge in percent of the bar.
    int GetMarqueeOffset() const { return m_offset; }
    // Moves the block one step; the marquee's timer calls it.
    void StepMarquee();

protected:
    // blockAlpha below 255 lets a text in the bar show through the block.
    CXPStyleTextProgressCtrl(int blockAlpha, bool wrapAround);

    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void ApplyMarquee();

    // The widget may outlive this object (it is deleted later), so it is watched.
    QPointer<QWidget> m_overlay;
    int m_blockAlpha = 255;
    bool m_marqueeOn = false;
    bool m_wrapAround = true;
    int m_blockSize = 10;
    int m_interval = 30;
    int m_offset = 0;
    // +1 to the right, -1 to the left (back and forth only).
    int m_direction = 1;
};
