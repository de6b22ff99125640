#include "app_setup.h"

#include "app_provider_singleton.h"
#include "incubation_pacer.h"

#include "platform/native_path.h"
#include "providers/app_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTranslator>
#include <clocale>

namespace AppSetup {

namespace {

QtMessageHandler qtHandler = nullptr;

void dropQtSlips(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isHarmlessQtWarning(message))
        return;
    qtHandler(type, context, message);
}

} // namespace

bool isHarmlessQtWarning(const QString &message)
{
    // Qt Pdf 6.4 calls deleteLater() on a null pointer the first time a document gets its source
    // ("Anhang", the sheet beside the list); fixed in later Qt versions.
    if (message == QLatin1String("QCoreApplication::postEvent: Unexpected null receiver"))
        return true;
    // Qt 6.4's list views build the rows just outside the visible area in the background; when the
    // list is replaced meanwhile (an import, a filter), the view cancels that build by its index in
    // the old list, which the new, shorter one may not have. Qt's own book-keeping.
    if (message.startsWith(QLatin1String("DelegateModel::cancel: index out range")))
        return true;
    // Qt 6.4 counts a background build that was dropped (the result beside the list, replaced by
    // the next selection) as still in creation, and names that count when the engine ends at
    // Strg+Q, though nothing is being built.
    return message.contains(QLatin1String("items in the process of being created at engine destruction"))
        || message.contains(QStringLiteral("Elemente in der Erstellung"));
}

void configureApplication(QCoreApplication &app)
{
    // Normal use prints only the application's own log lines: known slips of Qt 6.4 go.
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(&dropQtSlips);
    // Numbers are read and written in the C locale; dates and texts use German.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalog : {"qtbase_de", "qtdeclarative_de"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLatin1String(catalog), translations))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void registerProvider(QQmlEngine &engine, AppProvider *provider)
{
    // The module "Ringfolio" lives at qrc:/Ringfolio; its QML types are found through this path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setProperty(AppProviderSingleton::engineProperty, QVariant::fromValue(provider));
    if (!engine.incubationController())
        engine.setIncubationController(new IncubationPacer(&engine));
}

void loadMainWindow(QQmlApplicationEngine &engine, const QVariantMap &initialProperties)
{
    engine.setInitialProperties(initialProperties);
    // Created through the module import, as every other screen is.
    engine.loadData("import Ringfolio\nMain {}\n", QUrl(QStringLiteral("qrc:/ringfolio-main.qml")));
}

QStringList commandLine(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const std::optional<QString> text = NativePath::toText(argument);
        if (text || i == 0 || argument.startsWith('-'))
            arguments << (text ? *text : NativePath::displayText(argument));
        else
            arguments << QString::fromLatin1(NativePath::toUrl(argument).toEncoded());
    }
    return arguments;
}

QList<QUrl> startupFiles(const QStringList &arguments, const QString &workingDirectory)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ringfolio: Schießergebnisse verwalten"));
    parser.addPositionalArgument(QStringLiteral("dateien"),
                                 QStringLiteral("Meyton-Ergebnislisten (PDF), die gleich importiert werden"),
                                 QStringLiteral("[DATEI.pdf…]"));
    // Unknown options are not fatal: a desktop may pass its own, and the files still count.
    parser.parse(arguments);
    QList<QUrl> files;
    for (const QString &argument : parser.positionalArguments()) {
        const QUrl url = QUrl::fromUserInput(argument, workingDirectory, QUrl::AssumeLocalFile);
        if (url.isLocalFile())
            files << url;
    }
    return files;
}

} // namespace AppSetup
