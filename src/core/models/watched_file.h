#pragma once

#include <QString>
#include <optional>

// What the watched folder remembers of a file it took: where it was, its size and the SHA-256 of
// its content (hex), and why it failed (none when it was imported or was known already).
struct WatchedFile
{
    QString path;
    qint64 size = 0;
    QString sha256; // empty when the file could not be read
    std::optional<QString> error;

    friend bool operator==(const WatchedFile &, const WatchedFile &) = default;
};

// What is known of a file the watched folder is about to take: what is remembered under its path,
// and whether a file with its content was imported under any path.
struct WatchedFileStatus
{
    std::optional<WatchedFile> atPath;
    bool contentImported = false;
};
