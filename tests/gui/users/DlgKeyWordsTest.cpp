/*
 * Tests the keyword administration window against the fixture's engine: filling, creating,
 * renaming, deleting, refreshing and listing files by keyword. Tests write keywords through the
 * engine, open the window, wait until its background read has ended, and then send commands and
 * keys. They compare the rows shown with what the engine has stored. Message boxes are recorded by
 * the fixture's boxes object, and an answer has to be queued before the command that asks. A
 * derived fixture adds a timer that operates the modal dialog for removing keywords from files.
 */
#include "gui/users/DlgKeyWords.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgAssignKeywords.h"
#include "gui/controls/ModalDriver.h"
#include "gui/users/UsersFixture.h"
#include "support/PopupTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

// Helpers for one open window at a time. The readers turn list rows into plain strings so that a
// test can compare a whole list in one statement, and the writers go either to the engine or
// through the window's own messages.
class DlgKeyWordsTest : public UsersFixture
{
protected:
    void TearDown() override
    {
        // The window is closed first, while the base fixture is still in place. A window without a
        // handle has been closed already and is not destroyed again.
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        window = nullptr;
        UsersFixture::TearDown();
    }

    std::int16_t AddKeyword(const std::string& name)
    {
        CVDBConstants::DBERROR error;
        std::int16_t id = 0;
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // here and the test goes on with whatever id holds, which starts as 0.
        EXPECT_TRUE(engine->AddKeyword(admin, name, id, error)) << error.GetText();
        return id;
    }

    // Goes to the engine and past the window. An open window keeps showing the old counts until it
    // reads again or a command checks with the server.
    void SetKeywords(const CUUID& uuid, const std::vector<std::int16_t>& ids)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetObjectKeywords(admin, uuid, ids, error)) << error.GetText();
    }

    std::vector<std::int16_t> KeywordsOf(const CUUID& uuid) { return Object(uuid).keywords; }

    void Open()
    {
        window = CDlgKeyWords::Display(nullptr);
        ASSERT_NE(window, nullptr);
        // Display returns before the list is filled, so showing the window and ending the read are
        // waited for separately.
        ASSERT_TRUE(RunLoopUntil([this] { return window->GetWidget() && window->GetWidget()->isVisible(); }));
        WaitForList();
    }

    // Waits for the keyword list's read to enter the list.
    void WaitForList()
    {
        ASSERT_TRUE(RunLoopUntil([this] { return !window->IsLoading(); }));
    }

    CVListCtrl& Keywords() { return window->GetKeywordList(); }
    CVListCtrl& Files() { return window->GetFileList(); }

    // "text=count" per keyword row in list order, "*" before selected ones.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < Keywords().GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowKeyword*>(Keywords().GetRowAt(i));
            const bool selected = (Keywords().GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED) != 0;
            rows.push_back((selected ? "*" : "") + kez::utils::WideToUtf8(row->GetKeyword()) + "=" +
                           std::to_string(row->GetColumn<unsigned long>(CRowKeyword::eColObjectCount)));
        }
        return rows;
    }

    // Rows without the selection marks.
    std::vector<std::string> Names()
    {
        // A leading '*' is taken for the selection mark, so a test keyword must not begin with
        // one.
        std::vector<std::string> rows = Rows();
        for (std::string& row : rows)
            if (!row.empty() && row[0] == '*')
                row.erase(0, 1);
        return rows;
    }

    std::vector<std::wstring> FileNames()
    {
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < Files().GetRowCount(); ++i)
            names.push_back(dynamic_cast<const CRowFiles*>(Files().GetRowAt(i))->GetName().GetText());
        // Sorted so that the comparison does not depend on the order in which the window lists the
        // files.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Compares the exact text including case, and returns -1 for a keyword that is not in the
    // list.
    int IndexOf(const std::wstring& keyword)
    {
        for (std::size_t i = 0; i < Keywords().GetRowCount(); ++i)
            if (dynamic_cast<const CRowKeyword*>(Keywords().GetRowAt(i))->GetKeyword() == keyword)
                return static_cast<int>(i);
        return -1;
    }

    void Select(std::initializer_list<const wchar_t*> keywords)
    {
        // Selecting below adds to what is selected, so earlier selections have to go first. An
        // empty list of keywords therefore just clears the selection.
        Keywords().DeselectAllRows();
        // The keyword must be in the list. For a missing one IndexOf gives -1, which the cast
        // turns into the largest 64-bit value.
        for (const wchar_t* keyword : keywords)
            Keywords().SelectRowAt(static_cast<std::uint64_t>(IndexOf(keyword)), false, false);
        // Handles pending events, so that the window has reacted to the new selection before a
        // test looks at buttons or files.
        QCoreApplication::processEvents();
    }

    void SelectAllFiles()
    {
        for (std::size_t i = 0; i < Files().GetRowCount(); ++i)
            Files().SelectRowAt(i, false, false);
    }

    std::wstring Title()
    {
        std::wstring title;
        window->GetWindowText(title);
        return title;
    }

    bool Enabled(int id) { return window->GetButton(id).IsWindowEnabled() != FALSE; }

    // Sends the command to the window instead of pressing the button, so it arrives even when the
    // button is disabled. The call returns after the handler has run, including the message boxes
    // shown on the way.
    void Click(int id) { window->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // Types the text into the open label editor and ends the edit with the key; waits for
    // the editor to close.
    void TypeAndEnd(const QString& text, Qt::Key key)
    {
        // Suits input that ends the edit for good. A refused name opens the editor again, so such
        // tests call Type and then WaitForReEdit.
        Type(text, key);
        ASSERT_TRUE(RunLoopUntil([this] { return Keywords().GetEditControl() == nullptr; }));
    }

    void Type(const QString& text, Qt::Key key)
    {
        CEdit* edit = Keywords().GetEditControl();
        ASSERT_NE(edit, nullptr);
        QWidget* editor = edit->GetWidget();
        // Selects the text already in the editor, so that typing replaces it. For an empty text
        // the Delete key removes the selection instead.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (!text.isEmpty())
            QTest::keyClicks(editor, text);
        else
            QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, key);
    }

    // Waits for the message of a refused entry and the edit it opens again.
    bool WaitForReEdit()
    {
        // Both conditions are needed, since the first editor may still be open before the refusal.
        // A message left from an earlier case would satisfy the count too soon, so boxes has to be
        // cleared before the edit.
        return RunLoopUntil([this] { return boxes.Count() > 0 && Keywords().GetEditControl() != nullptr; });
    }

    // Also returns an empty string when no editor is open, so an empty result alone does not show
    // that there is one.
    std::wstring EditorText()
    {
        CEdit* edit = Keywords().GetEditControl();
        std::wstring text;
        if (edit)
            edit->GetWindowText(text);
        return text;
    }

    // Not owned by the fixture. A test that closes the window itself sets this to null, because
    // TearDown uses the pointer.
    CDlgKeyWords* window = nullptr;
};

