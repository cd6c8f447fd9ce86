/*
 * Tests the details pane of an archive: which text each control shows for given header and file
 * records, which controls are visible, and how the controls are laid out. The fixture puts the
 * view into a plain frame window, and the tests feed it through ShowArchive and ShowDetails and
 * read the result back from the controls by their ids. Properties and File supply a consistent
 * pair of records that tests copy and alter. Visibility depends on the order of calls, because
 * ShowDetails shows controls that a later ShowArchive hides again.
 */
#include "gui/archiveswindow/ArchivesViewDetails.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "gui/archiveswindow/FileFound.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Details = CVArchivesViewDetails;

// ShowArchive leaves these hidden, yet ShowDetails(true) shows them with the rest. Their texts are
// set either way, so tests can read them while they are hidden.
constexpr UINT kAlwaysHidden[] = {Details::kIdPbSave,     Details::kIdPbCompress,    Details::kIdStProtected,
                                  Details::kIdProtected,  Details::kIdPbSetPassword, Details::kIdStEntryPoints,
                                  Details::kIdEntryPoints};

bool IsAlwaysHidden(int id)
{
    for (UINT hidden : kAlwaysHidden) {
        if (static_cast<int>(hidden) == id)
            return true;
    }
    return false;
}

// A header as a freshly written archive has it.
SArchiveProperties Properties()
{
    SArchiveProperties p;
    // The ampersand here and in the comment must come out unchanged; a control that took it for a
    // mnemonic prefix would alter the text.
    p.m_FileName = L"/srv/archives/spring & summer.kza";
    p.m_UserName = L"paul";
    p.m_ServerName = L"Studio";
    p.m_Root = L"/Projects/Spring";
    p.m_Application = L"Kez Console";
    p.m_Comment = L"Shots of the spring & summer campaign";
    // The three header dates differ from one another and from the access date in File, so a date
    // shown in the wrong control is noticed.
    p.m_i64DateCreated = 1700000000;
    p.m_i64NewestFileDate = 1700100000;
    p.m_i64DateModified = 1700200000;
    p.m_ui64TotalFileSize = 1536;
    p.m_usHeaderSize = 568;
    p.m_uiEntryCount = 1234567;
    p.m_uiEntryPointCount = 3;
    // The second argument is printed in front of the first, both in hexadecimal: 0x12 and 0xABC
    // appear as 12ABC.
    p.m_Checksum = CCRC64(0xABC, 0x12);
    p.m_ui64Identifier = 0x1F2E;
    p.m_AppVersion = DBVERSION(3, 1, 2, 7, false);
    p.m_ClientVersion = DBVERSION(2, 0, 0, 1, false);
    p.m_ArchiveVersion = DBVERSION(1, 4, 0, 0, false);
    p.m_ServerVersion = DBVERSION(4, 2, 10, 99, true);
    return p;
}

CFileFound File()
{
    // The third value from the left, 1700300000, is expected nowhere but in the access date
    // control. The name and the size of 1536 bytes agree with Properties.
    return CFileFound{0, 1600000000, 1700300000, 1700200000, 1536, L"spring & summer.kza"};
}

class ArchivesViewDetailsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 600, 800}, nullptr, 0));
        // Allocated with new and not deleted by the fixture, because the view goes away with its
        // window. TearDown therefore destroys the window, and does so while the parent frame still
        // exists.
        view = new CVArchivesViewDetails;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 800}, &frame, 1));
        view->SendInitialUpdate();
    }
    void TearDown() override
    {
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
    }

    // A missing control reads as empty text instead of crashing the test.
    std::wstring Text(UINT id) const
    {
        CWnd* control = view->GetDlgItem(static_cast<int>(id));
        std::wstring text;
        if (control)
            control->GetWindowText(text);
        return text;
    }
    bool Hidden(UINT id) const
    {
        CWnd* control = view->GetDlgItem(static_cast<int>(id));
        return !control || !control->GetWidget() || control->GetWidget()->isHidden();
    }
    std::vector<CWnd*> Controls() const { return view->GetChildren(); }

    CWnd frame;
    CVArchivesViewDetails* view = nullptr; // deletes itself with its window
};

