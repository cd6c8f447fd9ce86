#pragma once

#include "gui/shell/panes/ViewWithFrameBase.h"

class CVArchivesFrame;
class CVArchivesView;
struct CFileFound;
struct SArchiveProperties;

// The details pane of the archives window (form 892): the file and header data of the archive
// selected in the archive tree, as labelled read-only values. UI thread only.
class CVArchivesViewDetails : public CVViewWithMasterFrameBase<CVArchivesFrame, CVArchivesView>
{
    DECLARE_DYNCREATE(CVArchivesViewDetails)

public:
    static constexpr UINT kTemplateId = 892;

    CVArchivesViewDetails();
    ~CVArchivesViewDetails() override;

    void ShowArchive(const CFileFound& file, const SArchiveProperties& properties);
    void ShowDetails(bool show);
};