TEST_F(DlgKeyWordsTest, FillsForTheServerAndOpensOnce)
{
    const std::int16_t used = AddKeyword("beta");
    AddKeyword("Alpha");
    AddKeyword("gamma");
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    SetKeywords(a, {used});
    SetKeywords(b, {used});
    Open();

    EXPECT_EQ(Title(), L"Administer keywords on server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"'");
    // The keywords were created as beta, Alpha, gamma, so this order comes from sorting. The first
    // row is selected after the fill, and beta counts the two files that carry it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"*Alpha=0", "beta=2", "gamma=0"}));
    EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 3");
    EXPECT_TRUE(Enabled(CDlgKeyWords::IDC_PB_NEW));
    EXPECT_TRUE(Enabled(CDlgKeyWords::IDC_PB_RENAME));
    EXPECT_TRUE(Enabled(CDlgKeyWords::IDC_PB_DELETE));
    // The selected keyword, Alpha, has no files to list. For the same reason Delete is enabled.
    EXPECT_FALSE(Enabled(CDlgKeyWords::IDC_PB_GET_FILES));
    EXPECT_EQ(Keywords().IsColumnDisplayed(CRowKeyword::eColKeywordId), false);

    // A second opening activates the open window.
    EXPECT_EQ(CDlgKeyWords::Display(nullptr), window);
    const unsigned id = IDW_MANAGED_KEYWORDS;
    EXPECT_EQ(CVWindowsManager::GetManagedWnd(&id), window);

    // Closing destroys the window and frees the registry's slot.
    Click(CDlgKeyWords::IDC_PB_CLOSE);
    window = nullptr;
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), nullptr);
}

// The server combo shows its server and user whole, inside its group box.
TEST_F(DlgKeyWordsTest, ServerComboShowsItsWholeText)
{
    Open();
    auto* combo = qobject_cast<QComboBox*>(window->GetDlgItem(CDlgKeyWords::IDC_CB_SERVER)->GetWidget());
    ASSERT_NE(combo, nullptr);
    const QString text = combo->currentText();
    // Makes sure that the combo has been filled, since an empty text would fit any width.
    ASSERT_TRUE(text.contains(QStringLiteral("(Administrator)"))) << text.toStdString();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = text;
    const QSize content(combo->fontMetrics().horizontalAdvance(text), combo->fontMetrics().height());
    // The style adds the frame and the arrow to the width of the text. Comparing with the bare
    // text width would accept a combo whose arrow covers the last letters.
    const int needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, combo).width();
    EXPECT_GE(combo->width(), needed) << "\"" << text.toStdString() << "\" is cut";
    const QRect box = window->GetDlgItem(CDlgKeyWords::IDC_GB_SERVER)->GetWidget()->geometry();
    EXPECT_TRUE(box.contains(combo->geometry()));
    const QRect separator = window->GetDlgItem(CDlgKeyWords::IDC_ST_SEPARATOR)->GetWidget()->geometry();
    EXPECT_LT(box.right(), separator.left()) << "the box stays left of the separator";
}