TEST_F(ArchivesViewDetailsTest, ShowsEveryValueOfTheRecords)
{
    const SArchiveProperties base = Properties();
    const CFileFound file = File();
    using Change = std::function<void(SArchiveProperties&)>;
    // Each case alters a fresh copy of the plain header and names just the controls it cares
    // about; the others are not checked for that case.
    const struct
    {
        const char* name;
        Change change;
        std::vector<std::pair<UINT, std::wstring>> shown;
    } cases[] = {
        {"plain header",
         [](SArchiveProperties&) {},
         {{Details::kIdArchiveName, L"/srv/archives/spring & summer.kza"},
          {Details::kIdCreatedBy, L"paul"},
          {Details::kIdComment, L"Shots of the spring & summer campaign"},
          {Details::kIdFileSize, L"1.50 KB (1,536 bytes)"},
          {Details::kIdEntries, L"1,234,567"},
          {Details::kIdChecksum, L"12ABC"},
          {Details::kIdQuickInfo, L"No"},
          {Details::kIdHeaderSize, L"0.55 KB (568 bytes)"},
          {Details::kIdType, L"64-bit"},
          {Details::kIdEmptySegments, L"No"},
          {Details::kIdSource, L"Studio"},
          {Details::kIdRootFolder, L"/Projects/Spring"},
          {Details::kIdAppId, L"0x1F2E"},
          {Details::kIdClientApp, L"Kez Console"},
          {Details::kIdClientVersion, L"3.1.2.7"},
          {Details::kIdModuleVersion, L"2.0.0.1"},
          {Details::kIdArchiveVersion, L"1.4.0.0"},
          {Details::kIdServerVersion, L"4.2.10.99"},
          {Details::kIdPbSetPassword, L"Set password..."},
          {Details::kIdEntryPoints, L"3"},
          {Details::kIdProtected, L"No"}}},
        {"sizes of zero and beyond a megabyte",
         [](SArchiveProperties& p) {
             // The file record still says 1536 bytes, so the expected 0 bytes prove that the size
             // is taken from the header.
             p.m_ui64TotalFileSize = 0;
             // Sizes are divided by 1024 and rounded to two decimals: 65535 / 1024 = 63.999, shown
             // as 64.00 KB, and 568 / 1024 = 0.555, shown as 0.55 KB.
             p.m_usHeaderSize = 65535;
         },
         {{Details::kIdFileSize, L"0.00 KB (0 bytes)"}, {Details::kIdHeaderSize, L"64.00 KB (65,535 bytes)"}}},
        {"large archive",
         [](SArchiveProperties& p) { p.m_ui64TotalFileSize = 3ULL << 30; },
         {{Details::kIdFileSize, L"3.00 GB (3,221,225,472 bytes)"}}},
        {"internal quick info",
         [](SArchiveProperties& p) { p.m_bHasQuickInfo = true; },
         {{Details::kIdQuickInfo, L"Yes (Intern)"}}},
        {"external quick info",
         [](SArchiveProperties& p) { p.m_bHasExternalQuickInfo = true; },
         {{Details::kIdQuickInfo, L"Yes (Extern)"}}},
        {"both quick infos",
         [](SArchiveProperties& p) { p.m_bHasQuickInfo = p.m_bHasExternalQuickInfo = true; },
         {{Details::kIdQuickInfo, L"Yes (Intern + Extern)"}}},
        {"flags set",
         [](SArchiveProperties& p) {
             p.m_b32BitArchive = true;
             p.m_bHasFreeSpace = true;
             // This flag drives two controls, the protected text and the caption of the password
             // button, while the two flags above have one each.
             p.m_bNeedsPassword = true;
         },
         {{Details::kIdType, L"32-bit"},
          {Details::kIdEmptySegments, L"Yes"},
          {Details::kIdProtected, L"Yes"},
          {Details::kIdPbSetPassword, L"Edit..."}}},
        {"missing values",
         [](SArchiveProperties& p) {
             // The file record keeps its own modification date, so N/A for the modified date shows
             // that the header's field decides. The access date comes from the file record and is
             // left out of this case.
             p.m_i64DateCreated = p.m_i64DateModified = p.m_i64NewestFileDate = 0;
             p.m_ui64Identifier = 0;
             p.m_AppVersion = p.m_ClientVersion = p.m_ArchiveVersion = p.m_ServerVersion = DBVERSION();
             // An empty user name stays empty, as do empty versions; N/A is put in for missing
             // dates and a zero identifier.
             p.m_UserName.clear();
             p.m_Comment = L"N/A";
         },
         {{Details::kIdDateCreated, L"N/A"},
          {Details::kIdDateModified, L"N/A"},
          {Details::kIdNewestFile, L"N/A"},
          {Details::kIdAppId, L"N/A"},
          {Details::kIdClientVersion, L""},
          {Details::kIdModuleVersion, L""},
          {Details::kIdArchiveVersion, L""},
          {Details::kIdServerVersion, L""},
          {Details::kIdCreatedBy, L""},
          {Details::kIdComment, L"N/A"}}},
    };
    for (const auto& c : cases) {
        SArchiveProperties properties = base;
        c.change(properties);
        // The same view takes the cases one after another, so a text left over from the previous
        // archive would fail the next comparison.
        view->ShowArchive(file, properties);
        for (const auto& [id, text] : c.shown)
            EXPECT_EQ(Text(id), text) << c.name << ": control " << id;
    }
}

