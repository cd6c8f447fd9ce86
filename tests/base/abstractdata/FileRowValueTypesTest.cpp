#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/ADpMTString.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(FileRowUShort, TextOrderAndStream)
{
    const AD<unsigned short> small(static_cast<unsigned short>(7)), big(static_cast<unsigned short>(65535));
    EXPECT_TRUE(KezAD::IsLess(&small, &big));
    EXPECT_FALSE(KezAD::IsLess(&big, &small));
    EXPECT_FALSE(KezAD::IsEqual(&small, &big));
    EXPECT_FALSE(small.IsEqual(AD<int>(7)));

    std::wostringstream out;
    KezAD::WriteValue(&big, out);
    EXPECT_EQ(out.str(), L"65535");

    AD<unsigned short> read(static_cast<unsigned short>(1));
    std::wistringstream in(L"4711");
    KezAD::ReadValue(&read, in);
    EXPECT_EQ(*read.Get(), 4711);
    std::wistringstream bad(L"x");
    KezAD::ReadValue(&read, bad);
    EXPECT_EQ(*read.Get(), 4711);
}

TEST(CachedNameColumn, FollowsTheReferencedString)
{
    std::wstring typeName = L"Image";
    const std::wstring otherName = L"Geometry";
    const AD<ADpMT<std::wstring>> column{ADpMT<std::wstring>(&typeName)};
    const AD<ADpMT<std::wstring>> other{ADpMT<std::wstring>(&otherName)};
    const AD<ADpMT<std::wstring>> same{ADpMT<std::wstring>(&typeName)};

    std::wstring text;
    EXPECT_EQ(KezAD::GetText(&column, text), L"Image");
    typeName = L"Picture";
    EXPECT_EQ(KezAD::GetText(&column, text), L"Picture");

    EXPECT_TRUE(KezAD::IsEqual(&column, &same));
    EXPECT_FALSE(KezAD::IsEqual(&column, &other));
    EXPECT_TRUE(KezAD::IsLess(&other, &column)); // "Geometry" < "Picture"
    EXPECT_TRUE(column.IsLess(AD<std::wstring>(L"a")));

    // The cast looks through to the reference holder.
    EXPECT_NE(KezAD::ADCast<std::wstring>(&column), nullptr);

    // A reference to nothing sorts first and shows nothing.
    const AD<ADpMT<std::wstring>> nothing{ADpMT<std::wstring>()};
    EXPECT_TRUE(KezAD::IsLess(&nothing, &column));
    EXPECT_EQ(KezAD::GetText(&nothing, text), L"");
}

TEST(CachedNameColumn, MissingReferenceHolderIsReported)
{
    auto& ui = KezDebug::GetRecordingErrorReportUi();
    ui.Reset();
    ui.SetEcho(false);
    const AD<ADpMT<std::wstring>> column{};
    std::wstring text = L"stale";
    EXPECT_EQ(column.GetText(text), L"");
    ASSERT_EQ(ui.GetReportCount(), 1u);
    EXPECT_EQ(ui.GetLastReport().report.kind, KezDebug::eFailedAssertion);
    EXPECT_TRUE(ui.GetLastReport().report.continuable);

    // Through the free function a null column never reaches its own text.
    KezAD::GetText(&column, text);
    EXPECT_EQ(ui.GetReportCount(), 1u);
    ui.Reset();
}

TEST(CachedNameColumn, HasNoStreamForm)
{
    std::wstring name = L"Image";
    const AD<ADpMT<std::wstring>> column{ADpMT<std::wstring>(&name)};
    std::wostringstream out;
    column.Write(out);
    EXPECT_TRUE(out.str().empty());

    AD<ADpMT<std::wstring>> read{ADpMT<std::wstring>(&name)};
    std::wistringstream in(L"word rest");
    read.Read(in);
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(read.Get()->Get(), &name);
}

TEST(OriginalFileChecksum, TextOrderAndStream)
{
    const std::string lower = "0123456789abcdef0123456789abcdef";
    const AD<CVOFChecksum> checksum{CVOFChecksum(lower)};
    const AD<CVOFChecksum> empty{CVOFChecksum()};
    const AD<CVOFChecksum> other{CVOFChecksum(std::string("ffffffffffffffffffffffffffffffff"))};

    std::wstring text;
    EXPECT_EQ(KezAD::GetText(&checksum, text), L"0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(KezAD::GetText(&empty, text), L"N/A");

    EXPECT_TRUE(KezAD::IsLess(&checksum, &other));
    EXPECT_TRUE(KezAD::IsLess(&other, &empty)); // "FF..." < "N/A"
    EXPECT_TRUE(KezAD::IsEqual(&checksum, &checksum));
    const AD<CVOFChecksum> upper{CVOFChecksum(std::string("0123456789ABCDEF0123456789ABCDEF"))};
    EXPECT_TRUE(KezAD::IsEqual(&checksum, &upper));
    EXPECT_FALSE(KezAD::IsEqual(&checksum, &empty));

    std::wostringstream out;
    KezAD::WriteValue(&checksum, out);
    EXPECT_EQ(out.str(), L"0123456789abcdef0123456789abcdef");

    AD<CVOFChecksum> read;
    std::wistringstream in(out.str());
    KezAD::ReadValue(&read, in);
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_TRUE(*read.Get() == *checksum.Get());

    // A word that is no digest reads as an empty checksum.
    std::wistringstream bad(L"xyz");
    KezAD::ReadValue(&read, bad);
    EXPECT_TRUE(read.Get()->empty());

    const ADTexter<CVOFChecksum, KezAD::ADTexterDataDefault> texter;
    EXPECT_EQ(texter.GetText(text, &empty), L"N/A");
}

} // namespace
