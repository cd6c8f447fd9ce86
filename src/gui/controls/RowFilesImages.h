#pragma once

namespace kez::controls {

// Lets the file rows of lists draw their undetermined icons through the window layer
// (CRowFiles::ComputeImage). The list control installs it; so does the start-up.
void InstallRowFileImages();

} // namespace kez::controls
