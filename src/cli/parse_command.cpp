// ringfolio-cli parse: the parse result of a result sheet as JSON on standard output; nothing is
// stored, and neither the database nor the preferences are opened.

#include "parse_command.h"

#include "services/meyton_pdf_parser.h"
#include "sync_wait.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes JSON null rather than a number, so a reader can tell "missing" from
// zero.
Json optionalNumber(const std::optional<double> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// ordered_json keeps the keys in the order they are inserted, so the output lists the fields as
// written here, with each series' shots nested inside it.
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
    // Text fields go out through toStdString() as UTF-8, and the date as ISO text.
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

// The arguments arrive as raw bytes, so a file name that is not UTF-8 still opens; anything but
// exactly one argument is a wrong call with exit code 2.
int runParseCommand(const QList<QByteArray> &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "Aufruf: ringfolio-cli parse DATEI.pdf\n";
        return 2;
    }
    // SyncWait::run waits for the parse to finish; a failure is thrown to the caller, which prints
    // it with "Fehler: ".
    const MeytonParseResult result = SyncWait::run(MeytonPdfParser::parseNativeFile(args.first()));
    out << QString::fromStdString(toJson(result).dump(2)) << "\n";
    return 0;
}

