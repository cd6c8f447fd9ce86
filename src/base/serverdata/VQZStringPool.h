#pragma once

// A process-wide pool of texts of one kind. A pooled text is stored once and never changed
// or freed while the program runs, so rows may refer to it from any thread without a lock;
// only finding or adding a text takes the pool's light lock.

#include "base/utilities/LightLock.h"

#include <set>
#include <string>

template <class TString> class TVQZStringPool
{
public:
    TVQZStringPool() = default;
    TVQZStringPool(const TVQZStringPool&) = delete;
    TVQZStringPool& operator=(const TVQZStringPool&) = delete;
    ~TVQZStringPool()
    {
        for (const TString* text : m_setStrings)
            delete text;
    }

    // The pooled text equal to text, added first when the pool has none.
    const TString* GetPooledString(const TString& text)
    {
        CVLightLockGuard guard(m_lock);
        const auto found = m_setStrings.find(&text);
        if (found != m_setStrings.end())
            return *found;
        const TString* copy = new TString(text);
        m_setStrings.insert(copy);
        return copy;
    }

    std::size_t GetSize()
    {
        CVLightLockGuard guard(m_lock);
        return m_setStrings.size();
    }

private:
    struct SByContent
    {
        using is_transparent = void;
        bool operator()(const TString* a, const TString* b) const { return *a < *b; }
    };

    std::set<const TString*, SByContent> m_setStrings;
    CVLightLock m_lock;
};

// Wide texts: names, subjects, descriptions.
using CVQZStringPool = TVQZStringPool<std::wstring>;
// Narrow texts of the add-on template caches.
using CVQZStringPoolA = TVQZStringPool<std::string>;
