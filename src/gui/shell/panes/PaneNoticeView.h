#pragma once

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/View.h"

#include <string>

// A view that shows one plain sentence in the middle of its area, or nothing: the content
// of a pane whose window has nothing to show.
class CVPaneNoticeView : public CView
{
    DECLARE_DYNCREATE(CVPaneNoticeView)

public:
    CVPaneNoticeView() = default;

    void SetNotice(const std::wstring& text);
    const std::wstring& GetNotice() const { return m_strNotice; }

protected:
    void OnDraw(CDC* pDC) override;

private:
    std::wstring m_strNotice;
};
