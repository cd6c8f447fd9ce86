#include "base/utilities/Singleton.h"
#include "base/utilities/MessageLogger.h"
#include "base/utilities/OSVersionInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Destruction order across all singletons of one test.
std::vector<std::string>& Destroyed()
{
    static std::vector<std::string> names;
    return names;
}

template <char Tag> class TTagged : public kez::utils::TSingleton<TTagged<Tag>, 5, TTagged<Tag>>
{
public:
    ~TTagged() override { Destroyed().push_back(std::string(1, Tag)); }
    bool CanDestroy() override { return m_bCanDestroy; }
    static bool m_bCanDestroy;

protected:
    void OnBeforeDestroy() override { Destroyed().push_back(std::string("before ") + Tag); }
};
template <char Tag> bool TTagged<Tag>::m_bCanDestroy = true;

using A = TTagged<'A'>;
using B = TTagged<'B'>;
using C = TTagged<'C'>;

class CLowLevel : public kez::utils::detail::CSingletonBase
{
public:
    explicit CLowLevel(std::string name) : m_name(std::move(name)) {}
    void Destroy() override
    {
        Destroyed().push_back(m_name);
        delete this;
    }
    std::string GetName() const override { return m_name; }

private:
    std::string m_name;
};

class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kez::utils::detail::CSingletonBase::DestroyAllInstances();
        Destroyed().clear();
        A::m_bCanDestroy = B::m_bCanDestroy = C::m_bCanDestroy = true;
    }
    void TearDown() override { kez::utils::detail::CSingletonBase::DestroyAllInstances(); }
};

} // namespace

TEST_F(SingletonTest, DestroyedInCreationOrderHighLevelsFirst)
{
    using Base = kez::utils::detail::CSingletonBase;
    A::GetInstance();
    Base::RegisterInstance(new CLowLevel("level 2"), 2);
    B::Instance();
    Base::RegisterInstance(new CLowLevel("level 9"), 9);
    C::CreateInstance();

    Base::DestroyAllInstances();
    EXPECT_EQ(Destroyed(),
              (std::vector<std::string>{"level 9", "before A", "A", "before B", "B", "before C", "C", "level 2"}));
    EXPECT_EQ(A::PeekInstance(), nullptr);
    EXPECT_EQ(C::PeekInstance(), nullptr);
}

TEST_F(SingletonTest, InstanceActions)
{
    A* a = A::GetInstance();
    EXPECT_EQ(A::Instance(0), a);
    EXPECT_EQ(A::Instance(7), a);      // other actions leave it as it is
    EXPECT_EQ(A::CreateInstance(), a); // no second instance behind the registry's back
    EXPECT_EQ(a->GetName(), "(anonymous namespace)::TTagged<(char)65>");

    EXPECT_EQ(A::Instance(1), nullptr);
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(A::Instance(7), nullptr);
    // An instance deleted early is no longer registered: exit does not touch it again.
    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"A"}));
}

TEST_F(SingletonTest, KeptInstanceLeavesTheRegistry)
{
    B::m_bCanDestroy = false;
    B* b = B::GetInstance();
    A::GetInstance();
    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"before A", "A"}));
    EXPECT_EQ(B::PeekInstance(), b);
    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"before A", "A"}));
    B::m_bCanDestroy = true;
    B::Instance(1);
}

TEST_F(SingletonTest, FreshInstanceAfterDestruction)
{
    A::GetInstance();
    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    A* again = A::GetInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(kez::utils::detail::CSingletonBase::GetRegisteredNames().find("TTagged<(char)65>"), std::string::npos);
    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    EXPECT_EQ(A::PeekInstance(), nullptr);
}

TEST_F(SingletonTest, RegistrationRefusesBadLevels)
{
    using Base = kez::utils::detail::CSingletonBase;
    CLowLevel outside("outside");
    EXPECT_FALSE(Base::RegisterInstance(&outside, -1));
    EXPECT_FALSE(Base::RegisterInstance(&outside, 10));
    EXPECT_FALSE(Base::RegisterInstance(nullptr, 5));
    EXPECT_FALSE(Base::UnregisterInstance(&outside));
    Base::DestroyAllInstances();
    EXPECT_TRUE(Destroyed().empty());
}

