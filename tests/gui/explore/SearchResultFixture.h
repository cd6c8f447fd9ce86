/*
 * Plays the part of the search threads and the search form, so that a test can walk the combined
 * result view through a search step by step. A test starts a search, then sends batches, progress,
 * done and finished messages; each is posted to the main view and the event loop is drained before
 * the helper returns. The RecordingSearchRun registered in SetUp notes what it is told and calls
 * back into the same view with totals and final texts. The static text helpers then read the
 * status bar, column headers and cells.
 */
#pragma once

#include "ExploreViewFixture.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/ExploreViewSearchResultServer.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"

#include <QCoreApplication>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The search form's side of a run, as the form answers it: each server's count gives the
// combined view its found total, and the end of each server's search its final texts.
class RecordingSearchRun : public kez::explore::ISearchRunReceiver
{
public:
    // In server mode the total shown is this server's own count. Otherwise the view's running
    // total over its servers is handed back to it, so one server's count does not replace the sum.
    void OnServerSearchDone(std::uint16_t serverId, std::uint32_t found) override
    {
        done.emplace_back(serverId, found);
        if (main)
            main->SetSearchProgressDone(serverId, main->IsServerMode() ? found : main->GetFoundTotal());
    }
    void OnServerSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t error) override
    {
        finished.emplace_back(serverId, kind);
        errors.push_back(error);
        if (main)
            main->DisplaySearchFinished(kind, error);
    }

    // Not owned. While it is null the calls are still recorded, but nothing is passed on to a
    // view.
    CVExploreViewSearchResultMain* main = nullptr;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> done;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> finished;
    std::vector<std::int32_t> errors;
};

// The explore frame of the embedded server with its combined result pane; the tests post
// the search threads' four messages to the combined view themselves.
class SearchResultFixture : public ExploreViewFixture
{
protected:
    // A server of a search besides the fixture's own.
    static constexpr std::uint16_t kOtherServer = 201;

    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so the failure has to be
        // checked here before explore is used.
        if (HasFatalFailure())
            return;
        mainPane = CVExploreFrame::GetSearchResultMainPane(explore);
        ASSERT_NE(mainPane, nullptr);
        mainPane->ShowPane(TRUE, FALSE, TRUE);
        main = kez::explore::GetSearchResultMainView(mainPane);
        ASSERT_NE(main, nullptr);
        run.main = main;
        // Registered last, when run.main is already set, so that the first call can reach the
        // view.
        kez::explore::SetSearchRunReceiver(explore, &run);
        serverName = L"Studio";
    }
    void TearDown() override
    {
        // The explore frame holds a plain pointer to the run member, so it is taken off before the
        // base fixture tears down.
        kez::explore::SetSearchRunReceiver(explore, nullptr);
        ExploreViewFixture::TearDown();
    }

    // What the search run does before the threads start.
    void StartSingleServerSearch()
    {
        kez::explore::OnSearchStarting(mainPane, true, L"");
        kez::explore::SetSearchServer(mainPane, serverId, &serverName);
    }
    // Starts a search with no single server: id 0 and a null name stand where
    // StartSingleServerSearch passes its own. A result pane is then requested for each listed
    // server, and the first one that comes back null ends the helper.
    void StartSearchOver(const std::vector<std::pair<std::uint16_t, const std::wstring*>>& servers)
    {
        kez::explore::OnSearchStarting(mainPane, false, L"");
        kez::explore::SetSearchServer(mainPane, 0, nullptr);
        for (const auto& [id, name] : servers)
            ASSERT_NE(kez::explore::GetSearchResultServerPane(explore, id, name, false), nullptr);
    }

    static CUUID NewUUID()
    {
        static std::uint8_t counter = 0;
        std::array<std::uint8_t, 16> bytes{};
        bytes.fill(0x5A);
        bytes[15] = ++counter;
        bytes[14] = static_cast<std::uint8_t>(counter >> 4);
        return CUUID::FromBytes(bytes);
    }
    // A found row as the threads make it: name, size, folder links and checksum.
    static CRowFilesForVListCtrlIIS* NewRow(std::uint16_t server, const std::wstring& name, unsigned short type,
                                            std::uint64_t size, const CUUID& uuid = NewUUID())
    {
        auto* row = new CRowFilesForVListCtrlIIS(server, uuid, name, type, size, false);
        row->AddFolderLinks(1);
        row->AddChecksum(CCRC64(0x11, 0x22));
        return row;
    }

    // Queues the message as another thread would, then drains, so a test can check the view on the
    // next line. If posting fails, the ASSERT leaves this helper before the drain, but the calling
    // test goes on.
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(::PostMessageW(main->GetSafeHwnd(), message, wParam, lParam));
        Drain();
    }
    static void Drain()
    {
        // Handling one event may post another; the further rounds give such follow-up work a
        // chance to run before the test looks.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // The message object travels as a raw pointer in lParam and is not deleted on this side, so a
    // caller must not reuse or free it after the call.
    void Batch(std::uint16_t server, std::initializer_list<CRowFilesForVListCtrlIIS*> rows)
    {
        auto* message = new CVMessageDBSearchExRowFiles;
        message->m_vecRows.assign(rows.begin(), rows.end());
        Post(SDBSearchExMessages::m_stcuiAddRowFiles, server, reinterpret_cast<LPARAM>(message));
    }
    void Progress(std::uint16_t server, std::int32_t value)
    {
        Post(SDBSearchExMessages::m_stcuiProgress, server,
             reinterpret_cast<LPARAM>(new CVMessageDBSearchExProgressInfo(value)));
    }
    void Done(std::uint16_t server, std::int32_t value)
    {
        Post(SDBSearchExMessages::m_stcuiDone, server,
             reinterpret_cast<LPARAM>(new CVMessageDBSearchExProgressInfo(value)));
    }
    // Unlike the other three messages this one carries no heap object: kind and error are packed
    // into the lParam value itself.
    void Finished(std::uint16_t server, std::uint32_t kind, std::uint32_t error = 0)
    {
        Post(SDBSearchExMessages::m_stcuiFinished, server, static_cast<LPARAM>(MakeSearchFinishedCode(kind, error)));
    }

    static std::wstring Text(CWnd* pane, int index)
    {
        CFMFCStatusBar* bar = kez::explore::GetStatusBarOfResultPane(pane);
        // The marker text keeps a missing status bar apart from a pane whose text is empty.
        return bar ? bar->GetPaneText(index) : L"<no status bar>";
    }
    std::wstring MainText(int index) const { return Text(mainPane, index); }
    static std::wstring Header(CVExploreViewSearchResultBase& view, std::int32_t column)
    {
        const SVListCtrlColumn* definition = view.GetListCtrl().GetColumn(column);
        return definition ? definition->m_strName : L"<none>";
    }
    // The cell's text as the list shows it.
    static std::wstring Cell(CVExploreViewSearchResultBase& view, const CRowFiles& row, std::int32_t column)
    {
        const SVListCtrlColumn* definition = view.GetListCtrl().GetColumn(column);
        std::wstring text;
        if (definition && definition->m_ValueText.m_pTexter)
            KezAD::GetText(row.FindValue(static_cast<unsigned int>(column)), text, *definition->m_ValueText.m_pTexter,
                           KezAD::GetGlobalDefaultNullTexter());
        return text;
    }

    CVExploreDockablePaneSearchResultMain* mainPane = nullptr;
    CVExploreViewSearchResultMain* main = nullptr;
    RecordingSearchRun run;
    std::wstring serverName;
    int beeps = 0;
};

} // namespace kez::test
