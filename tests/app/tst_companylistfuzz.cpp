/*
 * Fuzzes the reading and updating of the company list file. A sound list is written by the
 * program's own XmlRowset writer, and 10000 mutants of it are then derived from one seeded
 * generator. Each mutant is written to the list's file name in a scratch folder. ensure and load
 * must either succeed or throw TvError, and the file's bytes must stay exactly as written. Update
 * is then tried on every readable mutant and on every 25th refused one. Adding row ZZ must succeed
 * exactly when the list was readable, and must keep its earlier codes.
 */
#include "ListaSocietati.h"
#include "TestSupport.h"
#include "TvError.h"
#include "XmlRowset.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <random>

// Damaged company lists, made by mutating a sound one with a fixed seed: reading one never
// crashes or hangs, throws only the program's own error, and never replaces the file; a company
// added to a list that could be read keeps every row it had.
class tst_CompanyListFuzz : public QObject {
    Q_OBJECT

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // An unopenable file yields an empty array, so a vanished file compares unequal to any
        // non-empty mutant.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray soundList()
    {
        // The three rows give the reader a plain name, a name with a non-ASCII letter and
        // characters XML must escape, and a null name.
        Recordset list(ListaSocietati::fields());
        list.appendRow({Value("01"), Value("SOCIETATE"), Value("Zelmar01.mdb")});
        list.appendRow({Value("07"), Value(QString::fromUtf8("Ţesături & \"Fiii\" <SRL>")), Value("Zelmar07.mdb")});
        list.appendRow({Value("B2"), Value::null(), Value("ZelmarB2.mdb")});
        const QString path = QDir(TestSupport::tempDir()).filePath("sound.xml");
        // The sound bytes are whatever the program's writer emits, so the mutations start from the
        // real format.
        XmlRowset::write(list, path, ListaSocietati::tableName());
        return readFile(path);
    }

    // Pieces that reach the reader's less travelled paths when spliced in.
    static QList<QByteArray> tokens()
    {
        return {"<s:AttributeType name=\"X\">", "</s:AttributeType>", "<z:row COD=\"99\"/>", "<rs:data>", "</rs:data>",
                "<rs:original>", "dt:type=\"int\"", "dt:type=\"dateTime\"", "dt:type=\"bin.hex\"", "rs:dbtype=\"currency\"",
                "dt:type=\"i8\"", "dt:type=\"boolean\"", "&amp;", "&#0;", "&#x10FFFF;", "&lt;", "<!DOCTYPE xml [<!ENTITY a \"aaaaaaaa\">]>",
                "&a;", "<![CDATA[x]]>", "<!-- < -->", "\"", "'", "<", ">", "=", "\xC8\x9B", "\xFF\xFE", "\0",
                "99999999999999999999", "-1", "rs:name=\"COD\"", "xmlns:z=\"x\""};
    }

