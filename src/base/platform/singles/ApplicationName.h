#pragma once

#include <string>

// The application's display name, "Kez QZ Manager", or "Kez QZ Manager 64" when the
// 64-bit suffix is asked for.
std::wstring GetApplicationName(bool with64BitSuffix = false);

namespace KezSingles {

// Makes the application's name the caption of AfxMessageBox; the application calls it
// at start-up.
void InstallApplicationCaption();

} // namespace KezSingles
