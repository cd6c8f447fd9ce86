// The engine's row operations and loads over a cache whose source is a map of the test's own.

#include "ServerDataTestSupport.h"

#include "base/abstractdata/RowDbType.h"
#include "base/serverdata/VQZServerDataBase.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowDbData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::uint16_t kArchive = 300;

CUUID KeyOf(unsigned short id)
{
    return CUUID(static_cast<std::uint32_t>(id));
}

// Types from the map `source`; counts the reads.
class MapCache : public CVQZServerDataBase
{
public:
    explicit MapCache(std::uint16_t serverId) : CVQZServerDataBase(serverId) {}

    std::map<unsigned short, std::wstring> source;
    bool failAll = false;
    int allReads = 0;
    int oneReads = 0;

    static CRowDbType* Row(unsigned short id, const std::wstring& name) { return new CRowDbType(id, name); }

protected:
    CRow* LoadOneFromArchive(const SOpenArchiveTables&, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override
    {
        ++oneReads;
        const unsigned short id = key.GetColumn<unsigned short>(1);
        const auto found = source.find(id);
        if (found == source.end())
            return nullptr;
        rowUUID = KeyOf(id);
        return Row(id, found->second);
    }
    CRow* LoadOneFromDb(CKezDbI*, const CVRowBaseForPrimaryKey&, CUUID&) override { return nullptr; }
    bool LoadAllFromArchive(FullRowMap& rows) override
    {
        ++allReads;
        if (failAll)
            return false;
        for (const auto& [id, name] : source)
            rows.emplace(KeyOf(id), Row(id, name));
        return true;
    }
    bool LoadAllFromDb(CKezDbI*, FullRowMap&) override { return false; }
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override
    {
        const std::wstring* name = m_pool.GetPooledString(fullRow->GetColumn<std::wstring>(3));
        if (auto* data = dynamic_cast<CVRowDbTypeData*>(existing)) {
            data->SetName(name);
            return data;
        }
        return new CVRowDbTypeData(name);
    }
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override
    {
        const unsigned short id = fullRow->GetColumn<unsigned short>(1);
        return id ? new CVRowDbTypePrimaryKey(id) : nullptr;
    }
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey*) override { return L"Get one"; }
    std::wstring GetLoadAllText() override { return L"Get all"; }
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override
    {
        return new CVRowDbTypeData(m_pool.GetPooledString(L"#" + std::to_wstring(key->GetColumn<unsigned short>(1))));
    }

private:
    static inline CVQZStringPool m_pool;
};

class VQZServerDataBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archives.Open(kArchive, {});
        m_cache.source = {{1, L"Folder"}, {2, L"Text"}, {3, L"Image"}};
    }

    static std::wstring NameOf(const CVRowBaseForData* data)
    {
        const auto* typed = dynamic_cast<const CVRowDbNamedData*>(data);
        return typed ? typed->GetName() : std::wstring(L"<none>");
    }

    kez::test::serverdata::FakeOpenArchives m_archives;
    MapCache m_cache{kArchive};
};

TEST_F(VQZServerDataBaseTest, LoadedCacheAnswersFromMemoryOnly)
{
    CVQZServerDataBase::KeyMap keys;
    CVQZServerDataBase::UUIDMap uuids;
    m_cache.GetMaps(&keys, &uuids);
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(uuids.size(), 3u);
    EXPECT_EQ(NameOf(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(2))), L"Text");
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(9)), nullptr);
    EXPECT_EQ(m_cache.oneReads, 0);
    m_cache.GetMaps(nullptr, nullptr);
    EXPECT_EQ(m_cache.allReads, 1);

    // The stored key carries the row UUID as well; a bare key still finds it.
    CVRowBaseForPrimaryKey* stored = nullptr;
    ASSERT_TRUE(m_cache.FindByRowUUID(KeyOf(3), nullptr, &stored));
    EXPECT_EQ(stored->GetColumn<CUUID>(CRowUserTablesGenericPrimaryKey::kColumnIdRowUUID), KeyOf(3));
}

TEST_F(VQZServerDataBaseTest, RowsTheSourceLostStayUntilCleared)
{
    m_cache.GetMaps(nullptr, nullptr);
    m_cache.source.erase(1);
    m_cache.source[2] = L"Plain text";
    m_cache.Clear();
    EXPECT_FALSE(m_cache.IsLoaded());
    m_cache.GetMaps(nullptr, nullptr);
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(1)), nullptr);
    EXPECT_EQ(NameOf(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(2))), L"Plain text");
}

