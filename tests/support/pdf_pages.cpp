/*
 * Reads a PDF back through poppler's C++ interface. readPdfPages appends each page's media-box
 * size, its full text in physical layout and its word boxes, so the three lists share one index
 * per page. readPdfFile only supplies the file's bytes. An unopenable file and bytes that poppler
 * refuses both give the same empty result.
 */
#include "pdf_pages.h"

#include <QFile>

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

namespace TestSupport {

PdfPages readPdfPages(const QByteArray &pdf)
{
    PdfPages pages;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
    if (!document)
        return pages;
    for (int i = 0; i < document->pages(); ++i) {
        // create_page hands back a page the caller owns; unique_ptr frees it after each iteration.
        std::unique_ptr<poppler::page> page(document->create_page(i));
        const poppler::rectf box = page->page_rect(poppler::media_box);
        pages.sizes.append(QSizeF(box.width(), box.height()));
        // An empty rectangle asks poppler for the text of the whole page.
        const poppler::byte_array text = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        pages.texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        QList<PdfPages::Word> words;
        for (const poppler::text_box &word : page->text_list()) {
            const poppler::byte_array utf8 = word.text().to_utf8();
            const poppler::rectf b = word.bbox();
            words.append({QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), QRectF(b.x(), b.y(), b.width(), b.height())});
        }
        pages.words.append(words);
    }
    return pages;
}

PdfPages readPdfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPdfPages(file.readAll());
}

} // namespace TestSupport
