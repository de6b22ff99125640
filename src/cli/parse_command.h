#pragma once

#include <QStringList>
#include <QTextStream>

// Prints the parse result of one result sheet as JSON; throws on a sheet that cannot be read.
int runParseCommand(const QStringList &args, QTextStream &out, QTextStream &err);
