#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>

class AppProvider;

// What every command of ringfolio-cli gets: its own arguments, the output streams, and the
// application state on the chosen database (created on first use).
class CliContext
{
public:
    CliContext(QString databasePath, QStringList args);
    ~CliContext();

    const QStringList &args() const { return m_args; }
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The application state over the chosen database and the application's own preferences and
    // keyring; loaded (loadData) on first use.
    AppProvider &provider();

private:
    QString m_databasePath;
    QStringList m_args;
    QTextStream m_out;
    QTextStream m_err;
    std::unique_ptr<AppProvider> m_provider;
};
