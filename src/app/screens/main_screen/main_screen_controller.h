#pragma once

#include "screen_controller.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The main window's navigation: the destinations (the "Admin" entry only for an administrator
// login), the selected index and the screen shown for it. The selection names a destination: it
// stays on the screen shown when the "Admin" entry appears or goes.
class MainScreenController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY destinationsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY destinationsChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY destinationsChanged)
    Q_PROPERTY(QString currentScreenUrl READ currentScreenUrl NOTIFY destinationsChanged)

public:
    struct Destination
    {
        QString label;
        QString icon;      // ligature name in the Material Icons font
        QString screenUrl; // QML file of the screen
    };

    explicit MainScreenController(QObject *parent = nullptr);


    // The destinations in drawer order for the current settings.
    static QList<Destination> destinationsFor(bool admin);

    QVariantList destinations() const;
    int selectedIndex() const { return m_selectedIndex; }
    // The selected index clamped to the destinations that exist now. When the destinations change,
    // the selection follows the destination shown to its new index.
    int currentIndex() const;
    QString currentLabel() const;
    QString currentScreenUrl() const;

    Q_INVOKABLE void select(int index);
    // Starts the first loading of the stored results; called once the first frame is shown.
    Q_INVOKABLE void startLoading();
    // Reads the stored results and settings again (F5), e.g. after another program changed them.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void destinationsChanged();

protected:
    void refresh(Inputs changed) override;

private:

    QList<Destination> m_destinations;
    int m_selectedIndex = 0;
    bool m_loadingStarted = false;
};
