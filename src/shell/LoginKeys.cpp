#include "shell/LoginKeys.h"

#include "shell/MainMenuIds.h"

namespace kez::shell {

namespace {

constexpr UINT kKeyDown = 0x0100;
constexpr WPARAM kKeyG = 'G';
constexpr WPARAM kKeyO = 'O';
constexpr WPARAM kKeyF7 = 0x76;
constexpr WPARAM kKeyF8 = 0x77;

} // namespace

UINT GetLoginKeyCommand(UINT message, WPARAM key, bool alt, bool ctrl, bool shift)
{
    if (message != kKeyDown || alt || shift)
        return 0;
    if (ctrl) {
        if (key == kKeyG)
            return ID_SERVER_LOGIN;
        if (key == kKeyO)
            return ID_SERVER_LOGOUT;
        return 0;
    }
    if (key == kKeyF7)
        return ID_SERVER_LOGIN;
    if (key == kKeyF8)
        return ID_SERVER_LOGOUT;
    return 0;
}

} // namespace kez::shell
