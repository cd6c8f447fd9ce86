#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"

IMPLEMENT_DYNCREATE(CVArchivesToolBarObjectTypesAndViewType, "CVArchivesToolBarObjectTypesAndViewType",
                    CVToolBarObjectTypesAndViewType)

CVArchivesToolBarObjectTypesAndViewType::~CVArchivesToolBarObjectTypesAndViewType() = default;

bool CVArchivesToolBarObjectTypesAndViewType::SetShownLocation(const SFilePathParts& location)
{
    const bool changed = location.m_Folder != m_shownLocation.m_Folder || location.m_Name != m_shownLocation.m_Name ||
                         location.m_Extension != m_shownLocation.m_Extension;
    m_shownLocation = location;
    if (location.m_Folder.empty())
        m_mapObjectTypes.clear();
    return changed;
}

void CVArchivesToolBarObjectTypesAndViewType::SetObjectTypes(const std::map<std::uint16_t, std::string>& types)
{
    m_mapObjectTypes = types;
}

bool CVArchivesToolBarObjectTypesAndViewType::CanShowAll()
{
    return !m_shownLocation.m_Folder.empty() && !m_mapObjectTypes.empty();
}

bool CVArchivesToolBarObjectTypesAndViewType::FillTypes(CVToolBarComboBoxButtonObjectTypes& /*comboButton*/)
{
    m_mapObjectTypes.clear();
    return false;
}

void CVArchivesToolBarObjectTypesAndViewType::OnObjectTypeChanged(std::uint16_t /*newType*/, std::uint16_t /*oldType*/)
{
}
