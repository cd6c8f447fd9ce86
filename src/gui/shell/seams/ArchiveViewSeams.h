#pragma once

// What the archive workers, dialogs and windows ask of each other across the layers: the
// passwords the archives window's content view remembers for protected archives, the
// property sheets of objects inside an archive and of an archive itself, and the selection
// of an archive object in the archives window's tree.
// Each is an interface with a Set/Get pair: Set installs p (not owned, it must outlive every
// use; null installs the default again) and answers the one replaced; Get never answers null.
// UI thread only.

#include <string>
#include <vector>

class CRowFiles;
class CVPWD;
class CUUID;
class CWnd;
struct SFilePathParts;

namespace kez::shell {

// The passwords entered for archives, keyed by the archive's full path and kept in memory
// only. The default stands for an archives window that is not open: no memory at all.
class IArchivePasswords
{
public:
    virtual ~IArchivePasswords() = default;
    // Whether the archives window and its content view are there to remember anything.
    virtual bool IsAvailable() = 0;
    virtual bool HasArchivePassword(const std::wstring& archivePath) = 0;
    // False, and password cleared, when none is remembered.
    virtual bool GetArchivePassword(const std::wstring& archivePath, CVPWD& password) = 0;
    virtual void SetArchivePassword(const std::wstring& archivePath, const CVPWD& password) = 0;
};
IArchivePasswords* SetArchivePasswords(IArchivePasswords* p);
IArchivePasswords& GetArchivePasswords();

// The property sheet of objects of an archive. The sheet keeps copies of the rows, so they
// may end when the call returns. The default shows none.
class IArchiveFileProperties
{
public:
    virtual ~IArchiveFileProperties() = default;
    // Opens the sheet of the row's object in the archive, titled title; false when none opened.
    virtual bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                            CWnd* parent) = 0;
    // Opens one sheet for the rows' objects (an empty title gives the default one); false,
    // after a message that says why, for an invalid archive path or no rows.
    virtual bool Display(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows,
                         const std::wstring& title, CWnd* parent) = 0;
};
IArchiveFileProperties* SetArchiveFileProperties(IArchiveFileProperties* p);
IArchiveFileProperties& GetArchiveFileProperties();

// The property sheet of an archive file. The default shows none.
class IArchiveProperties
{
public:
    virtual ~IArchiveProperties() = default;
    // Opens a modeless sheet of the archive owned by parent, on the zero-based start page;
    // false when none was built.
    virtual bool Display(const SFilePathParts& archive, CWnd* parent, int startPage) = 0;
};
IArchiveProperties* SetArchiveProperties(IArchiveProperties* p);
IArchiveProperties& GetArchiveProperties();

// Shows an object of an archive in the archives window's tree, below the folder or project
// given (a null folder: wherever the object is found). The default does nothing.
class IArchiveObjectSelector
{
public:
    virtual ~IArchiveObjectSelector() = default;
    virtual void SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID& folder) = 0;
};
IArchiveObjectSelector* SetArchiveObjectSelector(IArchiveObjectSelector* p);
IArchiveObjectSelector& GetArchiveObjectSelector();

} // namespace kez::shell
