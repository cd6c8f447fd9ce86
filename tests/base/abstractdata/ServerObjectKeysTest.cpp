#include "base/abstractdata/ServerObjectKeys.h"
#include "FakeServerData.h"
#include "base/abstractdata/RowDbUser.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ServerObjectKeysTest, CacheKeysHoldTheIdInColumnOne)
{
    const CVRowDbTypePrimaryKey type1(1);
    const CVRowDbTypePrimaryKey otherType1(1);
    const CVRowDbTypePrimaryKey type2(2);
    const CVRowDbUserPrimaryKey user0(0);

    EXPECT_EQ(type1.GetTypeID(), 1);
    EXPECT_EQ(user0.GetUserID(), 0); // id 0 is stored like any other
    EXPECT_TRUE(user0.HasColumn(1));
    EXPECT_EQ(CVRowDbGroupPrimaryKey(7).GetGroupID(), 7);
    EXPECT_EQ(CVRowDbKeywordPrimaryKey(9).GetKeywordID(), 9);

    EXPECT_TRUE(type1.IsEqualInKey(otherType1, type1.GetUniqueKey()));
    EXPECT_TRUE(type1.IsLessInKey(type2, type1.GetUniqueKey()));
    EXPECT_FALSE(type2.IsLessInKey(type1, type1.GetUniqueKey()));
    EXPECT_TRUE(type1 < type2);
}

TEST(ServerObjectKeysTest, EachKeyClassHasOneStaticDescription)
{
    const std::set<unsigned int> idOnly = {1};
    const std::set<unsigned int> idAndName = {1, 2};
    const CVRowDbTypePrimaryKey type(1);
    const CVRowDbUserPrimaryKey user(1);
    EXPECT_EQ(&type.GetUniqueKey(), &CVRowDbTypePrimaryKey::GetKey());
    EXPECT_EQ(&user.GetUniqueKey(), &CVRowDbUserPrimaryKey::GetKey());
    EXPECT_NE(static_cast<const CUniqueKeyOfRow*>(&CVRowDbTypePrimaryKey::GetKey()),
              static_cast<const CUniqueKeyOfRow*>(&CVRowDbUserPrimaryKey::GetKey()));

    const std::vector<std::pair<const CUniqueKeyOfRow*, std::set<unsigned int>>> keys = {
        {&CVRowDbTypePrimaryKey::GetKey(), idOnly},    {&CVRowDbUserPrimaryKey::GetKey(), idOnly},
        {&CVRowDbGroupPrimaryKey::GetKey(), idOnly},   {&CVRowDbKeywordPrimaryKey::GetKey(), idOnly},
        {&CRowDbGroupPrimaryKey::GetKey(), idAndName}, {&CRowDbKeywordPrimaryKey::GetKey(), idAndName},
        {&CRowDbTypePrimaryKey::GetKey(), idAndName},
    };
    for (const auto& [key, ids] : keys)
        EXPECT_EQ(key->GetKeyIds(), ids);
}

TEST(ServerObjectKeysTest, ClonePrimaryKeyCopiesEveryColumnAsItsOwnClass)
{
    CVRowDbUserPrimaryKey user(42);
    user.AddColumn(5, std::wstring(L"extra"));
    std::unique_ptr<CVRowBaseForPrimaryKey> clone(user.ClonePrimaryKey());
    auto* typed = dynamic_cast<CVRowDbUserPrimaryKey*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetUserID(), 42);
    EXPECT_EQ(typed->GetColumn<std::wstring>(5), L"extra");
    EXPECT_EQ(&typed->GetUniqueKey(), &CVRowDbUserPrimaryKey::GetKey());

    std::unique_ptr<CVRowBaseForPrimaryKey> typeClone(CVRowDbTypePrimaryKey(3).ClonePrimaryKey());
    EXPECT_NE(dynamic_cast<CVRowDbTypePrimaryKey*>(typeClone.get()), nullptr);

    // CreateNew and Clone are those of a plain typed row.
    std::unique_ptr<CRow> created(user.CreateNew());
    std::unique_ptr<CRow> plain(user.Clone());
    EXPECT_EQ(dynamic_cast<CVRowDbUserPrimaryKey*>(created.get()), nullptr);
    EXPECT_TRUE(created->IsEmpty());
    EXPECT_EQ(dynamic_cast<CVRowDbUserPrimaryKey*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetColumnCount(), 2u);
    EXPECT_TRUE(plain->GetUniqueKey().GetKeyIds().empty());
}

