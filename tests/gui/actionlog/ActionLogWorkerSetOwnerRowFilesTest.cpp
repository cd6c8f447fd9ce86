#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "base/platform/win/Messages.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/RecordingWindowTarget.h"

#include <functional>

namespace kez::actionlog::test {
namespace {

class SetOwnerWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerSetOwnerRowFiles"};
        ASSERT_TRUE(AddJane());
        target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == CActionLogWorkerSetOwnerRowFiles::GetMessageIdOwnerSet()) {
                std::unique_ptr<CUUID> uuid(reinterpret_cast<CUUID*>(msg.wParam));
                std::unique_ptr<SActionLogOwnerSet> owner(reinterpret_cast<SActionLogOwnerSet*>(msg.lParam));
                changed.emplace_back(*uuid, owner->ownerId);
            } else if (msg.message == CDlgActionLog::GetMessageIdActionLogDone()) {
                done.push_back(msg.wParam);
            }
            return 0;
        });
        notify = kez::win::CreateWindowHandle(target);
    }
    void TearDown() override
    {
        CDlgActionLog::RemoveNotifyWindow(notify);
        // The notifications a case left undelivered own their objects.
        target->DeliverAll();
        kez::win::DestroyWindowHandle(notify);
        ServerWorkerFixture::TearDown();
    }

    // A row as the users view collects it: with its current owner.
    std::unique_ptr<CRowFiles> OwnedRow(const CUUID& uuid, const std::wstring& name, int owner)
    {
        auto row = Row(uuid, name);
        row->AddColumn<unsigned short>(CRowFiles::eColOwner, static_cast<unsigned short>(owner));
        return row;
    }
    CDlgActionLog* Open(const std::vector<CRow*>& rows, const std::uint16_t* owner)
    {
        return CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, rows, nullptr, owner, true, notify, true);
    }

    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND notify = nullptr;
    std::vector<std::pair<CUUID, std::uint16_t>> changed;
    std::vector<WPARAM> done;
};

TEST_F(SetOwnerWorkerTest, AGivenOwnerIsSetOnEveryRowAndTheEndIsReported)
{
    std::vector<CUUID> files;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> items;
    for (int i = 0; i < 3; ++i) {
        files.push_back(AddFile("owned" + std::to_string(i) + ".scn"));
        rows.push_back(OwnedRow(files.back(), L"owned.scn", Object(files.back()).owner));
        items.push_back(rows.back().get());
    }
    const std::uint16_t owner = static_cast<std::uint16_t>(janeId);
    CDlgActionLog* window = Open(items, &owner);
    ASSERT_NE(window, nullptr);
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title.rfind(L"Setting owner... (on server '", 0), 0u);
    ASSERT_EQ(window->GetEntryCount(), 3u);
    EXPECT_EQ(window->GetList().GetColumn(CActionLogWorkerSetOwnerRowFiles::kColOwnerToSet)->m_strName,
              L"Owner to set");
    // The rows stay the caller's; the worker is idle again for the next opening.
    auto* worker = dynamic_cast<CActionLogWorkerSetOwnerRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetOwnerToSet(), 0);
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(window->GetFailedTotal(), 0u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(Info(*window, i).rfind(L"Owner set successfully! (from ", 0), 0u);
        EXPECT_EQ(Object(files[i]).owner, janeId);
    }
    target->DeliverAll();
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0], std::make_pair(files[0], owner));
    EXPECT_TRUE(done.empty());
    window->OnClose();
    target->DeliverAll();
    EXPECT_EQ(done, (std::vector<WPARAM>{1}));
}

TEST_F(SetOwnerWorkerTest, ARefusedRowFailsOnlyItsEntry)
{
    const CUUID good = AddFile("good.scn");
    const CUUID gone = AddFile("gone.scn");
    const CUUID already = AddFile("already.scn");
    const int adminId = Object(good).owner;
    const auto goodRow = OwnedRow(good, L"good.scn", adminId);
    const auto goneRow = OwnedRow(gone, L"gone.scn", adminId);
    const auto alreadyRow = OwnedRow(already, L"already.scn", janeId);
    const auto bareRow = Row(good, L"bare.scn"); // no current owner
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->Kill(admin, gone, error)) << error.GetText();
    const std::uint16_t owner = static_cast<std::uint16_t>(janeId);
    CDlgActionLog* window = Open({goneRow.get(), goodRow.get(), alreadyRow.get()}, &owner);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 3u);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0).rfind(L"Owner could not be set! (Reason: ", 0), 0u);
    EXPECT_EQ(ErrorCode(*window, 0).rfind(L"[", 0), 0u);
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 1).rfind(L"Owner set successfully! (from ", 0), 0u);
    EXPECT_EQ(Info(*window, 2), L"Owner set successfully! (the owner was already as desired!)");
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_EQ(Object(good).owner, janeId);
    target->DeliverAll();
    EXPECT_EQ(changed.size(), 1u);
    window->DestroyWindow();

    // A row without its current owner cannot be compared: its entry fails.
    window = Open({bareRow.get()}, &owner);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Owner was NOT set! (Reason: Critcal internal error!)");
    window->DestroyWindow();
    // Closed with an entry left unprocessed: wParam 2.
    CDlgActionLog* idle = Open({goodRow.get()}, &owner);
    ASSERT_NE(idle, nullptr);
    idle->OnClose();
    target->DeliverAll();
    EXPECT_EQ(done, (std::vector<WPARAM>{2}));
}

