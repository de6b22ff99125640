#pragma once

#include "models/treffer.h"
#include "services/group_analysis.h"
#include "target_group.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The group of the shots a detail page shows (all of the result, or those of the chosen series):
// its figures for the diagram and the texts that tell them, lengths in millimetres with a decimal
// comma. Shots without a position do not count; with none left there is no group, and the texts
// say why.
struct DetailGroup
{
    TargetGroup target;
    qsizetype shotCount = 0; // all given shots, with a position or not

    static DetailGroup of(const QList<Treffer> &shots);

    bool available() const { return !target.figures.isEmpty(); }

    using Row = ErgebnisDetailTexts::Row;
    // The figures' rows as GroupAnalysis::figureRows names them; none without a group.
    QList<Row> rows() const;

    // For QML: available, title, offset ("MPI 0,8 mm rechts, 1,2 mm hoch"), rows (label, value)
    // and note, the reason given when there is no group (empty while there is one).
    QVariantMap info(const QString &title, const QString &noGroupNote) const;

    // Why a result has no group, and why the chosen series have none.
    static QString noPositionsNote();
    static QString noPositionsInSelectionNote();
};
