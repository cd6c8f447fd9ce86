#include "gui/shell/startup/StartupCheck.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/TextConversion.h"

#include <QImageReader>

#include <algorithm>

namespace kez::shell {

std::wstring BuildMissingCodecMessage(const std::wstring& applicationName)
{
    const std::wstring codec = kez::utils::Utf8ToWide(kImportantImageFormat);
    return L"This installation does NOT contain the important image codec '" + codec +
           L"'!\nThis codec needs (among others) to exist where " + applicationName + L" is installed to run " +
           applicationName +
           L" properly.\nIcons will not be displayed correctly!\n\nNote: '2.x Import' will be disabled, because it "
           L"would not work as expected!";
}

bool CheckImportantFilesInWorkingDirectory(bool unattended, const std::vector<std::string>& formats,
                                           IStartupCheckTarget& target)
{
    if (std::find(formats.begin(), formats.end(), kImportantImageFormat) != formats.end())
        return true;
    if (!unattended)
        AfxMessageBox(BuildMissingCodecMessage(GetApplicationName(false)).c_str(), MB_ICONEXCLAMATION);
    target.ClearImport2xAllowed();
    return false;
}

bool CheckImportantFilesInWorkingDirectory(bool unattended, IStartupCheckTarget& target)
{
    std::vector<std::string> formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        formats.push_back(format.toLower().toStdString());
    return CheckImportantFilesInWorkingDirectory(unattended, formats, target);
}

} // namespace kez::shell
