// Hostile and broken server answers from a small server on 127.0.0.1: each ends in a clear German
// error (or completes), within bounds of size and time.

#include "services/meyton_api_service.h"
#include "test_support.h"

#include "sync_wait.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {

// Answers the token request normally and every other request as `mode` says.
class HostileServer : public QObject
{
public:
    // Parented to the test object's stack lifetime: the listening server and every accepted
    // socket's handler live only as long as this object, so each test row gets a fresh port and
    // fresh per-socket buffers.
    explicit HostileServer(QString mode)
        : m_mode(std::move(mode))
    {
        // Port 0 lets the system pick a free loopback port; baseUrl reads it back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection per signal, because several can arrive before the
            // slot runs.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Counts every complete header block received, the token request included;
    // addUserRefusesPathLogins compares it before and after to prove nothing was sent.
    int requests = 0;

private:
    // Collects bytes per socket until the blank line ending the headers; the request body is not
    // read, since only the request line decides the answer.
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // Cleared once a header block is complete, so the next request on the same socket starts
        // from an empty buffer.
        buffer.clear();
        ++requests;
        if (head.startsWith("POST /api/token")) {
            reply(socket, 200, R"({"access_token":"t","token_type":"bearer"})");
            return;
        }
        // 41943040 is 40 × 1024 × 1024; a 1 MiB write every millisecond passes the client's 32 MB
        // limit after about 32 ticks.
        if (m_mode == QLatin1String("huge")) {
            // Announces 40 MiB and sends them in pieces.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 41943040\r\n\r\n[");
            // The timer is a child of the socket, so it stops writing when the client drops the
            // connection and the socket is destroyed.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(1 << 20, ' ')); });
            timer->start(1);
        } else if (m_mode == QLatin1String("huge, no length")) {
            // Without Content-Length and with Connection: close, the body would end only when the
            // connection closes, which this server never does; the client has to stop at the size
            // limit by itself.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(1 << 20, ' ')); });
            timer->start(1);
        } else if (m_mode == QLatin1String("stalls")) {
            // Promises 10 body bytes and sends 1, then goes silent, so only the idle transfer
            // time-out can end the request.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n[");
        } else if (m_mode == QLatin1String("slow but moving")) {
            // 2 s in all, a byte every 200 ms: longer than the transfer time-out, yet never idle that long.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n[");
            // Body of 11 bytes: "[" now, then ticks 1 to 9 each send a space and tick 10 sends
            // "]", giving "[         ]", an empty JSON list.
            auto *timer = new QTimer(socket);
            // Shared so the count survives the lambda being copied into the connection.
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
                socket->write(++*sent < 10 ? " " : "]");
                if (*sent == 10)
                    timer->stop();
            });
            timer->start(200);
        } else if (m_mode == QLatin1String("control characters")) {
            // The expected text in hostileAnswers_data is 41 characters of readable prefix with
            // each control byte, CR, LF and the two-byte character each becoming one U+FFFD, then
            // 259 of the 1000 'x' to reach 300 characters, then "…".
            reply(socket, 500, "Fehler\x1b]0;gekapert\x07\x1b[2J\r\nzweite Zeile\xc2\x9b" "31m" + QByteArray(1000, 'x'),
                  "text/plain; charset=utf-8");
        }
    }

    // Writes a complete response whose Content-Length matches the body exactly, so the client
    // reads the whole body and its status decides the outcome.
    static void reply(QTcpSocket *socket, int status, const QByteArray &body,
                      const QByteArray &type = "application/json")
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QString m_mode;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

class TestMeytonApiHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("outcome"); // the error, or "" for a completed request
        const QString tooLarge = QStringLiteral("Die Antwort des Servers ist zu groß (mehr als 32 MB).");
        QTest::newRow("40 MiB announced") << "huge" << tooLarge;
        QTest::newRow("endless body without length") << "huge, no length" << tooLarge;
        QTest::newRow("stalls after the headers") << "stalls" << "Der Server antwortet nicht (1 Sekunden ohne Daten).";
        QTest::newRow("slow but moving") << "slow but moving" << "";
        // The error body: control characters replaced, cut to 300 characters.
        QTest::newRow("control characters in an error body")
            << "control characters"
            << QStringLiteral("Exception: API-Fehler 500: Fehler\uFFFD]0;gekapert\uFFFD\uFFFD[2J\uFFFD\uFFFDzweite Zeile\uFFFD31m")
                   + QString(300 - 41, QLatin1Char('x')) + QChar(0x2026);
    }

    void hostileAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, outcome);
        HostileServer server(mode);
        MeytonApiService api(server.baseUrl());
        // One second of silence is the limit: "stalls" goes past it, "slow but moving" never waits
        // longer than 200 ms between bytes.
        api.setTransferTimeout(std::chrono::seconds(1));
        SyncWait::run(api.login(QStringLiteral("admin"), QStringLiteral("pw")));
        // failureOf yields the failure text, or "(no failure)" when the call completes.
        const QString failure = failureOf([&] { SyncWait::run(api.getScheibenToday()); });
        // Rows starting with "Exception:" must match exactly; the size and time-out rows only fix
        // the end of the message.
        if (outcome.isEmpty())
            QCOMPARE(failure, QStringLiteral("(no failure)"));
        else if (outcome.startsWith(QLatin1String("Exception:")))
            QCOMPARE(failure, outcome);
        else
            QVERIFY2(failure.endsWith(outcome), qPrintable(failure));
    }

    // add-user refuses the logins the other user requests refuse, before anything is sent.
    void addUserRefusesPathLogins()
    {
        // Any user request in this mode would get a 500, so a request that slipped through would
        // show up as a different error and as a higher count.
        HostileServer server(QStringLiteral("control characters"));
        MeytonApiService api(server.baseUrl());
        SyncWait::run(api.login(QStringLiteral("admin"), QStringLiteral("pw")));
        // Taken after login, so the token request is not part of the comparison.
        const int before = server.requests;
        for (const QString &login : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            QCOMPARE(failureOf([&] { SyncWait::run(api.addUser(login, QStringLiteral("pw"), QStringLiteral("user"))); }),
                     QStringLiteral("Exception: Ungültiger Login: „%1“").arg(login));
        }
        QCOMPARE(server.requests, before);
    }
};

QTEST_GUILESS_MAIN(TestMeytonApiHostile)
#include "tst_meyton_api_hostile.moc"
