#include "gui/preparation/DlgPrepareMultiServerCopy.h"

#include "base/abstractdata/RowServer.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralDDC.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"

#include <QMenu>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <set>
#include <utility>

namespace kez::preparation::test {
namespace {

// "Studio" of the fixture is the source; "Archive" and "Depot" are logged in beside it as
// targets. The source's tree: folders A, B and the empty E; A holds a.scn, ab.scn (also
// linked into B) and the folder sub with s.scn; B holds b.scn.
class DlgPrepareMultiServerCopyTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        for (const char* name : {"Archive", "Depot"}) {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
            auto server = std::make_unique<CKezDbServer>(
                L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
            ASSERT_TRUE(server->OpenServerAny(Wide(name), L"localhost", kez::test::kPort));
            ASSERT_TRUE(server->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
            const std::uint16_t id = CKezDbServers::GetInstance()->RegisterServer(server.get());
            ASSERT_NE(id, 0);
            targetIds.push_back(static_cast<unsigned char>(id));
            targets.push_back(std::move(server));
        }
        a = AddContainer(CUUID(), "A", CRowFiles::kTypeFolder);
        b = AddContainer(CUUID(), "B", CRowFiles::kTypeFolder);
        e = AddContainer(CUUID(), "E", CRowFiles::kTypeFolder);
        sub = AddContainer(a, "sub", CRowFiles::kTypeFolder);
        fa = AddFileIn(a, "a.scn");
        fab = AddFileIn(a, "ab.scn");
        LinkInto(fab, b, "ab.scn");
        fs = AddFileIn(sub, "s.scn");
        fb = AddFileIn(b, "b.scn");
        names = {{a, L"A"},      {b, L"B"},        {e, L"E"},      {sub, L"sub"},
                 {fa, L"a.scn"}, {fab, L"ab.scn"}, {fs, L"s.scn"}, {fb, L"b.scn"}};
        source = serverId;
    }
    void TearDown() override
    {
        for (const auto& server : targets)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        PreparationFixture::TearDown();
        targets.clear();
    }

    void Select(const std::vector<CUUID>& selection)
    {
        for (const CUUID& uuid : selection) {
            const bool container = uuid == a || uuid == b || uuid == e || uuid == sub;
            Prepared(uuid, names[uuid], container ? CRowFiles::kTypeFolder : kTypeScene);
        }
    }
    CDlgPrepareMultiServerCopy* Open()
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgPrepareMultiServerCopy(&parent, &message, &prepared, &source, &options);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // Until the end of the preparation was handled (or the dialog ended).
    bool WaitReady(CDlgPrepareMultiServerCopy* dialog)
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty() || dialog->IsPreparationFinished(); },
                                           15000);
    }
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    static std::vector<unsigned char> ServerOrder(CDlgPrepareMultiServerCopy& dialog)
    {
        std::vector<unsigned char> ids;
        CVListCtrl& list = dialog.GetServerList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            ids.push_back(list.GetRowAt(i)->GetColumn<unsigned char>(CRowServer::eColServerId));
        return ids;
    }
    static void SelectServer(CDlgPrepareMultiServerCopy& dialog, std::uint64_t index)
    {
        dialog.GetServerList().SelectRowAt(index, true, false);
        dialog.ReactOnSelchangeLcServers();
    }
    std::wstring NameOf(const CUUID& uuid) { return names[uuid]; }
    std::vector<std::wstring> PreparedNames() const
    {
        std::vector<std::wstring> out;
        for (const CRowFiles* row : prepared)
            out.push_back(row->GetName().GetText());
        return out;
    }
    static int TargetOf(const CRowFiles* row)
    {
        const AD<unsigned char>* value =
            KezAD::ADCast<unsigned char>(row->FindValue(CDlgPrepareMultiServerCopy::kColTargetServer));
        return value && value->Get() ? *value->Get() : -1;
    }

    std::vector<std::unique_ptr<CKezDbServer>> targets;
    std::vector<unsigned char> targetIds;
    CUUID a, b, e, sub, fa, fab, fs, fb;
    std::map<CUUID, std::wstring> names;
    CFinishedRecorder parent;
    std::uint16_t source = 0;
    SServerCopyOptions options;
};

