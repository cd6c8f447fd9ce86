#include "OptionsTestSupport.h"
#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "base/options/OptionsArchivesImport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Export = COptionsArchivesExport;
using General = COptionsArchivesGeneral;

class ArchiveOptionSetsTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring ExportKey() { return KeyPath(L"\\options\\archives\\export"); }
    static std::wstring TemplatesKey() { return ExportKey() + L"\\new-archive-templates"; }
    static std::wstring FoldersKey() { return KeyPath(L"\\options\\archives\\general\\watched folders"); }

    // The list as stored: the value of each entry from "0001" on, up to the first gap.
    static std::vector<std::wstring> StoredList(const std::wstring& listKey, const wchar_t* valueName)
    {
        std::vector<std::wstring> texts;
        for (int position = 1;; ++position) {
            wchar_t name[8];
            std::swprintf(name, 8, L"%04d", position);
            const auto text = ReadStored(listKey + L"\\" + name, valueName);
            if (!text)
                return texts;
            texts.push_back(*text);
        }
    }
};

TEST_F(ArchiveOptionSetsTest, ConstructorFlagChoosesTheDefaultTemplate)
{
    const Export without(false, HKEY_CURRENT_USER);
    EXPECT_TRUE(without.m_setTemplates.empty());
    EXPECT_EQ(without.GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"");
    const Export with(true, HKEY_CURRENT_USER);
    EXPECT_EQ(with.m_setTemplates, Export::TemplateList{KezOptions::GetArchiveDefaultTemplate()});
    EXPECT_EQ(with.GetOptionString(Export::idDefaultTemplateNameForNewArchive),
              KezOptions::GetArchiveDefaultTemplate());
}

TEST_F(ArchiveOptionSetsTest, InstalledTemplateSourceIsUsed)
{
    KezOptions::SetArchiveDefaultTemplateSource([] { return std::wstring(L"<NICK>-<hh><mm><ss><TT>"); });
    Export set(false, HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    KezOptions::SetArchiveDefaultTemplateSource(nullptr);
    EXPECT_EQ(set.GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"<NICK>-<hh><mm><ss><TT>");
    EXPECT_EQ(KezOptions::GetArchiveDefaultTemplate(), KezOptions::g_szArchiveDefaultTemplate24h);
}

TEST_F(ArchiveOptionSetsTest, TemplatesLoadInOrdinalOrderWithoutEmptyOnes)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<const wchar_t*, std::wstring>> stored;
        std::vector<std::wstring> expected;
    };
    const std::wstring defaultTemplate = KezOptions::GetArchiveDefaultTemplate();
    const std::vector<Case> cases = {
        {"no templates key", {}, {defaultTemplate}},
        {"only empty texts", {{L"0001", L""}, {L"0002", L""}}, {defaultTemplate}},
        {"ordinal, case-sensitive", {{L"0001", L"b"}, {L"0002", L"A"}}, {L"A", L"b"}},
        {"duplicates and an empty one", {{L"0001", L"x"}, {L"0002", L""}, {L"0003", L"x"}}, {L"x"}},
        // UTF-16 code-unit order puts characters beyond U+FFFF before U+E000 to U+FFFF.
        {"code-unit order", {{L"0001", L"\uFF21"}, {L"0002", L"\U0001F600"}}, {L"\U0001F600", L"\uFF21"}},
    };
    for (const Case& c : cases) {
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        for (const auto& [name, text] : c.stored)
            Store(TemplatesKey() + L"\\" + name, L"Template", text);
        Export set(false, HKEY_CURRENT_USER);
        ASSERT_TRUE(set.LockAndLoad()) << c.label;
        EXPECT_EQ(std::vector<std::wstring>(set.m_setTemplates.begin(), set.m_setTemplates.end()), c.expected)
            << c.label;
        EXPECT_EQ(set.GetKeyPath(), ExportKey()) << c.label;
    }
}

