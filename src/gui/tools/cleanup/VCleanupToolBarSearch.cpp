/*
 * Builds the search bar in two steps that are tied together by command ids. A file-level registrar
 * first lists the ids for the toolbar resource; OnReset then replaces the button of each nonzero
 * id by a text button or, for the search text, by a combo box.
 */
#include "gui/tools/cleanup/VCleanupToolBarSearch.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/ToolBarTemplate.h"

IMPLEMENT_SERIAL(CVCleanupToolBarSearch, "CVCleanupToolBarSearch", CFMFCToolBarNonFloatable, 1)

using namespace kez::cleanup;

namespace {

// OnReset finds its buttons by these ids, so an id added or removed here needs the same change
// there.
const kez::ui::CToolBarTemplateRegistrar
    g_cleanupSearchToolBar(kSearchToolBarResource, {{kIdSearchLabel, kIdSearchText, 0, kIdFindPrevious, kIdFindNext, 0,
                                                     kIdMatchCase, kIdMatchWholeWord, 0, kIdDone}});

void ReplaceByText(CMFCToolBar& toolBar, UINT id, const wchar_t* text)
{
    // The image index -1 and the two flags make a button that shows its text alone.
    CMFCToolBarButton button(id, -1, text);
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    toolBar.ReplaceButton(id, button);
}

} // namespace

BEGIN_MESSAGE_MAP(CVCleanupToolBarSearch, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVCleanupToolBarSearch::CVCleanupToolBarSearch()
{
    KEZ_FUNCTION_TRACE(L"CVCleanupToolBarSearch::CVCleanupToolBarSearch");
}

CVCleanupToolBarSearch::~CVCleanupToolBarSearch()
{
    KEZ_FUNCTION_TRACE(L"CVCleanupToolBarSearch::~CVCleanupToolBarSearch");
}

void CVCleanupToolBarSearch::OnReset()
{
    ReplaceByText(*this, kIdSearchLabel, L"Search:");
    // CBS_DROPDOWN keeps the edit part open for typing; CBS_DROPDOWNLIST would allow only a choice
    // from the list.
    CFMFCToolBarComboBoxButton search(kIdSearchText, -1, CBS_DROPDOWN, kSearchTextWidth);
    search.m_bImage = FALSE;
    ReplaceButton(kIdSearchText, search);
    ReplaceByText(*this, kIdFindPrevious, L"Find previous");
    ReplaceByText(*this, kIdFindNext, L"Find next");
    ReplaceByText(*this, kIdMatchCase, L"Match case");
    ReplaceByText(*this, kIdMatchWholeWord, L"Match whole word");
    ReplaceByText(*this, kIdDone, L"Done");
}

void CVCleanupToolBarSearch::OnDestroy()
{
    CFMFCToolBarNonFloatable::OnDestroy();
}
