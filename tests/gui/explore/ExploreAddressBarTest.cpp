/*
 * Checks that the address combo follows folder renames, whether they come from editing a tree
 * label or directly from the engine. The fixture puts one server in the tree, builds three nested
 * folders and selects the innermost. The test then renames the folders in turn and runs the event
 * loop until the combo shows the new path.
 */
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"

#include "ExploreViewFixture.h"
#include "support/AsciiText.h"

#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/ComboBox.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kez::ui::test::RunLoopUntil;

using kez::test::Narrow;

// The explorer of the program with the server "Studio" in its tree and the folder
// /Shows/Sport/Takes shown.
class ExploreAddressBarTest : public kez::test::ExploreViewFixture
{
protected:
    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from there, so without this check
        // the code below would go on with an unfinished fixture.
        if (HasFatalFailure())
            return;
        tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
        bar = CVExploreToolBarServersAndFolders::Get(explore);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(tree->AttachServer(serverId, false));
        ASSERT_TRUE(RunLoopUntil([&] { return tree->GetIndexedServerCount() == 1; }));
        shows = AddContainer(CUUID(), "Shows", 1);
        sport = AddContainer(shows, "Sport", 1);
        takes = AddContainer(sport, "Takes", 1);
        ASSERT_TRUE(tree->SelectFolderOrProject(serverId, takes, nullptr, CUUID()));
        ASSERT_TRUE(WaitForLoad());
        ASSERT_EQ(Shown(), Prefix() + "\\Shows\\Sport\\Takes");
    }

    // Server id 3 gives "3:", and a full address then reads 3:\Shows\Sport\Takes.
    std::string Prefix() const { return std::to_string(serverId) + ":"; }
    // What the address combo shows.
    std::string Shown() const
    {
        std::wstring text;
        // Without a combo window the text stays empty, which a waiting caller sees as not yet
        // equal.
        if (CComboBox* window = bar->GetAddressComboButton()->GetComboBox())
            window->GetWindowText(text);
        return Narrow(text);
    }

    CVExploreViewServersAndFolders* tree = nullptr;
    CVExploreToolBarServersAndFolders* bar = nullptr;
    CUUID shows;
    CUUID sport;
    CUUID takes;
};

TEST_F(ExploreAddressBarTest, TheAddressFollowsARenameOfTheShownFolderOrOneAboveIt)
{
    struct SCase
    {
        const char* what;
        CUUID folder;
        std::string name;
        bool inTree; // renamed by editing its tree item, else by another session
        std::string address;
    };
    // The cases build on each other and must keep their order: the last renames only Sport but
    // expects Series and Take 1 from the two before.
    const SCase cases[] = {
        {"the shown folder, in the tree", takes, "Take 1", true, "\\Shows\\Sport\\Take 1"},
        {"a folder above it, in the tree", shows, "Series", true, "\\Series\\Sport\\Take 1"},
        {"a folder above it, on the server", sport, "Games", false, "\\Series\\Games\\Take 1"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inTree) {
            HTREEITEM item = tree->GetItemOfServerAndUUID(serverId, c.folder);
            ASSERT_NE(item, nullptr);
            const std::wstring name(c.name.begin(), c.name.end());
            tree->EndLabelEdit(item, &name, true);
        } else {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(engine->Rename(session, c.folder, c.name, error)) << error.GetText();
        }
        const std::string expected = Prefix() + c.address;
        // Each check runs at most 1000 idle passes, so an OnIdle that keeps asking for more cannot
        // hold the loop forever.
        EXPECT_TRUE(RunLoopUntil(
            [&] {
                // The server's changes reach the tree from the application's idle passes.
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                return Shown() == expected;
            },
            5000))
            << Shown();
        EXPECT_EQ(Narrow(bar->GetCurrentAddress()), expected);
        // A rename changes the name but not the UUID, so the selected folder must still be the
        // same.
        EXPECT_EQ(tree->GetCurrentFolder(), takes);
    }
}

} // namespace
