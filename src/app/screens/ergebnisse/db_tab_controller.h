#pragma once

#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"
#include "opened_result.h"
#include "screen_controller.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The developer's "DB" tab of the result detail: the stored rows of one result, its series and
// their shots as they lie in the database, single values edited in place (only while devModeEdit
// is on), and re-parsing the result from its stored PDF.
//
// scheibeRows: {key, value, editable, editText} per column in Scheibe::toMap order.
// serien: per series {id, title, rows (as scheibeRows), shotTitle, shots}, shots being
// {id, cells: seven texts, editTexts: seven texts} in shotNumber order; shotColumns and
// shotHeaders name the seven columns, shotEditable says which of them can be edited.
class DbTabController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant scheibe READ scheibe WRITE setScheibe NOTIFY scheibeChanged)
    Q_PROPERTY(qint64 scheibeId READ scheibeId NOTIFY scheibeChanged)

    Q_PROPERTY(bool editing READ editing NOTIFY rowsChanged)
    Q_PROPERTY(QString reparseLabel READ reparseLabel NOTIFY rowsChanged)
    Q_PROPERTY(bool reparseEnabled READ reparseEnabled NOTIFY rowsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString scheibeTitle READ scheibeTitle NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList scheibeRows READ scheibeRows NOTIFY rowsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY serienChanged)
    Q_PROPERTY(QVariantList serien READ serien NOTIFY serienChanged)
    Q_PROPERTY(QStringList shotColumns READ shotColumns CONSTANT)
    Q_PROPERTY(QStringList shotHeaders READ shotHeaders NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList shotEditable READ shotEditable NOTIFY rowsChanged)

public:
    explicit DbTabController(QObject *parent = nullptr);

    QVariant scheibe() const;
    void setScheibe(const QVariant &scheibe);
    void setOpened(const Scheibe &scheibe);
    qint64 scheibeId() const { return m_result.opened().id.value_or(0); }

    bool editing() const { return provider() && provider()->devModeEdit(); }
    // "Kein Anhang gespeichert", "PDF neu parsen" (path ends in .pdf, any letter case) or
    // "Anhang ist kein PDF"; only the second one can be pressed.
    QString reparseLabel() const;
    static QString reparseLabelFor(const std::optional<QString> &pdfPath);
    bool reparseEnabled() const;
    bool busy() const { return m_busy; }
    QString scheibeTitle() const;
    QVariantList scheibeRows() const;

    bool loading() const { return !m_loaded; }
    QVariantList serien() const;
    QStringList shotColumns() const;
    QStringList shotHeaders() const;
    QVariantList shotEditable() const;

    // Whether the database view offers editing this column (whatever the switch says).
    static bool isEditable(const QString &table, const QString &column);

    // Stores the typed text (empty or "null" = NULL); on success the rows are read again and
    // edited() follows, on refusal editFailed() with the message and a red notice.
    QCoro::Task<void> saveValue(QString table, qint64 id, QString column, QString text);
    Q_INVOKABLE void save(const QString &table, qint64 id, const QString &column, const QString &text);

    // Re-imports the result from its PDF; on success a green notice and closeRequested().
    QCoro::Task<void> reparseScheibe();
    Q_INVOKABLE void reparse();

    // Reads the series and shots again (on the database worker; serienChanged follows).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void scheibeChanged();
    void rowsChanged();
    void serienChanged();
    void busyChanged();
    void edited();
    void editFailed(const QString &message);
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
    // The stored record with the opened id, or the opened record once it is gone.
    Scheibe current() const;
    QVariantList rowsOf(const QString &table, const RecordMap &map) const;

    OpenedResult m_result;
    bool m_loaded = false;
    bool m_busy = false;
    QList<Serie> m_serien;
    QList<QList<Treffer>> m_treffer; // entry i: the shots of m_serien[i]
};
