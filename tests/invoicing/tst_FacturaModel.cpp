#include "FacturaFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"

#include "DbGrid.h"
#include "Session.h"
#include "basUtilities.h"
#include "cBLLFacturaImport.h"
#include "frmFacturaImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

// The client invoice against a small model of it. Seeded random sequences of a clerk's actions go
// both to the program (the invoice window where the window does it, the record where it does not)
// and to the model written here, with its own decimal arithmetic: after every step the stored
// lines, whether a refusal came, the header and the ledger must be what the model says.
//
// A difference prints the seed of its sequence, the step and the steps before it. Replay one
// sequence with TOLVANIX_MODEL_SEED=<seed> TOLVANIX_MODEL_SEQUENCES=1; TOLVANIX_MODEL_STEPS sets the
// steps of each sequence.

using namespace GridDriver;

namespace {

// A decimal held exactly: n / 10^k.
struct Dec {
    __int128 n = 0;
    int k = 0;

    static __int128 p10(int e)
    {
        __int128 r = 1;
        while (e-- > 0)
            r *= 10;
        return r;
    }
    static Dec of(qint64 v) { return {v, 0}; }
    // "4,97654321", "12", "0,125": as the clerk types them.
    static Dec parse(const QString &text)
    {
        Dec d;
        bool neg = false;
        bool frac = false;
        for (const QChar c : text) {
            if (c == QLatin1Char('-'))
                neg = true;
            else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                frac = true;
            else {
                d.n = d.n * 10 + (c.unicode() - '0');
                if (frac)
                    ++d.k;
            }
        }
        if (neg)
            d.n = -d.n;
        return d.norm();
    }
    Dec norm() const
    {
        Dec d = *this;
        while (d.k > 0 && d.n % 10 == 0) {
            d.n /= 10;
            --d.k;
        }
        return d;
    }
    Dec at(int k2) const { return {n * p10(k2 - k), k2}; }
    friend Dec operator+(const Dec &a, const Dec &b)
    {
        const int k = std::max(a.k, b.k);
        return Dec{a.at(k).n + b.at(k).n, k}.norm();
    }
    Dec operator-() const { return {-n, k}; }
    friend Dec operator-(const Dec &a, const Dec &b) { return a + -b; }
    friend Dec operator*(const Dec &a, const Dec &b) { return Dec{a.n * b.n, a.k + b.k}.norm(); }
    friend bool operator==(const Dec &a, const Dec &b)
    {
        const int k = std::max(a.k, b.k);
        return a.at(k).n == b.at(k).n;
    }
    friend bool operator<(const Dec &a, const Dec &b)
    {
        const int k = std::max(a.k, b.k);
        return a.at(k).n < b.at(k).n;
    }
    bool isZero() const { return n == 0; }
    static __int128 divRound(__int128 num, __int128 den, bool halfEven)
    {
        const bool neg = (num < 0) != (den < 0);
        if (num < 0)
            num = -num;
        if (den < 0)
            den = -den;
        __int128 q = num / den;
        const __int128 r = num % den;
        if (2 * r > den || (2 * r == den && (!halfEven || q % 2 == 1)))
            ++q;
        return neg ? -q : q;
    }
    // To d decimals, halves away from zero or to even.
    Dec round(int d, bool halfEven = false) const
    {
        if (k <= d)
            return *this;
        return Dec{divRound(n, p10(k - d), halfEven), d}.norm();
    }
    // a / b to d decimals.
    static Dec quotient(const Dec &a, const Dec &b, int d, bool halfEven)
    {
        return Dec{divRound(a.n * p10(b.k + d), b.n * p10(a.k), halfEven), d}.norm();
    }
    double toDouble() const { return double(n) / double(p10(k)); }
    QString text() const
    {
        const bool neg = n < 0;
        __int128 m = neg ? -n : n;
        QString digits;
        do {
            digits.prepend(QChar(char('0' + int(m % 10))));
            m /= 10;
        } while (m > 0);
        while (digits.size() <= k)
            digits.prepend(QLatin1Char('0'));
        if (k > 0)
            digits.insert(digits.size() - k, QLatin1Char(','));
        return neg ? QLatin1Char('-') + digits : digits;
    }
};

Dec laBan(const Dec &d)
{
    return d.round(2);
}

Dec tva(const Dec &valoare, int cota)
{
    return (valoare * Dec::of(cota) * Dec{1, 2}).round(2);
}

// A tariff line: PretStandard up to CantMax, Tarif for each unit above; in EUR when inValuta.
struct TarifArticol {
    Dec tarif, cantMax, pretStandard;
    bool inValuta = false;
};

struct Articol {
    const char *cod;
    const char *nume;
    bool cuTVA;
    TarifArticol tarif;
};

// A1 by quantity in lei, A2 by quantity in EUR, A3 a flat fee in EUR (nothing a unit), B0 without
// VAT by quantity in lei.
const Articol kArticole[] = {
    {"A1", "Expertiza", true, {Dec::parse("2,5"), Dec::of(10), Dec::of(100), false}},
    {"A2", "Fotocopii", true, {Dec::of(2), Dec::of(10), Dec::of(50), true}},
    {"A3", "Taxa fixa", true, {Dec::of(0), Dec::of(1), Dec::of(50), true}},
    {"B0", "Taxa scutita", false, {Dec::of(3), Dec::of(0), Dec::of(0), false}},
};

const Articol &articol(const QString &cod)
{
    for (const Articol &a : kArticole)
        if (cod == QLatin1String(a.cod))
            return a;
    qFatal("no article %s", qPrintable(cod));
}

const char *const kDevizaTarif = "EUR";

// What priced a typed line last.
enum class Regula { Tarif, PretValuta, PretLei, Valoare };

// The rule as the line stores it.
const char *codRegula(Regula r)
{
    switch (r) {
    case Regula::Tarif: return "TARIF";
    case Regula::PretValuta: return "VALUTA";
    case Regula::PretLei: return "LEI";
    case Regula::Valoare: return "VALOARE";
    }
    return "?";
}

const char *numeRegula(Regula r)
{
    switch (r) {
    case Regula::Tarif: return "tariff";
    case Regula::PretValuta: return "currency price";
    case Regula::PretLei: return "lei price";
    case Regula::Valoare: return "value";
    }
    return "?";
}

struct Linie {
    qint64 rowid = 0;
    QString articol;
    Dec cant;
    Regula regula = Regula::Tarif;
    Dec pret;   // the typed price or value of its rule
    Dec pretFT; // a typed value keeps the unit price the line had
};

// The header: stored, and as the window shows it.
struct Antet {
    QString deviza;   // "" lei
    Dec curs;         // 0: none
    int cota = 19;
    bool import = true;
    bool tarom = true;
    int cotaEfectiva() const { return import ? cota : 0; }
};

// A line's figures as the model prices them.
struct Sume {
    std::optional<Dec> pretValuta;   // only a line priced in the currency
    std::optional<Dec> pretFT;       // where the rule fixes it
    bool pretFTZero = false;
    Dec pretTFT, tva;
};

struct RandLedger {
    QString cont;
    Dec debit, credit;
    QString cod;
    Dec devDebit, devCredit;
    bool devRotunjit = true;
    QString text() const
    {
        return QStringLiteral("%1 D%2 C%3 %4 %5/%6").arg(cont, debit.text(), credit.text(), cod, devDebit.text(), devCredit.text());
    }
};

// The two notes of a sequence: L in lei (its fees, an intermediary who pays VAT, a declaration and
// two articles) and E in EUR (fees and articles in the currency).
struct NotaModel {
    bool euro = false;
    qint32 id = 0;
};

struct Model {
    Antet stocat, aratat;
    Dec cursAnterior;   // the rate before the last one saved, for "put back"
    QList<Linie> linii;
    bool notaL = false, notaE = false;
    bool validata = false, stornata = false;
    QList<RandLedger> ledger, ledgerStorno;

