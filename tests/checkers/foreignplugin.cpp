// SPDX-License-Identifier: MIT
#include <QObject>

#include <cstdlib>

// A Qt plugin with another interface identifier (FOREIGN_PLUGIN_IID) than
// Sorvane's network module. Loading it would run the constructor below, and
// end the process that loaded it; its metadata can be read without that.
class ForeignPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FOREIGN_PLUGIN_IID)
};

[[gnu::constructor]] static void endWhoeverLoadsThis()
{
    std::abort();
}

#include "foreignplugin.moc"
