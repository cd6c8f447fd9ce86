/*
 * Stands in for the search form, so a test sees which searches, stops and refreshes are asked for
 * without a real form. Questions are answered from public flags the test sets, and requests end up
 * in counters and lists. The constructor keeps the previously installed form for the destructor to
 * put back, so nested fakes must go in reverse order.
 */
#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/shell/seams/ShellSeams.h"

#include <string>
#include <vector>

namespace kez::test {

// A search form that records what it is asked and answers as the test sets it; installed
// while the object lives.
class FakeExploreSearch : public kez::shell::IExploreSearch
{
public:
    FakeExploreSearch() { m_previous = kez::shell::SetExploreSearch(this); }
    ~FakeExploreSearch() override { kez::shell::SetExploreSearch(m_previous); }
    FakeExploreSearch(const FakeExploreSearch&) = delete;
    FakeExploreSearch& operator=(const FakeExploreSearch&) = delete;

    struct SSetUp
    {
        unsigned short serverId;
        CUUID folder;
        std::wstring text;
        bool startNow;
        HWND window;
    };

    // History requests leave no trace here, so a test cannot tell whether they came.
    void LoadSearchHistory() override {}
    void SaveSearchHistory() override {}
    bool HasSearchForm() override { return form; }
    bool IsSearchRunning() override { return running; }
    bool IsCancellingSearch() override { return cancelling; }
    void StopSearch() override { ++stops; }
    void StartToolBarSearch() override { ++toolBarSearches; }
    void RefreshSearchForm() override { ++refreshes; }
    bool SetUpSearch(unsigned short serverId, const CUUID& folder, const std::wstring& text, bool startNow,
                     HWND window) override
    {
        // Recorded before the answer is given, so a request shows up even when setUpResult is
        // false.
        setUps.push_back({serverId, folder, text, startNow, window});
        return setUpResult;
    }
    // Recorded as "search:" or "quick:" followed by the text.
    void SetSearchText(const std::wstring& text, bool searchToolbar) override
    {
        // Both kinds share one list, which keeps their order: "abc" with true becomes
        // "search:abc", with false "quick:abc".
        texts.push_back((searchToolbar ? L"search:" : L"quick:") + text);
    }

    bool form = true;
    bool running = false;
    bool cancelling = false;
    bool setUpResult = true;
    int stops = 0;
    int toolBarSearches = 0;
    int refreshes = 0;
    std::vector<SSetUp> setUps;
    std::vector<std::wstring> texts;

private:
    kez::shell::IExploreSearch* m_previous = nullptr;
};

} // namespace kez::test
