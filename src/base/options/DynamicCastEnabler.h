#pragma once

// The polymorphic base of value records that are handed between threads and windows: a
// receiver checks the record's type with a dynamic cast and deletes it through the base.
class CDynamicCastEnabler
{
public:
    CDynamicCastEnabler() = default;
    CDynamicCastEnabler(const CDynamicCastEnabler&) = default;
    CDynamicCastEnabler& operator=(const CDynamicCastEnabler&) = default;
    virtual ~CDynamicCastEnabler() = default;
};
