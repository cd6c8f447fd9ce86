#pragma once

// The search bar of a clean-up view: a box for the search text, find previous and next,
// match case, match whole word and "Done". The bar keeps no state; its commands go to the
// window that owns it, which searches and answers their states.

#include "gui/controls/FMFCToolBar.h"

namespace kez::cleanup {

inline constexpr UINT kSearchToolBarResource = 872;
inline constexpr UINT kIdSearchLabel = 33660;
inline constexpr UINT kIdSearchText = 33661;
inline constexpr UINT kIdFindPrevious = 33662;
inline constexpr UINT kIdFindNext = 33663;
inline constexpr UINT kIdMatchCase = 33664;
inline constexpr UINT kIdMatchWholeWord = 33665;
inline constexpr UINT kIdDone = 33666;
inline constexpr int kSearchTextWidth = 160;

} // namespace kez::cleanup

class CVCleanupToolBarSearch : public CFMFCToolBarNonFloatable
{
    DECLARE_SERIAL(CVCleanupToolBarSearch)

public:
    CVCleanupToolBarSearch();
    ~CVCleanupToolBarSearch() override;

    // Replaces the template's buttons by the texts and the editable search box.
    void OnReset() override;

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
