#pragma once

#include "base/utilities/VThreadManager.h"

// A manager whose set holds threads of one class.
template <class T> class CVThreadManagerHomo : public CVThreadManager
{
public:
    T* FindThread(DWORD dwThreadId) { return static_cast<T*>(CVThreadManager::FindThread(dwThreadId)); }
};
