#pragma once

class CliContext;

// The commands over the application state (they open the database, the preferences or the
// network). Each returns the process exit code: 0 on success, 1 on failure (message on stderr).
int runInfoCommand(CliContext &context);
int runListCommand(CliContext &context);
// Lists the stored results whose printed sums disagree (SumCheck), one line each; 1 when any does.
int runCheckCommand(CliContext &context);
int runServerCommand(CliContext &context);
int runImportCommand(CliContext &context);
// Backup and spreadsheet export (backup_commands.cpp)
int runExportCommand(CliContext &context);
int runRestoreCommand(CliContext &context);
int runCsvCommand(CliContext &context);
