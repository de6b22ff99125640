#pragma once

#include <QString>

namespace TestSupport {

// Folder of the sample result sheets with their expected parse results.
QString samplesDir();
// Folder of the small checked-in fixtures (tests/data).
QString testDataDir();

} // namespace TestSupport
