#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickWindow;

// The screenshots of the file import, the QR screen and the manual entry.
namespace ImportShots {

struct Inputs
{
    QString sheetPdf;   // a result sheet
    QString photo;      // a picture of a target card
    QString scratchDir; // where copies may be written
};

// shoot(name) saves the window after letting it settle; grab(name) saves it at once.
bool run(QQuickWindow *window, AppProvider &provider, const Inputs &inputs,
         const std::function<bool(const QString &)> &shoot, const std::function<bool(const QString &)> &grab);

} // namespace ImportShots
