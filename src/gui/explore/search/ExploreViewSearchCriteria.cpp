/*
 * Turns the current state of the search form's controls into criteria, either as a filter for a
 * server search or as a record for a deploy task. Both paths read the controls at the time of the
 * call and share the helpers for checked types and write access. The filter path takes the server
 * count and the free-text flag from its caller, and a count of one unlocks criteria that belong to
 * a single server, such as the start folder. Where a criterion does not fit, the user is asked,
 * and the outcome record tells the caller how that ended.
 */
#include "gui/explore/search/ExploreViewSearch.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/RowServer.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/search/ComboSelection.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/platform/ui/ComboBoxDefs.h"

#include <string>

namespace {

// Counted in wchar_t units before the conversion to UTF-8, so the bytes that reach the filter can
// be more. The question below spells the number out twice, so the two have to change together.
constexpr std::size_t kSearchTextLimit = 245;
constexpr const wchar_t* kTextLimitQuestion =
    L"Warning: The search string is limited to 245 characters!\nContinue the search with the first 245 characters "
    L"you entered?";

std::wstring GroupedNumber(std::size_t value)
{
    std::wstring text;
    KezAD::detail::FormatIntegerText(text, static_cast<unsigned long long>(value));
    return text;
}

// Packs the three write boxes into one mask, one hex digit for each party: user and world checked
// give 0x002 | 0x200 = 0x202, and no box checked gives 0.
std::uint16_t AccessMaskOf(const CCheckButton& user, const CCheckButton& group, const CCheckButton& world)
{
    std::uint16_t mask = 0;
    if (user.GetCheck() == BST_CHECKED)
        mask |= 0x002;
    if (group.GetCheck() == BST_CHECKED)
        mask |= 0x020;
    if (world.GetCheck() == BST_CHECKED)
        mask |= 0x200;
    return mask;
}

} // namespace

// Splits the checked entries into two id lists, both in combo box order. The return value counts
// the included types alone, so 0 can still come with exclusions.
int CVExploreViewSearch::GetTypeSelection(std::vector<std::uint32_t>& included,
                                          std::vector<std::uint32_t>& excluded) const
{
    included.clear();
    excluded.clear();
    // Without a window the count is 0 and both lists come back empty.
    const int count = m_ccbType.GetSafeHwnd() ? m_ccbType.GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const int state = m_ccbType.GetCheck(i);
        // The boxes have three states: 1 includes the type, 2 excludes it, and anything else
        // leaves it out of both lists.
        if (state != 1 && state != 2)
            continue;
        std::wstring name;
        m_ccbType.GetLBText(i, name);
        const auto found = m_mapTypes.find(name);
        // The combo box holds names and the map turns them into ids. A name without an id is
        // reported and skipped, so the lists can be shorter than what is checked.
        if (found == m_mapTypes.end()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        (state == 1 ? included : excluded).push_back(found->second);
    }
    return static_cast<int>(included.size());
}

// Counts the listed servers that the current options let through. With countAll false the walk
// ends at the second match, so the result only tells none, one or several: five matching servers
// give 2, or 5 with countAll true. Each out pointer may be null.
int CVExploreViewSearch::CountServersToSearch(bool* freeText, std::uint16_t* formServerId, bool* checkedOnly,
                                              int* rowCount, bool countAll) const
{
    const bool isFreeText = IsFreeTextSearch();
    const bool onlyChecked = IsSelectedServersOnlyUsed();
    const std::size_t rows = m_LcServers.GetSafeHwnd() ? m_LcServers.GetRowCount() : 0;
    int count = 0;
    std::uint16_t serverId = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto* row = dynamic_cast<const CRowServerCheckable*>(m_LcServers.GetRowAt(i));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        // When only selected servers are used, a row without a check drops out before its version
        // is looked at.
        if (onlyChecked && !row->IsChecked())
            continue;
        if (isFreeText && !SupportsFreeText(row->GetVersion()))
            continue;
        ++count;
        // The id is kept while there is a single match. A second match sets it back to 0, so
        // callers can't take the first of several servers for the one to search.
        if (count == 1) {
            serverId = row->GetColumn<unsigned char>(CRowServer::eColServerId);
        } else {
            serverId = 0;
            if (!countAll)
                break;
        }
    }
    if (freeText)
        *freeText = isFreeText;
    if (formServerId)
        *formServerId = count == 1 ? serverId : 0;
    if (checkedOnly)
        *checkedOnly = onlyChecked;
    // This is the number of rows before any filtering, so it can be higher than the returned
    // count.
    if (rowCount)
        *rowCount = static_cast<int>(rows);
    return count;
}

