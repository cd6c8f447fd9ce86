#include "base/abstractdata/RowAddOnTemplate.h"

#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

const CUUID kTemplate("11111111-2222-3333-4444555566667777");
const CUUID kGroup("AAAAAAAA-BBBB-CCCC-DDDDEEEEFFFF0000");

CBytes Store(CRowAddOnTemplate& row)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    row.Serialize(ar);
    return bytes;
}

CRowAddOnTemplate Load(const CBytes& bytes)
{
    CRowAddOnTemplate row(kTemplate, L"stale");
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    row.Serialize(ar);
    EXPECT_TRUE(ar.IsBufferEmpty());
    return row;
}

CBytes Bytes(const std::function<void(CArchive&)>& write)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    write(ar);
    return bytes;
}

TEST(RowAddOnTemplate, ConstructorsAddTheirColumns)
{
    struct Case
    {
        const char* name;
        CRowAddOnTemplate row;
        std::vector<unsigned int> ids;
    };
    const std::vector<Case> cases = {
        {"id and group", CRowAddOnTemplate(kTemplate, kGroup), {1, 2}},
        {"id and null group", CRowAddOnTemplate(kTemplate, CUUID()), {1, 2}},
        {"null id and group", CRowAddOnTemplate(CUUID(), kGroup), {2}},
        {"id and name", CRowAddOnTemplate(kTemplate, std::wstring(L"Light")), {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned int> ids;
        for (auto [id, holder] : c.row)
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    const CRowAddOnTemplate named(kTemplate, std::wstring(L"Light"));
    EXPECT_EQ(named.GetTemplateId(), kTemplate);
    EXPECT_EQ(named.GetName(), L"Light");
    EXPECT_TRUE(named.GetGroupId().IsNull());
    EXPECT_TRUE(CRowAddOnTemplatePrimaryKey(CUUID()).IsEmpty());

    std::unique_ptr<CRow> created(named.CreateNew());
    ASSERT_NE(dynamic_cast<CRowAddOnTemplate*>(created.get()), nullptr);
    EXPECT_TRUE(created->IsEmpty());
    std::unique_ptr<CRow> cloned(named.Clone());
    ASSERT_NE(dynamic_cast<CRowAddOnTemplate*>(cloned.get()), nullptr);
    EXPECT_TRUE(cloned->IsEqual(named));
}

TEST(RowAddOnTemplate, SameIdMeansSameKey)
{
    const CRowAddOnTemplate a(kTemplate, std::wstring(L"one"));
    const CRowAddOnTemplate b(kTemplate, std::wstring(L"two"));
    const CRowAddOnTemplate c(kGroup, std::wstring(L"one"));
    EXPECT_EQ(a.GetUniqueKey().GetKeyIds(), std::set<unsigned int>{1});
    EXPECT_TRUE(a.IsEqualInKey(b, a.GetUniqueKey()));
    EXPECT_FALSE(a.IsEqualInKey(c, a.GetUniqueKey()));
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(RowAddOnTemplate, RecordLayout)
{
    CRowAddOnTemplate row(kTemplate, kGroup);
    row.SetOrAddValue(3, AD<std::wstring>(L"\u65E5\u672C"));
    EXPECT_EQ(Store(row), Bytes([](CArchive& ar) {
                  ar << DWORD(3);
                  ar << DWORD(1) << WORD(0) << std::wstring(L"11111111-2222-3333-4444555566667777");
                  ar << DWORD(2) << WORD(0) << std::wstring(L"AAAAAAAA-BBBB-CCCC-DDDDEEEEFFFF0000");
                  ar << DWORD(3) << WORD(0) << std::wstring(L"\u65E5\u672C");
              }));

    CRowAddOnTemplate nullGroup(kTemplate, kGroup);
    nullGroup.SetValue(2, AD<CUUID>());
    EXPECT_EQ(Store(nullGroup), Bytes([](CArchive& ar) {
                  ar << DWORD(2) << DWORD(1) << WORD(0) << std::wstring(L"11111111-2222-3333-4444555566667777")
                     << DWORD(2) << WORD(1);
              }));
}

TEST(RowAddOnTemplate, RoundTrips)
{
    struct Case
    {
        const char* name;
        std::function<CRowAddOnTemplate()> make;
        std::vector<unsigned int> idsAfter;
    };
    const std::vector<Case> cases = {
        {"null id with group", [] { return CRowAddOnTemplate(CUUID(), kGroup); }, {2}},
        {"name beyond 8 bits and outside the BMP",
         [] { return CRowAddOnTemplate(kTemplate, std::wstring(L"Licht \u00FC \U0001F4A1")); },
         {1, 3}},
        {"null group comes back without column 2",
         [] {
             CRowAddOnTemplate r(kTemplate, kGroup);
             r.SetValue(2, AD<CUUID>());
             return r;
         },
         {1}},
        {"empty row",
         [] {
             CRowAddOnTemplate r{CUUID(), std::wstring()};
             r.RemoveAll();
             return r;
         },
         {}},
    };
    for (const Case& c : cases) {
        CRowAddOnTemplate row = c.make();
        const CRowAddOnTemplate loaded = Load(Store(row));
        std::vector<unsigned int> ids;
        for (auto [id, holder] : loaded)
            ids.push_back(id);
        EXPECT_EQ(ids, c.idsAfter) << c.name;
        EXPECT_TRUE(loaded.IsEqual(row) || ids.size() < row.GetColumnCount()) << c.name;
        for (unsigned int id : ids)
            EXPECT_TRUE(KezAD::IsEqual(loaded.FindValue(id), row.FindValue(id))) << c.name << " " << id;
    }
    CRowAddOnTemplate empty{CUUID(), std::wstring()};
    empty.RemoveAll();
    EXPECT_EQ(Store(empty), Bytes([](CArchive& ar) { ar << DWORD(0); }));
}

TEST(RowAddOnTemplate, LoadingSkipsWhatItDoesNotKnow)
{
    const CRowAddOnTemplate row = Load(Bytes([](CArchive& ar) {
        ar << DWORD(5);
        ar << DWORD(7) << WORD(0);                               // unknown id: nothing follows
        ar << DWORD(3) << WORD(0) << std::string("narrow name"); // either string form
        ar << DWORD(1) << WORD(0) << std::wstring(L"{11111111-2222-3333-4444-555566667777}");
        ar << DWORD(3) << WORD(0) << std::wstring(L"second"); // repeated id keeps the first
        ar << DWORD(2) << WORD(3);                            // not 0: no value
    }));
    EXPECT_EQ(row.GetColumnCount(), 2u);
    EXPECT_EQ(row.GetName(), L"narrow name");
    EXPECT_EQ(row.GetTemplateId(), kTemplate);
}

TEST(RowAddOnTemplate, ColumnOfAnotherTypeGoesAsNull)
{
    CRowAddOnTemplate row(kTemplate, kGroup);
    const std::wstring name = L"borrowed";
    row.SetOrAddValue(3, ADp<std::wstring>(&name)); // a reference: read back as text
    row.RemoveValue(2);
    row.SetOrAddValue(2, AD<std::wstring>(L"not a uuid"));
    row.SetOrAddValue(9, AD<CUUID>(kGroup));
    const CRowAddOnTemplate loaded = Load(Store(row));
    EXPECT_EQ(loaded.GetColumnCount(), 2u);
    EXPECT_EQ(loaded.GetTemplateId(), kTemplate);
    EXPECT_EQ(loaded.GetName(), L"borrowed");
}

TEST(RowAddOnTemplate, BrokenRecordsRaiseTheArchiveException)
{
    CRowAddOnTemplate row(kTemplate, std::wstring(L"Light"));
    const CBytes bytes = Store(row);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
        const CBytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CRowAddOnTemplate loaded{CUUID(), std::wstring()};
        CArchive ar{std::span<const std::uint8_t>(truncated)};
        EXPECT_THROW(loaded.Serialize(ar), CArchiveException) << cut;
    }
}

} // namespace