TEST_F(DlgKeyWordsTest, ButtonsFollowTheSelection)
{
    const std::int16_t used = AddKeyword("used");
    AddKeyword("free");
    SetKeywords(AddFile("a.scn"), {used});
    Open();
    struct Case
    {
        std::initializer_list<const wchar_t*> selection;
        bool rename;
        bool remove;
        bool files;
        std::set<std::wstring> menuEnabled;
    };
    const std::set<std::wstring> always{L"&New\tCtrl+N", L"R&efresh\tF5"};
    // Rename needs exactly one selected keyword, Delete at least one without files, and the file
    // command at least one with files. With "used" and "free" both selected, Rename is off while
    // the other two are on.
    const Case cases[] = {
        {{}, false, false, false, always},
        {{L"free"}, true, true, false, {L"&New\tCtrl+N", L"R&efresh\tF5", L"&Rename\tCtrl+R / F2", L"&Delete\tDel"}},
        {{L"used"},
         true,
         false,
         true,
         {L"&New\tCtrl+N", L"R&efresh\tF5", L"&Rename\tCtrl+R / F2", L"&Get assigned files"}},
        {{L"used", L"free"},
         false,
         true,
         true,
         {L"&New\tCtrl+N", L"R&efresh\tF5", L"&Delete\tDel", L"&Get assigned files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.menuEnabled));
        Select(c.selection);
        EXPECT_EQ(Enabled(CDlgKeyWords::IDC_PB_RENAME), c.rename);
        EXPECT_EQ(Enabled(CDlgKeyWords::IDC_PB_DELETE), c.remove);
        EXPECT_EQ(Enabled(CDlgKeyWords::IDC_PB_GET_FILES), c.files);
        // The menu is loaded anew for each case, so no grey state is left over from the one
        // before.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(CDlgKeyWords::IDR_MENU_KEYWORDS));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        window->PrepareKeywordMenu(*popup);
        std::set<std::wstring> enabled;
        // Goes through the command ids from New to Refresh, which have to be consecutive. The
        // collected texts include the shortcut after the tab.
        for (UINT command = CDlgKeyWords::ID_KEYWORD_NEW; command <= CDlgKeyWords::ID_KEYWORD_REFRESH; ++command) {
            wchar_t text[64] = {};
            popup->GetMenuString(command, text, 64, MF_BYCOMMAND);
            if ((popup->GetMenuState(command, MF_BYCOMMAND) & MF_GRAYED) == 0)
                enabled.insert(text);
        }
        EXPECT_EQ(enabled, c.menuEnabled);
        // GetDefaultItem returns the largest UINT when a menu has no default entry. Listing the
        // files is the default when the selection has files.
        EXPECT_EQ(popup->GetDefaultItem(0, FALSE), c.files ? CDlgKeyWords::ID_KEYWORD_GET_FILES : 0xFFFFFFFFu);
    }
}

TEST_F(DlgKeyWordsTest, NewProposesAFreeNameAndCreatesOnEnter)
{
    AddKeyword("New_Keyword");
    AddKeyword("New_Keyword(1)");
    AddKeyword("zulu");
    Open();

    // Escape drops the placeholder; nothing reaches the server.
    Click(CDlgKeyWords::IDC_PB_NEW);
    ASSERT_NE(Keywords().GetEditControl(), nullptr);
    // New_Keyword and New_Keyword(1) are taken, so the proposal counts on to 2.
    EXPECT_EQ(EditorText(), L"New_Keyword(2)");
    // The placeholder is a row of its own while it is being edited, in addition to the three
    // keywords read from the server.
    EXPECT_EQ(Keywords().GetRowCount(), 4u);
    TypeAndEnd(QString(), Qt::Key_Escape);
    EXPECT_EQ(Keywords().GetRowCount(), 3u);
    CVDBConstants::DBERROR error;
    kez::engine::KeywordRecord record;
    EXPECT_FALSE(engine->FindKeyword(admin, "New_Keyword(2)", record, error));

    // Enter creates it; the new row stays at the end, selected.
    Click(CDlgKeyWords::IDC_PB_NEW);
    TypeAndEnd(QStringLiteral("alpha"), Qt::Key_Return);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"New_Keyword=0", "New_Keyword(1)=0", "zulu=0", "*alpha=0"}));
    ASSERT_TRUE(engine->FindKeyword(admin, "alpha", record, error)) << error.GetText();
    // The placeholder's row must have taken over the id that the server gave the new keyword,
    // because later commands on the row depend on it.
    EXPECT_EQ(dynamic_cast<const CRowKeyword*>(Keywords().GetRowAt(3))->GetKeywordID(), record.id);
    EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 4");
    EXPECT_EQ(boxes.Count(), 0u);
    // The window stays open: Enter went to the editor, not to the default button.
    EXPECT_NE(window->GetSafeHwnd(), nullptr);
}

