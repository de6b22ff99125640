#pragma once

#include <QString>
#include <exception>

// How the command line names a failure: the German message alone, after "Fehler: " or the
// command's own phrase. The screens' "Exception: " form is theirs; a terminal user and a script
// reading stderr get the sentence itself. Details for the log are never printed here.
namespace CliErrorText {

// The message of an error: our own errors' German sentence, others' own description.
QString message(const std::exception &error);
// "Fehler: " and the message.
QString line(const std::exception &error);

} // namespace CliErrorText