    static QByteArray mutate(QByteArray bytes, std::mt19937 &rng)
    {
        // Static, so the token list is built once for all 10000 mutations.
        static const QList<QByteArray> pieces = tokens();
        // Returns a value in 0 to n-1, and 0 when n is not positive, to avoid a modulo by zero.
        // For example, pick(5) with rng() returning 12 gives 2.
        const auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint32(n)); };
        // About half of the mutants get one edit; the rest get 2, 3 or 4 edits.
        const int edits = rng() % 2 ? 1 : 2 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // The range runs up to size inclusive, so an insert can append at the end and a
            // truncate there changes nothing.
            const qsizetype at = pick(bytes.size() + 1);
            switch (rng() % 7) {
            case 0:   // flip a byte
                if (!bytes.isEmpty())
                    bytes[pick(bytes.size())] = char(rng());
                break;
            case 1:   // drop a range
                // With at equal to size nothing is removed, and a length past the end cuts the
                // array at at.
                bytes.remove(at, pick(64) + 1);
                break;
            case 2:   // insert random bytes
                for (int n = int(pick(16)) + 1; n > 0; --n)
                    bytes.insert(at, char(rng()));
                break;
            case 3:   // splice a token
                bytes.insert(at, pieces.at(pick(pieces.size())));
                break;
            case 4: { // repeat a range many times, declaring many columns or rows
                const qsizetype from = pick(bytes.size());
                const QByteArray range = bytes.mid(from, pick(200) + 1);
                // Up to 400 copies of a range of up to 200 bytes: at most 80000 inserted bytes.
                bytes.insert(at, range.repeated(int(pick(400)) + 1));
                break;
            }
            case 5:   // cut the file short
                bytes.truncate(at);
                break;
            default: { // swap two ranges
                const qsizetype from = pick(bytes.size());
                const QByteArray range = bytes.mid(from, pick(80) + 1);
                bytes.remove(from, range.size());
                // The insertion point is drawn from the size after the removal, so it is always
                // within bounds.
                bytes.insert(pick(bytes.size() + 1), range);
                break;
            }
            }
        }
        return bytes;
    }

    static QStringList codes(const Recordset &list)
    {
        QStringList out;
        const int c = list.fieldIndex("COD");
        for (int r = 0; r < list.recordCount(); ++r)
            out << list.valueAt(r, c).toDisplayString();
        // Sorted, so comparisons ignore row order.
        out.sort();
        return out;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void mutatedListsAreReadSafelyAndNeverReplaced()
    {
        const QString folder = QDir(TestSupport::tempDir()).filePath("baze") + "/";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + ListaSocietati::fileName();
        const QByteArray sound = soundList();
        // The fixed seed replays the same mutants on every run, so the index printed in "mutation
        // %1" identifies a failing case.
        std::mt19937 rng(19);
        int read = 0;
        int refused = 0;
        int changed = 0;
        for (int i = 0; i < 10000; ++i) {
            const QByteArray bytes = mutate(sound, rng);
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(f.write(bytes), bytes.size());
            }
            const QString where = QString("mutation %1").arg(i);
            Recordset before;
            bool readable = false;
            try {
                // Inside the try, so a TvError from ensure also counts the list as refused; with a
                // file already present, ensure must return false.
                QVERIFY2(!ListaSocietati::ensure(folder), qPrintable(where));
                before = ListaSocietati::load(folder);
                readable = true;
            } catch (const TvError &) {
            }
            // Checked after both outcomes: neither reading nor refusing may touch the stored
            // bytes.
            QVERIFY2(readFile(path) == bytes, qPrintable(where));

            readable ? ++read : ++refused;
            // Each change writes the file through to the disk: one refused list in 25 is enough.
            if (!readable && i % 25 != 0)
                continue;
            try {
                const Recordset after = ListaSocietati::update(folder, [](const Recordset &current) {
                    return ListaSocietati::withRow(current, Value("ZZ"), Value("Noua"), Value("ZelmarZZ.mdb"));
                });
                // Reached only if update returned, which is wrong for a list that load refused.
                QVERIFY2(readable, qPrintable(where + ": a list that cannot be read was changed"));
                // Uses the codes load saw before the update, plus the added one, so a readable
                // list's rows are never silently dropped.
                QStringList expected = codes(before) << "ZZ";
                expected.sort();
                QCOMPARE(codes(ListaSocietati::load(folder)), expected);
                ++changed;
            } catch (const TvError &e) {
                QVERIFY2(!readable, qPrintable(where + ": a readable list was not changed: " + e.description()));
                QVERIFY2(readFile(path) == bytes, qPrintable(where));
            }
        }
        // The mutations reach both sides: lists refused and lists read.
        QVERIFY2(read > 200 && refused > 200 && changed == read,
                 qPrintable(QString("%1 read, %2 refused, %3 changed").arg(read).arg(refused).arg(changed)));
    }
};

QTEST_MAIN(tst_CompanyListFuzz)
#include "tst_companylistfuzz.moc"
