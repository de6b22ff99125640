#pragma once

#include "ergebnis_detail_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QPagedPaintDevice;
class ResultSheet;

// "Drucken / als PDF speichern" of the result detail: the printed sheet (ResultSheet) of the
// result the detail shows, with the series and shots it has read, saved as a PDF where the user
// chooses, or, where Qt's print dialog is built in, printed on a printer. The sheet is drawn on a
// thread of its own; the outcome comes as a notice. One job at a time.
class ErgebnisDruckController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ErgebnisDetailController *detail READ detail WRITE setDetail NOTIFY detailChanged)
    // Whether the detail has read the series and shots, so the sheet can be drawn.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Whether this build offers printing on a printer (Qt Print Support).
    Q_PROPERTY(bool canPrint READ canPrint CONSTANT)
    Q_PROPERTY(QString proposedName READ proposedName NOTIFY readyChanged)
    Q_PROPERTY(QUrl proposedFolder READ proposedFolder CONSTANT)

public:
    explicit ErgebnisDruckController(QObject *parent = nullptr);
    ~ErgebnisDruckController() override;

    ErgebnisDetailController *detail() const { return m_detail; }
    void setDetail(ErgebnisDetailController *detail);
    bool ready() const;
    bool busy() const { return m_busy; }
    static bool canPrint();
    QString proposedName() const;
    QUrl proposedFolder() const;

    // Writes the sheet as a PDF to the file the user chose in the save dialog.
    Q_INVOKABLE void saveTo(const QUrl &target);
    // Opens the print dialog; on "Drucken" the sheet goes to the chosen printer. Nothing where
    // printing is not built in.
    Q_INVOKABLE void print();

Q_SIGNALS:
    void detailChanged();
    void readyChanged();
    void busyChanged();
    void notice(const QString &text, const QString &kind);

private:
    ResultSheet sheet() const;
    // Runs the drawing off the UI thread and tells the outcome with the given success text.
    QCoro::Task<void> run(std::function<void()> work, QString success);
    void setBusy(bool busy);

    QPointer<ErgebnisDetailController> m_detail;
    bool m_busy = false;
};