    static bool lei(const QString &d) { return d.isEmpty(); }
    bool liniePretuitaInValuta(const Linie &l) const
    {
        return l.regula == Regula::PretValuta || (l.regula == Regula::Tarif && articol(l.articol).tarif.inValuta);
    }
    bool areLiniiInValuta() const
    {
        return std::any_of(linii.begin(), linii.end(), [this](const Linie &l) { return liniePretuitaInValuta(l); });
    }
    // A tariff in EUR prices a line only on an invoice in EUR.
    bool tarifRefuzat(const QString &art) const
    {
        return articol(art).tarif.inValuta && stocat.deviza != QLatin1String(kDevizaTarif);
    }

    Sume pret(const Linie &l) const
    {
        const Articol &a = articol(l.articol);
        const Dec curs = stocat.curs;
        Sume s;
        switch (l.regula) {
        case Regula::Tarif: {
            Dec peste = l.cant - a.tarif.cantMax;
            if (peste < Dec())
                peste = Dec();
            const Dec valoare = a.tarif.pretStandard + a.tarif.tarif * peste;
            // A flat fee (no unit rate) shows the fee as its price.
            const Dec unitar = a.tarif.tarif.isZero() ? valoare : a.tarif.tarif;
            if (a.tarif.inValuta) {
                s.pretValuta = unitar;
                s.pretTFT = laBan(valoare * curs);
                s.pretFT = (curs * unitar).round(4, true);
            } else {
                s.pretTFT = laBan(valoare);
                s.pretFT = unitar;
            }
            break;
        }
        case Regula::PretValuta:
            s.pretValuta = l.pret;
            s.pretFT = laBan(curs * l.pret);
            s.pretTFT = laBan(*s.pretFT * l.cant);
            break;
        case Regula::PretLei:
            s.pretFT = l.pret;
            s.pretTFT = laBan(l.pret * l.cant);
            break;
        case Regula::Valoare:
            s.pretTFT = l.pret;
            s.pretFT = l.pretFT;
            break;
        }
        if (s.pretFT)
            s.pretFTZero = s.pretFT->isZero();
        s.tva = tva(s.pretTFT, a.cuTVA ? stocat.cotaEfectiva() : 0);
        return s;
    }

