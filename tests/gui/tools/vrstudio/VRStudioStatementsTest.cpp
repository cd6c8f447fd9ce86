/*
 * Checks the parts of the setups tool that need neither a server nor a window: the RQL statement
 * builders, the typed getters of a row, the text for failed deletions and the viewer's title. Each
 * test runs a table of inputs against results spelled out in full, so a changed space or quote
 * already fails. The statements are only compared as text and never executed here.
 */
#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/TextConversion.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsEdit.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsStatements.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kez::vrstudio::test {
namespace {

// Row UUID shared by the tests below. The expected statements repeat it literally, so its text
// form must survive the way through CUUID unchanged.
const CUUID kRow(std::string("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));

TEST(VRStudioStatementsTest, EachStatementReadsExactlyAsTheServerExpectsIt)
{
    struct Case
    {
        const char* name;
        std::string statement;
        std::string expected;
    };
    const std::string insert = "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (";
    // The column's UUID comes first, then the row's.
    const std::string setValue = "RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}.{6B9908E9-BE7B-46C8-99ECC3A6748CB2D4}";
    // A quote inside a value is doubled: it's becomes 'it''s', and 'quoted' with its own quotes
    // becomes '''quoted'''. An empty value gives '', which is not NULL; clearing has its own
    // statement. A value with a NUL yields an empty statement, which callers have to take as a
    // refusal. Those inputs are built with an explicit length, because a std::string made from the
    // bare literal would end at the NUL.
    const std::vector<Case> cases = {
        {"read all", BuildSelectAllStatement(), "SELECT * FROM [kez_VRStudio_Setup]"},
        {"insert", BuildInsertStatement(3, 1, "abc"), insert + "3,1,'abc')"},
        {"insert a negative studio", BuildInsertStatement(-3, 2, "x"), insert + "-3,2,'x')"},
        {"insert an empty value", BuildInsertStatement(1, 1, ""), insert + "1,1,'')"},
        {"insert doubles quotes", BuildInsertStatement(1, 2, "it's"), insert + "1,2,'it''s')"},
        {"insert keeps an injection inside the literal", BuildInsertStatement(1, 3, "x'); RQL DEL {a}.{b} --"),
         insert + "1,3,'x''); RQL DEL {a}.{b} --')"},
        {"insert UTF-8 as it is", BuildInsertStatement(1, 4, "Gr\xc3\xb6\xc3\x9f"),
         insert + "1,4,'Gr\xc3\xb6\xc3\x9f')"},
        {"insert refuses a NUL", BuildInsertStatement(1, 5, std::string("a\0b", 3)), ""},
        {"set", BuildSetValueStatement(kRow, "new"), setValue + " = 'new'"},
        {"set doubles quotes", BuildSetValueStatement(kRow, "'quoted'"), setValue + " = '''quoted'''"},
        {"set refuses a NUL", BuildSetValueStatement(kRow, std::string("\0", 1)), ""},
        {"clear", BuildClearValueStatement(kRow), setValue + " = NULL"},
        // The row is named by the StudioID column, never by the table.
        {"delete", BuildDeleteStatement(kRow),
         "RQL DEL {97278B57-AC75-4057-A9E12A013A1BC4F5}.{6B9908E9-BE7B-46C8-99ECC3A6748CB2D4}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.statement, c.expected) << c.name;
}

TEST(VRStudioStatementsTest, TheRowReadsAbsentOrNullColumnsAsZeroOrNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(CRowKezVRStudioSetup&)> fill;
        short studio;
        short camera;
        // Null: no value at all.
        const wchar_t* value;
    };
    // A getter returns a value only if the column is there, is not null and has the expected type.
    // The last case stores long where short and text are expected, and it reads like an empty row
    // instead of being converted.
    const std::vector<Case> cases = {
        {"all set",
         [](CRowKezVRStudioSetup& row) {
             row.AddColumn<short>(CRowKezVRStudioSetup::eColStudioID, -3);
             row.AddColumn<short>(CRowKezVRStudioSetup::eColCameraID, 7);
             row.AddColumn<std::wstring>(CRowKezVRStudioSetup::eColValue, L"abc");
         },
         -3, 7, L"abc"},
        {"nothing set", [](CRowKezVRStudioSetup&) {}, 0, 0, nullptr},
        {"null columns",
         [](CRowKezVRStudioSetup& row) {
             row.AddNullColumn<short>(CRowKezVRStudioSetup::eColStudioID);
             row.AddNullColumn<short>(CRowKezVRStudioSetup::eColCameraID);
             row.AddNullColumn<std::wstring>(CRowKezVRStudioSetup::eColValue);
         },
         0, 0, nullptr},
        {"columns of another type",
         [](CRowKezVRStudioSetup& row) {
             row.AddColumn<long>(CRowKezVRStudioSetup::eColStudioID, 5);
             row.AddColumn<long>(CRowKezVRStudioSetup::eColValue, 6);
         },
         0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowKezVRStudioSetup row(kRow);
        c.fill(row);
        EXPECT_EQ(row.GetStudioID(), c.studio);
        EXPECT_EQ(row.GetCameraID(), c.camera);
        const AD<std::wstring>* value = row.GetValue();
        // A missing value can show at two levels, as no column object or as an object holding
        // nothing. Callers must test both, and the test accepts either as "no value".
        const std::wstring* text = value ? value->Get() : nullptr;
        if (c.value) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, c.value);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        EXPECT_EQ(row.GetRowUUID(), kRow);
    }
    // The same UUID that the set and clear statements above use to address the Value column.
    EXPECT_EQ(CRowKezVRStudioSetup::GetColumnUUID(CRowKezVRStudioSetup::eColValue),
              CUUID(std::string("24ECDF9B-0B55-4880-9A2528C829776B8E")));
    // A column id without a UUID and a row made without one both answer with the null UUID instead
    // of failing.
    EXPECT_TRUE(CRowKezVRStudioSetup::GetColumnUUID(4).IsNull());
    EXPECT_TRUE(CRowKezVRStudioSetup().GetRowUUID().IsNull());
}

TEST(VRStudioDeleteTextTest, TheFailureTextCountsWhatWasNotSent)
{
    const std::wstring reason = L"\nThe reason for it is that you are not logged in as an Administrator.";
    struct Case
    {
        std::size_t failed;
        std::size_t selected;
        std::wstring text;
    };
    // The wording depends on both counts. No failure gives no text, 1 of 1 the singular, and all
    // of several "None of". Anything between names both numbers. The 1 of 4 case shows that a
    // single failure alone does not select the singular sentence.
    const std::vector<Case> cases = {
        {0, 3, L""},
        {1, 1, L"The selected Kez VR Studio Setup could not be deleted!" + reason},
        {1, 4, L"1 of 4 selected Kez VR Studio Setups could not be deleted!" + reason},
        {3, 3, L"None of the selected Kez VR Studio Setups could be deleted!" + reason},
        {2, 5, L"2 of 5 selected Kez VR Studio Setups could not be deleted!" + reason},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKezVRStudioSetupsView::BuildDeleteFailureText(c.failed, c.selected), c.text)
            << c.failed << " of " << c.selected;
}

TEST(VRStudioViewerTitleTest, TheTitleNamesWhatTheRowsShare)
{
    struct Case
    {
        bool several;
        std::wstring studio;
        std::wstring camera;
        std::wstring title;
    };
    // An empty id means that the rows do not share it, so it is left out, and "and" appears only
    // when both are given. The flag decides nothing but "Setup" or "Setups". With both ids empty
    // the title keeps the space after that word.
    const std::vector<Case> cases = {
        {false, L"3", L"1", L"View VR Studio Setup for Studio '3' and Camera '1'"},
        {true, L"3", L"", L"View VR Studio Setups for Studio '3'"},
        {true, L"", L"1", L"View VR Studio Setups for Camera '1'"},
        {true, L"", L"", L"View VR Studio Setups "},
        {false, L"", L"", L"View VR Studio Setup "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKezVRStudioSetupsEdit::BuildTitle(c.several, c.studio, c.camera), c.title)
            << kez::utils::WideToUtf8(c.title);
}

} // namespace
} // namespace kez::vrstudio::test
