#include "shot_picture_controller.h"

#include "app_logging.h"
#include "off_thread.h"
#include "providers/scheiben_list.h"
#include "ringfolio_error.h"
#include "target_geometry.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Raster side in pixels: finer than a view of the whole target on a desktop screen shows it, so
// the picture is only ever scaled down.
constexpr int rasterSide = 512;

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

ShotPictureController::ShotPictureController(QObject *parent)
    : ScreenController(List | Filters | Settings, parent)
{
}

ShotPictureController::~ShotPictureController()
{
    OffThread::release(std::move(m_positions));
}

void ShotPictureController::setLast(int last)
{
    last = std::max(0, last);
    if (last == m_last)
        return;
    m_last = last;
    Q_EMIT lastChanged();
    request();
}

TargetStyle ShotPictureController::targetStyle() const
{
    return TargetStyle::of(provider() ? provider()->settings() : AppSettings());
}

void ShotPictureController::refresh(Inputs changed)
{
    if (changed & List) {
        // A stored result may have gone or come back with other shots.
        OffThread::release(std::exchange(m_positions, {}));
        ++m_listGeneration;
    }
    if (changed & Settings)
        Q_EMIT targetStyleChanged();
    if (changed & (List | Filters))
        request();
}

void ShotPictureController::request()
{
    ++m_requested;
    if (!m_running && provider())
        run();
}

namespace {

// What one turn works on, on the heap and shared by its steps on the other threads.
struct Turn
{
    BlockList<Scheibe> all; // the whole list, shared with the state; filtered on the pool threads
    std::optional<QString> discipline;
    std::optional<QString> name;
    ShotPositions positions;
    int last = 0;
    QList<qint64> missing;
    LocalClock clock; // made on the UI thread
};

} // namespace

QCoro::Task<void> ShotPictureController::run()
{
    QPointer<ShotPictureController> self(this);
    QPointer<AppProvider> state = provider();
    m_running = true;
    Q_EMIT busyChanged();
    const quint64 served = m_requested;
    const quint64 listGeneration = m_listGeneration;
    auto turn = std::make_shared<Turn>();
    turn->all = state->scheiben();
    turn->discipline = state->filterDiscipline();
    turn->name = state->filterName();
    turn->positions = m_positions;
    turn->last = m_last;

    std::shared_ptr<const Shown> shown;
    bool failed = false;
    try {
        // The results whose positions are not known yet. The filtered list stays on the pool
        // threads: freeing 100,000 copies would cost the UI thread a frame.
        // (Each step is made before it is awaited: g++ 12 destroys a temporary of a co_await
        // expression twice, and with it the turn its lambda holds.)
        QFuture<void> scan = QtConcurrent::run(OffThread::pool(), [turn] {
            for (const Scheibe &s : ScheibenList::filtered(turn->all, turn->discipline, turn->name)) {
                if (s.id && !turn->positions.contains(*s.id))
                    turn->missing.append(*s.id);
            }
        });
        co_await scan;
        if (self && state && !turn->missing.isEmpty() && served == m_requested) {
            ++m_positionReads;
            QCoro::Task<QHash<qint64, QList<QPointF>>> reading = state->shotPositions(turn->missing);
            QHash<qint64, QList<QPointF>> found = co_await std::move(reading);
            // Merged (and the read hash freed) on a pool thread: up to 100,000 entries.
            QFuture<void> merging = QtConcurrent::run(OffThread::pool(), [turn, found = std::move(found)] {
                for (const qint64 id : std::as_const(turn->missing))
                    turn->positions.insert(id, found.value(id));
            });
            co_await merging;
            if (self && listGeneration == m_listGeneration)
                m_positions = turn->positions;
        }
        if (self && served == m_requested) {
            QFuture<std::shared_ptr<const Shown>> making = QtConcurrent::run(OffThread::pool(), [turn] {
                const BlockList<Scheibe> results = ScheibenList::filtered(turn->all, turn->discipline, turn->name);
                auto made = std::make_shared<Shown>();
                made->picture = ShotPicture::build(results, turn->positions, turn->last, &ShotPictureController::canvasOf,
                                                   turn->clock);
                made->results = results.size();
                for (const auto &target : made->picture.targets)
                    made->images.append(densityImage(target.density));
                return std::shared_ptr<const Shown>(std::move(made));
            });
            shown = co_await making;
        }
    } catch (const std::exception &error) {
        qCWarning(lcMainScreen).noquote() << "making the shot picture failed:" << errorDisplayText(error);
        failed = true;
    }
    // The turn may hold the last reference to a long list (the state or the list changed).
    OffThread::release(std::move(turn));
    if (!self)
        co_return;
    if (shown && served == m_requested) {
        m_shown = std::move(shown);
        ++m_pictures;
        Q_EMIT pictureChanged();
    }
    m_running = false;
    // Asked again meanwhile: one more turn for the newest request only.
    if (!failed && served != m_requested && provider())
        run();
    else
        Q_EMIT busyChanged();
}

