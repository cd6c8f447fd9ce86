#pragma once

// The application with the server diff window open. Kinds can be given a test kind frame
// whose retrieve threads wait until the test releases them; the frame records the order in
// which the run starts, cancels and finishes its kinds.

#include "base/platform/win/Kernel.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kez::serverdiff::test {

// What the test kinds did, in order ("start 0", "cancel 0", "end 0").
class CKindLog
{
public:
    void Add(const std::string& event)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    std::vector<std::string> Events() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
};

CKindLog& KindLog();

// Per kind: the rows its compare leaves in the left list, whether it cannot be prepared and
// whether its retrieve threads pass the gate without waiting. The gate (manual reset) is
// open unless a test closes it.
struct SKindScript
{
    std::size_t rows = 0;
    bool failPrepare = false;
    bool ignoreGate = false;
    // The kind cancels the run as it ends, before the run thread takes the next kind.
    bool cancelAtEnd = false;
};
std::array<SKindScript, eKindCount>& KindScripts();
HANDLE KindGate();

// The kinds that get the test frame; the others keep no kind frame.
void UseTestKinds(std::vector<std::uint32_t> kinds);

class SDWindowTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window (again) with the application's main window as parent.
    void Open();
    bool Until(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return kez::ui::test::RunLoopUntil(condition, timeoutMs);
    }
    // Waits until no run thread is alive and its end has been handled.
    bool UntilIdle();
    std::wstring TabText(int index);
    // The headers of the reports made so far ("Failed Assertion at File(Line)").
    static std::string Reports();
    int TabImage(int index);

    CServerDiffFrame* window = nullptr;
    CServerDiffView* view = nullptr;
    CVServerDiffToolBar* toolBar = nullptr;
};

} // namespace kez::serverdiff::test
