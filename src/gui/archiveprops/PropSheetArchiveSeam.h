#pragma once

#include "gui/shell/seams/ArchiveViewSeams.h"

namespace kez::archiveprops {

// The archive's property sheet behind the shell's seam.
class CArchivePropertiesSheets : public kez::shell::IArchiveProperties
{
public:
    bool Display(const SFilePathParts& archive, CWnd* parent, int startPage) override;
};

// Installs the sheet behind the seam (once); Remove puts back what was there before.
void InstallArchiveProperties();
void RemoveArchiveProperties();

} // namespace kez::archiveprops
