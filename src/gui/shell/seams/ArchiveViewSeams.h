#pragma once

// What the archive workers ask of the archives window: the passwords its content view
// remembers for protected archives, and the property sheet of an object inside an archive.
// Each is an interface with a Set/Get pair: Set installs p (not owned, it must outlive every
// use; null installs the default again) and answers the one replaced; Get never answers null.
// UI thread only.

#include <string>

class CRowFiles;
class CVPWD;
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

// The property sheet of one object of an archive. The default shows none.
class IArchiveFileProperties
{
public:
    virtual ~IArchiveFileProperties() = default;
    // Opens the sheet of the row's object in the archive, titled title; false when none opened.
    virtual bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                            CWnd* parent) = 0;
};
IArchiveFileProperties* SetArchiveFileProperties(IArchiveFileProperties* p);
IArchiveFileProperties& GetArchiveFileProperties();

} // namespace kez::shell
