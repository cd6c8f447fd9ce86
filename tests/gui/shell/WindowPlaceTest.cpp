// The feature windows that keep the place and size they were left with between openings.

#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginCommandLine.h"
#include "gui/monitor/uuid/DlgSearchByUUID.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/users/DlgKeyWords.h"
#include "gui/users/DlgTypes.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

using kez::ui::test::RunLoopUntil;

// One row of the table the test walks: the registry key a window keeps its place under, the way to
// open it, and whether it can be sized. PlaceCases fills the rows and the fixture supplies the
// application and the login dialog. The test then moves each window, closes it, opens it again and
// compares the geometries.
struct SPlaceCase
{
    const char* name;
    // Relative to the registry root; FullKey puts the root path in front of it.
    std::wstring key;
    // Opens the window, or brings the open one up; the window or null.
    std::function<CWnd*()> open;
    // False for a window of a fixed size, which is only moved.
    bool resizable;
};

std::vector<SPlaceCase> PlaceCases()
{
    return {
        {"object types", CDlgTypes::GetWindowStateKey(), [] { return static_cast<CWnd*>(CDlgTypes::Display(nullptr)); },
         true},
        {"keywords", CDlgKeyWords::GetWindowStateKey(),
         [] { return static_cast<CWnd*>(CDlgKeyWords::Display(nullptr)); }, true},
        {"search by uuid", CDlgSearchByUUID::GetWindowStateKey(),
         [] {
             // The window is fetched through GetOpen after Display, unlike in the other cases,
             // which cast what Display returns.
             CDlgSearchByUUID::Display(nullptr);
             return static_cast<CWnd*>(CDlgSearchByUUID::GetOpen());
         },
         false},
        {"preferences", CPropSheetOptions::GetWindowStateKey(),
         [] {
             // Opens on the first page of the page table, so the table must have at least one
             // entry.
             return static_cast<CWnd*>(CPropSheetOptions::Display(
                 nullptr, static_cast<int>(CPropSheetOptions::GetPageTable().front().index)));
         },
         true},
    };
}

class WindowPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        app = std::make_unique<CKezDbManagerApp>();
        CDlgLogin::SetLoginDialog(&login);
    }
    void TearDown() override
    {
        // The dialog was lent as a raw pointer to a member, so it is withdrawn before the fixture
        // and the dialog are destroyed.
        CDlgLogin::SetLoginDialog(nullptr);
        app.reset();
        KezDebug::GetRecordingErrorReportUi().Reset();
    }

    static std::wstring FullKey(const std::wstring& key) { return GetRegistryRootKeyPath() + L"\\" + key; }

    std::unique_ptr<CKezDbManagerApp> app;
    CDlgLogin login{SLoginCommandLine{}, nullptr};
};

// Closed after the user moved (and sized) it, each window opens again where and as large as
// it was left.
TEST_F(WindowPlaceTest, WindowsOpenWhereAndAsLargeAsTheyWereLeft)
{
    for (const SPlaceCase& c : PlaceCases()) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, FullKey(c.key).c_str());
        CWnd* window = c.open();
        ASSERT_NE(window, nullptr);
        QWidget* widget = window->GetWidget();
        ASSERT_NE(widget, nullptr);
        const QRect first = widget->geometry();
        // A window at (100, 100) of 300 x 200 goes to (130, 120) and becomes 360 x 240, or stays
        // 300 x 200 when it is not resizable.
        const QRect left(first.x() + 30, first.y() + 20, first.width() + (c.resizable ? 60 : 0),
                         first.height() + (c.resizable ? 40 : 0));
        widget->setGeometry(left);
        // Makes sure the window took the geometry exactly; otherwise the comparison after
        // reopening would be against a place it did not have.
        ASSERT_EQ(widget->geometry(), left);
        // Nothing else here asks for saving, so the place has to be stored by the time this
        // returns.
        window->DestroyWindow();
        window = c.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetWidget()->geometry(), left);
        window->DestroyWindow();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, FullKey(c.key).c_str());
    }
}

} // namespace
