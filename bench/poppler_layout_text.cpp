// The floor of any importer built on poppler: physical-layout text of every page of each PDF named
// on the command line, one file after another on one thread, as poppler-cpp gives it. Prints the
// total number of bytes of text, so that the work cannot be skipped.

#include <poppler-document.h>
#include <poppler-page.h>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    unsigned long long bytes = 0;
    for (int i = 1; i < argc; ++i) {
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
