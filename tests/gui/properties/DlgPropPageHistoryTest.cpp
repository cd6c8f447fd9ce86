/*
 * Checks the History page against files whose history records are written to the server with known
 * values. AddFileWithHistory stores such a file, activating the page fills its list, and Column
 * reads the cells back as shown. The creation of the file adds an entry of its own, so a filled
 * list has one row more than the records given.
 */
#include "gui/properties/DlgPropPageHistory.h"

#include "PropertiesFixture.h"
#include "base/platform/engineapi/ContentUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

class DlgPropPageHistoryTest : public PropertiesFixture
{
protected:
    // A file whose history holds the records as given, then the creation's own entry.
    CUUID AddFileWithHistory(const std::string& name, std::vector<kez::engine::HistoryRecord> history)
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = kTypeScene;
        file.history = std::move(history);
        file.historyExtra = "app=Restorer;ver=4.2";
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        // EXPECT and not ASSERT, because a fatal check cannot leave a function that returns a
        // value. After a failure the returned id is not that of a stored file.
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // Looks for the page by its type, so the result does not depend on its position. Null when the
    // sheet has no such page.
    static CDlgPropPageHistory* HistoryPage(CDlgPropertySheet& sheet)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CDlgPropPageHistory*>(sheet.GetPage(i)))
                return page;
        return nullptr;
    }

    // The texts of one column, top row first.
    static std::vector<std::wstring> Column(CVListCtrl& list, CDlgPropPageHistory::EColumn id)
    {
        std::vector<std::wstring> texts;
        // Cells are addressed by the position of the column, so the id has to be translated first.
        const auto index = static_cast<int>(list.GetColumnIndexById(id));
        for (int row = 0; row < static_cast<int>(list.GetRowCount()); ++row)
            texts.push_back(list.RequestCellText(row, index).toStdWString());
        return texts;
    }
};

TEST_F(DlgPropPageHistoryTest, ListsEveryEntryWithItsColumns)
{
    // The flags choose the words in the changes column: 0x2 gives "Name" and 0x8 gives "Date", so
    // both together read "Name, Date". The third record has a flag without a word and leaves its
    // cell empty.
    const CUUID uuid = AddFileWithHistory(
        "scene", {
                     {1000, {0x0A0B0C0D, 0x01020304}, 1, 0x2 | 0x8, "app=Tool;ver=1.2.3;server=Host;note"},
                     {2000, {0, 0}, static_cast<std::uint32_t>(paulId), 0x40000000 | 0x10000000, ""},
                     {3000, {0, 7}, 1, 0x20000000, "app=A;app=B;ver="},
                 });
    auto row = Row(uuid, L"scene");
    CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eHistory});
    ASSERT_NE(sheet, nullptr);
    CDlgPropPageHistory* page = HistoryPage(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMnemonic(), 'H');
    // The list is read only after the page has been activated.
    sheet->SetActivePage(page);
    CVListCtrl& list = page->GetList();
    ASSERT_EQ(list.GetRowCount(), 4u);
    EXPECT_EQ(page->m_pWndLastFocus, &list);

    using C = CDlgPropPageHistory;
    const struct
    {
        C::EColumn column;
        std::vector<std::wstring> texts;
    } cases[] = {
        {C::eColUser, {L"Administrator", L"paul", L"Administrator", L"Administrator"}},
        {C::eColChanges, {L"Name, Date", L"Imported", L"", L"ExternalCopy"}},
        {C::eColSerial, {L"0A.0B.0C.0D.01.02.03.04"}},
        {C::eColModule, {L"Tool", L"N/A", L"A, B", L"Restorer"}},
        {C::eColVersion, {L"1.2.3.0", L"N/A", L"N/A", L"4.2.0.0"}},
        {C::eColSource, {L"Host, note", L"N/A", L"N/A", L"N/A"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> texts = Column(list, c.column);
        // The server numbers entries kept without a number itself.
        if (c.column == C::eColSerial)
            texts.resize(1);
        EXPECT_EQ(texts, c.texts) << c.column;
    }
    EXPECT_EQ(list.GetColumn(C::eColDate)->m_strName, L"Date");
    EXPECT_EQ(list.GetColumn(C::eColSource)->m_strName, L"Source");

    // A second activation reads nothing again.
    sheet->SetActivePage(0);
    sheet->SetActivePage(page);
    EXPECT_EQ(list.GetRowCount(), 4u);
}

// The records are stored with the later one first (5000 before 1000), so the order on opening has
// to come from sorting: "Date" of 1000 stands above "Name" of 5000.
TEST_F(DlgPropPageHistoryTest, OpensSortedByDateAndSortsUsersByName)
{
    // Administrator (id 1) sorts before paul by name; paul's higher id must not decide.
    const CUUID uuid = AddFileWithHistory("scene", {
                                                       {5000, {1, 0}, static_cast<std::uint32_t>(paulId), 0x2, ""},
                                                       {1000, {2, 0}, 1, 0x8, ""},
                                                   });
    auto row = Row(uuid, L"scene");
    CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eHistory});
    ASSERT_NE(sheet, nullptr);
    CDlgPropPageHistory* page = HistoryPage(*sheet);
    sheet->SetActivePage(page);
    CVListCtrl& list = page->GetList();
    ASSERT_EQ(list.GetRowCount(), 3u);
    EXPECT_EQ(Column(list, CDlgPropPageHistory::eColChanges)[0], L"Date");
    EXPECT_EQ(Column(list, CDlgPropPageHistory::eColChanges)[1], L"Name");

    // Sorts the users from last to first name. Administrator appears twice, once from the record
    // and once from the creation.
    list.SortByColumn(CDlgPropPageHistory::eColUser, true, false, false, false);
    EXPECT_EQ(Column(list, CDlgPropPageHistory::eColUser),
              (std::vector<std::wstring>{L"paul", L"Administrator", L"Administrator"}));
}

