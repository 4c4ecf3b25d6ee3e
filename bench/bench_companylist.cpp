#include "BenchProcess.h"
#include "BenchRatio.h"
#include "ListaSocietati.h"
#include "TvError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

// The company list read at every login. A 2 MB list declaring thousands of columns must be refused
// at once: its refusal is set against a bare pass of the XML reader over the same file (the least
// any reader pays), and a full sound list (every company code) against the same floor.
// The ratios are printed at the end.

namespace {

QByteArray head(int columns)
{
    QByteArray x = R"(<xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
<s:Schema id="RowsetSchema"><s:ElementType name="row" content="eltOnly">
)";
    const char *names[] = {"COD", "DENUMIRE", "NUMEBD"};
    for (int c = 0; c < columns; ++c)
        x += "<s:AttributeType name=\"" + (c < 3 ? QByteArray(names[c]) : "C" + QByteArray::number(c))
             + "\"><s:datatype dt:type=\"string\" rs:dbtype=\"str\" dt:maxLength=\"50\"/></s:AttributeType>\n";
    return x + "</s:ElementType></s:Schema>\n<rs:data>\n";
}

struct Fixture {
    QTemporaryDir dir;
    QString hostile;   // folder with the 2 MB list of 21000 columns
    QString sound;     // folder with a list of every two-character code

    Fixture()
    {
        hostile = dir.filePath("hostile") + "/";
        sound = dir.filePath("sound") + "/";
        QDir().mkpath(hostile);
        QDir().mkpath(sound);
        QByteArray bad = head(21000);
        for (int r = 0; r < 20; ++r)
            bad += "<z:row COD=\"" + QByteArray::number(10 + r) + "\"/>\n";
        write(hostile, bad + "</rs:data></xml>\n");
        QByteArray good = head(3);
        const QByteArray chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (const char a : chars)
            for (const char b : chars)
                good += "<z:row COD=\"" + QByteArray(1, a) + b + "\" DENUMIRE=\"" + QByteArray(50, 'N') + "\" NUMEBD=\"Zelmar"
                        + QByteArray(1, a) + b + ".mdb\"/>\n";
        write(sound, good + "</rs:data></xml>\n");
    }

    static void write(const QString &folder, const QByteArray &bytes)
    {
        QFile f(folder + ListaSocietati::fileName());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void scan(benchmark::State &state, const QString &folder)
{
    for (auto _ : state) {
        QFile file(folder + ListaSocietati::fileName());
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&file);
        qint64 tokens = 0;
        while (!r.atEnd()) {
            r.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}

void BM_ScanHostileList(benchmark::State &state) { scan(state, fixture().hostile); }
BENCHMARK(BM_ScanHostileList)->Unit(benchmark::kMillisecond);

void BM_RefuseHostileList(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            ListaSocietati::load(fixture().hostile);
            state.SkipWithError("the hostile list was read");
        } catch (const TvError &) {
        }
    }
}
BENCHMARK(BM_RefuseHostileList)->Unit(benchmark::kMillisecond);

void BM_ScanSoundList(benchmark::State &state) { scan(state, fixture().sound); }
BENCHMARK(BM_ScanSoundList)->Unit(benchmark::kMillisecond);

void BM_LoadSoundList(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ListaSocietati::load(fixture().sound).recordCount());
}
BENCHMARK(BM_LoadSoundList)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_RefuseHostileList", "BM_ScanHostileList", 0}, {"BM_LoadSoundList", "BM_ScanSoundList", 0}}, RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
