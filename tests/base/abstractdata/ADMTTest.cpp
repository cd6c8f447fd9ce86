/*
 * Exercises the two locked holder families through the common base pointer: which family a factory
 * returns, how Assign hands the old value to another locked holder, and whether a copy stays whole
 * while another thread writes. The factories return raw pointers, which the tests put into
 * unique_ptr at once.
 */
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ADMT, FamiliesOfLockedHolders)
{
    ADMT<std::wstring> owned(AD<std::wstring>(L"host"));
    std::unique_ptr<KezAD::ADBase> clone(owned.Clone());
    ASSERT_NE(dynamic_cast<ADMT<std::wstring>*>(clone.get()), nullptr);
    EXPECT_NE(static_cast<ADMT<std::wstring>*>(clone.get())->Get(), owned.Get());
    std::unique_ptr<KezAD::ADBase> reference(owned.CreateReference());
    ASSERT_NE(dynamic_cast<ADpMT<std::wstring>*>(reference.get()), nullptr);
    EXPECT_EQ(static_cast<ADpMT<std::wstring>*>(reference.get())->Get(), owned.Get());
    EXPECT_NE(dynamic_cast<ADMT<std::wstring>*>(std::unique_ptr<KezAD::ADBase>(owned.CreateNull()).get()), nullptr);
    EXPECT_TRUE(owned.IsSameType(AD<std::wstring>()));

    std::wstring target = L"t";
    ADpMT<std::wstring> ref(&target);
    std::unique_ptr<KezAD::ADBase> refClone(ref.Clone());
    // The clone of a reference carries the same address, and SetDefault further down leaves that
    // address alone.
    EXPECT_EQ(static_cast<ADpMT<std::wstring>*>(refClone.get())->Get(), &target);
    ref.SetDefault();
    EXPECT_EQ(ref.Get(), &target);
}

TEST(ADMT, PreviousHoldersThatAreLockedDoNotDeadlock)
{
    ADMT<unsigned long> a(AD<unsigned long>(1));
    ADMT<unsigned long> previous;
    bool changed = false;
    // Both a and previous are locked holders, so one call deals with two locks: a goes from 1 to 2
    // and previous receives the 1.
    a.Assign(AD<unsigned long>(2), &changed, &previous);
    EXPECT_TRUE(changed);
    EXPECT_EQ(*a.Get(), 2u);
    EXPECT_EQ(*previous.Get(), 1u);

    std::uint64_t x = 1;
    std::uint64_t y = 2;
    ADpMT<std::uint64_t> ref(&x);
    ADpMT<std::uint64_t> oldRef;
    ref.Assign(ADpMT<std::uint64_t>(&y), &changed, &oldRef);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ref.Get(), &y);
    EXPECT_EQ(oldRef.Get(), &x);
    // Source and target are one locked holder here, and the call still has to return.
    ref.Assign(ref, &changed);
    EXPECT_FALSE(changed);
}

TEST(ADMT, ConcurrentWritersAndReaders)
{
    ADMT<std::wstring> shared(AD<std::wstring>(L"Determining..."));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // The clone belongs to this thread, so its text can be read while the writer goes on.
            std::unique_ptr<KezAD::ADBase> copy(shared.Clone());
            const std::wstring* value = static_cast<AD<std::wstring>*>(copy.get())->Get();
            ASSERT_NE(value, nullptr);
            ASSERT_TRUE(*value == L"Determining..." || *value == L"host.example" || *value == L"other.example");
            ++reads;
        }
    });
    const int kWrites = 20000;
    // The last i is 19999, which is odd, so the final text is L"host.example".
    for (int i = 0; i < kWrites; ++i)
        shared.Set(i % 2 ? L"host.example" : L"other.example");
    while (reads.load() == 0)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(*shared.Get(), L"host.example");
}

} // namespace
