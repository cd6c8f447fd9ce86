#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "gui/explore/toolbars/ToolBarObjectTypesAndViewType.h"
#include "gui/platform/ui/FrameWnd.h"

#include <cstdint>
#include <map>
#include <string>

// The archives window's object-type and view-type toolbar (618, id 632): the type filter of
// the content list, the projects-and-folders toggle and the icon-view toggle.
class CVArchivesToolBarObjectTypesAndViewType : public CVToolBarObjectTypesAndViewType
{
    DECLARE_DYNCREATE(CVArchivesToolBarObjectTypesAndViewType)

public:
    ~CVArchivesToolBarObjectTypesAndViewType() override;

    // Stores the location; true when it differs from the stored one. An empty folder drops
    // the stored types.
    bool SetShownLocation(const SFilePathParts& location);
    void SetObjectTypes(const std::map<std::uint16_t, std::string>& types);

    bool CanShowAll() override;
    bool FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton) override;
    void OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType) override;

private:
    SFilePathParts m_shownLocation;
    std::map<std::uint16_t, std::string> m_mapObjectTypes;
};
