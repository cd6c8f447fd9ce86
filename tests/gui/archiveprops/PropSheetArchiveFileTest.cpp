#include "gui/archiveprops/PropSheetArchiveFile.h"

#include "PropSheetArchiveFileFixture.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/archiveprops/PropPageArchiveFileHistory.h"
#include "gui/archiveprops/PropPageArchiveFileKeywords.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace kez::archiveprops::test {
namespace {

using Slot = EArchiveFilePage;
constexpr std::array<Slot, 8> kSlots = {Slot::General, Slot::Keywords, Slot::RefsAndLinks, Slot::TotalFileSize,
                                        Slot::Content, Slot::History,  Slot::Availability, Slot::AssignedAddOns};

// What the sheet told the recording pages, as "slot:call" in order.
std::vector<std::string> g_calls;

// A page that records what the sheet tells it.
template <Slot S> class CRecordingPage : public CVPropPageArchiveFileBase
{
public:
    explicit CRecordingPage(IArchiveFileSheet& sheet) : CVPropPageArchiveFileBase(sheet, Letter(), 900, L"&Page", 0) {}
    static CDlgPropertyPageBase* Make(IArchiveFileSheet& sheet) { return new CRecordingPage(sheet); }
    static char Letter() { return "GKRTAHVO"[static_cast<int>(S)]; }

    void OnFileProperties() override { Record("prop"); }
    void OnFileLinksAndRef(const CVJobMessageArchiveGotFileLinksAndRef&) override { Record("links"); }
    void OnFileTokens(const CVJobMessageArchiveGotFileTokens&) override { Record("tokens"); }
    void OnReferenceChildren(const ArchiveRefNodes& children) override
    {
        Record("refs" + std::to_string(children.size()));
    }

private:
    static void Record(const std::string& call) { g_calls.push_back(std::string(1, Letter()) + ":" + call); }
};

template <std::size_t... I> void InstallRecording(std::index_sequence<I...>, std::map<Slot, ArchiveFilePageMaker>& old)
{
    ((old[kSlots[I]] = SetArchiveFilePageMaker(kSlots[I], &CRecordingPage<kSlots[I]>::Make)), ...);
}

class PropSheetArchiveFileTest : public PropSheetArchiveFileFixture
{
protected:
    void TearDown() override
    {
        PropSheetArchiveFileFixture::TearDown();
        for (const auto& [slot, maker] : replaced)
            SetArchiveFilePageMaker(slot, maker);
        replaced.clear();
        g_calls.clear();
    }
    void RecordAllPages() { InstallRecording(std::make_index_sequence<kSlots.size()>(), replaced); }

    static std::string Letters(CVPropSheetArchiveFile& sheet)
    {
        std::string letters;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CDlgPropertyPageBase*>(sheet.GetPage(i)))
                letters += page->GetMnemonic();
        return letters;
    }
    CVJobMessageArchiveGotReferences* References(std::initializer_list<std::size_t> children) const
    {
        auto* message = new CVJobMessageArchiveGotReferences(11, archive, nullptr);
        std::uint32_t next = 0x900;
        for (std::size_t count : children) {
            SArchiveRefNode* root = message->AddNode(std::make_unique<SArchiveRefNode>(
                std::make_unique<CRowFilesForVListCtrlIIS>(0, CUUID(++next).GetGUID(), L"root", 48, 0, false)));
            for (std::size_t i = 0; i < count; ++i)
                root->m_setReferenced.insert(message->AddNode(std::make_unique<SArchiveRefNode>(
                    std::make_unique<CRowFilesForVListCtrlIIS>(0, CUUID(++next).GetGUID(), L"child", 48, 0, false))));
            message->m_mapRoots[root->GetUuid()] = root;
        }
        return message;
    }

    std::map<Slot, ArchiveFilePageMaker> replaced;
};

SFilePathParts Parts(const wchar_t* folder, const wchar_t* name, const wchar_t* extension)
{
    SFilePathParts parts;
    parts.m_Folder = folder;
    parts.m_Name = name;
    parts.m_Extension = extension;
    return parts;
}

