#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How a screen uses the room of its window. Below the breakpoint every screen keeps its phone-shaped
// layout; from it on the results list and the selected result share the window, the result's figures
// stand beside its target, and forms keep a readable width in the middle. The screen binds the
// window's width; the QML only places what this decides.
class AdaptiveLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY windowWidthChanged)
    Q_PROPERTY(qreal listPaneWidth READ listPaneWidth NOTIFY windowWidthChanged)

public:
    // The breakpoint as QML reads it without an instance (AdaptiveLayout.Breakpoint), for a part
    // that decides by its own width.
    enum Width { Breakpoint = 900 };
    Q_ENUM(Width)
    static constexpr qreal breakpoint = Breakpoint;
    static constexpr qreal minListPane = 420;
    static constexpr qreal maxListPane = 520;
    static constexpr qreal maxColumn = 720;
    static constexpr qreal minInfoColumn = 320;
    static constexpr qreal maxInfoColumn = 400;

    explicit AdaptiveLayout(QObject *parent = nullptr);

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);

    static bool isWide(qreal windowWidth) { return windowWidth >= breakpoint; }
    bool wide() const { return isWide(m_windowWidth); }

    // Width of the results list beside the selected result: 36 % of the window, within 420 … 520.
    static qreal listPaneWidthFor(qreal windowWidth);
    qreal listPaneWidth() const { return listPaneWidthFor(m_windowWidth); }

    // Width of a form or text column in the given room: all of it when narrow, at most 720 when wide.
    Q_INVOKABLE qreal columnWidth(qreal available) const;
    // Width of the figures beside the target: 40 % of the room, within 320 … 400 (a date and
    // "LG (Luftgewehr) 0.1" stay on one line).
    Q_INVOKABLE static qreal infoColumnWidth(qreal available);
    // Side of a square target in a room: as large as fits both ways in whole pixels, never negative.
    Q_INVOKABLE static qreal squareSide(qreal availableWidth, qreal availableHeight);

Q_SIGNALS:
    void windowWidthChanged();

private:
    qreal m_windowWidth = 0;
};