TEST_F(ArchiveOptionSetsTest, StoredDefaultNameKeepsAnEmptyListEmpty)
{
    Store(ExportKey(), L"DefaultTemplateNameForNewArchive", L"<QZ>");
    Export set(false, HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_TRUE(set.m_setTemplates.empty());
    EXPECT_EQ(set.GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"<QZ>");
}

TEST_F(ArchiveOptionSetsTest, TemplatesAreRewrittenInListOrder)
{
    Store(TemplatesKey() + L"\\0001", L"Template", L"b");
    Store(TemplatesKey() + L"\\0002", L"Template", L"A");
    Store(TemplatesKey() + L"\\0007", L"Template", L"c");
    Export set(false, HKEY_CURRENT_USER);
    ASSERT_TRUE(set.LockAndLoad());

    Export unchanged(set);
    EXPECT_TRUE(set.LockAndWrite(&unchanged));
    EXPECT_TRUE(KeyExists(TemplatesKey() + L"\\0007")) << "an unchanged list is not rewritten";

    set.m_setTemplates.erase(L"c");
    EXPECT_TRUE(set.LockAndWrite(&unchanged));
    EXPECT_EQ(StoredList(TemplatesKey(), L"Template"), (std::vector<std::wstring>{L"A", L"b"}));
    EXPECT_FALSE(KeyExists(TemplatesKey() + L"\\0007"));
    EXPECT_EQ(unchanged.m_setTemplates, set.m_setTemplates);
    EXPECT_EQ(set.GetKeyPath(), ExportKey());
}

TEST_F(ArchiveOptionSetsTest, DefaultTemplateListIsAlwaysRewritten)
{
    Export set(false, HKEY_CURRENT_USER);
    ASSERT_TRUE(set.LockAndLoad());
    Export written(set);
    EXPECT_TRUE(set.LockAndWrite(&written));
    EXPECT_EQ(StoredList(TemplatesKey(), L"Template"),
              std::vector<std::wstring>{KezOptions::GetArchiveDefaultTemplate()});
    // Only the list was written: the options equal the copy's.
    EXPECT_EQ(CountValues(ExportKey()), 0u);
}

TEST_F(ArchiveOptionSetsTest, WriteWithAnotherKindOfCopyLeavesTheListAlone)
{
    Export set(true, HKEY_CURRENT_USER);
    COptionsArchivesImport other(HKEY_CURRENT_USER);
    EXPECT_FALSE(set.LockAndWrite(&other));
    EXPECT_FALSE(KeyExists(TemplatesKey()));
    General general(HKEY_CURRENT_USER);
    general.m_setWatchedFolders.insert(L"/srv/archives");
    EXPECT_FALSE(general.LockAndWrite(&other));
    EXPECT_FALSE(KeyExists(FoldersKey()));
}

TEST_F(ArchiveOptionSetsTest, WatchedFoldersLoadCollatedAndAreRenumbered)
{
    Store(FoldersKey() + L"\\0003", L"Path", L"/srv/b");
    Store(FoldersKey() + L"\\0010", L"Path", L"/SRV/A");
    Store(FoldersKey() + L"\\0001", L"Path", L"/srv/a");
    Store(FoldersKey() + L"\\0002", L"Path", L"");
    General set(HKEY_CURRENT_USER);
    ASSERT_TRUE(set.LockAndLoad());
    // Entry names are read in ordinal order, so "0001" wins over the collation-equal "0010".
    EXPECT_EQ(std::vector<std::wstring>(set.m_setWatchedFolders.begin(), set.m_setWatchedFolders.end()),
              (std::vector<std::wstring>{L"/srv/a", L"/srv/b"}));

    General empty(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndWrite(&empty));
    EXPECT_EQ(StoredList(FoldersKey(), L"Path"), (std::vector<std::wstring>{L"/srv/a", L"/srv/b"}));
    EXPECT_FALSE(KeyExists(FoldersKey() + L"\\0003"));
    EXPECT_FALSE(KeyExists(FoldersKey() + L"\\0010"));
    EXPECT_EQ(empty.m_setWatchedFolders, set.m_setWatchedFolders);
}

TEST_F(ArchiveOptionSetsTest, WatchedFoldersAreWrittenOnlyWhenTheirTextsChange)
{
    Store(FoldersKey() + L"\\0005", L"Path", L"/srv/a");
    General set(HKEY_CURRENT_USER);
    ASSERT_TRUE(set.LockAndLoad());
    General copy(set);
    EXPECT_EQ(copy.m_setWatchedFolders, set.m_setWatchedFolders);
    EXPECT_TRUE(set.LockAndWrite(&copy));
    EXPECT_TRUE(KeyExists(FoldersKey() + L"\\0005"));

    // A change of letter case alone is a change of the stored text.
    set.m_setWatchedFolders.clear();
    set.m_setWatchedFolders.insert(L"/SRV/A");
    EXPECT_TRUE(set.LockAndWrite(&copy));
    EXPECT_EQ(StoredList(FoldersKey(), L"Path"), std::vector<std::wstring>{L"/SRV/A"});
    EXPECT_FALSE(KeyExists(FoldersKey() + L"\\0005"));
}

TEST(ArchiveModeTextsTest, EveryModeHasItsTextOthersAreUnknown)
{
    const std::vector<std::pair<int, std::wstring>> importModes = {{1, L"Copy to target folder only"},
                                                                   {2, L"Rebuild original structure"},
                                                                   {3, L"Rebuild structure under target folder"},
                                                                   {0, L"Unknown"},
                                                                   {4, L"Unknown"}};
    for (const auto& [mode, text] : importModes)
        EXPECT_EQ(COptionsArchivesImport::GetImportModeText(mode), text) << mode;
    const std::vector<std::pair<int, std::wstring>> overwriteModes = {
        {1, L"Overwrite"}, {2, L"Duplicate"}, {3, L"Skip"}, {4, L"Interactive"}, {5, L"Unknown"}, {-1, L"Unknown"}};
    for (const auto& [mode, text] : overwriteModes)
        EXPECT_EQ(COptionsArchivesImport::GetOverwriteModeText(mode), text) << mode;
}

} // namespace
