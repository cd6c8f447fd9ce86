#pragma once

#include "gui/explore/toolbars/ToolBarObjectTypesAndViewType.h"

// The explore frame's folders-and-files toolbar (resource 618): the object types of the
// list's server, and the list's two view toggles. The list sets the server when it loads
// a folder of another server (0 when its server is detached) and then refills the types.
class CVExploreToolBarFoldersAndFiles : public CVToolBarObjectTypesAndViewType
{
    DECLARE_SERIAL(CVExploreToolBarFoldersAndFiles)

public:
    CVExploreToolBarFoldersAndFiles() = default;

    // The server's types from its type cache in ascending id order, without folders (1)
    // and projects (2), sorted into the combo; false for server 0.
    bool FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton) override;
    // The list narrows to the new type or loads again.
    void OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType) override;

    // The server whose types the combo offers; 0 for none. SetServerId answers whether it
    // changed.
    std::uint16_t GetServerId() const { return m_nServerId; }
    bool SetServerId(std::uint16_t serverId);

protected:
    void OnUpdateObjectTypeChoice(CCmdUI* pCmdUI);
    void OnUpdateToggle(CCmdUI* pCmdUI);
    void OnObjectTypeSelected();
    void OnProjectsAndFoldersCommand();
    void OnViewTypeCommand();

    std::uint16_t m_nServerId = 0;

    DECLARE_MESSAGE_MAP()
};
