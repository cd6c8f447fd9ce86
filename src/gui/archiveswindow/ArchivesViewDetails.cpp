#include "gui/archiveswindow/ArchivesViewDetails.h"

#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"

IMPLEMENT_DYNCREATE(CVArchivesViewDetails, "CVArchivesViewDetails", CView)

CVArchivesViewDetails::CVArchivesViewDetails() : CVViewWithMasterFrameBase<CVArchivesFrame, CVArchivesView>(kTemplateId)
{
}

CVArchivesViewDetails::~CVArchivesViewDetails() = default;

void CVArchivesViewDetails::ShowArchive(const CFileFound& /*file*/, const SArchiveProperties& /*properties*/) {}

void CVArchivesViewDetails::ShowDetails(bool /*show*/) {}
