#pragma once

#include <string>
#include <vector>

// The start-up check of the image codec that icons and the 2.x import need: Qt must be
// able to read JPEG images.
namespace kez::shell {

inline constexpr char kImportantImageFormat[] = "jpeg";

// What the check changes in the main frame.
class IStartupCheckTarget
{
public:
    virtual ~IStartupCheckTarget() = default;
    // The import of 2.x data is not offered.
    virtual void ClearImport2xAllowed() = 0;
};

// The message shown when the codec is missing.
std::wstring BuildMissingCodecMessage(const std::wstring& applicationName);

// When formats (the image formats Qt reads, lower case) lack "jpeg": shows the message
// with an exclamation icon unless unattended, and in both cases clears the 2.x import.
// Answers whether the codec is there.
bool CheckImportantFilesInWorkingDirectory(bool unattended, const std::vector<std::string>& formats,
                                           IStartupCheckTarget& target);
// The same over the formats QImageReader supports.
bool CheckImportantFilesInWorkingDirectory(bool unattended, IStartupCheckTarget& target);

} // namespace kez::shell
