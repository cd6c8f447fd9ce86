#pragma once

#include "gui/shell/seams/ArchiveViewSeams.h"

#include <string>

class CVPWD;

namespace kez::archiveswindow {

// The archive passwords as the archives window's content list remembers them: available
// while a content list lives, and nothing remembered (the default's answers) otherwise.
// Any thread may ask; the content list guards its map.
class CArchivePasswordsOfContentList : public kez::shell::IArchivePasswords
{
public:
    bool IsAvailable() override;
    bool HasArchivePassword(const std::wstring& archivePath) override;
    bool GetArchivePassword(const std::wstring& archivePath, CVPWD& password) override;
    void SetArchivePassword(const std::wstring& archivePath, const CVPWD& password) override;
};

// Installs the content list's passwords for the archive workers; answers the one replaced.
kez::shell::IArchivePasswords* InstallArchivePasswords();

} // namespace kez::archiveswindow
