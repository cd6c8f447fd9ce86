#pragma once

#include "gui/platform/ui/ProgressCtrl.h"

#include <QPointer>

#include <cstdint>

// A progress bar with a text drawn in it and a moving block ("marquee") for work whose
// amount is unknown. The block's width is a percentage of the bar; it moves one percent
// per step interval and either wraps around at the right edge or runs back and forth.
// Range and position are unsigned 32-bit. UI thread only.
class CVTextProgressCtrl : public CProgressCtrl
{
public:
    CVTextProgressCtrl();
    ~CVTextProgressCtrl() override;

    void SetRangeUnsigned(std::uint32_t lower, std::uint32_t upper);
    void GetRangeUnsigned(std::uint32_t& lower, std::uint32_t& upper) const;
    std::uint32_t GetUpperUnsigned() const { return m_upper; }
    // Kept inside the range; answers the position before.
    std::uint32_t SetPosUnsigned(std::uint32_t pos);
    std::uint32_t GetPosUnsigned() const { return m_pos; }

    // The bar's text; empty shows none.
    void SetBarText(const std::wstring& text) { SetWindowTextW(text.c_str()); }
    const std::wstring& GetBarText() const { return m_text; }
    void SetWindowTextW(LPCWSTR lpszString) override;

    // intervalMs is the time between two steps of the block; values below 1 count as 1.
    void SetMarquee(bool on, int intervalMs);
    // Block width in percent of the bar, 1..100.
    void SetMarqueeBlockSize(int percent);
    // With wrap-around the block leaves at the right and comes in from the left; without it
    // the block turns at either edge.
    void SetMarqueeWrapAround(bool wrapAround);

    bool GetMarquee() const { return m_marqueeOn; }
    int GetMarqueeInterval() const { return m_interval; }
    int GetMarqueeBlockSize() const { return m_blockSize; }
    bool GetMarqueeWrapAround() const { return m_wrapAround; }
    // The block's left edge in percent of the bar.
    int GetMarqueeOffset() const { return m_offset; }
    // Moves the block one step; the marquee's timer calls it.
    void StepMarquee();

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void ApplyRange();
    void ApplyMarquee();

    // The widget may outlive this object (it is deleted later), so it is watched.
    QPointer<QWidget> m_overlay;
    std::uint32_t m_lower = 0;
    std::uint32_t m_upper = 100;
    std::uint32_t m_pos = 0;
    std::wstring m_text;
    bool m_marqueeOn = false;
    bool m_wrapAround = false;
    int m_interval = 100;
    int m_blockSize = 10;
    int m_offset = 0;
    // +1 to the right, -1 to the left (back and forth only).
    int m_direction = 1;
};
