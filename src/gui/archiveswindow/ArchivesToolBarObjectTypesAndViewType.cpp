#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"

#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"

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

bool CVArchivesToolBarObjectTypesAndViewType::FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton)
{
    if (!CanShowAll()) {
        m_mapObjectTypes.clear();
        return false;
    }
    // Folders and projects (1, 2) are never offered.
    for (const auto& [type, name] : m_mapObjectTypes) {
        if (type >= kFirstOfferedType)
            comboButton.AddSortedItem(kez::utils::FromUtf8(name).c_str(), type);
    }
    m_mapObjectTypes.clear();
    return true;
}

void CVArchivesToolBarObjectTypesAndViewType::OnObjectTypeChanged(std::uint16_t /*newType*/, std::uint16_t /*oldType*/)
{
    // The list of this toolbar's window, else that of the main frame's archives window.
    CVArchivesFrame* frame = CVArchivesFrame::FindFrameOf(this);
    if (!frame)
        frame = kez::archiveswindow::GetArchivesFrameOfApp();
    if (CVArchivesView* list = frame ? frame->GetContentView() : nullptr)
        list->ApplyDisplayFilter();
}
