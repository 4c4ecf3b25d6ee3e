/*
 * Fuzzes the exchange import: a small company A is exported to XML, the bytes are mutated with a
 * fixed-seed generator, and each mutated file is read and then imported into company B. A read
 * that throws must carry a description, and a loaded file whose import fails or throws must leave
 * B's digest unchanged. At the end B must pass SQLite's integrity check, and the counts must show
 * that some files were read, merged and refused.
 */
#include "Connection.h"
#include "ExchangeFixture.h"
#include "ExportIE.h"
#include "ImportIE.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "TvError.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

// Mutated exchange files (a fixed seed, so a failure can be replayed): the import never crashes
// or hangs, and a file it does not take leaves the company exactly as it was.
class tst_ExchangeFuzz : public QObject {
    Q_OBJECT

    static constexpr int kFiles = 10000;
    RecordingPresenter m_presenter;

    // Takes x by value, so the exported base is never touched. Each of the 1 to 4 edits picks a
    // start and a span of 1 to 40 bytes, clipped to the end: with size 100, start 90 and a draw of
    // 40, the span is 10. The loop stops once x is empty, so the start is always a valid index.
    static QByteArray mutate(QByteArray x, QRandomGenerator &rng)
    {
        static const QByteArray specials[] = {"<", ">", "&", "\"", "'", QByteArray(1, '\0'), "\xC3", "\xFF", "&amp;", "&#0;",
                                              "<!DOCTYPE x>", "]]>", "<a>", "</z:row>", "=", " ", "9999999999", "-1", "x"};
        const int count = 1 + int(rng.bounded(4));
        for (int m = 0; m < count && !x.isEmpty(); ++m) {
            const qsizetype at = qsizetype(rng.bounded(quint32(x.size())));
            const qsizetype span = qMin<qsizetype>(x.size() - at, qsizetype(1 + rng.bounded(40)));
            switch (rng.bounded(8)) {
            case 0: x[at] = char(rng.bounded(256)); break;
            case 1: x.remove(at, span); break;
            case 2: x.insert(at, x.mid(at, span)); break;
            // Inserts one fragment picked at random: markup, entities, a NUL, invalid UTF-8 lead
            // bytes or out-of-range numbers.
            case 3: x.insert(at, specials[rng.bounded(quint32(std::size(specials)))]); break;
            case 4: x.truncate(at); break;
            case 5: {
                // A value changed inside an attribute: digits become letters and texts grow.
                const qsizetype quote = x.indexOf('"', at);
                // Only a quote found at or after the start is grown. If there is none, this edit
                // leaves x unchanged.
                if (quote > 0)
                    x.insert(quote, rng.bounded(2) ? QByteArray("Z") : QByteArray(int(rng.bounded(300)), 'W'));
                break;
            }
            // Moves the span elsewhere. The target is drawn against the size before removal, so it
            // is clamped to the shortened size.
            case 6: {
                const qsizetype other = qsizetype(rng.bounded(quint32(x.size())));
                const QByteArray a = x.mid(at, span);
                x.remove(at, span);
                x.insert(qMin(other, x.size()), a);
                break;
            }
            default:
                // Case 7 writes one repeated digit over the whole span, keeping the length.
                x.replace(at, span, QByteArray(span, char('0' + rng.bounded(10))));
                break;
            }
        }
        return x;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void mutatedFilesNeverMergeInPart()
    {
        // Company A gives the baseline file, and company B receives every mutated copy.
        const Connection a = ExchangeFixture::company(QStringLiteral("A"), QStringLiteral("01"));
        // A small file: every mutation then lands near something the import reads.
        a.execute(QStringLiteral("DELETE FROM KO_PC WHERE CONT NOT IN ('4111', '704')"));
        a.execute(QStringLiteral("DELETE FROM KO_JUR"));
        ExchangeFixture::partner(a, 1, QStringLiteral("ALFA SRL"));
        ExchangeFixture::partner(a, 2, QStringLiteral("BETA SA"), QStringLiteral("Iasi"));
        ExchangeFixture::partner(a, 3, QStringLiteral("GAMMA"));
        ExchangeFixture::account(a, QStringLiteral("4111.1"), QStringLiteral("Clienti"), 100);
        ExchangeFixture::ledgerLine(a, 1, 1, QDate(2026, 2, 1), 1);
        a.execute(QStringLiteral("INSERT INTO KO_CC (COD, TITLU, UTILIZABIL) VALUES ('C1', 'Centru 1', 'D')"));
        const QString good = ExportIE::FisierExport();
        ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 0, false, good);
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray base = file.readAll();

        const Connection b = ExchangeFixture::company(QStringLiteral("B"), QStringLiteral("02"));
        ExchangeFixture::partner(b, 1, QStringLiteral("BETA SA"));
        // Speed only: nothing here has to survive a crash.
        b.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        b.execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        // A fixed seed makes file i the same on every run, so a reported index can be replayed.
        QRandomGenerator rng(20261212);
        int loaded = 0, merged = 0;
        for (int i = 0; i < kFiles; ++i) {
            QBuffer file;
            file.setData(mutate(base, rng));
            file.open(QIODevice::ReadOnly);
            FisierIE::Continut c;
            try {
                c = ImportIE::Incarca(&file);
            } catch (const TvError &e) {
                QVERIFY2(!e.description().isEmpty(), qPrintable(QString::number(i)));
                continue;
            }
            ++loaded;
            // Digest taken after the read and before the merge, so only the import's own writes
            // are compared.
            const QByteArray before = ExchangeFixture::digest(b);
            bool ok = false;
            try {
                // A throw from the import leaves ok false and is judged like a refusal: B must be
                // unchanged.
                ok = ImportIE::Importa(c).ok;
            } catch (const TvError &) {
            }
            if (ok)
                ++merged;
            else
                QVERIFY2(ExchangeFixture::digest(b) == before, qPrintable(QStringLiteral("file %1 merged in part").arg(i)));
        }
        qInfo("%d of %d files read, %d merged", loaded, kFiles, merged);
        QCOMPARE(b.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The mutations reach every stage: the reader, the checks and the merge.
        QVERIFY2(loaded > kFiles / 50 && merged > 0 && merged < loaded, qPrintable(QStringLiteral("%1 %2").arg(loaded).arg(merged)));
    }
};

QTEST_GUILESS_MAIN(tst_ExchangeFuzz)
#include "tst_ExchangeFuzz.moc"
