#pragma once

#include <QString>
#include <QtGlobal>

// Texts kept once for the life of the process, each named by a small number (a handle). A list of
// many results keeps its repeated texts (names, disciplines, classes, target kinds, folders) as
// handles, and a text given back shares the pool's characters: no allocation and no reference
// count, whichever thread reads it. The pool only grows, so it is meant for texts that repeat,
// never for a text of its own per result. Thread-safe.
class TextPool
{
public:
    using Handle = quint32;
    // The handle of the null text; an empty text has a handle of its own.
    static constexpr Handle null = 0;

    static Handle intern(const QString &text);
    // The text of a handle that intern gave; it stays valid for the life of the process.
    static QString text(Handle handle);
};
