#pragma once

// The slot of one seam: what the start-up function installed, else a default that does
// nothing. Not owned.
template <class Seam, class Default> struct TSeamSlot
{
    Seam* installed = nullptr;
    Default fallback;

    // Null restores the default; returns the one it replaced.
    Seam* Set(Seam* seam)
    {
        Seam* previous = installed;
        installed = seam;
        return previous;
    }
    Seam& Get() { return installed ? *installed : fallback; }
};