TEST_F(ArchivesViewDetailsTest, DatesComeFromTheirOwnFields)
{
    view->ShowArchive(File(), Properties());
    const std::pair<UINT, std::int64_t> dates[] = {{Details::kIdDateCreated, 1700000000},
                                                   {Details::kIdNewestFile, 1700100000},
                                                   {Details::kIdDateModified, 1700200000},
                                                   {Details::kIdDateAccessed, 1700300000}};
    for (const auto& [id, seconds] : dates) {
        // Compared with the view's own formatter, so the expectation holds in any time zone or
        // date format.
        EXPECT_EQ(Text(id), Details::DateText(seconds)) << id;
        // Without this, the line above would also pass if both sides were N/A.
        EXPECT_NE(Text(id), L"N/A") << id;
    }
    // Date and time, a blank between.
    EXPECT_NE(Details::DateText(1700000000).find(L' '), std::wstring::npos);
    // One minute more must change the text, so the time is shown at least to the minute.
    EXPECT_NE(Details::DateText(1700000000), Details::DateText(1700000000 + 60));
}

TEST_F(ArchivesViewDetailsTest, ReadOnlyCheckFollowsBitZeroAndStaysDisabled)
{
    auto* check = dynamic_cast<CCheckButton*>(view->GetDlgItem(Details::kIdCbReadOnly));
    ASSERT_NE(check, nullptr);
    // Bit 0x1 alone decides: 0x20 has other bits set and stays unchecked, while 0x21 is 0x20 plus
    // 0x1 and is checked.
    const std::pair<std::uint32_t, int> cases[] = {
        {0x0, BST_UNCHECKED}, {0x1, BST_CHECKED}, {0x20, BST_UNCHECKED}, {0x21, BST_CHECKED}};
    for (const auto& [attributes, checked] : cases) {
        CFileFound file = File();
        file.m_uiAttributes = attributes;
        view->ShowArchive(file, Properties());
        EXPECT_EQ(check->GetCheck(), checked) << attributes;
        EXPECT_FALSE(check->IsWindowEnabled()) << attributes;
    }
}

TEST_F(ArchivesViewDetailsTest, CommentIsReadOnly)
{
    auto* edit = dynamic_cast<CEdit*>(view->GetDlgItem(Details::kIdComment));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
}

TEST_F(ArchivesViewDetailsTest, ShowAndHideCoverEveryControlButTheAlwaysHiddenOnes)
{
    // Nothing has been shown yet, so this is the state right after the initial update. The checks
    // below use isHidden, which reports the control's own state and does not depend on whether its
    // parents are on screen.
    ASSERT_EQ(Controls().size(), Details::kControlCount);
    // Nothing selected yet: an empty pane.
    for (CWnd* control : Controls())
        EXPECT_TRUE(control->GetWidget()->isHidden()) << control->GetDlgCtrlID();

    view->ShowDetails(true);
    for (CWnd* control : Controls())
        EXPECT_FALSE(control->GetWidget()->isHidden()) << control->GetDlgCtrlID();

    // Everything is visible at this point, so ShowArchive must actively hide the always hidden
    // controls, not merely leave them alone.
    view->ShowArchive(File(), Properties());
    for (CWnd* control : Controls())
        EXPECT_EQ(control->GetWidget()->isHidden(), IsAlwaysHidden(control->GetDlgCtrlID())) << control->GetDlgCtrlID();

    view->ShowDetails(false);
    for (CWnd* control : Controls())
        EXPECT_TRUE(control->GetWidget()->isHidden()) << control->GetDlgCtrlID();
    // The values stay until the next archive.
    EXPECT_EQ(Text(Details::kIdCreatedBy), L"paul");
}