// Returns true when the search may go on. A text of 300 characters is cut in place to 245 after a
// Yes; any other answer returns false and leaves the text as it was.
bool CVExploreViewSearch::LimitSearchText(std::wstring& text, CWnd* parent)
{
    (void)parent;
    if (text.size() < kSearchTextLimit)
        return true;
    if (AfxMessageBox(kTextLimitQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return false;
    text.resize(kSearchTextLimit);
    return true;
}

// Fills the filter for one search and returns false when the search must not run. The outcome then
// says why: stopAll for a folder item without a row, abandoned when the user turned down a
// shortened list.
bool CVExploreViewSearch::BuildServerFilter(const SServerFilterInput& input, CVDBSearchEx::FILTER& filter,
                                            SServerFilterOutcome& outcome)
{
    // Both results are reset first, so a caller can pass the same objects again without criteria
    // left from the call before.
    filter = CVDBSearchEx::FILTER();
    outcome = SServerFilterOutcome();

    // A given attribute takes the place of the search text and the type lists. The criteria
    // further down are still added to it.
    if (!input.attribute.empty()) {
        filter.attributes = input.attribute;
    } else {
        std::wstring text;
        kez::search::MakeFreeTextSearchString(text, input.text, input.freeText, SelectedData(m_cbWhere));
        if (!text.empty())
            kez::search::SetFilterSearchText(filter, kez::utils::WideToUtf8(text).c_str());
        std::vector<std::uint32_t> included;
        std::vector<std::uint32_t> excluded;
        GetTypeSelection(included, excluded);
        // The lists keep combo box order, so the test on the first entry works as long as the
        // entry for any type stands ahead of the others. When it is checked no included type is
        // added, but the exclusions below still count.
        if (!included.empty() && included.front() != kAnyType) {
            for (std::uint32_t type : included)
                kez::search::AddIncludedTypeToFilter(filter, static_cast<std::uint16_t>(type));
        }
        for (std::uint32_t type : excluded)
            kez::search::AddExcludedTypeToFilter(filter, static_cast<std::uint16_t>(type));
    }

    // The folder tree shows the folders of one server, so a start folder is used only when one
    // server is searched. With nothing selected, hasStartFolder stays false.
    if (input.serverCount == 1 && IsSearchInFolderUsed()) {
        if (HTREEITEM item = m_TcFolders.GetSelectedItem()) {
            auto* row = reinterpret_cast<CRowFiles*>(m_TcFolders.GetItemData(item));
            // Without a row there is no folder id to start from. Going on would search outside the
            // folder the user picked, so the call fails instead.
            if (!row) {
                outcome.stopAll = true;
                return false;
            }
            outcome.hasStartFolder = true;
            outcome.startFolder = row->GetUUID();
            outcome.recursive = IsSearchInSubfolders();
        }
    }

    // A free-text search skips everything in this block: size, expiration, access, users, keywords
    // and references. The creation and modification dates after it apply to both kinds of search.
    if (!input.freeText) {
        if (IsMorePropertiesUsed()) {
            std::uint32_t atLeast = 0;
            std::uint32_t atMost = 0;
            kez::search::GetSizeRangeFromControls(m_CbSize, m_EdSize1, m_EdSize2, &atLeast, &atMost);
            // Zero for both limits means no size was entered, and the filter keeps its defaults.
            if (atLeast != 0 || atMost != 0) {
                filter.sizeAtLeast = atLeast;
                filter.sizeAtMost = atMost;
            }
            std::int64_t from = 0;
            std::int64_t until = 0;
            kez::search::GetDateFilterFromControls(m_cbExpDate, m_dpExpDate1, m_dpExpDate2, from, until, false, false,
                                                   false);
            // Zero stands for an open limit. A range with only an end gets 1 as its start, so an
            // end of 5000 gives 1 to 5000 and expirationFrom is not left at zero.
            if (from != 0) {
                filter.expirationFrom = from;
                filter.expirationUntil = until;
            } else if (until != 0) {
                filter.expirationFrom = 1;
                filter.expirationUntil = until;
            }
            if (IsSearchByAccessRights())
                filter.accessMask = AccessMaskOf(m_CbUserWrite, m_CbGroupWrite, m_CbWorldWrite);
            // Groups and user selections are passed on only when a single server is searched. A
            // selection value of 0 means nobody was chosen and leaves that field alone.
            if (input.serverCount == 1) {
                filter.useGroups = IsUseGroups();
                if (const std::uint32_t owner = SelectedData(m_CbOwnedBy))
                    filter.owner = static_cast<std::uint16_t>(owner);
                if (const std::uint32_t modifier = SelectedData(m_CbModifiedBy))
                    filter.modifiedBy = static_cast<std::uint16_t>(modifier);
                if (const std::uint32_t checkedOut = SelectedData(m_CbCheckedOutBy))
                    filter.checkedOutBy = static_cast<std::uint16_t>(checkedOut);
            }
        }

        if (IsSearchByKeywordsUsed()) {
            bool first = true;
            // The first keyword goes in with 1, the later ones with 1 for all or 0 for any. Three
            // keywords in an any search are therefore added with 1, 0, 0.
            const std::uint32_t connector = IsSearchByAllKeywords() ? 1 : 0;
            for (std::size_t i = 0; i < m_LcKeywords.GetRowCount(); ++i) {
                const CRowForVListCtrl* row = m_LcKeywords.GetRowAt(i);
                const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
                if (!keyword || !keyword->IsChecked())
                    continue;
                // The clearing waits for the first checked keyword, so a list with nothing checked
                // leaves the filter as it was.
                if (first)
                    filter.keywords.clear();
                const bool added = kez::search::AddKeywordToFilter(filter, first ? 1 : connector,
                                                                   static_cast<std::int32_t>(keyword->GetKeywordID()));
                first = false;
                if (added)
                    continue;
                // The filter is full. The number in the question is what filter.keywords holds at
                // this moment, not how many keywords are checked.
                outcome.keywordQuestionAsked = true;
                const std::wstring question =
                    L"Warning:\nNot enough space, to add all keywords to search filter!\nDo you want to continue "
                    L"search, using only first " +
                    GroupedNumber(filter.keywords.size()) + L" selected keywords instead?";
                // Yes leaves the loop and searches with the keywords that fitted. Any other answer
                // ends the call with abandoned set.
                if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                    outcome.abandoned = true;
                    return false;
                }
                break;
            }
        }

        // The hint rows of the references list are CRowFiles too, with a null id. Without the
        // layout test they would be added as references.
        if (IsSearchByReferencesUsed() && !IsReferencesHintLayout()) {
            bool firstRefused = false;
            const std::uint32_t connector = IsSearchByAllReferences() ? 1 : 0;
            for (std::size_t i = 0; i < m_LcReferences.GetRowCount(); ++i) {
                const auto* file = dynamic_cast<const CRowFiles*>(m_LcReferences.GetRowAt(i));
                if (!file)
                    continue;
                if (i == 0)
                    filter.references.clear();
                if (kez::search::AddReferenceToFilter(filter, i == 0 ? 1 : connector, file->GetUUID()))
                    continue;
                // Remembers that not even the first reference fitted. The direction below is then
                // left unset, since there is no reference for it to apply to.
                firstRefused = i == 0;
                outcome.referenceQuestionAsked = true;
                const std::wstring question =
                    L"Warning:\nNot enough space, to add all references to search filter!\nDo you want to continue "
                    L"search, using the first " +
                    GroupedNumber(filter.references.size()) + L" references instead?";
                if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                    outcome.abandoned = true;
                    return false;
                }
                break;
            }
            if (!firstRefused)
                filter.referenceDirection =
                    static_cast<std::uint16_t>(IsReferenceDirectionUses() ? eReferenceUses : eReferenceUsedBy);
        }
    }

    if (IsMorePropertiesUsed()) {
        std::int64_t from = 0;
        std::int64_t until = 0;
        kez::search::GetDateFilterFromControls(m_CbCreateDate, m_DpCreateDate1, m_DpCreateDate2, from, until, false,
                                               false, false);
        // One limit is enough to set both fields, and the open side stays 0, unlike the expiration
        // range above.
        if (from != 0 || until != 0) {
            filter.createdFrom = from;
            filter.createdUntil = until;
        }
        // The two locals are used again, so they are zeroed to keep the creation range out of the
        // modification range.
        from = 0;
        until = 0;
        kez::search::GetDateFilterFromControls(m_CbModifyDate, m_DpModifyDate1, m_DpModifyDate2, from, until, false,
                                               false, false);
        if (from != 0 || until != 0) {
            filter.modifiedFrom = from;
            filter.modifiedUntil = until;
        }
    }
    return true;
}

