#pragma once

namespace kez::import {

// Installs the import's seams: the abort hook that stops every running import without
// waiting for busy engines, and the engine version check of the import pre-check.
void InstallImportSeams();

} // namespace kez::import