namespace {

struct STextMessage : CVLogMessageBase
{
    explicit STextMessage(std::wstring t) : CVLogMessageBase(true), text(std::move(t)) {}
    CVLogMessageBase* Clone() const override { return new STextMessage(*this); }
    std::wstring text;
};

struct SDeliveries
{
    std::vector<std::wstring> texts;
    int distributors = 0; // alive
    bool accept = true;
};

class CTestDistributor : public CVLogMessageDistributor
{
public:
    explicit CTestDistributor(SDeliveries& deliveries, int target) : m_deliveries(deliveries), m_iTarget(target)
    {
        ++m_deliveries.distributors;
    }
    ~CTestDistributor() override { --m_deliveries.distributors; }
    bool Distribute(CVLogMessageBase* message) override
    {
        if (!m_deliveries.accept)
            return CVLogMessageDistributor::Distribute(message);
        m_deliveries.texts.push_back(std::to_wstring(m_iTarget) + L":" + static_cast<STextMessage*>(message)->text);
        delete message;
        return true;
    }
    CVLogMessageDistributor* Clone() const override { return new CTestDistributor(m_deliveries, m_iTarget); }

private:
    SDeliveries& m_deliveries;
    int m_iTarget;
};

class CNullCloneDistributor : public CVLogMessageDistributor
{
public:
    CVLogMessageDistributor* Clone() const override { return nullptr; }
};

} // namespace

TEST_F(SingletonTest, MessageLoggerKeepsTheFirstDistributor)
{
    SDeliveries deliveries;
    CVMessageLogger* logger = CVMessageLogger::GetInstance();
    EXPECT_FALSE(logger->Distribute(STextMessage(L"early")));

    {
        CTestDistributor first(deliveries, 1);
        CTestDistributor second(deliveries, 2);
        EXPECT_TRUE(logger->SetDistributor(first));
        EXPECT_FALSE(logger->Register(second));
    }
    EXPECT_EQ(deliveries.distributors, 1); // the stored clone

    STextMessage message(L"hello");
    EXPECT_NE(message.GetTime().time, 0);
    EXPECT_TRUE(logger->Distribute(message));
    deliveries.accept = false;
    EXPECT_FALSE(logger->Distribute(message));
    EXPECT_EQ(deliveries.texts, (std::vector<std::wstring>{L"1:hello"}));

    kez::utils::detail::CSingletonBase::DestroyAllInstances();
    EXPECT_EQ(deliveries.distributors, 0);

    CNullCloneDistributor nothing;
    EXPECT_FALSE(CVMessageLogger::GetInstance()->SetDistributor(nothing));
}

namespace {

int g_queries = 0;

BOOL FailEverything(OSVERSIONINFOEXW*)
{
    ++g_queries;
    return FALSE;
}

BOOL BasicOnly(OSVERSIONINFOEXW* record)
{
    ++g_queries;
    if (record->dwOSVersionInfoSize != kOSVersionInfoSize)
        return FALSE;
    record->dwMajorVersion = 6;
    record->dwMinorVersion = 1;
    record->dwBuildNumber = 7601;
    record->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

} // namespace

TEST_F(SingletonTest, OSVersionInfo)
{
    struct Case
    {
        CVOSVersionInfo::VersionQuery query;
        DWORD major, minor, build, platform;
        bool extended, read;
        int queries;
    };
    const std::vector<Case> cases = {
        {nullptr, 10, 0, 0, VER_PLATFORM_WIN32_NT, true, true, 0},
        {&BasicOnly, 6, 1, 7601, VER_PLATFORM_WIN32_NT, false, true, 2},
        {&FailEverything, 4, 0, 0, VER_PLATFORM_WIN32_WINDOWS, false, false, 2},
    };
    for (const Case& c : cases) {
        g_queries = 0;
        CVOSVersionInfo::SetVersionQuery(c.query);
        const CVOSVersionInfo* info = CVOSVersionInfo::GetInstance();
        EXPECT_EQ(info->GetMajorVersion(), c.major);
        EXPECT_EQ(info->GetMinorVersion(), c.minor);
        EXPECT_EQ(info->GetRecord().dwBuildNumber, c.build);
        EXPECT_EQ(info->GetRecord().dwPlatformId, c.platform);
        EXPECT_EQ(info->IsExtendedRecordRead(), c.extended);
        EXPECT_EQ(info->IsRecordRead(), c.read);
        if (c.query) {
            EXPECT_EQ(g_queries, c.queries);
        }
        CVOSVersionInfo::Instance(1);
    }
    CVOSVersionInfo::SetVersionQuery(nullptr);
}

namespace {

std::atomic<int> g_slowConstructions{0};

class CSlowToBuild : public kez::utils::TSingleton<CSlowToBuild, 5, CSlowToBuild>
{
    friend class kez::utils::TSingleton<CSlowToBuild, 5, CSlowToBuild>;

    CSlowToBuild()
    {
        ++g_slowConstructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

} // namespace

TEST_F(SingletonTest, ConcurrentFirstRequestsBuildOneInstance)
{
    g_slowConstructions = 0;
    std::atomic<bool> go{false};
    std::vector<CSlowToBuild*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = CSlowToBuild::Instance();
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(g_slowConstructions, 1);
    for (CSlowToBuild* instance : seen)
        EXPECT_EQ(instance, seen.front());
}
