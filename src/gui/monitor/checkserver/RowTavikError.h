#pragma once

// A row of the check-server utility's Tavik list: one integrity error as the Tavik importer
// reports it. The i-th string of the importer's row is column 38 + i; the fixability is
// always "Delete only".

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>
#include <vector>

class CRowTavikError : public CRowSpecialized, public CColorable
{
public:
    explicit CRowTavikError(const std::vector<std::wstring>& values);
    CRowTavikError(const CRowTavikError&) = default;
    ~CRowTavikError() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    KEZ_ROW_FORWARD_COLORABLE
};
