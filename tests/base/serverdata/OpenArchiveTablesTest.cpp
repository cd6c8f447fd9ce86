#include "base/serverdata/OpenArchiveTables.h"

#include "base/platform/kezarchive/VDBArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenArchiveTablesTest, TablesAreTakenFromTheArchiveLibrary)
{
    kez::kza::ArchiveModel model;
    model.users = {{2, "alice", 0}, {0, "nobody", 0}, {70000, "too wide", 0}};
    model.keywords = {{3, "blue", 0}, {4, "sky", 0}};
    model.fileTypes = {{1, "Folder"}, {20, "Image"}};
    CVDBArchive archive;
    ASSERT_TRUE(archive.LoadModel(model));

    const SOpenArchiveTables tables = SOpenArchiveTables::FromArchive(archive);
    EXPECT_EQ(tables.m_mapUsers, (SOpenArchiveTables::Table{{2, "alice"}}))
        << "id 0 and ids above 16 bits are left out";
    EXPECT_EQ(tables.m_mapKeywords, (SOpenArchiveTables::Table{{3, "blue"}, {4, "sky"}}));
    EXPECT_EQ(tables.m_mapTypes, (SOpenArchiveTables::Table{{1, "Folder"}, {20, "Image"}}));
}

} // namespace
