#pragma once

// The journal window in the main frame's journal pane, installed into the shell's seam.

namespace kez::journalwin {

// Installs into the seam; a second call does nothing.
void InstallJournalWindow();
// Puts back what the install replaced.
void RemoveJournalWindow();

} // namespace kez::journalwin
