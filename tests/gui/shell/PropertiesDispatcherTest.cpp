/*
 * Checks which sheet the properties dispatcher opens for a selection, with which title, pages, key
 * and position, and when a message box appears instead. The fixture hands the dispatcher a fake
 * server and registers a fake sheet factory for the whole process. The dispatcher gets its sheets
 * from that factory, and each one records its pages and style and owns a real window. Tests then
 * read the newest recorded sheet, the dispatcher's list of open sheets and the captured boxes.
 */
#include "gui/shell/frame/PropertiesDispatcher.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/platform/ui/Wnd.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Pages = std::vector<EPropertyPage>;
using P = EPropertyPage;

// The one id the fake server accepts; it reports every other id as unavailable, whatever its flag
// says.
constexpr unsigned short kServer = 3;
constexpr unsigned short kFileType = 40;

// Only the availability check looks at the id. Name, rights and checksum support are the same for
// all servers.
class FakeServerInfo : public IPropertiesServerInfo
{
public:
    bool available = true;
    bool administrator = false;
    bool checksum = false;
    bool IsServerAvailable(unsigned short id) override { return available && id == kServer; }
    std::wstring GetDisplayName(unsigned short) override { return L"Studio@HOST"; }
    bool IsUserAdministrator(unsigned short) override { return administrator; }
    bool SupportsServerChecksum(unsigned short) override { return checksum; }
};

// Declared ahead because a sheet keeps a reference to its factory, while the factory stores
// sheets.
class FakeSheets;

// A sheet over a real top-level window, so placement can be read back.
class FakeSheet : public IPropertySheetWindow
{
public:
    FakeSheet(FakeSheets& owner, std::wstring title, std::uint32_t key)
        : m_owner(owner), title(std::move(title)), key(key)
    {
    }
    bool AddPage(EPropertyPage page) override
    {
        pages.push_back(page);
        return true;
    }
    bool Create(CWnd*, DWORD style) override
    {
        createdStyle = style;
        // The window starts hidden, without WS_VISIBLE, so a visible sheet in a test proves that
        // the dispatcher showed it. The requested style is recorded but not applied, and the
        // parent is ignored.
        return wnd.CreateEx(0, nullptr, title.c_str(), WS_POPUP, RECT{0, 0, 300, 200}, nullptr, 0) != FALSE;
    }
    bool IsShowVetoed() const override { return veto; }
    // Defined after FakeSheets, whose counter it changes.
    void EndDialog(int result) override;
    // Null as long as the window has no handle, which includes the time before Create.
    CWnd* GetWnd() override { return wnd.GetSafeHwnd() ? &wnd : nullptr; }

    FakeSheets& m_owner;
    std::wstring title;
    std::uint32_t key;
    Pages pages;
    DWORD createdStyle = 0;
    bool veto = false;
    int endResult = 0;
    CWnd wnd;
};

class FakeSheets : public IPropertySheets
{
public:
    // The registration is global, so the earlier factory is remembered here and put back by the
    // destructor. Objects of this class must therefore end in the reverse order of their creation.
    FakeSheets() { m_previous = kez::shell::SetPropertySheets(this); }
    ~FakeSheets() override { kez::shell::SetPropertySheets(m_previous); }

    IPropertySheetWindow* NewSheet(CWnd*, const std::wstring& title, const std::vector<CRowFiles*>&,
                                   std::uint32_t key) override
    {
        sheets.push_back(std::make_unique<FakeSheet>(*this, title, key));
        // vetoNext is not reset, so it holds for every following sheet until the test clears it.
        sheets.back()->veto = vetoNext;
        // The factory keeps ownership. A sheet stays readable after its window is gone, and its
        // address does not change when the vector grows.
        return sheets.back().get();
    }
    bool DoesAtLeastOneDuplicateExist(const CRowFiles&) override { return duplicate; }

    std::vector<std::unique_ptr<FakeSheet>> sheets;
    bool duplicate = false;
    bool vetoNext = false;
    int ended = 0;

private:
    IPropertySheets* m_previous = nullptr;
};

void FakeSheet::EndDialog(int result)
{
    endResult = result;
    ++m_owner.ended;
    wnd.DestroyWindow();
}

