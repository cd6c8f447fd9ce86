// Prints the names of the theme icons the console's pictures use, one a line, each once:
// what an installation copies of the fallback theme.
#include "gui/platform/ui/Resources.h"

#include <cstdio>
#include <set>
#include <string>

int main()
{
    std::set<std::string> names;
    for (const auto& entry : kez::ui::ThemeIconTable())
        if (entry.second != nullptr)
            names.insert(entry.second);
    for (const std::string& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}
