#pragma once

// The last page of the Tavik import wizard: counts and deletes old Tavik data elements, and
// schedules the server's two Tavik clean-up tasks.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/import/TavikImportPgBase.h"

class CTavikImportPgDelete : public CTavikImportPgBase
{
public:
    static constexpr UINT IDD = 243;

    CTavikImportPgDelete();
    ~CTavikImportPgDelete() override;

    void RecountOutdatedElements();
    // Takes the record and deletes it.
    void OnDeleteProgress(int kind, TalmoQZImporterWrapper::IImporter::SProgressData* data);
};
