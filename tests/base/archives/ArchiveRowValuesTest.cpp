/*
 * Pins down how the values in an archive row are shown, ordered and compared: keyword lists,
 * checksums, and the row's own images and colours. Text, order, equality and sameness are separate
 * notions here, and the tests concentrate on the places where they disagree. Keyword lists are
 * built from shared text objects, so their entries are pointers and one name leads to one address.
 * The last test installs a static image computation and has to remove it again.
 */
#include "base/abstractdata/ADArchiveKeywordList.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const ADpMT<std::wstring>* Keyword(const wchar_t* name)
{
    return KezAD::GetSharedArchiveKeyword(name);
}

AD<CArchiveKeywordList> Keywords(std::initializer_list<const ADpMT<std::wstring>*> keywords)
{
    return AD<CArchiveKeywordList>(CArchiveKeywordList(keywords));
}

TEST(ArchiveKeywordList, Text)
{
    // An entry that exists but has no text is shown as "null", unlike a null pointer, which is
    // skipped. It is static because the list is given only its address.
    static const ADpMT<std::wstring> s_noText(nullptr);
    // Sorting by code unit puts capitals first: 'Z' is 0x5A and 'a' is 0x61, so Zeta precedes
    // alpha although it was passed second.
    const struct
    {
        const char* name;
        AD<CArchiveKeywordList> value;
        const wchar_t* text;
    } cases[] = {
        {"empty", Keywords({}), L""},
        {"sorted by code unit", Keywords({Keyword(L"alpha"), Keyword(L"Zeta")}), L"Zeta, alpha"},
        {"duplicate shown once", Keywords({Keyword(L"set"), Keyword(L"set")}), L"set"},
        {"null entry skipped", Keywords({nullptr, Keyword(L"set")}), L"set"},
        {"entry without text", Keywords({&s_noText, Keyword(L"set")}), L"null, set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text;
        EXPECT_EQ(KezAD::GetText(&c.value, text), c.text);
        // Write must give the same text as GetText for a keyword list.
        std::wostringstream out;
        c.value.Write(out);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(ArchiveKeywordList, OrderEqualityAndStream)
{
    const AD<CArchiveKeywordList> lower = Keywords({Keyword(L"alpha")});
    const AD<CArchiveKeywordList> upper = Keywords({Keyword(L"Alpha")});
    const AD<CArchiveKeywordList> beta = Keywords({Keyword(L"beta")});
    // Neither list is less than the other, so a sort treats them as ties even though IsEqual tells
    // them apart.
    EXPECT_FALSE(lower.IsLess(upper)) << "case is not regarded";
    EXPECT_FALSE(upper.IsLess(lower));
    EXPECT_TRUE(lower.IsLess(beta));
    EXPECT_TRUE(beta.IsLess(AD<int>(1))) << "another type counts as greater";

    const AD<CArchiveKeywordList> ab = Keywords({Keyword(L"a"), Keyword(L"b")});
    const AD<CArchiveKeywordList> ba = Keywords({Keyword(L"b"), Keyword(L"a")});
    const AD<CArchiveKeywordList> once = Keywords({Keyword(L"a")});
    const AD<CArchiveKeywordList> twice = Keywords({Keyword(L"a"), Keyword(L"a")});
    // The order of entries does not count for equality, but their number does: {a} and {a, a}
    // differ, although a duplicate is shown only once in the text.
    EXPECT_TRUE(ab.IsEqual(ba));
    EXPECT_FALSE(once.IsEqual(twice));
    EXPECT_FALSE(lower.IsEqual(upper)) << "equality regards case";
    EXPECT_FALSE(once.IsEqual(AD<std::wstring>(L"a")));
    EXPECT_FALSE(ab.IsSameValue(ba)) << "same value means the same list";
    EXPECT_TRUE(ab.IsSameValue(ab));
    // The reference is built on ab's own list, so it has the same value as ab but is merely equal
    // to ba.
    const ADp<CArchiveKeywordList> reference(ab.Get());
    EXPECT_TRUE(reference.IsSameValue(ab));
    EXPECT_TRUE(reference.IsEqual(ba));

    AD<CArchiveKeywordList> read = Keywords({Keyword(L"kept")});
    std::wistringstream in(L"other words");
    // Read leaves a keyword list as it was, whatever the stream holds.
    read.Read(in);
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(&read, text), L"kept");

    AD<CArchiveKeywordList> target;
    bool changed = false;
    target.Assign(ab, &changed);
    EXPECT_TRUE(changed);
    // The flag is still true from the first Assign, so false here proves that Assign writes it
    // both ways and does not just raise it.
    target.Assign(ba, &changed);
    EXPECT_FALSE(changed) << "an equal list is no change";
    target.SetNull(&changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(target.IsNull());

    EXPECT_EQ(Keyword(L"a"), Keyword(L"a")) << "one shared text per name";
    EXPECT_NE(Keyword(L"a"), Keyword(L"A"));
}

TEST(ArchiveChecksum, EmptyRoundTripAndOrder)
{
    const AD<CVOFChecksum> empty{CVOFChecksum()};
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(&empty, text), L"N/A");
    std::wostringstream out;
    empty.Write(out);
    EXPECT_EQ(out.str(), L"");
    // Starts with a full digest, so an empty result can only come from Read.
    AD<CVOFChecksum> read{CVOFChecksum(std::string("0123456789abcdef0123456789abcdef"))};
    std::wistringstream in(out.str());
    read.Read(in);
    // Stops the test here on null, because the next line dereferences the pointer.
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_TRUE(read.Get()->empty());

    const AD<CVOFChecksum> digest{CVOFChecksum(std::string("0123456789abcdef0123456789abcdef"))};
    EXPECT_TRUE(digest.IsLess(AD<int>(1)));
    EXPECT_FALSE(digest.IsEqual(AD<int>(1)));
    // A copy with identical content is still not the same value, since sameness goes by the
    // object.
    EXPECT_FALSE(digest.IsSameValue(AD<CVOFChecksum>(*digest.Get())));
}

TEST(ArchiveRow, SmallImageColoursAndUndeterminedIcon)
{
    CRowFilesForVListCtrlIIS row(0, CUUID(5), L"a.dat", 47, 10, false);
    EXPECT_EQ(row.GetImageSmall(), 0);
    row.SetImageSmall(89);
    EXPECT_EQ(row.GetImageSmall(), 89);
    // The qualified call bypasses virtual dispatch, so the base's own getter must see the image
    // set through the row. The HasColor call through CColorable below does likewise.
    EXPECT_EQ(row.CImageableSmall::GetImageSmall(), 89);

    const CVListCtrlColor red(0xFF, true);
    EXPECT_FALSE(row.HasColor(2, CVListCtrlColorInfo::kTextColor));
    row.SetColor(red, 2, CVListCtrlColorInfo::kTextColor);
    EXPECT_TRUE(row.HasColor(2, CVListCtrlColorInfo::kTextColor));
    CVListCtrlColor got;
    EXPECT_TRUE(row.GetColor(got, 2, CVListCtrlColorInfo::kTextColor, true));
    EXPECT_TRUE(row.CColorable::HasColor(2, CVListCtrlColorInfo::kTextColor));
    EXPECT_TRUE(row.RemoveColor(2, CVListCtrlColorInfo::kTextColor));
    EXPECT_FALSE(row.HasColor(2, CVListCtrlColorInfo::kTextColor));

    // Without the window layer an undetermined icon is 0; an installed computation is asked.
    auto* imageList = reinterpret_cast<CImageList*>(&row);
    // The image list is really the row's address, useful only as a non-null argument; the lambda
    // installed next ignores it.
    EXPECT_EQ(row.GetImage(imageList, nullptr), 0);
    CRowFilesForVListCtrlI::SetImageComputer([](CRowFiles&, CImageList*, CVListCtrl*) { return 42; });
    EXPECT_EQ(row.GetImage(imageList, nullptr), 42);
    // With no image list the answer is 0, even though the installed computation would give 42.
    EXPECT_EQ(row.GetImage(nullptr, nullptr), 0);
    row.SetImage(3);
    // An image set explicitly wins over the computation: 3, not 42.
    EXPECT_EQ(row.GetImage(imageList, nullptr), 3);
    // The computation is shared by all rows, so leaving it installed would change later tests. The
    // EXPECT checks above do not return on failure, so this line is still reached.
    CRowFilesForVListCtrlI::SetImageComputer(nullptr);
}

} // namespace
