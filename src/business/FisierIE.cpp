/*
 * Writes and reads the exchange file, an XML document whose IE root holds a HEADER and a Tables
 * element, with one child per table that carries a rowset. Scriitor opens a QSaveFile and buffers
 * the writer's XML in a text. The buffer is flushed whenever XmlRowset hands over row bytes, so
 * tags and rows stay in document order. commit closes the elements and commits the save file.
 * Citeste reads the document back under the limits of Limite, keeps the first HEADER and the first
 * copy of each requested table, and refuses a file that lacks either.
 */
#include "FisierIE.h"

#include "FileUtil.h"
#include "SharedFolder.h"
#include "TvError.h"
#include "Value.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

constexpr long kBadFile = -2147467259;
constexpr long kWriteFailed = 75;

const QString kIE = QStringLiteral("IE");
const QString kHeader = QStringLiteral("HEADER");
const QString kTables = QStringLiteral("Tables");

// Every refusal of the file's content carries kBadFile and starts with the same phrase, followed
// by what was wrong.
TvError fisierGresit(const QString &what)
{
    return TvError(kBadFile, QStringLiteral("Fisierul de import nu este valid: ") + what);
}

}

namespace FisierIE {

const QStringList &Tabele()
{
    static const QStringList t{QStringLiteral("Terti"), QStringLiteral("PlanConturi"), QStringLiteral("Linii"),
                               QStringLiteral("CC"), QStringLiteral("Jurnale")};
    return t;
}

QString TabelaBD(const QString &element)
{
    static const QHash<QString, QString> t{{QStringLiteral("Terti"), QStringLiteral("KO_TER")},
                                           {QStringLiteral("PlanConturi"), QStringLiteral("KO_PC")},
                                           {QStringLiteral("Linii"), QStringLiteral("KO_LINII")},
                                           {QStringLiteral("CC"), QStringLiteral("KO_CC")},
                                           {QStringLiteral("Jurnale"), QStringLiteral("KO_JUR")}};
    return t.value(element);
}

QString CodSocietate(const QString &databasePath)
{
    // "Zelmar" + code + ".mdb": the code is what stands between them.
    const QString name = QFileInfo(databasePath).fileName();
    // The search ignores case: for Zelmar01.mdb, at is 0, so the code starts at 6 and stops before
    // the last four characters, giving 01.
    const qsizetype at = name.toUpper().indexOf(QLatin1String("ZELMAR"));
    // Without ZELMAR the name before its last suffix is the code, so abc.mdb gives abc.
    if (at < 0)
        return QFileInfo(name).completeBaseName();
    return name.mid(at + 6, name.size() - at - 6 - 4);
}

XmlRowset::Limits Limite()
{
    // These are the limits XmlRowset::Reader applies while reading; Citeste also compares bytes
    // with the file's size before it parses anything.
    XmlRowset::Limits l;
    l.columns = 255;
    l.rows = 2000000;
    l.valueLength = 64 * 1024;
    l.bytes = 2LL * 1024 * 1024 * 1024;
    l.elementBytes = 1024 * 1024;
    return l;
}

// The writer fills a text that goes to the file in large pieces: handing each attribute to the
// file on its own costs more than writing it.
struct Scriitor::Impl {
    QSaveFile file;
    QString text;
    QXmlStreamWriter w{&text};
    bool tablesOpen = false;

    // Empties the buffered text into the file as UTF-8; a short write throws kWriteFailed with the
    // file's error text.
    void flush()
    {
        const QByteArray bytes = text.toUtf8();
        text.resize(0);   // keeps its room for the next piece
        if (file.write(bytes) != bytes.size())
            throw TvError(kWriteFailed, QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(file.fileName(), FileUtil::errorText(file)));
    }
};

Scriitor::Scriitor(const QString &path) : d(std::make_unique<Impl>())
{
    d->file.setFileName(path);
    // QSaveFile writes to a temporary file until commit, so a failure before commit leaves any
    // existing file at path untouched.
    if (!d->file.open(QIODevice::WriteOnly))
        throw TvError(kWriteFailed, QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, SharedFolder::openFailure(d->file)));
    d->w.setAutoFormatting(true);
    d->w.setAutoFormattingIndent(1);
    d->w.writeStartDocument(QStringLiteral("1.0"));
    d->w.writeStartElement(kIE);
}

