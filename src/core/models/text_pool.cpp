#include "text_pool.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <memory>

namespace {

// Texts live in segments that never move, so a handle reads its text without a lock. The table
// of segments is zero until used, so the pages it does not use cost no memory.
constexpr int segmentBits = 10;
constexpr qsizetype segmentSize = qsizetype(1) << segmentBits;
constexpr qsizetype maxSegments = qsizetype(1) << 16; // 67 million texts
constinit std::atomic<QString *> segments[maxSegments] = {};

struct Pool
{
    QMutex mutex;
    QHash<QString, TextPool::Handle> handles; // under mutex
    qsizetype count = 0;                      // under mutex
};

Pool &pool()
{
    static Pool *const instance = new Pool; // never destroyed: texts may be read until exit
    return *instance;
}

const QString &entry(TextPool::Handle handle)
{
    const qsizetype index = qsizetype(handle) - 1;
    return segments[index >> segmentBits].load(std::memory_order_acquire)[index & (segmentSize - 1)];
}

} // namespace

TextPool::Handle TextPool::intern(const QString &text)
{
    if (text.isNull())
        return null;
    // A text that came from the pool is found by where its characters are, without the lock.
    thread_local QHash<const QChar *, Handle> known;
    // (d_ptr() has no const overload; reading it changes nothing)
    const bool raw = const_cast<QString &>(text).data_ptr().d_ptr() == nullptr;
    if (raw) {
        const auto found = known.constFind(text.constData());
        if (found != known.constEnd() && entry(*found).size() == text.size())
            return *found;
    }
    Pool &p = pool();
    Handle handle = null;
    {
        QMutexLocker lock(&p.mutex);
        const auto found = p.handles.constFind(text);
        if (found != p.handles.constEnd()) {
            handle = *found;
        } else {
            const qsizetype index = p.count;
            const qsizetype segment = index >> segmentBits;
            if (segment >= maxSegments)
                qFatal("TextPool: too many distinct texts");
            QString *texts = segments[segment].load(std::memory_order_relaxed);
            if (!texts) {
                texts = new QString[segmentSize];
                segments[segment].store(texts, std::memory_order_release);
            }
            // A copy of its own: the text given may point at characters that do not stay.
            texts[index & (segmentSize - 1)] = QString(text.constData(), text.size());
            ++p.count;
            handle = Handle(index + 1);
            p.handles.insert(texts[index & (segmentSize - 1)], handle);
        }
    }
    const QString &kept = entry(handle);
    if (raw && kept.constData() == text.constData())
        known.insert(text.constData(), handle);
    return handle;
}

QString TextPool::text(Handle handle)
{
    if (handle == null)
        return QString();
    const QString &kept = entry(handle);
    return QString::fromRawData(kept.constData(), kept.size());
}
