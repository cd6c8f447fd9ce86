#pragma once

// What the archive tree needs from elsewhere to create a new archive: the frame that creates
// a new empty archive with its own dialog (not opened until one is installed), and, in
// place of the archive templates' own evaluation, another evaluation of the new-archive
// name template.

#include "gui/platform/ui/WindowDefs.h"

#include <functional>
#include <string>

namespace NVArchivesNewArchive {

// The archive name a template gives now (no server, or the only one logged in; a null
// object); empty when it gives none.
using TemplateEvaluator = std::function<std::wstring(const std::wstring& nameTemplate)>;
// Opens the frame that creates a new empty archive in the folder (empty: the frame's
// choice), at the given place and size; true when it opened.
using EmptyArchiveFrameOpener = std::function<bool(const std::wstring& folder, const RECT& place)>;

void SetTemplateEvaluator(TemplateEvaluator evaluator);
const TemplateEvaluator& GetTemplateEvaluator();
void SetEmptyArchiveFrameOpener(EmptyArchiveFrameOpener opener);
const EmptyArchiveFrameOpener& GetEmptyArchiveFrameOpener();

} // namespace NVArchivesNewArchive
