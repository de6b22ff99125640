/*
 * Turns the stored rows of the scheiben, serien and treffer tables into the nested backup list,
 * and reads such a list back into ResultRecord values. exportRows hangs each shot under its series
 * and each series under its result by their parent ids, then hands the results out as one array.
 * readRows walks that array level by level. tableRow copies each object without its id, parent id
 * and nested list, and rejects any key that is not a column. nestedList demands the nested array,
 * and readRecord turns the copy into a model record. Each fault is thrown as a FormatError that
 * starts with its place.
 */
#include "backup_rows.h"

#include "ringfolio_error.h"

#include <unordered_map>
#include <utility>

namespace BackupRows {
namespace {

// Moves each child row into the list under listKey of the parent its parentKey names. A child
// whose parent is missing is left out (the foreign keys never allow one).
void nest(std::vector<RecordMap> &parents, std::vector<RecordMap> &children, const char *parentKey,
          const char *listKey)
{
    // The pointers stay valid because parents is neither resized nor reordered while the map is in
    // use.
    std::unordered_map<qint64, RecordMap *> byId;
    byId.reserve(parents.size());
    for (RecordMap &parent : parents) {
        // Every parent gets an empty list even when it has no children, so readRows finds the
        // nested array on each level.
        parent[listKey] = RecordMap::array();
        byId.emplace(parent["id"].get<qint64>(), &parent);
    }
    for (RecordMap &child : children) {
        const auto found = byId.find(child[parentKey].get<qint64>());
        if (found != byId.end())
            (*found->second)[listKey].push_back(std::move(child));
    }
}

// Columns of scheiben with a table default that an older backup may leave out.
const std::pair<const char *, qint64> scheibenDefaults[] = {{"innerZehner", 0}, {"seriesCount", 0}};

// A copy of a backup row for one table: without "id", the parent id and the nested list, with
// every key checked against the schema so that no key from a file ever reaches SQL text.
RecordMap tableRow(const QString &table, const RecordMap &row, const char *nestedKey, const char *parentKey,
                   const QString &where)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("%1: Eintrag ist kein Objekt").arg(where));
    // The column lists are looked up once per process; table must be one of these three names, and
    // each call in readRows passes one of them.
    static const QStringList tables{QStringLiteral("scheiben"), QStringLiteral("serien"), QStringLiteral("treffer")};
    static const QList<QStringList> columnsByTable{DatabaseHelper::columnsOf(tables[0]),
                                                   DatabaseHelper::columnsOf(tables[1]),
                                                   DatabaseHelper::columnsOf(tables[2])};
    const QStringList &columns = columnsByTable[tables.indexOf(table)];
    RecordMap copy = RecordMap::object();
    for (auto it = row.begin(); it != row.end(); ++it) {
        // These keys are dropped before the column check, so a row's id, its parent id and its
        // nested list are allowed but not copied.
        if (it.key() == "id" || (nestedKey && it.key() == nestedKey) || (parentKey && it.key() == parentKey))
            continue;
        const QString key = QString::fromStdString(it.key());
        if (!columns.contains(key))
            throw FormatError(QStringLiteral("%1: „%2“ ist keine Spalte der Tabelle %3").arg(where, key, table));
        copy[it.key()] = it.value();
    }
    if (parentKey)
        copy[parentKey] = 0; // set by the writer from the nesting
    return copy;
}

const RecordMap &nestedList(const RecordMap &row, const char *key, const QString &where)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_array())
        throw FormatError(QStringLiteral("%1: „%2“ fehlt oder ist keine Liste").arg(where, QLatin1String(key)));
    return *it;
}

template<typename Record>
Record readRecord(const RecordMap &row, const QString &where)
{
    try {
        return Record::fromMap(row);
    } catch (const RecordFormatError &e) {
        throw FormatError(where + QStringLiteral(": ") + e.message());
    }
}

} // namespace

RecordMap exportRows(DatabaseHelper::TableRows tables)
{
    // Shots go into the series first, and then the series, already holding their shots, are moved
    // into the results. In the other order the series would be moved out before they got their
    // shots.
    nest(tables.serien, tables.treffer, "serieId", "treffer");
    nest(tables.scheiben, tables.serien, "scheibeId", "serien");
    RecordMap list = RecordMap::array();
    for (RecordMap &row : tables.scheiben)
        list.push_back(std::move(row));
    return list;
}

QList<ResultRecord> readRows(const RecordMap &rows)
{
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Die Sicherung enthält keine Liste von Ergebnissen"));
    QList<ResultRecord> records;
    records.reserve(qsizetype(rows.size()));
    int index = 0;
    for (const RecordMap &row : rows) {
        ++index;
        const QString where = QStringLiteral("Ergebnis %1").arg(index);
        // For the second entry this reads "Ergebnis 2". Series and shots append ", Serie 3" and ",
        // Treffer 1", each counted from 1.
        RecordMap scheibeRow = tableRow(QStringLiteral("scheiben"), row, "serien", nullptr, where);
        // Defaults are filled in only after the check and only for absent keys, so a value from
        // the file always wins.
        for (const auto &[column, value] : scheibenDefaults) {
            if (!scheibeRow.contains(column))
                scheibeRow[column] = value;
        }
        const RecordMap &serien = nestedList(row, "serien", where);
        ResultRecord record;
        record.scheibe = readRecord<Scheibe>(scheibeRow, where);

        int serieIndex = 0;
        for (const RecordMap &serie : serien) {
            ++serieIndex;
            const QString serieWhere = QStringLiteral("%1, Serie %2").arg(where).arg(serieIndex);
            const RecordMap serieRow = tableRow(QStringLiteral("serien"), serie, "treffer", "scheibeId", serieWhere);
            const RecordMap &treffer = nestedList(serie, "treffer", serieWhere);
            record.serien.append(readRecord<Serie>(serieRow, serieWhere));

            QList<Treffer> shots;
            int shotIndex = 0;
            for (const RecordMap &shot : treffer) {
                ++shotIndex;
                const QString shotWhere = QStringLiteral("%1, Treffer %2").arg(serieWhere).arg(shotIndex);
                shots.append(readRecord<Treffer>(tableRow(QStringLiteral("treffer"), shot, nullptr, "serieId", shotWhere),
                                                 shotWhere));
            }
            // treffer gets one list per series, including empty ones, so its lists line up by
            // index with record.serien.
            record.treffer.append(std::move(shots));
        }
        records.append(std::move(record));
    }
    return records;
}

} // namespace BackupRows
