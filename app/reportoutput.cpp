// SPDX-License-Identifier: MIT
#include "reportoutput.h"

#include "checkcommand.h"
#include "console.h"

#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Batch {

void StandardOutput::write(const QString &text)
{
    Console::print(stdout, text);
}

FileOutput::FileOutput(const QString &path, const QString &option)
    : m_file(path)
    , m_option(option)
{
    // A file that cannot be put in place whole is not written in place.
    m_file.setDirectWriteFallback(false);
}

QString FileOutput::open()
{
    if (m_file.open(QIODevice::WriteOnly))
        return {};
    return u"%1: '%2' cannot be written: %3"_s.arg(m_option, QDir::toNativeSeparators(m_file.fileName()),
                                                   m_file.errorString());
}

void FileOutput::write(const QString &text)
{
    // A failed write is remembered by the file, and commit() then fails.
    m_file.write(text.toUtf8());
}

bool FileOutput::close()
{
    if (m_file.commit())
        return true;
    Console::print(stderr, u"sorvane: %1: '%2' could not be written (%3); it was left as it was\n"_s.arg(
                               m_option, CheckCommand::printable(QDir::toNativeSeparators(m_file.fileName())),
                               CheckCommand::printable(m_file.errorString())));
    return false;
}

} // namespace Batch
