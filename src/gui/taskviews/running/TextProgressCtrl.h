#pragma once

#include "gui/controls/XPStyleTextProgressCtrl.h"

#include <cstdint>
#include <string>

// The kit's progress bar with a text drawn in it, which shows through the marquee's block.
// Range and position are unsigned 32-bit. UI thread only.
class CVTextProgressCtrl : public CXPStyleTextProgressCtrl
{
public:
    CVTextProgressCtrl();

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

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void ApplyRange();

    std::uint32_t m_lower = 0;
    std::uint32_t m_upper = 100;
    std::uint32_t m_pos = 0;
    std::wstring m_text;
};