TEST_F(DlgPrepareMultiServerCopyTest, ExpandsTheSelectedFoldersWithEachObjectOnce)
{
    struct Case
    {
        const char* what;
        std::vector<int> selection; // indexes into a, b, e, fa, fab, fb
        // The rows after the expansion, in any order of the objects found.
        std::vector<std::wstring> directFirst;
        std::multiset<std::wstring> found;
    };
    const std::vector<Case> cases = {
        {"files only", {3, 5}, {L"a.scn", L"b.scn"}, {}},
        {"one folder", {0}, {}, {L"a.scn", L"ab.scn", L"s.scn"}},
        {"a file also in the folder", {3, 0}, {L"a.scn"}, {L"ab.scn", L"s.scn"}},
        {"two folders sharing a file", {0, 1}, {}, {L"a.scn", L"ab.scn", L"s.scn", L"b.scn"}},
        {"a folder and the empty one", {2, 1}, {}, {L"ab.scn", L"b.scn"}},
    };
    const std::vector<CUUID> pool = {a, b, e, fa, fab, fb};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CUUID> selection;
        for (int index : c.selection)
            selection.push_back(pool[static_cast<std::size_t>(index)]);
        Select(selection);
        CDlgPrepareMultiServerCopy* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        ASSERT_TRUE(parent.finished.empty());
        const std::vector<std::wstring> rows = PreparedNames();
        ASSERT_EQ(rows.size(), c.directFirst.size() + c.found.size());
        EXPECT_TRUE(std::equal(c.directFirst.begin(), c.directFirst.end(), rows.begin()));
        EXPECT_EQ(
            std::multiset<std::wstring>(rows.begin() + static_cast<std::ptrdiff_t>(c.directFirst.size()), rows.end()),
            c.found);
        std::wstring count;
        dialog->GetMainCount().GetWindowText(count);
        EXPECT_EQ(count, L"Finished");
        EXPECT_FALSE(dialog->GetAutoContinueCheck().IsWindowEnabled());
        EXPECT_TRUE(dialog->GetInfoTexts().empty());
        // Every found object carries the folder it was found in.
        for (const CRowFiles* row : prepared) {
            EXPECT_EQ(row->GetServerIndex(), serverId);
            if (row->GetUUID() == fs) {
                EXPECT_EQ(row->GetFolderUUID(), sub);
            }
            if (row->GetUUID() == fab && c.found.count(L"ab.scn") != 0) {
                EXPECT_TRUE(row->GetFolderUUID() == a || row->GetFolderUUID() == b);
            }
        }
        dialog->OnCancel();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
        parent.finished.clear();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
    // No broken precondition on the way.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(DlgPrepareMultiServerCopyTest, AnEmptyExpansionOffersOnlyClose)
{
    Select({e});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    EXPECT_TRUE(prepared.empty());
    EXPECT_EQ(dialog->GetInfoTexts(),
              (std::vector<std::wstring>{L"Info: No objects were contained within the selected folders/projects!"}));
    std::wstring text;
    dialog->GetContinueButton().GetWindowText(text);
    EXPECT_EQ(text, L"Close");
    dialog->OnOK();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareMultiServerCopyTest, OffersTheTargetsCheckedAndWithoutTheSource)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    std::vector<unsigned char> expected = targetIds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ServerOrder(*dialog), expected);
    CVListCtrl& list = dialog->GetServerList();
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowServerCheckable*>(list.GetRowAt(i));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->IsChecked());
        EXPECT_NE(row->FindValue(CRowServer::eColSize), nullptr);
        EXPECT_FALSE(row->GetServer().empty());
    }
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepareMultiServerCopyTest, ContinueMultipliesTheRowsInTheChosenOrder)
{
    const unsigned char first = std::min(targetIds[0], targetIds[1]);
    const unsigned char second = std::max(targetIds[0], targetIds[1]);
    struct Case
    {
        const char* what;
        bool serversFirst;
        bool secondToTop;
        std::vector<unsigned char> uncheck;
        // (row, target) in list order; row 0 a.scn, 1 b.scn.
        std::vector<std::pair<int, int>> expected;
        WPARAM finished;
    };
    const std::vector<Case> cases = {
        {"servers first", true, false, {}, {{0, first}, {1, first}, {0, second}, {1, second}}, 1},
        {"items first", false, false, {}, {{0, first}, {0, second}, {1, first}, {1, second}}, 1},
        {"servers first, reordered", true, true, {}, {{0, second}, {1, second}, {0, first}, {1, first}}, 1},
        {"items first, reordered", false, true, {}, {{0, second}, {0, first}, {1, second}, {1, first}}, 1},
        {"one server unchecked", true, false, {first}, {{0, second}, {1, second}}, 1},
        {"every server unchecked", true, false, {first, second}, {{0, -1}, {1, -1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({fa, fb});
        const std::vector<CUUID> uuids = {fa, fb};
        CDlgPrepareMultiServerCopy* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        dialog->GetServersFilesRadio().SetCheck(c.serversFirst ? BST_CHECKED : BST_UNCHECKED);
        dialog->GetFilesServersRadio().SetCheck(c.serversFirst ? BST_UNCHECKED : BST_CHECKED);
        if (c.secondToTop) {
            SelectServer(*dialog, 1);
            dialog->OnPopupLcServers(CDlgPrepareMultiServerCopy::ID_MOVE_TO_TOP);
        }
        CVListCtrl& list = dialog->GetServerList();
        for (unsigned char id : c.uncheck)
            for (std::size_t i = 0; i < list.GetRowCount(); ++i)
                if (list.GetRowAt(i)->GetColumn<unsigned char>(CRowServer::eColServerId) == id)
                    list.SetRowCheck(i, false);
        dialog->OnOK();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{c.finished}));
        ASSERT_EQ(prepared.size(), c.expected.size());
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            EXPECT_EQ(prepared[i]->GetUUID(), uuids[static_cast<std::size_t>(c.expected[i].first)]) << i;
            const int target = c.finished == 0 ? -1 : c.expected[i].second;
            EXPECT_EQ(TargetOf(prepared[i]), target) << i;
            EXPECT_EQ(prepared[i]->GetServerIndex(), serverId);
        }
        parent.finished.clear();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
    // No broken precondition on the way.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(DlgPrepareMultiServerCopyTest, MovesTheSelectedServersByButtonsMenuAndKeys)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    const std::vector<unsigned char> start = ServerOrder(*dialog);
    const std::vector<unsigned char> swapped = {start[1], start[0]};
    using Ids = CDlgPrepareMultiServerCopy;
    // Nothing selected: nothing can move.
    for (int id : {Ids::IDC_PB_SERVERS_MOVE_TO_TOP, Ids::IDC_PB_SERVERS_MOVE_UP, Ids::IDC_PB_SERVERS_MOVE_DOWN,
                   Ids::IDC_PB_SERVERS_MOVE_TO_BOTTOM})
        EXPECT_FALSE(dialog->GetMoveButton(id).IsWindowEnabled()) << id;
    QWidget* list = dialog->GetServerList().GetWidget();
    ASSERT_NE(list, nullptr);
    // Through the window, so that the application's modifier state follows the keys.
    const auto press = [list](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        list->window()->activateWindow();
        list->setFocus(Qt::OtherFocusReason);
        QWindow* window = list->window()->windowHandle();
        QTest::keyClick(window, key, modifiers);
    };
    struct Step
    {
        const char* what;
        std::uint64_t select;
        std::function<void()> act;
        std::vector<unsigned char> after;
    };
    const std::vector<Step> steps = {
        {"button down", 0, [&] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Ids::IDC_PB_SERVERS_MOVE_DOWN, 0), 0); },
         swapped},
        {"button to top", 1,
         [&] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Ids::IDC_PB_SERVERS_MOVE_TO_TOP, 0), 0); }, start},
        {"menu to bottom", 0, [&] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Ids::ID_MOVE_TO_BOTTOM, 0), 0); },
         swapped},
        {"menu up", 1, [&] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(Ids::ID_MOVE_UP, 0), 0); }, start},
        {"Ctrl+3", 0, [&] { press(Qt::Key_3, Qt::ControlModifier); }, swapped},
        {"Ctrl+1", 1, [&] { press(Qt::Key_1, Qt::ControlModifier); }, start},
        {"Ctrl+Shift+3 moves nothing", 0, [&] { press(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier); }, start},
        {"Ctrl+Alt+3 moves nothing", 0, [&] { press(Qt::Key_3, Qt::ControlModifier | Qt::AltModifier); }, start},
        {"Ctrl+4", 0, [&] { press(Qt::Key_4, Qt::ControlModifier); }, swapped},
        {"Ctrl+2", 1, [&] { press(Qt::Key_2, Qt::ControlModifier); }, start},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SelectServer(*dialog, step.select);
        const bool top = step.select == 0;
        EXPECT_EQ(dialog->GetMoveButton(Ids::IDC_PB_SERVERS_MOVE_UP).IsWindowEnabled() != FALSE, !top);
        EXPECT_EQ(dialog->GetMoveButton(Ids::IDC_PB_SERVERS_MOVE_TO_TOP).IsWindowEnabled() != FALSE, !top);
        EXPECT_EQ(dialog->GetMoveButton(Ids::IDC_PB_SERVERS_MOVE_DOWN).IsWindowEnabled() != FALSE, top);
        EXPECT_EQ(dialog->GetMoveButton(Ids::IDC_PB_SERVERS_MOVE_TO_BOTTOM).IsWindowEnabled() != FALSE, top);
        step.act();
        EXPECT_EQ(ServerOrder(*dialog), step.after);
    }
    // The check state travels with its row.
    const unsigned char unchecked = ServerOrder(*dialog)[0];
    dialog->GetServerList().SetRowCheck(0, false);
    SelectServer(*dialog, 0);
    dialog->OnPopupLcServers(Ids::ID_MOVE_DOWN);
    const auto* moved = dynamic_cast<const CRowServerCheckable*>(dialog->GetServerList().GetRowAt(1));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetColumn<unsigned char>(CRowServer::eColServerId), unchecked);
    EXPECT_FALSE(moved->IsChecked());
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepareMultiServerCopyTest, TheContextMenuGreysWhatCannotMoveAndMoves)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    const std::vector<unsigned char> start = ServerOrder(*dialog);
    QWidget* list = dialog->GetServerList().GetWidget();
    ASSERT_NE(list, nullptr);
    struct Case
    {
        const char* what;
        std::uint64_t select;
        bool fromKeyboard;
        std::map<QString, bool> enabled; // by the start of the entry's text
        QString pick;
        std::vector<unsigned char> after;
    };
    const std::vector<Case> cases = {
        {"the top row by the menu key",
         0,
         true,
         {{"Move to &top", false}, {"Move &up", false}, {"Move &down", true}, {"Move to &bottom", true}},
         "Move &down",
         {start[1], start[0]}},
        {"the bottom row by a right click",
         1,
         false,
         {{"Move to &top", true}, {"Move &up", true}, {"Move &down", false}, {"Move to &bottom", false}},
         "Move to &top",
         start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectServer(*dialog, c.select);
        std::map<QString, bool> seen;
        std::vector<QString> order;
        kez::ui::test::WhenPopupShows([&](QMenu* popup) {
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                if (action->isSeparator())
                    continue;
                for (const auto& [text, on] : c.enabled)
                    if (action->text().startsWith(text))
                        seen[text] = action->isEnabled();
                order.push_back(action->text().section('\t', 0, 0));
                if (action->text().startsWith(c.pick))
                    chosen = action;
            }
            if (!chosen) {
                popup->close();
                return;
            }
            popup->setActiveAction(chosen);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        if (c.fromKeyboard) {
            list->window()->activateWindow();
            list->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(list->window()->windowHandle(), Qt::Key_Menu);
        } else {
            NMHDR header{};
            header.hwndFrom = dialog->GetServerList().m_hWnd;
            header.idFrom = CDlgPrepareMultiServerCopy::IDC_LC_SERVERS;
            header.code = NM_RCLICK;
            dialog->SendMessage(WM_NOTIFY, CDlgPrepareMultiServerCopy::IDC_LC_SERVERS,
                                reinterpret_cast<LPARAM>(&header));
        }
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return ServerOrder(*dialog) == c.after; }, 5000));
        EXPECT_EQ(seen, c.enabled);
        EXPECT_EQ(order, (std::vector<QString>{"Move to &top", "Move &up", "Move &down", "Move to &bottom"}));
    }
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepareMultiServerCopyTest, ShowsAndWritesTheCopyOptions)
{
    options.structureMode = 1;
    options.overwrite = true;
    options.overwriteReferences = false;
    options.useSourceOwner = true;
    options.overwriteCreationDate = false;
    options.overwriteModificationDate = true;
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(options.structureMode, 2u);
    CComboBox& structure = dialog->GetStructureCombo();
    EXPECT_EQ(structure.GetCount(), 1);
    EXPECT_EQ(structure.GetItemData(structure.GetCurSel()), 2u);
    EXPECT_FALSE(structure.IsWindowEnabled());
    using Ids = CDlgPrepareMultiServerCopy;
    struct Box
    {
        int id;
        bool SServerCopyOptions::*flag;
    };
    const Box boxes[] = {
        {Ids::IDC_CB_USE_OVERWRITE, &SServerCopyOptions::overwrite},
        {Ids::IDC_CB_USE_OVERWRITE_REFERENCES, &SServerCopyOptions::overwriteReferences},
        {Ids::IDC_CB_USE_SOURCE_OWNER, &SServerCopyOptions::useSourceOwner},
        {Ids::IDC_CB_USE_OVERWRITE_CREATION_DATE, &SServerCopyOptions::overwriteCreationDate},
        {Ids::IDC_CB_USE_OVERWRITE_MODIFICATION_DATE, &SServerCopyOptions::overwriteModificationDate},
    };
    for (const Box& box : boxes) {
        CCheckButton& check = dialog->GetOptionCheck(box.id);
        const bool shown = options.*box.flag;
        EXPECT_EQ(check.GetCheck() == BST_CHECKED, shown) << box.id;
        // A click: the box toggles, then its parent hears of it.
        check.SetCheck(shown ? BST_UNCHECKED : BST_CHECKED);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(box.id, 0), 0);
        EXPECT_EQ(options.*box.flag, !shown) << box.id;
    }
    EXPECT_TRUE(dialog->GetServersFilesRadio().GetCheck() == BST_CHECKED ||
                dialog->GetFilesServersRadio().GetCheck() == BST_CHECKED);
    ASSERT_TRUE(WaitReady(dialog));
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepareMultiServerCopyTest, TheProcessingOrderStartsFromThePreference)
{
    COptionsGeneralDDC* ddc = CKezDbManagerOptions::Instance()->GetDDCOptions();
    ASSERT_NE(ddc, nullptr);
    const bool stored = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles);
    for (const bool serversFirst : {false, true}) {
        SCOPED_TRACE(serversFirst);
        ASSERT_TRUE(
            ddc->SetOptionValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles, serversFirst));
        Select({fa});
        CDlgPrepareMultiServerCopy* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetServersFilesRadio().GetCheck() == BST_CHECKED, serversFirst);
        EXPECT_EQ(dialog->GetFilesServersRadio().GetCheck() == BST_CHECKED, !serversFirst);
        EXPECT_EQ(dialog->GetAutoContinueCheck().GetCheck(), BST_UNCHECKED);
        dialog->OnCancel();
        ASSERT_TRUE(WaitFinished());
        parent.finished.clear();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
    ddc->SetOptionValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles, stored);
}

