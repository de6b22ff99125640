/*
 * Packs a Scheibe into a fixed-size ScheibeRow and unpacks it again. A row takes one of two forms.
 * The compact form holds pooled text handles, a packed date, 32-bit counts, a folder handle and a
 * UTF-8 file name kept inline or on the heap. When a value does not fit, the row holds instead a
 * heap copy of the whole Scheibe, with its pointer in m_tail. m_flags records the form and the
 * optional fields present, and release, copyFrom and the moves all decide by it what the row owns.
 */
#include "scheibe_row.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

bool isAscii(QByteArrayView utf8)
{
    for (char c : utf8) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// The fields that a Scheibe and the cells of its row name alike, from one to the other.
template<typename From, typename To>
void copyNumbers(const From &from, To &to)
{
    to.id = from.id;
    to.scheibenId = from.scheibenId;
    to.date = from.date;
    to.totalRing = from.totalRing;
    to.totalRing01 = from.totalRing01;
    to.innerZehner = from.innerZehner;
    to.bestTeiler = from.bestTeiler;
    to.seriesCount = from.seriesCount;
}

template<typename T>
T readAt(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template<typename T>
void writeAt(char *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

} // namespace

ScheibeRow::ScheibeRow()
    : ScheibeRow(Scheibe())
{
}

ScheibeRow::ScheibeRow(const Scheibe &s)
{
    // packed() is empty for a date the row cannot hold, and the counts are stored as qint32: an
    // innerZehner of 3000000000 exceeds 2147483647, so the result goes to the heap whole.
    if (!s.date.packed() || !fitsInt32(s.innerZehner) || !fitsInt32(s.seriesCount)) {
        keepWhole(s);
        return;
    }
    Cells cells;
    copyNumbers(s, cells);
    cells.shooterName = TextPool::intern(s.shooterName);
    cells.discipline = TextPool::intern(s.discipline);
    cells.shooterClass = TextPool::intern(s.shooterClass);
    cells.targetType = TextPool::intern(s.targetType);
    cells.scoringFormat = TextPool::intern(s.scoringFormat);
    QByteArray name;
    if (s.pdfPath && !s.pdfPath->isNull()) {
        // lastIndexOf gives -1 without a slash, so folder is 0 and the whole path is the name; for
        // "a/b.pdf" folder is 2 and rest is "b.pdf".
        const qsizetype folder = s.pdfPath->lastIndexOf(QLatin1Char('/')) + 1;
        const QStringView rest = QStringView(*s.pdfPath).mid(folder);
        name = rest.toUtf8();
        // Lone surrogates do not survive UTF-8: such a result is kept as it is.
        const bool ascii = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() < 0x80; });
        // An ASCII name always survives the round trip, so only other names pay for the decode and
        // compare.
        if (!ascii && QString::fromUtf8(name) != rest) {
            keepWhole(s);
            return;
        }
        cells.hasPdfPath = true;
        // With no folder the handle is null, which scheibe() turns back into an empty prefix.
        cells.pdfFolder = folder > 0 ? TextPool::intern(s.pdfPath->left(folder)) : TextPool::null;
        // pdfName only views the local name, which stays alive until the Cells constructor below
        // has copied it.
        cells.pdfName = name;
    }
    *this = ScheibeRow(cells); // in its usual form: the checks above are those that keep it whole
    // A present but null path skips the branch above; both flags make scheibe() give back an
    // engaged optional holding a null QString, unlike an empty path.
    if (s.pdfPath && s.pdfPath->isNull())
        m_flags |= HasPdfPath | NullPdfPath;
}

