#pragma once

namespace kez::import {

// Lets the import pre-check start the configured import engine and read its version.
void InstallEngineVersionCheck();

} // namespace kez::import
