#include "base/abstractdata/RowServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CRowServer MakeServer()
{
    return CRowServer(L"alpha", 2, DBVERSION(5, 1, 0, 7, false), 12, L"ann", L"@@00", true, 3);
}

TEST(RowServerTest, FullConstructorFillsEveryLoginColumn)
{
    const CRowServer row = MakeServer();
    EXPECT_EQ(row.GetColumn<unsigned char>(CRowServer::eColServerId), 3);
    EXPECT_EQ(row.GetServer(), L"alpha");
    EXPECT_EQ(row.GetColumn<unsigned char>(CRowServer::eColType), 2);
    EXPECT_EQ(row.GetVersion(), DBVERSION(5, 1, 0, 7, false));
    EXPECT_EQ(row.GetColumn<unsigned short>(CRowServer::eColUserId), 12);
    EXPECT_EQ(row.GetColumn<std::wstring>(CRowServer::eColUserName), L"ann");
    EXPECT_EQ(row.GetColumn<std::wstring>(CRowServer::eColPassword), L"@@00");
    EXPECT_TRUE(row.GetColumn<bool>(CRowServer::eColAsSysAdmin));
    EXPECT_FALSE(row.HasColumn(CRowServer::eColSize));
}

TEST(RowServerTest, ShortConstructorAddsSizeOnlyWhenGiven)
{
    const unsigned long size = 3ul * 1048576ul;
    const CRowServer withSize(4, L"beta", 1, DBVERSION(), &size);
    EXPECT_EQ(withSize.GetColumn<unsigned long>(CRowServer::eColSize), size);
    EXPECT_FALSE(withSize.HasColumn(CRowServer::eColVersion));
    EXPECT_FALSE(withSize.HasColumn(CRowServer::eColUserName));

    const CRowServer withoutSize(4, L"beta", 1, DBVERSION(1, 0, 0, 0, false));
    EXPECT_FALSE(withoutSize.HasColumn(CRowServer::eColSize));
    EXPECT_TRUE(withoutSize.HasColumn(CRowServer::eColVersion));
}

TEST(RowServerTest, EmptyVersionIsNotStored)
{
    CRowServer row(L"alpha", 1, DBVERSION(), 0, L"u", L"", false, 0);
    EXPECT_FALSE(row.HasColumn(CRowServer::eColVersion));
    EXPECT_TRUE(row.GetVersion().IsEmpty());
    EXPECT_TRUE(row.SetVersion(DBVERSION()));
    EXPECT_FALSE(row.HasColumn(CRowServer::eColVersion));
    EXPECT_TRUE(row.SetVersion(DBVERSION(2, 0, 0, 0, false)));
    EXPECT_EQ(row.GetVersion(), DBVERSION(2, 0, 0, 0, false));
}

TEST(RowServerTest, SettersKeepPresentValues)
{
    CRowServer row = MakeServer();
    EXPECT_TRUE(row.SetServerId(9));
    EXPECT_TRUE(row.SetServer(L"other"));
    EXPECT_TRUE(row.SetType(7));
    EXPECT_TRUE(row.SetVersion(DBVERSION(9, 9, 9, 9, false)));
    EXPECT_TRUE(row.SetUserId(99));
    EXPECT_TRUE(row.SetUserName(L"bob"));
    EXPECT_TRUE(row.SetPassword(L"x"));
    EXPECT_TRUE(row.SetAsSysAdmin(false));
    EXPECT_TRUE(row == MakeServer() && MakeServer() == row);
}

TEST(RowServerTest, CreateNewGivesTheDefaults)
{
    const CRowServer source = MakeServer();
    const CRowServerCheckable checkable(source);
    const CRowServerCheckableIS imageable(source, false, 5);
    struct SCase
    {
        const CRow* prototype;
        bool checked;
    };
    for (const SCase& c : std::vector<SCase>{{&source, false}, {&checkable, true}, {&imageable, true}}) {
        std::unique_ptr<CRow> row(c.prototype->CreateNew());
        auto* server = dynamic_cast<CRowServer*>(row.get());
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(typeid(*row), typeid(*c.prototype));
        EXPECT_EQ(server->GetServer(), L"Unknown server");
        EXPECT_EQ(server->GetColumn<std::wstring>(CRowServer::eColUserName), L"Unknown user");
        EXPECT_EQ(server->GetColumn<unsigned char>(CRowServer::eColType), 1);
        EXPECT_EQ(server->GetColumn<unsigned char>(CRowServer::eColServerId), 0);
        EXPECT_FALSE(server->HasColumn(CRowServer::eColVersion));
        EXPECT_FALSE(server->HasColumn(CRowServer::eColSize));
        EXPECT_TRUE(server->HasColumn(CRowServer::eColPassword));
        EXPECT_EQ(server->IsChecked(), c.checked);
        EXPECT_EQ(server->GetImageSmall(), 0);
    }
}

TEST(RowServerTest, KeyIsIdAndNameOnly)
{
    const CRowServer a = MakeServer();
    const CRowServer b(L"alpha", 1, DBVERSION(), 77, L"zed", L"", false, 3);
    const CRowServer c(L"alpha", 1, DBVERSION(), 77, L"zed", L"", false, 4);
    const CUniqueKeyOfRow& key = a.GetUniqueKey();
    EXPECT_EQ(key.GetKeyIds(), (std::set<unsigned int>{1, 2}));
    EXPECT_EQ(&CRowServerCheckableIS(a, true, 1).GetUniqueKey(), &key);
    EXPECT_TRUE(a.IsEqualInKey(b, key));
    EXPECT_FALSE(a.IsEqualInKey(c, key));
}

TEST(RowServerTest, CloneKeepsListState)
{
    CRowServer server = MakeServer();
    server.SetColor(CVListCtrlColor(), 2, 1);
    std::unique_ptr<CRow> serverClone(server.Clone());
    auto* clonedServer = dynamic_cast<CRowServer*>(serverClone.get());
    ASSERT_NE(clonedServer, nullptr);
    EXPECT_TRUE(clonedServer->HasColor(2, 1));
    EXPECT_TRUE(*clonedServer == server);

    CRowServerCheckableIS source(server, true, 6);
    std::unique_ptr<CRow> clone(source.Clone());
    auto* cloned = dynamic_cast<CRowServerCheckableIS*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->IsChecked());
    EXPECT_EQ(cloned->GetImageSmall(), 6);
    EXPECT_TRUE(cloned->HasColor(2, 1));
    EXPECT_EQ(cloned->GetServer(), L"alpha");

    CRowServerCheckable checkable(server, true);
    std::unique_ptr<CRow> checkableClone(checkable.Clone());
    EXPECT_TRUE(dynamic_cast<CRowServerCheckable&>(*checkableClone).IsChecked());
}

} // namespace