TEST_F(DlgPrepareMultiServerCopyTest, ATargetThatWentAwayAfterTheListWasMadeStillGetsItsCopies)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    // The copy worker finds out entry by entry; the dialog does not look again.
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(targets[0].get()));
    dialog->OnOK();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    std::multiset<int> sent;
    for (const CRowFiles* row : prepared)
        sent.insert(TargetOf(row));
    EXPECT_EQ(sent, (std::multiset<int>{targetIds[0], targetIds[1]}));
}

TEST_F(DlgPrepareMultiServerCopyTest, ASourceServerThatWentAwayLeavesOnlyClose)
{
    // A server registered and logged out again has an id but no connection.
    const unsigned char gone = targetIds[1];
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(targets[1].get()));
    source = gone;
    Select({a, fb});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    EXPECT_TRUE(prepared.empty());
    EXPECT_EQ(dialog->GetInfoTexts(),
              (std::vector<std::wstring>{L"Error: The source server is not available anymore!",
                                         L"Info: No objects were contained within the selected folders/projects!"}));
    std::wstring text;
    dialog->GetContinueButton().GetWindowText(text);
    EXPECT_EQ(text, L"Close");
    // The Studio is offered now; the gone server is not.
    const std::vector<unsigned char> offered = ServerOrder(*dialog);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), gone), 0);
    QTest::mouseClick(dialog->GetContinueButton().GetWidget(), Qt::LeftButton);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareMultiServerCopyTest, CancelDuringTheExpansionWaitsForTheThreadThenCancels)
{
    Select({a, b});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The thread waits for this thread's first turn: it still runs.
    ASSERT_TRUE(dialog->IsPreparationRunning());
    dialog->OnCancel();
    EXPECT_TRUE(dialog->IsStopSignalled());
    EXPECT_FALSE(dialog->GetCancelButton().IsWindowEnabled());
    EXPECT_TRUE(parent.finished.empty());
    // A second Cancel or Escape while it stops does nothing more.
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareMultiServerCopyTest, ContinueAfterAStopCancelsAndIsReported)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    const std::size_t reports = KezDebug::GetRecordingErrorReportUi().GetReportCount();
    dialog->DoStopThread();
    dialog->OnOK();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), reports + 1);
    // Nothing was multiplied.
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(TargetOf(prepared.front()), -1);
}

