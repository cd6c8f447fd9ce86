#include "base/abstractdata/VXMLDeployTaskCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(VXMLDeployTaskCommandTest, StartsWithTheDefaults)
{
    const CVXMLDeployTaskCommand command;
    EXPECT_EQ(command.GetVersion(), 0u);
    EXPECT_TRUE(command.IsValid());
    EXPECT_EQ(command.SourceServer, (SDeployTaskServerInfo{L"", L"", 0, 0, 2}));
    EXPECT_TRUE(command.DestinationServers.empty());
    EXPECT_TRUE(command.DeployListFiles.empty());
    EXPECT_TRUE(command.DeployListSearch.empty());

    const SDeployTaskOptions& o = command.Options;
    EXPECT_EQ(o.DeployMode, SDeployTaskOptions::DeployModeFileBased);
    EXPECT_EQ(o.CopyBehaviour, SDeployTaskOptions::ProcessingSequenceParallel);
    EXPECT_EQ(o.CopyMode, SDeployTaskOptions::CopyModeRebuildOriginalStructure);
    EXPECT_TRUE(o.OverwriteExistingObjects && o.OverwriteExistingReferences && o.KeepOriginalOwner &&
                o.IncludeSubFolders);
    EXPECT_FALSE(o.UseIncludeList || o.UseExcludeList || o.DoDelete || o.OverwriteCreationDate ||
                 o.OverwriteModificationDate);
    EXPECT_TRUE(o.IncludeList.empty() && o.ExcludeList.empty());
    EXPECT_EQ(o.SynchSystemData, 0u);
    EXPECT_EQ(o.SynchTavikData, 0u);
    EXPECT_FALSE(command.DeployListDifferences.DeleteMissingFilesOnMasterFromSlave ||
                 command.DeployListDifferences.IgnoreDifferentSizeBecauseOfHistoryOnly);
}

TEST(VXMLDeployTaskCommandTest, CopiesEveryField)
{
    CVXMLDeployTaskCommand command;
    command.SetVersion(1);
    command.SetValid(false);
    command.SourceServer.ServerName = L"source";
    command.DestinationServers.emplace_back(SDeployTaskServerInfo{L"ns", L"target", 1, 2, 1},
                                            CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"), L"/a", true);
    command.Options.IncludeList = {3};
    command.DeployListFiles.push_back({5, CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89")});
    command.DeployListSearch.emplace_back();
    command.DeployListDifferences.DeleteMissingFilesOnMasterFromSlave = true;

    CVXMLDeployTaskCommand copy(command);
    EXPECT_EQ(copy, command);
    EXPECT_EQ(copy.GetVersion(), 1u);
    EXPECT_FALSE(copy.IsValid());
    copy.DestinationServers.front().ServerName = L"other";
    EXPECT_EQ(command.DestinationServers.front().ServerName, L"target") << "copies are deep";
}

TEST(VXMLDeployTaskCommandTest, KeepsTheCreateFlagOnlyWithAPath)
{
    const SDeployTaskServerInfo server{L"ns", L"srv", 3, 4, 1};
    const CUUID target("49DEE533-C6FB-4837-9841B0BF403E0C89");
    struct Case
    {
        const wchar_t* path;
        bool requested;
        bool kept;
    };
    for (const Case& c :
         {Case{L"", true, false}, Case{L"", false, false}, Case{L"/x", true, true}, Case{L"/x", false, false}}) {
        const SDeployTaskTargetServer entry(server, target, c.path, c.requested);
        EXPECT_EQ(entry.DeployTargetDoCreatePathIfNotExist, c.kept) << "path '" << c.path << "'";
        EXPECT_EQ(static_cast<const SDeployTaskServerInfo&>(entry), server);
        EXPECT_EQ(entry.DeployTargetUUID, target);
        EXPECT_EQ(entry.DeployTargetAlternatePath, c.path);
    }
}

TEST(VXMLDeployTaskCommandTest, FirstSearchEntryFallsBackToDefaults)
{
    CVXMLDeployTaskCommand command;
    const SDeployTaskSearchEntry& none = command.GetFirstSearchEntry();
    EXPECT_TRUE(none.FolderId.IsNull());
    EXPECT_TRUE(none.UseSubFolders);
    EXPECT_EQ(none, SDeployTaskSearchEntry());

    const CUUID folder("49DEE533-C6FB-4837-9841B0BF403E0C89");
    const SDeployTaskSearchEntry entry(L"$freetext$TreeViewOnly$sky", 12, -3600, 0, -60, -1, true, 1, 2, 3, folder,
                                       false, 10, 20, true, 0x0F, {L"red", L"blue"}, true, {folder}, true, 2, "add");
    command.DeployListSearch = {entry, SDeployTaskSearchEntry()};
    EXPECT_EQ(command.GetFirstSearchEntry(), entry);
    EXPECT_EQ(entry.Name, L"$freetext$TreeViewOnly$sky");
    EXPECT_EQ(entry.FileType, 12);
    EXPECT_EQ(entry.CreatedFrom, -3600);
    EXPECT_EQ(entry.ModifiedFrom, -60);
    EXPECT_EQ(entry.ModifiedTo, -1);
    EXPECT_TRUE(entry.GroupIDs);
    EXPECT_EQ(entry.CheckedOutBy, 3);
    EXPECT_EQ(entry.FolderId, folder);
    EXPECT_FALSE(entry.UseSubFolders);
    EXPECT_EQ(entry.FileSizeTo, 20u);
    EXPECT_EQ(entry.Rights, 0x0F);
    EXPECT_EQ(entry.KeywordEntrys, (std::vector<std::wstring>{L"red", L"blue"}));
    EXPECT_EQ(entry.UUIDEntrys, std::vector<CUUID>{folder});
    EXPECT_TRUE(entry.UIDAndOr);
    EXPECT_EQ(entry.LinkType, 2u);
    EXPECT_EQ(entry.Attribute, "add");
}

TEST(VXMLDeployTaskCommandTest, TypeListsKeepEachCodeOnceAscending)
{
    SDeployTaskOptions options;
    for (const int type : {9, -2, 5, 9, 3})
        options.IncludeList.insert(type);
    EXPECT_EQ(std::vector<int>(options.IncludeList.begin(), options.IncludeList.end()),
              (std::vector<int>{-2, 3, 5, 9}));
}

} // namespace
