#pragma once

#include "block_list_row.h"
#include "scheibe.h"
#include "text_pool.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// A stored result as a long list keeps it: 104 bytes with its texts, where a Scheibe takes 240
// and its file path as many again. Repeated texts are TextPool handles; the file path is its
// folder (a handle) and its file name in UTF-8, kept in place when short. A result whose values
// do not fit these fields (a date outside the years 1 to 9999, counts beyond 32 bits, a name that
// UTF-8 cannot carry) is kept whole on the heap instead. scheibe() gives back the very values
// the row was made from; the accessors below read single fields without making the whole result.
class ScheibeRow
{
public:
    ScheibeRow();
    explicit ScheibeRow(const Scheibe &s);
    ScheibeRow(const ScheibeRow &other);
    ScheibeRow(ScheibeRow &&other) noexcept;
    ScheibeRow &operator=(const ScheibeRow &other);
    ScheibeRow &operator=(ScheibeRow &&other) noexcept;
    ~ScheibeRow();

    // A row straight from stored cells (a list being read): texts already in the pool, the file
    // path as its folder and its UTF-8 file name.
    struct Cells
    {
        std::optional<qint64> id;
        qint64 scheibenId = 0;
        DateTimeValue date;
        double totalRing = 0;
        double totalRing01 = 0;
        qint64 innerZehner = 0;
        std::optional<double> bestTeiler;
        qint64 seriesCount = 0;
        TextPool::Handle shooterName = TextPool::null;
        TextPool::Handle discipline = TextPool::null;
        TextPool::Handle shooterClass = TextPool::null;
        TextPool::Handle targetType = TextPool::null;
        TextPool::Handle scoringFormat = TextPool::null;
        bool hasPdfPath = false;
        TextPool::Handle pdfFolder = TextPool::null; // up to and with the last '/'
        QByteArrayView pdfName;                      // the rest, UTF-8
    };
    explicit ScheibeRow(const Cells &cells);
    // Splits a UTF-8 path into its folder (with the last '/') and its file name.
    static qsizetype folderLength(QByteArrayView utf8Path);

    Scheibe scheibe() const;
    std::optional<qint64> id() const;
    DateTimeValue date() const;
    QString shooterName() const;
    QString discipline() const;

private:
    enum Flag : quint8 {
        HasId = 1,
        HasBestTeiler = 2,
        HasPdfPath = 4,
        NullPdfPath = 8, // a path present but null
        NameOnHeap = 16,
        Whole = 32, // the result is kept whole on the heap (m_whole)
    };
    static constexpr int inlineName = 22;

    bool isWhole() const { return m_flags & Whole; }
    const Scheibe &whole() const;
    QByteArrayView name() const;
    void setName(QByteArrayView utf8);
    void keepWhole(const Scheibe &s);
    void release();
    void copyFrom(const ScheibeRow &other);

    qint64 m_id = 0;
    qint64 m_scheibenId = 0;
    quint64 m_date = 0; // DateTimeValue::packed
    double m_totalRing = 0;
    double m_totalRing01 = 0;
    double m_bestTeiler = 0;
    qint32 m_innerZehner = 0;
    qint32 m_seriesCount = 0;
    TextPool::Handle m_shooterName = TextPool::null;
    TextPool::Handle m_discipline = TextPool::null;
    TextPool::Handle m_shooterClass = TextPool::null;
    TextPool::Handle m_targetType = TextPool::null;
    TextPool::Handle m_scoringFormat = TextPool::null;
    TextPool::Handle m_pdfFolder = TextPool::null;
    // The file name in place (inlineName bytes), or a pointer to it (and its size) or to the whole
    // result; then its size in place and the flags.
    alignas(8) char m_tail[inlineName] = {};
    quint8 m_nameSize = 0;
    quint8 m_flags = 0;
};
static_assert(sizeof(ScheibeRow) == 104);
Q_DECLARE_TYPEINFO(ScheibeRow, Q_RELOCATABLE_TYPE);

template<>
struct BlockListRow<Scheibe>
{
    using Row = ScheibeRow;
    static Scheibe value(const Row &row) { return row.scheibe(); }
    static Row row(Scheibe &&value) { return ScheibeRow(value); }
};
