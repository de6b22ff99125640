#pragma once

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// One result as the simulated scoring server keeps it: the fields of its list entry and the
// whole result document with series and shots.
struct SimResult
{
    long long scheibenId = 0;
    std::string nachname;
    std::string vorname;
    long long sportpassId = 0;
    std::string disziplin;
    long long totalRing = 0; // whole rings, as the lists show it
    std::string zeitstempel; // local ISO-8601 text
    std::time_t time = 0;
    std::string starterliste;
    nlohmann::ordered_json document; // {"scheibe": {...}, "serien": [...], "treffer": [...]}

    // The entry of a result list.
    nlohmann::ordered_json listEntry() const;
};

// The seeded results: air rifle and air pistol, whole and tenth scoring, several series, shots
// with positions in hundredths of a millimetre. Some are from today (relative to now), most
// belong to one shooter with a Sportpass number. The same now always gives the same results.
class SimResults
{
public:
    static std::vector<SimResult> seed(std::time_t now);

    // "YYYY-MM-DDTHH:MM:SS" in local time.
    static std::string localIso(std::time_t time);
    static bool sameLocalDay(std::time_t a, std::time_t b);
};
