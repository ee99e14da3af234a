// SPDX-License-Identifier: MIT
#include "browseropener.h"

#include "exactaddress.h"

#include <QDesktopServices>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace Links {

namespace {

void tellLater(QObject *context, OpenOutcome done, bool opened)
{
    QMetaObject::invokeMethod(
        context, [done = std::move(done), opened] { done(opened); }, Qt::QueuedConnection);
}

#if defined(Q_OS_LINUX)

// In a sandbox the opener on PATH, if any, cannot reach the desktop; there
// the portal behind QDesktopServices is the way out.
bool inSandbox()
{
    return QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

// One run of the desktop's opener. It has no parent and deletes itself once
// the opener has ended: destroying a QProcess kills what it runs, and an
// opener still running after the grace period may be waiting on the browser
// it started, which must be left alone. Keeping the QProcess until then also
// reaps the opener when it ends. Should the program end first, the opener
// simply outlives it.
class OpenerRun : public QProcess
{
public:
    OpenerRun(QObject *context, OpenOutcome done)
        : m_context(context)
        , m_done(std::move(done))
    {
        // The opener or a browser it runs in its place may keep writing for a
        // long time; its output goes where the program's own goes instead of
        // piling up unread here.
        setProcessChannelMode(QProcess::ForwardedChannels);
        setStandardInputFile(QProcess::nullDevice());

        connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                settle(false);
                deleteLater();
            }
        });
        connect(this, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            settle(status == QProcess::NormalExit && exitCode == 0);
            deleteLater();
        });
        QTimer::singleShot(openerGracePeriodMs, this, [this] { settle(true); });
    }

private:
    void settle(bool opened)
    {
        if (m_settled)
            return;
        m_settled = true;
        if (m_context)
            tellLater(m_context, std::move(m_done), opened);
        m_done = nullptr;
    }

    QPointer<QObject> m_context;
    OpenOutcome m_done;
    bool m_settled = false;
};

void runDesktopOpener(const QString &address, QObject *context, OpenOutcome done)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tellLater(context, std::move(done), false);
        return;
    }
    // The address is the opener's one argument, handed to it directly with
    // no shell in between.
    auto *run = new OpenerRun(context, std::move(done));
    run->start(opener, QStringList{address});
}

#endif

} // namespace

void openInBrowser(const QString &address, QObject *context, OpenOutcome done)
{
    if (!isExactWebAddress(address)) {
        tellLater(context, std::move(done), false);
        return;
    }
#if defined(Q_OS_LINUX)
    if (!inSandbox()) {
        runDesktopOpener(address, context, std::move(done));
        return;
    }
#endif
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    tellLater(context, std::move(done), QDesktopServices::openUrl(url));
}

} // namespace Links
