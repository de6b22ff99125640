#pragma once

#include "screen_controller.h"

#include <QCoroTask>
#include <QHash>
#include "statistik_data.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// State of the statistics screen: the numbers of StatistikData for the filtered results, rebuilt
// when the list or the filters change (the settings do not touch them). The charts take their
// points from here. The shots per month count the stored shots, read on the database worker after
// each change of the list; until they arrive the figures of the last reading stand (ten per series
// for results not known).
//
// The figures are made on a pool thread from the state's shared list (filtering included), so a
// hundred thousand results never hold the window; the last figures stay shown until the new ones
// are ready, and changes that arrive meanwhile are folded into one more run.
class StatistikController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    // The first figures are there: until then the screen shows that it is working, not "empty".
    Q_PROPERTY(bool ready READ ready NOTIFY dataChanged)
    // Figures for a newer list or filter are being made (the last ones are still shown).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY dataChanged)
    // One entry per discipline: {name, color, bestX, bestY, hasAverage, dense}; the points go in
    // through fillLine and fillAverage. A dense line has too many results for a dot each: it is drawn
    // thin and without dots.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY dataChanged)
    Q_PROPERTY(double xMin READ xMin NOTIFY dataChanged)
    Q_PROPERTY(double xMax READ xMax NOTIFY dataChanged)
    Q_PROPERTY(double yMin READ yMin NOTIFY dataChanged)
    Q_PROPERTY(double yMax READ yMax NOTIFY dataChanged)
    Q_PROPERTY(double yStep READ yStep NOTIFY dataChanged)
    // Whether "Verlauf" draws each discipline's moving average over five results.
    Q_PROPERTY(QColor bestColor READ bestColor CONSTANT)
    Q_PROPERTY(bool movingAverage READ movingAverage WRITE setMovingAverage NOTIFY movingAverageChanged)
    // Rows of [discipline, count, mean, mean of the last ten, best].
    Q_PROPERTY(QVariantList disziplinRows READ disziplinRows NOTIFY dataChanged)
    Q_PROPERTY(QStringList monthLabels READ monthLabels NOTIFY dataChanged)
    Q_PROPERTY(QVariantList resultCounts READ resultCounts NOTIFY dataChanged)
    Q_PROPERTY(QVariantList shotCounts READ shotCounts NOTIFY dataChanged)
    Q_PROPERTY(double resultAxisMax READ resultAxisMax NOTIFY dataChanged)
    Q_PROPERTY(double resultAxisStep READ resultAxisStep NOTIFY dataChanged)
    Q_PROPERTY(double shotAxisMax READ shotAxisMax NOTIFY dataChanged)
    Q_PROPERTY(double shotAxisStep READ shotAxisStep NOTIFY dataChanged)
    // Rows of [month label, value], newest month first.
    Q_PROPERTY(QVariantList resultMonthRows READ resultMonthRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList shotMonthRows READ shotMonthRows NOTIFY dataChanged)

public:
    explicit StatistikController(QObject *parent = nullptr);

    const StatistikData &data() const { return m_data; }
    // How often the figures were computed and the stored shots read since the screen was made.
    quint64 computations() const { return m_computations; }
    quint64 shotReads() const { return m_shotReads; }

    bool ready() const { return m_ready; }
    bool busy() const { return m_running; }
    bool empty() const { return m_data.isEmpty(); }
    QVariantList lines() const;
    double xMin() const { return m_data.xMin; }
    double xMax() const { return m_data.xMax; }
    double yMin() const { return m_data.yMin; }
    double yMax() const { return m_data.yMax; }
    double yStep() const { return m_data.yStep; }
    QVariantList disziplinRows() const;
    QStringList monthLabels() const;
    // Put the time labels that fit a plot this wide (MonthAxis::ticks, measured in the axis's
    // label font) on a chart's category axis, whose range is already set: under the monthly bars,
    // or under the course. An axis that has these labels already is left alone.
    Q_INVOKABLE void labelMonthAxis(QObject *axis, double plotWidth) const;
    Q_INVOKABLE void labelCourseAxis(QObject *axis, double plotWidth) const;
    QVariantList resultCounts() const;
    QVariantList shotCounts() const;
    double resultAxisMax() const { return m_data.resultScale.max; }
    double resultAxisStep() const { return m_data.resultScale.step; }
    double shotAxisMax() const { return m_data.shotScale.max; }
    double shotAxisStep() const { return m_data.shotScale.step; }
    QVariantList resultMonthRows() const;
    QVariantList shotMonthRows() const;

    // Puts the points of line `index` into a chart's line series in one step.
    Q_INVOKABLE void fillLine(QObject *series, int index) const;
    // The same for its moving average.
    Q_INVOKABLE void fillAverage(QObject *series, int index) const;
    // Puts the results per month (or, with shots, the shots per month) into a chart's bar set in one
    // step, and scales its value axis to them: given as a list from QML, the set takes the values one
    // by one and lays its bars out again for each, which is slow for the hundreds of months of a
    // long record.
    Q_INVOKABLE void fillBars(QObject *barSet, QObject *valueAxis, bool shots) const;
    // Gives the course's value axis its range and steps.
    Q_INVOKABLE void scaleCourseAxis(QObject *valueAxis) const;

    // The mark of each line's personal best.
    static QColor bestColor();
    bool movingAverage() const { return m_movingAverage; }
    void setMovingAverage(bool on);

Q_SIGNALS:
    void dataChanged();
    void busyChanged();
    void movingAverageChanged();

protected:
    void refresh(Inputs changed) override;

private:
    // Asks for figures of the state as it is now.
    void request();
    QCoro::Task<void> run();
    QCoro::Task<void> readShotCounts();

    StatistikData m_data;
    bool m_ready = false;
    bool m_running = false;
    quint64 m_requested = 0; // requests so far; a run serves the newest
    bool m_shotsOnly = false; // the requests since the last run only brought new shot counts
    QHash<qint64, qint64> m_storedShots;
    quint64 m_shotReads = 0; // only the latest reading assigns
    quint64 m_computations = 0;
    bool m_movingAverage = false;
};