TEST_F(PropSheetArchiveFileTest, DisplayRefusesABadArchivePathOrNoObjects)
{
    WriteArchive();
    const auto row = SceneRow();
    const std::wstring kNotValid = L"' is not a valid archive.\n\nThe properties cannot be displayed.";
    const std::wstring kNoObject = L"Sorry,\nno object available for displaying its properties.";
    const struct
    {
        const char* name;
        SFilePathParts path;
        std::vector<const CRowFiles*> rows;
        std::wstring text;
    } cases[] = {
        {"relative folder",
         Parts(L"archives", L"set", L"kza"),
         {row.get()},
         L"Sorry,\nthe archive 'archives/set.kza" + kNotValid},
        {"colon in the name",
         Parts(L"/tmp", L"a:b", L"kza"),
         {row.get()},
         L"Sorry,\nthe archive '/tmp/a:b.kza" + kNotValid},
        {"dot in the extension",
         Parts(L"/tmp", L"set", L"k.za"),
         {row.get()},
         L"Sorry,\nthe archive '/tmp/set.k.za" + kNotValid},
        {"empty name", Parts(L"/tmp", L"", L"kza"), {row.get()}, L"Sorry,\nthe archive '/tmp/.kza" + kNotValid},
        {"no rows", archive, {}, kNoObject},
        {"only null rows", archive, {nullptr}, kNoObject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        EXPECT_EQ(Open(c.rows, &c.path), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
    }
    // A null path is refused the same way.
    boxes.Clear();
    EXPECT_EQ(CVPropSheetArchiveFile::DisplayRow(nullptr, row.get(), L"", nullptr), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(PropSheetArchiveFileTest, TheObjectsDecideWhichPagesTheSheetHas)
{
    WriteArchive();
    RecordAllPages();
    const auto file = SceneRow();
    const auto untyped = Row(scene, L"scene.scn", 0, L"Scene");
    const auto folderRow = FolderRow();
    const auto projectRow = Row(project, L"show", 2, L"Project");
    const auto second = Row(notes, L"notes.txt", 4, L"Text");
    const struct
    {
        const char* name;
        std::vector<const CRowFiles*> rows;
        std::string letters;
    } cases[] = {
        {"a file", {file.get()}, "GKRTAHVO"},           {"a row without type", {untyped.get()}, "GKRTAHVO"},
        {"a folder", {folderRow.get()}, "GO"},          {"a project", {projectRow.get()}, "GO"},
        {"two files", {file.get(), second.get()}, "G"}, {"a file and a folder", {file.get(), folderRow.get()}, "G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVPropSheetArchiveFile* sheet = Open(c.rows);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(Letters(*sheet), c.letters);
        EXPECT_EQ(TextOf(*sheet), L"Archive file properties");
        ASSERT_TRUE(WaitForProperties(*sheet));
        sheet->DestroyWindow();
    }
}

TEST_F(PropSheetArchiveFileTest, AFileGetsThePagesItsMakersGive)
{
    WriteArchive();
    const auto file = SceneRow();
    CVPropSheetArchiveFile* sheet = Open({file.get()});
    ASSERT_NE(sheet, nullptr);
    // The four pages built here are always there; the others as far as their makers give them.
    std::string letters;
    for (std::size_t i = 0; i < kSlots.size(); ++i)
        if (CDlgPropertyPageBase* page = sheet->GetArchivePage(kSlots[i]))
            letters += page->GetMnemonic();
    for (char letter : {'G', 'K', 'H', 'O'})
        EXPECT_NE(letters.find(letter), std::string::npos) << letter;
    EXPECT_EQ(static_cast<int>(letters.size()), sheet->GetPageCount());
    EXPECT_EQ(Letters(*sheet), letters);
}

TEST_F(PropSheetArchiveFileTest, AnswersReachThePagesThatAskedForThem)
{
    WriteArchive();
    RecordAllPages();
    const auto file = SceneRow();
    CVPropSheetArchiveFile* sheet = Open({file.get()});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitForProperties(*sheet));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"G:prop", "R:prop", "T:prop", "K:prop", "H:prop", "O:prop"}));
    // The first row took the archive's type, owner and size.
    const CRowFiles& first = *sheet->m_vecRows.front();
    EXPECT_EQ(GetArchiveTypeNameText(first), L"Scene");
    EXPECT_EQ(GetArchiveOwnerText(first), L"jane");
    EXPECT_EQ(first.GetSizeAndType().m_ui64Size, 124562u);
    EXPECT_EQ(first.GetName().GetUShort(), kTypeScene);

    const struct
    {
        const char* name;
        std::function<CVJobMessage*()> make;
        std::vector<std::string> calls;
    } cases[] = {
        {"links and references",
         [&] {
             auto* links = new CVJobMessageArchiveGotFileLinksAndRef(13, archive, nullptr);
             return links;
         },
         {"R:links"}},
        {"tokens", [&] { return new CVJobMessageArchiveGotFileTokens(17, archive, nullptr); }, {"A:tokens"}},
        {"properties again",
         [&] { return new CVJobMessageArchiveFileProp(16, archive, nullptr, sheet->GetFileProp()); },
         {"G:prop", "R:prop", "T:prop", "K:prop", "H:prop", "O:prop"}},
        {"references nobody asked for", [&] { return References({2}); }, {}},
        {"an unknown type", [&] { return new CVJobMessageArchiveGeneral(16, 99, archive, nullptr); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        sheet->OnJobMessage(c.make());
        EXPECT_EQ(g_calls, c.calls);
    }
    sheet->OnJobMessage(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(PropSheetArchiveFileTest, OnlyTheTotalSizePageGetsReferencesOncePerRequest)
{
    WriteArchive();
    RecordAllPages();
    const auto file = SceneRow();
    CVPropSheetArchiveFile* sheet = Open({file.get()});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitForProperties(*sheet));
    g_calls.clear();

    EXPECT_FALSE(sheet->RequestReferences(Slot::RefsAndLinks, scene));
    EXPECT_EQ(sheet->GetState() & CVPropSheetArchiveFile::eReferencesAsked, 0u);
    EXPECT_EQ(sheet->GetPendingJobs(), 0);

    ASSERT_TRUE(sheet->RequestReferences(Slot::TotalFileSize, scene));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return sheet->GetReferences() && sheet->GetPendingJobs() == 0; }));
    EXPECT_EQ(g_calls, std::vector<std::string>{"T:refs0"});
    EXPECT_EQ(sheet->GetState() & CVPropSheetArchiveFile::eReferencesAsked, 0u);
    EXPECT_NE(sheet->GetState() & CVPropSheetArchiveFile::eGotReferences, 0u);

    // A later answer replaces the stored one and, once asked, reaches the page per object.
    g_calls.clear();
    sheet->OnJobMessage(References({2, 1}));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(sheet->GetReferences()->m_mapRoots.size(), 2u);
    ASSERT_TRUE(sheet->RequestReferences(Slot::TotalFileSize, scene));
    EXPECT_EQ(sheet->GetPendingJobs(), 0);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return g_calls.size() == 2; }));
    std::sort(g_calls.begin(), g_calls.end());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"T:refs1", "T:refs2"}));
    EXPECT_FALSE(sheet->DistributeReferences());
}

