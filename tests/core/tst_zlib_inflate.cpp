#include "services/pdf_streams.h"
#include "services/zlib_inflate.h"
#include "sheet_pdf_writer.h"

#include <QTest>

class TestZlibInflate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // PDF stream data runs up to "endstream", so the line end (or anything else) after the zlib
    // data must not spoil it; data that ends early or fails its checksum is refused.
    void inflate()
    {
        const QByteArray text = QByteArray("q\n0.1 0 0 0.1 460 160 cm\n").repeated(200);
        const QByteArray packed = TestSupport::zlibCompress(text);

        QCOMPARE(ZlibInflate::inflate(packed), std::optional<QByteArray>(text));
        QCOMPARE(ZlibInflate::inflate(packed + "\r\n"), std::optional<QByteArray>(text));
        QCOMPARE(ZlibInflate::inflate(packed + "\nendobj trailing garbage"), std::optional<QByteArray>(text));

        QVERIFY(!ZlibInflate::inflate(packed.left(packed.size() - 1)));
        QVERIFY(!ZlibInflate::inflate(packed.left(packed.size() / 2)));
        QByteArray badChecksum = packed;
        badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x55);
        QVERIFY(!ZlibInflate::inflate(badChecksum));
        QVERIFY(!ZlibInflate::inflate(QByteArray()));
        QVERIFY(!ZlibInflate::inflate("not zlib at all"));
        QCOMPARE(ZlibInflate::inflate(TestSupport::zlibCompress({})), std::optional<QByteArray>(QByteArray()));
    }

    // What one stream may inflate to is capped: exactly the cap is fine, one byte more is refused,
    // and a stream that would inflate to far more is refused without inflating it all.
    void outputCap()
    {
        const QByteArray zeros = TestSupport::zlibOfZeros(1000);
        QCOMPARE(ZlibInflate::inflate(zeros, 1000)->size(), 1000);
        QVERIFY(!ZlibInflate::inflate(zeros, 999));
        QCOMPARE(ZlibInflate::inflate(TestSupport::zlibOfZeros(ZlibInflate::maxInflatedSize))->size(),
                 ZlibInflate::maxInflatedSize);
        QVERIFY(!ZlibInflate::inflate(TestSupport::zlibOfZeros(256LL * 1024 * 1024)));
    }

    // A file's streams in file order, each inflated when first asked and then kept, so the
    // target-type scan and the drawing reader share one inflating: the keyword's line end is
    // told, data that is not zlib has nothing, and past the last stream there is none.
    void streamsOfAFile()
    {
        const QByteArray first = "q 1 0 0 1 0 0 cm Q";
        const QByteArray second = "[60 30 ] 0 d";
        const QByteArray pdf = "%PDF-1.4\n1 0 obj <<>> stream\n" + TestSupport::zlibCompress(first)
                               + "\nendstream endobj\n2 0 obj <<>> stream\r\n" + TestSupport::zlibCompress(second)
                               + "\r\nendstream endobj\n3 0 obj <<>> stream\nplain text\nendstream endobj\n%%EOF\n";
        PdfStreams streams(pdf);
        const PdfStreams::Stream *one = streams.at(0);
        QVERIFY(one);
        QCOMPARE(one->crLf, false);
        QCOMPARE(one->inflated, std::optional<QByteArray>(first));
        // Asked for a later one first: the earlier ones stay where they were.
        const PdfStreams::Stream *three = streams.at(2);
        QVERIFY(three);
        QVERIFY(!three->inflated);
        QCOMPARE(streams.at(0), one);
        QCOMPARE(streams.at(1)->crLf, true);
        QCOMPARE(streams.at(1)->inflated, std::optional<QByteArray>(second));
        QVERIFY(!streams.at(3));
        QVERIFY(!streams.at(3)); // and stays at the end
        QVERIFY(!PdfStreams(QByteArrayView()).at(0));
    }

    // Thousands of streams that each inflate to the cap end the list once the file's budget is spent.
    void streamsWithinOneBudget()
    {
        const QByteArray zeros = TestSupport::zlibOfZeros(ZlibInflate::maxInflatedSize);
        QByteArray pdf;
        for (int i = 0; i < 20; ++i)
            pdf += "stream\n" + zeros + "\nendstream\n";
        PdfStreams streams(pdf);
        std::size_t count = 0;
        while (streams.at(count))
            ++count;
        QCOMPARE(count, std::size_t(ZlibInflate::Budget::defaultBytes / ZlibInflate::maxInflatedSize));
    }
};

QTEST_GUILESS_MAIN(TestZlibInflate)
#include "tst_zlib_inflate.moc"
