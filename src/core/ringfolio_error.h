#pragma once

#include <QString>
#include <stdexcept>

// The one error type the system's own code raises. It carries a German message for the user and,
// separately, a detail for the log (SQL text, driver errors, offsets) that never reaches the screen.
class RingfolioError : public std::runtime_error
{
public:
    explicit RingfolioError(const QString &message, const QString &detail = {});

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }

    // What a screen shows: "Exception: " followed by the message.
    virtual QString displayText() const;

private:
    QString m_message;
    QString m_detail;
};

// Malformed outside data (a backup file, a ZIP archive, JSON text); shown as "FormatException: ...".
class FormatError : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
    QString displayText() const override;
};

// Display text of any exception that reached a screen: our own errors with their prefix, others
// with their own description.
QString errorDisplayText(const std::exception &error);