TEST_F(PropSheetArchiveFileTest, AltAndALetterActivatesThatPage)
{
    WriteArchive();
    RecordAllPages();
    const auto file = SceneRow();
    const auto folderRow = FolderRow();
    const struct
    {
        const char* name;
        const CRowFiles* row;
        UINT message;
        char key;
        int active;
    } cases[] = {
        {"file, Alt+T", file.get(), WM_SYSKEYDOWN, 'T', 3},
        {"file, Alt+O", file.get(), WM_SYSKEYDOWN, 'O', 7},
        {"file, key down with Alt, H", file.get(), WM_KEYDOWN, 'H', 5},
        {"folder, Alt+T: no such page", folderRow.get(), WM_SYSKEYDOWN, 'T', 0},
        {"folder, Alt+O", folderRow.get(), WM_SYSKEYDOWN, 'O', 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVPropSheetArchiveFile* sheet = Open({c.row});
        ASSERT_NE(sheet, nullptr);
        MSG msg{};
        msg.hwnd = sheet->GetSafeHwnd();
        msg.message = c.message;
        msg.wParam = static_cast<WPARAM>(c.key);
        msg.lParam = static_cast<LPARAM>(1u << 29);
        EXPECT_TRUE(sheet->PreTranslateMessage(&msg));
        EXPECT_EQ(sheet->GetActiveIndex(), c.active);
        ASSERT_TRUE(WaitForJobs(*sheet));
        sheet->DestroyWindow();
    }
}

TEST_F(PropSheetArchiveFileTest, AnArchiveThatCannotBeLoadedIsToldAndLeavesNoProgress)
{
    // No file at the path: the job reports the failed load and ends without an answer.
    const auto file = SceneRow();
    CVPropSheetArchiveFile* sheet = Open({file.get()});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitForJobs(*sheet));
    EXPECT_FALSE(sheet->HasFileProp());
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() == 1; }));
    EXPECT_NE(boxes.Last().text.find(L"could not be loaded"), std::wstring::npos) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find(archive.GetFullPath()), std::wstring::npos);

    // A damaged file is told once as well, and later requests end without an answer too.
    std::filesystem::path path(archive.GetFullPath());
    {
        std::FILE* out = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("not an archive", out);
        std::fclose(out);
    }
    boxes.Clear();
    CVPropSheetArchiveFile* damaged = Open({file.get()});
    ASSERT_NE(damaged, nullptr);
    ASSERT_TRUE(WaitForJobs(*damaged));
    EXPECT_TRUE(damaged->RequestFileTokens(0));
    EXPECT_TRUE(damaged->RequestFileLinksAndRef(scene));
    ASSERT_TRUE(WaitForJobs(*damaged));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(damaged->HasFileProp());
}

