/*
 * Generates the demo results that the simulator serves when no results are passed in. A fixed
 * table of plans, each placed some days before "now" at a local clock time, is turned by build()
 * into a result whose hits come from a normally distributed scatter, scored as on a rifle or
 * pistol target. The random generator is seeded from the result id, so every result's hit values
 * repeat from run to run, while its dates follow the current time. build() sums series of ten,
 * counts inner tens, finds the best teiler, shuffles the hits and wraps everything in a JSON
 * document; listEntry() projects that document for the lists.
 */
#include "sim_results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using Json = nlohmann::ordered_json;

struct Shooter
{
    const char *nachname;
    const char *vorname;
    long long sportpassId;
    const char *klasse;
    const char *verein;
};

const Shooter meier{"Meier", "Anna", 12345678, "Damenklasse", "SV Tell Musterdorf"};
const Shooter schmidt{"Schmidt", "Lukas", 23456789, "Herrenklasse", "SG Bergheim"};
const Shooter weber{"Weber", "Sophie", 34567890, "Seniorinnen II", "SV Tell Musterdorf"};
const Shooter becker{"Becker", "Jonas", 45678901, "Jugend", "SG Bergheim"};

enum class Target { Rifle, Pistol };

// One planned result: when it was shot relative to the seeding time, by whom, on which target,
// with how many shots and how widely they scatter.
struct Plan
{
    int daysAgo;
    int hour;
    int minute;
    const Shooter *shooter;
    const char *disziplin;
    Target target;
    int shots;
    double spread; // standard deviation of x and y, hundredths of a millimetre
    const char *starterliste;
};

// Oldest first, so the ids grow with time.
const Plan plans[] = {
    {31, 18, 30, &meier, "Luftgewehr 40 Schuss", Target::Rifle, 40, 260, "Training"},
    {24, 19, 0, &meier, "LP 20 Schuss", Target::Pistol, 20, 1300, "Vereinsmeisterschaft"},
    {17, 10, 15, &meier, "LG 60 Schuss", Target::Rifle, 60, 230, "Kreismeisterschaft"},
    {12, 10, 0, &weber, "Luftgewehr Auflage", Target::Rifle, 30, 180, "Kreismeisterschaft Auflage"},
    {10, 19, 45, &meier, "LG 40 Schuss", Target::Rifle, 40, 240, "Rundenwettkampf 1. Runde"},
    {5, 18, 10, &schmidt, "LP 40 Schuss", Target::Pistol, 40, 1100, "Rundenwettkampf 2. Runde"},
    {3, 19, 30, &meier, "LG 40 Schuss", Target::Rifle, 40, 220, "Rundenwettkampf 2. Runde"},
    {0, 9, 15, &meier, "LG 40 Schuss", Target::Rifle, 40, 230, "Training"},
    {0, 10, 5, &schmidt, "LP 40 Schuss", Target::Pistol, 40, 1150, "Training"},
    {0, 10, 50, &weber, "LG 30 Auflage", Target::Rifle, 30, 170, "Auflage-Training"},
    {0, 11, 30, &becker, "Luftpistole 20 Schuss", Target::Pistol, 20, 1500, "Training"},
    {0, 13, 40, &meier, "LG 20 (0.1)", Target::Rifle, 20, 210, "Probeschießen"},
};

// splitmix64: small, and the same sequence on every platform.
class Random
{
public:
    // Equal seeds always give equal sequences.
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Scales the high bits of next() into a double from 0 up to, but not including, 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double normal()
    {
        // Box-Muller transform for one standard normal value; the lower bound on u keeps log()
        // away from zero.
        const double u = std::max(uniform(), 1e-12);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
    }

private:
    std::uint64_t m_state;
};

struct Shot
{
    int serie;
    int number;
    long long x;
    long long y;
    int ring;
    int ring01;
    long long teiler01;
    int innenzehner;
    std::time_t time;
};

// Scoring by the distance of the pellet's centre from the target centre: on the rifle target a
// tenth of a ring is 0.25 mm (rings 2.5 mm wide), on the pistol target 0.8 mm (rings 8 mm wide);
// the edge of the ten lies where the pellet (4.5 mm) touches the ten ring.
Shot scoreShot(Target target, long long x, long long y)
{
    const double distance = std::sqrt(double(x) * double(x) + double(y) * double(y));
    const double tenthWidth = target == Target::Rifle ? 25.0 : 80.0;
    // On the rifle target, x = 30 and y = 40 give distance 50 and 110 - 2 = 108, so ring01 is 108,
    // ring is 10, teiler01 is 500, and the shot is an inner ten because 50 is within 175. Distance
    // 0 would give 110, capped at 109.
    int ring01 = int(std::floor(110.0 - distance / tenthWidth));
    ring01 = std::min(ring01, 109);
    // Below one full ring the shot scores 0; on the rifle target, that is any distance over 2500.
    if (ring01 < 10)
        ring01 = 0;
    Shot shot{};
    shot.x = x;
    shot.y = y;
    shot.ring01 = ring01;
    shot.ring = std::min(ring01 / 10, 10);
    shot.teiler01 = static_cast<long long>(std::floor(distance * 10.0));
    shot.innenzehner = distance <= (target == Target::Rifle ? 175.0 : 475.0) ? 1 : 0;
    return shot;
}

std::time_t atLocalTime(std::time_t now, int daysAgo, int hour, int minute)
{
    std::tm day{};
    localtime_r(&now, &day);
    // mktime normalises a day before the first of the month into the previous month, and tm_isdst
    // = -1 lets it choose summer or winter time for that date.
    day.tm_mday -= daysAgo;
    day.tm_hour = hour;
    day.tm_min = minute;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    return std::mktime(&day);
}

