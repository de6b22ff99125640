/*
 * Puts a database file into an unwritable state for data-driven tests. The constructor applies the
 * kind and records in state() whether setup worked, and release or the destructor ends the busy
 * kind's transaction.
 */
#include "unwritable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

UnwritableFile::UnwritableFile(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("read-only")) {
        if (!QFile::setPermissions(path, QFile::ReadOwner))
            m_state = State::Failed;
        else if (QFileInfo(path).isWritable())
            m_state = State::PermissionsIgnored;
    } else if (kind == QLatin1String("busy")) {
        // The name is built from the object's address, so instances that exist at the same time
        // get distinct connections.
        m_connection = QStringLiteral("unwritable-%1").arg(quintptr(this), 0, 16);
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        writer.setDatabaseName(path);
        // A timeout of 0 makes a locked file fail at once instead of waiting; BEGIN IMMEDIATE
        // takes SQLite's write lock and keeps it while the transaction stays open.
        writer.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!writer.open() || !QSqlQuery(writer).exec(QStringLiteral("BEGIN IMMEDIATE")))
            m_state = State::Failed;
    }
}

void UnwritableFile::addKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("writable") << QStringLiteral("writable");
    QTest::newRow("read-only file") << QStringLiteral("read-only");
    QTest::newRow("another program writing") << QStringLiteral("busy");
}

UnwritableFile::~UnwritableFile()
{
    release();
}

void UnwritableFile::release()
{
    // Nothing to do for kinds other than busy, or after a first release.
    if (m_connection.isEmpty())
        return;
    {
        // The inner scope ends this handle before removeDatabase, which expects no handle to
        // remain.
        QSqlDatabase writer = QSqlDatabase::database(m_connection, false);
        QSqlQuery(writer).exec(QStringLiteral("ROLLBACK"));
        writer.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}
