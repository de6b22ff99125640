#include "ergebnisse_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

Scheibe result(const QString &date, const QString &discipline = QStringLiteral("LG"), double ring = 385,
               double ring01 = 401.2, const QString &format = QStringLiteral("ring"))
{
    Scheibe s;
    s.id = qHash(date + discipline);
    s.scheibenId = 1;
    s.shooterName = QStringLiteral("Muster, Max");
    s.discipline = discipline;
    s.date = *DateTimeValue::parseIso(date);
    s.totalRing = ring;
    s.totalRing01 = ring01;
    s.scoringFormat = format;
    return s;
}

// n results, one per day going back from 2024-03-31 (newest first, as the application state lists them).
QList<Scheibe> daily(int n)
{
    QList<Scheibe> list;
    QDate day(2024, 3, 31);
    for (int i = 0; i < n; ++i, day = day.addDays(-1))
        list << result(day.toString(Qt::ISODate) + QStringLiteral("T10:00:00.000"), QStringLiteral("LG %1").arg(i));
    return list;
}

QVariant roleAt(const ErgebnisseListModel &model, int row, int role)
{
    return model.data(model.index(row), role);
}

QStringList headers(const ErgebnisseListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (roleAt(model, row, ErgebnisseListModel::IsHeaderRole).toBool())
            list << roleAt(model, row, ErgebnisseListModel::TitleRole).toString() + QLatin1Char('|')
                        + roleAt(model, row, ErgebnisseListModel::SubtitleRole).toString() + QLatin1Char('|')
                        + (roleAt(model, row, ErgebnisseListModel::ExpandedRole).toBool() ? "open" : "closed");
    }
    return list;
}

} // namespace

class TestErgebnisseListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Month keys come from the local date; fix the zone so that a UTC late evening is tested.
        qputenv("TZ", "Europe/Berlin");
    }

    void flatUpToTwentyGroupedFromTwentyOne()
    {
        ErgebnisseListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        model.setScheiben(daily(20), false);
        QVERIFY(!model.grouped());
        QCOMPARE(model.rowCount(), 20);
        for (int row = 0; row < 20; ++row) {
            QVERIFY(!roleAt(model, row, ErgebnisseListModel::IsHeaderRole).toBool());
            QCOMPARE(roleAt(model, row, ErgebnisseListModel::ResultIndexRole).toInt(), row);
        }

        // 21 results over March and February: March first and open, February closed.
        model.setScheiben(daily(21), false);
        QVERIFY(model.grouped());
        QCOMPARE(headers(model), QStringList({"März 2024|21 Ergebnisse|open"}));
        model.setScheiben(daily(40), false);
        QCOMPARE(headers(model), QStringList({"März 2024|31 Ergebnisse|open", "Februar 2024|9 Ergebnisse|closed"}));
        QCOMPARE(model.rowCount(), 1 + 31 + 1);
        // Cards of the open month keep the order they were given in.
        for (int row = 1; row <= 31; ++row)
            QCOMPARE(roleAt(model, row, ErgebnisseListModel::ResultIndexRole).toInt(), row - 1);

        model.setScheiben({}, false);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.resultCount(), 0);
    }

    void groupsNewestMonthFirstAcrossYears()
    {
        // December 2023 and January 2024: the section of the later year comes first.
        QList<Scheibe> list;
        for (int i = 0; i < 20; ++i)
            list << result(QStringLiteral("2023-12-%1T10:00:00.000").arg(20 - i, 2, 10, QLatin1Char('0')));
        list.prepend(result(QStringLiteral("2024-01-05T10:00:00.000")));
        // Late on New Year's Eve in UTC is already January in Berlin.
        list.prepend(result(QStringLiteral("2023-12-31T23:30:00.000Z")));

        ErgebnisseListModel model;
        model.setScheiben(list, false);
        QCOMPARE(headers(model),
                 QStringList({"Januar 2024|2 Ergebnisse|open", "Dezember 2023|20 Ergebnisse|closed"}));
        QCOMPARE(roleAt(model, 1, ErgebnisseListModel::DateTextRole).toString(), "01.01.2024 00:30");
    }

    // A month that comes back later in the list (times of other zones interleave) is one group, its
    // cards in list order, whether the months are found here or handed in with the list.
    void monthSplitAcrossTheList()
    {
        QList<Scheibe> list = daily(22); // March 31 back to March 10
        list.insert(2, result(QStringLiteral("2024-02-29T12:00:00.000")));
        ErgebnisseListModel found;
        QAbstractItemModelTester tester(&found, QAbstractItemModelTester::FailureReportingMode::QtTest);
        found.setScheiben(list, false);
        ErgebnisseListModel given;
        given.setScheiben(list, ScheibenList::monthRuns(list, LocalClock()), false);
        for (ErgebnisseListModel *model : {&found, &given}) {
            QCOMPARE(headers(*model), QStringList({"März 2024|22 Ergebnisse|open", "Februar 2024|1 Ergebnisse|closed"}));
            QList<int> cards;
            for (int row = 1; row <= 22; ++row)
                cards << roleAt(*model, row, ErgebnisseListModel::ResultIndexRole).toInt();
            QList<int> expected{0, 1};
            for (int i = 3; i < 23; ++i)
                expected << i;
            QCOMPARE(cards, expected);
            model->toggleGroup(23);
            QCOMPARE(model->rowCount(), 25);
            QCOMPARE(roleAt(*model, 24, ErgebnisseListModel::ResultIndexRole).toInt(), 2);
            model->toggleGroup(0);
            QCOMPARE(model->rowCount(), 3);
            model->toggleGroup(0);
            QCOMPARE(roleAt(*model, 3, ErgebnisseListModel::ResultIndexRole).toInt(), 3);
        }
    }

    void monthNames()
    {
        const QStringList expected{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(ErgebnisseListModel::monthTitle(QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0'))),
                     expected[m - 1] + " 2024");
    }

    void expandingAndCollapsing()
    {
        ErgebnisseListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setScheiben(daily(40), false);
        const int februaryHeader = 32;
        QCOMPARE(roleAt(model, februaryHeader, ErgebnisseListModel::TitleRole).toString(), "Februar 2024");

        model.toggleGroup(februaryHeader);
        QCOMPARE(model.rowCount(), 1 + 31 + 1 + 9);
        QCOMPARE(roleAt(model, februaryHeader + 1, ErgebnisseListModel::ResultIndexRole).toInt(), 31);
        model.toggleGroup(0);
        QCOMPARE(model.rowCount(), 1 + 1 + 9);
        QCOMPARE(headers(model), QStringList({"März 2024|31 Ergebnisse|closed", "Februar 2024|9 Ergebnisse|open"}));
        // A card row is not a header: nothing happens.
        model.toggleGroup(2);
        QCOMPARE(model.rowCount(), 11);

        // An update with the same months keeps what the user opened and closed; rows of the same
        // shape change in place, so the view keeps its delegates ...
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QList<Scheibe> replaced = daily(40);
        replaced[35].discipline = QStringLiteral("LP 3x20");
        model.setScheiben(replaced, false);
        QCOMPARE(headers(model), QStringList({"März 2024|31 Ergebnisse|closed", "Februar 2024|9 Ergebnisse|open"}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(roleAt(model, 2 + 35 - 31, ErgebnisseListModel::TitleRole).toString(), QStringLiteral("LP 3x20"));
        // ... while one more card in an open month is a new shape: a row more, no reset.
        QSignalSpy renewed(&model, &ErgebnisseListModel::rowsRenewed);
        QCOMPARE(renewed.count(), 0);
        QList<Scheibe> more = daily(40);
        more.insert(35, result(QStringLiteral("2024-02-25T12:00:00.000")));
        model.setScheiben(more, false);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(renewed.count(), 1);
        QCOMPARE(headers(model), QStringList({"März 2024|31 Ergebnisse|closed", "Februar 2024|10 Ergebnisse|open"}));
        QCOMPARE(model.rowCount(), 1 + 1 + 10);
        model.setScheiben(daily(40), false);
        // ... and a new newest month opens.
        QList<Scheibe> withApril = daily(40);
        withApril.prepend(result(QStringLiteral("2024-04-02T09:00:00.000")));
        model.setScheiben(withApril, false);
        QCOMPARE(headers(model), QStringList({"April 2024|1 Ergebnisse|open", "März 2024|31 Ergebnisse|closed",
                                              "Februar 2024|9 Ergebnisse|open"}));
    }

    // An update keeps the view's delegates: the rows shown are matched to the new rows run by
    // run, only the surplus rows are removed or inserted, and no kept row turns from card to
    // header or back. Whatever the matching, the rows end as a fresh list's.
    void updatesKeepTheRowsOfEachKind_data()
    {
        QTest::addColumn<QList<Scheibe>>("shown");
        QTest::addColumn<QList<Scheibe>>("next");
        QTest::addColumn<int>("kept");

        const QList<Scheibe> seventy = daily(70); // March 31, February 29, January 10
        QList<Scheibe> everyOther;                 // March 16, February 15, January 4 (a filter)
        for (int i = 0; i < seventy.size(); i += 2)
            everyOther << seventy[i];
        QList<Scheibe> withApril = daily(40);
        withApril.prepend(result(QStringLiteral("2024-04-02T09:00:00.000")));
        QList<Scheibe> more = daily(40);
        more.insert(5, result(QStringLiteral("2024-03-26T12:00:00.000")));

        // header, 31 cards, header | header, 32 cards, header
        QTest::newRow("a card more in the open month") << daily(40) << more << 33;
        // header, 31 cards, 2 headers | header, 16 cards, 2 headers
        QTest::newRow("fewer cards in the open month") << seventy << everyOther << 19;
        QTest::newRow("more cards in the open month") << everyOther << seventy << 19;
        // header, 31 cards, header | April: header, card; March (still open): header, 31 cards; header
        QTest::newRow("a new month on top") << daily(40) << withApril << 3;
        QTest::newRow("flat, fewer") << daily(15) << daily(12) << 12;
        QTest::newRow("grouped to flat") << daily(40) << daily(10) << 0;
        QTest::newRow("flat to grouped") << daily(10) << daily(40) << 0;
        QTest::newRow("to nothing") << daily(10) << QList<Scheibe>() << 0;
    }

    void updatesKeepTheRowsOfEachKind()
    {
        QFETCH(QList<Scheibe>, shown);
        QFETCH(QList<Scheibe>, next);
        QFETCH(int, kept);
        const auto rows = [](const ErgebnisseListModel &model) {
            QStringList list;
            for (int row = 0; row < model.rowCount(); ++row) {
                const bool header = roleAt(model, row, ErgebnisseListModel::IsHeaderRole).toBool();
                list << (header ? QStringLiteral("H ") : QStringLiteral("C "))
                            + roleAt(model, row, ErgebnisseListModel::TitleRole).toString() + QLatin1Char('|')
                            + roleAt(model, row, ErgebnisseListModel::SubtitleRole).toString() + QLatin1Char('|')
                            + roleAt(model, row, ErgebnisseListModel::DateTextRole).toString() + QLatin1Char('|')
                            + (roleAt(model, row, ErgebnisseListModel::ExpandedRole).toBool() ? "open" : "");
            }
            return list;
        };

        ErgebnisseListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setScheiben(shown, false);
        QList<QPersistentModelIndex> delegates;
        QList<bool> wasHeader;
        for (int row = 0; row < model.rowCount(); ++row) {
            delegates << QPersistentModelIndex(model.index(row));
            wasHeader << roleAt(model, row, ErgebnisseListModel::IsHeaderRole).toBool();
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setScheiben(next, false);

        // The rows as a list built afresh from the same results (and the same months opened).
        ErgebnisseListModel fresh;
        fresh.setScheiben(shown, false);
        fresh.setScheiben(next, false);
        QCOMPARE(rows(model), rows(fresh));
        QCOMPARE(resets.count(), next.isEmpty() ? 1 : 0);
        int stillThere = 0;
        for (int i = 0; i < delegates.size(); ++i) {
            if (!delegates[i].isValid())
                continue;
            ++stillThere;
            QCOMPARE(roleAt(model, delegates[i].row(), ErgebnisseListModel::IsHeaderRole).toBool(), wasHeader[i]);
        }
        QCOMPARE(stillThere, kept);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("ring");
        QTest::addColumn<double>("ring01");
        QTest::addColumn<QString>("circle");
        QTest::addColumn<QString>("score");

        QTest::newRow("zehntel") << "zehntel" << 385.0 << 401.25 << "401" << "401.3 (385)";
        QTest::newRow("ring") << "ring" << 385.0 << 401.25 << "385" << "385 (401.3)";
        QTest::newRow("other format is ring") << "ZEHNTEL" << 385.0 << 401.25 << "385" << "385 (401.3)";
        QTest::newRow("zehntel half up") << "zehntel" << 99.0 << 100.5 << "101" << "100.5 (99)";
        QTest::newRow("ring half up") << "ring" << 96.5 << 100.05 << "97" << "97 (100.1)";
    }

    void cardTexts()
    {
        QFETCH(QString, format);
        QFETCH(double, ring);
        QFETCH(double, ring01);
        QFETCH(QString, circle);
        QFETCH(QString, score);
        ErgebnisseListModel model;
        model.setScheiben({result(QStringLiteral("2024-03-05T18:07:00.000"), "LG 40", ring, ring01, format)}, false);
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::CircleTextRole).toString(), circle);
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::ScoreTextRole).toString(), score);
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::TitleRole).toString(), "LG 40");
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::SubtitleRole).toString(), "Muster, Max");
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::DateTextRole).toString(), "05.03.2024 18:07");
    }

    void shooterFilterDropsTheNameLine()
    {
        ErgebnisseListModel model;
        model.setScheiben(daily(3), true);
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::SubtitleRole).toString(), QString());
        QCOMPARE(roleAt(model, 0, ErgebnisseListModel::DateTextRole).toString(), "31.03.2024 10:00");
    }

    void scheibeOfARow()
    {
        ErgebnisseListModel model;
        model.setScheiben(daily(40), false);
        QVERIFY(!model.scheibeAt(0).isValid()); // header
        QCOMPARE(model.scheibeAt(3).value<Scheibe>().discipline, "LG 2");
        QVERIFY(!model.scheibeAt(99).isValid());
    }

    // The selection finds its card by the result's place in the list order; a result whose date
    // was changed meanwhile, or one that is gone, must still be told right.
    void rowOfAResult_data()
    {
        QTest::addColumn<int>("index");     // the result in daily(40), before any change
        QTest::addColumn<QString>("date");  // the date the selection still carries ("" = as listed)
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("row");       // -1: not shown (gone, or in a closed month)

        QTest::newRow("newest") << 0 << QString() << true << 1;
        QTest::newRow("last of the open month") << 30 << QString() << true << 31;
        QTest::newRow("in a closed month") << 31 << QString() << true << -1;
        QTest::newRow("date changed since") << 5 << QStringLiteral("2023-01-01T10:00:00.000") << true << 6;
        QTest::newRow("gone") << -1 << QString() << false << -1;
    }

    void rowOfAResult()
    {
        QFETCH(int, index);
        QFETCH(QString, date);
        QFETCH(bool, listed);
        QFETCH(int, row);
        const QList<Scheibe> list = daily(40);
        ErgebnisseListModel model;
        model.setScheiben(list, false);
        Scheibe selected = index >= 0 ? list.at(index) : result(QStringLiteral("2024-03-15T11:00:00.000"), QStringLiteral("X"));
        if (!date.isEmpty())
            selected.date = *DateTimeValue::parseIso(date);
        QCOMPARE(model.containsResult(selected), listed);
        QCOMPARE(model.rowOfResult(selected), row);
        if (row >= 0)
            QCOMPARE(model.scheibeForRow(row)->id, list.at(index).id);
    }
};

QTEST_MAIN(TestErgebnisseListModel)
#include "tst_ergebnisse_list_model.moc"