TEST_F(PropSheetArchiveFileTest, ThePagesKeepTheirDataWhenTheArchiveIsUnloaded)
{
    WriteArchive();
    const auto file = SceneRow();
    CVPropSheetArchiveFile* sheet = Open({file.get()});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitForProperties(*sheet));

    // Every archive unloaded with the job threads, and the file gone: nothing of the sheet
    // pointed into them.
    ASSERT_TRUE(CVArchivesInterface::GetInstance()->Shutdown());
    std::filesystem::remove(std::filesystem::path(archive.GetFullPath()));

    auto* keywords = Activate<CVPropPageArchiveFileKeywords>(*sheet);
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->m_lcKeywords.GetRowCount(), 3u);
    auto* history = Activate<CVPropPageArchiveFileHistory>(*sheet);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->m_listHistory.GetRowCount(), 3u);
    EXPECT_TRUE(sheet->RequestFileTokens(0));
    ASSERT_TRUE(WaitForJobs(*sheet));
    EXPECT_EQ(sheet->GetFileProp().m_vecKeywords.size(), 3u);
}

TEST_F(PropSheetArchiveFileTest, TheSeamOpensSheetsOnceInstalled)
{
    WriteArchive();
    const auto file = SceneRow();
    EXPECT_FALSE(kez::shell::GetArchiveFileProperties().DisplayRow(archive, *file, L"", nullptr));
    InstallArchiveFileProperties();
    EXPECT_TRUE(kez::shell::GetArchiveFileProperties().DisplayRow(archive, *file, L"Mine", nullptr));
    EXPECT_FALSE(kez::shell::GetArchiveFileProperties().Display(archive, {}, L"", nullptr));
    EXPECT_EQ(boxes.Count(), 1u);
    RemoveArchiveFileProperties();
    EXPECT_FALSE(kez::shell::GetArchiveFileProperties().DisplayRow(archive, *file, L"", nullptr));

    // The sheet it opened goes with its window.
    QPointer<QWidget> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == QStringLiteral("Mine"))
            shown = widget;
    ASSERT_FALSE(shown.isNull());
    shown->close();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

} // namespace
} // namespace kez::archiveprops::test
