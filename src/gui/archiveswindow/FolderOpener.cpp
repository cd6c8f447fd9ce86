#include "gui/archiveswindow/FolderOpener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kez::archiveswindow {

bool OpenFolderInFileManager(const std::wstring& folder, std::wstring& failure)
{
    failure.clear();
    // The folder is one argument of the program, never a shell command.
    const QString program = QString::fromWCharArray(kFolderOpener);
    if (QProcess::startDetached(program, QStringList{QString::fromStdWString(folder)}))
        return true;
    failure = L"The folder '" + folder + L"' could not be shown in the file manager:\n" + kFolderOpener +
              L" could not be started.";
    return false;
}

} // namespace kez::archiveswindow
