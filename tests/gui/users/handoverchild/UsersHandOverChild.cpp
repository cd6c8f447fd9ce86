// A second process: a console that deletes the user "paul", who owns the files it makes, and
// hands them to the Administrator through the set-owner action log, until it is killed.
// Standard input gives "<files> <report-after>". Standard output carries, each line starting
// with "= ": "root <naming root>", "user <paul's id>", "file <uuid>" for every file, then
// "processed <count>" once <report-after> entries of the log are finished; the deletion keeps
// waiting for the log meanwhile.

#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/users/UsersFrame.h"
#include "gui/users/UsersWindowsSeam.h"

#include "UsersFixture.h"

#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

void Report(const std::string& line)
{
    std::cout << "= " << line << std::endl;
}

// The set-owner log opened as the console does, run at once, its progress reported.
class CRunningLogWindows : public IUsersWindows
{
public:
    bool OpenUserDialog(CWnd*, std::uint16_t, int, const SelectionByServer&, const CRowDbUser*, std::uint16_t) override
    {
        return false;
    }
    bool ChooseReplacementOwner(CWnd*, const std::wstring&, bool, const std::vector<const CRowDbUser*>&, int& ownerId,
                                bool& forAll) override
    {
        ownerId = -1;
        forAll = false;
        return false;
    }
    bool OpenSetOwnerActionLog(CWnd* view, std::uint16_t serverId, const std::vector<CRowFiles*>& rows,
                               unsigned owner) override
    {
        const auto newOwner = static_cast<std::uint16_t>(owner);
        const std::vector<CRow*> entries(rows.begin(), rows.end());
        log = CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, entries, view, &newOwner, false,
                                                              view->GetSafeHwnd(), true);
        return log != nullptr;
    }

    CDlgActionLog* log = nullptr;
};

class UsersHandOverChild : public UsersFixture
{
protected:
    void SetUp() override
    {
        // A parent that dies without killing this process does not leave it behind.
        ::alarm(60);
        UsersFixture::SetUp();
        SetUsersWindows(&windows);
    }

    CRunningLogWindows windows;
};

TEST_F(UsersHandOverChild, DeletesUntilKilled)
{
    std::size_t count = 0;
    std::uint64_t reportAfter = 0;
    ASSERT_TRUE(std::cin >> count >> reportAfter);
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    ASSERT_NE(root, nullptr);
    Report(std::string("root ") + root);
    Report("user " + std::to_string(paulId));
    for (std::size_t i = 0; i < count; ++i) {
        // Empty files, whose server check the kill must leave sound.
        kez::engine::NewFileRecord record;
        record.name = "scene-" + std::to_string(i);
        record.type = kTypeScene;
        record.checksum = CCRC64(1, 1);
        std::vector<CUUID> uuids;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddFiles(admin, folder, {record}, uuids, error)) << error.GetText();
        const CUUID uuid = uuids.front();
        ASSERT_TRUE(engine->SetOwner(admin, uuid, paulId, error)) << error.GetText();
        Report("file " + uuid.ToString());
    }

    CUsersFrame* frame = CUsersFrame::Display(nullptr);
    ASSERT_NE(frame, nullptr);
    frame->OnMainFrameActivated();
    CUsersView* view = frame->GetViewTyped();
    RunLoopUntil([] { return false; }, 50);
    CVListCtrl& list = view->GetList();
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        if (list.GetRowAt(i)->GetColumn<std::wstring>(CRowDbUser::eColName) == L"paul")
            list.SelectRowAt(i, true, false);
    }
    ASSERT_EQ(list.GetSelectedCount(), 1u);

    bool started = false;
    bool reported = false;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (!windows.log)
            return;
        if (!started) {
            started = true;
            windows.log->OnAction();
        } else if (!reported && windows.log->GetProcessedTotal() >= reportAfter) {
            reported = true;
            Report("processed " + std::to_string(windows.log->GetProcessedTotal()));
        }
    });
    operatorHand.start(1);
    boxes.QueueAnswer(6); // Yes, delete paul.
    view->DoDelete();
    // Reached only when the run ended before the kill.
    Report("ended");
    std::string rest;
    while (std::cin >> rest) {
    }
}

} // namespace
} // namespace kez::users::test
