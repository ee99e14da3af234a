/*
 * Turns command-line arguments or the lines of a list into numbered addresses, one for each call
 * of next(). A list's bytes go from a LineReader through addressOnLine(), which drops blank and
 * comment lines, to listProblem(), which words a refusal with its place. DeviceLines lets the
 * caller block on the device; BackgroundLines leaves the blocking to a detached thread and passes
 * lines through a bounded queue under a mutex. Thread and reader share ownership of that queue, so
 * either may go first.
 */
#include "batchinput.h"

#include "checkcommand.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace Batch {

namespace {

// Far more than any address a checker takes; a longer line is no address
// list's, and is not read into memory whole.
constexpr qint64 maxLineBytes = 64 * 1024;

} // namespace

std::optional<QString> addressOnLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> listProblem(const QString &where, const QString &address)
{
    std::optional<QString> problem = CheckCommand::addressProblem(address);
    if (!problem)
        return std::nullopt;
    // The messages of addressProblem() name --check, where the address stood;
    // here `where` names that place instead.
    QString message = *problem;
    // The two prefixes are 9 and 8 characters long; "--check: X" at "urls.txt:3" becomes
    // "urls.txt:3: X".
    if (message.startsWith("--check: "_L1))
        message.remove(0, 9);
    else if (message.startsWith("--check "_L1))
        message.remove(0, 8);
    // Both texts go in with one arg() call, so a "%2" inside the list's name is not taken for a
    // placeholder.
    return u"%1: %2"_s.arg(where, message);
}

ArgumentSource::ArgumentSource(QStringList addresses)
    : m_addresses(std::move(addresses))
{
}

std::optional<Entry> ArgumentSource::next()
{
    if (m_next >= m_addresses.size())
        return std::nullopt;
    const qsizetype at = m_next++;
    return Entry{m_addresses[at], at + 1};
}

DeviceLines::DeviceLines(QIODevice *device)
    : m_device(device)
{
}

LineReader::Status DeviceLines::read(QByteArray &line, QString &error)
{
    // readLine() reads one byte less than it is given.
    line = m_device->readLine(maxLineBytes + 2);
    // A blank line still carries its line feed, so empty bytes mean the end or an error.
    if (!line.isEmpty())
        return Status::Line;
    const auto *file = qobject_cast<QFileDevice *>(m_device);
    if (file && file->error() != QFileDevice::NoError) {
        error = file->errorString();
        return Status::Error;
    }
    return Status::End;
}

// What the reading thread and the run's thread share, under the mutex.
struct BackgroundLines::Shared {
    // Enough lines ready for every address of the widest run at once.
    static constexpr std::size_t capacity = 128;

    std::mutex mutex;
    // Signalled when a line is taken or the reader goes; the reading thread waits on it while the
    // queue is full.
    std::condition_variable room;
    std::deque<QByteArray> lines;
    // May be set while lines are still queued; read() hands those out before it reports the end or
    // the error.
    bool ended = false;
    bool abandoned = false;
    QString error;
    // Lives on the run's thread; calls the wake-up there. Null once the
    // reader is gone.
    QObject *waker = nullptr;
    std::function<void()> wakeUp;

    // Call with the mutex held, so that the destructor cannot take the waker away between the test
    // and the post.
    void wake()
    {
        if (waker)
            QMetaObject::invokeMethod(waker, [this] { if (wakeUp) wakeUp(); }, Qt::QueuedConnection);
    }
};

BackgroundLines::BackgroundLines(const QString &path)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->waker = new QObject;
    // The thread holds its own shared_ptr, so Shared outlives this object while a read still
    // blocks.
    std::thread([shared = m_shared, path] {
        QFile file;
        const bool open = path == "-"_L1 ? file.open(stdin, QIODevice::ReadOnly)
                                         : (file.setFileName(path), file.open(QIODevice::ReadOnly));
        if (!open) {
            // A failed open takes the same way as a read error: read() finds the queue empty and
            // reports it.
            const std::lock_guard lock(shared->mutex);
            shared->error = file.errorString();
            shared->ended = true;
            shared->wake();
            return;
        }
        DeviceLines reader(&file);
        for (;;) {
            {
                // Room is awaited before the read, which keeps the queue at 128 lines or fewer,
                // and the lock is released before a read that may block.
                std::unique_lock lock(shared->mutex);
                shared->room.wait(lock, [&] { return shared->lines.size() < Shared::capacity || shared->abandoned; });
                if (shared->abandoned)
                    return;
            }
            QByteArray line;
            QString error;
            const Status status = reader.read(line, error);
            const std::lock_guard lock(shared->mutex);
            if (status == Status::Line) {
                shared->lines.push_back(line);
            } else {
                shared->error = error;
                shared->ended = true;
            }
            shared->wake();
            if (shared->ended)
                return;
        }
    }).detach();
}

