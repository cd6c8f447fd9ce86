/*
 * Checks message registration, ownership of heap parameters, window handles, sending, posting and
 * thread messages, using a recording target in place of a real window. A target is attached to a
 * handle or to a thread; calls reach it through that handle or thread id, and it runs, queues or
 * refuses them. Ownership declared for a message id decides whether the library deletes a
 * parameter when the message is dropped undelivered. Once a message is delivered its receiver is
 * responsible, and after a failed post its sender still is. The id registry is shared by the whole
 * process, so tests use texts of their own.
 */
#include "base/platform/win/Messages.h"

#include "base/platform/win/Kernel.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using kez::test::RecordingWindowTarget;
using kez::win::EParamOwner;
using kez::win::MessageRegistry;
using ECall = RecordingWindowTarget::ECall;

// A heap parameter that counts its deletions, so a test sees a leak (0) or a double delete
// (2) even where the sanitizer does not run.
struct Payload
{
    // The counter is borrowed and must outlive the payload. It is atomic because payloads are
    // deleted on several threads.
    explicit Payload(std::atomic<int>* deletions) : deletions(deletions) {}
    ~Payload() { deletions->fetch_add(1); }
    std::atomic<int>* deletions;
};

// Never created. It only supplies a second, different deleter for the refused declarations.
struct OtherPayload
{
};

template <class T> WPARAM AsWParam(T* object)
{
    return reinterpret_cast<WPARAM>(object);
}

template <class T> LPARAM AsLParam(T* object)
{
    return reinterpret_cast<LPARAM>(object);
}

// A zero parameter becomes a null pointer, which the handlers can delete without effect.
Payload* AsPayload(std::uintptr_t value)
{
    return reinterpret_cast<Payload*>(value);
}

// Shared ownership lets a test inspect the target after its window is gone.
std::shared_ptr<RecordingWindowTarget> MakeTarget(RecordingWindowTarget::Handler handler = {})
{
    return std::make_shared<RecordingWindowTarget>(std::move(handler));
}

// --- Registration ---------------------------------------------------------------------

TEST(MessageRegistryTest, NumbersTextsInOrderFromTheFirstIdUntilTheRangeIsFull)
{
    // The upper bound is inclusive, so this registry has room for exactly three ids, 0xC000 to
    // 0xC002.
    MessageRegistry registry(MessageRegistry::kFirstId, MessageRegistry::kFirstId + 2);
    EXPECT_EQ(registry.Register(L"A::m_a").id, 0xC000u);
    EXPECT_EQ(registry.Register(L"B::m_b").id, 0xC001u);
    EXPECT_EQ(registry.Register(L"A::m_a").id, 0xC000u);
    // Texts are compared with regard to case, so this one takes the last free id.
    EXPECT_EQ(registry.Register(L"a::m_a").id, 0xC002u);
    EXPECT_EQ(registry.Text(0xC001), L"B::m_b");
    EXPECT_EQ(registry.Text(0xC003), L"");
    EXPECT_EQ(registry.Text(0xBFFF), L"");

    const MessageRegistry::Result full = registry.Register(L"C::m_c");
    EXPECT_EQ(full.id, 0u);
    EXPECT_EQ(full.error, ERROR_NOT_ENOUGH_MEMORY);
    // A full registry still finds the texts it already knows.
    EXPECT_EQ(registry.Register(L"B::m_b").id, 0xC001u);
}

TEST(MessageRegistryTest, GlobalIdsAreStableAndInTheRegisteredRange)
{
    // Other tests register in the same registry, so only the range can be checked here, not an
    // exact id.
    const UINT first = RegisterWindowMessageW(L"MessagesTest::m_stcuiStable");
    ASSERT_GE(first, 0xC000u);
    ASSERT_LE(first, 0xFFFFu);
    for (int i = 0; i < 50; ++i)
        RegisterWindowMessageW((L"MessagesTest::m_stcuiFiller" + std::to_wstring(i)).c_str());
    EXPECT_EQ(RegisterWindowMessageW(L"MessagesTest::m_stcuiStable"), first);
    // Declaring that nothing is owned agrees with the earlier plain registration and keeps the id.
    EXPECT_EQ(kez::win::RegisterWindowMessageOwned(L"MessagesTest::m_stcuiStable", EParamOwner::None, nullptr), first);
    EXPECT_NE(RegisterWindowMessageW(L"MessagesTest::m_stcuiOther"), first);
    EXPECT_EQ(MessageRegistry::Instance().Text(first), L"MessagesTest::m_stcuiStable");
}

