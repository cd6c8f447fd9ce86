#include "gui/import/TavikImportPgDelete.h"

CTavikImportPgDelete::CTavikImportPgDelete() : CTavikImportPgBase(IDD) {}

CTavikImportPgDelete::~CTavikImportPgDelete() = default;

void CTavikImportPgDelete::RecountOutdatedElements() {}

void CTavikImportPgDelete::OnDeleteProgress(int /*kind*/, TalmoQZImporterWrapper::IImporter::SProgressData* data)
{
    delete data;
}
