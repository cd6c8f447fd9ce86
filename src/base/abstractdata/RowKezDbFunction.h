#pragma once

// One server function in the monitor's function summary: its id and name, its call,
// return and exception counters and two percentages, as the monitor computed them.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowKezDbFunctionPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CRowKezDbFunctionPrimaryKey(const unsigned int& functionId);
    CRowKezDbFunctionPrimaryKey(const CRowKezDbFunctionPrimaryKey&) = default;
    CRowKezDbFunctionPrimaryKey& operator=(const CRowKezDbFunctionPrimaryKey&) = default;
    ~CRowKezDbFunctionPrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    unsigned int GetFunctionId() const { return GetColumn<unsigned int>(1); }
};

class CRowKezDbFunction : public CRowKezDbFunctionPrimaryKey, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColId = 1,
        eColName = 2,
        eColCurrentCalls = 3,
        eColCurrentReturns = 4,
        eColCurrentExceptions = 5, // current calls minus current returns
        eColTotalCalls = 6,
        eColTotalReturns = 7,
        eColTotalExceptions = 8,            // total calls minus total returns
        eColTotalExceptionsPercent = 9,     // of the total calls
        eColRelativeExceptionsPercent = 10, // of the exceptions of all functions
    };

    CRowKezDbFunction(const unsigned int& functionId, const std::wstring& name, const unsigned int& currentCalls,
                      const unsigned int& currentReturns, const unsigned int& currentExceptions,
                      const unsigned int& totalCalls, const unsigned int& totalReturns,
                      const unsigned int& totalExceptions, const double& totalExceptionsPercent,
                      const double& relativeExceptionsPercent);
    CRowKezDbFunction(const CRowKezDbFunction&) = default;
    CRowKezDbFunction& operator=(const CRowKezDbFunction&) = default;
    ~CRowKezDbFunction() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowKezDbFunction(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    // The list titles of columns 1 to 10 ("ID", "Name", "C-C", ...); empty for any other id.
    static const wchar_t* GetColumnTitle(unsigned int columnId);

    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    // The exceptions in per cent of the total calls; 0 for a row without the column.
    double GetTotalExceptionPercentage() const;
};
