#include "gui/serverdiff/usersettings/UserSettingsColumns.h"

#include "base/serverdata/VQZServersData.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kez::serverdiff {

namespace {

constexpr std::pair<short, const wchar_t*> kCategories[] = {
    {0, L""},
    {1, L"Favorite"},
    {2, L"Bookmark"},
    {3, L"PathDefault"},
    {10, L"Hotfolder SCENE"},
    {11, L"Hotfolder GEOM"},
    {12, L""},
    {13, L"Hotfolder_MATERIAL"},
    {14, L"Hotfolder_MATERIAL_ADVANCED"},
    {15, L"Hotfolder_FONT"},
    {16, L"Hotfolder_AUDIO_CLIP"},
    {17, L"Hotfolder_AUTO"},
    {18, L"Hotfolder_ALL"},
    {19, L"Hotfolder_VIDEO_CLIP"},
    {20, L"Hotfolder_SUBSTANCE"},
    {21, L"Hotfolder_MATERIAL_DEFINITION"},
    {22, L"Hotfolder_FUSION_SHADER"},
    {30, L"History_SCENE"},
    {31, L"History_GEOM"},
    {32, L"History_IMAGE"},
    {33, L"History_MATERIAL"},
    {34, L"History_MATERIAL_ADVANCED"},
    {35, L"History_FONT"},
    {36, L"History_AUDIO_CLIP"},
    {37, L"History_AUTO"},
    {38, L"History_ALL"},
    {39, L"History_VIDEO_CLIP"},
    {40, L"History_SUBSTANCE"},
    {41, L"History_MATERIAL_DEFINITION"},
    {42, L"History_FUSION_SHADER"},
    {50, L"Shortcuts_SERVER"},
    {51, L"Shortcuts_SCENE_TREE"},
    {52, L"Shortcuts_PROPERTIES"},
    {60, L"Smartview_FREETEXT"},
    {61, L"Smartview_FILESET"},
    {70, L"GuiGlobalColors"},
    {501, L"Post Render Presets"},
};

bool Bracketed(const std::wstring& text)
{
    return !text.empty() && text.front() == L'<';
}

// Steps shared by both lessers; true when they decide, with the answer in less.
bool OrderOfZero(short a, short b, bool& less)
{
    if (b == 0) {
        less = false;
        return true;
    }
    if (a == 0) {
        less = true;
        return true;
    }
    return false;
}

// Names without regard to case; an empty name first.
bool NameLess(const std::wstring& a, const std::wstring& b)
{
    if (a.empty() || b.empty())
        return a.empty() && !b.empty();
    return kez::utils::CompareNoCase(a, b) < 0;
}

} // namespace

std::wstring GetUserSettingsCategoryName(short category)
{
    const auto* found = std::find_if(std::begin(kCategories), std::end(kCategories),
                                     [category](const auto& entry) { return entry.first == category; });
    if (found != std::end(kCategories))
        return found->second;
    return L"<" + KezUtilities::FormatNumber(category) + L">";
}

} // namespace kez::serverdiff

std::wstring& ADTexterCategoryNameFromID::GetText(std::wstring& out, const short& category) const
{
    out = kez::serverdiff::GetUserSettingsCategoryName(category);
    return out;
}

bool ADLesserCategoryName::IsLess(const short& a, const short& b) const
{
    bool less = false;
    if (kez::serverdiff::OrderOfZero(a, b, less))
        return less;
    const std::wstring nameA = kez::serverdiff::GetUserSettingsCategoryName(a);
    const std::wstring nameB = kez::serverdiff::GetUserSettingsCategoryName(b);
    if (kez::serverdiff::Bracketed(nameA) && kez::serverdiff::Bracketed(nameB))
        return a < b;
    return kez::utils::CompareNoCase(nameA, nameB) < 0;
}

std::wstring& ADTexterDataUserNameFromIDs::GetText(std::wstring& out, const short& userId) const
{
    out.clear();
    if (userId == 0)
        return out;
    if (m_serverId == 0) {
        out = KezUtilities::FormatNumber(userId);
        return out;
    }
    out = CVQZServersData::GetUserName(m_serverId, static_cast<unsigned short>(userId));
    if (out.empty())
        out = L"<" + KezUtilities::FormatNumber(userId) + L">";
    return out;
}

bool ADLesserDataUserNameFromIDs::IsLess(const short& a, const short& b) const
{
    bool less = false;
    if (kez::serverdiff::OrderOfZero(a, b, less))
        return less;
    if (m_serverId == 0)
        return false;
    const std::wstring nameA = CVQZServersData::GetUserName(m_serverId, static_cast<unsigned short>(a));
    const std::wstring nameB = CVQZServersData::GetUserName(m_serverId, static_cast<unsigned short>(b));
    if (kez::serverdiff::Bracketed(nameA) && kez::serverdiff::Bracketed(nameB))
        return a < b;
    return kez::serverdiff::NameLess(nameA, nameB);
}
