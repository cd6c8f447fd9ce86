/*
 * Drives the General property page through its own controls and checks the texts, enabled states
 * and label colours it shows, and what an apply leaves on the test server. A test typically adds
 * objects with the fixture, wraps them in rows and passes these to Open, which keeps the sheet and
 * returns its page. For folders, projects and several rows the page counts contents on a thread of
 * its own, so results of the count are awaited through RunLoopUntil. The fixture's boxes record
 * the messages the page raises, and Object reads back what the server stored.
 */
#include "gui/properties/DlgPropPageGeneral.h"
#include "gui/platform/ui/Resizable.h"

#include "PropertiesFixture.h"
#include "base/abstractdata/RowFileSummary.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <thread>

namespace kez::properties::test {
namespace {

using kez::ui::test::RunLoopUntil;
using Page = CDlgPropPageGeneral;

// Uses isHidden() and not isVisible(): a child of a window that is not on screen is not visible,
// yet it only counts as hidden when it was hidden itself. A control without a widget counts as not
// shown.
bool Shown(const CWnd& window)
{
    return window.GetWidget() && !window.GetWidget()->isHidden();
}

std::wstring TextOf(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

class DlgPropPageGeneralTest : public PropertiesFixture
{
protected:
    // The hook belongs to the page class and not to one page, so a hook left behind would also run
    // in the counts of later tests.
    void TearDown() override
    {
        Page::SetCountHook(nullptr);
        PropertiesFixture::TearDown();
    }

    // The General page of a sheet over the rows; null when the sheet did not open.
    Page* Open(const std::vector<CRowFiles*>& rows)
    {
        // The sheet is kept in the member so that a test can close it or send it commands. The
        // cast also gives null if page 0 is of another type.
        sheet = OpenSheet(rows, {EPropertyPage::eGeneral});
        return sheet ? dynamic_cast<Page*>(sheet->GetPage(0)) : nullptr;
    }
    // Waits for both the finished count and the end of its thread, as one can come before the
    // other. The event loop runs meanwhile, so work meant for the GUI thread gets done. Returns
    // false when the time runs out.
    static bool WaitForCount(Page& page, int timeoutMs = 5000)
    {
        return RunLoopUntil([&] { return page.IsCountComplete() && !page.IsCountThreadAlive(); }, timeoutMs);
    }
    // Picks an owner as a user would. In the Windows API, setting the selection from code sends no
    // CBN_SELCHANGE, so the notification is sent by hand, with the control id in the low word and
    // the code in the high word.
    static void SelectOwner(Page& page, const wchar_t* name)
    {
        page.m_cbOwner.SetCurSel(page.m_cbOwner.FindStringExact(-1, name));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_OWNER, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(page.m_cbOwner.GetSafeHwnd()));
    }
    // The page marks a changed field by the text colour of its label, so the colour alone answers
    // the question.
    static bool IsRed(const CPropLabel& label) { return label.GetTextColor() == kPropChangedColor; }

    // Changes the rights on the server as the administrator; a row made for the object is not
    // touched. A failed ASSERT only leaves this helper, and the calling test runs on with the
    // failure recorded.
    void SetRights(const CUUID& uuid, std::uint16_t rights)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetRights(admin, uuid, rights, error)) << error.GetText();
    }
    // Gives an object that already exists a further link, in the folder "into" and under a name of
    // its own. One object can so be reached through several folders.
    void Link(const CUUID& uuid, const CUUID& into, const std::string& name)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddLink(admin, uuid, into, name, error)) << error.GetText();
    }

    // The sheet opened last, or null. Destroying its window frees the sheet, so after
    // DestroyWindow the pointer must not be used until Open has set it again.
    CDlgPropertySheet* sheet = nullptr;
};

