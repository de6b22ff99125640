#pragma once

#include "ergebnis_detail_data.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One row per series of a result for the "Serien" tab: title, score text, and the shot table with
// the shots numbered over the whole result. Whether a series is expanded lives here, so it
// survives the list view recycling its delegates.
class SerienListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by ErgebnisDetailController")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "Serie 3"
        SubtitleRole,                 // score text of the series
        ShotsRole,                    // list of {number, first, second}
        ExpandedRole
    };

    struct ShotRow
    {
        qint64 number = 0;
        QString first;  // "Ring (0.1)" column for tenth scoring, else "Ring"
        QString second;
    };

    explicit SerienListModel(QObject *parent = nullptr);

    void setSerien(const ErgebnisDetailData &data, const QString &scoringFormat);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void toggleExpanded(int row);

    QList<ShotRow> shotRows(int row) const { return m_rows.value(row).shots; }

private:
    struct Row
    {
        QString title;
        QString subtitle;
        QList<ShotRow> shots;
        QVariantList shotVariants;
        bool expanded = false;
    };
    QList<Row> m_rows;
};
