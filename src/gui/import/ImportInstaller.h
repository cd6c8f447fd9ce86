#pragma once

namespace kez::import {

// Installs the import's seams: the abort hook that stops every running import without
// waiting for busy engines, the engine version check of the import pre-check, and the
// 2.x import dialog's host for the main frame and the servers' logout checks.
void InstallImportSeams();

} // namespace kez::import