TEST_F(ArchivesViewDetailsTest, AViewWithoutWindowIgnoresTheCalls)
{
    // This view gets no window, so nothing will delete it on destruction and the test has to do
    // it.
    CVArchivesViewDetails* detached = new CVArchivesViewDetails;
    detached->ShowArchive(File(), Properties());
    detached->ShowDetails(true);
    EXPECT_EQ(detached->GetSafeHwnd(), nullptr);
    delete detached;
}

TEST_F(ArchivesViewDetailsTest, LabelsAreNotClippedAndColoured)
{
    view->ShowArchive(File(), Properties());
    // Counts the labels that the cast recognises. Comparing it with kLabelCount at the end keeps
    // the loop from passing because it skipped everything.
    int checked = 0;
    for (CWnd* control : Controls()) {
        auto* label = dynamic_cast<CColorCtrl<CFontCtrl<CStatic>>*>(control);
        if (!label)
            continue;
        ++checked;
        EXPECT_EQ(label->GetTextColor(), Details::kLabelColor) << control->GetDlgCtrlID();
        QWidget* widget = control->GetWidget();
        std::wstring text;
        control->GetWindowText(text);
        // With room to spare: the fonts of other platforms run wider than the offscreen one.
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
        // Requires a fifth more width than the text needs: a text 50 pixels wide must have a label
        // of at least 60.
        EXPECT_LE(advance + advance / 5, widget->width()) << text;
        EXPECT_GE(widget->fontMetrics().height(), 1);
        EXPECT_LE(widget->fontMetrics().height(), widget->height()) << text;
        // The value beside the label starts after it.
        CWnd* value = view->GetDlgItem(control->GetDlgCtrlID() + 1);
        // A value control has the id after its label's. The position is compared only if that
        // control exists and starts at the same height, which leaves out labels without a value
        // beside them.
        if (value && value->GetWidget() && value->GetWidget()->y() == widget->y()) {
            EXPECT_GE(value->GetWidget()->x(), widget->x() + widget->width()) << text;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(Details::kLabelCount));
    // The buttons, hidden as they are, would show their texts whole.
    view->ShowDetails(true);
    for (UINT id : {Details::kIdPbSave, Details::kIdPbCompress, Details::kIdPbSetPassword, Details::kIdCbReadOnly}) {
        QWidget* widget = view->GetDlgItem(static_cast<int>(id))->GetWidget();
        // The size hint covers caption and button frame, so it can be checked for buttons whatever
        // their state.
        EXPECT_LE(widget->sizeHint().width(), widget->width()) << id;
    }
}

TEST_F(ArchivesViewDetailsTest, ValuesStretchWithThePaneAndLabelsKeepTheirPlace)
{
    QWidget* name = view->GetDlgItem(Details::kIdArchiveName)->GetWidget();
    QWidget* label = view->GetDlgItem(Details::kIdStArchiveName)->GetWidget();
    const QRect nameBefore = name->geometry();
    const QRect labelBefore = label->geometry();
    view->GetWidget()->resize(view->GetWidget()->size() + QSize(100, 0));
    // The condition is never met, so the event loop runs until the limit and pending resize and
    // layout events are handled before the geometry is read.
    kez::ui::test::RunLoopUntil([] { return false; }, 20);
    EXPECT_EQ(label->geometry(), labelBefore);
    // Only the right edge moves: the value keeps its left, top and bottom edges and takes up the
    // whole 100 pixels the pane gained.
    EXPECT_EQ(name->geometry(), nameBefore.adjusted(0, 0, 100, 0));
}

} // namespace
