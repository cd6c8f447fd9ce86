/*
 * Holds the single main frame factory in a function-local static, empty until set; setting one
 * returns the factory it replaces.
 */
#include "gui/shell/frame/MainFrameForApp.h"

#include <utility>

namespace kez::shell {

namespace {

MainFrameFactory& Factory()
{
    static MainFrameFactory factory;
    return factory;
}

} // namespace

MainFrameFactory SetMainFrameFactory(MainFrameFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

const MainFrameFactory& GetMainFrameFactory()
{
    return Factory();
}

} // namespace kez::shell