// The object id is derived from the type: type 40 gives CUUID(1040). Rows of different types are
// thus different objects, while two rows of the same type share an id.
CRowFiles Row(unsigned short type, const std::wstring& name = L"object", unsigned short server = kServer)
{
    return CRowFiles(server, CUUID(static_cast<unsigned>(type) + 1000), name, type, 0, false);
}

// The object id is what marks this row as the server itself. Its name 'Studio' differs from the
// display name 'Studio@HOST', so a test can tell which of the two a text was built from.
CRowFiles ServerRow(unsigned short server = kServer)
{
    return CRowFiles(server, kez::shell::ServerObjectUUID(), L"Studio", 0, 0, false);
}

class PropertiesDispatcherTest : public ::testing::Test
{
protected:
    FakeServerInfo info;
    FakeSheets sheets;
    kez::test::MessageBoxResponder boxes;
    // Declared last and so destroyed first, while the server info and the sheets it was working
    // with still exist.
    CPropertiesDispatcher dispatcher{&info};
};

TEST_F(PropertiesDispatcherTest, PagesFollowTheSelection)
{
    struct Case
    {
        const char* name;
        std::vector<CRowFiles> rows;
        bool administrator;
        bool checksum;
        bool duplicate;
        std::wstring title;
        Pages pages;
    };
    const Pages fileWithoutDuplicate = {P::eGeneral, P::eKeywords, P::eRefsAndLinks, P::eTotalFileSize,
                                        P::eContent, P::eHistory,  P::eAvailability, P::eAssignedAddOns};
    // Differs from the list above only by eDuplicates, which comes between the links and the total
    // size.
    const Pages fileWithDuplicate = {P::eGeneral, P::eKeywords, P::eRefsAndLinks, P::eDuplicates,    P::eTotalFileSize,
                                     P::eContent, P::eHistory,  P::eAvailability, P::eAssignedAddOns};
    std::vector<Case> cases;
    cases.push_back({"folder",
                     {Row(CRowFiles::kTypeFolder, L"Docs")},
                     false,
                     false,
                     false,
                     L"Properties for 'Docs' on server 'Studio@HOST'",
                     {P::eGeneral, P::eAssignedAddOns}});
    cases.push_back({"project",
                     {Row(CRowFiles::kTypeProject, L"Film")},
                     false,
                     false,
                     false,
                     L"Properties for 'Film' on server 'Studio@HOST'",
                     {P::eGeneral, P::eAssignedAddOns}});
    cases.push_back({"file",
                     {Row(kFileType, L"a.png")},
                     false,
                     false,
                     false,
                     L"Properties for 'a.png' on server 'Studio@HOST'",
                     fileWithoutDuplicate});
    cases.push_back({"file with duplicate",
                     {Row(kFileType, L"a.png")},
                     false,
                     false,
                     true,
                     L"Properties for 'a.png' on server 'Studio@HOST'",
                     fileWithDuplicate});
    // A duplicate exists here as well, but a selection of two rows still gets the general page
    // alone.
    cases.push_back({"several files",
                     {Row(kFileType), Row(kFileType + 8)},
                     false,
                     false,
                     true,
                     L"Properties for multiple objects on server 'Studio@HOST'",
                     {P::eGeneral}});
    // The three server cases show that the checksum page needs both conditions: here the server
    // supports it but the user is no administrator, next it is the other way round, and only the
    // last case has both.
    cases.push_back({"server, user",
                     {ServerRow()},
                     false,
                     true,
                     false,
                     L"Properties for server 'Studio@HOST'",
                     {P::eServerGeneral}});
    cases.push_back({"server, administrator, old server",
                     {ServerRow()},
                     true,
                     false,
                     false,
                     L"Properties for server 'Studio@HOST'",
                     {P::eServerGeneral}});
    cases.push_back({"server, administrator",
                     {ServerRow()},
                     true,
                     true,
                     false,
                     L"Properties for server 'Studio@HOST'",
                     {P::eServerGeneral, P::eServerChecksum}});

    // All cases share one dispatcher and the earlier sheets stay open, so the sheet of the current
    // case is the last one in the factory.
    for (Case& c : cases) {
        info.administrator = c.administrator;
        info.checksum = c.checksum;
        sheets.duplicate = c.duplicate;
        std::vector<CRowFiles*> selection;
        // The selection points into the case's own rows, so the loops take references; pointers to
        // copies would dangle.
        for (CRowFiles& row : c.rows)
            selection.push_back(&row);
        IPropertySheetWindow* opened = dispatcher.ShowPropertiesOfSelection(nullptr, selection, nullptr);
        ASSERT_NE(opened, nullptr) << c.name;
        const FakeSheet& sheet = *sheets.sheets.back();
        EXPECT_EQ(sheet.title, c.title) << c.name;
        EXPECT_EQ(sheet.pages, c.pages) << c.name;
        EXPECT_EQ(sheet.createdStyle, 0x80C82080u) << c.name;
        EXPECT_TRUE(sheet.wnd.IsWindowVisible()) << c.name;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PropertiesDispatcherTest, VanishedServerGivesItsBoxAndNoSheet)
{
    struct Case
    {
        const char* name;
        CRowFiles row;
        bool available;
        std::wstring text;
    };
    const std::wstring otherText =
        L"Sorry,\nthe server is not available anymore.\nThe properties for 'a.png' cannot be displayed.";
    std::vector<Case> cases;
    cases.push_back({"server object", ServerRow(), false,
                     L"Sorry,\nthe server 'Studio' is not available anymore.\nThe properties for it cannot be "
                     L"displayed."});
    cases.push_back({"file", Row(kFileType, L"a.png"), false, otherText});
    // The server flag is true for ids 0 and 255, yet both count as vanished, since the fake
    // accepts id 3 only.
    cases.push_back({"server id 0", Row(kFileType, L"a.png", 0), true, otherText});
    cases.push_back({"server id 255", Row(kFileType, L"a.png", 255), true, otherText});
    for (Case& c : cases) {
        // Cleared for each case so that the count of 1 below refers to this call.
        boxes.Clear();
        info.available = c.available;
        EXPECT_EQ(dispatcher.ShowPropertiesOfRow(nullptr, &c.row, nullptr), nullptr) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().text, c.text) << c.name;
        // The low four bits of the type hold the button set; masking them leaves the choice of
        // icon open.
        EXPECT_EQ(boxes.Last().type & 0xF, static_cast<UINT>(MB_OK)) << c.name;
    }
    EXPECT_TRUE(sheets.sheets.empty());
    EXPECT_TRUE(dispatcher.GetOpenSheets().empty());
}

