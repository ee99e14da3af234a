// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What the program knows of its network module before it loads it: a
// digest of every byte that loading maps (the ELF file's header, its
// program headers and each loadable segment), made when the module is
// built and checked at each load. Stripping and the like change only what
// is not loaded (symbols, debugging data, section headers), so the digest
// holds for the installed module as for the built one; a module damaged
// where it matters differs, and is refused before the dynamic loader reads
// it. Needs Qt Core only.
namespace Checkers::ModuleDigest {

// The SHA-256 digest, in hex, of what loading the ELF shared object file
// maps; nothing when the file is no ELF file or its headers point outside it.
std::optional<QByteArray> ofLoadedPart(QByteArrayView file);

} // namespace Checkers::ModuleDigest
