/*
 * Builds the task row as RQL text without running it: the command XML is put together first, then
 * quoted as one value beside the identifiers taken from TaskRunner.
 */
#pragma once

#include "base/platform/engine/core/TaskRunner.h"

#include <cstdint>
#include <string>

namespace kez::test {

// The RQL that writes the server's shutdown task, once at `at` (seconds), warning `lead` seconds
// before (0: never).
inline std::string ShutdownTaskStatement(std::int64_t at, unsigned lead)
{
    // The XML quotes its attributes with double quotes only, because it ends up inside a
    // single-quoted RQL literal that an apostrophe would end early.
    const std::string command = "<?xml version=\"1.0\"?><NKEZXML version=\"1\"><KEZApplication main=\"KezDbTerminal\" "
                                "func=\"razStartShutdown\" version=\"2\"><ApplicationData info=\"0\"><Message>"
                                "Scheduled server shutdown in</Message><MessageStart>" +
                                std::to_string(lead) +
                                "</MessageStart><MessageInterval>0</MessageInterval><MessageAtLeast>0</MessageAtLeast>"
                                "</ApplicationData></KEZApplication></NKEZXML>";
    // Values match the columns by position, so change both lists together; `at` fills start, end
    // and creation alike, 1000 giving #1000# three times.
    return "INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,Note,"
           "CreationDate,ModificationDate INTO [sys_Scheduler_Task] VALUES ({" +
           std::string(kez::engine::TaskRunner::kShutdownTaskId) + "},{" +
           kez::engine::TaskRunner::kServerApplicationId + "},'localhost','Shutdown task (Once)','" + command + "',#" +
           std::to_string(at) + "#,#" + std::to_string(at) + "#,1,0,1,'',#" + std::to_string(at) + "#,NULL)";
}

} // namespace kez::test
