#pragma once

#include <QString>

namespace pelio::server {

// The operator's two steps for a database that the server refuses to start on. The first writes a salvaged copy
// beside it, with a report of what the copy lacks; the database and its log are only read. The second, once the
// operator has read the report, sets the database aside and puts the copy in its place. Neither serves, and a start
// never takes up a copy by itself. Both expect the data directory to be locked against a running server.
struct OperatorStep {
    bool isDone = false;
    // For the operator: what was done and what comes next, or why nothing was done.
    QString message;
};

// The copy, and the collection in it that records each salvage under its time ("yyyyMMddTHHmmsszzz", UTC):
// {"time": milliseconds since the epoch, "report": the report's file name, "highestId": the highest reader id that
// the copy names}. Receipts and orders dated before it, that nothing in the copy names, were perhaps credited in
// what it lost.
inline constexpr const char* kSalvagedCopyName = "server.salvaged.db";
inline constexpr const char* kSalvages = "salvages";

OperatorStep salvageDatabaseOf(const QString& directory);
OperatorStep useSalvagedCopyOf(const QString& directory);

} // namespace pelio::server
