#include "base/servers/ConnectionLostDistributor.h"
#include "base/servers/KezDbIGroupChangedDistributor.h"
#include "base/servers/KezDbIUserChangedDistributor.h"
#include "base/servers/KezDbServerServerChangedDistributor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

class RecordingGroupReceiver : public CKezDbIGroupChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) override
    {
        m_received.push_back(para.id);
        if (m_onNotification)
            m_onNotification(this);
    }

    std::vector<std::int16_t> m_received;
    std::function<void(RecordingGroupReceiver*)> m_onNotification;
};

class OtherReceiver : public CKezDbIUserChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) override { ++m_count; }
    int m_count = 0;
};

// Receivers at ascending addresses, so map order is array order.
struct ReceiverSet
{
    RecordingGroupReceiver receivers[3];
};

TEST(UpdateDistributorTest, RegistrationKeepsTheActiveCount)
{
    CKezDbIGroupChangedDistributor distributor;
    RecordingGroupReceiver a;
    RecordingGroupReceiver b;
    std::size_t count = 99;

    EXPECT_FALSE(distributor.Register(nullptr, true, &count));
    EXPECT_EQ(count, 99u) << "null is refused before anything is reported";

    EXPECT_TRUE(distributor.Register(&a, true, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(a.GetDistributor(), &distributor);
    EXPECT_FALSE(distributor.Register(&a, false, &count)) << "a receiver appears once";
    EXPECT_EQ(count, 1u) << "the count is still reported";
    EXPECT_TRUE(distributor.Register(&b, false, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(distributor.GetNumberOfReceivers(), 2u);
    EXPECT_EQ(distributor.GetNumberOfActiveReceivers(), 1u);

    bool active = true;
    EXPECT_TRUE(distributor.IsRegistered(&b, &active));
    EXPECT_FALSE(active);
    active = true;
    RecordingGroupReceiver stranger;
    EXPECT_FALSE(distributor.IsRegistered(&stranger, &active));
    EXPECT_TRUE(active) << "the flag is reported only for a registered receiver";

    EXPECT_FALSE(distributor.Activate(&a, true, &count)) << "already active";
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(distributor.Activate(&b, true, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(distributor.Activate(&stranger, false, &count));
    EXPECT_EQ(count, 2u);

    EXPECT_TRUE(distributor.UnRegister(&a, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(a.GetDistributor(), nullptr);
    EXPECT_FALSE(distributor.UnRegister(&a, &count));
    EXPECT_EQ(count, 1u);

    IVUpdateDistributor::ReceiverMap copy{{&a, true}};
    EXPECT_TRUE(distributor.GetReceivers(copy));
    EXPECT_EQ(copy, (IVUpdateDistributor::ReceiverMap{{&b, true}})) << "the copy replaces the caller's map";
}

TEST(UpdateDistributorTest, DeliversInAddressOrderToActiveReceiversOnly)
{
    CKezDbIGroupChangedDistributor distributor;
    auto set = std::make_unique<ReceiverSet>();
    std::vector<std::int16_t> order;
    for (RecordingGroupReceiver& r : set->receivers)
        r.m_onNotification = [&order, &set](RecordingGroupReceiver* self) {
            order.push_back(static_cast<std::int16_t>(self - set->receivers));
        };
    // Registered out of order: delivery follows the address, not the registration.
    ASSERT_TRUE(distributor.Register(&set->receivers[2], true));
    ASSERT_TRUE(distributor.Register(&set->receivers[0], true));
    ASSERT_TRUE(distributor.Register(&set->receivers[1], false));

    distributor.Distribute({SChangePara::eAdded, 7});
    EXPECT_EQ(order, (std::vector<std::int16_t>{0, 2}));
    EXPECT_TRUE(set->receivers[1].m_received.empty());

    ASSERT_TRUE(distributor.Activate(&set->receivers[1], true));
    order.clear();
    distributor.Distribute({SChangePara::eModified, 8});
    EXPECT_EQ(order, (std::vector<std::int16_t>{0, 1, 2}));
    EXPECT_EQ(set->receivers[1].m_received, (std::vector<std::int16_t>{8}));
}

TEST(UpdateDistributorTest, AReceiverOfAnotherInterfaceEndsTheWalk)
{
    struct Mixed
    {
        RecordingGroupReceiver first;
        OtherReceiver second;
        RecordingGroupReceiver third;
    };
    auto mixed = std::make_unique<Mixed>();
    CKezDbIGroupChangedDistributor distributor;
    ASSERT_TRUE(distributor.Register(&mixed->first, true));
    // Only the untyped base lets a receiver of another kind in.
    ASSERT_TRUE(distributor.AddReceiver(&mixed->second, true));
    ASSERT_TRUE(distributor.Register(&mixed->third, true));

    distributor.Distribute({SChangePara::eAdded, 1});
    EXPECT_EQ(mixed->first.m_received.size(), 1u);
    EXPECT_EQ(mixed->second.m_count, 0);
    EXPECT_TRUE(mixed->third.m_received.empty());
}

TEST(UpdateDistributorTest, ReceiversMayUnregisterDuringDelivery)
{
    struct SCase
    {
        const char* what;
        // Index of the receiver that unregisters, and whom.
        int actor;
        int removed;
        // Who gets the first and the second record.
        std::vector<int> firstRecord;
        std::vector<int> secondRecord;
    };
    const std::vector<SCase> cases = {
        {"itself", 0, 0, {0, 1, 2}, {1, 2}},
        {"a later one, which still gets the record of the copy", 0, 2, {0, 1, 2}, {0, 1}},
        {"an earlier one", 2, 0, {0, 1, 2}, {1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CKezDbIGroupChangedDistributor distributor;
        auto set = std::make_unique<ReceiverSet>();
        std::vector<int> reached;
        for (RecordingGroupReceiver& r : set->receivers) {
            ASSERT_TRUE(distributor.Register(&r, true));
            r.m_onNotification = [&](RecordingGroupReceiver* self) {
                const int index = static_cast<int>(self - set->receivers);
                reached.push_back(index);
                if (index == c.actor)
                    distributor.UnRegister(&set->receivers[c.removed]);
            };
        }
        distributor.Distribute({SChangePara::eDeleted, 1});
        EXPECT_EQ(reached, c.firstRecord);
        reached.clear();
        set->receivers[c.actor].m_onNotification = [&](RecordingGroupReceiver* self) {
            reached.push_back(static_cast<int>(self - set->receivers));
        };
        distributor.Distribute({SChangePara::eDeleted, 2});
        EXPECT_EQ(reached, c.secondRecord);
        EXPECT_EQ(distributor.GetNumberOfActiveReceivers(), 2u);
    }
}

TEST(UpdateDistributorTest, RegistrationOnAnotherThreadDuringDeliveryDoesNotBlock)
{
    CKezDbIGroupChangedDistributor distributor;
    RecordingGroupReceiver receiver;
    RecordingGroupReceiver late;
    ASSERT_TRUE(distributor.Register(&receiver, true));
    receiver.m_onNotification = [&](RecordingGroupReceiver*) {
        // Another thread needs the lock while this delivery runs: it must be free.
        std::thread other([&] {
            distributor.Register(&late, true);
            distributor.Activate(&receiver, false);
        });
        other.join();
    };
    distributor.Distribute({SChangePara::eAdded, 1});
    EXPECT_TRUE(distributor.IsRegistered(&late));
    EXPECT_TRUE(late.m_received.empty()) << "registered after the copy was taken";
    EXPECT_EQ(distributor.GetNumberOfActiveReceivers(), 1u);
}

// A receiver removed on one thread while another thread's walk is calling it may be destroyed
// once UnRegister returns: UnRegister waits for that walk, and a walk begun later does not hold
// it (the remover's own walks neither, or a receiver removing itself would wait for itself).
TEST(UpdateDistributorTest, UnRegisterWaitsForTheWalksOfOtherThreadsThatHoldTheReceiver)
{
    CKezDbIGroupChangedDistributor distributor;
    auto receiver = std::make_unique<RecordingGroupReceiver>();
    RecordingGroupReceiver other;
    ASSERT_TRUE(distributor.Register(receiver.get(), true));
    ASSERT_TRUE(distributor.Register(&other, true));
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    receiver->m_onNotification = [&](RecordingGroupReceiver*) {
        entered.set_value();
        released.wait();
    };
    std::thread walker([&] { distributor.Distribute({SChangePara::eAdded, 1}); });
    entered.get_future().wait();

    std::atomic<bool> removed{false};
    // As an owner does: removed, then destroyed.
    std::thread remover([&] {
        distributor.UnRegister(receiver.get());
        receiver.reset();
        removed = true;
    });
    // The walk still calls the receiver: the removal holds on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(removed);
    // Walks begun meanwhile neither wait for the removal nor hold it.
    std::thread([&] { distributor.Distribute({SChangePara::eAdded, 2}); }).join();
    EXPECT_EQ(std::count(other.m_received.begin(), other.m_received.end(), 2), 1);
    release.set_value();
    remover.join();
    walker.join();
    EXPECT_TRUE(removed);
    EXPECT_EQ(std::count(other.m_received.begin(), other.m_received.end(), 1), 1);
}

class CountingGroupReceiver : public CKezDbIGroupChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) override { ++m_count; }
    std::atomic<int> m_count{0};
};

TEST(UpdateDistributorTest, ConcurrentRegistrationKeepsTheCountsRight)
{
    CKezDbIGroupChangedDistributor distributor;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::unique_ptr<CountingGroupReceiver>> receivers;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        receivers.push_back(std::make_unique<CountingGroupReceiver>());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                CountingGroupReceiver* r = receivers[t * kPerThread + i].get();
                distributor.Register(r, true);
                if (i % 2 == 0)
                    distributor.Activate(r, false);
                if (i % 4 == 0)
                    distributor.UnRegister(r);
                distributor.Distribute({SChangePara::eModified, 1});
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(distributor.GetNumberOfReceivers(), static_cast<std::size_t>(kThreads * kPerThread * 3 / 4));
    EXPECT_EQ(distributor.GetNumberOfActiveReceivers(), static_cast<std::size_t>(kThreads * kPerThread / 2));
}

class ServerChangedReceiver : public CKezDbServerServerChangedReceiver
{
public:
    void OnNotification(const SServerChangedPara& para) override { m_last = para; }
    SServerChangedPara m_last;
};

class LostReceiver : public CConnectionLostReceiver
{
public:
    void OnNotification(const SConnectionLostPara& para) override { m_last = para.connection; }
    CKezDbServerBase* m_last = nullptr;
};

TEST(UpdateDistributorTest, EachKindDeliversItsRecord)
{
    CKezDbServerServerChangedDistributor changed;
    ServerChangedReceiver changedReceiver;
    ASSERT_TRUE(changed.Register(&changedReceiver, true));
    changed.Distribute({nullptr, 5, true});
    EXPECT_EQ(changedReceiver.m_last.change, 5u);
    EXPECT_TRUE(changedReceiver.m_last.detected);

    CConnectionLostDistributor lost;
    LostReceiver lostReceiver;
    ASSERT_TRUE(lost.Register(&lostReceiver, true));
    auto* marker = reinterpret_cast<CKezDbServerBase*>(&lost);
    lost.Distribute({marker});
    EXPECT_EQ(lostReceiver.m_last, marker);
}

} // namespace
