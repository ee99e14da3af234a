// SPDX-License-Identifier: MIT
#include "moduledigest.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <optional>

// Writes the header that tells the program its network module's digest:
//
//   sorvane_module_digest MODULE HEADER
//
// Run by the build once the module is linked.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sorvane_module_digest MODULE HEADER\n");
        return 2;
    }
    QFile module(QFile::decodeName(argv[1]));
    if (!module.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sorvane_module_digest: %s cannot be read\n", argv[1]);
        return 1;
    }
    const std::optional<QByteArray> digest = Checkers::ModuleDigest::ofLoadedPart(module.readAll());
    if (!digest) {
        std::fprintf(stderr, "sorvane_module_digest: %s is no ELF shared object\n", argv[1]);
        return 1;
    }
    const QByteArray text = "// Written by sorvane_module_digest when the network module was built.\n"
                            "#pragma once\n"
                            "#define SORVANE_NETWORK_MODULE_DIGEST \"" + *digest + "\"\n";
    QFile header(QFile::decodeName(argv[2]));
    // Left as it is when it already says the same, so that nothing is built again.
    if (header.open(QIODevice::ReadOnly) && header.readAll() == text)
        return 0;
    header.close();
    if (!header.open(QIODevice::WriteOnly | QIODevice::Truncate) || header.write(text) != text.size()) {
        std::fprintf(stderr, "sorvane_module_digest: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
