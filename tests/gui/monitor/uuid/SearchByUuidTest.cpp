#include "gui/monitor/duplicates/ObjectSearchFixture.h"
#include "gui/monitor/uuid/DlgSearchByUUID.h"

#include "gui/platform/ui/Beep.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

constexpr const wchar_t* kUuid = L"49DEE533-C6FB-4837-9841-B0BF403E0C89";

class SearchByUuidTest : public ObjectSearchTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ObjectSearchTest::SetUp());
        kez::ui::SetBeepHook([this](UINT) { ++beeps; });
        CDlgSearchByUUID::Display(nullptr);
        dialog = CDlgSearchByUUID::GetOpen();
        ASSERT_NE(dialog, nullptr);
    }

    void TearDown() override
    {
        if (CDlgSearchByUUID* open = CDlgSearchByUUID::GetOpen())
            open->DestroyWindow();
        kez::ui::SetBeepHook({});
        ObjectSearchTest::TearDown();
    }

    std::wstring Text() const
    {
        std::wstring text;
        dialog->GetUuidEdit().GetWindowText(text);
        return text;
    }

    long Caret() const
    {
        long start = 0;
        long end = 0;
        dialog->GetUuidEdit().GetSel(start, end);
        return end;
    }

    void Type(const std::wstring& text) { dialog->GetUuidEdit().SetWindowText(text.c_str()); }

    CDlgSearchByUUID* dialog = nullptr;
    int beeps = 0;
};

TEST_F(SearchByUuidTest, CaptionNamesTheChosenServer)
{
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption,
              L"Search by UUID on server '" + connection->GetServerName() + L"@" + connection->GetHost() + L"'");
    EXPECT_FALSE(dialog->GetPropertiesButton().IsWindowEnabled());
}

TEST_F(SearchByUuidTest, TextIsCorrectedOnEveryChange)
{
    const std::wstring uuid = kUuid;
    std::wstring lower = uuid;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    const struct
    {
        const char* name;
        std::wstring typed;
        std::wstring shown;
        long caret; // -1: not checked
        bool enabled;
        int beeps;
        std::size_t boxes;
    } cases[] = {
        {"eight digits stay", L"12345678", L"12345678", -1, false, 0, 0},
        {"ninth digit gets its separator", L"123456789", L"12345678-9", 10, false, 0, 0},
        {"a typed separator in place is kept", L"12345678-9", L"12345678-9", -1, false, 0, 0},
        {"a stray separator is dropped", L"1234-5678", L"12345678", 8, false, 0, 0},
        {"brackets around a UUID are dropped", L"{" + uuid + L"}", uuid, 36, true, 1, 0},
        {"a valid UUID in another form becomes canonical", lower, uuid, 36, true, 1, 0},
        {"a line break after a UUID is removed", uuid + L"\r\n", uuid, 36, true, 0, 0},
        {"text beyond 36 characters is cut", uuid + L"00", uuid, 36, true, 0, 0},
        {"one wrong letter disappears with a sound", L"1234x", L"1234", 4, false, 1, 0},
        {"one wrong letter several times: the first goes", L"12x4x6", L"124?6", 2, false, 1, 0},
        {"two wrong letters are replaced and named", L"12yx", L"12??", 2, false, 0, 1},
        {"an emptied edit disables the button", L"", L"", -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type(L"1");
        beeps = 0;
        boxes.Clear();
        Type(c.typed);
        EXPECT_EQ(Text(), c.shown);
        if (c.caret >= 0) {
            EXPECT_EQ(Caret(), c.caret);
        }
        EXPECT_EQ(dialog->GetPropertiesButton().IsWindowEnabled() != FALSE, c.enabled);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(boxes.Count(), c.boxes);
    }
}

TEST_F(SearchByUuidTest, WarningNamesEachWrongCharacterOnceInOrder)
{
    Type(L"1z2y3z");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Warning");
    EXPECT_EQ(boxes.Last().text,
              L"The UUID string contained 2 characters that are not allowed!\nThey have been automatically replaced "
              L"by '?' (or by '-' in case it is on the position of a delimiter)!\nPlease correct the wrong UUID "
              L"string now.\nThe invalid characters were: 'y' 'z'!");
    EXPECT_EQ(Text(), L"1?2?3?");
}

TEST_F(SearchByUuidTest, LookUpOpensPropertiesOrSaysWhy)
{
    const CUUID folder = AddFolder("Assets");
    const CUUID tree = AddFile(folder, "tree.png", kTypeImage, 0x77, 1000, 4096);
    ASSERT_FALSE(tree.IsNull());
    const std::wstring found = kez::utils::Utf8ToWide(tree.ToString_8_4_4_4_12());
    const struct
    {
        const char* name;
        std::wstring typed;
        std::wstring box; // empty: the sheet opens
    } cases[] = {
        {"found", found, L""},
        {"not on the server", kUuid,
         L"An object with this UUID could not be found on server '" +
             CKezDbServerBase::GetDisplayName(connection.get()) + L"'!"},
        {"malformed", L"1234", L"The UUID you entered is not a valid UUID!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation.properties.clear();
        boxes.Clear();
        Type(c.typed);
        dialog->OnOK();
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
            ASSERT_EQ(navigation.properties.size(), 1u);
            const RecordingNavigation::SProperties& shown = navigation.properties.front();
            EXPECT_EQ(shown.serverId, serverId);
            EXPECT_EQ(shown.uuid, tree);
            EXPECT_EQ(shown.name, L"tree.png");
            EXPECT_EQ(shown.type, kTypeImage);
            EXPECT_EQ(shown.size, 4096u);
        } else {
            EXPECT_TRUE(navigation.properties.empty());
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
        }
        // The window stays for further look-ups.
        EXPECT_EQ(CDlgSearchByUUID::GetOpen(), dialog);
    }
}

TEST_F(SearchByUuidTest, NoServerSelected)
{
    dialog->DetachAllServers();
    Type(kUuid);
    dialog->OnOK();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthere is no server selected.");
    EXPECT_TRUE(navigation.properties.empty());
}

TEST_F(SearchByUuidTest, DisplayBringsUpTheOpenWindow)
{
    CDlgSearchByUUID::Display(nullptr);
    EXPECT_EQ(CDlgSearchByUUID::GetOpen(), dialog);
}

} // namespace
} // namespace kez::monitor::test
