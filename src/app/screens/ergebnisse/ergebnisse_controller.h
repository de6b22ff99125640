#pragma once

#include "ergebnisse_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "screen_controller.h"

// State of the results list screen: whether the filter row is shown, the entries of the two
// filter drop-downs, and the list model, refreshed once per notification of the application state.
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

Q_SIGNALS:
    void showFilterChanged();
    void filtersChanged();

protected:
    void refresh() override;

private:

    ErgebnisseListModel m_model;
    bool m_showFilter = false;
    QStringList m_disciplineEntries{allEntry()};
    int m_disciplineIndex = 0;
    QStringList m_shooterEntries{allEntry()};
    int m_shooterIndex = 0;
};
