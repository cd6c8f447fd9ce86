#include "base/serverdata/VQZStringPool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(VQZStringPoolTest, EqualTextsShareOneStringThatStaysValid)
{
    CVQZStringPool pool;
    std::wstring text = L"Administrator";
    const std::wstring* first = pool.GetPooledString(text);
    text = L"changed";
    const std::wstring* second = pool.GetPooledString(L"Administrator");
    const std::wstring* other = pool.GetPooledString(L"Guest");
    for (int i = 0; i < 1000; ++i)
        pool.GetPooledString(L"filler " + std::to_wstring(i));

    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_EQ(*first, L"Administrator");
    EXPECT_EQ(*other, L"Guest");
    EXPECT_EQ(pool.GetSize(), 1002u);
}

TEST(VQZStringPoolTest, EmptyAndNarrowTextsArePooledLikeAnyOther)
{
    CVQZStringPool wide;
    CVQZStringPoolA narrow;
    EXPECT_EQ(wide.GetPooledString(L""), wide.GetPooledString(std::wstring()));
    EXPECT_EQ(narrow.GetPooledString("<Template/>"), narrow.GetPooledString(std::string("<Template/>")));
    EXPECT_EQ(*narrow.GetPooledString("x"), "x");
}

TEST(VQZStringPoolTest, ThreadsAddingTheSameTextsGetTheSameStrings)
{
    CVQZStringPool pool;
    constexpr int kThreads = 8;
    constexpr int kTexts = 500;
    std::vector<std::vector<const std::wstring*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTexts; ++i)
                seen[t].push_back(pool.GetPooledString(L"name " + std::to_wstring(i)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(pool.GetSize(), static_cast<std::size_t>(kTexts));
}

} // namespace
