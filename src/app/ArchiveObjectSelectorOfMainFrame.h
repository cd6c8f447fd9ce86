#pragma once

// Dialogs and sheets show an object of an archive in the main frame's archive tree.

#include "gui/shell/seams/ArchiveViewSeams.h"

namespace kez::app {

class CArchiveObjectSelectorOfMainFrame : public kez::shell::IArchiveObjectSelector
{
public:
    // Nothing without the main frame's archive tree.
    void SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID& folder) override;
};

} // namespace kez::app
