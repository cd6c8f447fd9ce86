/*
 * Checks how an add-on template entry becomes a list row and how the row's columns turn into
 * display text. A CVQZTemplateEntry goes into a CRowAddOnTemplateEntry, a column's value is
 * fetched by its number, and a texter writes it as text; two helpers wrap that path. Further tests
 * cover copying and creating rows, date defaults shown in local time, and the dialog mode that
 * follows from a stage.
 */
#include "gui/addons/RowAddOnTemplateEntry.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/ADTexterDataAddOnEntryDefaultValue.h"
#include "gui/addons/ADTexterDataEntryDataType.h"
#include "gui/addons/ADTexterDataEntryEntryType.h"
#include "gui/addons/AddOnDlgMode.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace NVQZAddons;

// The coded columns hold bare numbers, so a test has to pass the texter that fits the column. The
// one for defaults takes a CTextWithUShort, which is the stored text together with its data type.
const ADTexter<unsigned char, ADTexterDataEntryDataType> kDataTypeTexter;
const ADTexter<unsigned char, ADTexterDataEntryEntryType> kEntryTypeTexter;
const ADTexter<CTextWithUShort, ADTexterDataAddOnEntryDefaultValue> kDefaultTexter;

// The text a column's texter gives for the row's value.
std::wstring Text(const CRow& row, unsigned int column, const KezAD::ADTexterBase& texter)
{
    std::wstring text;
    KezAD::GetText(row.FindValue(column), text, texter, KezAD::ADTexterNull(L"N/A"));
    return text;
}

// Sets only type and default, since the shown text depends on both: the current-user token is
// replaced in a string but stays raw in a number.
std::wstring DefaultText(EVDataType type, const std::string& stored)
{
    CVQZTemplateEntry entry;
    entry.SetType(type);
    entry.SetDefault(stored);
    const CRowAddOnTemplateEntry row(entry);
    return Text(row, CRowAddOnTemplateEntry::eColDefault, kDefaultTexter);
}

TEST(RowAddOnTemplateEntryTest, CodedColumnsReadByTheirTables)
{
    struct Case
    {
        int value;
        const wchar_t* dataType;
        const wchar_t* entryType;
    };
    // One number serves as data type and as entry type, so each line tests both tables. The same
    // number can have a name in one and none in the other: 12 is String as a data type but
    // Undefined as an entry type.
    for (const Case& c : std::vector<Case>{
             {0, L"Unknown", L"Normal"},
             {1, L"Undefined", L"List"},
             {2, L"Undefined", L"Undefined"},
             {12, L"String", L"Undefined"},
             {13, L"UUID", L"Undefined"},
             {14, L"Date", L"Undefined"},
             {15, L"Number", L"Undefined"},
             {16, L"Undefined", L"Undefined"},
             {51, L"XML", L"Undefined"},
             {99, L"Undefined", L"Invalid"},
             // Only the low byte is kept: 256 + 12 reads as String.
             {268, L"String", L"Undefined"},
         }) {
        CVQZTemplateEntry entry;
        entry.SetType(static_cast<EVDataType>(c.value));
        entry.SetEntryType(static_cast<EVDataEntryType>(c.value));
        const CRowAddOnTemplateEntry row(entry);
        EXPECT_EQ(Text(row, CRowAddOnTemplateEntry::eColDataType, kDataTypeTexter), c.dataType) << c.value;
        EXPECT_EQ(Text(row, CRowAddOnTemplateEntry::eColEntryType, kEntryTypeTexter), c.entryType) << c.value;
    }
}

