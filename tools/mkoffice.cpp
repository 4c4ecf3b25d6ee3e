/*
 * Command-line front end that parses the size, seed and posting options, refuses an output file
 * that already exists, and runs OfficeGenerator::genereaza with a timed progress line. If the
 * build fails it removes the partial file and exits with 1; bad arguments exit with 2.
 */
#include "OfficeGenerator.h"
#include "ProcessSetup.h"
#include "TvError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

// mkoffice [--invoices N] [--seed S] [--no-post] [--storno-every N] out.mdb
// Builds a company database of that size for measuring; see OfficeGenerator. The process is set
// up as the program's, so that the office is built as the program would build it.
int main(int argc, char **argv)
{
    // One setup call goes before the application object exists and one after, since the second
    // needs the application directory.
    ProcessSetup::beforeApplication();
    QCoreApplication app(argc, argv);
    ProcessSetup::withApplication(QCoreApplication::applicationDirPath());
    OfficeGenerator::Options o;
    QString out;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Consumes the next argument as a number; a missing, non-numeric or negative value returns
        // false, and the option then falls through to the usage message.
        const auto number = [&](int &target) {
            bool ok = false;
            target = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            return ok && target >= 0;
        };
        int n = 0;
        // A zero invoice count is refused as well, so the generator always makes at least one
        // invoice.
        if (a == QLatin1String("--invoices") && number(n) && n > 0)
            o.invoices = n;
        else if (a == QLatin1String("--seed") && number(n))
            o.seed = quint32(n);
        else if (a == QLatin1String("--storno-every") && number(n))
            o.stornoEvery = n;
        else if (a == QLatin1String("--no-post"))
            o.post = false;
        else if (!a.startsWith(QLatin1String("--")) && out.isEmpty())
            out = a;
        else {
            std::fprintf(stderr, "usage: mkoffice [--invoices N] [--seed S] [--no-post] [--storno-every N] out.mdb\n");
            return 2;
        }
    }
    // genereaza needs a path that does not exist yet; a second positional argument has already
    // been refused above.
    if (out.isEmpty() || QFile::exists(out)) {
        std::fprintf(stderr, "mkoffice: name a database file that does not exist yet\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        OfficeGenerator::genereaza(out, o, [&](int done, int total) {
            // Prints every 50 invoices and at the end, using a carriage return so the line
            // overwrites itself.
            if (done % 50 == 0 || done == total)
                std::fprintf(stderr, "\rfacturi %d / %d  (%.0f s)", done, total, timer.elapsed() / 1000.0);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "\nmkoffice: %s\n", qPrintable(ErrorReport::shortText(e)));
        // The file is removed so a failed run leaves nothing half-built behind.
        QFile::remove(out);
        return 1;
    }
    std::fprintf(stderr, "\n%s: %d invoices in %.1f s\n", qPrintable(out), o.invoices, timer.elapsed() / 1000.0);
    return 0;
}
