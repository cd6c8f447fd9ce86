/*
 * Defines the constructors and destructors of the tree's archive and folder data here, where
 * SArchiveProperties and CRowFiles, which their unique_ptr members delete, are complete types.
 */
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowFiles.h"

namespace NVArchivesViewFilterTreeItems {

CItemDataArchive::CItemDataArchive(const CFileFound& found) : CItemDataBase(eKindArchive), CFileFound(found) {}

CItemDataArchive::~CItemDataArchive() = default;

CItemDataFolder::CItemDataFolder(std::unique_ptr<CRowFiles> row) : CItemDataBase2(eKindFolder), m_pRow(std::move(row))
{
}

CItemDataFolder::~CItemDataFolder() = default;

} // namespace NVArchivesViewFilterTreeItems
