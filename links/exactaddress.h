// SPDX-License-Identifier: MIT
#pragma once

class QString;

namespace Links {

// True when the address is an http or https web address that QUrl reads in
// strict mode and would hand on as exactly the same bytes. Only such
// addresses go to the browser: one that QUrl would repair, re-escape or
// otherwise rewrite is refused rather than opened in an altered form.
bool isExactWebAddress(const QString &address);

} // namespace Links
