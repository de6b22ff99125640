#pragma once

#include <QString>

class AppProvider;

// Stores the sample results the screenshots show: air rifle (tenth scoring, with positions) and air
// pistol (whole rings, with positions) for two shooters over six months, a few results without
// positions, the newest rifle result with a PDF sheet and the newest pistol result with a photo,
// and one rifle result whose printed sums disagree (a series and the total a ring too high).
// The attachments are written into attachmentDir.
namespace SampleResults {

struct Stored
{
    qint64 withPdf = 0;
    qint64 withImage = 0;
    qint64 withoutPositions = 0; // a rested rifle result
    qint64 withSumWarning = 0;
    int count = 0;
};

Stored store(AppProvider &provider, const QString &attachmentDir);

} // namespace SampleResults
