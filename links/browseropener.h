#pragma once

class QString;

namespace Links {

// Opens an address in the user's browser. Returns false when no browser could
// be started; the result of the page load itself is never waited for.
bool openInBrowser(const QString &address);

} // namespace Links
