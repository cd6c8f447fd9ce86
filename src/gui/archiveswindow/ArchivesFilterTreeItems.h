#pragma once

#include "gui/archiveswindow/FileFound.h"

#include <cstdint>
#include <memory>

class CRowFiles;
struct SArchiveProperties;

// The item data of every item of the archive tree, owned by its tree item (its lParam) and
// deleted with it. Code that needs one kind reads the kind before it casts.
namespace NVArchivesViewFilterTreeItems {

enum EKind : std::uint32_t
{
    eKindDirectory = 1,
    eKindArchive = 2,
    eKindContentView = 3,
    eKindEntryPointView = 4,
    eKindFolderView = 5,
    eKindFolder = 6,
};

// An archive file of exactly this size holds its header only and counts as empty.
inline constexpr std::int64_t kEmptyArchiveSize = 568;

class CItemDataBase
{
public:
    explicit CItemDataBase(std::uint32_t kind) : m_uiKind(kind) {}
    virtual ~CItemDataBase() = default;
    CItemDataBase(const CItemDataBase&) = delete;
    CItemDataBase& operator=(const CItemDataBase&) = delete;

    std::uint32_t m_uiKind;
};

// A folder on disk: a top-level item, its text the folder path.
class CItemDataDirectory : public CItemDataBase
{
public:
    CItemDataDirectory() : CItemDataBase(eKindDirectory) {}
};

// An archive file below its folder item.
class CItemDataArchive : public CItemDataBase, public CFileFound
{
public:
    explicit CItemDataArchive(const CFileFound& found);
    ~CItemDataArchive() override;

    bool IsEmptyArchive() const { return m_i64Size == kEmptyArchiveSize; }

    // Only for a new archive whose name is still being edited.
    bool m_bPendingName = false;
    // The header's record; null until a header job answered, dropped when the file changes.
    std::unique_ptr<SArchiveProperties> m_pProperties;
};

// The items inside an archive remember whether their sub-items were read.
class CItemDataBase2 : public CItemDataBase
{
public:
    explicit CItemDataBase2(std::uint32_t kind) : CItemDataBase(kind) {}
    bool m_bChildrenRead = false;
};

class CItemDataContentView : public CItemDataBase2
{
public:
    CItemDataContentView() : CItemDataBase2(eKindContentView) {}
};

class CItemDataEntryPointView : public CItemDataBase2
{
public:
    CItemDataEntryPointView() : CItemDataBase2(eKindEntryPointView) {}
};

class CItemDataFolderView : public CItemDataBase2
{
public:
    CItemDataFolderView() : CItemDataBase2(eKindFolderView) {}
};

// A folder or project inside an archive, with a clone of its row.
class CItemDataFolder : public CItemDataBase2
{
public:
    explicit CItemDataFolder(std::unique_ptr<CRowFiles> row);
    ~CItemDataFolder() override;

    std::unique_ptr<CRowFiles> m_pRow;
};

} // namespace NVArchivesViewFilterTreeItems
