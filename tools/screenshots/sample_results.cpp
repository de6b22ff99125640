/*
 * Builds randomised sample shooting results and stores them through the provider. makeResult draws
 * four series of ten shots from a normal scatter around the centre, and from those shots derives
 * ring values, series and total sums, inner tens and the best distance. writeSheet and writePhoto
 * paint a result's shots into a PDF or PNG attachment. store walks back through the evenings,
 * attaches files to the newest results and records the ids the screenshots need. Because the seed
 * is fixed, every run produces the same shots.
 */
#include "sample_results.h"

#include "providers/app_provider.h"
#include "sync_wait.h"
#include "target_painter.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <cmath>

namespace {

// ringWidth and spread use the same unit as the shot positions, so spread / ringWidth is the
// group's scatter measured in rings.
struct Kind
{
    QString discipline;
    QString targetType;
    QString scoringFormat;
    double ringWidth; // hundredths of a millimetre per ring
    double spread;    // standard deviation of the shot group
    // When this is false, posX/posY and bestTeiler stay unset, and the stored result has no
    // positions.
    bool positions;
};

const Kind rifle{QStringLiteral("LG"), QStringLiteral("lg"), QStringLiteral("zehntel"), 250, 260, true};
const Kind pistol{QStringLiteral("LP"), QStringLiteral("lp"), QStringLiteral("ring"), 800, 1500, true};
const Kind rested{QStringLiteral("LG Auflage"), QStringLiteral("lg"), QStringLiteral("ring"), 250, 150, false};

ResultRecord makeResult(const Kind &kind, const QString &shooter, const QDateTime &when, qint64 id,
                  QRandomGenerator &random)
{
    ResultRecord r;
    double total = 0, total01 = 0;
    qint64 inner = 0;
    double bestTeiler = 1e9;
    for (int s = 0; s < 4; ++s) {
        Serie serie;
        serie.serieNumber = s + 1;
        QList<Treffer> shots;
        for (int k = 0; k < 10; ++k) {
            // Box-Muller: a round group about the centre.
            const double u1 = std::max(1e-9, random.generateDouble());
            const double u2 = random.generateDouble();
            const double radius = kind.spread * std::sqrt(-2 * std::log(u1));
            const double x = radius * std::cos(2 * M_PI * u2);
            const double y = radius * std::sin(2 * M_PI * u2);
            const double distance = std::hypot(x, y);
            Treffer t;
            t.shotNumber = k + 1;
            // The centre scores 10.9, and each ringWidth of distance costs one ring; the value is
            // cut down to tenths and never goes below zero. For example, a rifle shot at distance
            // 300 gives 10.9 - 1.2 = 9.7, so ring01 is 9.7 and ring is 9.
            t.ring01 = std::max(0.0, std::floor((10.9 - distance / kind.ringWidth) * 10) / 10);
            t.ring = std::floor(t.ring01);
            if (kind.positions) {
                t.posX = std::round(x);
                t.posY = std::round(y);
            }
            serie.totalRing += t.ring;
            serie.totalRing01 += t.ring01;
            // A shot counts as an inner ten when it lands closer than half a ring width to the
            // centre.
            inner += distance < kind.ringWidth / 2 ? 1 : 0;
            bestTeiler = std::min(bestTeiler, distance);
            shots << t;
        }
        // The sum of ten tenths is rounded to one decimal so that floating-point residue does not
        // reach the stored sums.
        serie.totalRing01 = std::round(serie.totalRing01 * 10) / 10;
        total += serie.totalRing;
        total01 += serie.totalRing01;
        r.serien << serie;
        r.treffer << shots;
    }
    Scheibe &sc = r.scheibe;
    sc.scheibenId = id;
    sc.shooterName = shooter;
    sc.discipline = kind.discipline;
    // Shooters whose name starts with "Muster" get one class; everyone else gets the other.
    sc.shooterClass = shooter.startsWith(QLatin1String("Muster")) ? QStringLiteral("Herren I")
                                                                  : QStringLiteral("Damen II");
    sc.date = DateTimeValue::fromQDateTime(when);
    sc.totalRing = total;
    sc.totalRing01 = std::round(total01 * 10) / 10;
    sc.innerZehner = inner;
    if (kind.positions)
        sc.bestTeiler = std::round(bestTeiler) / 10.0;
    sc.seriesCount = 4;
    sc.targetType = kind.targetType;
    sc.scoringFormat = kind.scoringFormat;
    return r;
}

void drawTarget(QPainter &painter, const ResultRecord &r, const QSizeF &size)
{
    TargetPainter::Inputs inputs;
    // The ring table follows the result's target type, so rifle and pistol shots are drawn on
    // their own rings.
    inputs.table = &TargetGeometry::ringTableFor(r.scheibe.targetType);
    // The shots of all four series are painted together on one target.
    for (const auto &shots : r.treffer)
        inputs.shots += shots;
    inputs.targetFill = QColor(0xFF00A078);
    inputs.shotColors = {QColor(0xFFFF0000), QColor(0xFFF3FB06), QColor(0xFF0008F9)};
    TargetPainter(inputs).paint(painter, size);
}

// A one-page result sheet: header lines and the target with the shots.
QString writeSheet(const ResultRecord &r, const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("ergebnis_%1.pdf").arg(r.scheibe.scheibenId));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one painter unit is one point, so the A4 page is about 595 units wide, and the
    // 400-unit target placed at x 97 sits centred.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QPointF(40, 60), QStringLiteral("Ergebnisliste – %1").arg(r.scheibe.discipline));
    font.setBold(false);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(QPointF(40, 84), r.scheibe.shooterName + QStringLiteral(", ") + r.scheibe.shooterClass);
    painter.drawText(QPointF(40, 102), r.scheibe.date.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    painter.drawText(QPointF(40, 120), QStringLiteral("Ergebnis: %1").arg(r.scheibe.totalRing01, 0, 'f', 1));
    painter.translate(97, 160);
    drawTarget(painter, r, QSizeF(400, 400));
    return path;
}

// A photo of the target card.
QString writePhoto(const ResultRecord &r, const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("scheibe_%1.png").arg(r.scheibe.scheibenId));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xFFE8E0D0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(150, 30, 340, 420), QColor(0xFFF7F3EA));
    // The card spans x 150 to 490 and the target x 170 to 470, so both are centred on the
    // 640-pixel width.
    painter.translate(170, 70);
    drawTarget(painter, r, QSizeF(300, 300));
    painter.end();
    image.save(path);
    return path;
}

