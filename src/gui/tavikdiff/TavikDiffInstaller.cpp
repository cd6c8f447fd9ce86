#include "gui/tavikdiff/TavikDiffInstaller.h"

#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::tavikdiff {

void InstallTavikDiffWindow(kez::shell::CFeatureWindowsTable& /*table*/) {}

void RemoveTavikDiffWindow(kez::shell::CFeatureWindowsTable& /*table*/) {}

} // namespace kez::tavikdiff
