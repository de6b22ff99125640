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
// The watched folder without the window, until SIGINT or SIGTERM (watch_command.cpp)
int runWatchCommand(CliContext &context);
// Backup and spreadsheet export (backup_commands.cpp)
int runExportCommand(CliContext &context);
int runRestoreCommand(CliContext &context);
int runCsvCommand(CliContext &context);
// Group figures of stored results as JSON (group_command.cpp)
int runGroupCommand(CliContext &context);
// The printed result sheet as PDF (print_commands.cpp)
int runPrintCommand(CliContext &context);
