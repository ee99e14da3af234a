#include "batchinput.h"

#include "checkcommand.h"

#include <QFileDevice>
#include <QIODevice>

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
    if (message.startsWith("--check: "_L1))
        message.remove(0, 9);
    else if (message.startsWith("--check "_L1))
        message.remove(0, 8);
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

ListSource::ListSource(QIODevice *device, QString name, std::optional<qint64> total)
    : m_device(device)
    , m_name(std::move(name))
    , m_total(total)
{
}

std::optional<Entry> ListSource::next()
{
    while (m_problem.isEmpty()) {
        // Blocks until a line or the end comes, on a pipe too; readLine()
        // reads one byte less than it is given.
        const QByteArray bytes = m_device->readLine(maxLineBytes + 2);
        if (bytes.isEmpty()) {
            const auto *file = qobject_cast<QFileDevice *>(m_device);
            if (file && file->error() != QFileDevice::NoError)
                m_problem = u"%1: cannot be read: %2"_s.arg(m_name, file->errorString());
            return std::nullopt;
        }
        if (bytes.size() > maxLineBytes && !bytes.endsWith('\n')) {
            m_problem = u"%1:%2: the line is longer than %3 bytes"_s.arg(m_name).arg(m_line + 1).arg(maxLineBytes);
            return std::nullopt;
        }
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
    if (addresses.size() == 1)
        return CheckCommand::addressProblem(addresses.constFirst());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (const std::optional<QString> problem = listProblem(u"--check address %1"_s.arg(i + 1), addresses[i]))
            return problem;
    }
    return std::nullopt;
}

} // namespace Batch
