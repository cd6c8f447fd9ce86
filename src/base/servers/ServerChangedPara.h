#pragma once

#include <cstdint>

class CKezDbServer;

// A login connection now talks to another server (after a deploy switch or a failover).
struct SServerChangedPara
{
    CKezDbServer* server = nullptr;
    // The library's change kind, or 0 when the console noticed the change itself.
    std::uint32_t change = 0;
    // True when the console noticed the change, false when the library reported it.
    bool detected = false;
};