TEST_F(DlgKeyWordsTest, RefusedNamesReopenTheEdit)
{
    AddKeyword("alpha");
    AddKeyword("beta");
    Open();
    // The field proposed is the text the editor must hold when it opens again after the message.
    struct Case
    {
        const char* name;
        QString typed;
        std::wstring message;
        std::wstring proposed;
    };
    const Case cases[] = {
        {"empty", QString(), L"The name must not be empty!", L""},
        {"invalid", QStringLiteral("a:b"),
         L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
         L"now!\n(All invalid characters will be replaced by '_'!)",
         L"a_b"},
        {"taken", QStringLiteral("beta"), L"Sorry!\nThere already exists a keyword with this name!", L"beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WaitForReEdit waits for a message, and the count of 1 checked below is meant for this
        // case alone.
        boxes.Clear();
        Select({L"alpha"});
        Click(CDlgKeyWords::IDC_PB_RENAME);
        Type(c.typed, Qt::Key_Return);
        ASSERT_TRUE(WaitForReEdit());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.message);
        EXPECT_EQ(boxes.Last().type & (MB_ICONEXCLAMATION | MB_OK), static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_TRUE(window->IsReEditPending());
        // The editor continues from the refused input and not from "alpha": "a:b" returns as
        // "a_b", a taken name as it was typed, and an empty one as empty.
        EXPECT_EQ(EditorText(), c.proposed);
        // Escape brings back the name the first edit began with.
        TypeAndEnd(QString(), Qt::Key_Escape);
        EXPECT_FALSE(window->IsReEditPending());
        EXPECT_EQ(Names(), (std::vector<std::string>{"alpha=0", "beta=0"}));
    }
    CVDBConstants::DBERROR error;
    kez::engine::KeywordRecord record;
    // None of the refused names may have reached the server, so the keyword is still found under
    // its first name.
    EXPECT_TRUE(engine->FindKeyword(admin, "alpha", record, error));
}

TEST_F(DlgKeyWordsTest, RenameWritesTheNameInPlace)
{
    // The id stays the same through the renames, so each step can look up the stored name with it.
    const std::int16_t id = AddKeyword("alpha");
    AddKeyword("beta");
    Open();
    struct Case
    {
        QString typed;
        std::string stored;
    };
    // The same name does nothing; a change of case is a rename of its own.
    for (const Case& c : {Case{QStringLiteral("alpha"), "alpha"}, Case{QStringLiteral("Alpha"), "Alpha"},
                          Case{QStringLiteral("omega"), "omega"}}) {
        SCOPED_TRACE(c.stored);
        // Selects by position, as the keyword's name differs from step to step while its row stays
        // the first.
        Keywords().SelectRowAt(0, true, false);
        Click(CDlgKeyWords::IDC_PB_RENAME);
        TypeAndEnd(c.typed, Qt::Key_Return);
        EXPECT_EQ(boxes.Count(), 0u);
        CVDBConstants::DBERROR error;
        kez::engine::KeywordRecord record;
        ASSERT_TRUE(engine->GetKeyword(admin, id, record, error));
        EXPECT_EQ(record.name, c.stored);
        // Not re-sorted: the renamed keyword keeps the first place.
        EXPECT_EQ(dynamic_cast<const CRowKeyword*>(Keywords().GetRowAt(0))->GetKeyword(),
                  kez::utils::FromUtf8(c.stored));
    }
}

TEST_F(DlgKeyWordsTest, DeleteRemovesOnlyUnusedKeywords)
{
    const std::int16_t used = AddKeyword("used");
    const std::int16_t free = AddKeyword("free");
    AddKeyword("other");
    const CUUID file = AddFile("a.scn");
    SetKeywords(file, {used});
    Open();

    // No: nothing changes.
    Select({L"free"});
    // The box opens while Click is still running, so its answer has to be waiting beforehand.
    boxes.QueueAnswer(IDNO);
    Click(CDlgKeyWords::IDC_PB_DELETE);
    EXPECT_EQ(boxes.Last().text, L"Do you really want to delete the selected keyword(s)?");
    EXPECT_EQ(Keywords().GetRowCount(), 3u);

    // Yes with one keyword in use: the unused one goes, the message follows.
    boxes.Clear();
    Select({L"used", L"free"});
    boxes.QueueAnswer(IDYES);
    Click(CDlgKeyWords::IDC_PB_DELETE);
    // The first box is the question and the second the notice about the keyword that was kept.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"At least one keyword could not be deleted, because it is used in files!");
    EXPECT_EQ(Names(), (std::vector<std::string>{"other=0", "used=1"}));
    EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 2");
    CVDBConstants::DBERROR error;
    kez::engine::KeywordRecord record;
    EXPECT_FALSE(engine->GetKeyword(admin, free, record, error));
    // The refused deletion must leave the file's keywords untouched on the server too, not just
    // the row in the list.
    EXPECT_EQ(KeywordsOf(file), std::vector<std::int16_t>{used});

    // Only keywords in use: Delete is disabled and the Delete key asks nothing.
    boxes.Clear();
    Select({L"used"});
    EXPECT_FALSE(Enabled(CDlgKeyWords::IDC_PB_DELETE));
    // Sends the key to the list itself, since Click would bypass the shortcut. The events are
    // handled before checking that no question came up.
    QTest::keyClick(Keywords().GetWidget(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Keywords().GetRowCount(), 2u);
}

// The counts of the last fill may be old: a keyword another session gave to files since stays,
// with its count brought up to date, and its files keep it.
TEST_F(DlgKeyWordsTest, DeleteKeepsKeywordsGivenToFilesSinceTheFill)
{
    const std::int16_t late = AddKeyword("late");
    const std::int16_t later = AddKeyword("later");
    const std::int16_t free = AddKeyword("free");
    Open();
    // The window has now read a count of 0 for the three keywords. The files created next change
    // that on the server but not in the window.
    EXPECT_EQ(Names(), (std::vector<std::string>{"free=0", "late=0", "later=0"}));
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    SetKeywords(a, {late, later});
    SetKeywords(b, {later});

    Select({L"late", L"later", L"free"});
    boxes.QueueAnswer(IDYES);
    // By its old counts the window takes the three for unused, so the command goes ahead. Only
    // "free" may be deleted: "late" is found in one file and "later" in two.
    Click(CDlgKeyWords::IDC_PB_DELETE);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"At least one keyword could not be deleted, because it is used in files!");
    EXPECT_EQ(Names(), (std::vector<std::string>{"late=1", "later=2"}));
    EXPECT_EQ(KeywordsOf(a), (std::vector<std::int16_t>{late, later}));
    EXPECT_EQ(KeywordsOf(b), std::vector<std::int16_t>{later});
    CVDBConstants::DBERROR error;
    kez::engine::KeywordRecord record;
    EXPECT_FALSE(engine->GetKeyword(admin, free, record, error));
    // The rows left now show files, so the updated counts must also have reached the button.
    EXPECT_FALSE(Enabled(CDlgKeyWords::IDC_PB_DELETE));
}

TEST_F(DlgKeyWordsTest, RefreshFollowsChangesOfAnotherSessionAndKeepsTheSelection)
{
    const std::int16_t alpha = AddKeyword("alpha");
    const std::int16_t beta = AddKeyword("beta");
    const std::int16_t gamma = AddKeyword("gamma");
    Open();
    Select({L"beta"});

    // Changes behind the window's back appear only on Refresh.
    CVDBConstants::DBERROR error;
    // The changes cover a rename, a deletion, an addition and a new count, so one refresh has to
    // show four kinds of difference.
    ASSERT_TRUE(engine->RenameKeyword(admin, alpha, "aardvark", error)) << error.GetText();
    ASSERT_TRUE(engine->DeleteKeyword(admin, gamma, error)) << error.GetText();
    AddKeyword("delta");
    SetKeywords(AddFile("a.scn"), {beta});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha=0", "*beta=0", "gamma=0"}));

    QTest::keyClick(Keywords().GetWidget(), Qt::Key_F5);
    // The key merely starts a read. The rows are compared once the window reports that it has
    // ended.
    WaitForList();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"aardvark=0", "*beta=1", "delta=0"}));
    EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 3");

    // A later refresh keeps it too.
    Click(CDlgKeyWords::IDC_PB_REFRESH);
    WaitForList();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"aardvark=0", "*beta=1", "delta=0"}));
}