TEST_F(SetOwnerWorkerTest, WithoutTheOwnerDialogNothingOpens)
{
    // The owner is chosen in a dialog that this program does not install.
    const auto row = OwnedRow(AddFile("free.scn"), L"free.scn", 1);
    EXPECT_EQ(Open({row.get()}, nullptr), nullptr);
    EXPECT_EQ(boxes.Last().text, CActionLogWorkerSetOwnerRowFiles::kNotAvailable);
    std::vector<CDlgActionLog*> windows;
    EXPECT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetOwnerRowFiles", windows) == 0; }, 5000));
}

TEST_F(SetOwnerWorkerTest, AFolderLinkCounterOtherThanZeroRefusesTheEntry)
{
    const CUUID file = AddFile("linked.scn");
    const int adminId = Object(file).owner;
    const struct
    {
        const char* what;
        std::function<void(CRowFiles&)> mark;
        const wchar_t* info; // null: set
    } cases[] = {
        {"no counter", [](CRowFiles&) {}, nullptr},
        {"counted down to 0", [](CRowFiles& r) { r.AddColumn<int>(4712, 0); }, nullptr},
        {"linked outside", [](CRowFiles& r) { r.AddColumn<int>(4712, 1); },
         L"Owner was NOT set! (Reason: External folder link found!)"},
        {"counted below 0", [](CRowFiles& r) { r.AddColumn<int>(4712, -1); },
         L"Owner was NOT set! (Reason: External folder link found!)"},
        {"an unsigned count", [](CRowFiles& r) { r.AddColumn<unsigned int>(4712, 2u); },
         L"Owner was NOT set! (Reason: External folder link found!)"},
        {"not a number", [](CRowFiles& r) { r.AddColumn<std::wstring>(4712, L"x"); },
         L"Owner was NOT set! (Reason: Critcal internal error!)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetOwner(admin, file, adminId, error)) << error.GetText();
        const std::uint16_t owner = static_cast<std::uint16_t>(janeId);
        const auto row = OwnedRow(file, L"linked.scn", adminId);
        CDlgActionLog* window = Open({row.get()}, &owner);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        auto* item = dynamic_cast<CRowFiles*>(window->GetEntryAt(0)->GetItem());
        ASSERT_NE(item, nullptr);
        c.mark(*item);
        ASSERT_TRUE(Run(*window));
        if (c.info) {
            EXPECT_EQ(Info(*window, 0), c.info);
            EXPECT_EQ(Object(file).owner, adminId);
        } else {
            EXPECT_EQ(Info(*window, 0).rfind(L"Owner set successfully! (from ", 0), 0u) << Info(*window, 0);
            EXPECT_EQ(Object(file).owner, janeId);
        }
        window->DestroyWindow();
    }
}

// The console of a plain user: the server decides whose objects that user may give away.
class SetOwnerAsPlainUserTest : public SetOwnerWorkerTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        SetOwnerWorkerTest::SetUp();
    }
};

TEST_F(SetOwnerAsPlainUserTest, TheServerRefusesObjectsTheUserMayNotWrite)
{
    struct Case
    {
        const char* name;
        std::uint16_t rights; // of the administrator's object
        bool refused;
    };
    const Case cases[] = {
        {"readable, not writable", 0x0103, true},
        {"writable by everyone", 0x0303, false},
    };
    const std::uint16_t owner = static_cast<std::uint16_t>(janeId);
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "theirs" + std::to_string(++serial) + ".scn";
        const CUUID uuid = AddFile(name);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetRights(admin, uuid, c.rights, error)) << error.GetText();
        const int before = Object(uuid).owner;
        const auto row = OwnedRow(uuid, std::wstring(name.begin(), name.end()), before);
        CDlgActionLog* window = Open({row.get()}, &owner);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        if (c.refused) {
            EXPECT_EQ(Info(*window, 0).rfind(L"Owner could not be set! (Reason: ", 0), 0u) << Info(*window, 0);
            EXPECT_EQ(ErrorCode(*window, 0).rfind(L"[", 0), 0u);
            EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
            EXPECT_EQ(Object(uuid).owner, before);
        } else {
            EXPECT_EQ(Info(*window, 0).rfind(L"Owner set successfully! (from ", 0), 0u) << Info(*window, 0);
            EXPECT_EQ(Object(uuid).owner, janeId);
        }
        window->DestroyWindow();
    }
}

} // namespace
} // namespace kez::actionlog::test
