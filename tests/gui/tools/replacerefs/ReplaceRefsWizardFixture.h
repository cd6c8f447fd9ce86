/*
 * Drives the real replace-references wizard against a server engine that SetUp creates and fills.
 * AddObjects stores the files and their references through an engine session of its own; SetUp
 * then logs in a separate client connection and attaches it, and the wizard works on that one.
 * Open builds the sheet over the fixture's selection and replacements by address, and Next,
 * Search, Back and Drop then act on the pages and wait by running the event loop. The fixture
 * never deletes the sheet, so whether it still exists is asked of its window handle and not of the
 * pointer. TearDown goes from the wizard window to the connection and ends with the base class.
 */
#pragma once

// The server "Studio" logged in and attached to the server data, with scenes that reference
// images and a geometry, an owner window that records the wizard's completion message, and
// the means to open the wizard on a selection and drive its pages.
//
//   /shots/a.scn  references wood.png, stone.png, box.geo
//   /shots/b.scn  references wood.png, sky.png
//   /shots/e.scn  references wood.png, stone.png
//   /shots/c.scn, d.scn  reference nothing

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "gui/tools/replacerefs/KezDropTargetReplaceReferencesWizardPage2LcReferences.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage1.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage2.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::replacerefs::test {

// Turns each char into one wide character, so the text has to be ASCII; a multi-byte UTF-8
// character would come out as several.
inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A drag of the rows as the file views offer it, named after the source server.
inline std::unique_ptr<QMimeData> OfferFiles(const std::wstring& source, const std::vector<CRowFiles>& rows,
                                             bool archive = false)
{
    ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, archive);
    for (const CRowFiles& row : rows)
        object.AddRow(row);
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    auto data = std::make_unique<QMimeData>();
    // QByteArray copies the bytes here, so the vector may end with this function while the
    // returned data lives on.
    data->setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return data;
}

// The directory of the connected servers; "gone" keeps the names that lead to a server but
// shows none connected.
class CSwitchableServerDirectory : public kez::shell::CServerDirectoryOfServers
{
public:
    std::wstring GetDisplayName(unsigned short serverIndex) const override
    {
        // Only the display name is switched. The other lookups are inherited and still find the
        // server.
        return gone ? std::wstring() : CServerDirectoryOfServers::GetDisplayName(serverIndex);
    }
    bool gone = false;
};

// Records the completion message of the wizard.
class COwnerWindow : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The completion id is 0 until SetUp registers it, and 0 is also WM_NULL; without the
        // first test such a message would be recorded as a completion.
        if (message != 0 && message == completion) {
            completions.push_back(wParam);
            lParams.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    UINT completion = 0;
    // Filled together with lParams, so the same index in both belongs to one message.
    std::vector<WPARAM> completions;
    std::vector<LPARAM> lParams;
};

class ReplaceRefsWizardTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    // As the rules test checks, type 48 holds references but is not offered as one, 49 is offered
    // but holds none, and 50 does both. Scenes therefore stay in a wizard's selection and images
    // are filtered out of it.
    static constexpr std::uint16_t kScene = 48;
    static constexpr std::uint16_t kImage = 49;
    static constexpr std::uint16_t kGeom = 50;

    struct SObject
    {
        CUUID uuid;
        std::uint16_t type = 0;
    };

    void SetUp() override
    {
        ShellAppTest::SetUp();
        KezAD::SetServerDirectory(&directory);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        AddObjects();
        // A failed ASSERT leaves only the function it stands in. Without this check SetUp would go
        // on with a server that is only partly filled.
        if (HasFatalFailure())
            return;
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        // The frame notes the index of each server it attaches, so the last entry is this server's
        // only if it is read right after the call above.
        serverId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        serverName = CKezDbServerBase::GetDisplayName(connection.get());

        // Registered ids are unique in the system for their string and lie from 0xC000 to 0xFFFF,
        // so the completion cannot be mistaken for an ordinary window message.
        owner.completion = ::RegisterWindowMessageW(L"ReplaceRefsWizardTest::Completion");
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Action log", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    }

    void TearDown() override
    {
        // Looks the window up by handle because a test may have closed the wizard already or never
        // opened one; in both cases the result is null and nothing is destroyed.
        if (CWnd* wnd = CWnd::FromHandlePermanent(sheetWindow))
            wnd->DestroyWindow();
        // The condition never holds, so the loop runs for its full time and messages left by the
        // destruction are handled while the rows still exist.
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
        // The sheet removes the rows it filters out from this same vector and deletes them itself,
        // so the rows still listed are the ones left to delete here.
        for (CRow* row : selection)
            delete row;
        selection.clear();
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        // Null when SetUp stopped before making the connection. Detaching takes the connection by
        // reference and so has to come before the reset.
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(serverName);
            connection.reset();
        }
        ShellAppTest::TearDown();
        // The directory is a member and ends with the fixture, so the global pointer must not keep
        // pointing to it.
        KezAD::SetServerDirectory(nullptr);
    }

    void AddObjects()
    {
        CVDBConstants::DBERROR error;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "replace references test";
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(engine->OpenSession(request, session, error)) << error.GetText();
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        CUUID shots;
        ASSERT_TRUE(engine->AddContainer(session, CUUID(), "shots", CRowFiles::kTypeFolder, shots, error))
            << error.GetText();
        const std::vector<std::pair<std::string, std::uint16_t>> files = {
            {"wood.png", kImage}, {"stone.png", kImage}, {"sky.png", kImage}, {"box.geo", kGeom}, {"a.scn", kScene},
            {"b.scn", kScene},    {"c.scn", kScene},     {"d.scn", kScene},   {"e.scn", kScene}};
        std::vector<kez::engine::NewFileRecord> records(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            records[i].name = files[i].first;
            records[i].type = files[i].second;
            records[i].size = 10 + i;
        }
        std::vector<CUUID> uuids;
        ASSERT_TRUE(engine->AddFiles(session, shots, records, uuids, error)) << error.GetText();
        // The uuids are matched to the files by position below, which needs exactly one for each
        // record.
        ASSERT_EQ(uuids.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            objects[Wide(files[i].first)] = {uuids[i], files[i].second};
        // A failed ASSERT in here ends only this one call; the later calls still run, and SetUp
        // notices the failure afterwards. An unknown name makes at() throw.
        const auto refer = [&](const wchar_t* scene, std::vector<const wchar_t*> targets) {
            std::vector<CUUID> referenced;
            for (const wchar_t* target : targets)
                referenced.push_back(objects.at(target).uuid);
            ASSERT_TRUE(engine->SetReferences(session, objects.at(scene).uuid, referenced, error)) << error.GetText();
        };
        // All three scenes share wood.png. Together a.scn and e.scn share wood.png and stone.png,
        // while a.scn and b.scn share wood.png alone, so the choice of the selection decides how
        // many common references there are.
        refer(L"a.scn", {L"wood.png", L"stone.png", L"box.geo"});
        refer(L"b.scn", {L"wood.png", L"sky.png"});
        refer(L"e.scn", {L"wood.png", L"stone.png"});
        engine->CloseSession(session, true);
    }

    // A row of "Studio" as the explorer hands it over.
    CRowFiles Row(const std::wstring& name) const
    {
        // A name that AddObjects did not store throws here instead of giving a row with an empty
        // uuid.
        const SObject& object = objects.at(name);
        return CRowFiles(serverId, object.uuid, name, object.type, 10, false);
    }

    // Opens the wizard on a copy of the rows, as the worker does; the owner null for none.
    void Open(const std::vector<CRow*>& rows, bool withOwner = true)
    {
        // The rows pass to the fixture with this copy. The sheet filters the member vector in
        // place and may delete rows, so the caller should not use its own pointers after this.
        selection = rows;
        sheet = new CReplaceReferencesWizardSheet(withOwner ? &owner : nullptr, owner.completion, L"", serverId,
                                                  &selection, &replacements);
        ASSERT_TRUE(sheet->Create(withOwner ? &owner : nullptr, CReplaceReferencesWizardSheet::kCreateStyle, 0));
        // Kept apart from the sheet pointer, because the handle can still be looked up once the
        // sheet is gone.
        sheetWindow = sheet->GetSafeHwnd();
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
    }
    void OpenNames(const std::vector<std::wstring>& names, bool withOwner = true)
    {
        std::vector<CRow*> rows;
        for (const std::wstring& name : names)
            rows.push_back(new CRowFiles(Row(name)));
        Open(rows, withOwner);
    }
    bool SheetAlive() const { return CWnd::FromHandlePermanent(sheetWindow) != nullptr; }
    bool WaitSheetGone() const
    {
        return kez::ui::test::RunLoopUntil([this] { return !SheetAlive(); }, 5000);
    }

    CReplaceReferencesWizardPage1& Page1() { return *sheet->GetPage1(); }
    CReplaceReferencesWizardPage2& Page2() { return *sheet->GetPage2(); }

    // Chooses the type by its name and "Common" on page 1 and presses Next.
    void Next(const std::wstring& type, bool common)
    {
        CComboBox& box = Page1().GetReferenceTypeBox();
        // The position of a type depends on what the box lists, so it is searched by text. A text
        // that is not listed leaves the choice as it was.
        for (int i = 0; i < box.GetCount(); ++i) {
            std::wstring text;
            box.GetLBText(i, text);
            if (text == type)
                box.SetCurSel(i);
        }
        Page1().GetCommonBox().SetCheck(common ? BST_CHECKED : BST_UNCHECKED);
        ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
        // Index 1 is page 2; Back waits for index 0 in the same way.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return sheet->GetActiveIndex() == 1; }, 5000));
    }
    // Next, and the end of the search.
    void Search(const std::wstring& type, bool common)
    {
        // Read before Next, since the search may end while Next is still running the loop. With a
        // count of 0 here the wait ends at 1; a count read after Next could already be 1, and the
        // wait would last until its time limit.
        const int before = Page2().GetSearchesFinished();
        Next(type, common);
        // A search without result may close the wizard at once.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !SheetAlive() || Page2().GetSearchesFinished() > before; },
                                                20000));
        // Whatever else was posted arrives.
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
    }
    void Back()
    {
        ASSERT_TRUE(sheet->PressButton(PSBTN_BACK));
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return sheet->GetActiveIndex() == 0; }, 5000));
    }

    std::vector<std::wstring> ListedNames()
    {
        std::vector<std::wstring> names;
        CVListCtrl& list = Page2().GetReferencesList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            names.push_back(dynamic_cast<const CRowFiles*>(list.GetRowAt(i))->GetName().GetText());
        return names;
    }
    int ListedIndex(const std::wstring& name)
    {
        const std::vector<std::wstring> names = ListedNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    std::wstring ByText(const std::wstring& name)
    {
        const CRow* row = Page2().GetReferencesList().GetRowAt(static_cast<std::uint64_t>(ListedIndex(name)));
        return row ? row->GetColumn<std::wstring>(CReplaceReferencesWizardPage2::kColumnBy) : L"<none>";
    }
    std::map<std::wstring, std::wstring> Pairs() const
    {
        // Reads the fixture's own map, so it also works after the wizard has closed. Keyed by
        // name, two references of the same name would become one entry.
        std::map<std::wstring, std::wstring> pairs;
        for (const auto& [reference, replacement] : replacements)
            pairs[reference.GetName().GetText()] = replacement.GetName().GetText();
        return pairs;
    }
    bool FinishEnabled() const
    {
        const CWnd* finish = sheet->GetDlgItem(ID_WIZFINISH);
        // A missing or hidden button counts as not enabled.
        return finish && finish->IsWindowVisible() && finish->IsWindowEnabled();
    }
    // Lets the posted button changes arrive.
    static void Settle()
    {
        kez::ui::test::RunLoopUntil([] { return false; }, 30);
    }

    // The middle of the list row, in the list's client coordinates.
    CPoint PointOfRow(int index)
    {
        RECT rect{};
        EXPECT_TRUE(Page2().GetReferencesList().GetItemRect(index, &rect, LVIR_BOUNDS));
        // A row from (0, 20) to (200, 40) gives (100, 30).
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // Drags the rows from the source onto the list row at the index (beside every row for -1);
    // the effect of the drag over it, and the drop's.
    std::pair<DROPEFFECT, DROPEFFECT> Drop(const std::wstring& source, const std::vector<CRowFiles>& rows, int index,
                                           bool archive = false)
    {
        auto data = OfferFiles(source, rows, archive);
        // Works on the data without owning it; data is declared first and so is destroyed last.
        COleDataObject object(data.get());
        ClipboardUtility::CKezDropTarget* target = Page2().GetDropTarget(&Page2().GetReferencesList());
        EXPECT_NE(target, nullptr);
        if (!target)
            return {DROPEFFECT_NONE, DROPEFFECT_NONE};
        CVListCtrl& list = Page2().GetReferencesList();
        // A y of 2000 lies far below the few rows these scenes can produce, so the point hits none
        // of them.
        const CPoint point = index >= 0 ? PointOfRow(index) : CPoint(2, 2000);
        // Enter, over and drop come in the order a real drag delivers them, and the drop is sent
        // even if the drag over the row was refused. The drop's effect does not tell whether a
        // replacement was set: the properties test gets DROPEFFECT_NONE for a drop that worked.
        // Use ByText or Pairs for that.
        target->OnDragEnter(&list, &object, 0, point);
        const DROPEFFECT over = target->OnDragOver(&list, &object, 0, point);
        const DROPEFFECT drop = target->OnDropEx(&list, &object, over, DROPEFFECT_COPY, point);
        return {over, drop};
    }
    std::wstring WaitBoxText(std::size_t count)
    {
        kez::ui::test::RunLoopUntil([&] { return boxes.Count() >= count; }, 3000);
        // The count starts at 1: 2 waits for the second box and returns Boxes()[1]. An empty text
        // means that the time ran out.
        return boxes.Count() >= count ? boxes.Boxes()[count - 1].text : std::wstring();
    }

    // Declared first, so it is destroyed after all other members of this class.
    kez::test::TestServerRoot root{"naming"};
    CSwitchableServerDirectory directory;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::wstring serverName;
    std::map<std::wstring, SObject> objects;
    COwnerWindow owner;
    std::vector<CRow*> selection;
    CRowFilesReplacementMap replacements;
    // Not owned; use it only while SheetAlive() is true.
    CReplaceReferencesWizardSheet* sheet = nullptr;
    HWND sheetWindow = nullptr;
};

} // namespace kez::replacerefs::test
