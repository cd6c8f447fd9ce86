#pragma once

// Application folders that a case sets.

#include "gui/preferences/ApplicationFolders.h"

#include <string>

namespace kez::test {

class CFixedFolders : public kez::preferences::IApplicationFolders
{
public:
    std::wstring GetStartupDirectory() const override { return startup; }
    std::wstring GetImportDirectory() const override { return import; }

    std::wstring startup;
    std::wstring import;
};

} // namespace kez::test
