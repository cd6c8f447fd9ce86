#pragma once

// Puts the chat frame into the main frame's "Messages (Chat)" pane: the pane's window, the
// failover notices' lines and the chat views of the focus cycle. Remove undoes it.

namespace kez::shell {
class CFeatureWindowsTable;
}

class CVChatFrame;

namespace kez::chat {

void InstallChatWindow(kez::shell::CFeatureWindowsTable& windows);
void RemoveChatWindow(kez::shell::CFeatureWindowsTable& windows);

// The chat frame in the program's main frame; null while there is none.
CVChatFrame* GetMainChatFrame();

} // namespace kez::chat
