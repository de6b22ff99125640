#pragma once

#include "models/result_record.h"
#include "meyton_api_scheibe_item.h"
#include "models/record_map.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// Client of the scoring server's HTTP interface ("Meyton API"): token login, result lists, single
// results and user administration. It keeps only the base address and the token: no retries, no
// time-outs of its own, no cache, no cookies, nothing written to the database.
//
// Failures: MeytonApiError for a refused login or an unexpected status, RecordFormatError for an
// answer of the wrong shape, FormatError for one that is no JSON, NetworkError for the transport.
// Neither the password nor the token ever appears in an error text.
class MeytonApiService
{
public:
    // Bounds on one answer: no byte for this long ends the transfer (a slow answer that keeps
    // moving still completes); a body above this size is refused (result lists stay far below
    // it); an error body is cut to this many characters in the message.
    static constexpr std::chrono::milliseconds defaultTransferTimeout{60000};
    static constexpr qint64 maxAnswerSize = 32 * 1024 * 1024;
    static constexpr qsizetype maxErrorBodyLength = 300;

    // baseUrl is used exactly as given: each request goes to baseUrl followed by its path.
    explicit MeytonApiService(QString baseUrl);
    ~MeytonApiService();
    MeytonApiService(const MeytonApiService &) = delete;
    MeytonApiService &operator=(const MeytonApiService &) = delete;

    const QString &baseUrl() const { return m_baseUrl; }
    bool isLoggedIn() const { return m_token.has_value(); }

    QCoro::Task<void> login(QString userName, QString password);
    QCoro::Task<QList<MeytonApiScheibeItem>> getScheibenToday();
    QCoro::Task<QList<MeytonApiScheibeItem>> getScheibenByName(QString nachname, QString vorname);
    QCoro::Task<QList<MeytonApiScheibeItem>> getScheibenBySportpass(qint64 sportpassId);
    QCoro::Task<ResultRecord> fetchImportData(qint64 scheibenId);

    // Each user is the server's object unchanged ("Login" and "Role" among its keys).
    QCoro::Task<QList<RecordMap>> listUsers();
    QCoro::Task<void> addUser(QString login, QString password, QString role);
    QCoro::Task<void> deleteUser(QString login);
    QCoro::Task<void> changeRole(QString login, QString role);
    QCoro::Task<void> changePassword(QString login, QString newPassword);

    // For tests: a shorter time without data before a transfer ends.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

private:
    std::chrono::milliseconds m_transferTimeout = defaultTransferTimeout;
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };

    QNetworkRequest request(const QString &path, const std::optional<QByteArray> &query = {}) const;
    QNetworkRequest authorizedRequest(const QString &path, const std::optional<QByteArray> &query = {}) const;
    // Any status but the expected one fails with "API-Fehler <status>: <body text>".
    static void check(const Answer &answer, int expectedStatus = 200);
    QCoro::Task<Answer> send(QByteArray method, QNetworkRequest request, QByteArray body = {});
    QCoro::Task<QList<MeytonApiScheibeItem>> getScheibenList(QString path, std::optional<QByteArray> query);
    // PUT /api/users/<login>/<field> with the JSON body {"<field>": value}.
    QCoro::Task<void> putUserField(QString login, const char *field, QString value);

    QString m_baseUrl;
    std::optional<QString> m_token;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
