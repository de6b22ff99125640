#pragma once

#include "detail_group.h"
#include "ergebnis_detail_data.h"
#include "opened_result.h"
#include "screen_controller.h"
#include "serien_list_model.h"
#include "target_style.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// State of the result detail screen for the result it was opened with: the loaded series and
// shots, the series filter, and the texts and lists of the overview and series tabs (the
// attachment tab has its own controller). The title and the overview follow the stored record as
// the application state reloads it; the series tab keeps the record the screen was opened with.
// The series and shots are read on the database worker after the page is built; until that read
// has answered, the page is not settled.
class ErgebnisDetailController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant scheibe READ scheibe WRITE setScheibe NOTIFY scheibeChanged)

    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    // Whether the opened result is still stored (false once it has been deleted).
    Q_PROPERTY(bool stored READ stored NOTIFY currentChanged)
    Q_PROPERTY(QVariantList personRows READ personRows NOTIFY currentChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY currentChanged)
    Q_PROPERTY(QVariantList figureRows READ figureRows NOTIFY currentChanged)
    Q_PROPERTY(QString currentTargetType READ currentTargetType NOTIFY currentChanged)
    Q_PROPERTY(TargetStyle targetStyle READ targetStyle NOTIFY targetStyleChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadedChanged)
    // Whether the first read of the series has ended, read or failed: from then on the page shows
    // all it will show, so a page built ahead can take the place of the one shown.
    Q_PROPERTY(bool settled READ settled NOTIFY loadedChanged)
    Q_PROPERTY(bool hasSerien READ hasSerien NOTIFY loadedChanged)
    Q_PROPERTY(bool hasPositions READ hasPositions NOTIFY loadedChanged)
    // One line per disagreement of the printed sums (SumCheck), from the record as read; empty
    // while loading and when everything adds up.
    Q_PROPERTY(QStringList sumWarnings READ sumWarnings NOTIFY loadedChanged)
    Q_PROPERTY(QList<Treffer> allTreffer READ allTreffer NOTIFY loadedChanged)
    Q_PROPERTY(QHash<qint64, qint64> shotNumbers READ shotNumbers NOTIFY loadedChanged)
    Q_PROPERTY(QList<Treffer> filteredTreffer READ filteredTreffer NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY selectionChanged)
    Q_PROPERTY(SerienListModel *serien READ serien CONSTANT)
    Q_PROPERTY(QString openedTargetType READ openedTargetType NOTIFY scheibeChanged)
    Q_PROPERTY(QString firstColumnHeader READ firstColumnHeader NOTIFY scheibeChanged)
    Q_PROPERTY(QString secondColumnHeader READ secondColumnHeader NOTIFY scheibeChanged)
    // The group of all shots (overview) and of the chosen series (series tab), computed when the
    // shots are read and the choice changes; the info maps as DetailGroup::info gives them, none
    // available while loading.
    Q_PROPERTY(TargetGroup resultGroup READ resultGroup NOTIFY loadedChanged)
    Q_PROPERTY(QVariantMap resultGroupInfo READ resultGroupInfo NOTIFY loadedChanged)
    Q_PROPERTY(TargetGroup selectionGroup READ selectionGroup NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selectionGroupInfo READ selectionGroupInfo NOTIFY selectionChanged)
    // "Gruppe anzeigen": whether the diagrams draw their group; one choice for both tabs.
    Q_PROPERTY(bool showGroup READ showGroup WRITE setShowGroup NOTIFY showGroupChanged)

public:
    explicit ErgebnisDetailController(QObject *parent = nullptr);

    // A QVariant holding the Scheibe the screen is opened for.
    QVariant scheibe() const;
    void setScheibe(const QVariant &scheibe);
    void setOpened(const Scheibe &scheibe);

    const Scheibe &opened() const { return m_result.opened(); }
    // The stored record with the opened id, or the opened record once it is gone.
    const Scheibe &current() const { return m_current; }
    const ErgebnisDetailData &data() const { return m_data; }

    QStringList tabs() const;
    QString title() const;
    bool stored() const { return m_stored; }
    QVariantList personRows() const;
    QString resultText() const;
    QVariantList figureRows() const;
    QString currentTargetType() const { return m_current.targetType; }
    // The diagram colours of the settings.
    TargetStyle targetStyle() const;

    bool loading() const { return !m_data.loaded(); }
    bool settled() const { return m_settled; }
    bool hasSerien() const { return m_data.loaded() && !m_data.serien->isEmpty(); }
    bool hasPositions() const { return m_hasPositions; }
    const QStringList &sumWarnings() const { return m_sumWarnings; }
    QList<Treffer> allTreffer() const { return m_allTreffer; }
    QHash<qint64, qint64> shotNumbers() const { return m_shotNumbers; }
    QList<Treffer> filteredTreffer() const { return m_filteredTreffer; }
    QVariantList chips() const;
    SerienListModel *serien() { return &m_serien; }
    QString openedTargetType() const { return opened().targetType; }
    QString firstColumnHeader() const;
    QString secondColumnHeader() const;

    const DetailGroup &resultDetailGroup() const { return m_resultGroup; }
    const DetailGroup &selectionDetailGroup() const { return m_selectionGroup; }
    TargetGroup resultGroup() const { return m_resultGroup.target; }
    QVariantMap resultGroupInfo() const;
    TargetGroup selectionGroup() const { return m_selectionGroup.target; }
    QVariantMap selectionGroupInfo() const;
    bool showGroup() const { return m_showGroup; }
    void setShowGroup(bool show);

    // Chip 0 is "Alle"; chip i is the i-th series.
    Q_INVOKABLE void chooseChip(int index);

    // Reads the series and shots again (after a change in the database view); they change when
    // the read answers.
    Q_INVOKABLE void reload();

    // Deletes the result; on success closeRequested() follows while the screen still exists.
    QCoro::Task<void> deleteResult();
    Q_INVOKABLE void requestDelete();

Q_SIGNALS:
    void scheibeChanged();
    void tabsChanged();
    void currentChanged();
    void targetStyleChanged();
    void loadedChanged();
    void selectionChanged();
    void showGroupChanged();
    void closeRequested();
    void notice(const QString &text, const QString &kind);

protected:
    void providerSet() override;
    void refresh(Inputs changed) override;

private:
    void scheduleLoad();
    void load();
    // The answer of the read: the stored series and shots (none once the result is gone).
    void takeRead(std::optional<ResultRecord> stored);
    void readFailed(const QString &reason);
    void settle();
    void updateCurrent();
    void updateSelection();

    OpenedResult m_result;
    Scheibe m_current;
    bool m_stored = false;
    bool m_settled = false;
    bool m_devMode = false;

    ErgebnisDetailData m_data;
    bool m_hasPositions = false;
    QStringList m_sumWarnings;
    QList<Treffer> m_allTreffer;
    QList<Treffer> m_filteredTreffer;
    DetailGroup m_resultGroup;
    DetailGroup m_selectionGroup;
    bool m_showGroup = false;
    QHash<qint64, qint64> m_shotNumbers;
    SerienListModel m_serien;
};