TEST_F(DlgPropPageGeneralTest, ShowsOneFileWithItsFieldsAndFolderLink)
{
    const CUUID file = AddFile("scene.kez", kTypeScene, 2048);
    auto row = Row(file, L"scene.kez", kTypeScene, 2048);
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);

    // Holds a reference to the control, so the table may only be used while the page exists.
    struct Field
    {
        const char* what;
        const CWnd& control;
        std::wstring expected;
    };
    // The size text gives a rounded and an exact value: 2048 bytes / 1024 = 2.00 KB. The single
    // folder link comes from AddFile, which puts the file into the fixture's folder "work".
    const Field fields[] = {
        {"name edit", page->m_edName, L"scene.kez"},
        {"name label", page->m_stNameLabel, L"Original name:"},
        {"owner", page->m_cbOwner, L"Administrator"},
        {"check-out button", page->m_pbCheckOut, L"Check out"},
        {"lock button", page->m_pbLock, L"Lock"},
        {"checked out by", page->m_stCheckedOut, L""},
        {"size", page->m_stSize, L"2.00 KB (2,048 bytes)"},
        {"folder links", page->m_stFolderLinks, L"1"},
        {"link name", page->m_edLinkName, L"scene.kez"},
        {"modified by", page->m_stModifiedBy, L"Administrator"},
        {"header name", page->m_header.stName, L"scene.kez"},
    };
    // The field's name goes into the failure text, since the loop gives the same source position
    // for each entry.
    for (const Field& field : fields)
        EXPECT_EQ(TextOf(field.control), field.expected) << field.what;
    EXPECT_FALSE(Shown(page->m_stPath)) << "a file shows no path row";
    EXPECT_FALSE(Shown(page->m_lcContains));
    // Has to stop the test when it fails: the next check dereferences begin(), which is not
    // allowed on an empty container.
    ASSERT_EQ(page->GetFolderLinks().size(), 1u);
    EXPECT_EQ(page->GetFolderLinks().begin()->second.path, L"\\work");
    EXPECT_EQ(page->m_tcFolderLinks.GetItemText(page->m_tcFolderLinks.GetRootItem()), L"\\work (scene.kez)");
    // The link has to be selected before it can be copied. The tree shows the folder with the link
    // name in brackets, while the clipboard gets one path joined from both: "\work" and
    // "scene.kez" become "\work\scene.kez".
    page->m_tcFolderLinks.SelectItem(page->m_tcFolderLinks.GetRootItem());
    page->CopyFolderLinkToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"\\work\\scene.kez");
    // Filling the controls, selecting a link and copying it must not count as changes by the user.
    EXPECT_FALSE(page->IsValuesModified());
    // Only the write boxes of one object can change.
    EXPECT_FALSE(page->m_cbRights[Page::eUserRead].IsWindowEnabled());
    EXPECT_TRUE(page->m_cbRights[Page::eUserWrite].IsWindowEnabled());
}

// A wider page widens the header's values with the name field below them.
TEST_F(DlgPropPageGeneralTest, TheHeaderValuesStretchWithThePage)
{
    const CUUID file = AddFile("wide.kez", kTypeScene, 2048);
    auto row = Row(file, L"wide.kez", kTypeScene, 2048);
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    ExpectHeaderStretchesWithPage(*page, page->m_edName);
}

