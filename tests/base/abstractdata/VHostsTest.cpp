#include "base/abstractdata/VHosts.h"

#include "base/abstractdata/ADMTSnapshot.h"
#include "base/abstractdata/ADMTUInt64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolution.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/ProcessorFrequency.h"
#include "support/RecordingWindowTarget.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;

constexpr auto kDeadline = 10s;

// Answers reverse look-ups from a map, counts them per address, and holds back the
// addresses of the gate until it is opened.
class ReverseTable final : public kez::win::INameResolver
{
public:
    void Add(const std::string& address, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names[address] = name;
    }
    void Hold(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(address);
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.clear();
        }
        m_changed.notify_all();
    }
    int LookupsOf(const std::string& address) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_lookups.find(address);
        return found == m_lookups.end() ? 0 : found->second;
    }

    bool LookupHost(std::string_view, kez::win::SHostLookup&) override { return false; }
    bool LookupAddress(std::string_view address, std::string& hostName) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::string key(address);
        ++m_lookups[key];
        m_changed.wait_for(lock, kDeadline, [&] { return m_held.count(key) == 0; });
        const auto found = m_names.find(key);
        hostName = found == m_names.end() ? std::string() : found->second;
        return !hostName.empty();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::string> m_names;
    std::set<std::string> m_held;
    std::map<std::string, int> m_lookups;
};

class VHostsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries live as long as the process, so every run of a case asks for new addresses.
        ++s_run;
        m_table = std::make_shared<ReverseTable>();
        m_previous = kez::win::NameResolution::Install(m_table);
        m_target = std::make_shared<RecordingWindowTarget>([this](const MSG& msg) {
            if (msg.message == CVHosts::GetMessageSentWhenResolved()) {
                auto* resolved = reinterpret_cast<CVHosts::CVMessageHostResolved*>(msg.wParam);
                m_resolved.push_back(resolved->m_strAddress);
                delete resolved;
            }
            return LRESULT(0);
        });
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        m_table->Release();
        CVHosts::UnregisterWindow(m_window);
        kez::win::DestroyWindowHandle(m_window);
        kez::win::NameResolution::Install(m_previous);
    }

    static CVHosts::SHostEntry* Request(const std::wstring& address)
    {
        CVHosts::GetInstance();
        CVLightLockGuard guard(CVHosts::m_stcLockHosts);
        return CVHosts::GetHostInfo(address);
    }
    static std::wstring Text(const ADMT<std::wstring>* value)
    {
        return static_cast<const ADMTSnapshot<std::wstring>*>(value)->GetCopy();
    }
    static unsigned long Ticks(const ADMT<unsigned long>* value)
    {
        return static_cast<const ADMTSnapshot<unsigned long>*>(value)->GetCopy();
    }
    // Delivers what was posted until count notifications have come.
    bool WaitForNotifications(std::size_t count)
    {
        return WaitUntil([&] {
            m_target->DeliverAll();
            return m_resolved.size() >= count;
        });
    }

    // The address "10.<run>.<rest>".
    static std::wstring Address(const std::wstring& rest) { return L"10." + std::to_wstring(s_run) + L"." + rest; }
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    static inline int s_run = 0;
    std::shared_ptr<ReverseTable> m_table;
    std::shared_ptr<kez::win::INameResolver> m_previous;
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    std::vector<std::wstring> m_resolved;
};

