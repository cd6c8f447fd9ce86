#pragma once

// The application with a logged-in embedded server "Studio", an engine session of the
// Administrator for making objects behind the console's back, a plain user "paul" of the
// group "Artists", and a folder "work" of the Administrator. The console logs in as the
// Administrator unless a case's fixture sets consoleUser to "paul" before SetUp. Sheets are
// opened as the main frame opens them, with the pages the case names.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "support/WindowText.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kez::properties::test {

using kez::test::WindowText;

class PropertiesFixture : public kez::test::StudioServerTest
{
protected:
    PropertiesFixture() : StudioServerTest("properties test") {}

    static constexpr std::uint16_t kTypeScene = 48;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        folder = AddContainer(CUUID(), "work", 1);

        ASSERT_NO_FATAL_FAILURE(AttachConsole());
    }

    void TearDown() override
    {
        // The handle outlives the sheet object, so a sheet a case closed is never touched.
        if (m_sheetHwnd && ::IsWindow(m_sheetHwnd) && m_sheet)
            m_sheet->DestroyWindow();
        StudioServerTest::TearDown();
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(admin, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    CUUID AddFile(const std::string& name, std::uint16_t type = kTypeScene, std::uint64_t size = 10,
                  const CUUID* in = nullptr)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, in ? *in : folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    kez::engine::ObjectRecord Object(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        kez::engine::ObjectRecord object;
        EXPECT_TRUE(engine->GetObject(admin, uuid, CUUID(), object, error)) << error.GetText();
        return object;
    }

    // A row of the object as a list of the console holds it.
    std::unique_ptr<CRowFiles> Row(const CUUID& uuid, const std::wstring& name, unsigned short type = kTypeScene,
                                   std::uint64_t size = 10)
    {
        return std::make_unique<CRowFiles>(serverId, uuid, name, type, size, false);
    }

    // A created sheet over the rows with the pages, as the dispatcher makes it; null when a
    // page set the load-failed flag (the sheet is then gone).
    CDlgPropertySheet* OpenSheet(const std::vector<CRowFiles*>& rows, std::initializer_list<EPropertyPage> pages)
    {
        std::vector<CRow*> list(rows.begin(), rows.end());
        auto* sheet = new CDlgPropertySheet(nullptr, L"Properties", list, 1);
        for (EPropertyPage page : pages)
            EXPECT_TRUE(sheet->GetSheetWindow().AddPage(page));
        const bool created = sheet->GetSheetWindow().Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        if (!created || sheet->m_bLoadFailed) {
            sheet->GetSheetWindow().EndDialog(IDCANCEL);
            return nullptr;
        }
        m_sheet = sheet;
        m_sheetHwnd = sheet->GetSafeHwnd();
        m_sheetWidget = sheet->GetWidget();
        return sheet;
    }
    // Whether the sheet opened last is gone (its window destroyed).
    bool IsSheetClosed(int timeoutMs = 500) const
    {
        return kez::ui::test::RunLoopUntil([&] { return m_sheetWidget.isNull(); }, timeoutMs);
    }

    CUUID folder;

private:
    CDlgPropertySheet* m_sheet = nullptr;
    HWND m_sheetHwnd = nullptr;
    QPointer<QWidget> m_sheetWidget;
};

// A second server "Annex" beside "Studio", logged in as the Administrator and attached to the
// console, with a folder "shelf" made through an engine session of its own.
class PropertiesAnnexFixture : public PropertiesFixture
{
protected:
    // appName names the engine session.
    void StartAnnex(const char* appName)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Annex", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Annex", kez::test::kPort, annexEngine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = appName;
        kez::engine::UserRecord record;
        ASSERT_TRUE(annexEngine->OpenSession(request, annexAdmin, error) &&
                    annexEngine->Login(annexAdmin, "Administrator", kez::test::kAdminPassword, record, error));
        ASSERT_TRUE(annexEngine->AddContainer(annexAdmin, CUUID(), "shelf", 1, annexFolder, error)) << error.GetText();
        annex = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                               true);
        ASSERT_TRUE(annex->OpenServerAny(L"Annex", L"localhost", kez::test::kPort)) << annex->GetLastErrorStr();
        ASSERT_TRUE(annex->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(annex.get(), false));
        annexId = frame.attached.back();
        ASSERT_NE(annexId, serverId);
        ASSERT_TRUE(KezServerData::AttachServer(*annex, annexId));
    }
    // Before PropertiesFixture::TearDown: the server goes while the application that
    // attached it is still there.
    void StopAnnex()
    {
        if (annexEngine && annexAdmin)
            annexEngine->CloseSession(annexAdmin, true);
        annexEngine.reset();
        if (annex) {
            KezServerData::DetachServer(*annex, annexId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(annex.get()));
        }
        annex.reset();
    }

    std::unique_ptr<CKezDbServer> annex;
    std::uint16_t annexId = 0;
    std::shared_ptr<kez::engine::IServerEngine> annexEngine;
    kez::engine::SessionId annexAdmin = 0;
    CUUID annexFolder;
};

// Widens the page by 200 pixels and checks that the header's UUID and the stretching control
// below it widen with it. The sheet is not shown: its layout follows the size when asked.
template <class Page> void ExpectHeaderStretchesWithPage(Page& page, const CWnd& stretching)
{
    CRect client;
    page.GetClientRect(&client);
    const CRect uuid = kez::ui::GetRectInAncestor(page.m_header.edUUID, page);
    const CRect below = kez::ui::GetRectInAncestor(stretching, page);
    page.GetWidget()->resize(client.Width() + 200, client.Height());
    page.ArrangeLayout();
    EXPECT_EQ(kez::ui::GetRectInAncestor(stretching, page).right, below.right + 200);
    EXPECT_EQ(kez::ui::GetRectInAncestor(page.m_header.edUUID, page).right, uuid.right + 200);
}

} // namespace kez::properties::test