SimResult build(const Plan &plan, long long scheibenId, std::time_t now)
{
    // Seeded from the id alone, so the same table position always yields the same hits.
    Random random(std::uint64_t(scheibenId) * 7919u + 17u);
    const std::time_t start = atLocalTime(now, plan.daysAgo, plan.hour, plan.minute);

    std::vector<Shot> shots;
    for (int i = 0; i < plan.shots; ++i) {
        const auto x = static_cast<long long>(std::llround(random.normal() * plan.spread));
        const auto y = static_cast<long long>(std::llround(random.normal() * plan.spread));
        Shot shot = scoreShot(plan.target, x, y);
        shot.serie = i / 10 + 1;
        shot.number = i % 10 + 1;
        // The first hit comes one minute after the start, then one every 75 seconds: 40 shots end
        // at start + 60 + 39 × 75 = start + 2985 s, which becomes the result time.
        shot.time = start + 60 + i * 75;
        shots.push_back(shot);
    }
    // Relies on the plan having at least one shot, which every entry of the table has.
    const std::time_t end = shots.back().time;

    Json serien = Json::array();
    long long total = 0;
    long long total01 = 0;
    long long inner = 0;
    long long bestTeiler = -1;
    // Rounds the series count up: 30 shots give 3 series, and 20 give 2.
    for (int serie = 1; serie <= (plan.shots + 9) / 10; ++serie) {
        long long ring = 0;
        long long ring01 = 0;
        for (const Shot &shot : shots) {
            if (shot.serie != serie)
                continue;
            ring += shot.ring;
            ring01 += shot.ring01;
        }
        serien.push_back(Json{{"Serie", serie}, {"Ring", ring}, {"Ring01", ring01}});
        total += ring;
        total01 += ring01;
    }
    for (const Shot &shot : shots) {
        inner += shot.innenzehner;
        // The best teiler is the smallest one, which is the hit nearest the centre.
        if (bestTeiler < 0 || shot.teiler01 < bestTeiler)
            bestTeiler = shot.teiler01;
    }

    // The range delivers the shots in no particular order.
    std::vector<Shot> delivered = shots;
    // Fisher-Yates shuffle driven by the same generator, so the delivered order also repeats for a
    // given id.
    for (std::size_t i = delivered.size(); i > 1; --i)
        std::swap(delivered[i - 1], delivered[random.next() % i]);
    Json treffer = Json::array();
    for (const Shot &shot : delivered) {
        treffer.push_back(Json{{"Serie", shot.serie},
                               {"Treffer", shot.number},
                               {"Ring", shot.ring},
                               {"Ring01", shot.ring01},
                               {"Teiler01", shot.teiler01},
                               {"Innenzehner", shot.innenzehner},
                               {"x", shot.x},
                               {"y", shot.y},
                               {"Zeitstempel", SimResults::localIso(shot.time)}});
    }

    SimResult result;
    result.scheibenId = scheibenId;
    result.nachname = plan.shooter->nachname;
    result.vorname = plan.shooter->vorname;
    result.sportpassId = plan.shooter->sportpassId;
    result.disziplin = plan.disziplin;
    result.totalRing = total;
    result.zeitstempel = SimResults::localIso(end);
    result.time = end;
    result.starterliste = plan.starterliste;
    // The result document carries its whole-ring total in tenths, like the other totals.
    result.document = Json{{"scheibe",
                            Json{{"ScheibenID", scheibenId},
                                 {"Nachname", result.nachname},
                                 {"Vorname", result.vorname},
                                 {"SportpassID", result.sportpassId},
                                 {"Verein", plan.shooter->verein},
                                 {"Disziplin", result.disziplin},
                                 {"Klasse", plan.shooter->klasse},
                                 {"Starterliste", result.starterliste},
                                 {"TotalRing", total * 10},
                                 {"TotalRing01", total01},
                                 {"BesterTeiler01", bestTeiler},
                                 {"Innenzehner", inner},
                                 {"Startzeit", SimResults::localIso(start)},
                                 {"Zeitstempel", result.zeitstempel}}},
                           {"serien", serien},
                           {"treffer", treffer}};
    return result;
}

} // namespace

nlohmann::ordered_json SimResult::listEntry() const
{
    // Verein is taken from the document's scheibe object.
    return Json{{"ScheibenID", scheibenId},   {"Nachname", nachname},         {"Vorname", vorname},
                {"SportpassID", sportpassId}, {"Disziplin", disziplin},       {"TotalRing", totalRing},
                {"Zeitstempel", zeitstempel}, {"Starterliste", starterliste}, {"Verein", document.at("scheibe").at("Verein")}};
}

std::vector<SimResult> SimResults::seed(std::time_t now)
{
    std::vector<SimResult> results;
    // Ids count up from 1001 in table order, oldest first, so the twelve plans get 1001 to 1012.
    long long id = 1001;
    for (const Plan &plan : plans)
        results.push_back(build(plan, id++, now));
    return results;
}

std::string SimResults::localIso(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // Local time without a zone offset, in the form year-month-dayThour:minute:second.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool SimResults::sameLocalDay(std::time_t a, std::time_t b)
{
    std::tm x{};
    std::tm y{};
    localtime_r(&a, &x);
    localtime_r(&b, &y);
    // Compares year and day of year in local time, so two times just either side of local midnight
    // count as different days.
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}
