#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <memory>

class AppProvider;
class DatabaseHelper;

// What every command of ringfolio-cli gets: its own arguments, the output streams, and the
// application state on the chosen database (created on first use).
class CliContext
{
public:
    CliContext(QString databasePath, QStringList args, QList<QByteArray> nativeArgs);
    ~CliContext();

    const QStringList &args() const { return m_args; }
    // The same arguments as the bytes the system passed: a file name that is not UTF-8 is
    // reachable only through these (see NativePath).
    const QList<QByteArray> &nativeArgs() const { return m_nativeArgs; }
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The database file chosen with --db, or the application's own.
    QString databasePath();

    // What a command needs of the application state: all of it, or only the developer switches
    // (commands that store results without reading the list).
    enum class Load { Everything, SwitchesOnly };
    // The application state over the chosen database and the application's own preferences and
    // keyring, loaded as far as asked on first use.
    AppProvider &provider(Load load = Load::Everything);

private:
    QString m_databasePath;
    QStringList m_args;
    QList<QByteArray> m_nativeArgs;
    QTextStream m_out;
    QTextStream m_err;
    std::unique_ptr<AppProvider> m_provider;
    bool m_loaded = false;
};