TEST_F(VHostsTest, StoresTheFoundNameUpperCasedWithAndWithoutDomain)
{
    struct Case
    {
        std::wstring address;
        std::string found; // empty: the look-up fails
        std::wstring withDomain;
        std::wstring name;
    };
    const std::vector<Case> cases = {
        {Address(L"0.1"), "alpha.example.org", L"ALPHA.EXAMPLE.ORG", L"ALPHA"},
        {Address(L"0.2"), "Beta", L"BETA", L"BETA"},
        {Address(L"0.3"), "gamma.", L"GAMMA.", L"GAMMA"},
        {Address(L"0.4"), "", L"Unresolved!", L"Unresolved!"},
        {Address(L"0.5"), "m\xC3\xBCnchen.lan", L"M\u00DCNCHEN.LAN", L"M\u00DCNCHEN"},
        {L"fd00::" + std::to_wstring(s_run) + L":5", "six.lan", L"SIX.LAN", L"SIX"},
    };
    for (const Case& c : cases) {
        const std::string address = Narrow(c.address);
        if (!c.found.empty())
            m_table->Add(address, c.found);
        m_table->Hold(address);
    }
    std::vector<CVHosts::SHostEntry*> entries;
    for (const Case& c : cases) {
        CVHosts::SHostEntry* entry = Request(c.address);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Text(entry->m_pHostName), L"Determining...");
        EXPECT_EQ(Text(entry->m_pHostNameWithDomain), L"Determining...");
        EXPECT_EQ(Ticks(entry->m_pDuration), CVHosts::kDurationNotMeasured);
        CVHosts::RegisterWindow(m_window, c.address);
        entries.push_back(entry);
    }
    m_table->Release();
    ASSERT_TRUE(WaitForNotifications(cases.size()));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Narrow(c.address));
        EXPECT_EQ(Text(entries[i]->m_pHostNameWithDomain), c.withDomain);
        EXPECT_EQ(Text(entries[i]->m_pHostName), c.name);
        EXPECT_NE(Ticks(entries[i]->m_pDuration), CVHosts::kDurationNotMeasured);
        EXPECT_EQ(std::count(m_resolved.begin(), m_resolved.end(), c.address), 1);
        // Later requests answer from the cache.
        EXPECT_EQ(Request(c.address), entries[i]);
    }
    EXPECT_TRUE(m_target->Pending().empty());
}

TEST_F(VHostsTest, LoopbackAddressesAreThisHost)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::wstring withDomain;
    for (const char* c = host; *c; ++c)
        withDomain.push_back(static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(*c))));
    const std::wstring name = withDomain.substr(0, withDomain.find(L'.'));
    const std::wstring run = std::to_wstring(s_run);
    const std::vector<std::wstring> loopbacks = {L"127.0.0.2", L"127." + run + L".9.1", L"::1",
                                                 L"::ffff:127.0." + run + L".3"};
    // What the resolver says of them does not count.
    for (const std::wstring& address : loopbacks)
        m_table->Add(Narrow(address), "localhost");
    // The window listens before each request: an answer faster than the request's return would
    // otherwise be told to nobody.
    std::vector<CVHosts::SHostEntry*> entries;
    for (const std::wstring& address : loopbacks) {
        CVHosts::RegisterWindow(m_window, address);
        entries.push_back(Request(address));
        ASSERT_NE(entries.back(), nullptr);
    }
    ASSERT_TRUE(WaitForNotifications(loopbacks.size()));
    for (std::size_t i = 0; i < loopbacks.size(); ++i) {
        SCOPED_TRACE(Narrow(loopbacks[i]));
        EXPECT_EQ(Text(entries[i]->m_pHostNameWithDomain), withDomain);
        EXPECT_EQ(Text(entries[i]->m_pHostName), name);
    }
    // Other addresses, 128.0.0.1 and a near miss of ::1 among them, still ask the resolver.
    const std::vector<std::wstring> others = {L"128.0.0." + run, L"::" + run + L":1"};
    for (const std::wstring& address : others) {
        m_table->Add(Narrow(address), "elsewhere.lan");
        CVHosts::RegisterWindow(m_window, address);
        ASSERT_NE(Request(address), nullptr);
    }
    ASSERT_TRUE(WaitForNotifications(loopbacks.size() + others.size()));
    for (const std::wstring& address : others) {
        EXPECT_EQ(Text(Request(address)->m_pHostName), L"ELSEWHERE") << Narrow(address);
        EXPECT_EQ(m_table->LookupsOf(Narrow(address)), 1);
    }
}

TEST_F(VHostsTest, RequestsDuringALookUpShareTheEntryAndTheLookUp)
{
    const std::wstring address = Address(L"1.1");
    m_table->Add(Narrow(address), "shared.example");
    m_table->Hold(Narrow(address));
    CVHosts::SHostEntry* first = Request(address);
    CVHosts::SHostEntry* second = Request(address);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    CVHosts::RegisterWindow(m_window, address);
    ASSERT_TRUE(WaitUntil([&] { return m_table->LookupsOf(Narrow(address)) == 1; }));
    m_table->Release();
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(Text(first->m_pHostName), L"SHARED");
    EXPECT_EQ(Request(address), first);
    EXPECT_EQ(m_table->LookupsOf(Narrow(address)), 1);
}

