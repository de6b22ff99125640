/*
 * Saves and restores a window's normal rectangle and its maximized state in QSettings. track
 * follows one window's moves, resizes and state changes into m_tracked, and saveTracked writes
 * that. At start, initialProperties loads the stored values, fits the rectangle onto the available
 * screens and returns it as window properties, with a maximized visibility when one was stored.
 */
#include "window_geometry_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

const QString keyX = QStringLiteral("window/x");
const QString keyY = QStringLiteral("window/y");
const QString keyWidth = QStringLiteral("window/width");
const QString keyHeight = QStringLiteral("window/height");
const QString keyMaximized = QStringLiteral("window/maximized");

QList<QRect> availableScreens()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects << screen->availableGeometry();
    return rects;
}

} // namespace

WindowGeometryStore::WindowGeometryStore(std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

std::optional<WindowGeometryStore::Geometry> WindowGeometryStore::load() const
{
    // All four numbers must convert to int and the size must be positive, otherwise nothing is
    // restored. A missing maximized flag reads as false.
    bool ok[4] = {};
    const int x = m_settings->value(keyX).toInt(&ok[0]);
    const int y = m_settings->value(keyY).toInt(&ok[1]);
    const int width = m_settings->value(keyWidth).toInt(&ok[2]);
    const int height = m_settings->value(keyHeight).toInt(&ok[3]);
    if (!std::all_of(ok, ok + 4, [](bool b) { return b; }) || width <= 0 || height <= 0)
        return std::nullopt;
    return Geometry{QRect(x, y, width, height), m_settings->value(keyMaximized, false).toBool()};
}

void WindowGeometryStore::save(const Geometry &geometry)
{
    // An invalid rectangle writes nothing, so the previously stored geometry stays.
    if (!geometry.normal.isValid())
        return;
    m_settings->setValue(keyX, geometry.normal.x());
    m_settings->setValue(keyY, geometry.normal.y());
    m_settings->setValue(keyWidth, geometry.normal.width());
    m_settings->setValue(keyHeight, geometry.normal.height());
    m_settings->setValue(keyMaximized, geometry.maximized);
    m_settings->sync();
}

QRect WindowGeometryStore::fitted(const QRect &stored, const QList<QRect> &screens)
{
    QRect rect = stored;
    if (screens.isEmpty())
        return rect;
    // The screen that shows most of the window, or the first one when none shows any of it.
    QRect screen = screens.first();
    // best starts at 0, so a screen wins only with a positive overlap.
    qint64 best = 0;
    for (const QRect &s : screens) {
        const QRect overlap = s.intersected(rect);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    // Size is cut to the screen, then the left is clamped. On a screen 1920 wide, a window 800
    // wide at x 1500 gets the bound 1920 - 800 = 1120. std::max keeps that bound from falling
    // below the screen's left, which std::clamp requires.
    rect.setSize(rect.size().boundedTo(screen.size()));
    rect.moveLeft(std::clamp(rect.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - rect.width())));
    rect.moveTop(std::clamp(rect.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - rect.height())));
    return rect;
}

QVariantMap WindowGeometryStore::initialProperties() const
{
    const auto stored = load();
    if (!stored)
        return {};
    const QRect rect = fitted(stored->normal, availableScreens());
    QVariantMap properties{{QStringLiteral("x"), rect.x()},
                           {QStringLiteral("y"), rect.y()},
                           {QStringLiteral("width"), rect.width()},
                           {QStringLiteral("height"), rect.height()}};
    if (stored->maximized)
        properties.insert(QStringLiteral("visibility"), int(QWindow::Maximized));
    return properties;
}

void WindowGeometryStore::track(QWindow *window)
{
    // Only one window is followed: connections to the previous one are dropped first.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // Starts from the window's current state, so saveTracked has values before any signal arrives.
    m_tracked = Geometry{window->geometry(), window->windowStates().testFlag(Qt::WindowMaximized)};
    connect(window, &QWindow::xChanged, this, &WindowGeometryStore::follow);
    connect(window, &QWindow::yChanged, this, &WindowGeometryStore::follow);
    connect(window, &QWindow::widthChanged, this, &WindowGeometryStore::follow);
    connect(window, &QWindow::heightChanged, this, &WindowGeometryStore::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowGeometryStore::follow);
}

void WindowGeometryStore::follow()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // A hidden window (closing) keeps what was seen last.
    if (!m_window->isVisible())
        return;
    // The maximized flag follows each visible change. The normal rectangle updates only outside
    // maximized, full-screen and minimized states, so a restart brings back the size the window
    // had before it was maximized.
    m_tracked.maximized = states.testFlag(Qt::WindowMaximized);
    if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_tracked.normal = m_window->geometry();
}

void WindowGeometryStore::saveTracked()
{
    save(m_tracked);
}
