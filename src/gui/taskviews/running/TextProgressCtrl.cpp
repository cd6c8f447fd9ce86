/*
 * Keeps an unsigned 32-bit range, a position and a text of its own and passes them on to a
 * progress bar that counts in int. The setters work on the kept values first, so these hold even
 * while no widget exists.
 */
#include "gui/taskviews/running/TextProgressCtrl.h"

#include <algorithm>
#include <climits>

namespace {

// Translucent enough for the bar's text to stay readable under the block.
constexpr int kBlockAlpha = 160;

} // namespace

CVTextProgressCtrl::CVTextProgressCtrl() : CXPStyleTextProgressCtrl(kBlockAlpha, false) {}

QWidget* CVTextProgressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* bar = CXPStyleTextProgressCtrl::CreateWidget(cs, parentWidget);
    if (bar) {
        // Replays what was set before the widget was made.
        ApplyRange();
        CXPStyleTextProgressCtrl::SetWindowTextW(m_text.c_str());
    }
    return bar;
}

void CVTextProgressCtrl::ApplyRange()
{
    // The window layer's bar counts in int: a range past its end is halved, position too.
    const int shift = m_upper > static_cast<std::uint32_t>(INT_MAX) ? 1 : 0;
    // A range of 0 to 3,000,000,000 at 1,000,000,000 is passed on as 0 to 1,500,000,000 at
    // 500,000,000.
    SetRange32(static_cast<int>(m_lower >> shift), static_cast<int>(m_upper >> shift));
    SetPos(static_cast<int>(m_pos >> shift));
}

void CVTextProgressCtrl::SetRangeUnsigned(std::uint32_t lower, std::uint32_t upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    // A narrower range pulls the position along: 80 becomes 50 when the upper bound drops to 50.
    m_pos = std::clamp(m_pos, m_lower, m_upper);
    ApplyRange();
}

void CVTextProgressCtrl::GetRangeUnsigned(std::uint32_t& lower, std::uint32_t& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

std::uint32_t CVTextProgressCtrl::SetPosUnsigned(std::uint32_t pos)
{
    const std::uint32_t old = m_pos;
    m_pos = std::clamp(pos, m_lower, m_upper);
    ApplyRange();
    return old;
}

void CVTextProgressCtrl::SetWindowTextW(LPCWSTR lpszString)
{
    m_text = lpszString ? lpszString : L"";
    CXPStyleTextProgressCtrl::SetWindowTextW(m_text.c_str());
}
