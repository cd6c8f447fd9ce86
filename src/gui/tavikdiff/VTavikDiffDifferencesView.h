#pragma once

// One side of a differences tab: the entries of one table on the left or the right server,
// missing rows and differing cells coloured, mirrored with the other side's list. UI thread.

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

class CVTavikDiffDifferencesFrame;
class CVTavikDiffFrame;
class CVTavikDiffView;

class CVTavikDiffDifferencesView : public CResizableFormView
{
    DECLARE_DYNCREATE(CVTavikDiffDifferencesView)

public:
    CVTavikDiffDifferencesView();
    ~CVTavikDiffDifferencesView() override;

    bool IsLeftSide() const { return m_bLeft; }
    CVListCtrl& GetList() { return m_list; }
    CVTavikDiffDifferencesFrame* GetDifferencesFrame() const { return m_pFrame; }
    // The client view (the differences frame's parent) and the window (its parent, when it
    // is a Tavik differences window); null without them.
    CVTavikDiffView* GetDiffView() const;
    CVTavikDiffFrame* GetDiffFrame() const;

    void OnInitialUpdate() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DECLARE_MESSAGE_MAP()

private:
    CVListCtrl m_list;
    CVTavikDiffDifferencesFrame* m_pFrame = nullptr;
    bool m_bLeft = true;
};
