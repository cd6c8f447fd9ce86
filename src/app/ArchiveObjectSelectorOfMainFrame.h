#pragma once

// The import preparation shows an object of the archive in the main frame's archive tree.

#include "gui/preparation/DlgPrepareArchiveImport.h"

namespace kez::app {

class CArchiveObjectSelectorOfMainFrame : public kez::preparation::IArchiveObjectSelector
{
public:
    // Nothing without the main frame's archive tree.
    void SelectInArchive(const std::wstring& archivePath, const CUUID& object) override;
};

} // namespace kez::app