TEST_F(VHostsTest, NotifiesEachRegisteredWindowOncePerLookUpUntilItUnregisters)
{
    const std::wstring address = Address(L"2.1");
    CVHosts::RegisterWindow(m_window, address);
    CVHosts::RegisterWindow(m_window, address);
    CVHosts::RegisterWindow(m_window, Address(L"2.2"));
    {
        CVLightLockGuard guard(CVHosts::m_stcLockWindows);
        EXPECT_EQ(CVHosts::m_stcWindows.at(address).size(), 1u);
    }
    // The table knows no name for it: a failed look-up notifies all the same.
    CVHosts::SHostEntry* entry = Request(address);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(Text(entry->m_pHostName), L"Unresolved!");
    EXPECT_EQ(m_resolved, std::vector<std::wstring>{address});
    EXPECT_TRUE(CVHosts::OnResolved(address, L"direct", 9));
    m_target->DeliverAll();
    EXPECT_EQ(m_resolved.size(), 2u);

    EXPECT_FALSE(CVHosts::UnregisterWindowForHost(m_window, Address(L"2.99")));
    EXPECT_FALSE(CVHosts::UnregisterWindowForHost(reinterpret_cast<HWND>(0x77), address));
    CVHosts::UnregisterWindow(m_window);
    {
        CVLightLockGuard guard(CVHosts::m_stcLockWindows);
        EXPECT_EQ(CVHosts::m_stcWindows.count(address), 0u);
        EXPECT_EQ(CVHosts::m_stcWindows.count(Address(L"2.2")), 0u);
    }
    EXPECT_TRUE(CVHosts::OnResolved(address, L"again", 9));
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(VHostsTest, AnUnknownAddressIsNotResolvedAndAFailedPostLeaksNothing)
{
    EXPECT_FALSE(CVHosts::OnResolved(Address(L"3.250"), L"nobody", 1));

    const std::wstring address = Address(L"3.1");
    m_table->Hold(Narrow(address));
    ASSERT_NE(Request(address), nullptr);
    CVHosts::RegisterWindow(m_window, address);
    m_target->FailNextPosts(1);
    m_table->Release();
    ASSERT_TRUE(WaitUntil([&] { return m_table->LookupsOf(Narrow(address)) == 1 && m_target->Calls().size() == 1; }));
    EXPECT_EQ(m_target->Calls().front().error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST(DurationTexterTest, ShowsTicksAsSeconds)
{
    const auto frequency = static_cast<unsigned long>(CProcessorFrequency::GetFrequency());
    ASSERT_GT(frequency, 1u);
    struct Case
    {
        unsigned long ticks;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {0, L"Not measurable on this machine"},
        {~0UL, L"Determining..."},
        {frequency, KezUtilities::FormatNumber(1.0, 6) + L" seconds"},
        {frequency / 4, KezUtilities::FormatNumber(0.25, 6) + L" seconds"},
    };
    const ADTexter<unsigned long, ADTexterDataDurationInSecondsFromTicks> texter;
    for (const Case& c : cases) {
        const AD<unsigned long> value(c.ticks);
        std::wstring text;
        EXPECT_EQ(texter.GetText(text, &value), c.text);
        // Through a registry value and a column's reference to it, as the lists show it.
        ADMTSnapshot<unsigned long> shared{AD<unsigned long>(c.ticks)};
        const ADp<ADMT<unsigned long>> reference(&shared);
        EXPECT_EQ(texter.GetText(text, &reference), c.text);
    }
    EXPECT_EQ(KezUtilities::FormatNumber(0.25, 6).find(L"250000"), 2u);
    std::wstring text = L"x";
    const AD<std::wstring> other(L"5");
    EXPECT_EQ(texter.GetText(text, &other), L"");
}

} // namespace
