// SPDX-License-Identifier: MIT
#pragma once

class QUrl;

namespace Links {

// True for the schemes a web address may have: http and https.
bool hasWebScheme(const QUrl &url);

// True when the address is a valid http or https address that names a host:
// the one test for "a web address" wherever an address is taken in.
bool isWebUrl(const QUrl &url);

} // namespace Links
