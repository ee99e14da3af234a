#include "browseropener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace Links {

bool openInBrowser(const QString &address)
{
    // Parse the exact bytes in strict mode so that nothing gets silently
    // repaired; if QUrl would hand the opener anything other than these bytes,
    // the address is refused instead of being sent in an altered form.
    const QByteArray bytes = address.toUtf8();
    const QUrl url = QUrl::fromEncoded(bytes, QUrl::StrictMode);
    if (!url.isValid() || url.toEncoded() != bytes)
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace Links
