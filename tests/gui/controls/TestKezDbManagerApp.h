#pragma once

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/KezDbManagerApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kez::test {

// The application object of a test: the process allows one at a time, so each fixture
// makes its own and destroys it before the next test starts.
class TestKezDbManagerApp : public CKezDbManagerApp
{
public:
    TestKezDbManagerApp() { m_dwLogRowRetryWaitMs = 50; }

    DWORD RetryWaitMs() const { return m_dwLogRowRetryWaitMs; }

    std::vector<BOOL> modelessCalls;
    int loadPlacementCalls = 0;
    int storePlacementCalls = 0;

protected:
    void DoEnableModeless(BOOL bEnable) override { modelessCalls.push_back(bEnable); }
    BOOL DoLoadWindowPlacement(RECT&, int&, int&) override
    {
        ++loadPlacementCalls;
        return FALSE;
    }
    BOOL DoStoreWindowPlacement(const RECT&, int, int) override
    {
        ++storePlacementCalls;
        return FALSE;
    }
};

// A test application for the test's lifetime, and a clean error-report record.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reports().Reset();
        Reports().SetEcho(false);
        app = std::make_unique<TestKezDbManagerApp>();
    }
    void TearDown() override
    {
        app.reset();
        Reports().Reset();
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    std::unique_ptr<TestKezDbManagerApp> app;
};

} // namespace kez::test
