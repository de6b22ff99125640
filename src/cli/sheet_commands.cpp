// ringfolio-cli parse / import: result-sheet PDFs on the command line.
//
//   parse DATEI.pdf        the parse result as JSON on standard output; nothing is stored
//   import DATEI.pdf...    each file stored as the application stores it (duplicate rule and the
//                          developer switch devModeAllowDuplicates from the preferences)

#include "cli_commands.h"
#include "cli_context.h"
#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/meyton_import_service.h"
#include "services/meyton_pdf_parser.h"
#include "sync_wait.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

Json optionalNumber(const std::optional<double> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json toJson(const MeytonParseResult &result)
{
    Json serien = Json::array();
    for (const MeytonSerie &serie : result.serien) {
        Json shots = Json::array();
        for (const MeytonShot &shot : serie.shots) {
            shots.push_back(Json{{"ring", shot.ring},
                                 {"ring01", shot.ring01},
                                 {"x", optionalNumber(shot.x)},
                                 {"y", optionalNumber(shot.y)}});
        }
        serien.push_back(Json{{"number", serie.number},
                              {"totalRing", serie.totalRing},
                              {"totalRing01", serie.totalRing01},
                              {"shots", std::move(shots)}});
    }
    return Json{{"scheibenId", result.scheibenId},
                {"discipline", result.discipline.toStdString()},
                {"shooterClass", result.shooterClass.toStdString()},
                {"shooterName", result.shooterName.toStdString()},
                {"date", result.date.toIsoString().toStdString()},
                {"totalRing", result.totalRing},
                {"totalRing01", result.totalRing01},
                {"innerZehner", result.innerZehner},
                {"bestTeiler", optionalNumber(result.bestTeiler)},
                {"targetType", result.targetType.toStdString()},
                {"scoringFormat", result.scoringFormat.toStdString()},
                {"serien", std::move(serien)}};
}

} // namespace

int runParseCommand(CliContext &context)
{
    if (context.args().size() != 1) {
        context.err() << "Aufruf: ringfolio-cli parse DATEI.pdf\n";
        return 2;
    }
    const MeytonParseResult result = SyncWait::run(MeytonPdfParser::parseFile(context.args().first()));
    context.out() << QString::fromStdString(toJson(result).dump(2)) << "\n";
    return 0;
}

int runImportCommand(CliContext &context)
{
    if (context.args().isEmpty()) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] import DATEI.pdf...\n";
        return 2;
    }
    AppProvider &provider = context.provider();
    bool failed = false;
    for (const QString &path : context.args()) {
        // The stored path is what a later re-import reads, so it must not depend on the folder
        // the command ran in.
        const QString absolutePath = QFileInfo(path).absoluteFilePath();
        try {
            const qint64 id = SyncWait::run(MeytonImportService::importFile(absolutePath, provider));
            context.out() << path << ": gespeichert als Eintrag " << id << "\n";
            context.out().flush();
        } catch (const std::exception &error) {
            context.err() << path << ": Fehler: " << errorDisplayText(error) << "\n";
            context.err().flush();
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