Scriitor::~Scriitor() = default;

void Scriitor::scrieAntet(const AntetIE &a)
{
    d->w.writeStartElement(kHeader);
    d->w.writeTextElement(QStringLiteral("CodCC"), a.CodCC);
    d->w.writeTextElement(QStringLiteral("DataInceput"), a.DataInceput.toString(Qt::ISODate));
    d->w.writeTextElement(QStringLiteral("DataSfarsit"), a.DataSfarsit.toString(Qt::ISODate));
    d->w.writeTextElement(QStringLiteral("TipPlanCont"), QString::number(a.TipPlanCont));
    d->w.writeTextElement(QStringLiteral("EsteCentru"), Value(a.EsteCentru).toString());
    d->w.writeEndElement();
}

void Scriitor::scrieTabela(const QString &element, const Connection &connection, const QString &sql,
                           const QList<Value> &params, const std::function<void(int)> &progres)
{
    // Tables is opened by the first table written, so a HEADER written before it stays outside;
    // commit closes it and opens an empty one if no table came.
    if (!d->tablesOpen) {
        d->w.writeStartElement(kTables);
        d->tablesOpen = true;
    }
    d->w.writeStartElement(element);
    // XmlRowset hands over row text already encoded, so the tags buffered before it are flushed
    // first to keep the file in document order.
    const auto rows = [&](const QByteArray &text) {
        d->flush();
        if (d->file.write(text) != text.size())
            throw TvError(kWriteFailed, QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(d->file.fileName(), FileUtil::errorText(d->file)));
    };
    XmlRowset::write(connection, sql, params, d->w, rows, progres);
    d->w.writeEndElement();
    d->flush();
}

void Scriitor::commit()
{
    if (!d->tablesOpen)
        d->w.writeStartElement(kTables);
    d->w.writeEndElement();
    d->w.writeEndElement();
    d->w.writeEndDocument();
    d->flush();
    // A writer error is reported with the file's error text; otherwise SharedFolder::commit gives
    // the reason the commit failed, or empty on success.
    const QString why = d->w.hasError() ? FileUtil::errorText(d->file) : SharedFolder::commit(d->file);
    if (!why.isEmpty())
        throw TvError(kWriteFailed, QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(d->file.fileName(), why));
}

namespace {

// The text of a header element; an element inside it is passed over.
QString textElement(XmlRowset::Reader &r)
{
    QString text;
    for (;;) {
        // Characters are joined across pieces, a nested element is skipped whole, and the first
        // end returns the trimmed text: <CodCC> A<x>B</x>C </CodCC> gives AC.
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::Characters)
            text += r.xml().text();
        else if (t == QXmlStreamReader::StartElement)
            r.skipCurrentElement();
        else if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
            return text.trimmed();
    }
}

AntetIE antet(const QHash<QString, QString> &v)
{
    // CodCC and both dates are required; TipPlanCont and EsteCentru keep AntetIE's defaults when
    // absent.
    for (const char *name : {"CodCC", "DataInceput", "DataSfarsit"})
        if (!v.contains(QString::fromLatin1(name)))
            throw fisierGresit(QStringLiteral("lipseste elementul IE/HEADER/%1").arg(QString::fromLatin1(name)));
    AntetIE a;
    a.CodCC = v.value(QStringLiteral("CodCC"));
    const auto data = [&](const QString &name) {
        // A value that Value cannot turn into a date, or turns into an invalid one, falls through
        // to one refusal quoting at most 40 characters of it.
        try {
            const QDate d = Value(v.value(name)).toDate();
            if (d.isValid())
                return d;
        } catch (const TvError &) {
        }
        throw fisierGresit(QStringLiteral("IE/HEADER/%1 nu este o data: %2").arg(name, v.value(name).left(40)));
    };
    a.DataInceput = data(QStringLiteral("DataInceput"));
    a.DataSfarsit = data(QStringLiteral("DataSfarsit"));
    bool ok = true;
    if (v.contains(QStringLiteral("TipPlanCont")))
        a.TipPlanCont = v.value(QStringLiteral("TipPlanCont")).toShort(&ok);
    if (!ok)
        throw fisierGresit(QStringLiteral("IE/HEADER/TipPlanCont nu este un numar: %1").arg(v.value(QStringLiteral("TipPlanCont")).left(40)));
    if (v.contains(QStringLiteral("EsteCentru"))) {
        try {
            a.EsteCentru = Value(v.value(QStringLiteral("EsteCentru"))).toBool();
        } catch (const TvError &) {
            throw fisierGresit(QStringLiteral("IE/HEADER/EsteCentru nu este Adevarat/Fals"));
        }
    }
    return a;
}

}