    // The generated lines: (article or fixed article, value, VAT), in a fixed order.
    struct Generata {
        QString articol;
        Dec valoare, tva;
        QString text() const { return QStringLiteral("%1 %2 %3").arg(articol, valoare.text(), tva.text()); }
        friend bool operator<(const Generata &a, const Generata &b)
        {
            return a.articol != b.articol ? a.articol < b.articol : a.valoare < b.valoare;
        }
    };
    QList<Generata> fixe() const
    {
        const Dec r = stocat.curs;
        const int cota = stocat.cotaEfectiva();
        QList<Generata> out;
        const auto fix = [&](int art, const Dec &valoare, const Dec &t) {
            if (!valoare.isZero())
                out.append({QString::number(art), valoare, t});
        };
        Dec depozit, comisionBaza, manipulare, asistenta, dvi;
        if (notaL) {
            depozit = depozit + Dec::of(100);
            comisionBaza = comisionBaza + Dec::of(200);
            manipulare = manipulare + Dec::parse("30,5");
            asistenta = asistenta + Dec::of(40);
            dvi = dvi + Dec::of(50);
        }
        if (notaE) {
            depozit = depozit + Dec::parse("20,5") * r;
            manipulare = manipulare + Dec::parse("12,25") * r;
        }
        depozit = laBan(depozit);
        fix(1, depozit, tva(depozit, cota));
        fix(8, laBan(comisionBaza), Dec());
        const Dec comision = laBan(comisionBaza * Dec::of(5) * Dec{1, 2});
        fix(2, comision, tva(comision, cota));
        manipulare = laBan(manipulare);
        fix(3, manipulare, tva(manipulare, cota));
        fix(7, laBan(asistenta), tva(laBan(asistenta), cota));
        if (notaL)
            fix(5, Dec::of(100), stocat.tarom ? Dec() : tva(Dec::of(100), cota));
        fix(6, laBan(dvi), tva(laBan(dvi), cota));
        std::sort(out.begin(), out.end());
        return out;
    }
    QList<Generata> generate() const
    {
        const Dec r = stocat.curs;
        const int cota = stocat.cotaEfectiva();
        std::map<QString, Dec> sume;
        if (notaL) {
            sume[QStringLiteral("A1")] = sume[QStringLiteral("A1")] + Dec::parse("55,55");
            sume[QStringLiteral("B0")] = sume[QStringLiteral("B0")] + Dec::of(10);
        }
        if (notaE) {
            sume[QStringLiteral("A1")] = sume[QStringLiteral("A1")] + Dec::parse("12,34") * r;
            sume[QStringLiteral("A2")] = sume[QStringLiteral("A2")] + Dec::parse("164,77") * r;
        }
        QList<Generata> out;
        for (const auto &[cod, suma] : sume) {
            const Dec v = laBan(suma);
            if (!v.isZero())
                out.append({cod, v, tva(v, articol(cod).cuTVA ? cota : 0)});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool areSumeInValuta() const { return notaE; }

    // The ledger note of the invoice as it stands: V + T to the client, T, the amounts paid at
    // customs, and the revenue by account; in the currency only on an Export/Transport invoice.
    QList<RandLedger> posteaza(bool storno) const
    {
        Dec V, T, P;
        std::map<QString, Dec> venit;
        for (const Generata &g : fixe()) {
            V = V + g.valoare;
            T = T + g.tva;
            if (g.articol == QLatin1String("8"))
                P = P + g.valoare;
            else
                venit[QStringLiteral("704") + g.articol] = venit[QStringLiteral("704") + g.articol] + g.valoare;
        }
        const auto articole = [&](const Dec &valoare, const Dec &t) {
            V = V + valoare;
            T = T + t;
            venit[QStringLiteral("704")] = venit[QStringLiteral("704")] + valoare;
        };
        for (const Generata &g : generate())
            articole(g.valoare, g.tva);
        for (const Linie &l : linii) {
            const Sume s = pret(l);
            articole(s.pretTFT, s.tva);
        }
        const bool valuta = !lei(stocat.deviza) && !stocat.import && !stocat.curs.isZero();
        QList<RandLedger> out;
        const auto rand = [&](const QString &cont, const Dec &suma, bool laDebit, bool rotunjit) {
            RandLedger r;
            r.cont = cont;
            if (storno)
                laDebit = !laDebit;
            (laDebit ? r.debit : r.credit) = suma;
            r.cod = QStringLiteral("LEI");
            r.devRotunjit = rotunjit;
            if (valuta) {
                r.cod = stocat.deviza;
                (laDebit ? r.devDebit : r.devCredit) = Dec::quotient(suma, stocat.curs, rotunjit ? 2 : 4, true);
            }
            out.append(r);
        };
        rand(QStringLiteral("4111"), V + T, true, true);
        if (!T.isZero())
            rand(QStringLiteral("4427"), T, false, true);
        if (!P.isZero())
            rand(QStringLiteral("462"), P, false, true);
        for (const auto &[cont, r] : venit)
            rand(cont, r, false, false);
        return out;
    }
};

// The clerk's actions.
enum class Pas {
    LinieNoua,
    Cantitate,
    PretValuta,
    PretLei,
    Valoare,
    Articol,
    AtaseazaNota,
    DetaseazaNota,
    CorecteazaCurs,
    CursInapoi,
    GolesteCurs,
    SchimbaDeviza,
    SchimbaCota,
    Export,
    Import,
    Tarom,
    Salvare,
    Validare,
    Stornare,
    Count
};

const QStringList kCursuri = {QStringLiteral("5,1"), QStringLiteral("4,97654306"), QStringLiteral("5"), QStringLiteral("4,5123")};
const QStringList kCantitati = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("12"),
                                QStringLiteral("15"), QStringLiteral("0,5")};
const QStringList kPreturiValuta = {QStringLiteral("10"), QStringLiteral("2,01"), QStringLiteral("164,77"), QStringLiteral("1234,5")};
const QStringList kPreturiLei = {QStringLiteral("25"), QStringLiteral("0,125"), QStringLiteral("480"), QStringLiteral("12,34")};
const QStringList kValori = {QStringLiteral("250"), QStringLiteral("99,99"), QStringLiteral("1000,05")};
// The day's rates the currency list proposes.
const Dec kCursEUR = Dec::parse("4,97654321");
const Dec kCursUSD = Dec::parse("4,5");

bool flag(const Value &v)
{
    return !v.isNull() && !v.toString().isEmpty() && v.toBool();
}

QString text(const Value &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The offscreen platform's notes on the article list's popup say nothing about the invoice.
QtMessageHandler gHandler = nullptr;
void filtru(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtWarningMsg && msg.startsWith(QLatin1String("This plugin does not support")))
        return;
    gHandler(type, context, msg);
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

}

class tst_FacturaModel : public QObject, private WindowCase<frmFacturaImport> {
    Q_OBJECT

    std::mt19937 rng;
    Model m;
    qint32 pk = 0;
    NotaModel notaL, notaE;
    QString nr;
    QStringList pasi;   // the steps of the sequence so far
    QString eroare;     // the first difference of the sequence

    int alege(int n) { return int(rng() % quint32(n)); }
    template <typename T>
    const T &alege(const QList<T> &list) { return list.at(alege(int(list.size()))); }

