/*
 * Opens the content property page on a stored scene file and checks its fields, the tree of units,
 * and the copy, export and verify commands. AddScene writes a token unit, a raw unit and a version
 * tag; OpenPage shows them, and Tree turns the tree into text for comparison. Units with readable
 * content wait as pending until their node is expanded or an export needs them, so many checks
 * follow the pending count. Dialogs are answered by handlers set up before the command runs, and
 * message boxes are collected in boxes.
 */
#include "gui/properties/DlgPropPageContent.h"

#include "PropertiesFixture.h"
#include "base/abstractdata/PropPageContentReader.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "support/FileDialogTestSupport.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

namespace fs = std::filesystem;

// Builds a unit whose reader hands out the bytes piece by piece and returns 0 once they are used
// up. The tokens flag tells whether the bytes are a token stream or raw data.
kez::engine::NewUnit Unit(std::vector<std::uint8_t> bytes, std::vector<std::string> attributes, bool tokens)
{
    kez::engine::NewUnit unit;
    // The size has to be taken before bytes is moved into the shared buffer below.
    unit.header.size = bytes.size();
    unit.header.attributes = std::move(attributes);
    unit.header.tokens = tokens;
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    auto offset = std::make_shared<std::size_t>(0);
    unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, data->size() - *offset);
        std::memcpy(buffer, data->data() + *offset, n);
        *offset += n;
        return static_cast<long>(n);
    };
    return unit;
}

// Writes a document that holds a header with two data bytes, followed by a binary of three bytes.
// The closes mirror the opens, as tokens nest.
std::vector<std::uint8_t> SceneTokens()
{
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    writer.Open(TOK::tokHeader);
    // The low byte comes first: 34 12 is 0x1234, or 4660, the number the tree shows beside the
    // bytes.
    const std::uint8_t number[] = {0x34, 0x12};
    writer.Data(number, sizeof number);
    writer.Close(TOK::tokHeader);
    writer.Binary("abc", 3);
    writer.Close(TOK::tokDocument);
    return writer.Bytes();
}

// Cuts each character to one byte, so it suits only ASCII text such as the tree's labels.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class DlgPropPageContentTest : public PropertiesFixture
{
protected:
    // A file of a token unit, a raw unit with two attributes, and a version tag with history.
    CUUID AddScene()
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = "scene";
        file.type = kTypeScene;
        file.units.push_back(Unit(SceneTokens(), {"main"}, true));
        file.units.push_back(Unit({1, 2, 3}, {"preview", "small"}, false));
        file.versionTag =
            kez::engine::VersionTagRecord{"Painter", DBVERSION(3, 1, 0, 0, false), DBVERSION(2, 0, 0, 0, false),
                                          "Linux",   DBVERSION(6, 1, 0, 0, false), std::nullopt};
        file.historyExtra = "app=Painter";
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // Opens the sheet, finds the content page by type and makes it active. The row is kept in a
    // member because the sheet is still in use after this returns.
    CDlgPropPageContent* OpenPage(const CUUID& uuid)
    {
        m_row = Row(uuid, L"scene");
        CDlgPropertySheet* sheet = OpenSheet({m_row.get()}, {EPropertyPage::eContent});
        if (!sheet)
            return nullptr;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CDlgPropPageContent*>(sheet->GetPage(i))) {
                sheet->SetActivePage(page);
                return page;
            }
        return nullptr;
    }

    static std::wstring Text(CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }

    // Writes the tree from its first top-level node at depth 0, including the nodes that follow
    // it. Nodes still pending appear with their placeholder text; writing does not read them.
    static std::wstring Tree(CDlgPropPageContent& page)
    {
        std::wstring text;
        EXPECT_TRUE(page.WriteTree(nullptr, &text, page.GetTree().GetRootItem(), 0));
        return text;
    }

    // The node "UNIT"-level child of the n-th top-level node.
    static HTREEITEM UnitNode(CDlgPropPageContent& page, int n)
    {
        // Walks n siblings on from the first node, so 0 is the token unit, 1 the raw unit and 2
        // the version unit. The child returned is the node whose expansion triggers the reading.
        HTREEITEM top = page.GetTree().GetRootItem();
        while (n-- > 0)
            top = page.GetTree().GetNextSiblingItem(top);
        return page.GetTree().GetChildItem(top);
    }

    std::unique_ptr<CRowFiles> m_row;
};

