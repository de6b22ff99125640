#include "meyton_api_service.h"

#include "meyton_api_document.h"
#include "meyton_api_error.h"
#include "platform/network_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A form field or query value as a URI query component in UTF-8: unreserved characters stay,
// a blank becomes "+", everything else %XX.
QByteArray queryComponent(const QString &value)
{
    return QUrl::toPercentEncoding(value).replace("%20", "+");
}

QByteArray formEncode(std::initializer_list<std::pair<const char *, QString>> fields)
{
    QByteArray encoded;
    for (const auto &[name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += queryComponent(QString::fromLatin1(name)) + '=' + queryComponent(value);
    }
    return encoded;
}

// The login as exactly one percent-encoded path segment. An empty login and the dot segments
// would address another resource ("/api/users/" itself or its parent), so they are refused.
QString userPath(const QString &login)
{
    if (login.isEmpty() || login == QLatin1String(".") || login == QLatin1String(".."))
        throw RingfolioError(QStringLiteral("Ungültiger Login: „%1“").arg(login));
    return QStringLiteral("/api/users/") + QString::fromLatin1(QUrl::toPercentEncoding(login));
}

QByteArray jsonBody(std::initializer_list<std::pair<const char *, QString>> fields)
{
    RecordMap object = RecordMap::object();
    for (const auto &[name, value] : fields)
        object[name] = RecordFields::text(value);
    return QByteArray::fromStdString(object.dump());
}


// Transport failures that leave no usable HTTP answer, whatever status may have arrived.
bool isTransportError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    return error < QNetworkReply::ContentAccessDenied || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ProtocolFailure;
}

} // namespace

