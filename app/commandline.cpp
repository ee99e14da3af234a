#include "commandline.h"

#include "applicationidentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

// Options that QGuiApplication and QApplication take for themselves; they are
// left for the window's application object and never reported as unknown.
struct QtOption {
    const char *name;
    bool takesValue;
};

constexpr QtOption qtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"session", true},
    {"display", true}, {"name", true}, {"style", true}, {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false}, {"widgetcount", false}, {"nograb", false},
    {"dograb", false}, {"sync", false},
};

const QtOption *qtOption(const QString &argument)
{
    QString name = argument;
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    else if (name.startsWith(u'-'))
        name.remove(0, 1);
    else
        return nullptr;
    name = name.section(u'=', 0, 0);
    for (const QtOption &option : qtOptions)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0) {
            kept.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            kept.append(arguments.mid(i));
            break;
        }
        if (const QtOption *option = qtOption(argument)) {
            if (option->takesValue && !argument.contains(u'='))
                ++i;
            continue;
        }
        kept.append(argument);
    }
    return kept;
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> handle(int argc, char *argv[])
{
    // Only a core application: it needs no display, and it is gone again
    // before the window's application object is made.
    QCoreApplication core(argc, argv);
    setApplicationIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rates a website from what the W3C's markup and CSS checkers and its PageRank say about it.\n"
        "Started without options, it opens the wizard window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOptions({help, version});

    if (!parser.parse(withoutQtOptions(core.arguments()))) {
        print(stderr, QStringLiteral("sorvane: %1\nTry 'sorvane --help' for the options.\n").arg(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        // The usage line names the program as it is installed, not the path
        // it happened to be started from.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: sorvane [options]"));
        print(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("sorvane %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("sorvane: unexpected argument '%1'\nTry 'sorvane --help' for the options.\n")
                          .arg(parser.positionalArguments().constFirst()));
        return 2;
    }
    return std::nullopt;
}

} // namespace CommandLine
