#pragma once

#include "models/ergebnis_detail_texts.h"
#include "models/result_record.h"

#include <QPointF>
#include <QString>

#include <span>
#include <vector>

// The figures of a group of shots, all in hundredths of a millimetre from the target centre
// (x to the right, y upward), as the stored positions are.
struct GroupFigures
{
    qsizetype shots = 0;
    // Mean point of impact.
    double mpiX = 0;
    double mpiY = 0;
    // Largest distance between two shot centres.
    double extremeSpread = 0;
    // Mean distance of the shot centres from the MPI.
    double meanRadius = 0;
    // The smallest circle that covers every shot centre.
    double coveringX = 0;
    double coveringY = 0;
    double coveringRadius = 0;
    // Radius around the MPI that holds half the shots, estimated from the Rayleigh sigma:
    // sigma^2 = sum r^2 / (2 (n - 1)), CEP = sigma * sqrt(2 ln 2). Zero below two shots.
    double cep50 = 0;

    bool isEmpty() const { return shots == 0; }
    friend bool operator==(const GroupFigures &, const GroupFigures &) = default;
};

// Group analysis of shot positions: pure geometry, no Qt beyond value types, safe on any thread.
// Every figure is exact except the CEP, which is an estimate by definition. The covering circle is
// Welzl's algorithm in its iterative form over a fixed-seed shuffle, so the same shots always give
// the same circle; the extreme spread is taken over the convex hull, so millions of shots of a
// combined picture stay fast.
namespace GroupAnalysis {

GroupFigures analyse(std::span<const QPointF> shots);
// Only the figures about the mean point of impact: shots, MPI, mean radius and CEP (for a caller
// that finds the outline figures another way).
void measureAboutMpi(std::span<const QPointF> shots, GroupFigures &figures);

// Positions of every shot of a result that has one, series after series in shot order. With
// serieIndexes, only those series (indexes into record.serien; unknown ones are skipped).
std::vector<QPointF> positions(const ResultRecord &record);
std::vector<QPointF> positions(const ResultRecord &record, std::span<const int> serieIndexes);
// Positions of the given shots that have one, in their order.
std::vector<QPointF> positions(std::span<const Treffer> shots);

// The MPI's offset in words for the screens, in millimetres with a decimal comma:
// "MPI 0,8 mm rechts, 1,2 mm hoch"; an axis that rounds to 0,0 mm is left out, and a centred
// group reads "MPI mittig". Empty for an empty group.
QString describeOffset(const GroupFigures &figures);
// A length for the screens: "12,3 mm" for 1234 hundredths.
QString lengthText(double hundredths);

// The figures as the detail page and the printed sheet name them: "Streukreis", "Mittlerer
// Radius", "Hüllkreisradius", "CEP 50 %", then "Treffer" with the counted shots ("20", or
// "18 von 20" when some of shotCount lack a position). None for an empty group.
QList<ErgebnisDetailTexts::Row> figureRows(const GroupFigures &figures, qsizetype shotCount);

} // namespace GroupAnalysis
