#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>
#include <memory>

class Connection;

// Gives a test its own temporary folder, settings and locale, so it never touches real data.
namespace TestSupport {

// Call first in initTestCase(): makes a temporary folder the current one, points the settings
// and data folders into it, pins the ro_RO locale. Returns the folder.
QString isolate();

// The folder made by isolate().
QString tempDir();

// Hooks the layers the test links into each other (the forms' reader of bound controls into the
// business objects); isolate() calls it. A test of the business library alone links a version that
// has nothing to hook.
void installLayers();

// The build's program folder (build/bin), where the template database and lst/, BMP/ live.
QString binDir();

// The source tree's root.
QString sourceDir();

// A database file made afresh in the test's folder from an SQL script, with SQLite alone; returns
// its path. The test stops when the script fails.
QString makeDatabase(const QString &name, const char *script);

// Writes the text into the file at path, its folders made first; false when it cannot.
bool writeText(const QString &path, const QString &text);

// Every row of every table of the database, in one text (Null as "~"): a refused write leaves it as
// it was.
QString databaseRows(const Connection &c);

// The text of a PDF as pdftotext lays it out, on one line.
QString pdfText(const QString &pdf);
// The text of each page of a PDF, through pdftotext; empty when the tool is missing.
QStringList pdfPages(const QString &pdf);
// A word of a PDF as pdftotext reads it: a text without blanks and its box on the page, in points.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size;   // in points
    QList<PdfWord> words;
};
// The words of each page of a PDF with their boxes, ligatures read as their letters; empty when
// pdftotext is missing.
QList<PdfPage> pdfWords(const QString &pdf);

// A stand-in for a window's bound control: a child of the form with its name, its "Tag" and the
// property the business object reads.
inline QObject *boundControl(QObject *form, const QString &name, const QString &tag, const char *prop, const QVariant &v)
{
    auto *c = new QObject(form);
    c->setObjectName(name);
    c->setProperty("Tag", tag);
    c->setProperty(prop, v);
    return c;
}

// The control of that object name inside the window; the test stops when there is none.
template <typename T>
T *child(const QObject *window, const QString &name)
{
    T *c = window->findChild<T *>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

}
