// SPDX-License-Identifier: MIT
#include "moduledigest.h"

#include <QCryptographicHash>

#include <cstring>

namespace Checkers::ModuleDigest {

namespace {

// Reads the file's fields in its own byte order and width.
class ElfFile
{
public:
    explicit ElfFile(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool readHeader()
    {
        if (m_bytes.size() < 52 || std::memcmp(m_bytes.data(), "\x7f" "ELF", 4) != 0)
            return false;
        const char elfClass = m_bytes[4];
        const char order = m_bytes[5];
        if ((elfClass != 1 && elfClass != 2) || (order != 1 && order != 2))
            return false;
        m_wide = elfClass == 2;
        m_little = order == 1;
        if (m_wide && m_bytes.size() < 64)
            return false;
        return true;
    }

    bool wide() const { return m_wide; }

    // An unsigned field of size bytes at offset; false when outside the file.
    bool field(qint64 offset, int size, quint64 *value) const
    {
        if (offset < 0 || offset + size > m_bytes.size())
            return false;
        quint64 result = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = uchar(m_bytes[qsizetype(offset + (m_little ? size - 1 - i : i))]);
            result = (result << 8) | byte;
        }
        *value = result;
        return true;
    }

private:
    QByteArrayView m_bytes;
    bool m_wide = false;
    bool m_little = true;
};

constexpr quint64 loadable = 1; // PT_LOAD

} // namespace

std::optional<QByteArray> ofLoadedPart(QByteArrayView file)
{
    ElfFile elf(file);
    if (!elf.readHeader())
        return std::nullopt;
    const bool wide = elf.wide();
    const int word = wide ? 8 : 4;
    quint64 headerSize = 0, tableOffset = 0, entrySize = 0, entries = 0;
    // e_ehsize, e_phoff, e_phentsize, e_phnum.
    if (!elf.field(wide ? 52 : 40, 2, &headerSize) || !elf.field(wide ? 32 : 28, word, &tableOffset)
        || !elf.field(wide ? 54 : 42, 2, &entrySize) || !elf.field(wide ? 56 : 44, 2, &entries))
        return std::nullopt;
    if (headerSize > quint64(file.size()) || headerSize < quint64(wide ? 64 : 52) || entrySize < quint64(wide ? 56 : 32)
        || entries == 0 || tableOffset > quint64(file.size())
        || entrySize * entries > quint64(file.size()) - tableOffset)
        return std::nullopt;

    // What locates the section headers, which stripping moves, is left
    // out wherever it is hashed (the first segment holds the header too):
    // e_shoff, then e_shentsize, e_shnum and e_shstrndx.
    QByteArray bytes = file.toByteArray();
    std::memset(bytes.data() + (wide ? 40 : 32), 0, std::size_t(word));
    std::memset(bytes.data() + (wide ? 58 : 46), 0, 6);
    const QByteArrayView kept(bytes);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kept.first(qsizetype(headerSize)));
    hash.addData(kept.sliced(qsizetype(tableOffset), qsizetype(entrySize * entries)));

    for (quint64 i = 0; i < entries; ++i) {
        const qint64 entry = qint64(tableOffset + i * entrySize);
        quint64 type = 0, offset = 0, size = 0;
        if (!elf.field(entry, 4, &type))
            return std::nullopt;
        if (type != loadable)
            continue;
        // p_offset and p_filesz.
        if (!elf.field(entry + (wide ? 8 : 4), word, &offset) || !elf.field(entry + (wide ? 32 : 16), word, &size))
            return std::nullopt;
        if (offset > quint64(file.size()) || size > quint64(file.size()) - offset)
            return std::nullopt;
        hash.addData(kept.sliced(qsizetype(offset), qsizetype(size)));
    }
    return hash.result().toHex();
}

} // namespace Checkers::ModuleDigest
