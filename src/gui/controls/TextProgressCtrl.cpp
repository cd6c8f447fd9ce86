#include "gui/controls/TextProgressCtrl.h"

namespace {

// Translucent enough for the bar's text to stay readable under the block.
constexpr int kBlockAlpha = 160;

} // namespace

CTextProgressCtrl::CTextProgressCtrl() : CXPStyleTextProgressCtrl(kBlockAlpha, true) {}

QWidget* CTextProgressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* bar = CXPStyleTextProgressCtrl::CreateWidget(cs, parentWidget);
    if (bar)
        Refresh();
    return bar;
}

void CTextProgressCtrl::SetWindowTextW(LPCWSTR lpszString)
{
    m_text = lpszString ? lpszString : L"";
    Refresh();
}

void CTextProgressCtrl::SetShowPercent(bool show)
{
    m_showPercent = show;
    Refresh();
}

void CTextProgressCtrl::SetRange32(int nLower, int nUpper)
{
    CXPStyleTextProgressCtrl::SetRange32(nLower, nUpper);
    Refresh();
}

int CTextProgressCtrl::SetPos(int nPos)
{
    const int old = CXPStyleTextProgressCtrl::SetPos(nPos);
    Refresh();
    return old;
}

int CTextProgressCtrl::GetPercent() const
{
    int lower = 0;
    int upper = 0;
    GetRange(lower, upper);
    if (upper <= lower)
        return 0;
    const long long done = static_cast<long long>(GetPos()) - lower;
    return static_cast<int>(done * 100 / (static_cast<long long>(upper) - lower));
}

std::wstring CTextProgressCtrl::GetShownText() const
{
    if (!m_showPercent)
        return m_text;
    return m_text + L" - " + std::to_wstring(GetPercent()) + L"%";
}

void CTextProgressCtrl::Refresh()
{
    CXPStyleTextProgressCtrl::SetWindowTextW(GetShownText().c_str());
}
