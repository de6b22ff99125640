#pragma once

#include "ergebnisse_list_model.h"

#include <QObject>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "screen_controller.h"

// State of the results list screen: whether the filter row is shown, the entries of the two
// filter drop-downs, and the list model, refreshed once per notification of the application state.
// Without a filter the model takes the state's shared list as it is; with one, the results that
// pass and their months are collected on a pool thread, and the list shown stays until they are
// ready (only the newest change is shown).
class ErgebnisseController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ErgebnisseListModel *model READ model CONSTANT)
    Q_PROPERTY(bool showFilter READ showFilter WRITE setShowFilter NOTIFY showFilterChanged)
    Q_PROPERTY(QStringList disciplineEntries READ disciplineEntries NOTIFY filtersChanged)
    Q_PROPERTY(int disciplineIndex READ disciplineIndex NOTIFY filtersChanged)
    Q_PROPERTY(QStringList shooterEntries READ shooterEntries NOTIFY filtersChanged)
    Q_PROPERTY(int shooterIndex READ shooterIndex NOTIFY filtersChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedScheibe READ selectedScheibe NOTIFY selectionChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(bool autoSelect READ autoSelect WRITE setAutoSelect NOTIFY autoSelectChanged)
    Q_PROPERTY(bool nothingStored READ nothingStored NOTIFY nothingStoredChanged)
    Q_PROPERTY(QString unreadableNotice READ unreadableNotice NOTIFY unreadableNoticeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)

public:
    static QString allEntry() { return QStringLiteral("Alle"); }

    explicit ErgebnisseController(QObject *parent = nullptr);

    ErgebnisseListModel *model() { return &m_model; }

    bool showFilter() const { return m_showFilter; }
    void setShowFilter(bool show);
    Q_INVOKABLE void toggleFilter() { setShowFilter(!m_showFilter); }

    // "Alle" followed by the values; a filter value that no stored result carries any more is
    // listed too, so the drop-down still shows what filters the list.
    QStringList disciplineEntries() const { return m_disciplineEntries; }
    int disciplineIndex() const { return m_disciplineIndex; }
    QStringList shooterEntries() const { return m_shooterEntries; }
    int shooterIndex() const { return m_shooterIndex; }

    // Index 0 ("Alle") clears the filter.
    Q_INVOKABLE void chooseDiscipline(int index);
    Q_INVOKABLE void chooseShooter(int index);

    // The selected result: the one shown beside the list in a wide window, and the one the keys
    // act on. It is kept by id, so it survives reloads and opening or closing a month; when it
    // leaves the list (deleted, filtered out) the card now in its place is selected.
    qint64 selectedId() const { return m_selected ? m_selected->id.value_or(-1) : -1; }
    QVariant selectedScheibe() const;
    // The row of the selected card; -1 when nothing is selected or its month is collapsed.
    int selectedRow() const { return m_selectedRow; }
    Q_INVOKABLE void selectRow(int row);
    // Selects the listed result with this id (a result just stored); nothing when it is not listed.
    Q_INVOKABLE void selectResult(qint64 id);
    // The next card up (step < 0) or down, skipping month headers and opening a collapsed month on
    // the way; from no selection the first or last card.
    Q_INVOKABLE void moveSelection(int step);
    // Nothing selected, and nothing chosen automatically until the user selects again.
    Q_INVOKABLE void clearSelection();
    // Whether the first card is selected when nothing is (the wide layout always shows a result).
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on);

    // No result stored at all (not merely none passing the filters): the list says how to add one.
    bool nothingStored() const { return m_nothingStored; }
    // The stored results are still being read: the list shows that it is busy, not that it is empty.
    bool loading() const { return m_loading; }
    // Why the stored results could not be read (German, naming the file); empty when they were.
    // The list then says so in place of "Keine Ergebnisse vorhanden".
    QString loadError() const { return provider() ? provider()->loadError() : QString(); }
    // Reads the stored results again ("Erneut versuchen"); a failure stays in loadError.
    Q_INVOKABLE void retryLoading();

    // Stored results left out of the list because they cannot be read ("1 Eintrag konnte nicht
    // gelesen werden"); empty when every stored result is listed.
    QString unreadableNotice() const { return m_unreadableNotice; }

    // Deletes the selected result (after the question on the screen).
    Q_INVOKABLE void deleteSelected();

Q_SIGNALS:
    void showFilterChanged();
    void filtersChanged();
    void selectionChanged();
    void selectedRowChanged();
    void autoSelectChanged();
    void nothingStoredChanged();
    void unreadableNoticeChanged();
    void loadingChanged();
    void loadErrorChanged();
    // kind: "error"
    void notice(const QString &text, const QString &kind);

protected:
    void refresh(Inputs changed) override;
    void providerSet() override;

private:
    void setUnreadableNotice(const QString &text);
    void select(const std::optional<Scheibe> &scheibe);
    void updateSelectedRow();
    // A card row at or near row, looking down first; -1 when the list has no card.
    int cardRowNear(int row) const;
    void applyAutoSelect();
    // After the list was rebuilt: the selected result's new row, or a neighbour when it is gone.
    void keepSelection(int previousRow);
    // The model given a list (the previous one is freed off this thread), the selection kept.
    void showList(const BlockList<Scheibe> &scheiben, const QList<ScheibenList::MonthRun> &months, bool shooterFilterSet,
                  const QSet<qint64> &sumsDisagree);
    // The filtered list made on a pool thread, then shown unless the list or filters changed again.
    QCoro::Task<void> showFiltered();
    void updateLoading();
    QCoro::Task<void> deleteResult(qint64 id);

    ErgebnisseListModel m_model;
    quint64 m_listGeneration = 0; // counts lists given to the model: only the newest is shown
    std::optional<Scheibe> m_selected;
    int m_selectedRow = -1;
    bool m_autoSelect = false;
    bool m_userCleared = false;
    bool m_nothingStored = true;
    QString m_unreadableNotice;
    bool m_loading = false;
    bool m_showFilter = false;
    QStringList m_disciplineEntries{allEntry()};
    int m_disciplineIndex = 0;
    QStringList m_shooterEntries{allEntry()};
    int m_shooterIndex = 0;
};