Continut Citeste(const QString &path, const QStringList &tabele, const Progres &progres)
{
    QFile file(path);
    // Error 14 when the file cannot be opened; a file over Limite().bytes is refused before any of
    // it is parsed.
    if (!file.open(QIODevice::ReadOnly))
        throw TvError(14, QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, FileUtil::errorText(file)));
    if (file.size() > Limite().bytes)
        throw fisierGresit(QStringLiteral("are mai mult de %1 de octeti").arg(Limite().bytes));
    return Citeste(&file, tabele, progres);
}

Continut Citeste(QIODevice *device, const QStringList &tabele, const Progres &progres)
{
    XmlRowset::Reader r(device, Limite());
    if (progres) {
        // qMax keeps the divisor at least 1 for a device with no size; a 2000-byte file read up to
        // byte 500 reports 250, capped at 1000.
        const qint64 size = qMax<qint64>(1, device->size());
        r.setProgress([progres, size](qint64 bytes) { progres(int(qMin<qint64>(1000, bytes * 1000 / size))); });
    }

    if (!r.readNextStartElement() || r.xml().name() != kIE)
        throw fisierGresit(QStringLiteral("radacina documentului nu este IE"));
    Continut c;
    bool headerSeen = false;
    while (r.readNextStartElement()) {
        // Only the first HEADER is read, and a later one falls to the last branch and is skipped;
        // within it the first element of each name wins.
        if (r.xml().name() == kHeader && !headerSeen) {
            headerSeen = true;
            QHash<QString, QString> values;
            while (r.readNextStartElement()) {
                const QString name = r.xml().name().toString();
                const QString text = textElement(r);
                if (!values.contains(name))
                    values.insert(name, text);
            }
            c.antet = antet(values);
        } else if (r.xml().name() == kTables) {
            while (r.readNextStartElement()) {
                const QString element = r.xml().name().toString();
                // A table not asked for, or already read, is skipped, so only the first copy of
                // each table is kept.
                const bool wanted = tabele.contains(element) && !c.tabele.contains(element);
                // The table's first child element is taken as its rowset; a table with no child
                // adds nothing and is reported missing below if it was wanted.
                if (r.readNextStartElement()) {
                    if (wanted) {
                        c.tabele.insert(element, XmlRowset::read(r));
                        // Rows in a second rowset would be passed over without a word.
                        if (r.readNextStartElement())
                            throw fisierGresit(QStringLiteral("tabela IE/Tables/%1 are mai multe seturi de randuri").arg(element));
                    } else {
                        r.skipCurrentElement();
                        r.skipCurrentElement();   // anything after the rowset, and the table's end
                    }
                }
            }
        } else {
            r.skipCurrentElement();
        }
    }
    while (r.readNext() != QXmlStreamReader::EndDocument) {
    }
    // These checks come after the whole document is read, so a missing HEADER, or a wanted table
    // that is absent or has no rowset, is refused by name.
    if (!headerSeen)
        throw fisierGresit(QStringLiteral("lipseste elementul IE/HEADER"));
    for (const QString &t : tabele)
        if (!c.tabele.contains(t))
            throw fisierGresit(QStringLiteral("lipseste tabela IE/Tables/%1").arg(t));
    return c;
}

}
