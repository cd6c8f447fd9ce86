#pragma once

// Applies the stored look option set to the running console at once: the visual manager of
// its style, the tabs and docking, the main frame redrawn. The application installs it;
// without one the look changes at the next start.

namespace kez::preferences {

class ILookApplier
{
public:
    virtual ~ILookApplier() = default;

    virtual void ApplyVisualStyle() = 0;
};

// The installed applier, else one that does nothing.
ILookApplier& GetLookApplier();
// Not owned; null restores the default. Returns the one it replaced.
ILookApplier* SetLookApplier(ILookApplier* applier);

} // namespace kez::preferences
