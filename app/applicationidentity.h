#pragma once

#include <QApplication>

// The name, maker and version the application carries, and the desktop entry
// that shells match its window to.
inline void setApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quembly"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quembly.Sorvane"));
}
