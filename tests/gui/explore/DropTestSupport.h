/*
 * Supplies drop tests with both ends of a drop. The Offer functions turn rows, archive paths or
 * local files into QMimeData, and two scoped recorders take the place of the operations and of the
 * menu tracker, putting back what they replaced when they are destroyed. DropServersTest builds
 * the program around them: two servers, a logged-in connection to each, and an open main frame. A
 * test takes server ids from the fixture, offers data, and afterwards reads what the recorders
 * collected.
 */
#pragma once

// What the drop-target tests share: two embedded servers logged in, data objects built as
// another program would offer them, the operations and the right-drag menu recorded.

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/TestServerRoot.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::test::drops {

using kez::explore::EExploreOperation;

// The key state of a drop without a modifier key.
inline constexpr DWORD kNoKey = 0;

// One request as the operations seam saw it.
struct SRecorded
{
    EExploreOperation operation = EExploreOperation::eCount;
    std::uint16_t serverId = 0;
    std::uint16_t targetServerId = 0;
    CUUID targetFolder;
    // One entry for each row of the request, in its order; a row that is not a CRowFiles leaves a
    // default CUUID.
    std::vector<CUUID> rows;
    CUUID targetRow;
    std::wstring archiveFile;
    std::vector<std::wstring> files;
    std::size_t keywords = 0;
};

// Recorders may be nested but must go in reverse order of creation, because each one puts back the
// pointer it found when it was made.
class CRecordingOperations : public kez::explore::IExploreOperations
{
public:
    // The member opened is declared before m_previous, so it is already constructed when this
    // initializer registers the object.
    CRecordingOperations() : m_previous(kez::explore::SetExploreOperations(this)) {}
    ~CRecordingOperations() override { kez::explore::SetExploreOperations(m_previous); }

    bool IsAvailable(EExploreOperation) override { return true; }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        // The record copies ids and strings and keeps no row pointers, so a test can read it after
        // the request and its rows are gone.
        SRecorded seen;
        seen.operation = request.operation;
        seen.serverId = request.serverId;
        seen.targetServerId = request.targetServerId;
        seen.targetFolder = request.targetFolder;
        // Rows of another type are recorded too, not skipped: file, other, file gives three
        // entries with a default CUUID in the middle, so positions still match the request.
        for (const CRow* row : request.rows)
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                seen.rows.push_back(file->GetUUID());
            else
                seen.rows.push_back(CUUID());
        // The cast of a null pointer is null as well, so a request without a target row simply
        // keeps the default CUUID.
        if (const auto* target = dynamic_cast<const CRowFiles*>(request.targetRow))
            seen.targetRow = target->GetUUID();
        seen.archiveFile = request.archiveFile;
        seen.files = request.files;
        seen.keywords = request.keywords.size();
        opened.push_back(seen);
        return true;
    }

    std::vector<SRecorded> opened;

private:
    kez::explore::IExploreOperations* m_previous;
};

// What the right-drag menu offered when it showed.
struct SMenuSeen
{
    // Id and label of each entry in menu order, including entries whose id is 0.
    std::vector<std::pair<UINT, std::wstring>> items;
    UINT defaultItem = 0;
    std::set<UINT> grayed;
    UINT flags = 0;
};

// Answers every right-drag menu with the given id and records what it offered.
class CMenuAnswer
{
public:
    explicit CMenuAnswer(UINT answer)
    {
        // The tracker keeps a pointer to this object, so the object has to stay at its address
        // until the destructor has put the previous tracker back.
        m_previous = kez::explore::SetRightDragMenuTracker([this, answer](CMenuRightDrag& menu, UINT flags, CWnd*) {
            SMenuSeen seen;
            seen.items = menu.GetItems();
            seen.defaultItem = menu.GetDefaultItem();
            // Entries with id 0 are not asked for their state. Items with the ids 5, 0 and 7, of
            // which 7 is grayed, give grayed = {7}.
            for (const auto& item : seen.items)
                if (item.first != 0 && menu.IsItemGrayed(item.first))
                    seen.grayed.insert(item.first);
            seen.flags = flags;
            shown.push_back(seen);
            // The answer goes back even if the menu did not offer that id or had it grayed, so a
            // test that cares must also look at shown.
            return answer;
        });
    }
    ~CMenuAnswer() { kez::explore::SetRightDragMenuTracker(m_previous); }

    std::vector<SMenuSeen> shown;

private:
    kez::explore::RightDragMenuTracker m_previous;
};

// Turns each byte into one wide character, which is right for ASCII only; a two-byte UTF-8
// character would become two. The text must not be null.
inline std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The header is prepared here, after the caller has added its rows, so that it describes them.
// QByteArray copies the bytes, so the local vector may go.
inline QByteArray Bytes(ClipboardUtility::CClipboardKezObjectBase& object)
{
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The format is taken from the object itself, so files and archives share this path.
inline std::unique_ptr<QMimeData> Offer(ClipboardUtility::CClipboardKezObjectBase& object)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(object.GetClipboardFormat()), Bytes(object));
    return data;
}

// A row as the tree or the list puts it on a drag: its server, object, name, type and the
// folder it was dragged from.
inline CRowFiles FileRow(std::uint16_t serverId, const CUUID& uuid, const std::wstring& name, unsigned short type,
                         const CUUID& from)
{
    CRowFiles row(serverId, uuid, name, type, 0, false);
    if (!uuid.IsNull())
        row.SetOrAddSourceFolderUUID(from);
    return row;
}