MeytonApiService::MeytonApiService(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // A redirect to another host must not carry the bearer token along.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Deleting the access manager deletes running replies without a finished signal, so a caller
// still waiting is dropped, never resumed on a dead client.
MeytonApiService::~MeytonApiService() = default;

QNetworkRequest MeytonApiService::request(const QString &path, const std::optional<QByteArray> &query) const
{
    QUrl url(m_baseUrl + path);
    if (query)
        url.setQuery(QString::fromLatin1(*query), QUrl::StrictMode);
    QNetworkRequest request(url);
    // A server that stops sending must not hold the screen for ever: the transfer ends after
    // the transfer time-out without any byte, while a slow but moving answer still completes.
    request.setTransferTimeout(int(m_transferTimeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QNetworkRequest MeytonApiService::authorizedRequest(const QString &path, const std::optional<QByteArray> &query) const
{
    if (!m_token)
        throw RingfolioError(QStringLiteral("Nicht angemeldet"));
    QNetworkRequest request = this->request(path, query);
    request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    return request;
}

QCoro::Task<MeytonApiService::Answer> MeytonApiService::send(QByteArray method, QNetworkRequest request,
                                                             QByteArray body)
{
    QNetworkReply *started = nullptr;
    if (method == "GET")
        started = m_network->get(request);
    else if (method == "POST")
        started = m_network->post(request, body);
    else if (method == "PUT")
        started = m_network->put(request, body);
    else
        started = m_network->sendCustomRequest(request, method, body);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(started);
    // An answer larger than any the client reads is cut off instead of being held in memory.
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [raw = reply.get(), &tooLarge](qint64 received, qint64 total) {
                         if (!tooLarge && (received > maxAnswerSize || total > maxAnswerSize)) {
                             tooLarge = true;
                             raw->abort();
                         }
                     });

    co_await reply.get();

    if (tooLarge)
        throw NetworkError(QStringLiteral("Die Antwort des Servers ist zu groß (mehr als %1 MB).")
                               .arg(maxAnswerSize / (1024 * 1024)));
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("Der Server antwortet nicht (%1 Sekunden ohne Daten).")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(m_transferTimeout).count()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw NetworkError(reply->errorString());
    co_return Answer{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

void MeytonApiService::check(const Answer &answer, int expectedStatus)
{
    if (answer.status == expectedStatus)
        return;
    // The body of an error answer goes into a message shown on screen and terminal: cut short,
    // without control characters.
    const QString body = MeytonApiDocument::visibleText(MeytonApiDocument::bodyText(answer.body, answer.contentType),
                                                        maxErrorBodyLength);
    throw MeytonApiError(QStringLiteral("API-Fehler %1: %2").arg(answer.status).arg(body), answer.status);
}

QCoro::Task<void> MeytonApiService::login(QString userName, QString password)
{
    QNetworkRequest request = this->request(QStringLiteral("/api/token"));
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const QByteArray body = formEncode({{"grant_type", QStringLiteral("password")},
                                        {"username", userName},
                                        {"password", password}});
    const Answer answer = co_await send("POST", request, body);
    if (answer.status != 200)
        throw MeytonApiError(QStringLiteral("Login fehlgeschlagen (%1)").arg(answer.status), answer.status);
    m_token = MeytonApiDocument::accessToken(MeytonApiDocument::parse(answer.body, answer.contentType));
}

QCoro::Task<QList<MeytonApiScheibeItem>> MeytonApiService::getScheibenList(QString path,
                                                                          std::optional<QByteArray> query)
{
    const Answer answer = co_await send("GET", authorizedRequest(path, query));
    check(answer);
    co_return MeytonApiDocument::scheibenList(MeytonApiDocument::parse(answer.body, answer.contentType));
}

QCoro::Task<QList<MeytonApiScheibeItem>> MeytonApiService::getScheibenToday()
{
    return getScheibenList(QStringLiteral("/api/scheiben/today"), std::nullopt);
}

QCoro::Task<QList<MeytonApiScheibeItem>> MeytonApiService::getScheibenByName(QString nachname, QString vorname)
{
    return getScheibenList(QStringLiteral("/api/scheiben/shooter"),
                           formEncode({{"nachname", nachname}, {"vorname", vorname}, {"limit", QStringLiteral("100")}}));
}

QCoro::Task<QList<MeytonApiScheibeItem>> MeytonApiService::getScheibenBySportpass(qint64 sportpassId)
{
    return getScheibenList(QStringLiteral("/api/scheiben/sportpass/") + QString::number(sportpassId),
                           formEncode({{"limit", QStringLiteral("100")}}));
}

QCoro::Task<ResultRecord> MeytonApiService::fetchImportData(qint64 scheibenId)
{
    const Answer answer =
        co_await send("GET", authorizedRequest(QStringLiteral("/api/scheibe/") + QString::number(scheibenId)));
    check(answer);
    co_return MeytonApiDocument::buildImportResult(MeytonApiDocument::parse(answer.body, answer.contentType));
}

QCoro::Task<QList<RecordMap>> MeytonApiService::listUsers()
{
    const Answer answer = co_await send("GET", authorizedRequest(QStringLiteral("/api/users")));
    check(answer);
    co_return MeytonApiDocument::userList(MeytonApiDocument::parse(answer.body, answer.contentType));
}

QCoro::Task<void> MeytonApiService::addUser(QString login, QString password, QString role)
{
    userPath(login); // the same logins are refused as by the other user requests
    QNetworkRequest request = authorizedRequest(QStringLiteral("/api/users"));
    request.setRawHeader("Content-Type", "application/json");
    // Built outside the co_await: g++ 12 rejects braced lists inside a co_await expression.
    const QByteArray body = jsonBody({{"login", login}, {"password", password}, {"role", role}});
    const Answer answer = co_await send("POST", request, body);
    check(answer, 201);
}

QCoro::Task<void> MeytonApiService::deleteUser(QString login)
{
    const Answer answer = co_await send("DELETE", authorizedRequest(userPath(login)));
    check(answer);
}

QCoro::Task<void> MeytonApiService::putUserField(QString login, const char *field, QString value)
{
    QNetworkRequest request = authorizedRequest(userPath(login) + QLatin1Char('/') + QLatin1String(field));
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray body = jsonBody({{field, value}});
    const Answer answer = co_await send("PUT", request, body);
    check(answer);
}

QCoro::Task<void> MeytonApiService::changeRole(QString login, QString role)
{
    co_await putUserField(std::move(login), "role", std::move(role));
}

QCoro::Task<void> MeytonApiService::changePassword(QString login, QString newPassword)
{
    co_await putUserField(std::move(login), "password", std::move(newPassword));
}
