#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// Where a batch run's addresses come from: the arguments of --check, or a
// list read line by line from --input as the run goes, so that a long list
// is never held whole. Each address is checked with
// CheckCommand::addressProblem() as it is taken; Batch::Runner asks the
// source for the next one whenever it has room.
namespace Batch {

// The address a line of a list holds, its surrounding blanks trimmed;
// nothing for a blank line or one whose first non-blank is '#'.
std::optional<QString> addressOnLine(const QString &line);

// Why the address cannot be asked about, as the message names it: with
// `where` ("urls.txt:3" or "--check address 2") in front and the address
// checked as --check checks it.
std::optional<QString> listProblem(const QString &where, const QString &address);

struct Entry {
    QString address;
    qint64 line = 0; // the line of the list, or the place among the arguments, from 1
};

class AddressSource
{
public:
    virtual ~AddressSource() = default;
    // The next address, nothing at the end or on a problem (then problem()).
    virtual std::optional<Entry> next() = 0;
    // How many addresses there are, when known before they are all taken.
    virtual std::optional<qint64> total() const = 0;
    // What stopped the list: an address that cannot be asked about or a
    // list that cannot be read; empty when it simply ended.
    virtual QString problem() const = 0;
};

class ArgumentSource final : public AddressSource
{
public:
    explicit ArgumentSource(QStringList addresses);

    std::optional<Entry> next() override;
    std::optional<qint64> total() const override { return m_addresses.size(); }
    QString problem() const override { return {}; }

private:
    QStringList m_addresses;
    qsizetype m_next = 0;
};

// Reads from an open device, a line at a time. `name` is how messages name
// the list ("urls.txt", "-" for standard input).
class ListSource final : public AddressSource
{
public:
    ListSource(QIODevice *device, QString name, std::optional<qint64> total = std::nullopt);

    std::optional<Entry> next() override;
    std::optional<qint64> total() const override { return m_total; }
    QString problem() const override { return m_problem; }

private:
    QIODevice *m_device;
    QString m_name;
    std::optional<qint64> m_total;
    QString m_problem;
    qint64 m_line = 0;
};

// Reads the whole list once, without keeping it, and gives how many
// addresses it holds, or the first problem found (as ListSource::problem()
// would give it). For a list that can be read twice, before anything is
// asked.
struct ListCheck {
    qint64 addresses = 0;
    QString problem;
};
ListCheck checkList(QIODevice *device, const QString &name);

// The problem with the arguments of --check, naming the address's place
// among them when there are several; nothing when all can be asked about.
std::optional<QString> argumentsProblem(const QStringList &addresses);

} // namespace Batch
