#pragma once

// A check window without a window: a recording target that stands in for the check dialog's
// window (it hands the search's objects to the coordinator, answers the hand-shake and the
// fixing thread's rows unless told not to, and keeps every report), and the embedded server
// "Studio" with the console logged in as the administrator.

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kez::monitor::test {

using Coordinator = CVThreadCheckServerCoordinator;

// One report as the window took it.
struct SReport
{
    UINT message = 0;
    WPARAM kind = 0;
    std::uint64_t value = 0;
    std::shared_ptr<CRowFilesForVListCtrlCoIS> row;
    TalmoQZImporterWrapper::TextTable tavikRows;
    // Fixing thread, kind 0.
    CRowFilesForVListCtrlCoIS* fixedRow = nullptr;
    std::uint64_t processed = 0;
    std::uint64_t total = 0;
    std::optional<TalmoQZImporterWrapper::IImporter::SProgressData> progress;
};

class CRecordingCheckWindow : public ICheckServerDialog
{
public:
    CRecordingCheckWindow()
        : m_target(std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) { return Take(msg); })),
          m_hWnd(kez::win::CreateWindowHandle(m_target))
    {
    }
    ~CRecordingCheckWindow() override { kez::win::DestroyWindowHandle(m_hWnd); }

    bool WaitForPostingNextErrorMsg(HANDLE stopEvent) override
    {
        ++waits;
        return m_handShake.Wait(stopEvent);
    }

    HWND Handle() const { return m_hWnd; }
    kez::test::RecordingWindowTarget& Target() { return *m_target; }

    // Delivers what comes until done() holds (checked between deliveries) or the time passes.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            m_target->DeliverAll();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // As PumpUntil, one message at a time, so that nothing after the one that made done() hold
    // is delivered.
    bool PumpEachUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (!m_target->DeliverNext())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
        return true;
    }

    std::vector<WPARAM> Kinds(UINT message) const
    {
        std::vector<WPARAM> kinds;
        for (const SReport& report : reports)
            if (report.message == message)
                kinds.push_back(report.kind);
        return kinds;
    }
    // The reports of the coordinator's message without the per-object ones (kind 3).
    std::vector<WPARAM> PhaseKinds() const
    {
        std::vector<WPARAM> kinds;
        for (WPARAM kind : Kinds(Coordinator::m_stcuiEventMessage))
            if (kind != Coordinator::eEventObjectDone)
                kinds.push_back(kind);
        return kinds;
    }
    // The last count of objects done reported before each end of a phase, in the order of the
    // phases: the progress of a phase is posted at intervals, but always for its last object.
    std::vector<std::uint64_t> LastDonePerPhase(const std::vector<WPARAM>& endKinds) const
    {
        std::vector<std::uint64_t> counts;
        std::uint64_t last = 0;
        for (const SReport& report : reports) {
            if (report.message != Coordinator::m_stcuiEventMessage)
                continue;
            if (report.kind == Coordinator::eEventObjectDone) {
                last = report.value;
            } else if (std::find(endKinds.begin(), endKinds.end(), report.kind) != endKinds.end()) {
                counts.push_back(last);
                last = 0;
            }
        }
        return counts;
    }
    const SReport* Find(UINT message, WPARAM kind) const
    {
        for (const SReport& report : reports)
            if (report.message == message && report.kind == kind)
                return &report;
        return nullptr;
    }
    std::vector<const CRowFilesForVListCtrlCoIS*> Rows() const
    {
        std::vector<const CRowFilesForVListCtrlCoIS*> rows;
        for (const SReport& report : reports)
            if (report.row)
                rows.push_back(report.row.get());
        return rows;
    }

    Coordinator* coordinator = nullptr;
    CVThreadFixErrors* fixer = nullptr;
    // Whether the window answers the check thread's hand-shake and the fixing thread's rows.
    bool answerHandShake = true;
    bool answerFixer = true;
    std::vector<SReport> reports;
    std::size_t listed = 0;
    int searchDone = 0;
    int searchFinished = 0;
    std::atomic<int> waits{0};

