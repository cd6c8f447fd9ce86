/*
 * Checks how archive updates travel from a distributor through a posted window message to the
 * three slots of a window. A distributor call copies the entry and posts an object in wParam;
 * delivery runs OnUpdateMessage, which checks the object, calls the matching slot and deletes the
 * object. Posting and delivery are separate steps, so tests read the pending type codes first and
 * deliver afterwards. Each distributor remembers its own last message, so a test that needs a
 * fresh start makes a new one.
 */
#include "base/archives/VQZMArchiveUpdateReceiverWin.h"

#include "base/platform/kezarchive/AFileNameBase.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <memory>
#include <string>
#include <vector>

namespace {

using Distributor = IVQZMArchiveUpdateReceiverWinDistributor;

class ReceiverTestEntry : public CAFileNameBase
{
public:
    explicit ReceiverTestEntry(std::string name, std::uint16_t type = 5) : m_name(std::move(name)), m_type(type) {}
    int GetARObjectType() const noexcept override { return eFileName; }
    const std::string& Name() const noexcept override { return m_name; }
    CUUID GetUuid() const noexcept override { return CUUID(); }
    std::uint16_t GetType() const noexcept override { return m_type; }
    CUUID GetFolder() const noexcept override { return CUUID(); }

private:
    std::string m_name;
    std::uint16_t m_type;
};

// Slot numbers differ from the type codes of the messages: a restore is type 2 but slot 3, a file
// error is type 3 but slot 2.
struct SSlotCall
{
    int slot; // 1 notify, 2 file error, 3 restore
    SArchiveUpdateRecord record;
};

// The window side over a handle of its own; the test delivers what was posted.
class TestWindow : public IVQZMArchiveUpdateReceiverWin
{
public:
    TestWindow()
        : m_target(std::make_shared<kez::test::RecordingWindowTarget>()), m_hwnd(kez::win::CreateWindowHandle(m_target))
    {
        m_target->SetHandler([this](const MSG& msg) -> LRESULT {
            EXPECT_EQ(msg.message, Distributor::m_stcuiMessageOnUpdate);
            return OnUpdateMessage(*this, msg.wParam, msg.lParam);
        });
    }
    ~TestWindow() override { kez::win::DestroyWindowHandle(m_hwnd); }

    // Hands out the address of m_hwnd, so a test can set that member to null to play a window that
    // is gone.
    const HWND* GetWnd() override { return &m_hwnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord& record) override { calls.push_back({1, record}); }
    void OnFileErrorMessage(const SArchiveUpdateRecord& record) override { calls.push_back({2, record}); }
    void OnRestoreMessage(const SArchiveUpdateRecord& record) override { calls.push_back({3, record}); }

    // The type codes of the pending posts, oldest first.
    std::vector<std::uint32_t> PendingTypes() const
    {
        std::vector<std::uint32_t> types;
        for (const MSG& msg : m_target->Pending()) {
            EXPECT_EQ(msg.lParam, 0);
            auto* object = reinterpret_cast<CDynamicCastEnabler*>(msg.wParam);
            auto* base = dynamic_cast<Distributor::SMessageBase*>(object);
            types.push_back(base != nullptr ? base->m_uiType : 0);
        }
        return types;
    }
    std::size_t DeliverAll() { return m_target->DeliverAll(); }

    // Must stay declared before m_hwnd, since the handle is created from it.
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hwnd;
    std::vector<SSlotCall> calls;
};

class TestDistributor : public Distributor
{
public:
    using Distributor::Distributor;
    bool IsAborted() override { return false; }
};

class UpdateReceiverWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder and the report state outlive a test, so both are cleared here and in
        // TearDown; otherwise FailedAssertions could count earlier reports.
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override
    {
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }
    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }
    static std::size_t FailedAssertions()
    {
        std::size_t count = 0;
        for (const auto& report : Recorder().GetReports())
            count += report.report.kind == KezDebug::eFailedAssertion ? 1 : 0;
        return count;
    }

    TestWindow window;
};

