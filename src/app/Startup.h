#pragma once

class CKezDbManagerShellApp;

namespace kez::app {

// Installs every seam the layers below declare, for the program's whole run: the window
// services of the application object, the boxes, the key store, the locale, the look-ups
// of the data layer, the main frame's factory. Call once on the GUI thread after the
// QApplication exists and before app.InitInstance; app must outlive the run.
void InstallSeams(CKezDbManagerShellApp& app);

// Puts every seam back to its default (the program's end and tests).
void RemoveSeams();

} // namespace kez::app
