#pragma once

#include <QByteArray>
#include <QList>
#include <QTextStream>

// Prints the parse result of one result sheet as JSON; throws on a sheet that cannot be read. The
// arguments are the bytes the system passed, so a file name need not be UTF-8.
int runParseCommand(const QList<QByteArray> &args, QTextStream &out, QTextStream &err);
