/*
 * Times the printing of a 1,000-line tariff into a PDF through clsListLabel with an
 * HtmlReportEngine. The master recordset (one tariff) and the child recordset (the generated
 * lines) are built once, outside the timed loop. Each iteration builds a new engine and label,
 * gives them both recordsets, one extra text variable and the Tarif.lst template, then prints. The
 * size of the last PDF becomes a counter, and the file is deleted unless BENCH_KEEP_PDF is set.
 */
#include "BenchProcess.h"
#include "data/DeclType.h"
#include "data/Recordset.h"
#include "reporting/HtmlReportEngine.h"
#include "reporting/clsListLabel.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>


#include <benchmark/benchmark.h>

namespace {

// Only name and type are set; every other member of Field keeps its default.
Field col(const QString &name, int type)
{
    Field f;
    f.name = name;
    f.type = type;
    return f;
}

// A tariff of rows lines printed with the tariff template into a PDF file.
void BM_TariffToPdf(benchmark::State &state)
{
    // Registration passes Arg(1000), so each report has 1,000 lines.
    const int rows = int(state.range(0));
    Recordset master({col("ID_Tarif", AdoType::Integer), col("DataInceput", AdoType::Date),
                      col("Observatii", AdoType::VarWChar)});
    master.appendRow({Value(1), Value(QDate(2005, 7, 1)), Value(QStringLiteral("Tarif de proba"))});
    Recordset lines({col("ID_Articol", AdoType::VarWChar), col("Denumire", AdoType::VarWChar),
                     col("Tarif", AdoType::Double), col("CantMax", AdoType::Double),
                     col("PretStandard", AdoType::Double), col("InValuta", AdoType::Boolean),
                     col("UM", AdoType::VarWChar)});
    // Row 3, for example, is "ART3" with a tariff of 3 * 1.25 = 3.75 and InValuta false, because
    // only even rows are in foreign currency.
    for (int i = 0; i < rows; ++i)
        lines.appendRow({Value(QStringLiteral("ART%1").arg(i)), Value(QStringLiteral("Serviciu vamal numarul %1").arg(i)),
                         Value(i * 1.25), Value(100.0), Value(50.0), Value(i % 2 == 0), Value(QStringLiteral("KG"))});
    const QString pdf = QDir::temp().filePath(QStringLiteral("bench_report.pdf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        // A fresh engine and label each iteration means setup is timed together with the print.
        auto engine = std::make_shared<HtmlReportEngine>();
        engine->setPdfOutput(pdf);
        clsListLabel ll;
        ll.setEngine(engine);
        ll.rs = master;
        ll.rsChild = lines;
        ll.VarsExtra.Add(QStringLiteral("DENUMIRE"), LL::TypeText, Value(QStringLiteral("Firma de test SRL")));
        ll.setFileName(QStringLiteral(TOLVANIX_BIN_DIR "/lst/Tarif.lst"));
        // Any nonzero result from Print_Preview(512) counts as a failed report.
        if (ll.Print_Preview(512) != 0)
            state.SkipWithError("the report was not written");
        // The size is read on every iteration, but only the last one reaches the counter.
        bytes = QFileInfo(pdf).size();
    }
    state.counters["pdf_bytes"] = double(bytes);
    if (!qEnvironmentVariableIsSet("BENCH_KEEP_PDF"))
        QDir::temp().remove(QStringLiteral("bench_report.pdf"));
}
BENCHMARK(BM_TariffToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // Built before benchmark::Initialize and kept until main returns.
    const BenchProcess process(argc, argv, BenchProcess::Kind::Gui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
