// libFuzzer target: the scoring server's answers as the client reads them. The first byte picks
// the declared content type, the rest is the body; every reader runs on it. A reader may refuse
// the document with its own error; anything else (a crash, a sanitizer report, another
// exception) is a finding.

#include "services/meyton_api_document.h"

#include <cstddef>
#include <cstdint>

namespace {

void readAll(const RecordMap &document)
{
    try {
        for (const MeytonApiScheibeItem &item : MeytonApiDocument::scheibenList(document))
            (void)item.fullName();
    } catch (const RingfolioError &) {
    }
    try {
        const ResultRecord result = MeytonApiDocument::buildImportResult(document);
        (void)result.scheibe.toMap().dump();
        for (const Serie &serie : result.serien)
            (void)serie.toMap().dump();
        for (const QList<Treffer> &shots : result.treffer) {
            for (const Treffer &shot : shots)
                (void)shot.toMap().dump();
        }
    } catch (const RingfolioError &) {
    }
    try {
        for (const RecordMap &user : MeytonApiDocument::userList(document))
            (void)user.dump();
    } catch (const RingfolioError &) {
    }
    try {
        (void)MeytonApiDocument::accessToken(document);
    } catch (const RingfolioError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QByteArray contentTypes[] = {"application/json", "application/json; charset=iso-8859-1",
                                              "text/plain", "application/json; charset=utf-16"};
    const QByteArray &contentType = contentTypes[data[0] % 4];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    (void)MeytonApiDocument::bodyText(body, contentType);
    RecordMap document;
    try {
        document = MeytonApiDocument::parse(body, contentType);
    } catch (const RingfolioError &) {
        return 0;
    }
    readAll(document);
    return 0;
}
