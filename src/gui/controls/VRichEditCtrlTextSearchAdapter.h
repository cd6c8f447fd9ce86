#pragma once

#include "gui/controls/VTextSearchInterface.h"
#include "gui/platform/ui/ControlDefs.h"

#include <map>

class CRichEditCtrl;

// Finds every occurrence of a text in a rich edit, marks them (yellow, the current one
// green) and steps through them. The control is not owned and must outlive the adapter's
// calls; UI thread.
class CVRichEditCtrlTextSearchAdapter : public IVTextSearchInterface
{
public:
    static constexpr COLORREF kColorResult = 0x00FFFF;
    static constexpr COLORREF kColorFirstCurrent = 0x008D2D;
    static constexpr COLORREF kColorSteppedCurrent = 0x407D00;
    static constexpr COLORREF kColorResetBack = 0xFFFFFF;
    static constexpr COLORREF kColorResetText = 0x000000;

    explicit CVRichEditCtrlTextSearchAdapter(CRichEditCtrl& ctrl) : m_ctrl(ctrl) {}

    void Search(const std::wstring& strText, bool bMatchCase, bool bWholeWord) override;
    void DoSelectNextOrPreviousSearchResult(bool bNext) override;

    // Start to end (exclusive) of every result of the last search.
    const std::map<long, long>& GetResults() const { return m_results; }
    // The current result's start; -1 for none.
    long GetCurrent() const { return m_current; }

private:
    void Reset();
    void Mark(long start, long end, COLORREF background);

    CRichEditCtrl& m_ctrl;
    std::map<long, long> m_results;
    long m_current = -1;
};