// A message is dropped when its type, entry and flags all equal those of the last one remembered.
// Each case has its own distributor and collects the type codes that should be pending.
TEST_F(UpdateReceiverWinTest, RepeatsAreDroppedOnlyAgainstTheMessageJustBefore)
{
    ReceiverTestEntry scene("scene.ma");
    ReceiverTestEntry other("other.ma");
    // The order matters: the value plus 1 is the expected type code, so eNotify gives 1, eRestore
    // 2 and eFileError 3.
    enum ECall
    {
        eNotify,
        eRestore,
        eFileError,
        eDuplicates,
    };
    struct SStep
    {
        ECall call;
        ReceiverTestEntry* entry;
        std::uint32_t flags;
        bool posted;
    };
    struct SCase
    {
        const char* name;
        bool suppress;
        std::vector<SStep> steps;
    };
    // In the first case the last 0x10 is posted again because 0x20 came in between. In the fourth,
    // the duplicate notices are posted but not remembered, so the final 0x10 still repeats the
    // first: types 1, 4, 4. A new distributor starts as if a notify without entry and with flags 0
    // had just been sent, so that call is dropped unless suppression is off.
    const SCase cases[] = {
        {"same entry and flags twice, other flags, the first again",
         true,
         {{eNotify, &scene, 0x10, true},
          {eNotify, &scene, 0x10, false},
          {eNotify, &scene, 0x20, true},
          {eNotify, &scene, 0x10, true}}},
        {"another entry with the same flags", true, {{eNotify, &scene, 0x10, true}, {eNotify, &other, 0x10, true}}},
        {"the type codes differ",
         true,
         {{eNotify, &scene, 0x10, true},
          {eRestore, &scene, 0x10, true},
          {eFileError, &scene, 0x10, true},
          {eFileError, &scene, 0x10, false}}},
        {"the duplicate notice is always posted and leaves the last message",
         true,
         {{eNotify, &scene, 0x10, true},
          {eDuplicates, nullptr, 0, true},
          {eDuplicates, nullptr, 0, true},
          {eNotify, &scene, 0x10, false}}},
        {"the first empty notify equals the start value", true, {{eNotify, nullptr, 0, false}}},
        {"nothing dropped without suppression",
         false,
         {{eNotify, &scene, 0x10, true}, {eNotify, &scene, 0x10, true}, {eNotify, nullptr, 0, true}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDistributor distributor(window, c.suppress);
        std::vector<std::uint32_t> expected;
        for (const SStep& step : c.steps) {
            switch (step.call) {
            case eNotify:
                distributor.OnNotify(step.entry, step.flags);
                break;
            case eRestore:
                EXPECT_EQ(distributor.OnRestore(step.entry, step.flags), 0u);
                break;
            case eFileError:
                // A posted message brings no reply, so the answer is 0 whether it was posted or
                // dropped.
                EXPECT_EQ(distributor.OnFileError(step.entry, step.flags), 0u) << "never the retry bit";
                break;
            case eDuplicates:
                EXPECT_EQ(CUUID(distributor.DoDuplicateSelect({CUUID(7u).GetGUID(), CUUID(9u).GetGUID()})), CUUID());
                break;
            }
            if (step.posted)
                expected.push_back(step.call == eDuplicates ? 4u : static_cast<std::uint32_t>(step.call) + 1);
        }
        EXPECT_EQ(window.PendingTypes(), expected);
        // Empties the queue, so the next case sees just its own messages.
        window.DeliverAll();
        window.calls.clear();
    }
}

// With a notify interval, notifications of the same flags closer than it to the last one
// posted are dropped; another flag word and the other callbacks still go through.
TEST_F(UpdateReceiverWinTest, NotificationsWithinTheIntervalAreDroppedAndTheOthersGoThrough)
{
    ReceiverTestEntry scene("scene.ma");
    ReceiverTestEntry other("other.ma");
    TestDistributor distributor(window, true, std::chrono::hours(1));
    // The first call is posted; the next two have the same flags within the hour and are dropped,
    // even for another entry. Flags 2 go out once, then the restore and the file error, which
    // leaves types 1, 1, 2, 3.
    distributor.OnNotify(&scene, 1);
    distributor.OnNotify(&other, 1);
    distributor.OnNotify(&scene, 1);
    // Another phase or outcome is posted at once.
    distributor.OnNotify(&scene, 2);
    distributor.OnNotify(&other, 2);
    distributor.OnRestore(&other, 1);
    distributor.OnFileError(&scene, 1);
    EXPECT_EQ(window.PendingTypes(), (std::vector<std::uint32_t>{Distributor::eNotify, Distributor::eNotify,
                                                                 Distributor::eRestore, Distributor::eFileError}));
    window.DeliverAll();

    // Once the interval has passed, the next notification is posted again.
    TestDistributor quick(window, true, std::chrono::milliseconds(1));
    quick.OnNotify(&scene, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Another entry is used because a plain repeat of scene could be dropped even after the
    // interval.
    quick.OnNotify(&other, 1);
    EXPECT_EQ(window.PendingTypes(), (std::vector<std::uint32_t>{Distributor::eNotify, Distributor::eNotify}));
    window.DeliverAll();
}

TEST_F(UpdateReceiverWinTest, EachTypeReachesItsSlotWithTheEntryDetached)
{
    TestDistributor distributor(window, true);
    {
        // Destroyed at the end of this block, before anything is delivered, so the records must
        // hold copies of its name and type.
        ReceiverTestEntry folder("shots", 1);
        distributor.OnNotify(&folder, 0x4000000);
        distributor.OnFileError(&folder, 0x800);
        distributor.OnRestore(&folder, 0x8000000);
        distributor.DoDuplicateSelect({});
        distributor.OnNotify(nullptr, 0x10);
    }
    EXPECT_EQ(window.DeliverAll(), 5u);
    ASSERT_EQ(window.calls.size(), 4u) << "the duplicate notice calls nothing";
    const int slots[] = {1, 2, 3, 1};
    const std::uint32_t flags[] = {0x4000000, 0x800, 0x8000000, 0x10};
    // Covers the three calls made with the folder; the fourth came from a null entry and is
    // checked on its own below.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window.calls[i].slot, slots[i]);
        EXPECT_EQ(window.calls[i].record.m_uiFlags, flags[i]);
        EXPECT_EQ(window.calls[i].record.m_entry.m_strName, "shots");
        EXPECT_EQ(window.calls[i].record.m_entry.m_uiType, 1);
    }
    EXPECT_EQ(window.calls[3].slot, slots[3]);
    EXPECT_EQ(window.calls[3].record.m_uiFlags, flags[3]);
    EXPECT_EQ(window.calls[3].record.m_entry, SArchiveUpdateEntry()) << "an entry without a name arrives unchanged";
    EXPECT_EQ(FailedAssertions(), 0u);
}

TEST_F(UpdateReceiverWinTest, AWindowGoneGetsNothing)
{
    TestDistributor distributor(window, true);
    // Kept to be put back: the later calls need it, and the destructor of the window destroys
    // whatever m_hwnd holds.
    const HWND hwnd = window.m_hwnd;
    window.m_hwnd = nullptr;
    ReceiverTestEntry scene("scene.ma");
    distributor.OnRestore(&scene, 0x10);
    distributor.DoDuplicateSelect({});
    // Lost with the window, yet remembered. The same call is therefore dropped once the handle is
    // back, and 0x20 is the first to be posted.
    distributor.OnNotify(&scene, 0x10);
    EXPECT_TRUE(window.PendingTypes().empty());
    window.m_hwnd = hwnd;
    distributor.OnNotify(&scene, 0x10);
    EXPECT_TRUE(window.PendingTypes().empty()) << "the message lost with the window still counts as the last one";
    distributor.OnNotify(&scene, 0x20);
    EXPECT_EQ(window.PendingTypes(), std::vector<std::uint32_t>{1});
}

// A message of another class, for the dispatch's checks.
struct SForeignMessage : public CDynamicCastEnabler
{
    // Shares only CDynamicCastEnabler with the real messages, so a cast to SMessageBase fails. The
    // flag must outlive the object, as the destructor writes to it.
    explicit SForeignMessage(bool* deleted) : m_pDeleted(deleted) {}
    ~SForeignMessage() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

// Has a type code but no entry or flags, so it is not an SMessage.
struct SCountedBase : public Distributor::SMessageBase
{
    SCountedBase(std::uint32_t type, bool* deleted) : SMessageBase(type), m_pDeleted(deleted) {}
    ~SCountedBase() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

// Calls the dispatch directly with objects the other tests do not produce. It takes ownership, so
// a rejected object must be deleted as well.
TEST_F(UpdateReceiverWinTest, TheDispatchReportsWrongMessagesAndDeletesThem)
{
    struct SCase
    {
        const char* name;
        int object; // 0 null, 1 foreign, 2 base of the type, 3 entry message of the type
        std::uint32_t type;
        LPARAM second;
        std::size_t assertions;
        std::size_t slotCalls;
    };
    // An entry type such as 2 needs an SMessage, so a bare base fails an assertion. Type 4 carries
    // no entry, so a base is enough, and the unknown 9 is ignored without a report. A second value
    // of 7 keeps even a correct entry message from its slot.
    const SCase cases[] = {
        {"a null object", 0, 0, 0, 1, 0},
        {"a second value other than 0", 3, 1, 7, 1, 0},
        {"an object of another class", 1, 0, 0, 1, 0},
        {"a base object where an entry message is due", 2, 2, 0, 1, 0},
        {"a base object of the duplicate type", 2, 4, 0, 0, 0},
        {"an unknown type code", 2, 9, 0, 0, 0},
        {"an entry message", 3, 3, 0, 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder().Reset();
        Recorder().SetEcho(false);
        window.calls.clear();
        bool deleted = false;
        // Held by this type so that the integer passed on is the address the dispatch casts back;
        // another static type could give a different one.
        CDynamicCastEnabler* object = nullptr;
        if (c.object == 1)
            object = new SForeignMessage(&deleted);
        else if (c.object == 2)
            object = new SCountedBase(c.type, &deleted);
        else if (c.object == 3)
            object = new Distributor::SMessage(c.type, SArchiveUpdateEntry(), 0x10);
        EXPECT_EQ(IVQZMArchiveUpdateReceiverWin::OnUpdateMessage(window, reinterpret_cast<WPARAM>(object), c.second),
                  0);
        EXPECT_EQ(FailedAssertions(), c.assertions);
        EXPECT_EQ(window.calls.size(), c.slotCalls);
        // Only these two kinds record their deletion.
        if (c.object == 1 || c.object == 2) {
            EXPECT_TRUE(deleted);
        }
    }
}

} // namespace