// Reads the same controls for a deploy task but has no way to fail: it warns about what the task
// can't hold and fills the record anyway. The record is not reset here. Options that are switched
// off leave their fields as passed in, and keywords and references are added to what is there, so
// it needs a fresh record.
void CVExploreViewSearch::GetDeployTaskSearchCriteria(SDeployTaskSearchCriteria& criteria)
{
    std::wstring text = GetSearchText();
    if (text.size() >= kSearchTextLimit && AfxMessageBox(kTextLimitQuestion, MB_YESNO | MB_ICONINFORMATION) == IDYES)
        text.resize(kSearchTextLimit);
    criteria.searchText = text;
    criteria.freeText = IsFreeTextSearch();

    std::vector<std::uint32_t> included;
    std::vector<std::uint32_t> excluded;
    GetTypeSelection(included, excluded);
    // The task holds one type, so the first checked one in combo box order is taken, or 0 when
    // none is checked.
    criteria.objectType = included.empty() ? 0 : static_cast<std::uint16_t>(included.front());
    criteria.where = SelectedData(m_cbWhere);

    std::wstring warning;
    // Both texts are gathered first, so the user gets one box even when several types are included
    // and others are excluded.
    if (included.size() > 1)
        warning += L"Warning: Search based deploy task supports only 1 object type!\n";
    if (!excluded.empty())
        warning += L"Warning: Search based deploy task does not support exclude types!";
    if (!warning.empty())
        AfxMessageBox(warning.c_str(), MB_OK | MB_ICONEXCLAMATION);

    if (IsMorePropertiesUsed()) {
        kez::search::GetSizeRangeFromControls(m_CbSize, m_EdSize1, m_EdSize2, &criteria.sizeAtLeast,
                                              &criteria.sizeAtMost);
        criteria.value1 = 0;
        criteria.value2 = 0;
        criteria.value3 = 0;
        criteria.value4 = 0;
        // The flag tells a mask of 0 with the option switched on from the option being off.
        if (IsSearchByAccessRights()) {
            criteria.accessRights = true;
            criteria.accessMask = AccessMaskOf(m_CbUserWrite, m_CbGroupWrite, m_CbWorldWrite);
        }
        // Unlike in the server filter, these are stored whatever the number of servers, and 0 is
        // written when nobody is selected.
        criteria.useGroups = IsUseGroups();
        criteria.ownerId = static_cast<std::uint16_t>(SelectedData(m_CbOwnedBy));
        criteria.lastModifierId = static_cast<std::uint16_t>(SelectedData(m_CbModifiedBy));
        criteria.checkedOutById = static_cast<std::uint16_t>(SelectedData(m_CbCheckedOutBy));
    }

    // The all-or-any choice is stored even when the keyword search is off; the choices for
    // references below are treated the same way.
    criteria.allKeywords = IsSearchByAllKeywords();
    if (IsSearchByKeywordsUsed()) {
        for (std::size_t i = 0; i < m_LcKeywords.GetRowCount(); ++i) {
            const auto* keyword = dynamic_cast<const CRowKeyword*>(m_LcKeywords.GetRowAt(i));
            if (!keyword) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
                continue;
            }
            // The task keeps keywords by name, whereas the server filter uses their ids.
            if (keyword->IsChecked())
                criteria.keywords.insert(keyword->GetKeyword());
        }
    }

    criteria.allReferences = IsSearchByAllReferences();
    criteria.referenceDirection = IsReferenceDirectionUses() ? eReferenceUses : eReferenceUsedBy;
    if (IsSearchByReferencesUsed() && !IsReferencesHintLayout()) {
        for (std::size_t i = 0; i < m_LcReferences.GetRowCount(); ++i) {
            if (const auto* file = dynamic_cast<const CRowFiles*>(m_LcReferences.GetRowAt(i)))
                criteria.references.insert(file->GetUUID());
        }
    }

    if (IsSearchInFolderUsed()) {
        // A missing selection or row leaves the start folder unset here, where the filter builder
        // treats a missing row as a reason to stop.
        if (HTREEITEM item = m_TcFolders.GetSelectedItem()) {
            if (const auto* row = reinterpret_cast<const CRowFiles*>(m_TcFolders.GetItemData(item))) {
                criteria.startFolder = row->GetUUID();
                criteria.searchInSubfolders = IsSearchInSubfolders();
            }
        }
    }

    // The flag is set even when the control is not there yet. The entered values are read only
    // with a server chosen and the control's window created.
    if (IsSearchInAddOnsUsed()) {
        criteria.addOns = true;
        if (m_usServerId != 0 && m_AddOnsCtrl && m_AddOnsCtrl->GetWindow())
            m_AddOnsCtrl->GetEnteredAddons(criteria.addOnValues, criteria.freeText);
    }
}
