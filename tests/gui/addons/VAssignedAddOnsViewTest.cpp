/*
 * Checks how an add-on error becomes a message: first the text alone, over a table of codes, then
 * the box that shows it. Neither test needs a view window or a server, since both call static
 * functions of the view.
 */
#include "gui/addons/VAssignedAddOnsView.h"

#include "gui/controls/KezDbManagerApp.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace NVQZAddons;

namespace {

// The four detail numbers come back as "[1,2,3,4]" in the expected text. The first number of the
// error does not appear there.
const CVDBConstants::DBERROR kDiskFull(-32700, CVDBConstants::DBERROR::Detail(1, 2, 3, 4), "disk full");

// Parts are joined by a blank line, and an empty prefix leaves no blank line behind. The same
// database error is passed with each code, yet its text is added only for eErrorDBError. Success
// gives an empty text even with a prefix.
TEST(VAssignedAddOnsViewTest, TheMessageHasThePrefixTheAddOnTextAndForDatabaseErrorsTheDatabaseText)
{
    const std::wstring prefix = L"CVAssignedAddOnsView::GetAddonsAssigned - GetAddons";
    const std::wstring db = L"DB-Error: disk full - Error code = " + std::wstring(L"[1,2,3,4]");
    struct Case
    {
        std::wstring prefix;
        EVErrorCode code;
        std::wstring expected;
    };
    const Case cases[] = {
        {prefix, eErrorSuccess, L""},
        {L"", eErrorSuccess, L""},
        {prefix, eErrorNotFound, prefix + L"\n\nAddOn-Error: Specific: NotFound"},
        {L"", eErrorDBError, L"AddOn-Error: Server: DBError\n\n" + db},
        {prefix, eErrorDBError, prefix + L"\n\nAddOn-Error: Server: DBError\n\n" + db},
        {L"", eErrorUnknown, L"AddOn-Error: General: Unknown"},
        {L"", eErrorServerSessionInvalid, L"AddOn-Error: Server: ServerSessionInvalid"},
        {L"", eErrorCantDeleteTemplateHasAssignedSystemObjects,
         L"AddOn-Error: Specific: CantDeleteTemplateHasAssignedSystemObjects"},
        {L"", eErrorRQLRowDeleted, L"AddOn-Error: Internal: RQLRowDeleted"},
        {L"", eErrorXXX, L"AddOn-Error: Internal: XXX"},
        {L"", static_cast<EVErrorCode>(3), L"AddOn-Error: Not handled yet"},
        {L"", static_cast<EVErrorCode>(27), L"AddOn-Error: Not handled yet"},
        {L"", static_cast<EVErrorCode>(28), L"AddOn-Error: Not handled yet"},
        {L"", static_cast<EVErrorCode>(39), L"AddOn-Error: Not handled yet"},
        {L"", static_cast<EVErrorCode>(31999), L"AddOn-Error: Not handled yet"},
        {L"", static_cast<EVErrorCode>(32001), L"AddOn-Error: Not handled yet"},
        {prefix, static_cast<EVErrorCode>(-1), prefix + L"\n\nAddOn-Error: Not handled yet"},
    };
    // The numeric code is printed on failure, because the cast values in the table have no name
    // and several rows expect the same text.
    for (const Case& c : cases)
        EXPECT_EQ(CVAssignedAddOnsView::GetAddOnErrorText(c.prefix, c.code, kDiskFull), c.expected)
            << static_cast<int>(c.code);
}

TEST(VAssignedAddOnsViewTest, TheBoxShowsWithTheExclamationIconAndNothingShowsForSuccess)
{
    kez::test::MessageBoxResponder responder;
    // The call with success comes first. If it raised a box as well, the count at the end would be
    // 2 instead of 1.
    CVAssignedAddOnsView::ShowAddOnError(L"prefix", eErrorSuccess, kDiskFull);
    CVAssignedAddOnsView::ShowAddOnError(L"prefix", eErrorExists, kDiskFull);
    // The box is shown from the message loop, not necessarily inside the call, so the test lets
    // the loop run until one has been recorded.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return responder.Count() >= 1; }));
    const auto box = responder.Last();
    EXPECT_EQ(box.text, L"prefix\n\nAddOn-Error: Specific: Exists");
    // The mask leaves only the icon bits, so the button style of the box does not matter here.
    EXPECT_EQ(box.type & 0xF0u, MB_ICONEXCLAMATION);
    EXPECT_EQ(box.caption, GetApplicationName());
    EXPECT_EQ(responder.Count(), 1u);
}

} // namespace
