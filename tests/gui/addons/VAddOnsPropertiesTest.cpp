/*
 * Fills the property lists of add-on templates and entries and compares the texts a user would
 * read with what went in. Library objects are built with known values, go through
 * FillTemplateProperties() or FillEntryProperties() and come back through RowsOf() as pairs of
 * display and value text, so one comparison covers content and order. Further tests go straight at
 * the lists, for their defaults and for what setting a value refuses, and at the texts for
 * modification time and user. The error recorder is shared, so the test that provokes a report
 * resets it before and after.
 */
#include "gui/addons/VAddOnsProperties.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/addons/VAddOnsPropertiesField.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace NVQZAddons;

namespace addonsproperties {
namespace {

const CUUID kTemplate("A0000000-0000-4000-8000000000000001");
const CUUID kEntry("B0000000-0000-4000-8000000000000001");

std::wstring Text(const CUUID& id)
{
    const std::string text = id.ToString();
    return std::wstring(text.begin(), text.end());
}

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// Display and value texts in key order, as the properties pane lists them.
template <class T> Rows RowsOf(const CProperties<T>& properties)
{
    Rows rows;
    // The key comes from the list's own iteration, so the order checked is that of the list; the
    // value is then asked for as text by key, whatever type the row holds.
    for (const auto& [key, holder] : properties) {
        (void)holder;
        rows.emplace_back(CProperties<T>::GetDisplayText(key), properties.GetValueText(key));
    }
    return rows;
}

CVQZTemplate Template(EVTemplateType type, EVStage stage)
{
    CVQZTemplateValues values(kTemplate);
    // UTF-8 bytes of an o with umlaut; the rows expect the single wide character U+00F6, so the
    // name must be decoded and not widened byte by byte. The t ends the hex escape, not being a
    // hex digit.
    values.SetName("Sh\xC3\xB6t");
    values.SetComment("For shots");
    values.SetType(type);
    values.SetStage(stage);
    values.SetSortID(-7);
    // Set while the archiving flag isn't touched: two flags with different answers show a mix-up
    // of their rows.
    values.SetTransferByDDC(true);
    return CVQZTemplate(values, CVQZTemplateData());
}

TEST(VAddOnsPropertiesTest, UnfilledRowsShowTheirDefaultsInKeyOrder)
{
    const std::wstring nullUuid = CVAddOnsProperties().GetValueText(CVAddOnsProperties::eKeyUUID);
    EXPECT_EQ(RowsOf(CVAddOnsProperties()), (Rows{{L"UUID", nullUuid},
                                                  {L"Name", L"Unknown"},
                                                  {L"Type", L""},
                                                  {L"Stage", L""},
                                                  {L"SortID", L"0"},
                                                  {L"Transfer via DDC?", L"No"},
                                                  {L"Transfer via archiving?", L"No"},
                                                  {L"Info", L""},
                                                  {L"Modified at", L""},
                                                  {L"Modified by", L""}}));
    EXPECT_EQ(nullUuid, Text(CUUID()));
    EXPECT_EQ(RowsOf(CVAddOnsPropertiesField()), (Rows{{L"UUID", nullUuid},
                                                       {L"Name", L"Unknown"},
                                                       {L"Data type", L""},
                                                       {L"Mandatory?", L"No"},
                                                       {L"Default", L""},
                                                       {L"Info", L""}}));
    // The internal name is separate from the display text: SortId here, SortID in the pane.
    EXPECT_EQ(CVAddOnsProperties().GetInternalName<int>(CVAddOnsProperties::eKeySortID), L"SortId");
    EXPECT_EQ(CVAddOnsPropertiesField().GetInternalName<bool>(CVAddOnsPropertiesField::eKeyIsMandatory),
              L"IsMandatory");
}

TEST(VAddOnsPropertiesTest, TemplateRowsByTypeAndStage)
{
    struct SCase
    {
        int type;
        int stage;
        const wchar_t* typeText;
        const wchar_t* stageText;
    };
    // Covers the known types and stages, then values just outside them: type 3, stage 4, and 98
    // and 100 on both sides of 99. An unknown value gets a visible text and is not left empty.
    const SCase cases[] = {
        {0, 0, L"User defined", L"Draft"},
        {1, 99, L"System", L"Published"},
        {2, -1, L"Kez", L"Retired"},
        {0, 1, L"User defined", L"Imported"},
        {0, 2, L"User defined", L"Copied"},
        {0, 3, L"User defined", L"From archive"},
        {3, 4, L"Unknown!", L"Unknown!"},
        {0, 98, L"User defined", L"Unknown!"},
        {0, 100, L"User defined", L"Unknown!"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.stage));
        CVAddOnsProperties properties;
        ASSERT_EQ(kez::addons::FillTemplateProperties(
                      &properties, Template(static_cast<EVTemplateType>(c.type), static_cast<EVStage>(c.stage)), 0),
                  &properties);
        // A filled template without a modification time reads N/A, unlike the empty text of an
        // unfilled list.
        EXPECT_EQ(RowsOf(properties), (Rows{{L"UUID", Text(kTemplate)},
                                            {L"Name", L"Sh\u00F6t"},
                                            {L"Type", c.typeText},
                                            {L"Stage", c.stageText},
                                            {L"SortID", L"-7"},
                                            {L"Transfer via DDC?", L"Yes"},
                                            {L"Transfer via archiving?", L"No"},
                                            {L"Info", L"For shots"},
                                            {L"Modified at", L"N/A"},
                                            {L"Modified by", L""}}));
        EXPECT_EQ(properties.GetText(CVAddOnsProperties::eKeyName), L"Sh\u00F6t");
    }
}

TEST(VAddOnsPropertiesTest, EntryRowsByDataType)
{
    struct SCase
    {
        int type;
        std::string stored;
        const wchar_t* typeText;
        std::wstring defaultText;
    };
    // The user and time tokens are shown as readable placeholders, while other defaults pass
    // through as stored, even for an unknown type (16 with x). 16 and 52 lie right behind the
    // known 15 and 51.
    const SCase cases[] = {
        {0, "", L"Undefined!", L""},
        {12, "plain", L"String", L"plain"},
        {12, CVQZAddonTokens::GetTokenCurrentUser(), L"String", L"<current user>"},
        {13, "", L"UUID", L""},
        {14, CVQZAddonTokens::GetTokenDateTime(), L"Date", L"<current time>"},
        {15, "42", L"Number", L"42"},
        {51, "", L"XML", L""},
        {16, "x", L"Unknown!", L"x"},
        {52, "", L"Unknown!", L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CVQZTemplateEntry entry(CVQZTemplateEntryBase("Take", kEntry, static_cast<EVDataType>(c.type)));
        entry.SetIsMandatory(true);
        entry.SetDefault(c.stored);
        entry.SetComment("The take");
        CVAddOnsPropertiesField properties;
        ASSERT_EQ(kez::addons::FillEntryProperties(&properties, entry), &properties);
        EXPECT_EQ(RowsOf(properties), (Rows{{L"UUID", Text(kEntry)},
                                            {L"Name", L"Take"},
                                            {L"Data type", c.typeText},
                                            {L"Mandatory?", L"Yes"},
                                            {L"Default", c.defaultText},
                                            {L"Info", L"The take"}}));
    }
}

TEST(VAddOnsPropertiesTest, FillingWithoutPropertiesDoesNothing)
{
    // With nothing to fill, both functions hand back null.
    EXPECT_EQ(kez::addons::FillTemplateProperties(nullptr, Template(eTemplateTypeKez, eStageDraft), 0), nullptr);
    EXPECT_EQ(kez::addons::FillEntryProperties(nullptr, CVQZTemplateEntry()), nullptr);
}

TEST(VAddOnsPropertiesTest, SetValueKeepsTheNameAndRefusesOtherTypesAndKeys)
{
    CVAddOnsProperties properties;
    // The value must have the row's own type, here a 32-bit integer; changing it leaves the
    // internal name as it was.
    EXPECT_TRUE(properties.SetValue(CVAddOnsProperties::eKeySortID, std::int32_t{12}));
    EXPECT_EQ(properties.GetValueText(CVAddOnsProperties::eKeySortID), L"12");
    EXPECT_EQ(properties.GetInternalName<int>(CVAddOnsProperties::eKeySortID), L"SortId");
    // A text into the number, a number into a text, a missing key: nothing changes.
    EXPECT_FALSE(properties.SetValue(CVAddOnsProperties::eKeySortID, std::wstring(L"13")));
    EXPECT_FALSE(properties.SetValue(CVAddOnsProperties::eKeyName, true));
    EXPECT_FALSE(properties.SetValue(77, std::wstring(L"x")));
    EXPECT_EQ(properties.GetValueText(CVAddOnsProperties::eKeySortID), L"12");
    EXPECT_EQ(properties.GetText(CVAddOnsProperties::eKeyName), L"Unknown");
    // GetText() doesn't convert: for the number row it gives an empty text, although
    // GetValueText() shows 12.
    EXPECT_EQ(properties.GetText(CVAddOnsProperties::eKeySortID), L"");
}

TEST(VAddOnsPropertiesTest, UnknownDisplayKeyIsReportedAndEmpty)
{
    // Recorder and report state are shared with other tests, so what they left is dropped first;
    // the count of 1 then belongs to this lookup.
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    KezDebug::ResetReportStateForTests();
    CVAddOnsProperties properties;
    EXPECT_EQ(CVAddOnsProperties::GetDisplayText(0), L"");
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1U);
    // The entry list's own map holds key 0 once an entry list was made.
    CVAddOnsPropertiesField field;
    EXPECT_EQ(CVAddOnsPropertiesField::GetDisplayText(0), L"UUID");
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::ResetReportStateForTests();
}

TEST(VAddOnsPropertiesTest, ModifiedTexts)
{
    EXPECT_EQ(kez::addons::GetModifiedAtText(CTimeVQZA()), L"N/A");
    // A set time is just told apart from the missing one; its exact text isn't fixed here.
    EXPECT_NE(kez::addons::GetModifiedAtText(CTimeVQZA(1700000000)), L"N/A");
    // User id 0 gives no text, while an id that can't be found gets a text of its own.
    EXPECT_EQ(kez::addons::GetModifiedByText(0, 0), L"");
    // No cache holds the user.
    EXPECT_EQ(kez::addons::GetModifiedByText(0, 5), L"Unknown user");
}

} // namespace
} // namespace addonsproperties
