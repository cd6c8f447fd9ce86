#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/RowKezDbFunction.h"
#include "base/abstractdata/RowKezDbSession.h"
#include "base/abstractdata/RowKezDbType.h"
#include "base/abstractdata/VHosts.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/utilities/TextConversion.h"
#include "support/Wait.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(FunctionRowTest, ColumnsTitlesAndNeutralRow)
{
    const CRowKezDbFunction row(7, L"GetFile", 10, 8, 2, 100, 90, 10, 10.0, 25.0);
    const std::vector<std::pair<unsigned int, std::wstring>> expected = {
        {1, L"7"}, {3, L"10"}, {4, L"8"}, {5, L"2"}, {6, L"100"}, {7, L"90"}, {8, L"10"},
    };
    for (const auto& [id, text] : expected) {
        std::wstring out;
        EXPECT_EQ(KezAD::GetText(row.FindValue(id), out), text) << "column " << id;
    }
    EXPECT_EQ(row.GetName(), L"GetFile");
    EXPECT_EQ(row.GetColumn<unsigned int>(CRowKezDbFunction::eColCurrentExceptions), 2u);
    EXPECT_DOUBLE_EQ(row.GetColumn<double>(CRowKezDbFunction::eColTotalExceptionsPercent), 10.0);
    EXPECT_DOUBLE_EQ(row.GetColumn<double>(CRowKezDbFunction::eColRelativeExceptionsPercent), 25.0);
    EXPECT_DOUBLE_EQ(row.GetTotalExceptionPercentage(), 10.0);
    EXPECT_TRUE(row.GetColors().empty());

    std::unique_ptr<CRow> fresh(row.CreateNew());
    auto* neutral = dynamic_cast<CRowKezDbFunction*>(fresh.get());
    ASSERT_NE(neutral, nullptr);
    ASSERT_EQ(neutral->GetColumnCount(), 10u);
    for (unsigned int id = 1; id <= 10; ++id) {
        SCOPED_TRACE(testing::Message() << "column " << id);
        ASSERT_TRUE(neutral->HasColumn(id));
        EXPECT_FALSE(neutral->FindValue(id)->IsNull());
    }
    EXPECT_EQ(neutral->GetFunctionId(), 0u);
    EXPECT_EQ(neutral->GetName(), L"");
    EXPECT_EQ(neutral->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalCalls), 0u);
    EXPECT_EQ(neutral->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalExceptions), 0u);
    EXPECT_EQ(neutral->GetColumn<double>(CRowKezDbFunction::eColTotalExceptionsPercent), 0.0);
    EXPECT_EQ(neutral->GetColumn<double>(CRowKezDbFunction::eColRelativeExceptionsPercent), 0.0);

    const std::vector<const wchar_t*> titles = {L"ID",  L"Name", L"C-C",  L"C-Ret",   L"C-Ex",
                                                L"T-C", L"T-R",  L"T-Ex", L"T-Ex(%)", L"Rel-Ex(%)"};
    for (unsigned int id = 1; id <= 10; ++id)
        EXPECT_STREQ(CRowKezDbFunction::GetColumnTitle(id), titles[id - 1]);
    EXPECT_STREQ(CRowKezDbFunction::GetColumnTitle(0), L"");
    EXPECT_STREQ(CRowKezDbFunction::GetColumnTitle(11), L"");
}

TEST(FunctionRowTest, ColourIsForwardedAndCloned)
{
    CRowKezDbFunction row(7, L"GetFile", 10, 8, 2, 100, 90, 10, 10.0, 25.0);
    CRowForVListCtrl& list = row;
    const CVListCtrlColor red(0x0000FF, true);
    list.SetColor(red, CRowKezDbFunction::eColTotalExceptions, 1);
    EXPECT_TRUE(list.HasColor(CRowKezDbFunction::eColTotalExceptions, 1));
    EXPECT_FALSE(list.HasColor(CRowKezDbFunction::eColName, 1));

    std::unique_ptr<CRow> clone(row.Clone());
    auto* copy = dynamic_cast<CRowKezDbFunction*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HasColor(CRowKezDbFunction::eColTotalExceptions, 1));
    EXPECT_TRUE(copy->IsEqual(row) && row.IsEqual(*copy));
    EXPECT_TRUE(list.RemoveColor(CRowKezDbFunction::eColTotalExceptions, 1));
    EXPECT_FALSE(list.HasColor(CRowKezDbFunction::eColTotalExceptions, 1));
    EXPECT_TRUE(copy->HasColor(CRowKezDbFunction::eColTotalExceptions, 1)) << "the clone has its own colours";
}