TEST_F(DlgPropPageContentTest, ShowsTheFilesDescriptorsAndUnits)
{
    const CUUID uuid = AddScene();
    CDlgPropPageContent* page = OpenPage(uuid);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMnemonic(), 'A');
    EXPECT_EQ(page->m_pWndLastFocus, &page->GetTree());
    EXPECT_EQ(boxes.Count(), 0u);

    const struct
    {
        CWnd& control;
        std::wstring text;
    } fields[] = {
        {page->GetChecksumValue(), KezUtilities::CRC64ToString(connection->GetCheckSum(uuid))},
        {page->GetUnitsValue(), L"3"},
        {page->GetVersionValue(), L"Painter=3.1.0.0, DBI=2.0.0.0, Linux=6.1.0.0"},
        {page->GetHeader().stName, L"scene"},
    };
    for (const auto& field : fields)
        EXPECT_EQ(Text(field.control), field.text);
    EXPECT_NE(page->GetVerifyButton().GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(page->GetOriginalChecksumLabel().GetTextColor(), kPropLabelColor);

    // The token unit and the version unit wait to be read; the raw unit is never read.
    EXPECT_EQ(page->GetPendingContent().size(), 2u);
    const std::string tree = Narrow(Tree(*page));
    const std::string unit1 = Narrow(kez::propcontent::UnitText(0, 1, SceneTokens().size()));
    const std::string unit2 = Narrow(kez::propcontent::UnitText(1, 1, 3));
    // The comparison stops before the third unit, whose size this test does not know. A unit with
    // a single attribute shows it only as the node's name, while one with two also lists them
    // under ATTRIBUTES.
    EXPECT_EQ(tree.substr(0, tree.find("<Unit 3")),
              "<" + unit1 + ">\n   <main>\n      CONTENT (reading...)\n   </main>\n</" + unit1 + ">\n<" + unit2 +
                  ">\n   <preview>\n      <ATTRIBUTES>\n         preview\n"
                  "         small\n      </ATTRIBUTES>\n      RAW UNIT (BINARY "
                  "DATA)\n   </preview>\n</" +
                  unit2 + ">\n");
}

TEST_F(DlgPropPageContentTest, OpeningAUnitReadsItOnce)
{
    CDlgPropPageContent* page = OpenPage(AddScene());
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->GetTree();
    const HTREEITEM unit = UnitNode(*page, 0);
    // Collapsed first so that the next call is a real change of state, whether or not the node was
    // already open.
    tree.Expand(unit, TVE_COLLAPSE);
    ASSERT_TRUE(tree.Expand(unit, TVE_EXPAND));
    // One of the two pending units has been read; the version unit still waits.
    EXPECT_EQ(page->GetPendingContent().size(), 1u);
    const HTREEITEM content = tree.GetChildItem(unit);
    EXPECT_EQ(tree.GetItemText(content), L"CONTENT (3 tokens)");
    const std::wstring read = Tree(*page);
    EXPECT_NE(read.find(L"         <DOCUMENT>\n            <HEADER>\n               34 12   (" +
                        KezUtilities::FormatNumber(4660u) +
                        L")\n            </HEADER>\n            <BINARY>\n"
                        L"               SIZE: 3\n"),
              std::wstring::npos)
        << Narrow(read);

    // Opening it again reads nothing.
    tree.Expand(unit, TVE_COLLAPSE);
    tree.Expand(unit, TVE_EXPAND);
    // Identical text shows that the second expansion neither read the unit again nor added its
    // nodes twice.
    EXPECT_EQ(Tree(*page), read);

    // The version unit shows the tag and the history.
    const HTREEITEM version = tree.GetChildItem(UnitNode(*page, 2));
    tree.Expand(UnitNode(*page, 2), TVE_COLLAPSE);
    tree.Expand(UnitNode(*page, 2), TVE_EXPAND);
    // The handle was taken before the unit was opened, so this also requires the placeholder node
    // to be kept and renamed, not replaced.
    EXPECT_EQ(tree.GetItemText(version), L"CONTENT");
    EXPECT_TRUE(page->GetPendingContent().empty());
    EXPECT_NE(Tree(*page).find(L"<VERSION>\n"), std::wstring::npos);
    EXPECT_NE(Tree(*page).find(L"APP: Painter 3.1.0.0\n"), std::wstring::npos);
    EXPECT_NE(Tree(*page).find(L"<HISTORY>\n"), std::wstring::npos);
}