TEST_F(DlgKeyWordsTest, FollowsTheServerLoggingOutAndIn)
{
    AddKeyword("alpha");
    Open();
    const unsigned id = IDW_MANAGED_KEYWORDS;

    // The notice is sent directly and the fixture does not log out, so the same server can be
    // attached again further down.
    CVWindowsManager::NotifyServerDetached(&id, &serverId, true);
    EXPECT_EQ(Title(), L"Administer keywords");
    EXPECT_EQ(Keywords().GetRowCount(), 0u);
    for (int button : {CDlgKeyWords::IDC_PB_NEW, CDlgKeyWords::IDC_PB_RENAME, CDlgKeyWords::IDC_PB_DELETE,
                       CDlgKeyWords::IDC_PB_REFRESH})
        EXPECT_FALSE(Enabled(button)) << button;
    // Commands do nothing without a server.
    Click(CDlgKeyWords::IDC_PB_NEW);
    EXPECT_EQ(Keywords().GetRowCount(), 0u);

    CVWindowsManager::NotifyServerAttached(&id, &serverId, true);
    // Attaching starts another read, so the row may appear some time after the call has returned.
    ASSERT_TRUE(RunLoopUntil([this] { return Keywords().GetRowCount() == 1; }));
    // The server must be listed once after coming back, not a second time beside an old entry.
    EXPECT_EQ(window->GetServerCombo().GetCount(), 1);
    EXPECT_NE(Title().find(L"Administer keywords on server '"), std::wstring::npos);
    EXPECT_TRUE(Enabled(CDlgKeyWords::IDC_PB_REFRESH));
}