TEST(MessageRegistryTest, ThreadsRegisteringTheSameTextsGetTheSameIds)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 64;
    // Sized up front, and each thread writes only to its own row, so the results need no lock.
    std::vector<std::vector<UINT>> ids(kThreads, std::vector<UINT>(kTexts));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread walks the texts from another starting point, so first
            // registrations happen on every thread.
            for (int i = 0; i < kTexts; ++i) {
                // Thread 1 starts at text 8 and thread 7 at text 56, which wraps to 0 after eight
                // steps.
                const int text = (i + t * 8) % kTexts;
                ids[t][text] = RegisterWindowMessageW((L"MessagesTest::Race" + std::to_wstring(text)).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // One id for each text and no 0 means that no registration failed and no two texts share an
    // id.
    std::set<UINT> distinct(ids[0].begin(), ids[0].end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kTexts));
    EXPECT_EQ(distinct.count(0u), 0u);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]) << "thread " << t;
}

TEST(MessageRegistryTest, BadRegistrationsFailWithTheirErrors)
{
    struct Case
    {
        const char* name;
        std::function<UINT()> registerIt;
        DWORD error;
    };
    // Owner and deleter belong together: each one without the other is refused.
    const std::vector<Case> cases = {
        {"null text", [] { return RegisterWindowMessageW(nullptr); }, ERROR_INVALID_PARAMETER},
        {"empty text", [] { return RegisterWindowMessageW(L""); }, ERROR_INVALID_PARAMETER},
        {"owned without text",
         [] { return kez::win::RegisterWindowMessageOwned<Payload>(nullptr, EParamOwner::WParam); },
         ERROR_INVALID_PARAMETER},
        {"owner without deleter",
         [] { return kez::win::RegisterWindowMessageOwned(L"MessagesTest::NoDeleter", EParamOwner::LParam, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"deleter without owner",
         [] { return kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::NoOwner", EParamOwner::None); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(c.registerIt(), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The refused declaration left nothing behind, so the same text can be registered plainly and
    // owns nothing.
    EXPECT_FALSE(kez::win::GetMessageOwnership(RegisterWindowMessageW(L"MessagesTest::NoDeleter")).declared);
}

TEST(MessageRegistryTest, ADifferentOwnershipForADeclaredTextIsRefusedAndReported)
{
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::m_stcuiOwned", EParamOwner::WParam);
    ASSERT_NE(id, 0u);
    // Repeating the same declaration is harmless, and so is a plain registration of an owned text.
    EXPECT_EQ(kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::m_stcuiOwned", EParamOwner::WParam), id);
    EXPECT_EQ(RegisterWindowMessageW(L"MessagesTest::m_stcuiOwned"), id);

    struct Case
    {
        const char* name;
        EParamOwner owner;
        kez::win::MessageParamDeleter deleter;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"other parameter", EParamOwner::LParam, &kez::win::DeleteMessageParam<Payload>,
         "RegisterWindowMessageOwned: \"MessagesTest::m_stcuiOwned\" is already registered with an owned wParam; "
         "refused the declaration with an owned lParam\n"},
        {"none", EParamOwner::None, nullptr,
         "RegisterWindowMessageOwned: \"MessagesTest::m_stcuiOwned\" is already registered with an owned wParam; "
         "refused the declaration with no owned parameter\n"},
        {"other deleter", EParamOwner::WParam, &kez::win::DeleteMessageParam<OtherPayload>,
         "RegisterWindowMessageOwned: \"MessagesTest::m_stcuiOwned\" is already registered with an owned wParam "
         "and another deleter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        testing::internal::CaptureStderr();
        // The text has an id, yet 0 comes back, so a caller with the wrong idea of ownership
        // cannot go on and use the message.
        EXPECT_EQ(kez::win::RegisterWindowMessageOwned(L"MessagesTest::m_stcuiOwned", c.owner, c.deleter), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    // The first declaration stays in force after all three refusals.
    const kez::win::MessageOwnership kept = kez::win::GetMessageOwnership(id);
    EXPECT_TRUE(kept.declared);
    EXPECT_EQ(kept.owner, EParamOwner::WParam);
    EXPECT_EQ(kept.deleter, &kez::win::DeleteMessageParam<Payload>);
}

TEST(MessageRegistryTest, AnOwnershipMayBeDeclaredAfterAPlainRegistration)
{
    // A registry of its own, so the late declaration does not touch the shared one.
    MessageRegistry registry;
    const UINT id = registry.Register(L"Late::m_stcuiMessage").id;
    EXPECT_FALSE(registry.Ownership(id).declared);
    EXPECT_EQ(
        registry.RegisterOwned(L"Late::m_stcuiMessage", EParamOwner::LParam, &kez::win::DeleteMessageParam<Payload>).id,
        id);
    EXPECT_EQ(registry.Ownership(id).owner, EParamOwner::LParam);
    // Even a plain registration reports the ownership already declared for the text.
    EXPECT_EQ(registry.Register(L"Late::m_stcuiMessage").existing.owner, EParamOwner::LParam);
    // Neither an id not given out yet nor one below the registered range has an ownership.
    EXPECT_FALSE(registry.Ownership(id + 1).declared);
    EXPECT_FALSE(kez::win::GetMessageOwnership(WM_USER + 1).declared);
}

// --- Parameter ownership --------------------------------------------------------------

enum class EFate
{
    // The handler runs and deletes the payload it was given.
    Delivered,
    // The post fails, so the payload stays with the sender.
    Refused,
    // The window goes while the message is still queued, and the library deletes the payload.
    WindowDestroyed,
    // The message is taken out of the queue by its id, and again the library deletes the payload.
    Removed,
};

// One way of declaring a message, together with what its two parameters carry.
struct OwnershipCase
{
    const char* name;
    const wchar_t* text;
    EParamOwner owner;
    // Declared with EParamOwner::None; otherwise only RegisterWindowMessageW named it.
    bool declareNone;
    // A borrowed object the sender keeps goes into the parameter the message does not own.
    bool borrowedWParam;
    // Never set for the parameter that the message owns, because the owned pointer would overwrite
    // it in the test.
    bool borrowedLParam;
};

const std::vector<OwnershipCase> kOwnershipCases = {
    {"owned lParam", L"MessagesTest::OwnedL", EParamOwner::LParam, false, false, false},
    {"owned wParam", L"MessagesTest::OwnedW", EParamOwner::WParam, false, false, false},
    {"borrowed row", L"MessagesTest::BorrowedRow", EParamOwner::None, true, true, false},
    {"owned lParam with borrowed wParam", L"MessagesTest::OwnedLBorrowedW", EParamOwner::LParam, false, true, false},
    {"owned wParam with borrowed lParam", L"MessagesTest::OwnedWBorrowedL", EParamOwner::WParam, false, false, true},
    {"plain values", L"MessagesTest::Plain", EParamOwner::None, false, false, false},
};

const std::vector<std::pair<const char*, EFate>> kFates = {
    {"delivered", EFate::Delivered},
    {"post refused", EFate::Refused},
    {"window destroyed first", EFate::WindowDestroyed},
    {"removed", EFate::Removed},
};

// Registers the case in the way its fields ask for. The texts differ from row to row, so no row
// meets the ownership declared by another.
UINT RegisterCase(const OwnershipCase& c)
{
    if (c.owner != EParamOwner::None)
        return kez::win::RegisterWindowMessageOwned<Payload>(c.text, c.owner);
    if (c.declareNone)
        return kez::win::RegisterWindowMessageOwned(c.text, EParamOwner::None, nullptr);
    return RegisterWindowMessageW(c.text);
}

// Runs each of the six ownership cases through all four fates. An owned payload must be deleted
// exactly once whichever way the message ends, and a borrowed object or a plain number must never
// be deleted.
TEST(MessageOwnershipTest, OnlyTheOwnedParameterOfAnUndeliveredMessageIsDeletedOnce)
{
    // An unrelated message is queued first in every round, to show that removing or refusing the
    // tested one leaves it alone.
    const UINT otherId = RegisterWindowMessageW(L"MessagesTest::Bystander");
    for (const OwnershipCase& c : kOwnershipCases) {
        const UINT id = RegisterCase(c);
        ASSERT_NE(id, 0u) << c.name;
        for (const auto& [fateName, fate] : kFates) {
            SCOPED_TRACE(std::string(c.name) + ", " + fateName);
            std::atomic<int> ownedDeletions = 0;
            std::atomic<int> borrowedDeletions = 0;
            // On the stack: deleting it would be a bad free the sanitizer reports.
            Payload borrowed(&borrowedDeletions);
            // Null when the message owns nothing, in which case the final count has to stay 0.
            Payload* owned = c.owner != EParamOwner::None ? new Payload(&ownedDeletions) : nullptr;
            // 7 and -3 are not addresses, so treating either as an owned pointer would crash.
            WPARAM wParam = c.borrowedWParam ? AsWParam(&borrowed) : 7;
            LPARAM lParam = c.borrowedLParam ? AsLParam(&borrowed) : -3;
            if (c.owner == EParamOwner::WParam)
                wParam = AsWParam(owned);
            if (c.owner == EParamOwner::LParam)
                lParam = AsLParam(owned);

            // The receiver owns what it is given and deletes it.
            auto target = MakeTarget([&c, id](const MSG& msg) -> LRESULT {
                // The bystander carries 1 and 2, which must not reach the deletes below.
                if (msg.message != id)
                    return 0;
                if (c.owner == EParamOwner::WParam)
                    delete AsPayload(msg.wParam);
                if (c.owner == EParamOwner::LParam)
                    delete AsPayload(static_cast<std::uintptr_t>(msg.lParam));
                return 0;
            });
            HWND hwnd = kez::win::CreateWindowHandle(target);
            ASSERT_NE(hwnd, nullptr);
            ASSERT_TRUE(PostMessageW(hwnd, otherId, 1, 2));

            // Set only after the bystander was posted, so the single refusal hits the tested
            // message.
            if (fate == EFate::Refused)
                target->FailNextPosts(1);
            SetLastError(0);
            const BOOL posted = PostMessageW(hwnd, id, wParam, lParam);
            EXPECT_EQ(posted, fate == EFate::Refused ? FALSE : TRUE);
            // Posting by itself deletes nothing, whether it succeeds or fails.
            EXPECT_EQ(ownedDeletions, 0);

            switch (fate) {
            case EFate::Delivered:
                // The bystander and the tested message.
                EXPECT_EQ(target->DeliverAll(), 2u);
                break;
            case EFate::Refused:
                EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
                EXPECT_EQ(target->PendingCount(), 1u);
                // The sender still owns it, as after any failed post.
                delete owned;
                break;
            case EFate::WindowDestroyed:
                EXPECT_TRUE(kez::win::DestroyWindowHandle(hwnd));
                EXPECT_TRUE(target->IsDetached());
                // Destroying the window also empties the queue, which is when an owned payload is
                // discarded.
                EXPECT_EQ(target->PendingCount(), 0u);
                break;
            case EFate::Removed:
                // The result counts the messages removed, and the bystander has another id.
                EXPECT_EQ(kez::win::RemovePostedMessages(hwnd, id), 1u);
                ASSERT_EQ(target->PendingCount(), 1u);
                EXPECT_EQ(target->Pending()[0].message, otherId);
                break;
            }
            EXPECT_EQ(ownedDeletions, owned ? 1 : 0);

            // Nothing of a message that was handled already goes a second time.
            kez::win::DestroyWindowHandle(hwnd);
            // Drops the test's own reference as well, so a second deletion made while the target
            // is torn down would show in the next check.
            target.reset();
            EXPECT_EQ(ownedDeletions, owned ? 1 : 0);
            EXPECT_EQ(borrowedDeletions, 0);
        }
    }
}

TEST(MessageOwnershipTest, DiscardMessageDeletesOnlyANonNullOwnedParameter)
{
    const UINT ownedW = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::DiscardW", EParamOwner::WParam);
    const UINT plain = RegisterWindowMessageW(L"MessagesTest::DiscardPlain");
    std::atomic<int> deletions = 0;
    // Declared after the counter, so its destructor still finds the counter alive.
    Payload kept(&deletions);

    // The result tells whether something was deleted. The other parameter points at a stack object
    // and must be left alone.
    EXPECT_TRUE(kez::win::DiscardMessage(ownedW, AsWParam(new Payload(&deletions)), AsLParam(&kept)));
    EXPECT_EQ(deletions, 1);
    // The owned parameter is null, so there is nothing to delete, and the borrowed one does not
    // take its place.
    EXPECT_FALSE(kez::win::DiscardMessage(ownedW, 0, AsLParam(&kept)));
    EXPECT_FALSE(kez::win::DiscardMessage(plain, AsWParam(&kept), AsLParam(&kept)));
    EXPECT_FALSE(kez::win::DiscardMessage(WM_USER, AsWParam(&kept), AsLParam(&kept)));
    EXPECT_EQ(deletions, 1);
}

TEST(MessageOwnershipTest, RemovingEveryIdDiscardsAllPostedButNotSentMessages)
{
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::RemoveAll", EParamOwner::WParam);
    std::atomic<int> deletions = 0;
    // The sent message that survives the removal is delivered later, and this handler then deletes
    // its payload.
    auto target = MakeTarget([](const MSG& msg) -> LRESULT {
        delete AsPayload(msg.wParam);
        return 0;
    });
    HWND hwnd = kez::win::CreateWindowHandle(target, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PostMessageW(hwnd, id, AsWParam(new Payload(&deletions)), 0));
    // Owned by thread 1, so this send does not run at once but is queued.
    ASSERT_TRUE(SendNotifyMessageW(hwnd, id, AsWParam(new Payload(&deletions)), 0));

    // Id 0 stands for every id, but only the three posts count; the queued send stays.
    EXPECT_EQ(kez::win::RemovePostedMessages(hwnd, 0), 3u);
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(target->DeliverAll(), 1u);
    // Three payloads were deleted by the removal and the fourth by the handler.
    EXPECT_EQ(deletions, 4);
    EXPECT_TRUE(kez::win::DestroyWindowHandle(hwnd));
}

// --- Handles --------------------------------------------------------------------------

TEST(MessageHandleTest, HandlesAreNeverReused)
{
    // Keeps every handle ever given out, including those of destroyed windows.
    std::set<HWND> seen;
    for (int i = 0; i < 1000; ++i) {
        HWND hwnd = kez::win::CreateWindowHandle(MakeTarget());
        ASSERT_NE(hwnd, nullptr);
        EXPECT_TRUE(seen.insert(hwnd).second) << "handed out twice";
        EXPECT_TRUE(IsWindow(hwnd));
        // Destroying every second window leaves freed entries behind, so a table that reused them
        // would hand out a known handle and fail the insert.
        if (i % 2 == 0) {
            EXPECT_TRUE(kez::win::DestroyWindowHandle(hwnd));
        }
        EXPECT_EQ(IsWindow(hwnd), i % 2 == 0 ? FALSE : TRUE);
    }
    // Half of these are already destroyed; the repeated call fails and its result is ignored.
    for (HWND hwnd : seen)
        kez::win::DestroyWindowHandle(hwnd);
    SetLastError(0);
    EXPECT_EQ(kez::win::CreateWindowHandle(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(MessageHandleTest, CallsOnANullUnknownOrDestroyedHandleFailWithInvalidHandle)
{
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::Stale", EParamOwner::LParam);
    auto target = MakeTarget();
    HWND destroyed = kez::win::CreateWindowHandle(target);
    ASSERT_TRUE(kez::win::DestroyWindowHandle(destroyed));
    HWND live = kez::win::CreateWindowHandle(MakeTarget());
    // Neither a handle value the table gave out nor a live one.
    HWND unknown = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(live) + 1);

    std::atomic<int> deletions = 0;
    // The same payload goes into every failing call. If one of them deleted it, the counter and
    // the final delete would reveal it.
    Payload* payload = new Payload(&deletions);
    struct Call
    {
        const char* name;
        std::function<std::uintptr_t(HWND)> call;
    };
    // Each result is converted to an unsigned number, so one check for 0 covers the different
    // return types.
    const std::vector<Call> calls = {
        {"PostMessageW", [&](HWND h) { return std::uintptr_t(PostMessageW(h, id, 0, AsLParam(payload))); }},
        {"SendMessageW", [&](HWND h) { return std::uintptr_t(SendMessageW(h, id, 0, AsLParam(payload))); }},
        {"SendNotifyMessageW", [&](HWND h) { return std::uintptr_t(SendNotifyMessageW(h, id, 0, AsLParam(payload))); }},
        {"GetWindowThreadProcessId", [](HWND h) { return std::uintptr_t(GetWindowThreadProcessId(h, nullptr)); }},
        {"RemovePostedMessages", [&](HWND h) { return std::uintptr_t(kez::win::RemovePostedMessages(h, id)); }},
        {"DestroyWindowHandle", [](HWND h) { return std::uintptr_t(kez::win::DestroyWindowHandle(h)); }},
    };
    // Six calls on three kinds of bad handle must give the same error, so callers need not tell
    // the kinds apart.
    for (const auto& [handleName, hwnd] :
         std::vector<std::pair<const char*, HWND>>{{"null", nullptr}, {"unknown", unknown}, {"destroyed", destroyed}}) {
        EXPECT_FALSE(IsWindow(hwnd)) << handleName;
        EXPECT_EQ(kez::win::FindWindowTarget(hwnd), nullptr) << handleName;
        for (const Call& c : calls) {
            SCOPED_TRACE(std::string(c.name) + " on a " + handleName + " handle");
            SetLastError(0);
            EXPECT_EQ(c.call(hwnd), 0u);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        }
    }
    // The destroyed window's target was not reached through its old handle.
    EXPECT_TRUE(target->Calls().empty());
    EXPECT_EQ(deletions, 0);
    delete payload;
    kez::win::DestroyWindowHandle(live);
}

TEST(MessageHandleTest, VisibilityIsTheTargetsAnswerWhileTheHandleLives)
{
    auto target = MakeTarget();
    HWND hwnd = kez::win::CreateWindowHandle(target);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    target->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    ASSERT_TRUE(kez::win::DestroyWindowHandle(hwnd));
    // The target still says visible, but a dead handle does not ask it.
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsWindowVisible(nullptr));
}

TEST(MessageHandleTest, AHandleKnowsItsOwningThreadAndProcess)
{
    auto target = MakeTarget();
    HWND mine = kez::win::CreateWindowHandle(target);
    // The second argument names the owning thread instead of the calling one. One target may serve
    // several handles.
    HWND other = kez::win::CreateWindowHandle(target, 4242);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(mine, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
    // The process id is optional, so a null pointer is accepted for it.
    EXPECT_EQ(GetWindowThreadProcessId(other, nullptr), 4242u);
    EXPECT_EQ(kez::win::FindWindowTarget(mine), target);
    kez::win::DestroyWindowHandle(mine);
    kez::win::DestroyWindowHandle(other);
}

// --- Sending --------------------------------------------------------------------------

TEST(MessageSendTest, SendsRunDirectlyOnTheOwnerThreadAndWaitFromOthers)
{
    const UINT id = RegisterWindowMessageW(L"MessagesTest::Send");
    auto target = MakeTarget([](const MSG& msg) -> LRESULT { return static_cast<LRESULT>(msg.wParam) * 2; });
    HWND hwnd = kez::win::CreateWindowHandle(target);
    const DWORD self = GetCurrentThreadId();

    EXPECT_EQ(SendMessageW(hwnd, id, 21, 0), 42);
    DWORD worker = 0;
    LRESULT fromWorker = 0;
    // This thread waits in join and pumps nothing, so the recording target has to answer the
    // worker's send by itself. The handler doubles wParam, so 50 comes back as 100.
    std::thread([&] {
        worker = GetCurrentThreadId();
        fromWorker = SendMessageW(hwnd, id, 50, 0);
    }).join();
    EXPECT_EQ(fromWorker, 100);

    const std::vector<RecordingWindowTarget::Call> calls = target->Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The path depends on the calling thread: the owner dispatches directly, and any other thread
    // sends and waits.
    EXPECT_EQ(calls[0].kind, ECall::Dispatch);
    EXPECT_EQ(calls[0].callingThreadId, self);
    EXPECT_EQ(calls[1].kind, ECall::SendAndWait);
    EXPECT_EQ(calls[1].callingThreadId, worker);
    EXPECT_EQ(calls[1].msg.hwnd, hwnd);
    EXPECT_EQ(calls[1].msg.message, id);
    kez::win::DestroyWindowHandle(hwnd);
}

// A target whose window goes away while a send waits.
class VanishingTarget : public RecordingWindowTarget
{
public:
    // False means that the message never ran. The result is left as it was, so the caller must not
    // rely on it.
    bool SendAndWait(const MSG& msg, LRESULT& result) override { return false; }
    bool Dispatch(const MSG& msg, LRESULT& result) override { return false; }
};

TEST(MessageSendTest, ASendThatNeverRanFailsAndLeavesTheParametersToTheSender)
{
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::Vanish", EParamOwner::WParam);
    std::atomic<int> deletions = 0;
    // Lives on the stack, so a delete by the library would be a bad free as well as a wrong count.
    Payload payload(&deletions);
    HWND hwnd = kez::win::CreateWindowHandle(std::make_shared<VanishingTarget>());
    // Each case answers the send's result and the sending thread's last error.
    struct Case
    {
        const char* name;
        std::function<std::pair<LRESULT, DWORD>()> send;
    };
    // Used for both the owner thread and the worker. The last error belongs to a thread, so it
    // must be read on the thread that sent, before control goes back to the test.
    auto sendOnThisThread = [&] {
        SetLastError(0);
        const LRESULT result = SendMessageW(hwnd, id, AsWParam(&payload), 0);
        return std::pair(result, GetLastError());
    };
    const std::vector<Case> cases = {
        {"send on the owner thread", sendOnThisThread},
        {"non-waiting send on the owner thread",
         [&] {
             SetLastError(0);
             const LRESULT result = SendNotifyMessageW(hwnd, id, AsWParam(&payload), 0);
             return std::pair(result, GetLastError());
         }},
        {"send from another thread",
         [&] {
             std::pair<LRESULT, DWORD> answer;
             // Joining at once keeps the captured answer alive and complete before it is returned.
             std::thread([&] { answer = sendOnThisThread(); }).join();
             return answer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, error] = c.send();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
    }
    EXPECT_EQ(deletions, 0);
    kez::win::DestroyWindowHandle(hwnd);
}

TEST(MessageSendTest, NonWaitingSendsRunAtOnceOnTheOwnerThreadAndQueueFromOthers)
{
    const UINT id = RegisterWindowMessageW(L"MessagesTest::Notify");
    auto target = MakeTarget();
    HWND hwnd = kez::win::CreateWindowHandle(target);

    // On the owner thread the handler has run by the time the call returns, so nothing is left
    // pending.
    EXPECT_TRUE(SendNotifyMessageW(hwnd, id, 1, 0));
    EXPECT_EQ(target->PendingCount(), 0u);
    ASSERT_EQ(target->Delivered().size(), 1u);

    // Posted before the worker sends, so plain arrival order would deliver this one first.
    ASSERT_TRUE(PostMessageW(hwnd, id, 2, 0));
    BOOL fromWorker = FALSE;
    std::thread([&] { fromWorker = SendNotifyMessageW(hwnd, id, 3, 0); }).join();
    EXPECT_TRUE(fromWorker);
    EXPECT_EQ(target->PendingCount(), 2u);
    EXPECT_EQ(target->Calls().back().kind, ECall::SendNotify);

    // A sent message goes ahead of the posted one; removing posts leaves it.
    EXPECT_TRUE(target->DeliverNext());
    // The worker's message came second but is delivered first.
    EXPECT_EQ(target->Delivered().back().wParam, 3u);
    kez::win::DestroyWindowHandle(hwnd);
}

// --- Quota ----------------------------------------------------------------------------

TEST(MessageQuotaTest, AFullQueueRefusesWithNotEnoughQuotaUntilItDrains)
{
    const UINT id = RegisterWindowMessageW(L"MessagesTest::Quota");
    auto target = MakeTarget();
    target->SetPendingLimit(2);
    // The window belongs to thread 1, so a non-waiting send from here is queued and counts against
    // the limit as a post does.
    HWND hwnd = kez::win::CreateWindowHandle(target, 1);

    struct Case
    {
        const char* name;
        std::function<BOOL()> post;
    };
    const std::vector<Case> cases = {
        {"post", [&] { return PostMessageW(hwnd, id, 0, 0); }},
        {"non-waiting send from another thread", [&] { return SendNotifyMessageW(hwnd, id, 0, 0); }},
    };
    // Two calls fill the queue and the third is refused. One delivery makes room for one more, and
    // the final drain of two leaves the queue empty for the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.post());
        EXPECT_TRUE(c.post());
        SetLastError(0);
        EXPECT_FALSE(c.post());
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
        EXPECT_TRUE(target->DeliverNext());
        EXPECT_TRUE(c.post());
        EXPECT_EQ(target->DeliverAll(), 2u);
    }
    kez::win::DestroyWindowHandle(hwnd);
}

TEST(MessageQuotaTest, ARetryingSenderGetsThroughOnceTheRefusalsEnd)
{
    const UINT id = RegisterWindowMessageW(L"MessagesTest::Retry");
    auto target = MakeTarget();
    // The refusals count for non-waiting sends from another thread too, not only for posts.
    target->FailNextPosts(2);
    HWND hwnd = kez::win::CreateWindowHandle(target, 1);
    std::vector<DWORD> errors;
    bool sent = false;
    for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
        sent = SendNotifyMessageW(hwnd, id, 0, 0) == TRUE;
        // GetLastError is read only after a refusal. The three attempts record two quota errors
        // and then success.
        errors.push_back(sent ? ERROR_SUCCESS : GetLastError());
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(errors, (std::vector<DWORD>{ERROR_NOT_ENOUGH_QUOTA, ERROR_NOT_ENOUGH_QUOTA, ERROR_SUCCESS}));
    EXPECT_EQ(target->PendingCount(), 1u);
    kez::win::DestroyWindowHandle(hwnd);
}

// --- Thread messages ------------------------------------------------------------------

TEST(MessageThreadTest, OnlyAThreadWithAReceiverGetsThreadMessages)
{
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::Thread", EParamOwner::WParam);
    auto target = MakeTarget();
    std::atomic<int> deletions = 0;
    // A plain variable is enough: the worker writes it before counting the latch down, and this
    // thread reads it only after waiting on that latch.
    DWORD workerId = 0;
    // The latches fix the order: the receiver is registered, then messages are posted and one is
    // delivered, then the receiver is removed while one is still pending.
    std::latch registered(1);
    std::latch posted(1);
    std::latch unregistered(1);
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        EXPECT_TRUE(kez::win::RegisterThreadMessageTarget(target));
        SetLastError(0);
        // A thread has at most one receiver, and a second is refused without replacing the first.
        EXPECT_FALSE(kez::win::RegisterThreadMessageTarget(MakeTarget()));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        registered.count_down();
        posted.wait();
        EXPECT_TRUE(kez::win::UnregisterThreadMessageTarget());
        unregistered.count_down();
    });
    registered.wait();

    SetLastError(0);
    // This thread registered no receiver, so there is nobody to post to.
    EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), id, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

    ASSERT_TRUE(PostThreadMessageW(workerId, id, AsWParam(new Payload(&deletions)), 5));
    ASSERT_TRUE(PostThreadMessageW(workerId, id, AsWParam(new Payload(&deletions)), 6));
    ASSERT_EQ(target->PendingCount(), 2u);
    // A thread message has no window, so its handle is null.
    EXPECT_EQ(target->Pending()[0].hwnd, nullptr);
    EXPECT_EQ(target->Pending()[1].lParam, 6);
    // Delivered: the receiver owns it.
    ASSERT_TRUE(target->DeliverNext());
    // This target has no handler, so the test takes the receiver's part and deletes the payload.
    delete AsPayload(target->Delivered()[0].wParam);
    // Lets the worker unregister, now that exactly one message is left in the queue.
    posted.count_down();
    unregistered.wait();
    worker.join();

    // The message still pending when the receiver went away was discarded.
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(target->IsDetached());
    // The post is refused, so this stack object must stay untouched, as the unchanged count at the
    // end shows.
    Payload refused(&deletions);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(workerId, id, AsWParam(&refused), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    SetLastError(0);
    EXPECT_FALSE(kez::win::UnregisterThreadMessageTarget());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    EXPECT_EQ(deletions, 2);
}

// --- Threads posting ------------------------------------------------------------------

TEST(MessageConcurrencyTest, ThreadsPostingAtOnceLoseNothingAndKeepEachSendersOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    const UINT id = RegisterWindowMessageW(L"MessagesTest::Concurrent");
    auto target = MakeTarget();
    HWND hwnd = kez::win::CreateWindowHandle(target);
    std::atomic<int> failures = 0;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Holds every thread until all have started, so that the posts really overlap.
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                // wParam names the sender and lParam its running number. Failures are counted here
                // and checked once after the join.
                if (!PostMessageW(hwnd, id, static_cast<WPARAM>(t), i))
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);

    const std::vector<MSG> pending = target->Pending();
    ASSERT_EQ(pending.size(), static_cast<std::size_t>(kThreads * kPerThread));
    std::vector<LPARAM> next(kThreads, 0);
    for (const MSG& msg : pending) {
        // Checked before wParam is used as an index into next.
        ASSERT_LT(msg.wParam, static_cast<WPARAM>(kThreads));
        // Messages of different senders may interleave, but each sender's numbers must run 0, 1, 2
        // and so on without a gap.
        ASSERT_EQ(msg.lParam, next[msg.wParam]++) << "sender " << msg.wParam;
    }
    kez::win::DestroyWindowHandle(hwnd);
}

TEST(MessageConcurrencyTest, EveryOwnedParameterIsDeletedOnceWhenTheWindowDiesAmidPosts)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    const UINT id = kez::win::RegisterWindowMessageOwned<Payload>(L"MessagesTest::Dying", EParamOwner::LParam);
    auto target = MakeTarget();
    HWND hwnd = kez::win::CreateWindowHandle(target);
    std::atomic<int> deletions = 0;
    std::atomic<int> accepted = 0;
    std::atomic<int> otherErrors = 0;
    std::latch start(kThreads);
    // Each thread counts down after its first 500 posts, so the window dies while many posts are
    // still to come.
    std::latch halfway(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                if (i == kPerThread / 2)
                    halfway.count_down();
                auto* payload = new Payload(&deletions);
                // An accepted payload belongs to the queue from here on, while a refused one stays
                // with this thread and is deleted below. Together the two paths leave no payload
                // without an owner.
                if (PostMessageW(hwnd, id, 0, AsLParam(payload))) {
                    accepted.fetch_add(1);
                } else {
                    // A dead handle is the only acceptable reason for a refusal.
                    if (GetLastError() != ERROR_INVALID_WINDOW_HANDLE)
                        otherErrors.fetch_add(1);
                    delete payload;
                }
            }
        });
    }
    halfway.wait();
    // Races with the posts on purpose: each one must either get in and be discarded with the
    // queue, or be refused.
    EXPECT_TRUE(kez::win::DestroyWindowHandle(hwnd));
    for (std::thread& thread : threads)
        thread.join();

    // Eight threads each made 500 posts before the window could go, so at least 4000 were
    // accepted.
    EXPECT_GE(accepted, kThreads * kPerThread / 2);
    EXPECT_EQ(otherErrors, 0);
    // A message queued after the teardown would still be here and its payload would leak.
    EXPECT_EQ(target->PendingCount(), 0u);
    // All 8000 payloads are accounted for, those discarded with the window plus those deleted by
    // their senders.
    EXPECT_EQ(deletions, kThreads * kPerThread);
}

} // namespace