ScheibeRow::ScheibeRow(const Cells &cells)
{
    const std::optional<quint64> date = cells.date.packed();
    // The same limits as the Scheibe constructor, plus a name whose bytes change on a UTF-8 decode
    // and re-encode, as read cells may carry.
    if (!date || !fitsInt32(cells.innerZehner) || !fitsInt32(cells.seriesCount)
        || (cells.hasPdfPath && !isAscii(cells.pdfName)
            && QString::fromUtf8(cells.pdfName).toUtf8() != cells.pdfName.toByteArray())) {
        // Not the usual row (or a name that is not UTF-8): kept whole, the name decoded as UTF-8.
        Scheibe s;
        copyNumbers(cells, s);
        s.shooterName = TextPool::text(cells.shooterName);
        s.discipline = TextPool::text(cells.discipline);
        s.shooterClass = TextPool::text(cells.shooterClass);
        if (cells.hasPdfPath)
            s.pdfPath = TextPool::text(cells.pdfFolder) + QString::fromUtf8(cells.pdfName);
        s.targetType = TextPool::text(cells.targetType);
        s.scoringFormat = TextPool::text(cells.scoringFormat);
        keepWhole(s);
        return;
    }
    // The flags tell absent fields apart, since the plain members below hold 0 for an absent id or
    // bestTeiler.
    m_flags = (cells.id ? HasId : 0) | (cells.bestTeiler ? HasBestTeiler : 0) | (cells.hasPdfPath ? HasPdfPath : 0);
    m_id = cells.id.value_or(0);
    m_scheibenId = cells.scheibenId;
    m_date = *date;
    m_totalRing = cells.totalRing;
    m_totalRing01 = cells.totalRing01;
    m_bestTeiler = cells.bestTeiler.value_or(0);
    m_innerZehner = qint32(cells.innerZehner);
    m_seriesCount = qint32(cells.seriesCount);
    m_shooterName = cells.shooterName;
    m_discipline = cells.discipline;
    m_shooterClass = cells.shooterClass;
    m_targetType = cells.targetType;
    m_scoringFormat = cells.scoringFormat;
    if (cells.hasPdfPath) {
        m_pdfFolder = cells.pdfFolder;
        // setName comes after the flags are set because a long name ORs NameOnHeap into them.
        setName(cells.pdfName);
    }
}

qsizetype ScheibeRow::folderLength(QByteArrayView utf8Path)
{
    // One past the last '/', or 0 when there is none: "x/y/z.pdf" gives 4, leaving "z.pdf" as the
    // name.
    return utf8Path.lastIndexOf('/') + 1;
}

ScheibeRow::ScheibeRow(const ScheibeRow &other)
{
    copyFrom(other);
}

ScheibeRow::ScheibeRow(ScheibeRow &&other) noexcept
{
    // A bitwise copy of every member, the pointer in m_tail included, moves the row whole, which
    // is also why the type is declared relocatable.
    std::memcpy(static_cast<void *>(this), &other, sizeof(ScheibeRow));
    other.m_flags = 0; // the heap part, if any, is ours now
}

