#pragma once

// The windows around the running details view in its tests.

#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace kez::taskviews::test {

// The application, a docking main frame and the details view in a holder window, which sits
// in a docking pane when one is asked for. The view's clock reads now.
struct RunningDetailsWindows
{
    // Fails the test on an error; callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void CreateWindows(bool inPane)
    {
        app = std::make_unique<CKezDbManagerApp>();
        main = new CFrameWndEx;
        ASSERT_TRUE(main->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 900)));
        main->EnableDocking(CBRS_ALIGN_ANY);
        app->m_pMainWnd = main;
        CWnd* parent = main;
        if (inPane) {
            ASSERT_TRUE(pane.Create(L"Details", main, CRect(0, 0, 500, 800), TRUE, 302,
                                    WS_CHILD | WS_VISIBLE | CBRS_RIGHT, AFX_CBRS_REGULAR_TABS,
                                    AFX_DEFAULT_DOCKING_PANE_STYLE));
            parent = &pane;
        }
        ASSERT_TRUE(
            holder.CreateEx(0, L"Frame", L"Frame within Wnd", WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 800}, parent, 0));
        view = new CVDeployTasksRunningViewDetails;
        view->SetClock([this] { return now; });
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 800}, &holder, 1));
        view->SendInitialUpdate();
    }

    void DestroyWindows()
    {
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
        if (holder.GetSafeHwnd())
            holder.DestroyWindow();
        if (pane.GetSafeHwnd())
            pane.DestroyWindow();
        if (app)
            app->m_pMainWnd = nullptr;
        if (main && main->GetSafeHwnd())
            main->DestroyWindow();
        app.reset();
    }

    std::unique_ptr<CKezDbManagerApp> app;
    CFrameWndEx* main = nullptr;
    CDockablePane pane;
    // The frame the details view sits in.
    CWnd holder;
    CVDeployTasksRunningViewDetails* view = nullptr;
    std::int64_t now = 0;
};

} // namespace kez::taskviews::test