TEST_F(DlgPropPageHistoryTest, FailuresLeaveTheListEmpty)
{
    // Server 0 is passed on as it is, while any other value is replaced by the fixture's server
    // id, on which no object has this UUID. A null message means that the wording is left open and
    // only has to be there.
    const struct
    {
        const char* name;
        unsigned short server;
        CUUID uuid;
        const wchar_t* message;
    } cases[] = {
        {"no server", 0, CUUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}), L"The server is not available anymore!"},
        {"no such file", 1, CUUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}), nullptr},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        CRowFiles row(c.server ? serverId : c.server, c.uuid, L"gone", kTypeScene, 10, false);
        CDlgPropertySheet* sheet = OpenSheet({&row}, {EPropertyPage::eHistory});
        // The sheet has to open although nothing can be read: this page reports the failure with a
        // box and stays empty.
        ASSERT_NE(sheet, nullptr) << c.name;
        CDlgPropPageHistory* page = HistoryPage(*sheet);
        sheet->SetActivePage(page);
        EXPECT_EQ(page->GetList().GetRowCount(), 0u) << c.name;
        // Stops the test when no box came, as Last() is read next.
        ASSERT_GE(boxes.Count(), 1u) << c.name;
        EXPECT_NE(boxes.Last().type & MB_ICONEXCLAMATION, 0u) << c.name;
        if (c.message)
            EXPECT_EQ(boxes.Last().text, c.message) << c.name;
        else
            EXPECT_FALSE(boxes.Last().text.empty()) << c.name;
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed()) << c.name;
    }
}

// Only the console user changes. The files are still written with the admin session, so they
// belong to somebody else.
class DlgPropPageHistoryAsPaulTest : public DlgPropPageHistoryTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        DlgPropPageHistoryTest::SetUp();
    }
};

TEST_F(DlgPropPageHistoryAsPaulTest, APlainUserSeesTheHistoryOfAFileHeMayRead)
{
    const CUUID uuid = AddFileWithHistory("scene", {{1000, {1, 0}, 1, 0x2, ""}});
    auto row = Row(uuid, L"scene");
    CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eHistory});
    ASSERT_NE(sheet, nullptr);
    CDlgPropPageHistory* page = HistoryPage(*sheet);
    sheet->SetActivePage(page);
    // One stored record plus the entry of the creation. No box may appear, since reading the
    // history needs no more than access to the file.
    EXPECT_EQ(page->GetList().GetRowCount(), 2u);
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::properties::test
