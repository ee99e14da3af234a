// SPDX-License-Identifier: MIT
#include "exactaddress.h"

#include "weburl.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Links {

bool isExactWebAddress(const QString &address)
{
    const QByteArray bytes = address.toUtf8();
    // Lone surrogates do not survive the trip to UTF-8, so compare back.
    if (QString::fromUtf8(bytes) != address)
        return false;
    const QUrl url = QUrl::fromEncoded(bytes, QUrl::StrictMode);
    if (!url.isValid() || url.toEncoded() != bytes)
        return false;
    // Without a scheme the desktop's opener would take the text for a file
    // name, and any other scheme could start some other program.
    return isWebUrl(url);
}

} // namespace Links