QVariantList ShotPictureController::targets() const
{
    QVariantList list;
    if (!m_shown)
        return list;
    for (const ShotPicture::Target &target : m_shown->picture.targets) {
        const GroupFigures &f = target.figures;
        const QString results = target.results == 1 ? QStringLiteral("1 Ergebnis")
                                                    : QStringLiteral("%1 Ergebnisse").arg(target.results);
        const QString shots = f.shots == 1 ? QStringLiteral("1 Schuss") : QStringLiteral("%1 Schüsse").arg(f.shots);
        list << QVariantMap{
            {QStringLiteral("targetType"), target.targetType},
            {QStringLiteral("title"), target.targetType == QLatin1String("lp") ? QStringLiteral("Luftpistole")
                                                                                : QStringLiteral("Luftgewehr")},
            {QStringLiteral("counts"), results + QStringLiteral(", ") + shots},
            {QStringLiteral("offset"), GroupAnalysis::describeOffset(f)},
            {QStringLiteral("figures"), QStringLiteral("Mittlerer Radius ") + GroupAnalysis::lengthText(f.meanRadius)
                                            + QStringLiteral(" · Hüllkreisradius ")
                                            + GroupAnalysis::lengthText(f.coveringRadius)},
        };
    }
    return list;
}

ShotPicture::Canvas ShotPictureController::canvasOf(const QString &targetType)
{
    return {TargetGeometry::ringTableFor(targetType).outerRadius(), TargetGeometry::pelletRadius, rasterSide};
}

QImage ShotPictureController::densityImage(const ShotPicture::Density &density)
{
    if (density.isEmpty())
        return {};
    QImage image(density.side, density.side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A small table of colours by step of the log scale, so each pixel costs a lookup.
    constexpr int steps = 256;
    QRgb colours[steps];
    const QColor low(0x00, 0xE5, 0xFF);  // cyan
    const QColor mid(0xFF, 0xEB, 0x3B);  // yellow
    const QColor high(0xF4, 0x43, 0x36); // red
    for (int i = 0; i < steps; ++i) {
        const double t = double(i) / (steps - 1);
        QColor c = t < 0.5 ? mix(low, mid, t * 2) : mix(mid, high, (t - 0.5) * 2);
        c.setAlphaF(float(0.6 + 0.35 * t));
        colours[i] = qPremultiply(c.rgba());
    }
    const double top = std::log1p(double(density.maxValue));
    for (int row = 0; row < density.side; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        const float *values = density.values.data() + std::size_t(row) * std::size_t(density.side);
        for (int column = 0; column < density.side; ++column) {
            if (values[column] <= 0)
                continue;
            const double t = std::log1p(double(values[column])) / top;
            line[column] = colours[std::clamp(int(t * (steps - 1) + 0.5), 0, steps - 1)];
        }
    }
    return image;
}