TEST_F(VQZServerDataBaseTest, RowOperationsKeepTheThreeMapsTogether)
{
    m_cache.GetMaps(nullptr, nullptr);
    bool present = false;
    std::unique_ptr<CRowDbType> added(MapCache::Row(7, L"Video"));
    EXPECT_TRUE(m_cache.AddRow(KeyOf(7), *added, present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(m_cache.AddRow(KeyOf(7), *added, present));
    EXPECT_TRUE(present);
    std::unique_ptr<CRowDbType> noKey(MapCache::Row(0, L"None"));
    EXPECT_FALSE(m_cache.AddRow(KeyOf(0), *noKey, present));
    EXPECT_FALSE(present);

    CVRowDbTypePrimaryKey key(7);
    CRow before;
    CRow after;
    std::unique_ptr<CRowDbType> renamed(MapCache::Row(7, L"Movie"));
    EXPECT_TRUE(m_cache.UpdateRow(KeyOf(7), key, *renamed, &after, &before));
    EXPECT_EQ(before.GetColumn<std::wstring>(1), L"Video");
    EXPECT_EQ(after.GetColumn<std::wstring>(1), L"Movie");
    EXPECT_TRUE(KezAD::IsNotEqual(before.FindValue(1), after.FindValue(1)));
    EXPECT_EQ(NameOf(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(7))), L"Movie");
    EXPECT_FALSE(m_cache.UpdateRow(KeyOf(8), key, *renamed));

    CVRowBaseForData* removed = nullptr;
    EXPECT_TRUE(m_cache.RemoveRow(KeyOf(7), &removed));
    std::unique_ptr<CVRowBaseForData> owned(removed);
    EXPECT_EQ(NameOf(owned.get()), L"Movie") << "the caller gets a copy";
    EXPECT_FALSE(m_cache.FindByRowUUID(KeyOf(7)));
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(7)), nullptr);

    CVQZServerDataBase::UUIDMap copies;
    EXPECT_FALSE(m_cache.RemoveRows({KeyOf(1), KeyOf(42), KeyOf(2)}, &copies)) << "one of them was not cached";
    EXPECT_EQ(copies.size(), 2u);
    for (auto& entry : copies)
        delete entry.second;
    CVQZServerDataBase::KeyMap keys;
    m_cache.GetMaps(&keys, nullptr);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(NameOf(keys.begin()->second), L"Image");
}

TEST_F(VQZServerDataBaseTest, CacheThatIsNotLoadedFetchesSingleRowsAndKeepsThem)
{
    const CVRowBaseForData* first = m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(3));
    EXPECT_EQ(NameOf(first), L"Image");
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(3)), first);
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(9)), nullptr);
    EXPECT_EQ(m_cache.oneReads, 2);
    EXPECT_FALSE(m_cache.IsLoaded());

    // The full load that follows refreshes the fetched row in place.
    m_cache.source[3] = L"Picture";
    m_cache.GetMaps(nullptr, nullptr);
    EXPECT_EQ(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(3)), first);
    EXPECT_EQ(NameOf(first), L"Picture");
}

TEST_F(VQZServerDataBaseTest, CacheWithoutSourceMakesOnePlaceholderPerKey)
{
    MapCache none(0);
    CVQZServerDataBase::KeyMap keys;
    none.GetMaps(&keys, nullptr);
    const CVRowBaseForData* placeholder = none.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(5));
    EXPECT_EQ(NameOf(placeholder), L"#5");
    EXPECT_EQ(none.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(5)), placeholder);
    none.GetMaps(&keys, nullptr);
    EXPECT_TRUE(keys.empty()) << "a cache without source leaves the outputs as they were";
    EXPECT_EQ(none.allReads + none.oneReads, 0);
}

TEST_F(VQZServerDataBaseTest, FailedLoadKeepsWhatWasCachedAndIsNotLoaded)
{
    kez::test::serverdata::RecordingServerDataLog log;
    ASSERT_NE(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(1)), nullptr);
    m_cache.failAll = true;
    m_cache.GetMaps(nullptr, nullptr);
    EXPECT_EQ(m_cache.GetLoadState(), CVQZServerDataBase::eLoadFailed);
    EXPECT_NE(m_cache.GetpDataByPrimaryKey(CVRowDbTypePrimaryKey(1)), nullptr);
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_NE(log.Rows()[0].second.find(L"Get all failed"), std::wstring::npos);
}

} // namespace
