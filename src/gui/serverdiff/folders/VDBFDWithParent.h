#pragma once

// The record of an archive entry: the enumeration record and the UUID of the entry's parent
// folder, valid when the presence mask has VDBFD::ePresentParent.

#include "base/platform/kezdbi/VDBFD.h"

struct VDBFDWithParent : VDBFD
{
    CUUID parent;

    void Clear()
    {
        VDBFD::Clear();
        parent.Clear();
    }
    const CUUID* GetParent() const { return Has(ePresentParent) ? &parent : nullptr; }
};
