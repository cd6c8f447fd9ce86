/*
 * Builds the rows of the function summary and names their columns. The key base class adds column
 * 1 and the derived constructor columns 2 to 10, so a constructed row has its full set. Counters
 * and percentages are stored as passed, without being recomputed or checked against each other.
 */
#include "base/abstractdata/RowKezDbFunction.h"

#include "base/abstractdata/ADPolicies.h"

const CRowKezDbFunctionPrimaryKey::CKey& CRowKezDbFunctionPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowKezDbFunctionPrimaryKey::CRowKezDbFunctionPrimaryKey(const unsigned int& functionId)
{
    AddColumn(1, functionId);
}

CRowKezDbFunctionPrimaryKey::~CRowKezDbFunctionPrimaryKey() = default;

CRowKezDbFunction::CRowKezDbFunction(const unsigned int& functionId, const std::wstring& name,
                                     const unsigned int& currentCalls, const unsigned int& currentReturns,
                                     const unsigned int& currentExceptions, const unsigned int& totalCalls,
                                     const unsigned int& totalReturns, const unsigned int& totalExceptions,
                                     const double& totalExceptionsPercent, const double& relativeExceptionsPercent)
    : CRowKezDbFunctionPrimaryKey(functionId)
{
    AddColumn(eColName, name);
    AddColumn(eColCurrentCalls, currentCalls);
    AddColumn(eColCurrentReturns, currentReturns);
    AddColumn(eColCurrentExceptions, currentExceptions);
    AddColumn(eColTotalCalls, totalCalls);
    AddColumn(eColTotalReturns, totalReturns);
    AddColumn(eColTotalExceptions, totalExceptions);
    AddColumn(eColTotalExceptionsPercent, totalExceptionsPercent);
    AddColumn(eColRelativeExceptionsPercent, relativeExceptionsPercent);
}

CRowKezDbFunction::~CRowKezDbFunction() = default;

CRow* CRowKezDbFunction::CreateNew() const
{
    // Zeros and an empty name are passed so that the new row already has each column with its
    // value type.
    return new CRowKezDbFunction(0, std::wstring(), 0, 0, 0, 0, 0, 0, 0.0, 0.0);
}

double CRowKezDbFunction::GetTotalExceptionPercentage() const
{
    return GetColumn<double>(eColTotalExceptionsPercent);
}

const wchar_t* CRowKezDbFunction::GetColumnTitle(unsigned int columnId)
{
    // Titles follow the order of EColumn, which starts at 1, hence the index columnId - 1: id 6
    // reads entry 5, "T-C". The lower bound matters because 0 - 1 would wrap in unsigned
    // arithmetic; 0 and 11 both give the empty title.
    static constexpr const wchar_t* kTitles[] = {L"ID",  L"Name", L"C-C",  L"C-Ret",   L"C-Ex",
                                                 L"T-C", L"T-R",  L"T-Ex", L"T-Ex(%)", L"Rel-Ex(%)"};
    return columnId >= eColId && columnId <= eColRelativeExceptionsPercent ? kTitles[columnId - 1] : L"";
}