qint64 add(AppProvider &provider, const ResultRecord &r)
{
    // Blocks until the provider's add completes and returns the id it yields; store keeps that id.
    return SyncWait::run(provider.addScheibe(r));
}

} // namespace

namespace SampleResults {

Stored store(AppProvider &provider, const QString &attachmentDir)
{
    // With a fixed seed every run stores the same shots, so repeated screenshots match.
    QRandomGenerator random(20240315);
    QDir().mkpath(attachmentDir);
    Stored stored;
    const QStringList shooters{QStringLiteral("Muster, Max"), QStringLiteral("Beispiel, Erika")};
    const QDateTime newest(QDate(2024, 4, 12), QTime(19, 30));
    // Each result takes the next id by pre-increment, so the first stored id is one above this
    // start.
    qint64 id = 0x5A3C0100;
    // Three training evenings a month, going back from the newest, each with a rifle result and
    // every other one with a pistol result too.
    for (int evening = 0; evening < 18; ++evening) {
        // Each evening is ten days and seven minutes before the previous one; for example, evening
        // 3 falls 30 days and 21 minutes before the newest.
        const QDateTime when = newest.addDays(-10 * evening).addSecs(-60 * 7 * evening);
        const QString shooter = shooters[evening % 2];
        // Evenings 5, 11 and 17 store a rested result without positions in place of the rifle
        // kind.
        ResultRecord lg = makeResult(evening % 6 == 5 ? rested : rifle, shooter, when, ++id, random);
        if (evening == 0)
            lg.scheibe.pdfPath = writeSheet(lg, attachmentDir);
        if (evening == 1) { // printed a ring too high in its third series, and in its total
            // Only the stored sums are raised while the shots stay as drawn, so the shot values no
            // longer add up to the printed sums.
            lg.serien[2].totalRing01 += 1.0;
            lg.scheibe.totalRing01 += 1.0;
        }
        const qint64 lgId = add(provider, lg);
        if (evening == 0)
            stored.withPdf = lgId;
        // Evening 5 is the first rested evening, so this id points at a result without positions.
        if (evening == 5)
            stored.withoutPositions = lgId;
        if (evening == 1)
            stored.withSumWarning = lgId;
        ++stored.count;
        // Pistol results come only on even evenings, nine in all, each an hour before that
        // evening's rifle result. Their shooter alternates every second evening, so both shooters
        // get pistol results, although the rifle shooter on even evenings is always the first one.
        if (evening % 2 == 0) {
            ResultRecord lp = makeResult(pistol, shooters[(evening / 2) % 2], when.addSecs(-3600), ++id, random);
            if (evening == 0)
                lp.scheibe.pdfPath = writePhoto(lp, attachmentDir);
            const qint64 lpId = add(provider, lp);
            if (evening == 0)
                stored.withImage = lpId;
            ++stored.count;
        }
    }
    return stored;
}

} // namespace SampleResults