// Builds work > shots > take and opens each level in turn. The path row names only the parents, so
// "take" shows "work\shots" and the top folder "work" shows an empty text.
TEST_F(DlgPropPageGeneralTest, ShowsTheParentPathOfAFolder)
{
    const CUUID inner = AddContainer(folder, "shots", 1);
    const CUUID deeper = AddContainer(inner, "take", 2);
    struct Case
    {
        CUUID uuid;
        const wchar_t* name;
        unsigned short type;
        std::wstring path;
    };
    // The third value is the container type: 1 for a folder, 2 for a project.
    const Case cases[] = {
        {folder, L"work", 1, L""},
        {inner, L"shots", 1, L"work"},
        {deeper, L"take", 2, L"work\\shots"},
    };
    // Each round ends its count and closes its sheet before the next Open puts another sheet into
    // the member.
    for (const Case& c : cases) {
        auto row = Row(c.uuid, c.name, c.type, 0);
        Page* page = Open({row.get()});
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(TextOf(page->m_stPath), c.path) << TextOf(page->m_edName);
        EXPECT_EQ(TextOf(page->m_stNameLabel), L"Name:");
        EXPECT_EQ(TextOf(page->m_edName), c.name);
        // The reverse of what a file shows: a container has the list of its contents and no tree
        // of folder links.
        EXPECT_TRUE(Shown(page->m_lcContains));
        EXPECT_FALSE(Shown(page->m_tcFolderLinks));
        EXPECT_TRUE(WaitForCount(*page));
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

// Calls the static function directly, without a sheet or a server. "/a/b/c" loses the first "/"
// and the last component "c", and the separator left over turns into a backslash, which gives
// "a\b". "/work" and "plain" have no parent to name, so the result is empty.
TEST_F(DlgPropPageGeneralTest, ParentPathTextDropsTheFirstSeparatorAndTheLastComponent)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"/work", L""}, {L"/work/shots", L"work"}, {L"/a/b/c", L"a\\b"}, {L"", L""}, {L"plain", L""}};
    // The message is narrowed character by character, which is enough for the plain ASCII texts of
    // this table.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Page::ParentPathText(path), expected) << std::string(path.begin(), path.end());
}

TEST_F(DlgPropPageGeneralTest, ServerGoneBeforeOpeningShowsNoSheet)
{
    // The file exists, but the row is built by hand so that it can name 77 as its server. The page
    // has to refuse at the server, before it gets as far as the object.
    const CUUID file = AddFile("gone.kez");
    CRowFiles row(77, file, L"gone.kez", kTypeScene, 10, false);
    EXPECT_EQ(Open({&row}), nullptr);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
}

// The row is built after the deletion and still describes the file, like an entry of a list that
// has not been refreshed. Opening has to report this by name and give no sheet.
TEST_F(DlgPropPageGeneralTest, DeletedFileClosesTheSheetAtOnce)
{
    const CUUID file = AddFile("vanished.kez");
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    ASSERT_TRUE(engine->DeleteItems(admin, {file}, nullptr, failures, deleted, error)) << error.GetText();
    auto row = Row(file, L"vanished.kez");
    EXPECT_EQ(Open({row.get()}), nullptr);
    EXPECT_EQ(boxes.Last().text, L"File 'vanished.kez' has been deleted!");
}

// Changes one field at a time, then sets it back to the loaded value. Returning to that value has
// to clear the mark: what counts is the difference from the loaded value, not that the field was
// touched.
TEST_F(DlgPropPageGeneralTest, LabelTurnsRedWhileItsFieldDiffersFromTheLoadedValue)
{
    const CUUID file = AddFile("red.kez");
    auto row = Row(file, L"red.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);

    // The controls differ in how they are operated, so each case brings its own pair of functions.
    // They refer to the page and to locals of the test and must not outlive them.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        const CPropLabel& label;
    };
    const auto selectOwner = [page](const wchar_t* name) { SelectOwner(*page, name); };
    // For the buttons and the check box, change and undo are the same click, as a second click
    // toggles the state back. Entry 2 of the rights labels is the one that belongs to eWorldWrite.
    const Case cases[] = {
        {"owner", [&] { selectOwner(L"paul"); }, [&] { selectOwner(L"Administrator"); }, page->m_stOwnerLabel},
        {"check-out", [&] { page->m_pbCheckOut.Button()->click(); }, [&] { page->m_pbCheckOut.Button()->click(); },
         page->m_stCheckedOutLabel},
        {"lock", [&] { page->m_pbLock.Button()->click(); }, [&] { page->m_pbLock.Button()->click(); },
         page->m_stLockedLabel},
        {"name", [&] { page->m_edName.SetWindowTextW(L"other.kez"); },
         [&] { page->m_edName.SetWindowTextW(L"red.kez"); }, page->m_stNameLabel},
        {"link name", [&] { page->m_edLinkName.SetWindowTextW(L"in work.kez"); },
         [&] { page->m_edLinkName.SetWindowTextW(L"red.kez"); }, page->m_stLinkNameLabel},
        {"world write", [&] { page->m_cbRights[Page::eWorldWrite].CheckBox()->click(); },
         [&] { page->m_cbRights[Page::eWorldWrite].CheckBox()->click(); }, page->m_stRightsLabels[2]},
    };
    // Each undo also prepares the next case: a change left over would keep IsValuesModified true
    // and hide which field caused it.
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(IsRed(c.label)) << c.what;
        EXPECT_TRUE(page->IsValuesModified()) << c.what;
        c.undo();
        EXPECT_EQ(c.label.GetTextColor(), kPropLabelColor) << c.what;
        EXPECT_FALSE(page->IsValuesModified()) << c.what;
    }
}

