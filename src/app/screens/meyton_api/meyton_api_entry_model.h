#pragma once

#include "services/meyton_api_scheibe_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The entries of a server result list that the import screen shows (the filtered ones), with
// their selection, whether a result with the same source id is stored already, and the error of
// a failed import. Texts are made once per entry list, not per delegate.
class MeytonApiEntryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by MeytonApiImportController")

public:
    enum Role {
        ScheibenIdRole = Qt::UserRole + 1,
        TitleRole,      // "Nachname Vorname"
        SubtitleRole,   // "Disziplin · dd.MM.yyyy HH:mm\nStarterliste"
        BadgeTextRole,  // the whole-ring total, or the stored result's figure (setStored)
        SelectedRole,
        StoredRole,     // a result with this source id is stored already
        ErrorTextRole   // why the last import of this entry failed, or empty
    };

    explicit MeytonApiEntryModel(QObject *parent = nullptr);

    void setItems(const QList<MeytonApiScheibeItem> &items);
    // Only the roles that changed are announced, so the list keeps its scroll position.
    void setSelected(const QSet<qint64> &selected);
    // The results stored already, by source id, with the figure the results list shows for them:
    // their badge shows that figure (a tenth-scored result's tenth total), so that both lists
    // agree; the others show the whole-ring total the server lists.
    void setStored(const QHash<qint64, QString> &stored);
    void setErrors(const QHash<qint64, QString> &errors);

    const QList<MeytonApiScheibeItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Disziplin · dd.MM.yyyy HH:mm\nStarterliste"
    static QString subtitleOf(const MeytonApiScheibeItem &item);

private:
    void announce(const QList<int> &roles);

    QList<MeytonApiScheibeItem> m_items;
    QStringList m_subtitles;
    QSet<qint64> m_selected;
    QHash<qint64, QString> m_stored;
    QHash<qint64, QString> m_errors;
};
