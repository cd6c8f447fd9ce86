#include "base/platform/singles/WindowMarker.h"
#include "base/platform/singles/KnownFolders.h"

#include "support/SteppedChild.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using KezSingles::CWindowMarkerLock;
using KezSingles::IsWindowMarkerPresent;

constexpr wchar_t kTitle[] = L"KezDbManager-Import-Test";

TEST(WindowMarker, IsSeenWhileHeldInThisProcess)
{
    EXPECT_FALSE(IsWindowMarkerPresent(kTitle));
    {
        CWindowMarkerLock first(kTitle);
        ASSERT_TRUE(first.IsHeld());
        CWindowMarkerLock second(kTitle);
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(IsWindowMarkerPresent(kTitle));
        EXPECT_FALSE(IsWindowMarkerPresent(L"Another-Title"));
        first.Release();
        EXPECT_TRUE(IsWindowMarkerPresent(kTitle)) << "the second window still exists";
    }
    EXPECT_FALSE(IsWindowMarkerPresent(kTitle));
    EXPECT_EQ(KezSingles::GetWindowMarkerFile(kTitle).parent_path(), KezSingles::GetPrivateTempFolder());
}

TEST(WindowMarker, IsSeenFromAnotherProcessUntilReleased)
{
    std::unique_ptr<CWindowMarkerLock> lock;
    kez::test::SteppedChild holder(2, [&](int round) {
        if (round == 0) {
            lock = std::make_unique<CWindowMarkerLock>(kTitle);
            return lock->IsHeld() ? 'h' : 'f';
        }
        lock.reset();
        return 'r';
    });
    ASSERT_TRUE(holder.Started());
    EXPECT_FALSE(IsWindowMarkerPresent(kTitle));
    ASSERT_EQ(holder.Ask(), 'h');
    EXPECT_TRUE(IsWindowMarkerPresent(kTitle));
    EXPECT_TRUE(IsWindowMarkerPresent(kTitle)) << "a query takes no lock that stays";
    ASSERT_EQ(holder.Ask(), 'r');
    EXPECT_FALSE(IsWindowMarkerPresent(kTitle));
    EXPECT_TRUE(holder.Finish());
}

TEST(WindowMarker, GoesWithAHolderThatDies)
{
    kez::test::SteppedChild holder(2, [](int round) {
        if (round == 0)
            return (new CWindowMarkerLock(kTitle))->IsHeld() ? 'h' : 'f';
        ::_exit(0);
    });
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(holder.Ask(), 'h');
    EXPECT_TRUE(IsWindowMarkerPresent(kTitle));
    EXPECT_EQ(holder.Ask(), '\0');
    holder.Finish();
    EXPECT_FALSE(IsWindowMarkerPresent(kTitle));
}

TEST(WindowMarker, RefusesTitlesThatAreNoFileName)
{
    const std::wstring titles[] = {
        L"", L".", L"..", L"../escape", L"a/b", std::wstring(201, L'x'), std::wstring(L"nul\0inside", 10)};
    for (const std::wstring& title : titles) {
        EXPECT_FALSE(KezSingles::IsValidWindowMarkerTitle(title)) << title.size();
        EXPECT_TRUE(KezSingles::GetWindowMarkerFile(title).empty());
        CWindowMarkerLock lock(title);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_FALSE(IsWindowMarkerPresent(title));
    }
    EXPECT_TRUE(KezSingles::IsValidWindowMarkerTitle(std::wstring(200, L'x')));
}

} // namespace