// The first click changes only what the page shows: the button offers "Check in" and the user
// appears as holder. Nothing is stored before OnApply, and by then the second click has taken the
// change back, so the file keeps 0, the value for nobody.
TEST_F(DlgPropPageGeneralTest, CheckOutAndBackBeforeApplyingCallsNoServer)
{
    const CUUID file = AddFile("held.kez");
    auto row = Row(file, L"held.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    page->m_pbCheckOut.Button()->click();
    EXPECT_EQ(TextOf(page->m_pbCheckOut), L"Check in");
    EXPECT_EQ(TextOf(page->m_stCheckedOut), L"Administrator");
    page->m_pbCheckOut.Button()->click();
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(Object(file).checkedOutBy, 0u);
}

// Several changes go to the server in one apply. Afterwards the new values are the loaded ones, so
// the labels lose their red and the header and the sheet's title follow the new name.
TEST_F(DlgPropPageGeneralTest, AppliesOwnerNameCheckOutAndRights)
{
    const CUUID file = AddFile("apply.kez");
    auto row = Row(file, L"apply.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    SelectOwner(*page, L"paul");
    page->m_pbCheckOut.Button()->click();
    page->m_edName.SetWindowTextW(L"renamed.kez");
    // Read before the click, so that the test holds whatever rights a new file starts with: the
    // click has to turn the state round.
    const bool worldWrite = page->m_cbRights[Page::eWorldWrite].GetCheck() == BST_CHECKED;
    page->m_cbRights[Page::eWorldWrite].CheckBox()->click();

    // The same order as the sheet's own OK: first the check of the page, then its apply.
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_TRUE(page->OnApply());
    const kez::engine::ObjectRecord object = Object(file);
    EXPECT_EQ(object.owner, static_cast<std::uint32_t>(paulId));
    // 1 is the user id of the administrator, who is logged in here; 0 would mean not checked out.
    EXPECT_EQ(object.checkedOutBy, 1u);
    EXPECT_EQ(object.name, "renamed.kez");
    // Bit 0x200 of the rights is the world's write permission, the one that the clicked box stands
    // for.
    EXPECT_EQ((object.rights & 0x200) != 0, !worldWrite);
    EXPECT_FALSE(page->IsValuesModified());
    for (const CPropLabel* label :
         {&page->m_stOwnerLabel, &page->m_stCheckedOutLabel, &page->m_stNameLabel, &page->m_stRightsLabels[2]})
        EXPECT_EQ(label->GetTextColor(), kPropLabelColor);
    EXPECT_EQ(TextOf(page->m_header.stName), L"renamed.kez");
    std::wstring title;
    sheet->GetWindowText(title);
    // Only the start of the title is compared, as the name of the server follows it.
    EXPECT_NE(title.find(L"Properties for 'renamed.kez' on server '"), std::wstring::npos)
        << std::string(title.begin(), title.end());
}

// An apply is not all or nothing. The owner is stored and becomes the loaded value although the
// name is refused, so only what failed stays marked and can be corrected and applied again.
TEST_F(DlgPropPageGeneralTest, RefusedRenameKeepsTheAppliedOwnerAndTheRedName)
{
    AddFile("taken.kez");
    const CUUID file = AddFile("mine.kez");
    auto row = Row(file, L"mine.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    SelectOwner(*page, L"paul");
    page->m_edName.SetWindowTextW(L"taken.kez");
    // A link name has to be unique in its folder, and "taken.kez" is already there from the first
    // AddFile.
    page->m_edLinkName.SetWindowTextW(L"taken.kez");

    boxes.Clear();
    EXPECT_FALSE(page->OnApply()) << "a partial apply is no success";
    EXPECT_GE(boxes.Count(), 1u);
    // Checked on both sides: the server has the new owner, and the page has taken it over as its
    // loaded value. If the second were missing, the owner's label would stay red.
    EXPECT_EQ(Object(file).owner, static_cast<std::uint32_t>(paulId));
    EXPECT_EQ(page->GetLoadedValues().owner, paulId);
    EXPECT_EQ(page->m_stOwnerLabel.GetTextColor(), kPropLabelColor);
    EXPECT_TRUE(IsRed(page->m_stLinkNameLabel));
    EXPECT_TRUE(page->IsValuesModified());
}

// Goes through the sheet's OK command and not through OnApply, to show that a refusal by the page
// also stops the sheet from closing.
TEST_F(DlgPropPageGeneralTest, OkWithAFailedApplyKeepsTheSheetOpen)
{
    AddFile("other.kez");
    const CUUID file = AddFile("keep.kez");
    auto row = Row(file, L"keep.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    page->m_edLinkName.SetWindowTextW(L"other.kez");
    sheet->SendMessage(WM_COMMAND, IDOK, 0);
    // The sheet is expected to stay, so this wait runs its full 200 ms; a longer limit would only
    // slow the test.
    EXPECT_FALSE(IsSheetClosed(200));
    // Searched for and not compared as a whole, so the message may hold more text around this
    // part.
    EXPECT_NE(boxes.Last().text.find(L"Error while changing the link name\nfrom 'keep.kez'\nto 'other.kez'"),
              std::wstring::npos);
}

// The same fixture with "paul" at the console, for what a user without administrator rights may
// do.
class DlgPropPageGeneralPaulTest : public DlgPropPageGeneralTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the fixture already finds this user when it prepares
        // the test.
        consoleUser = "paul";
        DlgPropPageGeneralTest::SetUp();
    }
};

TEST_F(DlgPropPageGeneralPaulTest, PlainUserIsRefusedOnTheAdministratorsFile)
{
    const CUUID file = AddFile("admins.kez");
    // 0x133 has bit 0x200 clear, so the world may not write. The click below asks for that bit,
    // and after the refusal it must still be clear on the server.
    SetRights(file, 0x133);
    auto row = Row(file, L"admins.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    // The click itself is accepted; the refusal only comes with the apply, and it leaves the label
    // red because the change is still pending.
    page->m_cbRights[Page::eWorldWrite].CheckBox()->click();
    boxes.Clear();
    EXPECT_FALSE(page->OnApply());
    // One refused change must give one message, not one for each step of the apply.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(boxes.Last().text.empty());
    EXPECT_EQ(Object(file).rights & 0x200, 0u);
    EXPECT_TRUE(IsRed(page->m_stRightsLabels[2]));
}

// OnKillActive returns FALSE to keep the user on the page. The original name and the link name are
// checked separately, each with a message of its own.
TEST_F(DlgPropPageGeneralTest, LeavingThePageChecksTheNames)
{
    const CUUID file = AddFile("check.kez");
    auto row = Row(file, L"check.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    struct Case
    {
        const wchar_t* name;
        const wchar_t* link;
        std::wstring message;
    };
    // An empty message stands for names that are accepted, so the same column also gives the
    // expected return value.
    const Case cases[] = {
        {L"", L"check.kez", L"The original name must not be empty!"},
        {L"check.kez", L"", L"The link name must not be empty!"},
        {L"check.kez", L"check.kez", L""},
    };
    for (const Case& c : cases) {
        // Both fields are set in each round, otherwise the empty name of the first case would
        // still be there in the second.
        page->m_edName.SetWindowTextW(c.name);
        page->m_edLinkName.SetWindowTextW(c.link);
        boxes.Clear();
        EXPECT_EQ(page->OnKillActive(), c.message.empty() ? TRUE : FALSE)
            << std::string(c.message.begin(), c.message.end());
        // Last() is only read when a box was shown; no box compares as an empty text.
        EXPECT_EQ(boxes.Count() ? boxes.Last().text : std::wstring(), c.message);
    }
}

TEST_F(DlgPropPageGeneralTest, ForbiddenCharactersInTheNameAreRemovedOrReplaced)
{
    const CUUID file = AddFile("chars.kez");
    auto row = Row(file, L"chars.kez");
    Page* page = Open({row.get()});
    ASSERT_NE(page, nullptr);
    struct Case
    {
        const wchar_t* typed;
        std::wstring shown;
        bool message;
    };
    // Two kinds of treatment: a colon and line breaks vanish without a word, while '*', '?' and
    // '|' each turn into '_' and are reported. "a*b?c|.kez" holds three of them, hence the 3 in
    // the message.
    const Case cases[] = {
        {L"a:b.kez", L"ab.kez", false},
        {L"a*b?c|.kez", L"a_b_c_.kez", true},
        {L"line\r\nbreak.kez", L"linebreak.kez", false},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        page->m_edName.SetWindowTextW(c.typed);
        EXPECT_EQ(TextOf(page->m_edName), c.shown);
        // The page's values must follow the corrected text and not what was typed, as they are
        // what an apply works with.
        EXPECT_EQ(page->GetCurrentValues().name, c.shown);
        // Three replaced characters still give a single message.
        EXPECT_EQ(boxes.Count(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Last().text, L"The 'Original name' name contained 3 characters that are not "
                                         L"allowed!\nThey have been automatically replaced by '_'!\nThe invalid "
                                         L"characters were: '*' '?' '|'!");
        }
    }
}

// The header's icon frame shows the object's picture whole and at the frame's size, however
// large the picture the page draws for the kind: the row's icon of a file, the 64-pixel
// pictures of folders, projects and several objects.
TEST_F(DlgPropPageGeneralTest, HeaderShowsTheWholePictureAtTheFramesSize)
{
    const CUUID file = AddFile("shot.kez", kTypeScene, 64);
    const CUUID other = AddFile("other.kez", kTypeScene, 32);
    // An empty CUUID as parent puts the project at the top level, beside "work".
    const CUUID project = AddContainer(CUUID(), "show", 2);
    auto fileRow = Row(file, L"shot.kez", kTypeScene, 64);
    auto otherRow = Row(other, L"other.kez", kTypeScene, 32);
    auto folderRow = Row(folder, L"work", 1, 0);
    auto projectRow = Row(project, L"show", 2, 0);
    struct Case
    {
        const char* what;
        std::vector<CRowFiles*> rows;
    };
    const Case cases[] = {
        {"file", {fileRow.get()}},
        {"folder", {folderRow.get()}},
        {"project", {projectRow.get()}},
        {"several objects", {fileRow.get(), otherRow.get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page* page = Open(c.rows);
        ASSERT_NE(page, nullptr);
        const CBitmap* shown = CBitmap::FromHandle(page->m_header.stIcon.GetBitmap());
        ASSERT_TRUE(shown && shown->IsCreated());
        const QSize frame = page->m_header.stIcon.GetWidget()->size();
        // Brought into one format with an alpha channel, so that the alpha values can be read
        // whatever format the pixmap has.
        const QImage picture = shown->Pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(picture.size(), frame) << "a picture of another size is cut or leaves the frame empty";
        // Grows by each pixel that is not fully transparent and ends as the smallest rectangle
        // round the visible picture.
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
        // The longer side of the picture has to reach three quarters of the frame's shorter side.
        // In a frame of 40 by 40 pixels that is 40 * 3 / 4 = 30. Taking the longer side lets a
        // wide or a tall picture pass.
        EXPECT_GE(std::max(drawn.width(), drawn.height()), std::min(frame.width(), frame.height()) * 3 / 4)
            << "the picture fills the frame";
        EXPECT_LE(std::abs(drawn.center().x() - picture.rect().center().x()), 2) << "centred";
        // These are the cases with a count, which has to end before the sheet is closed. A single
        // file is not waited for.
        if (c.rows.size() > 1 || Page::IsContainerType(c.rows.front()->GetType())) {
            EXPECT_TRUE(WaitForCount(*page));
        }
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

TEST_F(DlgPropPageGeneralTest, SeveralObjectsShowTheMultiSelectionAndMixedRights)
{
    const CUUID a = AddFile("a.kez", kTypeScene, 100);
    const CUUID b = AddFile("b.kez", kTypeScene, 300);
    // 0x133 and 0x113 differ only in bit 0x20, the group's write permission. So that box has to
    // show the undecided state, while the user's write permission is set in both and shows as
    // checked.
    SetRights(a, 0x133);
    SetRights(b, 0x113);
    auto rowA = Row(a, L"a.kez", kTypeScene, 100);
    auto rowB = Row(b, L"b.kez", kTypeScene, 300);
    // SetRights reached only the server, so the rows are given the same rights here to keep both
    // sides alike.
    rowA->SetOrAddAccessRights(0x133);
    rowB->SetOrAddAccessRights(0x113);
    Page* page = Open({rowA.get(), rowB.get()});
    ASSERT_NE(page, nullptr);
    // The name field carries the placeholder too, although the check below expects it to be
    // hidden.
    for (const CWnd* text : std::initializer_list<const CWnd*>{&page->m_edName, &page->m_header.stName,
                                                               &page->m_header.stType, &page->m_header.edUUID})
        EXPECT_EQ(TextOf(*text), L"[multiselection]");
    EXPECT_FALSE(Shown(page->m_edName));
    EXPECT_EQ(page->m_cbRights[Page::eGroupWrite].GetCheck(), static_cast<int>(BST_INDETERMINATE));
    EXPECT_EQ(page->m_cbRights[Page::eUserWrite].GetCheck(), static_cast<int>(BST_CHECKED));
    // With several objects the rights are for display only, even where all of them agree.
    for (int i = 0; i < Page::eRightCount; ++i)
        EXPECT_FALSE(page->m_cbRights[i].IsWindowEnabled()) << i;

    ASSERT_TRUE(WaitForCount(*page));
    const Page::SCountState state = page->GetCountState();
    EXPECT_EQ(state.files, 2u);
    EXPECT_EQ(state.totalSize, 400u);
    // The list is filled separately from the count, so it gets a wait of its own. Both files have
    // the same type and share one row: 2 files, 100 + 300 = 400 bytes.
    ASSERT_TRUE(RunLoopUntil([&] { return page->m_lcContains.GetRowCount() == 1; }));
    auto* summary = dynamic_cast<CRowFileSummary*>(page->m_lcContains.GetRowAt(0));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetTypeId(), kTypeScene);
    EXPECT_EQ(summary->GetCount(), 2u);
    EXPECT_EQ(summary->GetSize(), 400u);
    EXPECT_TRUE(page->OnApply()) << "several objects change nothing";
}

// "work" holds shots, plan and shared.kez; shots holds own.kez and a second link to shared.kez.
// That makes 4 objects, as the shared file counts once, and 1000 + 24 = 1024 bytes.
TEST_F(DlgPropPageGeneralTest, CountsWhatFoldersContain)
{
    const CUUID shots = AddContainer(folder, "shots", 1);
    AddContainer(folder, "plan", 2);
    const CUUID shared = AddFile("shared.kez", kTypeScene, 1000);
    AddFile("own.kez", kTypeScene, 24, &shots);
    Link(shared, shots, "shared link.kez");
    const CUUID other = AddContainer(CUUID(), "other", 1);
    Link(shared, other, "shared.kez");

    struct Case
    {
        const char* what;
        std::vector<CUUID> folders;
        std::uint32_t objects;
        std::uint32_t files;
        std::uint64_t size;
        std::wstring text;
    };
    // In the second case objects is 3 but files is 2: shared.kez lies below both selected folders
    // and adds to objects for each, while its file and its size count once.
    const Case cases[] = {
        {"one folder", {folder}, 4, 2, 1024, L"1 project, 1 folder, 2 files, 1.00 KB"},
        // The same file below two selected folders counts once.
        {"two folders", {shots, other}, 3, 2, 1024, L"0 projects, 0 folders, 2 files, 1.00 KB"},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CRowFiles>> rows;
        // Plain pointers beside the owning vector. They stay valid when that vector grows, because
        // only the unique_ptrs move and not the rows they own.
        std::vector<CRowFiles*> pointers;
        for (const CUUID& uuid : c.folders) {
            rows.push_back(Row(uuid, L"f", 1, 0));
            pointers.push_back(rows.back().get());
        }
        Page* page = Open(pointers);
        ASSERT_NE(page, nullptr) << c.what;
        ASSERT_TRUE(WaitForCount(*page)) << c.what;
        const Page::SCountState state = page->GetCountState();
        EXPECT_FALSE(state.aborted) << c.what;
        EXPECT_EQ(state.objects, c.objects) << c.what;
        EXPECT_EQ(state.files, c.files) << c.what;
        EXPECT_EQ(state.totalSize, c.size) << c.what;
        // The text is written after the count has ended, so it is waited for and not read at once.
        EXPECT_TRUE(RunLoopUntil([&] { return TextOf(page->m_stSize) == c.text; }, 2000))
            << c.what << ": " << std::string(TextOf(page->m_stSize).begin(), TextOf(page->m_stSize).end());
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

// A count that takes long enough to be interrupted.
class DlgPropPageGeneralSlowCountTest : public DlgPropPageGeneralTest
{
protected:
    void SetUp() override
    {
        DlgPropPageGeneralTest::SetUp();
        for (int i = 0; i < 40; ++i)
            AddFile("f" + std::to_string(i) + ".kez");
        // Each call sleeps 25 ms, so 40 calls take at least one second. That is twice the 500 ms
        // the tests below allow, which tells an interrupted count from one that ran to its end.
        Page::SetCountHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
        row = Row(folder, L"work", 1, 0);
        page = Open({row.get()});
        ASSERT_NE(page, nullptr);
        // Waits until something has been counted, so that the tests interrupt a running count and
        // not one that has yet to start. When a check in SetUp fails, the test body is skipped.
        ASSERT_TRUE(RunLoopUntil([&] { return page->GetCountState().objects > 0; }));
    }

    // A member and not a local of SetUp, so that the row is still there while the test body works
    // with the page.
    std::unique_ptr<CRowFiles> row;
    Page* page = nullptr;
};

TEST_F(DlgPropPageGeneralSlowCountTest, ClosingTheSheetStopsTheCountQuickly)
{
    const auto start = std::chrono::steady_clock::now();
    sheet->DestroyWindow();
    ASSERT_TRUE(IsSheetClosed());
    // The time covers closing and the wait for it. Staying under the limit means the close did not
    // sit out the rest of the count.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(DlgPropPageGeneralSlowCountTest, ServerGoingStopsTheCountAndFreesTheSession)
{
    const auto start = std::chrono::steady_clock::now();
    // The thread is checked right after this call, without running the event loop, so the call
    // itself has to wait until the count has let go of the session.
    app->StopSessionHolders(serverId);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(page->IsCountThreadAlive());
    const Page::SCountState state = page->GetCountState();
    EXPECT_TRUE(state.aborted);
    // Fewer than the 40 files shows that the count really stopped on the way.
    EXPECT_LT(state.files, 40u);
    EXPECT_TRUE(RunLoopUntil([&] { return TextOf(page->m_stSize) == L"Aborted"; }, 2000));
}

} // namespace
} // namespace kez::properties::test