TEST_F(DlgPrepareMultiServerCopyTest, AutoContinueHandsOverRightAfterTheExpansion)
{
    Select({a});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    // Three objects to two servers.
    EXPECT_EQ(prepared.size(), 6u);
    for (const CRowFiles* row : prepared)
        EXPECT_NE(TargetOf(row), -1);
}

TEST_F(DlgPrepareMultiServerCopyTest, EscapeCancelsOnceTheExpansionEnded)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    QTest::keyClick(dialog->GetServerList().GetWidget(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    // The rows stay the worker's, as given.
    EXPECT_EQ(PreparedNames(), (std::vector<std::wstring>{L"a.scn"}));
}

TEST_F(DlgPrepareMultiServerCopyTest, TheControlsFollowTheirAnchorsAsTheDialogGrows)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    using Ids = CDlgPrepareMultiServerCopy;
    constexpr int kGrowX = 200;
    constexpr int kGrowY = 100;
    struct Case
    {
        int id;
        // Percent of the growth each edge moves by: left, top, right, bottom.
        int left, top, right, bottom;
    };
    const std::vector<Case> cases = {
        {Ids::IDC_LC_SERVERS, 0, 0, 100, 100},
        {Ids::IDC_GB_SERVERS, 0, 0, 100, 100},
        {Ids::IDC_PB_SERVERS_MOVE_UP, 0, 100, 0, 100},
        {Ids::IDC_LC_INFO, 0, 100, 100, 100},
        {Ids::IDC_ST_MAIN, 0, 100, 0, 100},
        {Ids::IDC_ST_MAIN_COUNT, 100, 100, 100, 100},
        {Ids::IDC_PB_MAIN, 0, 100, 100, 100},
        {Ids::IDC_CB_STRUCTURE, 0, 100, 0, 100},
        {Ids::IDC_CB_USE_OVERWRITE, 0, 100, 50, 100},
        {Ids::IDC_CB_USE_OVERWRITE_CREATION_DATE, 50, 100, 100, 100},
        {Ids::IDC_RB_SERVERS_FILES, 0, 100, 0, 100},
        {Ids::IDC_CB_AUTO_CONTINUE, 0, 100, 0, 100},
        {IDOK, 100, 100, 100, 100},
        {IDCANCEL, 100, 100, 100, 100},
    };
    std::map<int, CRect> before;
    for (const Case& c : cases) {
        CWnd* control = dialog->GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        before[c.id] = kez::ui::GetRectInAncestor(*control, *dialog);
    }
    RECT window{};
    dialog->GetWindowRect(&window);
    dialog->SetWindowPos(nullptr, 0, 0, window.right - window.left + kGrowX, window.bottom - window.top + kGrowY,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    kez::ui::test::RunLoopUntil(
        [&] { return kez::ui::GetRectInAncestor(*dialog->GetDlgItem(IDOK), *dialog).left != before[IDOK].left; }, 2000);
    for (const Case& c : cases) {
        const CRect after = kez::ui::GetRectInAncestor(*dialog->GetDlgItem(c.id), *dialog);
        const CRect& was = before[c.id];
        EXPECT_NEAR(after.left - was.left, kGrowX * c.left / 100, 1) << c.id;
        EXPECT_NEAR(after.top - was.top, kGrowY * c.top / 100, 1) << c.id;
        EXPECT_NEAR(after.right - was.right, kGrowX * c.right / 100, 1) << c.id;
        EXPECT_NEAR(after.bottom - was.bottom, kGrowY * c.bottom / 100, 1) << c.id;
    }
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepareMultiServerCopyTest, TheLabelsFitOnOneLine)
{
    Select({fa});
    CDlgPrepareMultiServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    using Ids = CDlgPrepareMultiServerCopy;
    // Check boxes and radio buttons leave room for their marks.
    const std::vector<std::pair<int, int>> labels = {
        {Ids::IDC_ST_MAIN, 0},
        {Ids::IDC_CB_USE_OVERWRITE, 24},
        {Ids::IDC_CB_USE_OVERWRITE_REFERENCES, 24},
        {Ids::IDC_CB_USE_SOURCE_OWNER, 24},
        {Ids::IDC_CB_USE_OVERWRITE_CREATION_DATE, 24},
        {Ids::IDC_CB_USE_OVERWRITE_MODIFICATION_DATE, 24},
        {Ids::IDC_RB_SERVERS_FILES, 24},
        {Ids::IDC_RB_FILES_SERVERS, 24},
        {Ids::IDC_CB_AUTO_CONTINUE, 24},
    };
    for (const auto& [id, mark] : labels) {
        CWnd* label = dialog->GetDlgItem(id);
        ASSERT_NE(label, nullptr) << id;
        QWidget* widget = label->GetWidget();
        ASSERT_NE(widget, nullptr) << id;
        std::wstring text;
        label->GetWindowText(text);
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
        EXPECT_LE(advance + advance / 5 + mark, widget->width()) << text;
    }
    // The longest text the main label takes.
    QWidget* main = dialog->GetMainLabel().GetWidget();
    const int advance =
        main->fontMetrics().horizontalAdvance(QStringLiteral("Retrieving folder contents from the source server:"));
    EXPECT_LE(advance + advance / 5, main->width());
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
}

} // namespace
} // namespace kez::preparation::test