TEST_F(DlgPropPageContentTest, CopyLeavesPendingUnitsUnread)
{
    CDlgPropPageContent* page = OpenPage(AddScene());
    ASSERT_NE(page, nullptr);
    // Copying takes the tree as it stands, so both pending units keep their placeholder and the
    // count stays at 2.
    page->CopyContentToClipboard();
    const std::wstring copied = QGuiApplication::clipboard()->text().toStdWString();
    EXPECT_EQ(copied, Tree(*page));
    EXPECT_NE(copied.find(L"      CONTENT (reading...)\n"), std::wstring::npos);
    EXPECT_EQ(page->GetPendingContent().size(), 2u);
}

TEST_F(DlgPropPageContentTest, ExportReadsEveryUnitFirstAndWritesTheTree)
{
    CDlgPropPageContent* page = OpenPage(AddScene());
    ASSERT_NE(page, nullptr);
    // The process id in the name keeps test runs side by side from sharing a file, and the removal
    // makes sure an old file cannot satisfy the test.
    const fs::path target = fs::temp_directory_path() / ("content-export-" + std::to_string(::getpid()) + ".txt");
    fs::remove(target);
    // Registered before OnExport, because the modal dialog does not return control to the test
    // until it is closed.
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
        kez::ui::test::TypeFileName(dialog, QString::fromStdString(target.string()));
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
    });
    page->OnExport();
    EXPECT_TRUE(page->GetPendingContent().empty());
    std::ifstream in(target, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Tree is taken after the export, when every unit has been read, and the file must hold the
    // same text in UTF-8.
    EXPECT_EQ(written.str(), kez::utils::WideToUtf8(Tree(*page)));
    EXPECT_EQ(written.str().find("reading..."), std::string::npos);
    fs::remove(target);
}

TEST_F(DlgPropPageContentTest, AFailedWriteSaysWhyAndLeavesNoFile)
{
    CDlgPropPageContent* page = OpenPage(AddScene());
    ASSERT_NE(page, nullptr);
    const fs::path target = fs::temp_directory_path() / ("content-full-" + std::to_string(::getpid()) + ".xml");
    fs::remove(target);
    // Makes the file writing fail with ENOSPC, so the error path runs without a full disk.
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{40, false, ENOSPC});
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
        kez::ui::test::TypeFileName(dialog, QString::fromStdString(target.string()));
        static_cast<QDialog&>(dialog).accept();
    });
    page->OnExport();
    // Cleared before the first ASSERT, which would return early and leave the fault in force for
    // later tests.
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"No space left on device");
    EXPECT_NE(boxes.Last().type & MB_ICONSTOP, 0u);
    // The part written before the error must not stay behind under the chosen name.
    EXPECT_FALSE(fs::exists(target));
}

// A successful check adds its result to the checksum field instead of opening a message box. The
// button is then both hidden and disabled, so the check cannot be started a second time from the
// page.
TEST_F(DlgPropPageContentTest, VerifyConfirmsTheStoredChecksumOnce)
{
    const CUUID uuid = AddScene();
    CDlgPropPageContent* page = OpenPage(uuid);
    ASSERT_NE(page, nullptr);
    page->OnVerify();
    std::wstring expected;
    EXPECT_EQ(Text(page->GetChecksumValue()),
              KezAD::ADValueTraits<CCRC64>::GetText(expected, connection->GetCheckSum(uuid)) + L" verified/OK!");
    EXPECT_EQ(page->GetVerifyButton().GetStyle() & WS_VISIBLE, 0u);
    EXPECT_FALSE(page->GetVerifyButton().IsWindowEnabled());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DlgPropPageContentTest, WithoutItsServerThePageSaysSo)
{
    // Built by hand with server 0 instead of through Row, so that the page finds no server for it.
    // The sheet still opens; the page reports the problem, disables its label and leaves the tree
    // empty.
    CRowFiles row(0, CUUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}), L"gone", kTypeScene, 10, false);
    CDlgPropertySheet* sheet = OpenSheet({&row}, {EPropertyPage::eContent});
    ASSERT_NE(sheet, nullptr);
    auto* page = dynamic_cast<CDlgPropPageContent*>(sheet->GetPage(0));
    ASSERT_NE(page, nullptr);
    sheet->SetActivePage(page);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
    EXPECT_FALSE(page->GetOriginalChecksumLabel().IsWindowEnabled());
    EXPECT_EQ(page->GetTree().GetCount(), 0u);

    boxes.Clear();
    page->OnVerify();
    page->OnExport();
    // Each command shows one message and stops. No handler for a file dialog is set here, so the
    // export has to give up before it opens one.
    EXPECT_EQ(boxes.Count(), 2u);
}

} // namespace
} // namespace kez::properties::test
