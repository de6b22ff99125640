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
};

QTEST_GUILESS_MAIN(TestZlibInflate)
#include "tst_zlib_inflate.moc"
