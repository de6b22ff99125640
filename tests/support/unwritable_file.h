#pragma once

#include <QString>

// A database file that the program cannot write now, as a test of that case needs it: "read-only"
// takes the write permission away, "busy" holds a write transaction on a connection of its own
// (another program writing) until release() or the end of the object; any other kind leaves the
// file as it is.
class UnwritableFile
{
public:
    enum class State { Ready, PermissionsIgnored, Failed };

    UnwritableFile(const QString &path, const QString &kind);
    // The test data column "kind" with a row for each: "writable", "read-only", "busy".
    static void addKindRows();
    ~UnwritableFile();
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    // PermissionsIgnored: the user's rights ignore file permissions (the test cannot run);
    // Failed: the other program's transaction could not be begun.
    State state() const { return m_state; }
    // Ends the other program's transaction and closes its connection.
    void release();

private:
    QString m_connection;
    State m_state = State::Ready;
};