inline std::unique_ptr<QMimeData> OfferFiles(const std::wstring& source, const std::vector<CRowFiles>& rows,
                                             bool archive = false)
{
    ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, archive);
    for (const CRowFiles& row : rows)
        object.AddRow(row);
    return Offer(object);
}

// A stream whose header (counted from headerRows) does not tell its rows (bodyRows), as
// another program may offer it.
inline std::unique_ptr<QMimeData> OfferMismatched(const std::wstring& source, const CRowFiles& headerRow,
                                                  const CRowFiles& bodyRow)
{
    ClipboardUtility::CClipboardKezFiles header(source, ClipboardUtility::kOperationNone, false);
    header.AddRow(headerRow);
    header.PrepareHeader();
    ClipboardUtility::CClipboardKezFiles body(source, ClipboardUtility::kOperationNone, false);
    body.AddRow(bodyRow);
    body.PrepareHeader();
    // The second argument 1 yields the header part alone. Its length for body marks where the rows
    // begin in the whole stream: with a header of 40 bytes in a stream of 100, bytes 40 to 99 are
    // appended to the other header.
    std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(header, 1);
    const std::vector<std::uint8_t> whole = ClipboardUtility::WriteToBytes(body);
    const std::size_t bodyHeader = ClipboardUtility::WriteToBytes(body, 1).size();
    bytes.insert(bytes.end(), whole.begin() + static_cast<std::ptrdiff_t>(bodyHeader), whole.end());
    auto data = std::make_unique<QMimeData>();
    // The bytes are set directly because Offer would prepare a header that fits its rows.
    data->setData(MimeTypeOfFormat(header.GetClipboardFormat()),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return data;
}

inline std::unique_ptr<QMimeData> OfferArchives(const std::vector<std::wstring>& paths)
{
    ClipboardUtility::CClipboardKezArchives object;
    for (const std::wstring& path : paths)
        object.AddRow(CRowExternalFile(path));
    return Offer(object);
}

inline std::unique_ptr<QMimeData> OfferDesktopFiles(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

// A file of the test's own below the temp folder; its path.
inline std::string MakeFile(const std::string& name)
{
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream is closed at the end of this statement, so the content is written
    // before the path is returned. A file of the same name is overwritten.
    std::ofstream(path) << "content";
    return path;
}

// The application with the servers "Studio" and "Depot" logged in and attached to the
// server data, and a main frame whose explore frame holds the list.
class DropServersTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;

    // A failed ASSERT leaves only this method and TearDown still runs, so TearDown has to cope
    // with a setup that stopped before the main frame existed.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        // Server names and ids as the program resolves them.
        KezAD::SetServerDirectory(&directory);
        for (const char* name : {"Studio", "Depot"}) {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        }
        ASSERT_TRUE(Start());
        previousWindows = kez::explore::InstallExploreWindows();
        for (const char* name : {"Studio", "Depot"}) {
            auto connection = std::make_unique<CKezDbServer>(
                L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
            ASSERT_TRUE(connection->OpenServerAny(Wide(name), L"localhost", kez::test::kPort))
                << connection->GetLastErrorStr();
            ASSERT_TRUE(connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
            ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
            // The id is read from the frame right after the server was added; once the next server
            // is added, back() would be that one's.
            const std::uint16_t id = frame.attached.back();
            ASSERT_TRUE(KezServerData::AttachServer(*connection, id));
            // ids, names and connections grow together, so one index means the same server in all
            // three: 0 is Studio, 1 is Depot.
            ids.push_back(id);
            names.push_back(CKezDbServerBase::GetDisplayName(connection.get()));
            connections.push_back(std::move(connection));
        }
        // A further login to Studio, separate from the connection the application holds.
        ASSERT_TRUE(studio.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(studio.Login("Administrator", kez::test::kAdminPassword));

        mainFrame = new CMainFrame;
        ASSERT_TRUE(mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        mainFrame->ShowWindow(SW_SHOW);
        explore = mainFrame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
    }

    void TearDown() override
    {
        // The main frame detaches and deletes every logged-in server as it goes.
        if (mainFrame) {
            mainFrame->DestroyWindow();
            // release gives up the pointers without deleting; otherwise clear below would delete
            // servers that are already gone.
            for (auto& connection : connections)
                connection.release();
        } else {
            // Without a main frame the servers still belong to connections, so they are
            // unregistered by name here and deleted by clear.
            for (auto& connection : connections)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        kez::shell::SetExploreWindows(previousWindows);
        ShellAppTest::TearDown();
        connections.clear();
        // The directory is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        KezAD::SetServerDirectory(nullptr);
    }

    std::uint16_t Studio() const { return ids[0]; }
    std::uint16_t Depot() const { return ids[1]; }

    kez::test::TestServerRoot root{"naming"};
    kez::shell::CServerDirectoryOfServers directory;
    kez::shell::IExploreWindows* previousWindows = nullptr;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> ids;
    std::vector<std::wstring> names;
    CKezDbI studio;
    CMainFrame* mainFrame = nullptr;
    CVExploreFrame* explore = nullptr;
};

} // namespace kez::test::drops
