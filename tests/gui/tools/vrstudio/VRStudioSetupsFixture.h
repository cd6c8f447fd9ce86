#pragma once

// The application with a logged-in embedded server "Studio" holding three VR studio setups,
// (1, 1) "alpha", (1, 2) with a null Value and (2, 1) "it's"; an engine session of the
// Administrator to change setups behind the console's back; a plain user "paul". The console
// logs in as the Administrator unless a case sets consoleUser to "paul" before SetUp. The
// setups window is open, loaded and shows the server.

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsToolBar.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kez::vrstudio::test {

// A setup as the list or the server holds it: "studio,camera,value" or "studio,camera,NULL".
using SetupText = std::string;

class VRStudioSetupsFixture : public kez::test::StudioServerTest
{
protected:
    VRStudioSetupsFixture() : StudioServerTest("vr studio test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        alpha = AddSetup(1, 1, "'alpha'");
        empty = AddSetup(1, 2, "NULL");
        quoted = AddSetup(2, 1, "'it''s'");
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        CKezVRStudioSetupsView::SetLastUsedExportFile(L"");

        CKezVRStudioSetupsFrame::Display(nullptr);
        window = CKezVRStudioSetupsFrame::FindOpen();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(
            kez::ui::test::RunLoopUntil([&] { return window->GetSetupsToolBar()->GetCurrentServer() == serverId; }));
        // The server list's posted attach messages pass before the first load.
        kez::ui::test::RunLoopUntil([] { return false; }, 200);
        window->OnMainFrameActivated();
        view = window->GetViewTyped();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Until([&] { return List().GetRowCount() == 3; }));
    }

    void TearDown() override
    {
        // Every case runs without an internal error.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
        if (CKezVRStudioSetupsFrame* open = CKezVRStudioSetupsFrame::FindOpen())
            open->DestroyWindow();
        StudioServerTest::TearDown();
    }

    kez::engine::RqlResult Rql(const std::string& statement)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->ExecuteRql(admin, statement, result, error)) << error.GetText() << " " << statement;
        return result;
    }

    CUUID AddSetup(int studio, int camera, const std::string& valueLiteral)
    {
        const kez::engine::RqlResult result =
            Rql("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (" + std::to_string(studio) + "," +
                std::to_string(camera) + "," + valueLiteral + ")");
        return result.changedRows.empty() ? CUUID() : result.changedRows.front();
    }

    // What the server holds, sorted.
    std::vector<SetupText> Stored()
    {
        const kez::engine::RqlResult result = Rql("SELECT * FROM [kez_VRStudio_Setup]");
        std::vector<SetupText> rows;
        for (const auto& row : result.rows) {
            const auto& values = row.values;
            rows.push_back(std::to_string(values[0].AsInt64()) + "," + std::to_string(values[1].AsInt64()) + "," +
                           (values[2].IsNull() ? std::string("NULL") : values[2].AsText()));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static SetupText TextOf(const CRowKezVRStudioSetup& row)
    {
        const AD<std::wstring>* value = row.GetValue();
        return std::to_string(row.GetStudioID()) + "," + std::to_string(row.GetCameraID()) + "," +
               (value && value->Get() ? kez::utils::WideToUtf8(*value->Get()) : std::string("NULL"));
    }

    // What the list holds, in list order.
    std::vector<SetupText> Listed()
    {
        std::vector<SetupText> rows;
        for (std::size_t i = 0; i < List().GetRowCount(); ++i)
            rows.push_back(TextOf(*dynamic_cast<CRowKezVRStudioSetup*>(List().GetRowAt(i))));
        return rows;
    }

    CVListCtrl& List() { return *view->GetListCtrl(); }

    int IndexOf(const CUUID& row)
    {
        for (std::size_t i = 0; i < List().GetRowCount(); ++i) {
            if (dynamic_cast<CRowKezVRStudioSetup*>(List().GetRowAt(i))->GetRowUUID() == row)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Select(std::initializer_list<CUUID> rows)
    {
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : rows)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
    }

    CRowKezVRStudioSetup* Row(const CUUID& row)
    {
        const int index = IndexOf(row);
        return index < 0 ? nullptr
                         : dynamic_cast<CRowKezVRStudioSetup*>(List().GetRowAt(static_cast<std::uint64_t>(index)));
    }

    std::wstring StatusText() { return window->GetSetupsStatusBar()->GetPaneText(0); }
    std::wstring ServerName() { return *CKezDbServers::Instance()->GetServerName(serverId); }

    // Runs the event loop and the application's idle passes, which hand the server's
    // notifications on, until the condition holds.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                for (LONG pass = 0; app->OnIdle(pass); ++pass) {
                }
                return condition();
            },
            timeoutMs);
    }

    CKezVRStudioSetupsFrame* window = nullptr;
    CKezVRStudioSetupsView* view = nullptr;
    CUUID alpha;
    CUUID empty;
    CUUID quoted;
};

} // namespace kez::vrstudio::test
