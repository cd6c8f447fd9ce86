#pragma once

// What the archive tree needs from elsewhere to create a new archive: the evaluation of
// the new-archive name template, and the frame that creates a new empty archive with its
// own dialog. Until they are installed, a new archive is proposed only from a template
// and the frame is not opened.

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
