#include "commandline.h"

#include "applicationidentity.h"
#include "checkcommand.h"
#include "checkerclient.h"
#include "console.h"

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

} // namespace

Start handle(int argc, char *argv[])
{
    // Only a core application: it needs no display, and it is gone again
    // before the window's application object is made.
    QCoreApplication core(argc, argv);
    setApplicationIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rates a website from what the W3C's markup and CSS checkers and its PageRank say about it.\n"
        "Started without --check, it opens the wizard window.\n"
        "\n"
        "The checkers asked can also be set with the environment variables SORVANE_HTML_CHECKER\n"
        "and SORVANE_CSS_CHECKER; the options win over them.\n"
        "\n"
        "Exit status with --check: 0 with a score, 1 when a checker could not be asked or its\n"
        "answer could not be read, 2 on wrong use."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Ask both checkers about ADDRESS (http or https) and print the "
                                                  "counts, the terms and the score, without a window."),
                                   QStringLiteral("ADDRESS"));
    const QCommandLineOption pageRank(QStringLiteral("pagerank"),
                                      QStringLiteral("With --check: the PageRank to count, 0 to 10; left out "
                                                     "when not given."),
                                      QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("With --check: print one JSON object instead of text."));
    const QCommandLineOption htmlChecker(QString::fromLatin1(Checkers::commandLineOption(Checkers::Service::Markup) + 2),
                                         QStringLiteral("The markup checker to ask (default %1).")
                                             .arg(Checkers::defaultBase(Checkers::Service::Markup).toString()),
                                         QStringLiteral("URL"));
    const QCommandLineOption cssChecker(QString::fromLatin1(Checkers::commandLineOption(Checkers::Service::Style) + 2),
                                        QStringLiteral("The CSS checker to ask (default %1).")
                                            .arg(Checkers::defaultBase(Checkers::Service::Style).toString()),
                                        QStringLiteral("URL"));
    parser.addOptions({help, version, check, pageRank, json, htmlChecker, cssChecker});

    const auto usageError = [](const QString &message) {
        Console::print(stderr, QStringLiteral("sorvane: %1\nTry 'sorvane --help' for the options.\n").arg(message));
        return Start{2, {}};
    };
    if (!parser.parse(withoutQtOptions(core.arguments())))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // The usage line names the program as it is installed, not the path
        // it happened to be started from.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: sorvane [options]"));
        Console::print(stdout, text);
        return {0, {}};
    }
    if (parser.isSet(version)) {
        Console::print(stdout, QStringLiteral("sorvane %1\n").arg(QCoreApplication::applicationVersion()));
        return {0, {}};
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (!parser.isSet(check) && (parser.isSet(pageRank) || parser.isSet(json)))
        return usageError(QStringLiteral("--pagerank and --json go with --check"));

    Start start;
    const std::array<std::pair<Checkers::Service, const QCommandLineOption *>, 2> checkers{
        {{Checkers::Service::Markup, &htmlChecker}, {Checkers::Service::Style, &cssChecker}}};
    for (const auto &[service, option] : checkers) {
        const Checkers::BaseChoice choice = Checkers::resolveBase(
            service, parser.isSet(*option) ? std::optional<QString>(parser.value(*option)) : std::nullopt);
        if (!choice.error.isEmpty())
            return usageError(choice.error);
        start.checkerBases[std::size_t(service)] = choice.base;
    }

    if (parser.isSet(check)) {
        CheckCommand::Request request;
        request.address = parser.value(check);
        if (parser.isSet(pageRank))
            request.pageRank = parser.value(pageRank);
        request.json = parser.isSet(json);
        request.checkerBases = start.checkerBases;
        start.exitStatus = CheckCommand::run(request);
    }
    return start;
}

} // namespace CommandLine
