#pragma once

class CliContext;

// Each command returns the process exit code: 0 on success, 1 on failure (message on stderr).
int runInfoCommand(CliContext &context);
int runListCommand(CliContext &context);
int runServerCommand(CliContext &context);
int runParseCommand(CliContext &context);
int runImportCommand(CliContext &context);
