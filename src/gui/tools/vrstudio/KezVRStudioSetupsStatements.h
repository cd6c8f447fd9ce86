#pragma once

// The statements the VR studio setups window sends for the rows of "kez_VRStudio_Setup", and
// the two ways it runs them. Every text literal has its single quotes doubled, so no value
// (typed or read from an import file) can end the literal early.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKezDbI;
class CRowKezVRStudioSetup;
class CUUID;
class CVDBResult;
class CVDBResultInfo;

namespace kez::vrstudio {

// SELECT * FROM [kez_VRStudio_Setup]
std::string BuildSelectAllStatement();
// INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (studio,camera,'value');
// the value in UTF-8. Empty when it cannot be built (a value with a NUL).
std::string BuildInsertStatement(std::int16_t studioId, std::int16_t cameraId, const std::string& value);
// RQL SET {Value column}.{row} = 'value'; empty for a value with a NUL.
std::string BuildSetValueStatement(const CUUID& row, const std::string& value);
// RQL SET {Value column}.{row} = NULL
std::string BuildClearValueStatement(const CUUID& row);
// RQL DEL {StudioID column}.{row}
std::string BuildDeleteStatement(const CUUID& row);

// Runs the statement and reads its result in one call; true when the server answered 1.
bool ExecuteAndRead(CKezDbI& session, const std::string& statement, CVDBResult* result = nullptr,
                    CVDBResultInfo* info = nullptr);
// Runs the statement, then fetches a pending result; false (the session's last error read)
// when either failed.
bool ExecuteThenFetch(CKezDbI& session, const std::string& statement);

// The rows of a result in state 0, each keyed by its row UUID.
std::vector<std::unique_ptr<CRowKezVRStudioSetup>> RowsOfResult(const CVDBResult& result, const CVDBResultInfo& info);

} // namespace kez::vrstudio
