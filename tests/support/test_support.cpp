#include "test_support.h"

#include <QtGlobal>

namespace TestSupport {

QString samplesDir()
{
    return qEnvironmentVariable("RINGFOLIO_SAMPLES_DIR");
}

QString testDataDir()
{
    return qEnvironmentVariable("RINGFOLIO_TEST_DATA");
}

} // namespace TestSupport
