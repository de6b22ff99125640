#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QVariantMap>
#include <memory>
#include <optional>

class QWindow;

// The main window's size, position and maximised state, kept in the preference file beside the
// settings (group "window") so that the next start opens the window where the user left it.
// It follows the window while it is shown and writes on save(): the geometry of a maximised window
// is the screen's, so the last geometry before maximising is what is stored.
class WindowGeometryStore : public QObject
{
    Q_OBJECT

public:
    struct Geometry
    {
        QRect normal;
        bool maximized = false;
        bool operator==(const Geometry &) const = default;
    };

    explicit WindowGeometryStore(std::unique_ptr<QSettings> settings, QObject *parent = nullptr);

    // The stored geometry; none when nothing usable is stored.
    std::optional<Geometry> load() const;
    void save(const Geometry &geometry);

    // The stored rectangle moved and shrunk so that it lies on the screen that shows most of it
    // (a monitor may have gone since).
    static QRect fitted(const QRect &stored, const QList<QRect> &screens);

    // The stored geometry as initial properties of the QML window (x, y, width, height and, when
    // it was maximised, visibility), fitted to the screens; empty when nothing is stored. Given
    // before the window is created, it opens in place instead of jumping there.
    QVariantMap initialProperties() const;
    // Follows the window: its geometry while neither maximised nor full screen, and whether it is
    // maximised.
    void track(QWindow *window);
    // Writes what the tracked window shows now.
    void saveTracked();
    Geometry tracked() const { return m_tracked; }

private:
    void follow();

    std::unique_ptr<QSettings> m_settings;
    QPointer<QWindow> m_window;
    Geometry m_tracked;
};
