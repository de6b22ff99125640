#pragma once

#include "database/database_helper.h"
#include "models/record_map.h"
#include "models/result_record.h"

#include <QList>

// The nested row format of a backup: one object per result with every column of its row and
// "serien", each series with every column and "treffer", each shot with every column; results
// oldest first, series and shots by number. The backup files (JSON, ZIP) wrap this list.
namespace BackupRows {

// The stored rows nested into that list; values exactly as SQLite returned them ("id" included).
RecordMap exportRows(DatabaseHelper::TableRows tables);

// Reads such a list into results for DatabaseHelper::importAll. Every key must be a column of its
// table (or the nested list); "id" and the parent ids are dropped, since the references are
// rebuilt from the nesting. A column left out that has a table default takes that default. Throws
// a FormatError naming the place of the first fault ("Ergebnis 2, Serie 1, Treffer 3: ...").
QList<ResultRecord> readRows(const RecordMap &rows);

} // namespace BackupRows
