/*
 * Supplies the application's display name and registers a provider that gives message boxes the
 * name without the suffix.
 */
#include "base/platform/singles/ApplicationName.h"

#include "base/platform/win/MessageBox.h"

std::wstring GetApplicationName(bool with64BitSuffix)
{
    return with64BitSuffix ? L"Kez QZ Manager 64" : L"Kez QZ Manager";
}

namespace KezSingles {

void InstallApplicationCaption()
{
    kez::win::SetMessageBoxCaptionProvider([] { return GetApplicationName(false); });
}

} // namespace KezSingles
