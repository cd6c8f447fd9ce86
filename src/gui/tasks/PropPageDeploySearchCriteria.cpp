#include "gui/tasks/PropPageDeploySearchCriteria.h"

#include "base/platform/win/Text.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWeek = 604800;
// The command keeps the dates as signed 32-bit seconds.
constexpr std::int64_t kLargestStoredInterval = std::numeric_limits<std::int32_t>::max();

} // namespace

// ---- Basic criteria ----

std::int64_t CPropPageDeploySearchBasic::GetUnitSeconds(std::uint32_t unit)
{
    switch (unit) {
    case eUnitMinute:
        return kSecondsPerMinute;
    case eUnitHour:
        return kSecondsPerHour;
    case eUnitDay:
        return kSecondsPerDay;
    case eUnitWeek:
        return kSecondsPerWeek;
    default:
        return 0;
    }
}

void CPropPageDeploySearchBasic::GetDisplayIntervalAndEIntervalUnitFromDateInterval(std::int64_t value,
                                                                                    std::uint32_t& count,
                                                                                    std::uint32_t& unit)
{
    count = 1;
    unit = eUnitDay;
    if (value >= 0)
        return;
    const std::int64_t seconds = -value;
    for (std::uint32_t candidate : {eUnitWeek, eUnitDay, eUnitHour, eUnitMinute}) {
        const std::int64_t per = GetUnitSeconds(candidate);
        if (seconds >= per && seconds % per == 0) {
            const std::int64_t whole = seconds / per;
            count = whole > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                      : static_cast<std::uint32_t>(whole);
            unit = candidate;
            return;
        }
    }
}

std::int64_t CPropPageDeploySearchBasic::GetDateIntervalFromDisplayInterval(std::uint32_t count, std::uint32_t unit)
{
    const std::int64_t per = GetUnitSeconds(unit);
    if (per == 0)
        return 0;
    // A count beyond what the command can keep is limited to the largest whole number of units.
    const std::int64_t limit = kLargestStoredInterval / per;
    const std::int64_t units = static_cast<std::int64_t>(count) > limit ? limit : static_cast<std::int64_t>(count);
    return -units * per;
}

// ---- Advanced criteria ----

std::uint16_t CPropPageDeploySearchAdvanced::ApplyRightsBox(std::uint16_t mask, std::uint16_t upperBit, bool ticked)
{
    const auto lowerBit = static_cast<std::uint16_t>(upperBit >> 1);
    if (ticked)
        return static_cast<std::uint16_t>(mask | upperBit);
    return static_cast<std::uint16_t>((mask & ~upperBit) | lowerBit);
}

std::uint32_t CPropPageDeploySearchAdvanced::GetSizeModeOf(std::uint32_t sizeFrom, std::uint32_t sizeTo)
{
    if (sizeFrom == 0)
        return sizeTo == 0 ? eSizeAny : eSizeAtMost;
    return sizeTo == 0 ? eSizeAtLeast : eSizeBetween;
}

std::wstring CPropPageDeploySearchAdvanced::CleanSizeText(const std::wstring& text, int& caret, bool& removed)
{
    std::wstring digits;
    removed = false;
    caret = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= L'0' && text[i] <= L'9') {
            digits += text[i];
        } else if (!removed) {
            removed = true;
            caret = static_cast<int>(digits.size());
        }
    }
    if (digits.size() > 1 && digits[0] == L'0') {
        digits.erase(0, 1);
        caret = 1;
    }
    if (digits.empty()) {
        digits = L"0";
        caret = 1;
    }
    return digits;
}

bool CPropPageDeploySearchAdvanced::PrepareKeywordPattern(std::wstring& pattern)
{
    if (pattern.empty() || (pattern.find(L'[') != std::wstring::npos && pattern.find(L']') == std::wstring::npos))
        return false;
    if (pattern.find(L'*') == std::wstring::npos)
        pattern += L'*';
    pattern = kez::win::UpperCase(pattern);
    return true;
}

// ---- Add-on criteria ----

