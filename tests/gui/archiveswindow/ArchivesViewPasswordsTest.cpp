/*
 * Checks how the content list remembers archive passwords, first through the view's own methods
 * and then through the process-wide password seam that the list answers. Both tests run on the
 * hosted frame of ContentListTest, whose SetUp creates the live view. The second test destroys
 * that frame halfway, so it sees the seam with and without a content list behind it.
 */
#include "ArchivesViewTestFrame.h"

#include "base/platform/kezdbi/VPWD.h"
#include "gui/archiveswindow/ArchivesViewPasswords.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kez::test::ContentListTest;

TEST_F(ContentListTest, PasswordMapRemembersByExactPathAndForgetsOnEmpty)
{
    const std::wstring a = L"/srv/a.kza";
    const std::wstring upperA = L"/srv/A.kza";
    const struct
    {
        const char* step;
        std::wstring setPath; // empty: no Set in this step
        const char* setPassword;
        std::wstring askPath;
        bool has;
        const char* got; // nullptr: Get answers false
    } steps[] = {
        {"unknown path", L"", "", a, false, nullptr},
        {"remembered", a, "secret", a, true, "secret"},
        {"other letter case is another archive", L"", "", upperA, false, nullptr},
        {"overwritten", a, "second", a, true, "second"},
        {"second archive apart", upperA, "upper", upperA, true, "upper"},
        {"first kept", L"", "", a, true, "second"},
        {"empty password removes", a, "", a, false, nullptr},
        {"empty for an unknown path does nothing", L"/srv/none.kza", "", upperA, true, "upper"},
    };
    // The steps share one view, so a row builds on what the rows before it stored: "first kept"
    // expects "second" from the "overwritten" step, although upperA was set in between.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (!s.setPath.empty())
            view->SetArchivePassword(s.setPath, CVPWD(s.setPassword));
        EXPECT_EQ(view->HasArchivePassword(s.askPath), s.has);
        // Starts non-empty to show that a failed Get also clears its output: for the unknown path
        // the text must be "", not "left over".
        CVPWD out("left over");
        EXPECT_EQ(view->GetArchivePassword(s.askPath, out), s.got != nullptr);
        EXPECT_EQ(out.Unscrambled(), s.got ? s.got : "");
    }
}

TEST_F(ContentListTest, SeamAnswersFromTheLiveContentListAndForgetsWithIt)
{
    kez::shell::IArchivePasswords* previous = kez::archiveswindow::InstallArchivePasswords();
    kez::shell::IArchivePasswords& passwords = kez::shell::GetArchivePasswords();
    EXPECT_TRUE(passwords.IsAvailable());
    passwords.SetArchivePassword(L"/srv/a.kza", CVPWD("secret"));
    EXPECT_TRUE(view->HasArchivePassword(L"/srv/a.kza"));
    CVPWD out;
    EXPECT_TRUE(passwords.GetArchivePassword(L"/srv/a.kza", out));
    EXPECT_EQ(out.Unscrambled(), "secret");

    // The window goes: nothing is remembered any more, and nothing can be.
    frame->DestroyWindow();
    // TearDown destroys the frame when this pointer is set, so clearing it prevents a second
    // DestroyWindow.
    frame = nullptr;
    EXPECT_FALSE(passwords.IsAvailable());
    EXPECT_FALSE(passwords.HasArchivePassword(L"/srv/a.kza"));
    EXPECT_FALSE(passwords.GetArchivePassword(L"/srv/a.kza", out));
    EXPECT_TRUE(out.IsEmpty());
    passwords.SetArchivePassword(L"/srv/a.kza", CVPWD("again"));
    EXPECT_FALSE(passwords.HasArchivePassword(L"/srv/a.kza"));
    kez::shell::SetArchivePasswords(previous);
}

} // namespace