TEST(RowAddOnTemplateEntryTest, RowFromAnEntryCarriesItsTextsAndTheWholeEntry)
{
    // The entry keeps narrow UTF-8 text, so the umlaut is written as the two bytes C3 A4. The row
    // has to hand it out as the single wide character 00E4.
    CVQZTemplateEntry entry(CVQZTemplateEntryBase("Titel \xc3\xa4", eDataTypeString, true, "Tipp \xc3\xb6", "x"));
    entry.SetIsMandatory(true);
    entry.SetEntryRestricted(true);
    entry.SetEntryType(eDataEntryTypeList);
    entry.SetID(CUUID(std::string("3C8B1F52-6E0D-4A37-9B15D2E47A60C911")));
    ASSERT_TRUE(entry.AddSubEntry(CVQZTemplateEntryBase("x", eDataTypeString, false, "", "")));
    const CRowAddOnTemplateEntry row(entry);

    EXPECT_EQ(row.GetName(), L"Titel \u00e4");
    EXPECT_EQ(row.GetColumn<std::wstring>(CRowAddOnTemplateEntry::eColTooltip), L"Tipp \u00f6");
    EXPECT_EQ(row.GetColumn<CTextWithUShort>(CRowAddOnTemplateEntry::eColDefault).GetUShort(), 12);
    EXPECT_EQ(row.GetColumn<CTextWithUShort>(CRowAddOnTemplateEntry::eColDefault).GetText(), L"x");
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    EXPECT_EQ(Text(row, CRowAddOnTemplateEntry::eColMandatory, plain), L"Yes");
    EXPECT_EQ(Text(row, CRowAddOnTemplateEntry::eColRestricted, plain), L"Yes");
    EXPECT_EQ(Text(row, CRowAddOnTemplateEntry::eColEntryType, kEntryTypeTexter), L"List");
    // The entry travels unchanged: id, sub-entries and the nullable flag no column shows.
    EXPECT_EQ(row.GetEntry(), entry);

    // Clone gives a base pointer that the caller owns. The cast below shows that the derived type,
    // and with it the stored entry, survives the copy.
    const std::unique_ptr<CRow> clone(row.Clone());
    const auto* copy = dynamic_cast<const CRowAddOnTemplateEntry*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEntry(), entry);
    EXPECT_EQ(copy->GetName(), row.GetName());
}

TEST(RowAddOnTemplateEntryTest, CreateNewIsAnInvalidEmptyEntry)
{
    const CRowAddOnTemplateEntry prototype(CVQZTemplateEntry{});
    const std::unique_ptr<CRow> made(prototype.CreateNew());
    const auto* row = dynamic_cast<const CRowAddOnTemplateEntry*>(made.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), L"");
    EXPECT_EQ(Text(*row, CRowAddOnTemplateEntry::eColDataType, kDataTypeTexter), L"Unknown");
    // A new entry does not start as Normal, the name for 0: its entry type reads Invalid until one
    // is set.
    EXPECT_EQ(Text(*row, CRowAddOnTemplateEntry::eColEntryType, kEntryTypeTexter), L"Invalid");
    EXPECT_EQ(Text(*row, CRowAddOnTemplateEntry::eColDefault, kDefaultTexter), L"");
    EXPECT_EQ(Text(*row, CRowAddOnTemplateEntry::eColMandatory, KezAD::GetPlainTexter()), L"No");
    EXPECT_EQ(row->GetEntry(), CVQZTemplateEntry{});
}

TEST(RowAddOnTemplateEntryTest, AssignmentReplacesTheColours)
{
    CRowAddOnTemplateEntry target(CVQZTemplateEntry(CVQZTemplateEntryBase("A", eDataTypeString, false, "", "")));
    // The target gets a colour that the source lacks, so the test can tell replacing from merging:
    // after the assignment the colour has to be gone as well.
    target.SetColor(CVListCtrlColor(0x0000FF, true), CRowAddOnTemplateEntry::eColName, 1);
    ASSERT_TRUE(target.HasColor(CRowAddOnTemplateEntry::eColName, 1));

    const CRowAddOnTemplateEntry source(CVQZTemplateEntry(CVQZTemplateEntryBase("B", eDataTypeNumber, false, "", "")));
    target = source;
    EXPECT_FALSE(target.HasColor(CRowAddOnTemplateEntry::eColName, 1));
    EXPECT_EQ(target.GetName(), L"B");
    EXPECT_EQ(target.GetEntry().GetType(), eDataTypeNumber);
}

