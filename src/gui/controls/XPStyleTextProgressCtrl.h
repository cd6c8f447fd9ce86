#pragma once

#include "gui/platform/ui/ProgressCtrl.h"

#include <QPointer>

// The kit's progress bar: the common bar plus a marquee, a block that runs across the bar
// while the total is unknown. The block's width is a percentage of the bar and it moves
// one percent per interval, wrapping around at the end.
class CXPStyleTextProgressCtrl : public CProgressCtrl
{
public:
    CXPStyleTextProgressCtrl();
    ~CXPStyleTextProgressCtrl() override;

    // Block width in percent of the bar, 1..100.
    void SetMarqueeOptions(int nBlockSize);
    // nInterval is the time in ms between two moves of the block; values below 1 count as 1.
    void SetMarquee(BOOL bOn, int nInterval);

    BOOL GetMarquee() const { return m_marqueeOn ? TRUE : FALSE; }
    int GetMarqueeBlockSize() const { return m_blockSize; }
    int GetMarqueeInterval() const { return m_interval; }
    // The block's left edge in percent of the bar.
    int GetMarqueeOffset() const { return m_offset; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void Advance();
    void ApplyMarquee();

    // The widget may outlive this object (it is deleted later), so it is watched.
    QPointer<QWidget> m_overlay;
    bool m_marqueeOn = false;
    int m_blockSize = 10;
    int m_interval = 30;
    int m_offset = 0;
};
