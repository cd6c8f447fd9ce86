#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

void CVTavikDiffFrame::ShowTableDetails(const STavikDiffResult&) {}

void CVTavikDiffFrame::SetupDifferenceColumns(CVTavikDiffDifferencesFrame&, const std::vector<CVDBColumnInfo>&, bool) {}

void CVTavikDiffFrame::FillDifferenceRows(CVTavikDiffDifferencesFrame&, const KezQZTavikDiff::CDBTableDetails&, bool) {}
