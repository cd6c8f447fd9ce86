#pragma once

// The application with a logged-in embedded server "Studio" and the add-ons window open on it.
// The "Add-ons" pane holds a recording info view made by the test's factory: it records the
// servers it is told to show and how often the XML is asked for, and renders its template
// into the "XML" pane when asked, as the template tree does.

#include "base/platform/dbcommon/VQZTemplate.h"
#include "gui/addons/VAddOnsFrame.h"
#include "gui/platform/ui/FormView.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kez::addons::test {

class CRecordingInfoView : public CFormView, public IAddOnsInfoView
{
public:
    CRecordingInfoView() : CFormView(666) {}

    void SetServer(std::uint16_t serverId) override { servers.push_back(serverId); }
    void ShowTemplateXML() override
    {
        ++xmlRequests;
        CVAddOnsFrame* frame = CVAddOnsFrame::FindOpen();
        if (CVAddOnsViewXML* xml = frame ? frame->GetViewXML() : nullptr)
            xml->ShowTemplate(shown ? &*shown : nullptr);
    }

    std::vector<std::uint16_t> servers;
    int xmlRequests = 0;
    std::optional<CVQZTemplate> shown;
};

inline CWnd* MakeRecordingInfoView(CFrameWnd* frame)
{
    return kez::shell::CreateViewOfClass(frame, kez::shell::ViewFactoryOf<CRecordingInfoView>());
}

class AddOnsWindowFixture : public kez::test::StudioServerTest
{
protected:
    AddOnsWindowFixture() : StudioServerTest("add-ons window test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        m_previousFactory = SetAddOnsInfoViewFactory(&MakeRecordingInfoView);
        CVAddOnsFrame::Display(nullptr);
        window = CVAddOnsFrame::FindOpen();
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        if (CVAddOnsFrame* open = CVAddOnsFrame::FindOpen())
            open->DestroyWindow();
        SetAddOnsInfoViewFactory(m_previousFactory);
        StudioServerTest::TearDown();
    }

    CRecordingInfoView* InfoView() const { return dynamic_cast<CRecordingInfoView*>(window->GetInfoViewWnd()); }

    // Runs the frame's command-UI pass over the inner frame's toolbar.
    void UpdateToolBar()
    {
        if (CVAddOnsToolBar* toolBar = window->GetpToolBar())
            toolBar->OnUpdateCmdUI(window->GetpFrameInner(), FALSE);
    }

    bool Until(const std::function<bool()>& condition) { return kez::ui::test::RunLoopUntil(condition); }

    CVAddOnsFrame* window = nullptr;

private:
    AddOnsInfoViewFactory m_previousFactory = nullptr;
};

} // namespace kez::addons::test
