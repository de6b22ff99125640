#pragma once

#include "models/local_clock.h"
#include "models/scheibe.h"
#include "providers/scheiben_list.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The rows of the results list. Up to flatLimit results are one card each; from then on the
// results are grouped by month (newest first) and every group is a header row followed, while it
// is expanded, by its cards. The grouping is computed once per setScheiben, from the months of the
// results (given with the list when the caller has them, so the window's thread does not walk a
// long list), and the texts of a card once per setScheiben when it is first shown, never per
// delegate, so that scrolling through thousands of results stays smooth. An update never resets
// the model: rows change their contents in place (dataChanged) and only the surplus rows are
// inserted or removed, so the view keeps its delegates; an update that changes the rows' shape
// (other headers, other cards under them) says so by rowsRenewed.
class ErgebnisseListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by ErgebnisseController")
    Q_PROPERTY(bool grouped READ grouped NOTIFY contentChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY contentChanged)

public:
    static constexpr int flatLimit = 20;

    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        TitleRole,      // header: "März 2024"; card: the discipline
        SubtitleRole,   // header: "3 Ergebnisse"; card: the shooter name, empty under a shooter filter
        DateTextRole,   // card: "dd.MM.yyyy HH:mm"
        CircleTextRole, // card: the primary score as a whole number
        ScoreTextRole,  // card: "385 (401.2)"
        ExpandedRole,   // header: whether its cards are shown
        ResultIndexRole, // card: index into the results given to setScheiben
        SumsDisagreeRole // card: the printed sums of the result disagree (SumCheck)
    };

    explicit ErgebnisseListModel(QObject *parent = nullptr);

    // The results to list, newest first; shooterFilterSet drops the name line of the cards;
    // sumsDisagree holds the ids of results whose cards carry the mark of disagreeing sums.
    void setScheiben(const BlockList<Scheibe> &scheiben, bool shooterFilterSet, const QSet<qint64> &sumsDisagree = {});
    // The same with the results' months already known (ScheibenList::monthRuns of scheiben).
    void setScheiben(const BlockList<Scheibe> &scheiben, const QList<ScheibenList::MonthRun> &months,
                     bool shooterFilterSet, const QSet<qint64> &sumsDisagree = {});

    // The results listed, as given to setScheiben.
    const BlockList<Scheibe> &scheiben() const { return m_scheiben; }
    bool grouped() const { return m_grouped; }
    int resultCount() const { return int(m_scheiben.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Expands or collapses the group whose header is at row.
    Q_INVOKABLE void toggleGroup(int row);
    // The result of a card row, for opening its detail (invalid for a header row).
    Q_INVOKABLE QVariant scheibeAt(int row) const;
    // The result a card row shows (made from the list's compact row); nothing for a header row.
    std::optional<Scheibe> scheibeForRow(int row) const;
    bool isResultRow(int row) const;
    // The row of the card of the listed result with result's id; -1 when it is not listed or its
    // month is collapsed. Found at the result's place in the list order, not by a walk of the list.
    int rowOfResult(const Scheibe &result) const;
    // Whether the result with result's id is among the listed results (shown or in a collapsed month).
    bool containsResult(const Scheibe &result) const;
    // Whether row is the header of a month whose cards are hidden.
    bool isCollapsedHeader(int row) const;

    // "März 2024" for "2024-03".
    static QString monthTitle(const QString &key);
    // The figure in a card's circle: the result's main total (the tenth total for tenth scoring)
    // as a whole number. The server list shows it for results stored already.
    static QString circleText(const Scheibe &scheibe);

Q_SIGNALS:
    void contentChanged();
    // The rows stand for other results or months than before (a filter, a new result): the list
    // is shown again from its top. Not emitted when only the contents of the same rows changed,
    // nor for a list that had no rows or has none (the model is reset then).
    void rowsRenewed();

private:
    struct Card
    {
        QString title;
        QString shooter;
        QString dateText;
        QString circleText;
        QString scoreText;
    };
    struct Group
    {
        QString key;
        QString title;
        QString subtitle;
        QList<ScheibenList::MonthRun> runs; // its results in m_scheiben, in list order
        int count = 0;
    };
    struct Row
    {
        int group = -1;  // header row of this group
        int result = -1; // card row of this result
    };

    // One run of rows of one kind, matched between the rows shown and the new rows: `removed`
    // rows shown from shownRow go (rows are removed bottom up, so shownRow counts the rows shown),
    // the first `kept` new rows of the run from `row` take the places of rows shown, and
    // `inserted` new rows follow them (inserted top down: `row` counts the new rows).
    struct RowChange
    {
        int shownRow = 0;
        int removed = 0;
        int row = 0;
        int kept = 0;
        int inserted = 0;
    };
    static QList<RowChange> rowChanges(const QList<Row> &shown, const QList<Row> &rows);

    static QList<Row> rowsOf(const QList<Group> &groups, const QSet<QString> &expanded, bool grouped,
                             qsizetype results);
    const Card &card(int result) const;

    BlockList<Scheibe> m_scheiben;
    QSet<qint64> m_sumsDisagree;
    LocalClock m_clock; // dates and months as the shooter reads them
    // Made when a card is first shown, by result index: a long list only pays for what is seen.
    mutable QHash<int, Card> m_cards;

    QList<Group> m_groups;
    QList<Row> m_rows;
    QSet<QString> m_expanded;
    QString m_newestKey;
    bool m_grouped = false;
    bool m_showShooter = true;
};
