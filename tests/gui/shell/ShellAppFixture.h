#pragma once

#include "FakeMainFrame.h"
#include "base/servers/SessionPools.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupSteps.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kez::test {

// The application with a fake main frame; the pools installed as the program does.
class ShellAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        KezServers::SetSessionPools(app.get());
        previousFactory = kez::shell::SetMainFrameFactory([this]() -> std::unique_ptr<kez::shell::IMainFrameForApp> {
            return std::make_unique<FakeMainFrame>(frame);
        });
        previousHook = kez::shell::SetStartupStepHook([this](int step) {
            steps.push_back(step);
            return step != failingStep;
        });
    }

    void TearDown() override
    {
        if (initialised)
            app->ExitInstance();
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        kez::shell::SetStartupStepHook(previousHook);
        kez::shell::SetMainFrameFactory(previousFactory);
        KezServers::SetSessionPools(nullptr);
        app.reset();
    }

    BOOL Start()
    {
        const BOOL result = app->InitInstance();
        initialised = true;
        return result;
    }

    kez::test::MessageBoxResponder boxes;
    FakeMainFrame::Record frame;
    std::unique_ptr<CKezDbManagerShellApp> app;
    std::vector<int> steps;
    int failingStep = 0;
    bool initialised = false;
    kez::shell::MainFrameFactory previousFactory;
    kez::shell::StartupStepHook previousHook;
};

} // namespace kez::test
