#pragma once

// What the Data and Options page tests share: the servers "Studio", "Depot" and "Vault" logged in
// and attached to the server data, objects made on "Studio", and a deploy sheet with the
// pages Options, Schedule and Data whose windows exist.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::tasks::test {

inline std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// A drag of the rows as the file views offer it, named after the source server.
inline std::unique_ptr<QMimeData> OfferFiles(const std::wstring& source, const std::vector<CRowFiles>& rows)
{
    ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, false);
    for (const CRowFiles& row : rows)
        object.AddRow(row);
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return data;
}

class DeployServersTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    static constexpr std::uint16_t kTypeImage = 49;

    void SetUp() override
    {
        ShellAppTest::SetUp();
        KezAD::SetServerDirectory(&directory);
        for (const char* name : {"Studio", "Depot", "Vault"}) {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        }
        ASSERT_TRUE(Start());
        for (const char* name : {"Studio", "Depot", "Vault"}) {
            auto connection = std::make_unique<CKezDbServer>(
                L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
            ASSERT_TRUE(connection->OpenServerAny(Wide(name), L"localhost", kez::test::kPort))
                << connection->GetLastErrorStr();
            ASSERT_TRUE(connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
            ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
            const std::uint16_t id = frame.attached.back();
            ASSERT_TRUE(KezServerData::AttachServer(*connection, id));
            ids.push_back(id);
            names.push_back(CKezDbServerBase::GetDisplayName(connection.get()));
            connections.push_back(std::move(connection));
        }
        ASSERT_TRUE(studio.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(studio.Login("Administrator", kez::test::kAdminPassword));
    }

    void TearDown() override
    {
        CloseSheet();
        // The server data's receivers go with the app: detached first, so that no notification
        // of a connection still open reaches them.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            KezServerData::DetachServer(*connections[i], ids[i]);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        connections.clear();
        ShellAppTest::TearDown();
        KezAD::SetServerDirectory(nullptr);
    }

    std::uint16_t Studio() const { return ids[0]; }
    std::uint16_t Depot() const { return ids[1]; }
    std::uint16_t Vault() const { return ids[2]; }

    // Files of the type in the folder of "Studio", in order.
    std::vector<CUUID> AddFiles(const CUUID& folder, const std::vector<std::string>& fileNames)
    {
        CVDBConstants::DBERROR error;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        EXPECT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        if (!engine)
            return {};
        kez::engine::SessionOpenRequest request;
        request.appName = "deploy page test";
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        EXPECT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        std::vector<kez::engine::NewFileRecord> files(fileNames.size());
        for (std::size_t i = 0; i < fileNames.size(); ++i) {
            files[i].name = fileNames[i];
            files[i].type = kTypeImage;
            files[i].size = 10;
        }
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
        engine->CloseSession(session, true);
        return uuids;
    }

    // A row of "Studio" as the file views drag it.
    CRowFiles Row(const CUUID& uuid, const std::wstring& name, unsigned short type) const
    {
        return CRowFiles(Studio(), uuid, name, type, 0, false);
    }

    // A new file-based sheet on "Studio" with the selection, or an existing one with the
    // stored objects (editable unless told); every page's window exists.
    void OpenNewSheet(const std::vector<CRowFiles*>& selection, bool tavik = false)
    {
        sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindFileBased, L"Create a new file based deploy task", nullptr,
                                     0, Studio(), false, true, true, 0);
        sheet->m_bTavikDataSync = tavik;
        selectionCopy = selection;
        AddPages(new CPropPageDeployData(sheet, &selectionCopy));
    }
    void OpenExistingSheet(const std::vector<SDeployTaskObject>& objects, bool editable,
                           const CPropPageDeployOptions::SOptions* options = nullptr,
                           const std::vector<SDeployTaskTargetServer>& targets = {})
    {
        sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindFileBased, L"Properties of deploy task 'T'", 0, nullptr,
                                     Studio(), true, true, editable, 0, targets);
        storedObjects = objects;
        AddPages(new CPropPageDeployData(sheet, &storedObjects), options);
    }
    void AddPages(CPropPageDeployData* data, const CPropPageDeployOptions::SOptions* options = nullptr)
    {
        sheet->m_pPropPageDeployOptions = new CPropPageDeployOptions(sheet);
        if (options)
            sheet->m_pPropPageDeployOptions->SetOptions(*options);
        sheet->m_pPropPageDeploySchedule = new CPropPageDeploySchedule(sheet);
        sheet->m_pPropPageDeployData = data;
        sheet->AddPage(sheet->m_pPropPageDeployOptions);
        sheet->AddPage(sheet->m_pPropPageDeploySchedule);
        sheet->AddPage(sheet->m_pPropPageDeployData);
        ASSERT_TRUE(sheet->Create(nullptr, CPropSheetDeploy::kModelessStyle, 0));
        for (int i = sheet->GetPageCount() - 1; i >= 0; --i)
            sheet->SetActivePage(i);
    }
    void CloseSheet()
    {
        if (sheet && sheet->GetSafeHwnd())
            sheet->DestroyWindow();
        sheet = nullptr;
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
    }

    CPropPageDeployData& Data() { return *sheet->m_pPropPageDeployData; }
    CPropPageDeployOptions& Options() { return *sheet->m_pPropPageDeployOptions; }

    kez::test::TestServerRoot root{"naming"};
    kez::shell::CServerDirectoryOfServers directory;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> ids;
    std::vector<std::wstring> names;
    CKezDbI studio;
    CPropSheetDeploy* sheet = nullptr;
    std::vector<CRowFiles*> selectionCopy;
    std::vector<SDeployTaskObject> storedObjects;
};

} // namespace kez::tasks::test