TEST_F(DlgKeyWordsTest, CommandsDuringTheReadActOnTheListRead)
{
    // The field edited is the text expected in the editor, and rows is the row count while that
    // edit is open.
    struct SCase
    {
        int button;
        const wchar_t* edited;
        std::size_t rows;
    };
    for (const SCase& c : {SCase{CDlgKeyWords::IDC_PB_NEW, L"New_Keyword(1)", 2},
                           SCase{CDlgKeyWords::IDC_PB_RENAME, L"New_Keyword", 1}}) {
        SCOPED_TRACE(c.button);
        // Added for the first case and still there for the second. The first case leaves nothing
        // else behind, because its window is destroyed before the placeholder is confirmed.
        if (c.button == CDlgKeyWords::IDC_PB_NEW)
            AddKeyword("New_Keyword");
        // Open is not used here because it would wait for the end of the read, and the command has
        // to arrive while the read is running.
        window = CDlgKeyWords::Display(nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsLoading());
        Click(c.button);
        // The command completes the read before it acts. New has to know the existing names to
        // propose New_Keyword(1), and Rename needs a row to edit.
        EXPECT_FALSE(window->IsLoading());
        EXPECT_EQ(EditorText(), c.edited);
        EXPECT_EQ(Keywords().GetRowCount(), c.rows);
        // The placeholder is not counted: in the New case the list has 2 rows, but the status bar
        // shows 1 keyword.
        EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 1");
        window->DestroyWindow();
        window = nullptr;
    }
}

TEST_F(DlgKeyWordsTest, ADetachOrCloseEndsTheRead)
{
    AddKeyword("alpha");
    const unsigned id = IDW_MANAGED_KEYWORDS;
    window = CDlgKeyWords::Display(nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsLoading());
    // Detaching must end the read at once, or its result would enter the list of a server that is
    // no longer shown.
    CVWindowsManager::NotifyServerDetached(&id, &serverId, true);
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(Keywords().GetRowCount(), 0u);
    EXPECT_EQ(window->GetStatusBar()->GetText(0), L"Keywords: 0");
    // The read's late notice changes nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(Keywords().GetRowCount(), 0u);

    window->DestroyWindow();
    window = CDlgKeyWords::Display(nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsLoading());
    // Closes a second window in the middle of its read. The notice of that read can then arrive
    // when the window is gone, and handling the events at the end gives it the chance to.
    window->DestroyWindow();
    window = nullptr;
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), nullptr);
    QCoreApplication::processEvents();
}

