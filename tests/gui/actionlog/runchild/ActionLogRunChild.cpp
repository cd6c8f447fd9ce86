// A second process that runs one action-log window with a log file until it is killed.
// Standard input gives "<worker> <files> <report-after>" (worker "check-out" or "delete");
// the process makes that many files on an embedded server of its own, opens the worker's
// window with a log file over them and starts the run. Standard output carries, each line
// starting with "= ": "root <naming root>", "file <uuid>" for every file, "log <path>",
// then "processed <count>" once <report-after> entries are finished. Then the GUI thread
// waits for the end of the input: the run goes on until it next waits on the GUI thread (at
// most one display interval later), so a kill that follows the report lands mid-run.

#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/ServerWorkerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

void Report(const std::string& line)
{
    std::cout << "= " << line << std::endl;
}

class ActionLogRunChild : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        // A parent that dies without killing this process does not leave it behind.
        ::alarm(60);
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCheckOutRowFiles", "CActionLogWorkerDeleteRowFiles"};
    }

    std::vector<CUUID> AddFiles(std::size_t count)
    {
        std::vector<kez::engine::NewFileRecord> records(count);
        for (std::size_t i = 0; i < count; ++i) {
            records[i].name = "file" + std::to_string(i) + ".scn";
            records[i].type = kTypeScene;
            records[i].checksum = CCRC64(1, 1); // empty, which the server check finds sound
        }
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, records, uuids, error)) << error.GetText();
        return uuids;
    }

    // The worker's window with a log file, filled with the rows through the worker's own
    // open function, which reuses the window opened first.
    CDlgActionLog* Open(const std::string& worker, const std::vector<CRow*>& rows)
    {
        if (worker == "check-out") {
            SActionLogParams params =
                CActionLogWorkerFileHoldBase::MakeParams(CActionLogWorkerCheckOutRowFiles::kTexts, serverId);
            params.m_bWriteLogFile = true;
            CDlgActionLog* first =
                CDlgActionLog::Open(params, CActionLogWorkerCheckOutRowFiles(serverId), nullptr, true, nullptr);
            CDlgActionLog* window =
                CActionLogWorkerCheckOutRowFiles::OpenActionLog(serverId, rows, nullptr, true, nullptr);
            return first && window == first ? window : nullptr;
        }
        if (worker == "delete") {
            SActionLogParams params(L"Delete files...", L"Delete files...", L"&Delete", 340, false, false, true, true,
                                    true, true, true, false, true, true, true, false, false, true, false, false, true);
            CDlgActionLog* first =
                CDlgActionLog::Open(params, CActionLogWorkerDeleteRowFiles(serverId), nullptr, true, nullptr);
            CDlgActionLog* window = CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, rows, nullptr, true,
                                                                                  nullptr, eDeletePhysically);
            return first && window == first ? window : nullptr;
        }
        return nullptr;
    }
};

TEST_F(ActionLogRunChild, RunsUntilKilled)
{
    std::string worker;
    std::size_t count = 0;
    std::uint64_t reportAfter = 0;
    ASSERT_TRUE(std::cin >> worker >> count >> reportAfter);
    ASSERT_GT(count, 0u);
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    ASSERT_NE(root, nullptr);
    Report(std::string("root ") + root);

    const std::vector<CUUID> files = AddFiles(count);
    ASSERT_EQ(files.size(), count);
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> items;
    for (std::size_t i = 0; i < count; ++i) {
        rows.push_back(Row(files[i], L"file" + std::to_wstring(i) + L".scn"));
        rows.back()->AddFolderUUID(folder);
        items.push_back(rows.back().get());
        Report("file " + files[i].ToString());
    }
    CDlgActionLog* window = Open(worker, items);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), count);

    window->OnAction();
    ASSERT_TRUE(window->IsRunning());
    ASSERT_FALSE(window->GetLogFilePath().empty());
    Report("log " + window->GetLogFilePath());
    // Every entry counted as processed has its line written.
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetProcessedTotal() >= reportAfter; }, 30000));
    Report("processed " + std::to_string(window->GetProcessedTotal()));
    std::string rest;
    while (std::cin >> rest) {
    }
}

} // namespace
} // namespace kez::actionlog::test
