#include "TemplateDb.h"
#include "TvError.h"

#include <QString>
#include <cstdio>

// Writes the template database from the schema script: mkzelmar <path>
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "utilizare: mkzelmar <fisier>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        TemplateDb::create(path);
    } catch (const TvError &e) {
        std::fprintf(stderr, "mkzelmar: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
