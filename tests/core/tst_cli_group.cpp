// ringfolio-cli group as a child process over a database filled in code (groups whose figures are
// worked out by hand) and over a sample sheet imported by the command line itself.

#include "database/database_helper.h"
#include "record_builders.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The figures as the command prints them, in its key order.
using Figures = QList<qint64>; // mpiX, mpiY, extremeSpread, meanRadius, coveringRadius, cep50, shots

const QStringList keyOrder{"mpiX", "mpiY", "extremeSpread", "meanRadius", "coveringRadius", "cep50", "shots"};

Figures figuresOf(const QJsonObject &object)
{
    Figures figures;
    for (const QString &key : keyOrder)
        figures << object.value(key).toInteger(-1);
    return figures;
}

} // namespace

class TestCliGroup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    qint64 m_square = 0;  // four shots on a 2 mm square around (3 mm, 2 mm)
    qint64 m_pair = 0;    // two shots 6 mm apart on the horizontal axis
    qint64 m_noPositions = 0;

    QString dbPath() const { return m_home.filePath(QStringLiteral("ringfolio.db")); }

    Run cli(const QStringList &args)
    {
        QProcess process;
        process.setProcessEnvironment(isolatedEnvironment(m_home.path()));
        process.start(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), dbPath()} + args);
        if (!process.waitForFinished(60'000))
            qFatal("ringfolio-cli did not finish");
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static qint64 store(DatabaseHelper &db, qint64 scheibenId, const QList<Treffer> &shots)
    {
        return db.insertResult(ResultRecord{makeScheibe(scheibenId), makeSerien(1), {shots}}, true).id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        DatabaseHelper db(dbPath());
        m_square = store(db, 1, {shot(400, 300), shot(200, 300), shot(200, 100), shot(400, 100)});
        m_pair = store(db, 2, {shot(0, 0), shot(600, 0)});
        m_noPositions = store(db, 3, {shot(std::nullopt, std::nullopt), shot(std::nullopt, std::nullopt)});
    }

    // One object per given id in the given order, then the combined one; the figures worked out by
    // hand (CEP = sqrt(sum r^2 / (2 (n - 1))) * sqrt(2 ln 2)), rounded to whole 1/100 mm.
    void figuresPerResultThenCombined()
    {
        const Run run = cli({"group", QString::number(m_square), QString::number(m_pair), QString::number(m_noPositions)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8());
        QVERIFY(json.isArray());
        const QJsonArray list = json.array();
        QCOMPARE(list.size(), 4);
        for (const QJsonValue &entry : list)
            QCOMPARE(entry.toObject().keys().size(), keyOrder.size());
        // The keys in the documented order.
        static const QRegularExpression key(QStringLiteral(R"re(^    "(\w+)":)re"), QRegularExpression::MultilineOption);
        QStringList first;
        for (auto it = key.globalMatch(run.out); it.hasNext() && first.size() < keyOrder.size();)
            first << it.next().captured(1);
        QCOMPARE(first, keyOrder);

        // Square of side 200: diagonal 282.8, radii 141.4, sigma^2 = 4 * 20000 / 6.
        QCOMPARE(figuresOf(list[0].toObject()), Figures({300, 200, 283, 141, 141, 136, 4}));
        // Two shots 600 apart: sigma^2 = 2 * 90000 / 2, CEP 353.2.
        QCOMPARE(figuresOf(list[1].toObject()), Figures({300, 0, 600, 300, 300, 353, 2}));
        // No positions: no group.
        QCOMPARE(figuresOf(list[2].toObject()), Figures({0, 0, 0, 0, 0, 0, 0}));
        // All six shots: MPI (300, 133.3); the covering circle runs through (0, 0), (600, 0) and
        // the upper corners, centre (300, 16.7), radius 300.5; radii 194.4, 105.4, 328.3 twice each.
        QCOMPARE(figuresOf(list[3].toObject()), Figures({300, 133, 600, 209, 300, 208, 6}));
    }

    // A result named twice is listed twice but counted once in the combined figures.
    void repeatedIdCountsOnceCombined()
    {
        const Run run = cli({"group", QString::number(m_pair), QString::number(m_pair)});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(list.size(), 3);
        QCOMPARE(figuresOf(list[2].toObject()), figuresOf(list[0].toObject()));
    }

    // A sample sheet imported by the command line: every shot has its position, and the MPI is the
    // mean of the positions the sheet's expected parse lists.
    void importedSampleSheet()
    {
        const QString sheet = QDir(samplesDir()).filePath(QStringLiteral("lg_bezier_zehntel.pdf"));
        const Run imported = cli({"import", sheet});
        QCOMPARE(imported.exitCode, 0);
        const QRegularExpression stored(QStringLiteral("gespeichert als Eintrag (\\d+)"));
        const QString id = stored.match(imported.out).captured(1);
        QVERIFY2(!id.isEmpty(), qPrintable(imported.out));

        QFile expectedFile(QDir(samplesDir()).filePath(QStringLiteral("lg_bezier_zehntel.expected.json")));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        double sumX = 0;
        double sumY = 0;
        int n = 0;
        for (const QJsonValue &serie : QJsonDocument::fromJson(expectedFile.readAll()).object().value("serien").toArray()) {
            for (const QJsonValue &s : serie.toObject().value("shots").toArray()) {
                sumX += s.toObject().value("x").toDouble();
                sumY += s.toObject().value("y").toDouble();
                ++n;
            }
        }
        QVERIFY(n > 0);

        const Run run = cli({"group", id});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(list.size(), 2);
        const Figures figures = figuresOf(list[0].toObject());
        QCOMPARE(figures[6], n);
        QCOMPARE(figures[0], qRound64(sumX / n));
        QCOMPARE(figures[1], qRound64(sumY / n));
        QVERIFY(figures[2] > 0 && figures[3] > 0 && figures[5] > 0);
        QVERIFY(figures[4] * 2 >= figures[2]); // the covering circle holds the widest pair
        QCOMPARE(figuresOf(list[1].toObject()), figures);
    }

    // Errors print the German sentence alone, nothing on standard output.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown id") << QStringList{"group", "1", "99999"} << 1
                                    << "Fehler: Kein Ergebnis mit der ID 99999 gespeichert\n";
        QTest::newRow("not a number") << QStringList{"group", "abc"} << 1
                                      << "Fehler: Ungültige Ergebnis-ID: „abc“\n";
        QTest::newRow("no id") << QStringList{"group"} << 2 << "Aufruf: ringfolio-cli [--db PFAD] group ID...\n";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const Run run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCliGroup)
#include "tst_cli_group.moc"
