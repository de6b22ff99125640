// The floor of any importer built on poppler: physical-layout text of every page of each PDF named
// on the command line, one file after another on one thread, as poppler-cpp gives it. Prints the
// total number of bytes of text, so that the work cannot be skipped.
//
// With --warm-tables first, an empty document stays open the whole time, so that poppler builds
// its shared tables once instead of once per file (as ringfolio-cli import does for a batch): the
// stricter floor.

#include <poppler-document.h>
#include <poppler-page.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char emptyDocument[] = "%PDF-1.4\n"
                                 "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                 "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                 "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>\nendobj\n"
                                 "xref\n0 4\n"
                                 "0000000000 65535 f \n"
                                 "0000000009 00000 n \n"
                                 "0000000058 00000 n \n"
                                 "0000000115 00000 n \n"
                                 "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n182\n%%EOF\n";

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    std::unique_ptr<poppler::document> warm;
    if (argc > 1 && std::strcmp(argv[1], "--warm-tables") == 0) {
        warm.reset(poppler::document::load_from_raw_data(emptyDocument, int(sizeof emptyDocument - 1)));
        if (!warm)
            return 1;
        first = 2;
    }
    unsigned long long bytes = 0;
    for (int i = first; i < argc; ++i) {
        const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(argv[i]));
        if (!document)
            return 1;
        for (int p = 0; p < document->pages(); ++p) {
            const std::unique_ptr<poppler::page> page(document->create_page(p));
            bytes += page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8().size();
        }
    }
    std::printf("%llu\n", bytes);
    return 0;
}
