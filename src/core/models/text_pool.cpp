#include "text_pool.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <memory>

namespace {

// Texts live in segments that never move, so a handle reads its text without a lock.
constexpr int segmentBits = 12;
constexpr qsizetype segmentSize = qsizetype(1) << segmentBits;
constexpr qsizetype maxSegments = 1 << 14; // 67 million texts

struct Pool
{
    QMutex mutex;
    QHash<QString, TextPool::Handle> handles; // under mutex
    qsizetype count = 0;                      // under mutex
    std::atomic<QString *> segments[maxSegments] = {};
};

Pool &pool()
{
    static Pool *const instance = new Pool; // never destroyed: texts may be read until exit
    return *instance;
}

const QString &entry(TextPool::Handle handle)
{
    const qsizetype index = qsizetype(handle) - 1;
    return pool().segments[index >> segmentBits].load(std::memory_order_acquire)[index & (segmentSize - 1)];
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
            QString *texts = p.segments[segment].load(std::memory_order_relaxed);
            if (!texts) {
                texts = new QString[segmentSize];
                p.segments[segment].store(texts, std::memory_order_release);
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