private:
    LRESULT Take(const MSG& msg)
    {
        if (msg.message == Coordinator::m_stcuiEventMessage) {
            if (answerHandShake)
                m_handShake.Signal();
            std::unique_ptr<SCheckServerEvent> event(reinterpret_cast<SCheckServerEvent*>(msg.lParam));
            SReport report;
            report.message = msg.message;
            report.kind = msg.wParam;
            report.value = event->ullValue;
            report.row = std::move(event->pRow);
            if (event->pTavikRows)
                report.tavikRows = *event->pTavikRows;
            reports.push_back(std::move(report));
        } else if (msg.message == CVThreadFixErrors::m_stcuiEventMessage) {
            std::unique_ptr<SFixErrorsEvent> event(reinterpret_cast<SFixErrorsEvent*>(msg.lParam));
            SReport report;
            report.message = msg.message;
            report.kind = msg.wParam;
            report.value = event->ullValue;
            report.fixedRow = event->pRow;
            report.processed = event->ullProcessed;
            report.total = event->ullTotal;
            report.progress = event->progress;
            reports.push_back(std::move(report));
            if (msg.wParam == CVThreadFixErrors::eEventRowProcessed && answerFixer && fixer != nullptr)
                fixer->SignalToContinueProcessing();
        } else if (msg.message == SDBSearchExMessages::m_stcuiAddRowFiles) {
            std::unique_ptr<CVMessageDBSearchExRowFiles> rows(
                reinterpret_cast<CVMessageDBSearchExRowFiles*>(msg.lParam));
            for (CRowFilesForVListCtrlIIS* row : rows->m_vecRows) {
                if (coordinator != nullptr)
                    coordinator->AddUUIDToCheck(row->GetUUID(), row->GetType());
                ++listed;
            }
            rows->DeleteRows();
        } else if (msg.message == SDBSearchExMessages::m_stcuiDone) {
            delete reinterpret_cast<CVMessageDBSearchExProgressInfo*>(msg.lParam);
            ++searchDone;
            SReport report;
            report.message = msg.message;
            report.kind = msg.wParam;
            reports.push_back(std::move(report));
        } else if (msg.message == SDBSearchExMessages::m_stcuiFinished) {
            ++searchFinished;
            if (coordinator != nullptr)
                coordinator->SetAllUUIDsAdded();
        }
        return 0;
    }

    CCheckServerHandShake m_handShake;
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hWnd;
};

// The administrator's console on "Studio" with a folder "work" at the top.
class CheckThreadsServerTest : public kez::test::StudioServerTest
{
protected:
    static constexpr std::uint16_t kTypeScene = 48;
    static constexpr std::uint16_t kTypeImage = 60;

    CheckThreadsServerTest() : StudioServerTest("check threads test") {}

    void SetUp() override
    {
        StartStudio();
        if (HasFatalFailure())
            return;
        AttachConsole();
        if (HasFatalFailure())
            return;
        folder = AddContainer(CUUID(), "work", 1);
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(admin, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }
    // A file with content in the folder (the work folder by default).
    CUUID AddFile(const std::string& name, std::uint16_t type = kTypeImage, const CUUID& in = CUUID())
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = 0;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, in.IsNull() ? folder : in, {file}, uuids, error)) << error.GetText();
        if (uuids.empty())
            return CUUID();
        Write(uuids.front(), name + " content");
        return uuids.front();
    }
    void Write(const CUUID& file, const std::string& bytes)
    {
        std::size_t position = 0;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->WriteContent(
            admin, file,
            [&](void* buffer, std::size_t size) -> long {
                const std::size_t n = std::min(size, bytes.size() - position);
                if (n > 0)
                    std::memcpy(buffer, bytes.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << error.GetText();
    }

    // Runs a check with the options to its end (kind 24 or 25) on the window.
    void RunCheck(std::uint32_t options, CRecordingCheckWindow& window, int timeoutMs = 60000)
    {
        Coordinator coordinator(serverId, &window, options);
        window.coordinator = &coordinator;
        coordinator.SetWindowHandle(window.Handle());
        int result = 0;
        ASSERT_TRUE(coordinator.Start(&result)) << result;
        EXPECT_TRUE(window.PumpUntil([&] { return !coordinator.IsRunning(); }, timeoutMs));
        window.PumpUntil([] { return true; });
        window.coordinator = nullptr;
    }

    CUUID folder;
};

} // namespace kez::monitor::test
