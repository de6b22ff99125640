#pragma once

#include "models/scheibe.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ResultStore;

// The manual entry page: the form's values, its one validation run and the record it stores.
// Its inputs are the three option lists (the screen binds the settings' lists) and the store it
// writes to; nothing else of the application state reaches it. The first entry of each list is
// the default selection until one is chosen.
class ErgebnisErfassenController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList shooterOptions READ shooterOptions WRITE setShooterOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList disciplineOptions READ disciplineOptions WRITE setDisciplineOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList scoringOptions READ scoringOptions WRITE setScoringOptions NOTIFY optionsChanged)
    // Where a valid form is stored: an object that is a ResultStore (the application state).
    Q_PROPERTY(QObject *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int shooterIndex READ shooterIndex NOTIFY formChanged)
    Q_PROPERTY(int disciplineIndex READ disciplineIndex NOTIFY formChanged)
    Q_PROPERTY(int scoringIndex READ scoringIndex NOTIFY formChanged)
    Q_PROPERTY(QString resultText READ resultText WRITE setResultText NOTIFY formChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY formChanged)
    Q_PROPERTY(QString resultHint READ resultHint NOTIFY formChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY formChanged)
    Q_PROPERTY(int year READ year NOTIFY formChanged)
    Q_PROPERTY(int month READ month NOTIFY formChanged)
    Q_PROPERTY(int day READ day NOTIFY formChanged)
    Q_PROPERTY(int hour READ hour NOTIFY formChanged)
    Q_PROPERTY(int minute READ minute NOTIFY formChanged)
    // The date picker's bounds as "yyyy-MM-dd" (QML's Date would shift a QDate by the time zone).
    Q_PROPERTY(QString minimumDay READ minimumDay CONSTANT)
    Q_PROPERTY(QString maximumDay READ maximumDay NOTIFY formChanged)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY formChanged)
    Q_PROPERTY(bool attachmentIsImage READ attachmentIsImage NOTIFY formChanged)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY formChanged)
    Q_PROPERTY(QUrl attachmentUrl READ attachmentUrl NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
    Q_PROPERTY(QObject *noticeTarget READ noticeTarget WRITE setNoticeTarget NOTIFY noticeTargetChanged)
    Q_PROPERTY(QString shooterError READ shooterError NOTIFY formChanged)
    Q_PROPERTY(QString disciplineError READ disciplineError NOTIFY formChanged)
    Q_PROPERTY(QString scoringError READ scoringError NOTIFY formChanged)
    Q_PROPERTY(QString resultError READ resultError NOTIFY formChanged)

public:
    explicit ErgebnisErfassenController(QObject *parent = nullptr);

    const QStringList &shooterOptions() const { return m_shooterOptions; }
    const QStringList &disciplineOptions() const { return m_disciplineOptions; }
    const QStringList &scoringOptions() const { return m_scoringOptions; }
    void setShooterOptions(const QStringList &options);
    void setDisciplineOptions(const QStringList &options);
    void setScoringOptions(const QStringList &options);
    QObject *store() const { return m_store; }
    void setStore(QObject *store);
    // The entry a drop-down shows: the selection when it is in the list, else the first (-1: none).
    int shooterIndex() const { return shownIndex(m_shooterOptions, m_shooter); }
    int disciplineIndex() const { return shownIndex(m_disciplineOptions, m_discipline); }
    int scoringIndex() const { return shownIndex(m_scoringOptions, m_scoring); }
    const QString &shooter() const { return m_shooter; }
    const QString &discipline() const { return m_discipline; }
    const QString &scoring() const { return m_scoring; }
    const QString &resultText() const { return m_resultText; }
    void setResultText(const QString &text);
    QString resultTitle() const;
    QString resultHint() const;
    const QDateTime &dateTime() const { return m_dateTime; }
    QString dateText() const;
    QString timeText() const;
    int year() const { return m_dateTime.date().year(); }
    int month() const { return m_dateTime.date().month(); }
    int day() const { return m_dateTime.date().day(); }
    int hour() const { return m_dateTime.time().hour(); }
    int minute() const { return m_dateTime.time().minute(); }
    // The date picker's bounds: 1 January 2000 to one day after the present moment.
    static QDate minimumDate() { return QDate(2000, 1, 1); }
    static QDate maximumDate();
    QString minimumDay() const { return minimumDate().toString(Qt::ISODate); }
    QString maximumDay() const { return maximumDate().toString(Qt::ISODate); }
    QString attachmentPath() const { return m_attachmentPath.value_or(QString()); }
    bool hasAttachment() const { return m_attachmentPath.has_value(); }
    bool attachmentIsImage() const;
    QString attachmentName() const;
    QUrl attachmentUrl() const;
    bool saving() const { return m_saving; }
    const QString &shooterError() const { return m_shooterError; }
    const QString &disciplineError() const { return m_disciplineError; }
    const QString &scoringError() const { return m_scoringError; }
    const QString &resultError() const { return m_resultError; }

    Q_INVOKABLE void chooseShooter(int index);
    Q_INVOKABLE void chooseDiscipline(int index);
    Q_INVOKABLE void chooseScoring(int index);
    // A date from the picker (month 1-12): keeps hour and minute, seconds become 0.
    Q_INVOKABLE void pickDate(int year, int month, int day);
    // A time from the picker: keeps the day, seconds become 0.
    Q_INVOKABLE void pickTime(int hour, int minute);
    // A file from the open dialog or a photo from the camera; the file stays where it is.
    Q_INVOKABLE void setAttachment(const QUrl &file);
    Q_INVOKABLE void removeAttachment();
    // Validates, then stores; closes the page on success, reports a failure in a red notice.
    Q_INVOKABLE void save();
    // Where a failure of a save that ends after the page was left is shown: an object with
    // showNotice(text, kind, durationMs), the main window. The user must not believe it saved.
    QObject *noticeTarget() const { return m_noticeTarget; }
    void setNoticeTarget(QObject *target);

    // The form's validation run; sets the messages under the fields.
    bool validate();
    // The number a valid result text means: "," read as ".", finite and not negative.
    static std::optional<double> parseResult(const QString &text);
    // The record the form stores, its scheibenId taken from the given moment.
    Scheibe buildScheibe(const QDateTime &now) const;

Q_SIGNALS:
    void optionsChanged();
    void storeChanged();
    void formChanged();
    void closeRequested();
    // The result was stored under this id (just before closeRequested).
    void saved(qint64 id);
    void noticeTargetChanged();
    void notice(const QString &text, const QString &kind);

private:
    static int shownIndex(const QStringList &options, const QString &selection);
    // A new list for one drop-down; its selection takes the first entry while none is chosen.
    void setOptions(QStringList &list, QString &selection, const QStringList &options);
    QCoro::Task<void> write();

    QStringList m_shooterOptions;
    QStringList m_disciplineOptions;
    QStringList m_scoringOptions;
    QString m_shooter;
    QString m_discipline;
    QString m_scoring;
    QString m_resultText;
    QDateTime m_dateTime = QDateTime::currentDateTime();
    std::optional<QString> m_attachmentPath;
    bool m_saving = false;
    QString m_shooterError;
    QString m_disciplineError;
    QString m_scoringError;
    QString m_resultError;
    QPointer<QObject> m_noticeTarget;
    QPointer<QObject> m_store;
};