CPropPageDeploySearchAssignedAddOns::SData::SData(const std::string& attribute, std::uint16_t serverId)
{
    GetAddonsFromAttribute(attribute, serverId);
    bIsToUseSearchInAddOns = HasCriteria();
}

bool CPropPageDeploySearchAssignedAddOns::SData::GetAddonsFromAttribute(const std::string& attribute,
                                                                        std::uint16_t serverId)
{
    // The text is kept as the task has it; it is what the task keeps while no values come out.
    setAddons.clear();
    strAttribute = attribute;
    if (attribute.empty())
        return false;
    std::set<CVQZTemplate> templates;
    if (serverId != 0 && serverId != 255) {
        const std::int32_t stages = CVQZServerDataAddOnTemplates::kAllButDrafts;
        CVQZServersData::GetAddOnTemplates(serverId, &templates, &stages);
    }
    const std::unique_ptr<kez::search::ISearchAddOnsCtrl> converter = kez::search::CreateSearchAddOnsCtrl();
    return converter && converter->GetAddonsFromAttribute(templates, attribute, setAddons);
}

bool CPropPageDeploySearchAssignedAddOns::SData::SameAddons(const std::set<kez::search::SSearchAddOnValue>& a,
                                                            const std::set<kez::search::SSearchAddOnValue>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return !(x < y) && !(y < x); });
}

bool CPropPageDeploySearchAssignedAddOns::SData::operator==(const SData& other) const
{
    return bIsToUseSearchInAddOns == other.bIsToUseSearchInAddOns && strAttribute == other.strAttribute &&
           SameAddons(setAddons, other.setAddons);
}

bool CPropPageDeploySearchAssignedAddOns::SData::GetAttribute(std::string& attribute) const
{
    attribute.clear();
    if (setAddons.empty()) {
        attribute = strAttribute;
        return true;
    }
    const std::unique_ptr<kez::search::ISearchAddOnsCtrl> converter = kez::search::CreateSearchAddOnsCtrl();
    if (converter)
        attribute = converter->GetAttributeFromAddons(setAddons);
    return !attribute.empty();
}

// ---- The search form's criteria ----

namespace kez::tasks {

void SplitDeployTaskSearchCriteria(const SDeployTaskSearchCriteria& criteria, SDeploySearchBasicCriteria& basic,
                                   SDeploySearchAdvancedCriteria& advanced,
                                   CPropPageDeploySearchAssignedAddOns::SData& addOns)
{
    basic = SDeploySearchBasicCriteria();
    basic.bFreeText = criteria.freeText;
    basic.strText = criteria.searchText;
    basic.usTypeValue = criteria.objectType;
    basic.llCreatedFrom = criteria.value1;
    basic.llCreatedTo = criteria.value2;
    basic.llModifiedFrom = criteria.value3;
    basic.llModifiedTo = criteria.value4;
    basic.bUseGroups = criteria.useGroups;
    basic.usOwner = criteria.ownerId;
    basic.usModifier = criteria.lastModifierId;
    basic.usCheckedOutBy = criteria.checkedOutById;
    basic.uuidFolder = criteria.startFolder;
    basic.bIncludeSubfolders = criteria.startFolder.IsNull() ? true : criteria.searchInSubfolders;
    basic.uiWhereMode = criteria.where;

    advanced = SDeploySearchAdvancedCriteria();
    advanced.uiSizeFrom = criteria.sizeAtLeast;
    advanced.uiSizeTo = criteria.sizeAtMost;
    advanced.bUseRights = criteria.accessRights;
    advanced.usRights = criteria.accessMask;
    advanced.vecKeywords.assign(criteria.keywords.begin(), criteria.keywords.end());
    advanced.bKeywordsAll = criteria.allKeywords;
    advanced.vecReferences.assign(criteria.references.begin(), criteria.references.end());
    advanced.bReferencesAll = criteria.allReferences;
    advanced.uiLinkType = criteria.referenceDirection;

    addOns = CPropPageDeploySearchAssignedAddOns::SData();
    addOns.setAddons = criteria.addOnValues;
    addOns.bIsToUseSearchInAddOns = criteria.addOns;
}

} // namespace kez::tasks