    DbGrid *det() const { return child<DbGrid>("grdDetalii"); }
    // Clicks the box or option on its mark, as the clerk does: a wide one takes no click on the
    // empty part of its row.
    template <typename Button>
    void bifeaza(const char *name)
    {
        auto *b = child<Button>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) / 2 + 1,
                                                         b->height() / 2));
    }
    // The grid's row whose cell in the column holds v, as the grid shows its rows; -1 for none.
    int randCu(DbGrid *g, const char *field, const Value &v) const
    {
        if (g->recordset().isNone())
            return -1;
        const int col = g->column(QString::fromLatin1(field)).index();
        for (int r = 0; r < g->rowCount(); ++r) {
            const Value x = g->recordsetModel()->value(r, col);
            if (!x.isNull() && x.toString() == v.toString())
                return r;
        }
        return -1;
    }
    // The line's row left and written, any row the grid could not write given up.
    void scrieRandul()
    {
        DbGrid *g = det();
        if (QLineEdit *e = editor(g))
            QTest::keyClick(e, Qt::Key_Tab);
        g->updateRow();
        if (g->rowDirty())
            g->cancelRow();
    }
    // Types the text into the cell and leaves the row. False when the cell already shows that
    // number: the grid takes it as no edit, and the line keeps its rule (typing over a value the
    // same unit price it shows does not price it by that price again).
    bool tasteaza(int row, const char *field, const QString &text)
    {
        const Value are = cellValue(det(), row, QString::fromLatin1(field));
        const bool acelasi = !are.isNull() && !are.toString().isEmpty() && std::abs(are.toDouble() - Dec::parse(text).toDouble()) < 1e-9;
        if (replaceInCell(det(), row, QString::fromLatin1(field), text))
            scrieRandul();
        return !acelasi;
    }
    void alegeArticol(int row, const QString &nume)
    {
        DbGrid *g = det();
        // F2 on the name opens the article list as a click does, without waiting for the click's
        // posted message.
        g->view()->setCurrentIndex(cell(g, row, QStringLiteral("Denumire")));
        QTest::keyClick(g->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(g->view()->indexWidget(g->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(nume) - 1);
        GridDriver::pickNext(combo);
    }

    // A new invoice typed in the window and saved: its VAT percent, kind, TAROM box and currency.
    void facturaNoua(int secventa)
    {
        click("cmdFacturaNoua");
        nr = QStringLiteral("M%1").arg(secventa);
        m = Model();
        m.stocat.cota = alege(2) ? 19 : 9;
        m.stocat.import = alege(4) != 0;
        m.stocat.tarom = alege(2) != 0;
        const int deviza = alege(3);
        FormDriver::retype(child<QLineEdit>("bNr"), nr);
        child<QDateEdit>("bData")->setDate(FacturaFixture::kData);
        child<QDateEdit>("bDataScadenta")->setDate(FacturaFixture::kData.addMonths(1));
        pick("bCotaTVA", QString::number(m.stocat.cota));
        pick("bID_Client", QStringLiteral("Client SA"));
        if (deviza > 0) {
            bifeaza<QCheckBox>("chkDeviza");
            m.stocat.deviza = deviza == 1 ? QStringLiteral("EUR") : QStringLiteral("USD");
            m.stocat.curs = deviza == 1 ? kCursEUR : kCursUSD;
            pick("bID_Deviza", m.stocat.deviza);
        }
        // The kind stays from the invoice shown before: it is chosen each time.
        if (!m.stocat.import) {
            bifeaza<QRadioButton>("optExport");
            m.stocat.cota = 0;
        } else {
            bifeaza<QRadioButton>("optImport");
        }
        if (child<QCheckBox>("CheckTAROM")->isChecked() != m.stocat.tarom)
            bifeaza<QCheckBox>("CheckTAROM");
        m.cursAnterior = m.stocat.curs;
        m.aratat = m.stocat;
        // The client's notes, shown once the invoice is saved.
        notaL.id = FacturaFixture::nota(db, {.depozitare = 100, .comision = 200, .manipulare = 30.5, .asistenta = 40,
                                             .intermediar = Value(100.0), .intermediarCuTVA = true, .dvi = {{25, 2}},
                                             .articole = {{"A1", "Expertiza", 55.55}, {"B0", "Taxa scutita", 10}}});
        notaE.id = FacturaFixture::nota(db, {.depozitare = 20.5, .manipulare = 12.25, .hdDepozitare = true, .hdManipulare = true,
                                             .deviza = Value(QStringLiteral("EUR")),
                                             .articole = {{"A1", "Expertiza", 12.34, true}, {"A2", "Fotocopii", 164.77, true}}});
        notaE.euro = true;
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        pk = db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE Nr = ?"), {Value(nr)}).toInt();
        QVERIFY(pk > 0);
    }

    // The rules on the invoice now, and the header changes a step tries: a sequence meets each
    // pair of them, counted to tell how often.
    QStringList reguli() const
    {
        QStringList out;
        for (const Linie &l : m.linii)
            out << (l.regula == Regula::Tarif ? (articol(l.articol).tarif.inValuta ? QStringLiteral("tariff in EUR")
                                                                                   : QStringLiteral("tariff in lei"))
                                              : QString::fromLatin1(numeRegula(l.regula)));
        if (m.notaL || m.notaE)
            out << QStringLiteral("notes");
        out.removeDuplicates();
        return out;
    }
    QStringList schimbari(Pas p) const
    {
        QStringList out;
        if (p == Pas::Export && m.stocat.import)
            out << QStringLiteral("Export/Transport");
        if (p == Pas::Import && !m.stocat.import)
            out << QStringLiteral("Import");
        if (p != Pas::Salvare && p != Pas::AtaseazaNota && p != Pas::DetaseazaNota)
            return out;
        const Antet &a = m.aratat, &s = m.stocat;
        if (!(a.curs == s.curs))
            out << (a.curs.isZero() ? QStringLiteral("rate emptied")
                                    : a.curs == m.cursAnterior ? QStringLiteral("rate put back") : QStringLiteral("rate corrected"));
        if (a.deviza != s.deviza)
            out << QStringLiteral("currency changed");
        if (a.cotaEfectiva() != s.cotaEfectiva())
            out << QStringLiteral("VAT changed");
        if (a.tarom != s.tarom)
            out << QStringLiteral("TAROM");
        return out;
    }

    // The actions the window or the record offers now, by the state the model is in.
    QList<Pas> posibili() const
    {
        QList<Pas> out;
        if (m.validata) {
            out << Pas::Stornare << Pas::Validare;
            return out;
        }
        // Weighted so that each rule meets each header change many times before a posting ends
        // the sequence: lines typed and header changes saved more often than posted.
        const auto de = [&out](Pas p, int n) {
            for (int i = 0; i < n; ++i)
                out << p;
        };
        de(Pas::LinieNoua, 3);
        de(Pas::AtaseazaNota, 2);
        de(Pas::DetaseazaNota, 1);
        de(Pas::SchimbaDeviza, 1);
        de(Pas::SchimbaCota, 2);
        de(Pas::Export, 1);
        de(Pas::Import, 1);
        de(Pas::Tarom, 1);
        de(Pas::Salvare, 4);
        de(Pas::Validare, 1);
        de(Pas::Stornare, 1);
        if (!m.linii.isEmpty()) {
            de(Pas::Cantitate, 2);
            de(Pas::PretValuta, 2);
            de(Pas::PretLei, 2);
            de(Pas::Valoare, 2);
            de(Pas::Articol, 1);
        }
        if (!Model::lei(m.aratat.deviza)) {
            de(Pas::CorecteazaCurs, 3);
            de(Pas::CursInapoi, 2);
            de(Pas::GolesteCurs, 1);
        }
        return out;
    }

    // The header save of the model: the shown header stored, or refused with nothing changed.
    bool salveaza()
    {
        const Antet vechi = m.stocat;
        Antet nou = m.aratat;
        bool refuzat = false;
        if (nou.deviza != vechi.deviza) {
            if (m.notaE && nou.deviza != QLatin1String("EUR"))
                refuzat = true;
            if (!Model::lei(vechi.deviza) && m.areLiniiInValuta())
                refuzat = true;
        }
        if (nou.curs.isZero() && (m.areSumeInValuta() || (!Model::lei(nou.deviza) && m.areLiniiInValuta())))
            refuzat = true;
        if (refuzat) {
            m.aratat = m.stocat;
            return true;
        }
        if (!(nou.curs == vechi.curs))
            m.cursAnterior = vechi.curs;
        nou.import = vechi.import;
        m.stocat = nou;
        return false;
    }

    // One step: applied to the window or the record and to the model; whether the model expects
    // a refusal.
    bool pas(Pas p, QString &descriere)
    {
        DbGrid *g = det();
        const auto randLinie = [&](int i) { return randCu(g, "rowid", Value(m.linii[i].rowid)); };
        switch (p) {
        case Pas::LinieNoua: {
            const Articol &a = kArticole[alege(4)];
            const QString cant = alege(kCantitati);
            descriere = QStringLiteral("new line %1 x %2").arg(QLatin1String(a.cod), cant);
            const int row = g->rowCount();
            alegeArticol(row, QLatin1String(a.nume));
            if (QTest::currentTestFailed())
                return false;
            tasteaza(row, "Cant", cant);
            if (m.tarifRefuzat(QLatin1String(a.cod)))
                return true;
            Linie l;
            l.articol = QLatin1String(a.cod);
            l.cant = Dec::parse(cant);
            l.regula = Regula::Tarif;
            QList<qint64> stiute;
            for (const Linie &x : m.linii)
                stiute << x.rowid;
            const Recordset rs = db.query(QStringLiteral("SELECT rowid FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? "
                                                         "AND Modificabil ORDER BY rowid"),
                                          {Value(pk)});
            for (int i = 0; i < rs.recordCount(); ++i)
                if (!stiute.contains(rs.valueAt(i, 0).toLongLong()))
                    l.rowid = rs.valueAt(i, 0).toLongLong();
            if (l.rowid == 0) {
                eroare = QStringLiteral("the new line was not written");
                return false;
            }
            m.linii.append(l);
            return false;
        }
        case Pas::Cantitate:
        case Pas::PretValuta:
        case Pas::PretLei:
        case Pas::Valoare:
        case Pas::Articol: {
            const int i = alege(int(m.linii.size()));
            Linie &l = m.linii[i];
            const int row = randLinie(i);
            if (p == Pas::Articol) {
                // Any article but the line's own one refused (picked again, it is no edit): one the
                // tariff refuses on this invoice is told, and the line keeps the article it had.
                QList<const Articol *> admise;
                for (const Articol &a : kArticole)
                    if (!m.tarifRefuzat(QLatin1String(a.cod)) || l.articol != QLatin1String(a.cod))
                        admise << &a;
                const Articol &a = *admise.at(alege(int(admise.size())));
                descriere = QStringLiteral("line %1: article %2").arg(i + 1).arg(QLatin1String(a.cod));
                alegeArticol(row, QLatin1String(a.nume));
                scrieRandul();
                // The article the line has, picked again, changes nothing.
                if (l.articol == QLatin1String(a.cod))
                    return false;
                if (m.tarifRefuzat(QLatin1String(a.cod)))
                    return true;
                l.articol = QLatin1String(a.cod);
                l.regula = Regula::Tarif;
                return false;
            }
            if (p == Pas::Cantitate) {
                const QString cant = alege(kCantitati);
                descriere = QStringLiteral("line %1: quantity %2").arg(i + 1).arg(cant);
                if (!tasteaza(row, "Cant", cant)) {
                    descriere += QStringLiteral(" (as it stands)");
                    return false;
                }
                // A typed unit price stays the line's; anything else the tariff prices again.
                const Regula regula = l.regula == Regula::PretValuta || l.regula == Regula::PretLei ? l.regula : Regula::Tarif;
                if (regula == Regula::Tarif && m.tarifRefuzat(l.articol))
                    return true;
                l.regula = regula;
                l.cant = Dec::parse(cant);
                return false;
            }
            if (p == Pas::PretValuta) {
                const QString pret = alege(kPreturiValuta);
                descriere = QStringLiteral("line %1: \"Pret Valuta\" %2").arg(i + 1).arg(pret);
                // The column is closed while the currency box is not ticked.
                if (!tasteaza(row, "PretValutaFT", pret) || Model::lei(m.aratat.deviza))
                    return false;
                l.regula = Regula::PretValuta;
                l.pret = Dec::parse(pret);
                return false;
            }
            if (p == Pas::PretLei) {
                const QString pret = alege(kPreturiLei);
                descriere = QStringLiteral("line %1: \"Pret Unitar\" %2").arg(i + 1).arg(pret);
                if (!tasteaza(row, "PretFT", pret)) {
                    descriere += QStringLiteral(" (as it stands)");
                    return false;
                }
                l.regula = Regula::PretLei;
                l.pret = Dec::parse(pret);
                return false;
            }
            const QString valoare = alege(kValori);
            descriere = QStringLiteral("line %1: \"Valoare\" %2").arg(i + 1).arg(valoare);
            if (!tasteaza(row, "PretTFT", valoare)) {
                descriere += QStringLiteral(" (as it stands)");
                return false;
            }
            l.pretFT = *m.pret(l).pretFT;
            l.regula = Regula::Valoare;
            l.pret = Dec::parse(valoare);
            return false;
        }
        case Pas::AtaseazaNota:
        case Pas::DetaseazaNota: {
            const bool ataseaza = p == Pas::AtaseazaNota;
            // A note the step can take: attach one free, detach one on the invoice.
            bool euro = alege(2) != 0;
            if ((euro ? m.notaE : m.notaL) == ataseaza)
                euro = !euro;
            const bool peFactura = euro ? m.notaE : m.notaL;
            descriere = QStringLiteral("%1 note %2").arg(ataseaza ? QStringLiteral("attach") : QStringLiteral("detach"),
                                                       euro ? QStringLiteral("EUR") : QStringLiteral("lei"));
            DbGrid *note = child<DbGrid>("grdNoteCalculatie");
            const int row = randCu(note, "ID_NotaCalculatie", Value(euro ? notaE.id : notaL.id));
            // Only the note's own row does it: attached it is detached, free it is attached.
            if (row < 0 || peFactura != !ataseaza) {
                descriere += QStringLiteral(" (nothing to do)");
                return false;
            }
            msgs->defaultAnswer = vbYes;
            clickCell(note, row, QStringLiteral("Nr"));
            msgs->defaultAnswer = 0;
            // The header is saved first, whatever comes of it.
            bool refuzat = salveaza();
            if (ataseaza) {
                if (euro && (m.stocat.deviza != QLatin1String("EUR") || m.stocat.curs.isZero()))
                    return true;
                (euro ? m.notaE : m.notaL) = true;
            } else {
                (euro ? m.notaE : m.notaL) = false;
            }
            return refuzat;
        }
        case Pas::CorecteazaCurs:
        case Pas::CursInapoi:
        case Pas::GolesteCurs: {
            QString text;
            if (p == Pas::CorecteazaCurs)
                text = alege(kCursuri);
            else if (p == Pas::CursInapoi)
                text = m.cursAnterior.isZero() ? QString() : m.cursAnterior.text();
            descriere = QStringLiteral("rate \"%1\"").arg(text);
            auto *box = child<QLineEdit>("bCurs");
            box->setFocus();
            FormDriver::retype(box, text);
            m.aratat.curs = text.isEmpty() ? Dec() : Dec::parse(text);
            return false;
        }
        case Pas::SchimbaDeviza: {
            if (Model::lei(m.aratat.deviza)) {
                const bool eur = alege(2) != 0;
                descriere = QStringLiteral("currency ticked, %1").arg(eur ? QStringLiteral("EUR") : QStringLiteral("USD"));
                bifeaza<QCheckBox>("chkDeviza");
                m.aratat.deviza = eur ? QStringLiteral("EUR") : QStringLiteral("USD");
                m.aratat.curs = eur ? kCursEUR : kCursUSD;
                pick("bID_Deviza", m.aratat.deviza);
            } else if (alege(3) == 0) {
                descriere = QStringLiteral("currency unticked");
                bifeaza<QCheckBox>("chkDeviza");
                m.aratat.deviza.clear();
                m.aratat.curs = Dec();
            } else {
                const bool eur = m.aratat.deviza != QLatin1String("EUR");
                descriere = QStringLiteral("currency %1").arg(eur ? QStringLiteral("EUR") : QStringLiteral("USD"));
                m.aratat.deviza = eur ? QStringLiteral("EUR") : QStringLiteral("USD");
                m.aratat.curs = eur ? kCursEUR : kCursUSD;
                pick("bID_Deviza", m.aratat.deviza);
            }
            return false;
        }
        case Pas::SchimbaCota: {
            const int cota = m.aratat.cota == 19 ? 9 : 19;
            descriere = QStringLiteral("VAT %1").arg(cota);
            pick("bCotaTVA", QString::number(cota));
            if (m.aratat.import)
                m.aratat.cota = cota;
            return false;
        }
        case Pas::Export:
            descriere = QStringLiteral("Export/Transport");
            bifeaza<QRadioButton>("optExport");
            m.aratat.cota = 0;
            if (m.stocat.import) {
                m.stocat.import = m.aratat.import = false;
                m.stocat.cota = 0;
                m.stocat.tarom = m.aratat.tarom;
            }
            return false;
        case Pas::Import: {
            const int cota = alege(2) ? 19 : 9;
            descriere = QStringLiteral("VAT %1, Import").arg(cota);
            pick("bCotaTVA", QString::number(cota));
            bifeaza<QRadioButton>("optImport");
            m.aratat.cota = cota;
            if (!m.stocat.import) {
                m.stocat.import = m.aratat.import = true;
                m.stocat.cota = cota;
                m.stocat.tarom = m.aratat.tarom;
            }
            return false;
        }
        case Pas::Tarom:
            descriere = QStringLiteral("TAROM box");
            bifeaza<QCheckBox>("CheckTAROM");
            m.aratat.tarom = !m.aratat.tarom;
            return false;
        case Pas::Salvare:
            descriere = QStringLiteral("\"Salvare\"");
            click("cmdSalvare");
            return salveaza();
        case Pas::Validare: {
            if (m.validata) {
                descriere = QStringLiteral("validation again (record)");
                cBLLFacturaImport f;
                f.GetFactura(pk);
                f.AddNoteContabile();
                return true;
            }
            descriere = QStringLiteral("\"Validare\"");
            click("cmdValidare");
            const Antet &a = m.aratat, &s = m.stocat;
            if (a.deviza != s.deviza || !(a.curs == s.curs) || a.cotaEfectiva() != s.cotaEfectiva() || a.tarom != s.tarom)
                return true;
            // A line needs its unit price, but a flat fee the tariff priced or a typed value stands
            // by its value.
            for (const Linie &l : m.linii) {
                const Sume s = m.pret(l);
                const bool dupaValoare = (l.regula == Regula::Tarif || l.regula == Regula::Valoare) && !s.pretTFT.isZero();
                if ((s.pretFTZero && !dupaValoare) || l.cant.isZero())
                    return true;
            }
            // An invoice that bills nothing is not posted.
            if (m.linii.isEmpty() && m.fixe().isEmpty() && m.generate().isEmpty())
                return true;
            if (s.curs.isZero() && (m.areSumeInValuta() || (!Model::lei(s.deviza) && m.areLiniiInValuta())))
                return true;
            m.validata = true;
            m.ledger = m.posteaza(false);
            return false;
        }
        case Pas::Stornare: {
            descriere = QStringLiteral("storno (record)");
            cBLLFacturaImport f;
            f.GetFactura(pk);
            f.Stornare();
            if (!m.validata || m.stornata)
                return true;
            m.stornata = true;
            m.ledgerStorno = m.posteaza(true);
            return false;
        }
        case Pas::Count:
            break;
        }
        return false;
    }

    // The program as stored against the model; the first difference, or "".
    QString compara(bool refuzAsteptat) const
    {
        QStringList refuzuri;
        for (const MessageRequest &r : msgs->shown)
            if (!r.prompt.startsWith(QLatin1String("Vreti sa ")) && r.prompt != QLatin1String("Validare cu succes!"))
                refuzuri << r.prompt;
        if (refuzAsteptat != !refuzuri.isEmpty())
            return refuzAsteptat ? QStringLiteral("a refusal was expected, none came")
                                 : QStringLiteral("refused: ") + refuzuri.join(QStringLiteral(" / "));
        const auto aproape = [](const Value &v, const Dec &d) {
            const double x = v.isNull() || v.toString().isEmpty() ? 0.0 : v.toDouble();
            return std::abs(x - d.toDouble()) < 5e-7;
        };
        // The header.
        const Recordset h = db.query(QStringLiteral("SELECT coalesce(ID_Deviza, ''), Curs, CotaTVA, IsImport, IsTAROM "
                                                    "FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                     {Value(pk)});
        const Antet &s = m.stocat;
        const QString deviza = text(h.valueAt(0, 0)).trimmed().toUpper();
        if ((deviza == QLatin1String("LEI") ? QString() : deviza) != s.deviza || !aproape(h.valueAt(0, 1), s.curs)
            || flag(h.valueAt(0, 3)) != s.import || (s.import && text(h.valueAt(0, 2)) != QString::number(s.cota))
            || flag(h.valueAt(0, 4)) != s.tarom)
            return QStringLiteral("header stored %1 %2 VAT %3 import %4 TAROM %5, model %6 %7 VAT %8 import %9 TAROM %10")
                .arg(deviza, text(h.valueAt(0, 1)), text(h.valueAt(0, 2)), text(h.valueAt(0, 3)),
                     text(h.valueAt(0, 4)), s.deviza, s.curs.text())
                .arg(s.cota)
                .arg(s.import)
                .arg(s.tarom);
        // The typed lines, each by its rule.
        const Recordset d = db.query(QStringLiteral("SELECT rowid, ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Total, RegulaPret "
                                                    "FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? AND Modificabil "
                                                    "ORDER BY rowid"),
                                     {Value(pk)});
        if (d.recordCount() != m.linii.size())
            return QStringLiteral("%1 typed lines stored, model %2").arg(d.recordCount()).arg(m.linii.size());
        for (int i = 0; i < d.recordCount(); ++i) {
            const Linie &l = m.linii[i];
            const Sume e = m.pret(l);
            const QString stocata = QStringLiteral("%1 x %2 by %8: Pret Valuta %3, Pret Unitar %4, Valoare %5, TVA %6, Total %7")
                                        .arg(text(d.valueAt(i, 1)), text(d.valueAt(i, 2)), text(d.valueAt(i, 3)),
                                             text(d.valueAt(i, 4)), text(d.valueAt(i, 5)), text(d.valueAt(i, 6)),
                                             text(d.valueAt(i, 7)), text(d.valueAt(i, 8)));
            const QString model = QStringLiteral("%1 x %2 by %3: Pret Valuta %4, Pret Unitar %5, Valoare %6, TVA %7")
                                      .arg(l.articol, l.cant.text(), QLatin1String(numeRegula(l.regula)),
                                           e.pretValuta ? e.pretValuta->text() : QStringLiteral("-"),
                                           e.pretFT ? e.pretFT->text() : QString::fromLatin1(e.pretFTZero ? "0" : "-"), e.pretTFT.text(),
                                           e.tva.text());
            const bool ok = d.valueAt(i, 0).toLongLong() == l.rowid
                && text(d.valueAt(i, 8)) == QLatin1String(codRegula(l.regula)) && text(d.valueAt(i, 1)) == l.articol
                && aproape(d.valueAt(i, 2), l.cant) && (!e.pretValuta || aproape(d.valueAt(i, 3), *e.pretValuta))
                && (!e.pretFT || aproape(d.valueAt(i, 4), *e.pretFT))
                && aproape(d.valueAt(i, 5), e.pretTFT) && aproape(d.valueAt(i, 6), e.tva)
                && aproape(d.valueAt(i, 7), e.pretTFT + e.tva);
            if (!ok)
                return QStringLiteral("line %1 stored %2; model %3").arg(i + 1).arg(stocata, model);
        }
        // The generated lines.
        const auto generate = [&](const char *sql, const QList<Model::Generata> &asteptate, const char *ce) -> QString {
            const Recordset r = db.query(QString::fromLatin1(sql), {Value(pk)});
            QList<Model::Generata> stocate;
            QStringList st, mo;
            for (int i = 0; i < r.recordCount(); ++i)
                st << QStringLiteral("%1 %2 %3").arg(text(r.valueAt(i, 0)), text(r.valueAt(i, 1)), text(r.valueAt(i, 2)));
            for (const Model::Generata &g : asteptate)
                mo << g.text();
            bool ok = r.recordCount() == asteptate.size();
            for (int i = 0; ok && i < r.recordCount(); ++i)
                ok = text(r.valueAt(i, 0)) == asteptate[i].articol && aproape(r.valueAt(i, 1), asteptate[i].valoare)
                    && aproape(r.valueAt(i, 2), asteptate[i].tva);
            return ok ? QString()
                      : QStringLiteral("%1 stored [%2], model [%3]")
                            .arg(QLatin1String(ce), st.join(QStringLiteral("; ")), mo.join(QStringLiteral("; ")));
        };
        QString r = generate("SELECT ID_Articol, PretTFT, TVA FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? "
                             "AND NOT Modificabil ORDER BY ID_Articol, PretTFT",
                             m.generate(), "note article lines");
        if (r.isEmpty())
            r = generate("SELECT CAST(ID_Articol AS TEXT), PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? "
                         "ORDER BY CAST(ID_Articol AS TEXT), PretTFT",
                         m.fixe(), "fixed lines");
        if (!r.isEmpty())
            return r;
        const int faraNota = db.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? "
                                                      "AND NOT Modificabil AND coalesce(RegulaPret, '') <> 'NOTA'"),
                                       {Value(pk)})
                                 .toInt();
        if (faraNota > 0)
            return QStringLiteral("%1 note article lines stored with another rule than NOTA").arg(faraNota);
        // The ledger of the invoice and of its storno.
        r = ledger(pk, m.validata ? m.ledger : QList<RandLedger>(), "ledger");
        if (r.isEmpty()) {
            const Value storno = db.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno WHERE ID_Factura = ?"), {Value(pk)});
            if (storno.isNull() != !m.stornata)
                return m.stornata ? QStringLiteral("no storno invoice") : QStringLiteral("a storno invoice the model has not");
            if (m.stornata)
                r = ledger(storno.toInt(), m.ledgerStorno, "storno's ledger");
            // The storno's lines are the invoice's, each with its rule.
            if (r.isEmpty() && m.stornata) {
                const auto linii = [this](const Value &factura) {
                    return storedLines(factura, "SELECT ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Modificabil, RegulaPret "
                                                "FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid");
                };
                const auto fixe = [this](const Value &factura) {
                    return storedLines(factura, "SELECT ID_Articol, Cant, PretFT, PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX "
                                                "WHERE ID_FacturaImport = ? ORDER BY rowid");
                };
                if (linii(storno) != linii(Value(pk)) || fixe(storno) != fixe(Value(pk)))
                    return QStringLiteral("storno's lines [%1 / %2], the invoice's [%3 / %4]")
                        .arg(linii(storno), fixe(storno), linii(Value(pk)), fixe(Value(pk)));
            }
        }
        return r;
    }
    QString storedLines(const Value &factura, const char *sql) const
    {
        QStringList out;
        const Recordset r = db.query(QString::fromLatin1(sql), {factura});
        for (int i = 0; i < r.recordCount(); ++i) {
            QStringList row;
            for (int c = 0; c < r.fieldCount(); ++c)
                row << text(r.valueAt(i, c));
            out << row.join(QLatin1Char(' '));
        }
        return out.join(QStringLiteral("; "));
    }
    QString ledger(qint32 factura, const QList<RandLedger> &asteptat, const char *ce) const
    {
        const Recordset r = db.query(QStringLiteral("SELECT CONT, coalesce(DEBIT, 0), coalesce(CREDIT, 0), COD, coalesce(DEVDEBIT, 0), "
                                                    "coalesce(DEVCREDIT, 0) FROM KO_LINII WHERE NDI IN (SELECT NDI FROM CV_Factura_NDI "
                                                    "WHERE ID_FacturaImport = ?) ORDER BY NRLINIE"),
                                     {Value(factura)});
        QStringList st, mo;
        for (int i = 0; i < r.recordCount(); ++i)
            st << QStringLiteral("%1 D%2 C%3 %4 %5/%6")
                      .arg(text(r.valueAt(i, 0)), text(r.valueAt(i, 1)), text(r.valueAt(i, 2)),
                           text(r.valueAt(i, 3)), text(r.valueAt(i, 4)), text(r.valueAt(i, 5)));
        for (const RandLedger &l : asteptat)
            mo << l.text();
        bool ok = r.recordCount() == asteptat.size();
        const auto aproape = [](const Value &v, const Dec &d, double eps) { return std::abs(v.toDouble() - d.toDouble()) < eps; };
        for (int i = 0; ok && i < r.recordCount(); ++i) {
            const RandLedger &l = asteptat[i];
            const double eps = l.devRotunjit ? 5e-7 : 5e-5;
            ok = text(r.valueAt(i, 0)) == l.cont && aproape(r.valueAt(i, 1), l.debit, 5e-7) && aproape(r.valueAt(i, 2), l.credit, 5e-7)
                && text(r.valueAt(i, 3)).compare(l.cod, Qt::CaseInsensitive) == 0 && aproape(r.valueAt(i, 4), l.devDebit, eps)
                && aproape(r.valueAt(i, 5), l.devCredit, eps);
        }
        return ok ? QString()
                  : QStringLiteral("%1 stored [%2], model [%3]").arg(QLatin1String(ce), st.join(QStringLiteral("; ")), mo.join(QStringLiteral("; ")));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        basUtilities::setProgramFolder(TestSupport::binDir());
        fixture.makeTemplate();
        gHandler = qInstallMessageHandler(filtru);
    }
    void cleanup() { closeWindowAndCompany(); }

    // Sequences of a clerk's actions on one invoice each, in one company and one window.
    void sequences()
    {
        const int seed = envInt("TOLVANIX_MODEL_SEED", 65);
        const int count = envInt("TOLVANIX_MODEL_SEQUENCES", 300);
        const int steps = envInt("TOLVANIX_MODEL_STEPS", 12);
        db = fixture.fresh();
        // Thousands of small writes: what a power cut leaves is not this test's matter.
        db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        FacturaFixture::societate(db);
        gDeviza = QString::fromLatin1(kDevizaTarif);
        db.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, FAMART, CotaTVA) VALUES ('A3', 'Taxa fixa', 1, 19)"));
        for (const Articol &a : kArticole)
            db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                      "InValuta) VALUES (?, ?, 1, ?, ?, ?, ?)"),
                       {Value(QLatin1String(a.cod)), Value(QLatin1String(a.nume)), Value(a.tarif.tarif.toDouble()),
                        Value(a.tarif.cantMax.toDouble()), Value(a.tarif.pretStandard.toDouble()), Value(a.tarif.inValuta)});
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (7, '4427', 0), (8, '4427', 9), (9, '4427', 19)"));
        db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard' WHERE ID_Tarif = 1"));
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
        OrderFixture::valute(db);
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', ?1, ?2), ('USD', ?1, ?3)"),
                   {Value(FacturaFixture::kData), Value(kCursEUR.toDouble()), Value(kCursUSD.toDouble())});
        msgs = std::make_unique<RecordingPresenter>();
        form = std::make_unique<frmFacturaImport>();
        showForm();
        QApplication::setActiveWindow(form.get());

        int diferente = 0;
        QMap<QString, int> perechi;
        for (int s = 0; s < count; ++s) {
            rng.seed(quint32(seed + s));
            pasi.clear();
            eroare.clear();
            try {
                facturaNoua(seed + s);
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QStringLiteral("TOLVANIX_MODEL_SEED=%1: the new invoice threw %2").arg(seed + s).arg(QString::fromUtf8(e.what()))));
            }
            if (QTest::currentTestFailed())
                return;
            for (int k = 0; k < steps; ++k) {
                const QList<Pas> pot = posibili();
                const Pas p = pot.at(alege(int(pot.size())));
                QString descriere;
                msgs->clear();
                for (const QString &r : reguli())
                    for (const QString &c : schimbari(p))
                        ++perechi[r + QStringLiteral(" / ") + c];
                bool refuz = false;
                try {
                    refuz = pas(p, descriere);
                } catch (const std::exception &e) {
                    eroare = QStringLiteral("the step threw: ") + QString::fromUtf8(e.what());
                }
                for (const MessageRequest &r : msgs->shown)
                    descriere += QStringLiteral(" [%1]").arg(r.prompt);
                pasi << descriere;
                if (!QTest::currentTestFailed() && eroare.isEmpty()) {
                    try {
                        eroare = compara(refuz);
                    } catch (const std::exception &e) {
                        eroare = QStringLiteral("reading what is stored threw: ") + QString::fromUtf8(e.what());
                    }
                }
                if (QTest::currentTestFailed() || !eroare.isEmpty()) {
                    QStringList numerotati;
                    for (int i = 0; i < pasi.size(); ++i)
                        numerotati << QStringLiteral("  %1. %2").arg(i + 1).arg(pasi[i]);
                    const QString mesaj = QStringLiteral("TOLVANIX_MODEL_SEED=%1 TOLVANIX_MODEL_SEQUENCES=1, step %2: %3\n"
                                                         "invoice %4 %5 VAT %6%7, steps:\n%8")
                                              .arg(seed + s)
                                              .arg(k + 1)
                                              .arg(eroare, nr, m.stocat.deviza.isEmpty() ? QStringLiteral("lei") : m.stocat.deviza)
                                              .arg(m.stocat.cota)
                                              .arg(m.stocat.import ? QString() : QStringLiteral(" Export/Transport"))
                                              .arg(numerotati.join(QLatin1Char('\n')));
                    if (QTest::currentTestFailed())
                        QFAIL(qPrintable(mesaj));
                    // Every sequence that differs is told; the window goes on with a new invoice.
                    qWarning().noquote() << mesaj;
                    ++diferente;
                    if (QLineEdit *e = editor(det()))
                        QTest::keyClick(e, Qt::Key_Escape);
                    if (!det()->recordset().isNone() && det()->rowDirty())
                        det()->cancelRow();
                    break;
                }
            }
            // An invoice left unposted is deleted as the clerk does, so the window's list stays short.
            if (!m.validata) {
                msgs->clear();
                msgs->defaultAnswer = vbYes;
                click("cmdSterge");
                msgs->defaultAnswer = 0;
            }
            // The notes left free go, so the notes list stays short.
            db.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie IN (?, ?) AND ID_NotaCalculatie NOT IN "
                                      "(SELECT ID_NotaCalculatie FROM CV_Factura_Note_Calculatie)"),
                       {Value(notaL.id), Value(notaE.id)});
        }
        QStringList intalnite;
        for (auto it = perechi.begin(); it != perechi.end(); ++it)
            intalnite << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        qInfo().noquote() << "rule and header change met:" << intalnite.join(QStringLiteral(", "));
        QVERIFY2(diferente == 0, qPrintable(QStringLiteral("%1 of %2 sequences differ from the model").arg(diferente).arg(count)));
    }
};

QTEST_MAIN(tst_FacturaModel)
#include "tst_FacturaModel.moc"
