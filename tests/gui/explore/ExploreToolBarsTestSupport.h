/*
 * Builds the surroundings the explorer's toolbar tests run in and turns a toolbar into comparable
 * text. SetUp installs the explorer's windows, then a layout manager over a fake host, then the
 * application and its main frame, from which the explorer frame and its panes manager are taken.
 * TearDown ends the frame first and puts the global pointers back before or after the objects
 * behind them go, as each needs. DescribeButtons is independent of the fixture and works on any
 * toolbar.
 */
#pragma once

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::test::explore {

// A layout manager's host that stores the layouts below a key of the test's own and
// records what it is asked.
class FakeLayoutHost : public kez::shell::ILayoutManagerHost
{
public:
    explicit FakeLayoutHost(std::wstring key) : m_key(std::move(key)) {}

    std::wstring GetAppRegistryPath() override { return m_key; }
    std::wstring GetInstanceNumber() override { return L"1"; }
    bool GetSaveState() override { return saveState; }
    void SetSaveState(bool on) override { saveState = on; }
    bool CleanState(const std::wstring&) override { return true; }
    bool HasMainWindow() override { return mainWindow; }
    void ShowMainWindow(int) override {}
    // Saving, loading and retitling are counted and otherwise do nothing, so no window state is
    // touched.
    void SaveWindowStates() override { ++saves; }
    void LoadWindowStates() override { ++loads; }
    void RebuildMainWindowTitle() override { ++titles; }
    void SelectLayoutInToolbar(CWnd*, const std::wstring& name) override { selected.push_back(name); }

    bool saveState = false;
    bool mainWindow = false;
    int saves = 0;
    int loads = 0;
    int titles = 0;
    std::vector<std::wstring> selected;

private:
    std::wstring m_key;
};

// The application with its main frame and the explorer's own toolbars, and a layout
// manager over a registry key of the test's own.
class ExploreToolBarsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        m_previousWindows = kez::explore::InstallExploreWindows();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The key ends in the suite and test name, such as
        // "ExploreToolBarsTest.FloatingLeavesTheToolBarsDocked", so that two tests do not find
        // each other's layouts.
        host = std::make_unique<FakeLayoutHost>(L"SOFTWARE\\kez-tests\\" + Wide(info->test_suite_name()) + L"." +
                                                Wide(info->name()));
        layouts = std::make_unique<kez::shell::CVLayoutManager>(kez::shell::kMaxLayouts, *host);
        m_previousLayouts = kez::shell::SetLayoutManager(layouts.get());
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        // The frame is held by a plain pointer and ended through DestroyWindow, not delete, as is
        // usual for MFC frame windows.
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = frame;
        explore = frame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
        panes = CVExploreFrame::GetExplorePanesManager(explore);
        ASSERT_NE(panes, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT stopped SetUp halfway, so the frame may be missing or
        // have no window yet.
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        // The frame's window is gone by now, so the application must not keep pointing at it while
        // it is destroyed.
        if (app)
            app->m_pMainWnd = nullptr;
        app.reset();
        // The previous manager is set before `layouts` is freed, so that the global pointer never
        // refers to a destroyed manager.
        kez::shell::SetLayoutManager(m_previousLayouts);
        layouts.reset();
        kez::shell::SetExploreWindows(m_previousWindows);
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    template <class ToolBar> ToolBar* Bar(UINT key)
    {
        // Gives null both for a key without a toolbar and for a toolbar of another class, so one
        // check by the caller covers both.
        return dynamic_cast<ToolBar*>(CVExploreDockablePanesManager::GetToolBar(panes, key));
    }

    static std::wstring Wide(const char* text)
    {
        // Widens byte by byte, which is right for the ASCII names of test suites and tests.
        return std::wstring(text, text + std::char_traits<char>::length(text));
    }

    std::unique_ptr<FakeLayoutHost> host;
    std::unique_ptr<kez::shell::CVLayoutManager> layouts;
    std::unique_ptr<CKezDbManagerShellApp> app;
    CMainFrame* frame = nullptr;
    CVExploreFrame* explore = nullptr;
    CVExploreDockablePanesManager* panes = nullptr;

private:
    kez::shell::IExploreWindows* m_previousWindows = nullptr;
    kez::shell::CVLayoutManager* m_previousLayouts = nullptr;
};

// The buttons of the toolbar, one line each: the id, the class, then "checkbox",
// "checked", "hidden", "text" as they apply and the text.
inline std::vector<std::string> DescribeButtons(const CMFCToolBar& toolBar)
{
    std::vector<std::string> lines;
    for (int i = 0; i < toolBar.GetCount(); ++i) {
        CMFCToolBarButton* button = toolBar.GetButton(i);
        // Separators become the bare word, without an id, so their ids never matter to a
        // comparison.
        if (button->IsSeparator()) {
            lines.push_back("separator");
            continue;
        }
        std::string line = std::to_string(button->m_nID) + " " + button->GetRuntimeClass()->m_lpszClassName;
        if (button->m_nStyle & TBBS_CHECKBOX)
            line += " checkbox";
        if (button->m_nStyle & TBBS_CHECKED)
            line += " checked";
        if (!button->IsVisible())
            line += " hidden";
        // The word "text" needs m_bText, but the caption below is added whenever there is one. A
        // button with a caption it does not show therefore gives the quoted caption without
        // "text".
        if (button->m_bText && !button->m_strText.empty())
            line += " text";
        if (!button->m_strText.empty())
            line += " '" + std::string(button->m_strText.begin(), button->m_strText.end()) + "'";
        lines.push_back(line);
    }
    return lines;
}

} // namespace kez::test::explore
