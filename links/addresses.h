// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace Links {

inline constexpr char strHTMLCheckHost[] = "validator.w3.org";
inline constexpr char strCSSCheckHost[] = "jigsaw.w3.org";
inline constexpr char strCompanyHost[] = "www.quembly.com";

// The typed website address as a query value: every character outside
// A-Z a-z 0-9 - . _ ~ becomes %XX of its UTF-8 bytes, upper-case hex.
QString encodeQueryValue(const QString &typed);

QString htmlValidationAddress(const QString &strDomain);
QString cssValidationAddress(const QString &strDomain);
// strDomain with every "http://" and then every "http%3A%2F%2F" removed.
QString pageRankAddress(const QString &strDomain);
QString contactAddress();
QString homeAddress();

} // namespace Links