BackgroundLines::~BackgroundLines()
{
    QObject *waker = nullptr;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->abandoned = true;
        // Once this is null the thread posts nothing more, so the object can be deleted outside
        // the lock.
        waker = std::exchange(m_shared->waker, nullptr);
    }
    // Frees a thread waiting for room; one blocked in a read sees `abandoned` only after that read
    // returns.
    m_shared->room.notify_all();
    delete waker;
}

LineReader::Status BackgroundLines::read(QByteArray &line, QString &error)
{
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->lines.empty()) {
        line = std::move(m_shared->lines.front());
        m_shared->lines.pop_front();
        lock.unlock();
        m_shared->room.notify_all();
        return Status::Line;
    }
    // Queued lines come first, so this is reached only with an empty queue.
    if (!m_shared->ended)
        return Status::Waiting;
    error = m_shared->error;
    // The error text alone tells the two apart, so a failure has to bring a message that is not
    // empty.
    return error.isEmpty() ? Status::End : Status::Error;
}

void BackgroundLines::setWakeUp(std::function<void()> wakeUp)
{
    const std::lock_guard lock(m_shared->mutex);
    // The posted call looks this up when it runs, so a wake-up queued before it was set still
    // reaches it.
    m_shared->wakeUp = std::move(wakeUp);
}

ListSource::ListSource(std::unique_ptr<LineReader> lines, QString name, std::optional<qint64> total)
    : m_lines(std::move(lines))
    , m_name(std::move(name))
    , m_total(total)
{
}

ListSource::ListSource(QIODevice *device, QString name, std::optional<qint64> total)
    : ListSource(std::make_unique<DeviceLines>(device), std::move(name), total)
{
}

std::optional<Entry> ListSource::next()
{
    // isWaiting() speaks of the latest call alone.
    m_waiting = false;
    while (m_problem.isEmpty()) {
        QByteArray bytes;
        QString error;
        switch (m_lines->read(bytes, error)) {
        case LineReader::Status::Line:
            break;
        case LineReader::Status::Waiting:
            m_waiting = true;
            return std::nullopt;
        case LineReader::Status::End:
            return std::nullopt;
        case LineReader::Status::Error:
            m_problem = u"%1: cannot be read: %2"_s.arg(m_name, error);
            return std::nullopt;
        }
        // A line of 65536 bytes and its line feed passes at 65537 bytes; 65537 bytes without a
        // line feed are refused. The line is not counted yet, hence the + 1 in the message.
        if (bytes.size() > maxLineBytes && !bytes.endsWith('\n')) {
            m_problem = u"%1:%2: the line is longer than %3 bytes"_s.arg(m_name).arg(m_line + 1).arg(maxLineBytes);
            return std::nullopt;
        }
        // Skipped lines count too, so the numbers match those an editor shows.
        ++m_line;
        const std::optional<QString> address = addressOnLine(QString::fromUtf8(bytes));
        if (!address)
            continue;
        if (const std::optional<QString> problem = listProblem(u"%1:%2"_s.arg(m_name).arg(m_line), *address)) {
            m_problem = *problem;
            return std::nullopt;
        }
        return Entry{*address, m_line};
    }
    return std::nullopt;
}

// Goes through the same ListSource as the run itself, so both passes refuse the same lines. The
// device is left where reading stopped, and a caller that reads again must seek back.
ListCheck checkList(QIODevice *device, const QString &name)
{
    ListCheck check;
    ListSource source(device, name);
    while (source.next())
        ++check.addresses;
    check.problem = source.problem();
    return check;
}

std::optional<QString> argumentsProblem(const QStringList &addresses)
{
    // A lone address needs no place, so its message stays as addressProblem() words it.
    if (addresses.size() == 1)
        return CheckCommand::addressProblem(addresses.constFirst());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (const std::optional<QString> problem = listProblem(u"--check address %1"_s.arg(i + 1), addresses[i]))
            return problem;
    }
    return std::nullopt;
}

} // namespace Batch
