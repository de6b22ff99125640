#pragma once

#include "models/treffer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

// The measurements of the 10 m targets and the small decisions of their drawing: which colour a
// shot gets, which label colour stays readable on it, how large the numbers are and how far the
// view zooms in. All lengths are hundredths of a millimetre unless a name says otherwise.
namespace TargetGeometry {

constexpr double pelletRadius = 225.0; // a 4.5 mm pellet

struct RingTable
{
    QList<double> radii; // ring boundaries, outermost (ring 1) first
    int blackIndex = 0;  // entry whose circle bounds the black aiming mark

    double outerRadius() const { return radii.first(); }
};

// "lp" is the air-pistol target; every other type is drawn as the air-rifle target.
const RingTable &ringTableFor(const QString &targetType);
const RingTable &airRifleTable();
const RingTable &airPistolTable();

struct ShotColors
{
    QColor ten;   // ring01 >= 10
    QColor nine;  // 9 <= ring01 < 10
    QColor other; // below 9
};

QColor shotColor(double ring01, const ShotColors &colors);
// WCAG 2.0 relative luminance (0 = black, 1 = white); alpha is ignored.
double relativeLuminance(const QColor &color);
// Black on light colours (luminance above 0.4), white on dark ones.
QColor labelColorOn(const QColor &color);

// Label of a shot: its number over the whole result when known, else its own shotNumber.
qint64 shotLabel(const Treffer &shot, const QHash<qint64, qint64> &shotNumbers);

// Canvas geometry: ring 1 touches the edges of a square canvas of the given side.
double canvasScale(const RingTable &table, double canvasSide);
double shotLabelSize(double discRadius);

struct RingLabel
{
    int number = 0;
    QPointF position; // canvas units
    double size = 0;  // font size, canvas units
    bool white = false;
};
// Numbers 1 to 10 on the horizontal axis right of the centre, midway between the two circles of
// each ring; the inner ten of the pistol target has none.
QList<RingLabel> ringLabels(const RingTable &table, const QPointF &centre, double scale);

// Largest distance of a positioned shot from the centre; 0 when no shot has a position.
double maxShotDistance(const QList<Treffer> &shots);

// The view transformation that makes the shots fill most of a square view of side viewSide,
// zooming about its centre; the identity when there is nothing to zoom to.
QTransform autoZoom(const QList<Treffer> &shots, const QString &targetType, double viewSide);

} // namespace TargetGeometry