TEST_F(DlgKeyWordsTest, ListsTheFilesOfTheSelectedKeywords)
{
    const std::int16_t red = AddKeyword("red");
    const std::int16_t blue = AddKeyword("blue");
    AddKeyword("none");
    SetKeywords(AddFile("a.scn"), {red});
    // This file carries both keywords, which is what tests that a joint listing shows it once.
    SetKeywords(AddFile("both.scn"), {red, blue});
    SetKeywords(AddFile("c.scn"), {blue});
    Open();

    Select({L"red"});
    Click(CDlgKeyWords::IDC_PB_GET_FILES);
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"a.scn", L"both.scn"}));
    // While the files belong to a single keyword, the window remembers its id. The value is -1 for
    // files of several keywords and 0 when none are listed.
    EXPECT_EQ(window->GetFilesKeywordId(), red);

    // The same keyword double-clicked again lists nothing new; another one does.
    Files().DeleteRowAt(0);
    window->SendMessage(WM_NOTIFY, CDlgKeyWords::IDC_LC_KEYWORDS, 0);
    // Stands in for a real double-click. The structure names just the list and the event, so the
    // keyword has to come from the selection.
    NMHDR click{Keywords().GetSafeHwnd(), CDlgKeyWords::IDC_LC_KEYWORDS, NM_DBLCLK};
    window->SendMessage(WM_NOTIFY, CDlgKeyWords::IDC_LC_KEYWORDS, reinterpret_cast<LPARAM>(&click));
    // The row deleted by hand serves as a marker: reading the files again would bring the count
    // back to 2.
    EXPECT_EQ(Files().GetRowCount(), 1u);

    // Two keywords sharing an object list it once.
    Select({L"red", L"blue"});
    // Adding "blue" to the selection must clear the files, because those of "red" alone no longer
    // match it.
    EXPECT_EQ(Files().GetRowCount(), 0u);
    Click(CDlgKeyWords::IDC_PB_GET_FILES);
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"a.scn", L"both.scn", L"c.scn"}));
    EXPECT_EQ(window->GetFilesKeywordId(), -1);
    // Files of several keywords go with any change of the selection.
    Select({L"blue"});
    EXPECT_EQ(Files().GetRowCount(), 0u);
    EXPECT_EQ(window->GetFilesKeywordId(), 0);

    // A keyword no object carries lists nothing on a double-click.
    Select({L"none"});
    // The same notice can be sent again, as it says nothing about which keyword is meant.
    window->SendMessage(WM_NOTIFY, CDlgKeyWords::IDC_LC_KEYWORDS, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Files().GetRowCount(), 0u);
    EXPECT_EQ(window->GetFilesKeywordId(), 0);
}

// Removing keywords opens a modal dialog that blocks the test until it is closed. WhenDialogShows
// therefore has to be called before the command, and the timer does the rest from inside the
// dialog's event loop.
class DlgKeyWordsRemoveTest : public DlgKeyWordsTest
{
protected:
    // Runs act on the remove dialog once it shows, then confirms or cancels it; a dialog still
    // open after five seconds is cancelled so a failing case cannot hang.
    void WhenDialogShows(std::function<void(CDlgAssignKeywords&)> act, bool confirm)
    {
        // The timer outlives this method, so it is created on the heap and its callback holds
        // copies. What act itself refers to must live until the dialog has closed.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act, confirm] {
            CDlgAssignKeywords* dialog = OpenDialog();
            if (!dialog)
                return;
            // Stopped before act runs, because act may handle events and the timer would then fire
            // again for the same dialog. Deletion is deferred since this code runs in the timer's
            // own signal.
            poll->stop();
            poll->deleteLater();
            act(*dialog);
            if (confirm)
                dialog->OnPbAssign();
            else
                dialog->OnPbCancel();
        });
        poll->start(10);
        QTimer::singleShot(5000, [] {
            if (CDlgAssignKeywords* dialog = OpenDialog())
                dialog->EndDialog(IDCANCEL);
        });
    }

    // Goes from Qt's top-level widgets back to the window objects attached to them. Widgets
    // without such an object, or with one of another class, fail the cast and are passed over. The
    // result is null while the dialog is not showing.
    static CDlgAssignKeywords* OpenDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                if (auto* dialog =
                        dynamic_cast<CDlgAssignKeywords*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget))))
                    return dialog;
        return nullptr;
    }

    static std::wstring TitleOf(CDlgAssignKeywords& dialog)
    {
        std::wstring title;
        dialog.GetWindowText(title);
        return title;
    }

    static std::vector<std::wstring> Offered(CDlgAssignKeywords& dialog)
    {
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < dialog.GetList().GetRowCount(); ++i)
            names.push_back(dynamic_cast<const CRowKeyword*>(dialog.GetList().GetRowAt(i))->GetKeyword());
        return names;
    }

    // The keywords offered start out checked, so a test takes away the ones it wants kept. A name
    // that is not offered changes nothing.
    static void Uncheck(CDlgAssignKeywords& dialog, const std::wstring& name)
    {
        for (std::size_t i = 0; i < dialog.GetList().GetRowCount(); ++i)
            if (dynamic_cast<const CRowKeyword*>(dialog.GetList().GetRowAt(i))->GetKeyword() == name)
                dialog.GetList().SetRowCheck(i, false);
    }
};