// One session as the online-users dialog passes it; pointers that are null leave their
// column a null value.
struct SSessionValues
{
    CTimeVQZA time5{1000};
    std::wstring user = L"Administrator";
    CTimeVQZA elapsed5{60};
    CTimeVQZA elapsed11{0};
    long counter9 = 3;
    long counter10 = 4;
    CTimeVQZA time11{0};
    std::wstring priority = L"Normal";
    std::wstring access = L"ReadWrite";
    std::wstring notifications = L"ServerMsg+UserMsg";
};

CRowKezDbSession MakeSession(const SSessionValues& v, const long* number)
{
    return CRowKezDbSession(12, 1, L"host", L"console", &v.time5, &v.user, &v.elapsed5, &v.elapsed11, &v.counter9,
                            &v.counter10, &v.time11, &v.priority, &v.access, &v.notifications, number);
}

TEST(SessionRowTest, OptionalNumberOfColumn17)
{
    const SSessionValues values;
    struct SCase
    {
        const char* name;
        std::optional<long> number;
        bool hasColumn;
        bool isNull;
    };
    const std::vector<SCase> cases = {
        {"NotPassed", std::nullopt, false, false},
        {"NoNumber", CRowKezDbSession::kNoNumber, true, true},
        {"Zero", 0, true, false},
        {"Positive", 42, true, false},
        {"OtherNegative", -99, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRowKezDbSession row = MakeSession(values, c.number ? &*c.number : nullptr);
        EXPECT_EQ(row.HasColumn(CRowKezDbSession::eColNumber), c.hasColumn);
        if (c.hasColumn) {
            EXPECT_EQ(row.FindValue(CRowKezDbSession::eColNumber)->IsNull(), c.isNull);
            if (!c.isNull) {
                EXPECT_EQ(row.GetColumn<long>(CRowKezDbSession::eColNumber), *c.number);
            }
        }
        EXPECT_EQ(row.GetColumnCount(), c.hasColumn ? 15u : 14u);
    }
}

TEST(SessionRowTest, ColumnsNullPointersAndNeutralRow)
{
    const SSessionValues v;
    const CRowKezDbSession row = MakeSession(v, nullptr);
    EXPECT_EQ(row.GetSessionId(), 12);
    EXPECT_EQ(row.GetUserId(), 1);
    EXPECT_EQ(row.GetColumn<std::wstring>(3), L"host");
    EXPECT_EQ(row.GetColumn<std::wstring>(4), L"console");
    EXPECT_EQ(row.GetColumn<CTimeVQZA>(5).GetTime(), 1000);
    EXPECT_EQ(row.GetUserName(), L"Administrator");
    EXPECT_EQ(row.GetColumn<CTimeVQZA>(7).GetTime(), 60);
    EXPECT_EQ(row.GetColumn<long>(9), 3);
    EXPECT_EQ(row.GetColumn<long>(10), 4);
    EXPECT_EQ(row.GetColumn<std::wstring>(12), L"Normal");
    EXPECT_EQ(row.GetColumn<std::wstring>(13), L"ReadWrite");
    EXPECT_EQ(row.GetColumn<std::wstring>(14), L"ServerMsg+UserMsg");

    const CRowKezDbSession sparse(5, 2, L"", L"", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    EXPECT_EQ(sparse.GetColumnCount(), 14u);
    for (unsigned int id = 5; id <= 14; ++id) {
        SCOPED_TRACE(testing::Message() << "column " << id);
        ASSERT_TRUE(sparse.HasColumn(id));
        EXPECT_TRUE(sparse.FindValue(id)->IsNull());
    }

    std::unique_ptr<CRow> fresh(row.CreateNew());
    auto* neutral = dynamic_cast<CRowKezDbSession*>(fresh.get());
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->GetColumnCount(), 14u);
    EXPECT_FALSE(neutral->HasColumn(CRowKezDbSession::eColNumber));
    EXPECT_EQ(neutral->GetSessionId(), 0);
    EXPECT_EQ(neutral->GetColumn<CTimeVQZA>(5).GetTime(), 0);
    EXPECT_EQ(neutral->GetColumn<CTimeVQZA>(11).GetTime(), 0);
    EXPECT_EQ(neutral->GetUserName(), L"");
    EXPECT_FALSE(neutral->FindValue(14)->IsNull());

    std::unique_ptr<CRow> clone(row.Clone());
    ASSERT_NE(dynamic_cast<CRowKezDbSession*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(row) && row.IsEqual(*clone));
}

TEST(SessionRowTest, HostNamesAreReferences)
{
    const SSessionValues v;
    CRowKezDbSession row = MakeSession(v, nullptr);
    EXPECT_EQ(row.GetHostName(), L"");
    ADMT<std::wstring> name(AD<std::wstring>(std::wstring(L"Determining...")));
    ADMT<std::wstring> withDomain(AD<std::wstring>(std::wstring(L"Determining...")));
    row.SetHostName(&name);
    row.SetHostNameWithDomain(&withDomain);
    std::unique_ptr<CRow> clone(row.Clone());
    name.Assign(AD<std::wstring>(std::wstring(L"STUDIO")));
    withDomain.Assign(AD<std::wstring>(std::wstring(L"STUDIO.EXAMPLE.ORG")));
    EXPECT_EQ(row.GetHostName(), L"STUDIO");
    EXPECT_EQ(row.GetHostNameWithDomain(), L"STUDIO.EXAMPLE.ORG");
    EXPECT_EQ(dynamic_cast<CRowKezDbSession&>(*clone).GetHostName(), L"STUDIO") << "the clone refers to the same text";

    ADMT<std::wstring> other(AD<std::wstring>(std::wstring(L"OTHER")));
    row.SetHostName(&other);
    EXPECT_EQ(row.GetHostName(), L"OTHER");
    EXPECT_EQ(row.GetColumnCount(), 16u);
    row.SetHostName(nullptr);
    EXPECT_EQ(row.GetHostName(), L"");
    EXPECT_TRUE(row.HasColumn(CRowKezDbSession::eColHostName));
}

class SessionServerTest : public kez::test::UserTableServerFixture
{
};

// Rows from the server's online sessions, their host names from the host registry, which
// asks the resolver seam only.
TEST_F(SessionServerTest, RowsFromTheOnlineSessions)
{
    // Not a loopback address: those are this host by name, whatever the resolver says.
    const std::string address = "192.0.2.77";
    auto table = std::make_shared<kez::win::NameResolutionTable>(
        std::vector<kez::win::NameResolutionTable::SHost>{{"qzstudio.example.org", {address}, {}}});
    const auto previous = kez::win::NameResolution::Install(table);

    CVDBAdmin admin(&m_admin);
    std::vector<CVDBAdmin::ONLINEUSER> users;
    ASSERT_TRUE(admin.GetOnlineUser(&users));
    ASSERT_FALSE(users.empty());
    std::vector<CRowKezDbSession> rows;
    for (const CVDBAdmin::ONLINEUSER& user : users) {
        const CTimeVQZA login(user.loginTime);
        const CTimeVQZA activity(user.lastActivity);
        const std::wstring name = L"Administrator";
        const long open = static_cast<long>(user.openFiles);
        const long locked = static_cast<long>(user.lockedFiles);
        const std::wstring empty;
        rows.emplace_back(static_cast<long>(user.sessionId), static_cast<unsigned short>(user.userId),
                          kez::utils::FromUtf8(user.hostAddress), kez::utils::FromUtf8(user.application), &login, &name,
                          nullptr, nullptr, &open, &locked, &activity, &empty, &empty, &empty);
        ASSERT_TRUE(rows.back().SetHostNamesOfAddress(kez::utils::FromUtf8(address)));
    }
    const auto mine = std::find_if(rows.begin(), rows.end(), [&](const CRowKezDbSession& row) {
        return row.GetUserId() != 0 && row.GetColumn<CTimeVQZA>(5).GetTime() != 0;
    });
    ASSERT_NE(mine, rows.end()) << "the administrator's session";
    EXPECT_GT(mine->GetSessionId(), 0);

    EXPECT_TRUE(kez::test::WaitUntil([&] { return mine->GetHostName() != CVHosts::kDetermining; }));
    EXPECT_EQ(mine->GetHostName(), L"QZSTUDIO");
    EXPECT_EQ(mine->GetHostNameWithDomain(), L"QZSTUDIO.EXAMPLE.ORG");
    EXPECT_EQ(rows.front().GetHostName(), L"QZSTUDIO") << "every row refers to the registry's one entry";
    kez::win::NameResolution::Install(previous);
}

struct STypeKeyCase
{
    const char* name;
    CRowKezDbType other;
    bool sameKey;
};

TEST(TypeRowTest, KeyIsTheTypeIdAlone)
{
    const CRowKezDbType row(5, L"Image", 3, 4096);
    EXPECT_EQ(row.GetTypeId(), 5u);
    EXPECT_EQ(row.GetName(), L"Image");
    EXPECT_EQ(row.GetCount(), 3u);
    EXPECT_EQ(row.GetSize(), 4096u);
    const std::vector<STypeKeyCase> cases = {
        {"SameEverything", CRowKezDbType(5, L"Image", 3, 4096), true},
        {"OtherNameAndCounts", CRowKezDbType(5, L"Bild", 0, 0), true},
        {"OtherId", CRowKezDbType(6, L"Image", 3, 4096), false},
        {"LargeSize", CRowKezDbType(5, L"Image", 3, 0xFFFFFFFFFFull), true},
    };
    const CUniqueKeyOfRow& key = row.GetUniqueKey();
    EXPECT_EQ(key.GetKeyIds(), std::set<unsigned int>{1});
    for (const STypeKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(&c.other.GetUniqueKey(), &key);
        EXPECT_EQ(row.IsEqualInKey(c.other, key), c.sameKey);
        EXPECT_EQ(c.other.IsEqualInKey(row, key), c.sameKey);
    }
    EXPECT_TRUE(row.IsLessInKey(CRowKezDbType(6, L"A", 0, 0), key));
    EXPECT_EQ(CRowKezDbType(1, L"x", 0, 0xFFFFFFFFFFull).GetSize(), 0xFFFFFFFFFFull) << "64 bits wide";

    const CRowKezDbTypeCheckable checkable(5, L"Other", 1, 1);
    const CRowKezDbTypeIS imaged(5, L"Other", 1, 1);
    const CRowKezDbFunction function(5, L"f", 0, 0, 0, 0, 0, 0, 0.0, 0.0);
    EXPECT_EQ(&checkable.GetUniqueKey(), &key);
    EXPECT_EQ(&imaged.GetUniqueKey(), &key);
    EXPECT_NE(&function.GetUniqueKey(), &key) << "each family has a key object of its own";
}

TEST(TypeRowTest, MixinStateIsKeptByCloneAndNeutralInCreateNew)
{
    CRowKezDbTypeCheckable checkable(5, L"Image", 3, 4096);
    CRowForVListCtrl& list = checkable;
    EXPECT_FALSE(list.IsChecked());
    list.SetCheck(true);
    EXPECT_TRUE(list.IsChecked());
    std::unique_ptr<CRow> checkedClone(checkable.Clone());
    auto* checkedCopy = dynamic_cast<CRowKezDbTypeCheckable*>(checkedClone.get());
    ASSERT_NE(checkedCopy, nullptr);
    EXPECT_TRUE(checkedCopy->IsChecked());
    EXPECT_EQ(checkedCopy->GetName(), L"Image");
    std::unique_ptr<CRow> freshCheckable(checkable.CreateNew());
    ASSERT_NE(dynamic_cast<CRowKezDbTypeCheckable*>(freshCheckable.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<CRowKezDbTypeCheckable&>(*freshCheckable).IsChecked());

    CRowKezDbTypeIS imaged(5, L"Image", 3, 4096);
    CRowForVListCtrl& small = imaged;
    EXPECT_EQ(small.GetImageSmall(), 0);
    small.SetImageSmall(7);
    std::unique_ptr<CRow> imagedClone(imaged.Clone());
    ASSERT_NE(dynamic_cast<CRowKezDbTypeIS*>(imagedClone.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CRowKezDbTypeIS&>(*imagedClone).GetImageSmall(), 7);
    std::unique_ptr<CRow> freshImaged(imaged.CreateNew());
    ASSERT_NE(dynamic_cast<CRowKezDbTypeIS*>(freshImaged.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CRowKezDbTypeIS&>(*freshImaged).GetImageSmall(), 0);

    const CRowKezDbType plain(5, L"Image", 3, 4096);
    std::unique_ptr<CRow> fresh(plain.CreateNew());
    auto* neutral = dynamic_cast<CRowKezDbType*>(fresh.get());
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->GetColumnCount(), 4u);
    EXPECT_EQ(neutral->GetTypeId(), 0u);
    EXPECT_EQ(neutral->GetName(), L"");
    EXPECT_EQ(neutral->GetCount(), 0u);
    EXPECT_EQ(neutral->GetSize(), 0u);
}

} // namespace