TEST_F(PropertiesDispatcherTest, EmptySelectionAndMissingSheetsOpenNothing)
{
    EXPECT_EQ(dispatcher.ShowPropertiesOfSelection(nullptr, {}, nullptr), nullptr);
    // A selection that holds nothing but a null pointer is treated like an empty one: no sheet and
    // no box.
    EXPECT_EQ(dispatcher.ShowPropertiesOfSelection(nullptr, {nullptr}, nullptr), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);

    // Without the properties window no sheet is available, and the command says so.
    kez::shell::SetPropertySheets(nullptr);
    CRowFiles row = Row(kFileType);
    CRowFiles server = ServerRow();
    EXPECT_EQ(dispatcher.ShowPropertiesOfRow(nullptr, &row, nullptr), nullptr);
    EXPECT_EQ(dispatcher.ShowPropertiesOfSelection(nullptr, {&server}, nullptr), nullptr);
    EXPECT_TRUE(dispatcher.GetOpenSheets().empty());
    // One box for each of the two calls, for the file row and for the server row.
    ASSERT_EQ(boxes.Count(), 2u);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text, L"'Properties' is not available in this version.");
    // Puts the fake back for the rest of the fixture's life. If an assertion above returns early,
    // the destructor of the fake still restores the factory that was registered before it.
    kez::shell::SetPropertySheets(&sheets);
}