TEST_F(DlgKeyWordsRemoveTest, RemovesTheCheckedKeywordsAndUpdatesTheCounts)
{
    const std::int16_t red = AddKeyword("red");
    const std::int16_t blue = AddKeyword("blue");
    const std::int16_t keep = AddKeyword("keep");
    AddKeyword("unused");
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    const CUUID c = AddFile("c.scn");
    SetKeywords(a, {red, keep});
    SetKeywords(b, {red, blue});
    SetKeywords(c, {keep, red});
    Open();
    // "unused" has no files and "keep" is not selected although two of the files carry it. Neither
    // may be offered in the dialog.
    Select({L"red", L"blue", L"unused"});
    Click(CDlgKeyWords::IDC_PB_GET_FILES);
    ASSERT_EQ(Files().GetRowCount(), 3u);
    SelectAllFiles();

    // Only red is checked: b keeps blue, a selected keyword, and stays listed.
    std::vector<std::wstring> offered;
    std::wstring title;
    // The callback copies the names and the title out, because they are compared after the dialog
    // has closed.
    WhenDialogShows(
        [&](CDlgAssignKeywords& dialog) {
            offered = Offered(dialog);
            title = TitleOf(dialog);
            Uncheck(dialog, L"blue");
        },
        true);
    // Passes the first selected file row. The call returns when the timer's callback has confirmed
    // the dialog.
    window->RemoveKeywordsFromSelectedFiles(Files().GetNextItem(-1, LVNI_SELECTED));

    EXPECT_EQ(offered, (std::vector<std::wstring>{L"blue", L"red"}));
    EXPECT_EQ(title, L"Remove keywords from multiple files...");
    EXPECT_EQ(KeywordsOf(a), std::vector<std::int16_t>{keep});
    EXPECT_EQ(KeywordsOf(b), std::vector<std::int16_t>{blue});
    EXPECT_EQ(KeywordsOf(c), std::vector<std::int16_t>{keep});
    // Files a and c still have "keep", but that keyword is not among the selected ones, so their
    // rows go.
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"b.scn"});
    // "red" drops from 3 to 0 as it leaves three files, while "blue" and "keep" retain their
    // counts. The rows and their selection stay in place, even at a count of 0.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"*blue=1", "keep=2", "*red=0", "*unused=0"}));
}

TEST_F(DlgKeyWordsRemoveTest, OneFileTitlesTheDialogAndCancelChangesNothing)
{
    const std::int16_t red = AddKeyword("red");
    const CUUID a = AddFile("a.scn");
    SetKeywords(a, {red});
    Open();
    Select({L"red"});
    Click(CDlgKeyWords::IDC_PB_GET_FILES);
    ASSERT_EQ(Files().GetRowCount(), 1u);
    Files().SelectRowAt(0, true, false);

    std::wstring title;
    WhenDialogShows([&](CDlgAssignKeywords& dialog) { title = TitleOf(dialog); }, false);
    // Takes the way of the menu command, where the test before calls the method directly.
    window->SendMessage(WM_COMMAND, CDlgKeyWords::ID_FILE_REMOVE_KEYWORDS, 0);
    // With one file the title names it, and with several it speaks of multiple files.
    EXPECT_EQ(title, L"Remove keywords from 'a.scn'...");
    EXPECT_EQ(KeywordsOf(a), std::vector<std::int16_t>{red});
    EXPECT_EQ(Files().GetRowCount(), 1u);
    EXPECT_EQ(Rows(), std::vector<std::string>{"*red=1"});
}

TEST_F(DlgKeyWordsRemoveTest, AnObjectThatIsGoneKeepsItsRow)
{
    const std::int16_t red = AddKeyword("red");
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    SetKeywords(a, {red});
    SetKeywords(b, {red});
    Open();
    Select({L"red"});
    Click(CDlgKeyWords::IDC_PB_GET_FILES);
    SelectAllFiles();
    // b vanishes behind the window's back: its keywords cannot be read any more.
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::IServerEngine::DeleteFailure> failed;
    int deleted = 0;
    ASSERT_TRUE(engine->DeleteItems(admin, {b}, nullptr, failed, deleted, error)) << error.GetText();

    // Nothing is unchecked, so confirming asks for "red" to be removed from both files.
    WhenDialogShows([](CDlgAssignKeywords&) {}, true);
    window->RemoveKeywordsFromSelectedFiles(0);
    EXPECT_EQ(KeywordsOf(a), std::vector<std::int16_t>{});
    // The row of a goes because its only keyword was removed. The row of b stays, since nothing
    // could be removed from an object that is gone.
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"b.scn"});
    // Only a's removal counts; b's deletion elsewhere shows after Refresh.
    EXPECT_EQ(Rows(), std::vector<std::string>{"*red=1"});
}

} // namespace
} // namespace kez::users::test
