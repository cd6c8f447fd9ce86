/*
 * Checks how a view finds the frame it sits in and passes the toggle commands on to it. Each test
 * creates a real top-level frame, takes the view the frame made for itself, and sends that view
 * commands or asks for its frame, master frame and master view. The frame types are matched or
 * mismatched on purpose: a view whose expected frame type differs from the actual one must report
 * no frame and drop the commands.
 */
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::shell;

namespace {

// Declared ahead because view and frame name each other as template arguments; the view needs only
// the name here.
class CToggleFrame;
// A frame type the test views never sit in.
class COtherFrame : public CFrameWnd
{
public:
    // Static, since no object of this type is ever created: any toggle that got through would
    // still be counted.
    static inline int toggles = 0;
    void ToggleStatusBar() { ++toggles; }
    void ToggleToolBar() { ++toggles; }
    void ToggleDetailsPane() { ++toggles; }
    void ToggleFilterPane() { ++toggles; }
};

class CTogglingView : public CVViewWithFrameInnerStandardBase<CToggleFrame>
{
public:
    CTogglingView() : CVViewWithFrameInnerStandardBase<CToggleFrame>(0) {}
};

class CWrongFrameView : public CVViewWithFrameInnerStandardBase<COtherFrame>
{
public:
    CWrongFrameView() : CVViewWithFrameInnerStandardBase<COtherFrame>(0) {}
};

// Records the toggles its view passes on.
class CToggleFrame : public CVFrameWnd<CTogglingView>
{
public:
    std::vector<std::string> toggles;
    void ToggleStatusBar() { toggles.emplace_back("status"); }
    void ToggleToolBar() { toggles.emplace_back("toolbar"); }
    void ToggleDetailsPane() { toggles.emplace_back("details"); }
    void ToggleFilterPane() { toggles.emplace_back("filter"); }
};

class CWrongFrame : public CVFrameWnd<CWrongFrameView>
{
};

class CPaneForm : public CVViewWithMasterFrameBase<CVFrameWndExBase, CTogglingView>
{
public:
    CPaneForm() : CVViewWithMasterFrameBase<CVFrameWndExBase, CTogglingView>(0) {}
};

class CPaneFormFrame : public CVFrameWnd<CPaneForm>
{
};

// Gives null if the window cannot be created. The tests close a frame with DestroyWindow and do
// not delete it themselves.
template <class Frame> Frame* CreateTopLevel()
{
    auto* frame = new Frame;
    if (!frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, nullptr)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

TEST(ViewWithFrameBaseTest, ListViewPassesTheToggleCommandsToItsFrame)
{
    CToggleFrame* frame = CreateTopLevel<CToggleFrame>();
    ASSERT_NE(frame, nullptr);
    CTogglingView* view = frame->GetViewTyped();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetFrame(), frame);

    // SendMessage returns after the command is handled, so the record is complete after the loop.
    // The order differs from that of the methods, and each entry shows which command reached which
    // toggle.
    for (UINT id : {kIdToggleFilterPane, kIdToggleDetailsPane, kIdToggleToolBar, kIdToggleStatusBar})
        view->SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(frame->toggles, (std::vector<std::string>{"filter", "details", "toolbar", "status"}));
    frame->DestroyWindow();
}

TEST(ViewWithFrameBaseTest, ViewInAFrameOfAnotherTypeHasNoFrameAndIgnoresToggles)
{
    CWrongFrame* frame = CreateTopLevel<CWrongFrame>();
    ASSERT_NE(frame, nullptr);
    auto* view = frame->GetViewTyped();
    ASSERT_NE(view, nullptr);
    // The parent is a CWrongFrame, not the COtherFrame that the view was built for.
    EXPECT_EQ(view->GetFrame(), nullptr);
    view->SendMessage(WM_COMMAND, kIdToggleFilterPane, 0);
    EXPECT_EQ(COtherFrame::toggles, 0);
    frame->DestroyWindow();
}

TEST(ViewWithFrameBaseTest, PaneFormHasNoBorderAndNoMasterOutsideAPane)
{
    CPaneFormFrame* frame = CreateTopLevel<CPaneFormFrame>();
    ASSERT_NE(frame, nullptr);
    CPaneForm* form = frame->GetViewTyped();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetStyle() & WS_BORDER, 0u);
    EXPECT_EQ(form->GetMasterFrame(), nullptr);
    EXPECT_EQ(form->GetMasterView(), nullptr);
    frame->DestroyWindow();
}

} // namespace