TEST_F(PropertiesDispatcherTest, VetoedSheetIsEndedAndNotKept)
{
    sheets.vetoNext = true;
    CRowFiles row = Row(kFileType);
    EXPECT_EQ(dispatcher.ShowPropertiesOfRow(nullptr, &row, nullptr), nullptr);
    // The sheet was requested and then cancelled. The factory still owns it, which is why its
    // result can be read although the dispatcher returned null and lists nothing.
    ASSERT_EQ(sheets.sheets.size(), 1u);
    EXPECT_EQ(sheets.sheets.back()->endResult, IDCANCEL);
    EXPECT_TRUE(dispatcher.GetOpenSheets().empty());
}

TEST_F(PropertiesDispatcherTest, NewSheetsTakeKeysAboveAllAndStackOnTheNewest)
{
    CRowFiles row = Row(kFileType);
    std::vector<FakeSheet*> opened;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dispatcher.ShowPropertiesOfRow(nullptr, &row, nullptr), nullptr);
        opened.push_back(sheets.sheets.back().get());
    }
    EXPECT_EQ(opened[0]->key, 1u);
    EXPECT_EQ(opened[1]->key, 2u);
    EXPECT_EQ(opened[2]->key, 3u);

    // Closing the second renumbers nothing; the fourth goes below and right of the third.
    opened[1]->wnd.DestroyWindow();
    // The fake does not tell the dispatcher that its window has gone, so the test reports key 2
    // itself. The second call checks that forgetting a key that is no longer listed does no harm.
    dispatcher.ForgetPropertySheet(2);
    dispatcher.ForgetPropertySheet(2);
    ASSERT_NE(dispatcher.ShowPropertiesOfRow(nullptr, &row, nullptr), nullptr);
    FakeSheet* fourth = sheets.sheets.back().get();
    // The new key is one above the highest open key, 3 + 1 = 4. Counting the two open sheets
    // instead would give 3 and collide with the third.
    EXPECT_EQ(fourth->key, 4u);
    RECT third{};
    RECT placed{};
    opened[2]->wnd.GetWindowRect(&third);
    fourth->wnd.GetWindowRect(&placed);
    EXPECT_GT(placed.left, third.left);
    // The step to the right must equal the step down, but its size is left open. The width must
    // not change with the move.
    EXPECT_EQ(placed.left - third.left, placed.top - third.top);
    EXPECT_EQ(placed.right - placed.left, third.right - third.left);

    std::vector<std::uint32_t> keys;
    // The keys come out in ascending order, with a gap where the second sheet was.
    for (const auto& [key, sheet] : dispatcher.GetOpenSheets())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST_F(PropertiesDispatcherTest, ShowPropertiesBuildsOneRow)
{
    ASSERT_NE(dispatcher.ShowProperties(nullptr, CUUID(77u), L"clip.mov", kFileType, kServer, 0, nullptr), nullptr);
    EXPECT_EQ(sheets.sheets.back()->title, L"Properties for 'clip.mov' on server 'Studio@HOST'");
    // Eight pages are those of a single file without a duplicate, so the loose values were treated
    // like a selected file row.
    EXPECT_EQ(sheets.sheets.back()->pages.size(), 8u);
}

TEST_F(PropertiesDispatcherTest, FirstSheetIsCentredOnTheMainFrame)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Main", WS_POPUP, RECT{100, 100, 900, 700}, nullptr, 0));
    RECT frameRect{};
    frame.GetWindowRect(&frameRect);
    CRowFiles row = Row(kFileType);
    ASSERT_NE(dispatcher.ShowPropertiesOfRow(nullptr, &row, &frame), nullptr);
    RECT placed{};
    sheets.sheets.back()->wnd.GetWindowRect(&placed);
    // Centres are compared, not corners. The requested frame spans 100 to 900 and 100 to 700, so
    // its centre is (500, 400); a sheet of 300 by 200 centred there would start at (350, 300).
    EXPECT_EQ((placed.left + placed.right) / 2, (frameRect.left + frameRect.right) / 2);
    EXPECT_EQ((placed.top + placed.bottom) / 2, (frameRect.top + frameRect.bottom) / 2);
    // The window is destroyed explicitly before its local CWnd object goes out of scope.
    frame.DestroyWindow();
}

} // namespace