TEST(ServerObjectKeysTest, AdministrationKeysReferToTheName)
{
    const std::wstring name = L"Editors";
    CRowDbGroupPrimaryKey group(5, &name);
    EXPECT_EQ(group.GetId(), 5);
    EXPECT_EQ(group.GetName(), &name);
    EXPECT_TRUE(group.SetId(6)); // Add: the present id stays
    EXPECT_EQ(group.GetId(), 5);

    const std::wstring other = L"Others";
    EXPECT_TRUE(group.SetName(&other));
    EXPECT_EQ(group.GetName(), &name);

    CRowDbKeywordPrimaryKey keyword(8, nullptr);
    EXPECT_FALSE(keyword.HasColumn(2));
    EXPECT_FALSE(keyword.SetName(nullptr));
    EXPECT_EQ(keyword.GetName(), nullptr);
    EXPECT_TRUE(keyword.SetName(&other));
    EXPECT_EQ(keyword.GetName(), &other);

    // The name takes part in the key.
    const std::wstring sameText = L"Editors";
    const CRowDbTypePrimaryKey a(5, &name);
    const CRowDbTypePrimaryKey b(5, &sameText);
    const CRowDbTypePrimaryKey c(5, &other);
    EXPECT_TRUE(a.IsEqualInKey(b, a.GetUniqueKey()));
    EXPECT_FALSE(a.IsEqualInKey(c, a.GetUniqueKey()));
    EXPECT_EQ(a.GetKeyText(), L"5Editors");

    // Copies keep referring to the same name.
    std::unique_ptr<CRow> copy(a.Clone());
    const AD<std::wstring>* copied = copy->GetColumnHolder<std::wstring>(2);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Get(), &name);
}

class GroupNameReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_names.AddGroup(1, 3, L"Editors");
        ForgetReports();
    }
    void TearDown() override { ForgetReports(); }
    static void ForgetReports()
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    static std::wstring TextOf(const KezAD::ADBase* holder)
    {
        std::wstring text;
        return KezAD::GetText(holder, text);
    }

    kez::test::CFakeServerDataNames m_names;
};

TEST_F(GroupNameReferenceTest, RefersToTheCachedGroupName)
{
    CRowDbUser user(10, nullptr);
    user.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(3));
    KezAD::ADBase* column = user.SetGroupNameReference(1);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column, user.FindValue(CRowDbUser::eColGroupName));
    const AD<ADpMT<std::wstring>>* reference = user.GetColumnHolder<ADpMT<std::wstring>>(CRowDbUser::eColGroupName);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->Get(), m_names.GetpGroupName(1, 3));
    EXPECT_EQ(TextOf(column), L"Editors");
    EXPECT_EQ(user.GetColumn<std::wstring>(CRowDbUser::eColGroupName), L"Editors");

    // Another server does not know the group: a reference to nothing, not an error.
    CRowDbUser elsewhere(10, nullptr);
    elsewhere.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(3));
    KezAD::ADBase* unknown = elsewhere.SetGroupNameReference(2);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->IsNull());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(GroupNameReferenceTest, KeepsAPresentReference)
{
    CRowDbUser user(10, nullptr);
    user.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(3));
    const std::wstring old = L"Old";
    const ADpMT<std::wstring> oldName(&old);
    user.AddHolder(CRowDbUser::eColGroupName, ADp<ADpMT<std::wstring>>(&oldName));
    KezAD::ADBase* before = user.FindValue(CRowDbUser::eColGroupName);

    EXPECT_EQ(user.SetGroupNameReference(1), before);
    EXPECT_EQ(user.GetColumn<std::wstring>(CRowDbUser::eColGroupName), L"Old");
}

TEST_F(GroupNameReferenceTest, ReportsAMissingOrNullGroupId)
{
    struct Case
    {
        const char* name;
        void (*prepare)(CRowDbUser&);
        int line;
    };
    const std::vector<Case> cases = {
        {"missing", [](CRowDbUser&) {}, 26},
        {"another type", [](CRowDbUser& u) { u.AddColumn(CRowDbUser::eColGroupId, 3); }, 26},
        {"null", [](CRowDbUser& u) { u.AddNullColumn<unsigned short>(CRowDbUser::eColGroupId); }, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetReports();
        CRowDbUser user(10, nullptr);
        c.prepare(user);
        EXPECT_EQ(user.SetGroupNameReference(1), nullptr);
        EXPECT_FALSE(user.HasColumn(CRowDbUser::eColGroupName));
        const auto& ui = KezDebug::GetRecordingErrorReportUi();
        ASSERT_EQ(ui.GetReportCount(), 1u);
        const KezDebug::SErrorReport report = ui.GetLastReport().report;
        EXPECT_EQ(report.kind, KezDebug::eInvalidCaseValue);
        EXPECT_EQ(std::wstring(report.location.m_pszFile), L"AbstractData\\ADRows\\RowDbUser");
        EXPECT_EQ(report.location.m_iLine, c.line);
        EXPECT_TRUE(report.continuable);
        EXPECT_EQ(report.message, L"");
    }
}

TEST_F(GroupNameReferenceTest, UserRowsCopyAsTheirOwnClass)
{
    const std::wstring server = L"main@host";
    CRowDbUser user(10, &server);
    user.AddColumn(CRowDbUser::eColName, std::wstring(L"anna"));
    user.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(3));
    EXPECT_EQ(user.GetUniqueKey().GetKeyIds(), (std::set<unsigned int>{1, 2}));

    std::unique_ptr<CRow> clone(user.Clone());
    auto* copy = dynamic_cast<CRowDbUser*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(user));
    EXPECT_EQ(copy->GetName(), &server);

    const CRow& asRow = user;
    const CRowDbUser fromRow(asRow);
    EXPECT_EQ(fromRow.GetColumnCount(), user.GetColumnCount());
    EXPECT_NE(dynamic_cast<CRowDbUser*>(std::unique_ptr<CRow>(user.CreateNew()).get()), nullptr);
}

} // namespace