TEST(RowAddOnTemplateEntryTest, TokensShowOnlyForTheirDataType)
{
    // A token is replaced only if it is the entire default and fits the data type. The user token
    // with one blank behind it stays as text, and so does the time token in a string entry.
    const std::string& user = CVQZAddonTokens::GetTokenCurrentUser();
    const std::string& now = CVQZAddonTokens::GetTokenDateTime();
    struct Case
    {
        EVDataType type;
        std::string stored;
        std::wstring shown;
    };
    for (const Case& c : std::vector<Case>{
             {eDataTypeString, user, L"<current user>"},
             {eDataTypeString, "Smith", L"Smith"},
             {eDataTypeString, user + " ", kez::utils::Utf8ToWide(user + " ")},
             {eDataTypeString, now, kez::utils::Utf8ToWide(now)},
             {eDataTypeString, "", L""},
             {eDataTypeDate, now, L"<current time>"},
             {eDataTypeDate, user, kez::utils::Utf8ToWide(user)},
             {eDataTypeDate, "", L""},
             // A text that is no time stamp is shown as stored.
             {eDataTypeDate, "2020-02-30T13:05:00Z", L"2020-02-30T13:05:00Z"},
             {eDataTypeDate, "tomorrow", L"tomorrow"},
             {eDataTypeNumber, user, kez::utils::Utf8ToWide(user)},
             {eDataTypeNumber, "42", L"42"},
             {eDataTypeUUID, now, kez::utils::Utf8ToWide(now)},
             {eDataTypeXML, user, kez::utils::Utf8ToWide(user)},
             {eDataTypeXML, "<a/>", L"<a/>"},
         })
        EXPECT_EQ(DefaultText(c.type, c.stored), c.shown) << c.type << " " << c.stored;
}

// Gives the date test SetTimeZone. The date cases in the table above need no fixed zone, as they
// hold tokens, an empty text or texts that are no time stamp.
class RowAddOnTemplateEntryDateTest : public kez::test::TimeZoneFixture
{
};

TEST_F(RowAddOnTemplateEntryDateTest, DateDefaultsShowInLocalTime)
{
    SetTimeZone(kCentralEurope);
    // 13:05 UTC is 14:05 in Central Europe in winter; the English default patterns.
    EXPECT_EQ(DefaultText(eDataTypeDate, "2020-02-29T13:05:00Z"), L"2/29/2020 2:05:00 PM");
    // 22:30:15 UTC in July is 00:30:15 local time, so the date moves on to 2 July and hour 0 is
    // written as 12 AM.
    EXPECT_EQ(DefaultText(eDataTypeDate, "2024-07-01T22:30:15Z"), L"7/2/2024 12:30:15 AM");
    // The same stored text must follow the zone in force at the time of the call, so a zone kept
    // from the earlier calls would fail here.
    SetTimeZone("UTC0");
    EXPECT_EQ(DefaultText(eDataTypeDate, "2020-02-29T13:05:00Z"), L"2/29/2020 1:05:00 PM");
}

TEST(AddOnDlgModeTest, ModeFollowsTheStage)
{
    struct Case
    {
        int stage;
        EAddOnDlgMode mode;
    };
    // The stage is held as an int so that 4 and -2 can be tried beside the named stages. Both get
    // the view mode, as a published stage does; of the stages listed, only the draft can be
    // edited.
    for (const Case& c : std::vector<Case>{
             {eStageDraft, eAddOnDlgModeEdit},
             {eStageRetired, eAddOnDlgModeLimited},
             {eStageImported, eAddOnDlgModeLimited},
             {eStageCopied, eAddOnDlgModeLimited},
             {eStageFromArchive, eAddOnDlgModeLimited},
             {eStagePublished, eAddOnDlgModeView},
             {4, eAddOnDlgModeView},
             {-2, eAddOnDlgModeView},
         })
        EXPECT_EQ(GetAddOnDlgMode(static_cast<EVStage>(c.stage)), c.mode) << c.stage;
}

} // namespace