ScheibeRow &ScheibeRow::operator=(const ScheibeRow &other)
{
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

ScheibeRow &ScheibeRow::operator=(ScheibeRow &&other) noexcept
{
    if (this != &other) {
        release();
        std::memcpy(static_cast<void *>(this), &other, sizeof(ScheibeRow));
        other.m_flags = 0;
    }
    return *this;
}

ScheibeRow::~ScheibeRow()
{
    release();
}

void ScheibeRow::release()
{
    // keepWhole sets Whole alone, so at most one of the two owned kinds applies, and m_tail holds
    // the pointer for either.
    if (m_flags & Whole)
        delete readAt<Scheibe *>(m_tail);
    else if (m_flags & NameOnHeap)
        delete[] readAt<char *>(m_tail);
    m_flags = 0;
}

void ScheibeRow::copyFrom(const ScheibeRow &other)
{
    // This also copies other's pointer; the branches below replace it with an allocation of this
    // row's own, so two rows never free the same memory.
    std::memcpy(static_cast<void *>(this), &other, sizeof(ScheibeRow));
    if (other.m_flags & Whole)
        writeAt(m_tail, new Scheibe(other.whole()));
    else if (other.m_flags & NameOnHeap) {
        // NameOnHeap is dropped so that setName, which allocates again for a name over 22 bytes,
        // sets it back for the new buffer.
        m_flags &= ~NameOnHeap;
        setName(other.name());
    }
}

void ScheibeRow::keepWhole(const Scheibe &s)
{
    // Assigning rather than OR-ing drops every field flag: a whole row answers all reads from the
    // heap copy.
    m_flags = Whole;
    writeAt(m_tail, new Scheibe(s));
}

const Scheibe &ScheibeRow::whole() const
{
    return *readAt<const Scheibe *>(m_tail);
}

void ScheibeRow::setName(QByteArrayView utf8)
{
    // Up to 22 bytes stay in m_tail with their size in m_nameSize; a longer name goes to the heap,
    // and its pointer and quint32 size go into m_tail.
    if (utf8.size() <= inlineName) {
        std::memcpy(m_tail, utf8.data(), size_t(utf8.size()));
        m_nameSize = quint8(utf8.size());
        return;
    }
    char *heap = new char[size_t(utf8.size())];
    std::memcpy(heap, utf8.data(), size_t(utf8.size()));
    writeAt(m_tail, heap);
    writeAt(m_tail + sizeof(char *), quint32(utf8.size()));
    m_flags |= NameOnHeap;
}

QByteArrayView ScheibeRow::name() const
{
    if (m_flags & NameOnHeap)
        return QByteArrayView(readAt<const char *>(m_tail), readAt<quint32>(m_tail + sizeof(char *)));
    return QByteArrayView(m_tail, m_nameSize);
}

Scheibe ScheibeRow::scheibe() const
{
    if (isWhole())
        return whole();
    Scheibe s;
    if (m_flags & HasId)
        s.id = m_id;
    s.scheibenId = m_scheibenId;
    s.shooterName = TextPool::text(m_shooterName);
    s.discipline = TextPool::text(m_discipline);
    s.shooterClass = TextPool::text(m_shooterClass);
    s.date = DateTimeValue::fromPacked(m_date);
    s.totalRing = m_totalRing;
    s.totalRing01 = m_totalRing01;
    s.innerZehner = m_innerZehner;
    if (m_flags & HasBestTeiler)
        s.bestTeiler = m_bestTeiler;
    s.seriesCount = m_seriesCount;
    // NullPdfPath is tested first because it is always set together with HasPdfPath.
    if (m_flags & NullPdfPath) {
        s.pdfPath = QString();
    } else if (m_flags & HasPdfPath) {
        const QString folder = TextPool::text(m_pdfFolder);
        const QByteArrayView utf8 = name();
        // A name with any byte of 0x80 or above is decoded as UTF-8, and this branch completes the
        // result itself and returns.
        if (!isAscii(utf8)) {
            s.pdfPath = folder + QString::fromUtf8(utf8);
            s.targetType = TextPool::text(m_targetType);
            s.scoringFormat = TextPool::text(m_scoringFormat);
            return s;
        }
        // The usual ASCII name: folder and name in one allocation.
        QString path(folder.size() + utf8.size(), Qt::Uninitialized);
        QChar *out = path.data();
        std::memcpy(out, folder.constData(), size_t(folder.size()) * sizeof(QChar));
        out += folder.size();
        for (char c : utf8)
            *out++ = QLatin1Char(c);
        s.pdfPath = std::move(path);
    }
    s.targetType = TextPool::text(m_targetType);
    s.scoringFormat = TextPool::text(m_scoringFormat);
    return s;
}

std::optional<qint64> ScheibeRow::id() const
{
    if (isWhole())
        return whole().id;
    return m_flags & HasId ? std::optional<qint64>(m_id) : std::nullopt;
}

DateTimeValue ScheibeRow::date() const
{
    return isWhole() ? whole().date : DateTimeValue::fromPacked(m_date);
}

QString ScheibeRow::shooterName() const
{
    return isWhole() ? whole().shooterName : TextPool::text(m_shooterName);
}

QString ScheibeRow::discipline() const
{
    return isWhole() ? whole().discipline : TextPool::text(m_discipline);
}
