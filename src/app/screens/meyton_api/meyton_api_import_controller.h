#pragma once

#include "meyton_api_entry_model.h"
#include "server_screen_controller.h"
#include "services/meyton_api_scheibe_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class MeytonApiService;

// State of the server import screen: logs in with the server access of the settings, lists the
// entries of the Sportpass number, of the shooter's name or of today, filters and selects them,
// and imports the selected ones one after the other through the application state. Everything
// that is fetched lives only as long as the screen; an answer that arrives after the screen was
// left touches nothing, and an import stops before its next entry.
class MeytonApiImportController : public ServerScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY stateChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY headerChanged)
    Q_PROPERTY(bool connectionLost READ connectionLost NOTIFY headerChanged)
    Q_PROPERTY(MeytonApiEntryModel *entries READ entries CONSTANT)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY listChanged)
    Q_PROPERTY(QStringList filterChips READ filterChips NOTIFY listChanged)
    Q_PROPERTY(int filterIndex READ filterIndex NOTIFY listChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllText READ selectAllText NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(int importedCount READ importedCount NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY progressChanged)
    Q_PROPERTY(QString importQuestion READ importQuestion NOTIFY selectionChanged)

public:
    static QString notConfiguredText();

    explicit MeytonApiImportController(QObject *parent = nullptr);
    ~MeytonApiImportController() override;

    bool loading() const { return m_loading; }
    // An import runs (a fetch empties the selection first, so it never counts).
    bool importing() const { return m_loading && !m_selected.isEmpty(); }

    // "Verbunden · " + the query label; "Verbindung unterbrochen · " + the label once the server
    // could not be reached during an import (until a fetch or an entry succeeds again).
    QString headerText() const;
    bool connectionLost() const { return m_connectionLost; }
    // "SportpassID <id>", "<Nachname> <Vorname>" or "Heute", from the current settings.
    QString queryLabel() const;

    MeytonApiEntryModel *entries() { return &m_model; }
    const QList<MeytonApiScheibeItem> &items() const { return m_items; }
    // The entries under the discipline filter, in the server's order.
    QList<MeytonApiScheibeItem> filtered() const;
    int entryCount() const { return int(m_model.rowCount()); }
    // The distinct disciplines, sorted by plain character order.
    QStringList disziplinen() const;
    // "Alle" and the disciplines, only when there are at least two disciplines; else empty.
    QStringList filterChips() const;
    // 0 for "Alle", i for the i-th discipline.
    int filterIndex() const;
    const std::optional<QString> &filterDisziplin() const { return m_filterDisziplin; }

    const QSet<qint64> &selected() const { return m_selected; }
    int selectedCount() const { return int(m_selected.size()); }
    bool allSelected() const;
    QString selectAllText() const;
    int importedCount() const { return m_importedCount; }
    double progress() const;
    QString importButtonText() const;
    QString importQuestion() const;
    // Why the last import of an entry failed (kept until the next import or fetch).
    const QHash<qint64, QString> &importErrors() const { return m_importErrors; }

    // The steps of the screen. Each checks after every wait that the screen still exists.
    QCoro::Task<void> connectToServer();
    QCoro::Task<void> fetchScheiben();
    // Imports the selected entries; the caller has asked the user first.
    QCoro::Task<void> importSelected();

    // For the screen: the same steps, started without waiting.
    Q_INVOKABLE void startConnect();
    Q_INVOKABLE void startFetch();
    Q_INVOKABLE void startImport();

    Q_INVOKABLE void toggleItem(qint64 scheibenId);
    Q_INVOKABLE void toggleAll();
    // Chip 0 is "Alle"; chip i the i-th discipline. Always empties the selection.
    Q_INVOKABLE void chooseFilter(int index);

Q_SIGNALS:
    void headerChanged();
    void listChanged();
    void selectionChanged();
    void progressChanged();
    // kind: "success", "partial" or "error"
    void notice(const QString &text, const QString &kind);

protected:
    void refresh(Inputs changed) override;
    QCoro::Task<void> loggedIn() override { return fetchScheiben(); }

private:
    void setLoading(bool value);
    void setSelected(QSet<qint64> selected);
    void setImportedCount(int count);
    void updateList();
    void setConnectionLost(bool lost);

    bool m_loading = false;
    QList<MeytonApiScheibeItem> m_items;
    QSet<qint64> m_selected;
    int m_importedCount = 0;
    std::optional<QString> m_filterDisziplin;
    QHash<qint64, QString> m_importErrors;
    QString m_headerText;
    bool m_connectionLost = false;
    MeytonApiEntryModel m_model;
};
