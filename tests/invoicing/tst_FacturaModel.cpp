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
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>

// The client invoice against a small model of it. Sequences of a clerk's actions go both to the
// program (the invoice window where the window does it, the record where it does not) and to the
// model written here, with its own decimal arithmetic: after every step the stored lines, whether
// a refusal came, the header and the ledger must be what the model says.
//
// The first sequences are built: for each kind of line (a rule that priced it, or the notes) and
// each repetition, an invoice holding such a line goes through every header change and line edit
// in turn, then is posted and reversed in one storno style or the other. Seeded random sequences
// fill the rest. The test counts how often each kind of line met each change and fails when a
// pair that can happen was met fewer times than the built sequences promise.
//
// A difference prints its sequence, the step and the steps before it. Replay one sequence with
// TOLVANIX_MODEL_ONLY=<sequence>; TOLVANIX_MODEL_SEED sets the seed of the first sequence (each
// next one takes the next seed), TOLVANIX_MODEL_SEQUENCES the random sequences, TOLVANIX_MODEL_STEPS
// their steps; TOLVANIX_MODEL_FIRST=1 stops at the first difference, TOLVANIX_MODEL_VERBOSE=1 prints
// the steps of every sequence and TOLVANIX_MODEL_PAUSE_MS waits that long after each step, to watch
// the window on a display.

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

Dec d(const char *text)
{
    return Dec::parse(QLatin1String(text));
}

// A tariff line: PretStandard up to CantMax, Tarif for each unit above; in EUR when inValuta.
struct TarifArticol {
    Dec tarif, cantMax, pretStandard;
    bool inValuta = false;

    Dec valoare(const Dec &cant) const
    {
        Dec peste = cant - cantMax;
        if (peste < Dec())
            peste = Dec();
        return pretStandard + tarif * peste;
    }
    // Nothing a unit: a flat fee.
    bool fix() const { return tarif.isZero(); }
};

struct Articol {
    const char *cod;
    const char *nume;
    bool cuTVA;
    std::array<TarifArticol, 2> tarif;   // in the tariffs 1 and 2
};

// A1 by quantity in lei; A2 a unit price in EUR; A3 a flat fee in EUR; A4 thousands of EUR; A5 in
// lei in the first tariff and in EUR in the second; B0 without VAT by quantity in lei.
const Articol kArticole[] = {
    {"A1", "Expertiza", true, {{{d("2,5"), Dec::of(10), Dec::of(100), false}, {Dec::of(3), Dec(), Dec(), false}}}},
    {"A2", "Fotocopii", true, {{{Dec::of(2), Dec(), Dec(), true}, {d("2,25"), Dec::of(10), Dec::of(50), true}}}},
    {"A3", "Taxa fixa", true, {{{Dec(), Dec::of(1), Dec::of(50), true}, {Dec(), Dec::of(1), d("65,5"), true}}}},
    {"A4", "Transport", true, {{{d("1234,56"), Dec::of(1), d("2480,5"), true}, {d("99,99"), Dec(), Dec::of(3100), true}}}},
    {"A5", "Arhivare", true, {{{Dec::of(400), Dec(), Dec(), false}, {d("45,5"), Dec::of(2), Dec::of(20), true}}}},
    {"B0", "Taxa scutita", false, {{{Dec::of(3), Dec(), Dec(), false}, {d("3,5"), Dec(), Dec(), false}}}},
};
const char *const kTarife[] = {"Standard", "Special"};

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

// The kinds of line the coverage counts: a typed line by its rule (a tariff's by its currency, a
// flat fee apart), and the lines the notes generate.
enum class Fel { TarifLei, TarifValuta, TaxaFixa, PretValuta, PretLei, Valoare, Note, Count };
const char *const kFeluri[] = {"tariff in lei", "tariff in EUR", "flat fee", "currency price", "lei price", "value", "notes"};

// What changes under the lines: the header saved, the kind switched, a line's quantity or VAT typed.
enum class Schimbare {
    CursCorectat,
    CursInapoi,
    CursGolit,
    DevizaSchimbata,
    DevizaBifata,
    DevizaDebifata,
    DebifataRebifata,
    TarifSchimbat,
    CotaSchimbata,
    Export,
    Import,
    Tarom,
    Cantitate,
    TVATastat,
    Count
};
const char *const kSchimbari[] = {"rate corrected", "rate put back", "rate emptied", "currency changed", "currency ticked",
                                  "currency unticked", "currency unticked and ticked", "tariff changed", "VAT changed",
                                  "Export/Transport", "Import", "TAROM", "quantity typed", "VAT typed"};
const char *const kStiluri[] = {"storno \"Negru\"", "storno sides swapped"};

constexpr int kFeluriN = int(Fel::Count);
constexpr int kSchimbariN = int(Schimbare::Count);

// A pair the built sequences do not make: a line priced in the currency keeps its invoice in it,
// so it meets a currency ticked on a lei invoice only when typed before that currency is saved;
// the notes' lines take no typed quantity or VAT.
bool posibil(Fel f, Schimbare s)
{
    if (s == Schimbare::DevizaBifata)
        return f != Fel::TarifValuta && f != Fel::TaxaFixa && f != Fel::PretValuta;
    if (s == Schimbare::Cantitate || s == Schimbare::TVATastat)
        return f != Fel::Note;
    return true;
}

QString pereche(Fel f, const char *ce)
{
    return QStringLiteral("%1 / %2").arg(QLatin1String(kFeluri[int(f)]), QLatin1String(ce));
}

struct Linie {
    qint64 rowid = 0;
    QString articol;
    Dec cant;
    Regula regula = Regula::Tarif;
    Dec pret;                     // the typed price or value of its rule
    Dec pretFT;                   // a typed value keeps the unit price the line had
    std::optional<Dec> tvaTastat; // a VAT typed over the line's, until it is priced again
};

// The header: stored, and as the window shows it. The shown percent is the VAT box's, which an
// Export/Transport invoice ignores; the stored one is 0 there.
struct Antet {
    QString deviza;   // "" lei
    Dec curs;         // 0: none
    int cota = 19;
    bool import = true;
    bool tarom = true;
    int tarif = 1;
    int cotaEfectiva() const { return import ? cota : 0; }
};

// A line's figures as the model prices them.
struct Sume {
    std::optional<Dec> pretValuta;    // only a line priced in the currency
    std::optional<Dec> valoareValuta; // the tariff's value in the currency, kept on its line
    std::optional<Dec> pretFT;        // where the rule fixes it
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

// The client's notes of a sequence: L in lei (its fees, an intermediary who pays VAT, a declaration
// and two articles); E in EUR (storage, handling, articles and an assistance fee in the currency);
// E2 in EUR with its other amounts in the currency (the commission base, a declaration, the
// intermediary's value, an article) and its assistance fee in lei.
enum Nota { NotaL, NotaE, NotaE2, NrNote };
const char *const kNote[] = {"lei", "EUR", "EUR 2"};

struct Model {
    Antet stocat, aratat;
    Dec cursAnterior;          // the rate before the last one saved, for "put back"
    bool debifata = false;     // the currency box unticked since the last save
    QList<Linie> linii;
    bool note[NrNote] = {};
    bool negru = false;        // the storno style of the company
    bool validata = false, stornata = false;
    QList<RandLedger> ledger, ledgerStorno;

    static bool lei(const QString &d) { return d.isEmpty(); }
    const TarifArticol &tarif(const QString &art, int t) const { return articol(art).tarif[size_t(t - 1)]; }
    const TarifArticol &tarif(const QString &art) const { return tarif(art, stocat.tarif); }
    bool inValuta(const Linie &l, int t) const
    {
        return l.regula == Regula::PretValuta || (l.regula == Regula::Tarif && tarif(l.articol, t).inValuta);
    }
    bool areLiniiInValuta(int t) const
    {
        return std::any_of(linii.begin(), linii.end(), [&](const Linie &l) { return inValuta(l, t); });
    }
    bool areLiniiInValuta() const { return areLiniiInValuta(stocat.tarif); }
    bool areNote() const { return note[NotaL] || note[NotaE] || note[NotaE2]; }
    bool areSumeInValuta() const { return note[NotaE] || note[NotaE2]; }
    // A tariff in EUR prices a line only on an invoice in EUR.
    bool tarifRefuzat(const QString &art, int t, const QString &deviza) const
    {
        return tarif(art, t).inValuta && deviza != QLatin1String(kDevizaTarif);
    }
    bool tarifRefuzat(const QString &art) const { return tarifRefuzat(art, stocat.tarif, stocat.deviza); }

    Fel fel(const Linie &l) const
    {
        switch (l.regula) {
        case Regula::Tarif: {
            const TarifArticol &t = tarif(l.articol);
            return t.fix() ? Fel::TaxaFixa : t.inValuta ? Fel::TarifValuta : Fel::TarifLei;
        }
        case Regula::PretValuta: return Fel::PretValuta;
        case Regula::PretLei: return Fel::PretLei;
        case Regula::Valoare: return Fel::Valoare;
        }
        return Fel::Count;
    }
    QList<Fel> feluri() const
    {
        QList<Fel> out;
        for (const Linie &l : linii)
            if (!out.contains(fel(l)))
                out << fel(l);
        if (areNote())
            out << Fel::Note;
        return out;
    }

    Sume pret(const Linie &l) const
    {
        const Articol &a = articol(l.articol);
        const Dec curs = stocat.curs;
        Sume s;
        switch (l.regula) {
        case Regula::Tarif: {
            const TarifArticol &t = tarif(l.articol);
            const Dec valoare = t.valoare(l.cant);
            // A flat fee (no unit rate) shows the fee as its price.
            const Dec unitar = t.fix() ? valoare : t.tarif;
            if (t.inValuta) {
                s.pretValuta = unitar;
                s.valoareValuta = valoare;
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
        s.tva = l.tvaTastat ? *l.tvaTastat : tva(s.pretTFT, a.cuTVA ? stocat.cotaEfectiva() : 0);
        return s;
    }

    // The lines the notes regenerate leave no typed VAT on an article without VAT.
    void regenerate()
    {
        for (Linie &l : linii)
            if (!articol(l.articol).cuTVA)
                l.tvaTastat.reset();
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
        const bool L = note[NotaL], E = note[NotaE], E2 = note[NotaE2];
        QList<Generata> out;
        const auto fix = [&](int art, const Dec &valoare, const Dec &t) {
            if (!valoare.isZero())
                out.append({QString::number(art), valoare, t});
        };
        Dec depozit, vama, manipulare, asistenta, dvi;
        if (L) {
            depozit = depozit + Dec::of(100);
            vama = vama + Dec::of(200);
            manipulare = manipulare + d("30,5");
            asistenta = asistenta + Dec::of(40);
            dvi = dvi + Dec::of(50);
        }
        if (E) {
            depozit = depozit + d("20,5") * r;
            manipulare = manipulare + d("12,25") * r;
            asistenta = asistenta + Dec::of(15) * r;
        }
        if (E2) {
            vama = vama + Dec::of(80) * r;
            asistenta = asistenta + Dec::of(60);
            dvi = dvi + d("12,5") * Dec::of(3) * r;
        }
        depozit = laBan(depozit);
        fix(1, depozit, tva(depozit, cota));
        fix(8, laBan(vama), Dec());
        const Dec comision = laBan(vama * Dec::of(5) * Dec{1, 2});
        fix(2, comision, tva(comision, cota));
        manipulare = laBan(manipulare);
        fix(3, manipulare, tva(manipulare, cota));
        asistenta = laBan(asistenta);
        fix(7, asistenta, tva(asistenta, cota));
        // One line per note; the TAROM box takes the VAT off every one of them.
        const auto intermediar = [&](const Dec &valoare) { fix(5, valoare, stocat.tarom ? Dec() : tva(valoare, cota)); };
        if (L)
            intermediar(Dec::of(100));
        if (E2)
            intermediar(laBan(Dec::of(40) * r));
        dvi = laBan(dvi);
        fix(6, dvi, tva(dvi, cota));
        std::sort(out.begin(), out.end());
        return out;
    }
    QList<Generata> generate() const
    {
        const Dec r = stocat.curs;
        const int cota = stocat.cotaEfectiva();
        std::map<QString, Dec> sume;
        const auto adauga = [&](const char *cod, const Dec &v) { sume[QLatin1String(cod)] = sume[QLatin1String(cod)] + v; };
        if (note[NotaL]) {
            adauga("A1", d("55,55"));
            adauga("B0", Dec::of(10));
        }
        if (note[NotaE]) {
            adauga("A1", d("12,34") * r);
            adauga("A2", d("164,77") * r);
        }
        if (note[NotaE2]) {
            adauga("B0", d("7,5") * r);
            adauga("A4", Dec::of(2000));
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

    // The ledger note of the invoice as it stands: V + T to the client, T, the amounts paid at
    // customs, and the revenue by account; in the currency only on an Export/Transport invoice. A
    // storno posts the same note with its sides swapped, or in "Negru" with every amount negated.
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
        const bool inRosu = storno && negru;
        QList<RandLedger> out;
        const auto rand = [&](const QString &cont, Dec suma, bool laDebit, bool rotunjit) {
            RandLedger r;
            r.cont = cont;
            if (storno && !negru)
                laDebit = !laDebit;
            if (inRosu)
                suma = -suma;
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
    TVA,
    Articol,
    AtaseazaNota,
    DetaseazaNota,
    CorecteazaCurs,
    CursInapoi,
    GolesteCurs,
    BifeazaDeviza,
    DebifeazaDeviza,
    RebifeazaDeviza,
    SchimbaDeviza,
    SchimbaTarif,
    SchimbaCota,
    Export,
    Import,
    Tarom,
    Salvare,
    Validare,
    Stornare,
};

// What a step does when the sequence chooses it; what it leaves unset is drawn.
struct Alegere {
    int linie = -1;              // the line it works on
    QString articol, text;       // the article; the quantity, price, value, VAT or rate typed
    QString cant;                // a new line's quantity
    QString deviza;              // the currency picked
    int nota = -1;               // the note attached or detached
    bool faraIesire = false;     // typed, then "Salvare" clicked without leaving the cell

    static Alegere peLinie(int linie, const QString &text = QString(), bool faraIesire = false)
    {
        Alegere a;
        a.linie = linie;
        a.text = text;
        a.faraIesire = faraIesire;
        return a;
    }
    static Alegere cuText(const QString &text) { return peLinie(-1, text); }
    static Alegere linieNoua(const QString &articol, const QString &cant)
    {
        Alegere a;
        a.articol = articol;
        a.cant = cant;
        return a;
    }
    static Alegere cuDeviza(const QString &deviza)
    {
        Alegere a;
        a.deviza = deviza;
        return a;
    }
    static Alegere cuNota(int nota)
    {
        Alegere a;
        a.nota = nota;
        return a;
    }
};

// A new invoice as the clerk types it.
struct Inceput {
    QString deviza;              // "" lei
    QString curs;                // a rate typed over the day's; "" keeps it
    int cota = 19;
    bool import = true;
    bool tarom = true;
    int tarif = 1;
    bool negru = false;
};

const QStringList kCursuri = {QStringLiteral("5,1"), QStringLiteral("4,97654306"), QStringLiteral("5"), QStringLiteral("4,5123"),
                              QStringLiteral("4,9753")};
// Whole, half and two-decimal quantities; 519,34 held in single precision is 519,340027.
const QStringList kCantitati = {QStringLiteral("1"),      QStringLiteral("2"),    QStringLiteral("3"),     QStringLiteral("12"),
                                QStringLiteral("15"),     QStringLiteral("0,5"),  QStringLiteral("519,34"), QStringLiteral("7,77"),
                                QStringLiteral("33,33")};
const QStringList kPreturiValuta = {QStringLiteral("10"), QStringLiteral("2,01"), QStringLiteral("164,77"), QStringLiteral("1234,5")};
const QStringList kPreturiLei = {QStringLiteral("25"), QStringLiteral("0,125"), QStringLiteral("480"), QStringLiteral("12,34")};
const QStringList kValori = {QStringLiteral("250"), QStringLiteral("99,99"), QStringLiteral("1000,05")};
const QStringList kTVATastat = {QStringLiteral("0"), QStringLiteral("7,5"), QStringLiteral("100")};
// The day's rates the currency list proposes.
const Dec kCursEUR = d("4,97654321");
const Dec kCursUSD = d("4,5");

Dec cursulZilei(const QString &deviza)
{
    return deviza == QLatin1String("EUR") ? kCursEUR : kCursUSD;
}

// The line each built sequence gives its kind, by repetition: an article, its quantity and, for
// a typed price or value, that; the notes' sequences attach the notes listed.
struct LinieConstruita {
    const char *articol;
    const char *cant;
    const char *pret;
};
constexpr int kRepetari = 4;
const LinieConstruita kConstruite[kFeluriN - 1][kRepetari] = {
    {{"A1", "12", nullptr}, {"B0", "7,77", nullptr}, {"A1", "519,34", nullptr}, {"A1", "33,33", nullptr}},       // tariff in lei
    {{"A2", "519,34", nullptr}, {"A4", "3", nullptr}, {"A2", "15", nullptr}, {"A2", "33,33", nullptr}},      // tariff in EUR
    {{"A3", "1", nullptr}, {"A3", "2", nullptr}, {"A3", "0,5", nullptr}, {"A3", "3", nullptr}},              // flat fee
    {{"A1", "2", "164,77"}, {"A4", "1,5", "1234,5"}, {"B0", "3", "2,01"}, {"A2", "519,34", "10"}},         // currency price
    {{"A1", "2", "25"}, {"B0", "3", "0,125"}, {"A1", "12", "480"}, {"A1", "0,5", "12,34"}},                // lei price
    {{"A1", "3", "250"}, {"B0", "1", "99,99"}, {"A1", "15", "1000,05"}, {"B0", "2", "250"}},               // value
};
const QList<Nota> kNoteConstruite[kRepetari] = {{NotaL}, {NotaL, NotaE}, {NotaL, NotaE2}, {NotaL, NotaE, NotaE2}};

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
    qint32 note[NrNote] = {};
    QString nr;
    QStringList pasi;   // the steps of the sequence so far
    QString eroare;     // the first difference of the sequence
    QMap<QString, int> perechi;
    int pauza = 0;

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
    int randLinie(int i) const { return randCu(det(), "rowid", Value(m.linii[i].rowid)); }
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
    // A row's edit the clerk gives up.
    void renuntaLaRand()
    {
        DbGrid *g = det();
        if (QLineEdit *e = editor(g))
            QTest::keyClick(e, Qt::Key_Escape);
        if (!g->recordset().isNone() && g->rowDirty())
            g->cancelRow();
    }
    // Types the text into the cell and, unless told to stay in it, leaves the row. False when
    // the cell already shows that number: the grid takes it as no edit, and the line keeps its
    // rule (typing over a value the same unit price it shows does not price it by that price again).
    bool tasteaza(int row, const char *field, const QString &text, bool ramane = false)
    {
        const Value are = cellValue(det(), row, QString::fromLatin1(field));
        const bool acelasi = !are.isNull() && !are.toString().isEmpty() && std::abs(are.toDouble() - Dec::parse(text).toDouble()) < 1e-9;
        if (replaceInCell(det(), row, QString::fromLatin1(field), text) && !ramane)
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
    // The line's row made the grid's current one, as the clerk clicks it; for none, the first row.
    void stai(int linie)
    {
        DbGrid *g = det();
        if (g->recordset().isNone() || g->rowCount() == 0)
            return;
        const int row = linie >= 0 ? randLinie(linie) : 0;
        if (row >= 0)
            clickCell(g, row, QStringLiteral("Cant"));
    }

    // A note of the client, written into the tables as an order's note would be.
    qint32 notaNoua(Nota n)
    {
        FacturaFixture::Nota x;
        switch (n) {
        case NotaL:
            x.depozitare = 100;
            x.comision = 200;
            x.manipulare = 30.5;
            x.asistenta = 40;
            x.intermediar = Value(100.0);
            x.intermediarCuTVA = true;
            x.dvi = {{25, 2}};
            x.articole = {{"A1", "Expertiza", 55.55}, {"B0", "Taxa scutita", 10}};
            return FacturaFixture::nota(db, x);
        case NotaE:
            x.depozitare = 20.5;
            x.manipulare = 12.25;
            x.asistenta = 15;
            x.hdDepozitare = x.hdManipulare = x.hdAsistenta = true;
            x.deviza = Value(QStringLiteral("EUR"));
            x.articole = {{"A1", "Expertiza", 12.34, true}, {"A2", "Fotocopii", 164.77, true}};
            return FacturaFixture::nota(db, x);
        case NotaE2: {
            x.comision = 80;
            x.asistenta = 60;
            x.hdComision = true;
            x.hdAsistenta = false;
            x.deviza = Value(QStringLiteral("EUR"));
            x.intermediar = Value(40.0);
            x.devizaIntermediar = Value(QStringLiteral("EUR"));
            x.dvi = {{12.5, 3}};
            x.articole = {{"B0", "Taxa scutita", 7.5, true}, {"A4", "Transport", 2000}};
            const qint32 id = FacturaFixture::nota(db, x);
            // Its declaration in the currency.
            db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie_DVI SET ID_Deviza = 'EUR' WHERE ID_NotaCalculatie = ?"), {Value(id)});
            return id;
        }
        case NrNote:
            break;
        }
        return 0;
    }

    // A new invoice typed in the window and saved: its VAT percent, kind, TAROM box, tariff and
    // currency; the company's storno style and the client's notes for it.
    void facturaNoua(int secventa, const Inceput &i)
    {
        click("cmdFacturaNoua");
        nr = QStringLiteral("M%1").arg(secventa);
        m = Model();
        m.negru = i.negru;
        gStornareNegru = i.negru;
        db.execute(QStringLiteral("UPDATE KO_PAR SET StornareNegru = ?"), {Value(i.negru)});
        m.stocat.cota = i.import ? i.cota : 0;
        m.stocat.import = i.import;
        m.stocat.tarom = i.tarom;
        m.stocat.tarif = i.tarif;
        FormDriver::retype(child<QLineEdit>("bNr"), nr);
        child<QDateEdit>("bData")->setDate(FacturaFixture::kData);
        child<QDateEdit>("bDataScadenta")->setDate(FacturaFixture::kData.addMonths(1));
        pick("bCotaTVA", QString::number(i.cota));
        pick("bID_Client", QStringLiteral("Client SA"));
        pick("bID_Tarif", QLatin1String(kTarife[i.tarif - 1]));
        if (!i.deviza.isEmpty()) {
            bifeaza<QCheckBox>("chkDeviza");
            m.stocat.deviza = i.deviza;
            m.stocat.curs = cursulZilei(i.deviza);
            pick("bID_Deviza", m.stocat.deviza);
            if (!i.curs.isEmpty()) {
                FormDriver::retype(child<QLineEdit>("bCurs"), i.curs);
                m.stocat.curs = Dec::parse(i.curs);
            }
        }
        // The kind stays from the invoice shown before: it is chosen each time.
        if (!i.import)
            bifeaza<QRadioButton>("optExport");
        else
            bifeaza<QRadioButton>("optImport");
        if (child<QCheckBox>("CheckTAROM")->isChecked() != i.tarom)
            bifeaza<QCheckBox>("CheckTAROM");
        m.cursAnterior = m.stocat.curs;
        m.aratat = m.stocat;
        // The client's notes, shown once the invoice is saved.
        for (int n = 0; n < NrNote; ++n)
            note[n] = notaNoua(Nota(n));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        pk = db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE Nr = ?"), {Value(nr)}).toInt();
        QVERIFY(pk > 0);
        pasi << QStringLiteral("new invoice %1 %2%3 VAT %4%5, tariff %6, TAROM %7, storno %8")
                    .arg(nr, i.deviza.isEmpty() ? QStringLiteral("lei") : i.deviza,
                         i.deviza.isEmpty() ? QString() : QLatin1Char(' ') + m.stocat.curs.text())
                    .arg(i.cota)
                    .arg(i.import ? QString() : QStringLiteral(" Export/Transport"))
                    .arg(QLatin1String(kTarife[i.tarif - 1]))
                    .arg(i.tarom ? QStringLiteral("ticked") : QStringLiteral("unticked"),
                         i.negru ? QStringLiteral("\"Negru\"") : QStringLiteral("sides swapped"));
    }
    Inceput inceputAleator()
    {
        Inceput i;
        i.cota = alege(2) ? 19 : 9;
        i.import = alege(4) != 0;
        i.tarom = alege(2) != 0;
        i.tarif = 1 + alege(2);
        i.negru = alege(2) != 0;
        const int deviza = alege(3);
        if (deviza > 0)
            i.deviza = deviza == 1 ? QStringLiteral("EUR") : QStringLiteral("USD");
        return i;
    }

    // The header changes a save makes, as the coverage names them: a currency ticked, unticked or
    // changed (with the rate it brings), else a rate corrected, put back or emptied; a box unticked
    // and ticked again to the same currency; the tariff, the VAT percent, the TAROM box.
    QList<Schimbare> schimbariAntet() const
    {
        QList<Schimbare> out;
        const Antet &a = m.aratat, &s = m.stocat;
        if (a.deviza != s.deviza)
            out << (Model::lei(a.deviza) ? Schimbare::DevizaDebifata
                                         : Model::lei(s.deviza) ? Schimbare::DevizaBifata : Schimbare::DevizaSchimbata);
        else if (!(a.curs == s.curs))
            out << (a.curs.isZero() ? Schimbare::CursGolit : a.curs == m.cursAnterior ? Schimbare::CursInapoi : Schimbare::CursCorectat);
        if (a.deviza == s.deviza && !Model::lei(a.deviza) && m.debifata)
            out << Schimbare::DebifataRebifata;
        if (a.tarif != s.tarif)
            out << Schimbare::TarifSchimbat;
        if (a.cotaEfectiva() != s.cotaEfectiva())
            out << Schimbare::CotaSchimbata;
        if (a.tarom != s.tarom)
            out << Schimbare::Tarom;
        return out;
    }
    void numara(const QList<Fel> &feluri, const QList<Schimbare> &schimbari)
    {
        for (Fel f : feluri)
            for (Schimbare s : schimbari)
                ++perechi[pereche(f, kSchimbari[int(s)])];
    }

    // The header save of the model: the shown header stored, or refused with nothing changed.
    bool salveaza()
    {
        numara(m.feluri(), schimbariAntet());
        const Antet vechi = m.stocat;
        Antet nou = m.aratat;
        nou.import = vechi.import;
        bool refuzat = false;
        if (nou.deviza != vechi.deviza) {
            if ((m.note[NotaE] || m.note[NotaE2]) && nou.deviza != QLatin1String("EUR"))
                refuzat = true;
            if (!Model::lei(vechi.deviza) && m.areLiniiInValuta(vechi.tarif))
                refuzat = true;
        }
        if (nou.tarif != vechi.tarif)
            for (const Linie &l : m.linii)
                if (l.regula == Regula::Tarif && m.tarifRefuzat(l.articol, nou.tarif, nou.deviza))
                    refuzat = true;
        if (nou.curs.isZero() && (m.areSumeInValuta() || (!Model::lei(nou.deviza) && m.areLiniiInValuta(nou.tarif))))
            refuzat = true;
        m.debifata = false;
        if (refuzat) {
            m.aratat = m.stocat;
            return true;
        }
        // The VAT box against the stored percent recomputes every line's VAT; a new rate prices
        // again the lines priced in the currency, a new tariff its own lines; any of them
        // regenerates the notes' lines.
        bool regenereaza = false;
        if (nou.cota != vechi.cota) {
            for (Linie &l : m.linii)
                l.tvaTastat.reset();
            regenereaza = true;
        }
        const bool cursNou = !(nou.curs == vechi.curs);
        const bool tarifNou = nou.tarif != vechi.tarif;
        if (cursNou || tarifNou) {
            for (Linie &l : m.linii)
                if ((tarifNou && l.regula == Regula::Tarif) || (cursNou && !nou.curs.isZero() && m.inValuta(l, vechi.tarif)))
                    l.tvaTastat.reset();
            regenereaza = true;
        }
        if (cursNou)
            m.cursAnterior = vechi.curs;
        if (!nou.import)
            nou.cota = 0;
        m.stocat = nou;
        if (regenereaza)
            m.regenerate();
        return false;
    }

    // One step: applied to the window or the record and to the model; whether the model expects
    // a refusal.
    bool pas(Pas p, const Alegere &a, QString &descriere)
    {
        DbGrid *g = det();
        switch (p) {
        case Pas::LinieNoua: {
            const Articol &art = a.articol.isEmpty() ? kArticole[alege(int(std::size(kArticole)))] : articol(a.articol);
            const QString cant = a.cant.isEmpty() ? alege(kCantitati) : a.cant;
            descriere = QStringLiteral("new line %1 x %2").arg(QLatin1String(art.cod), cant);
            const int row = g->rowCount();
            alegeArticol(row, QLatin1String(art.nume));
            if (QTest::currentTestFailed())
                return false;
            tasteaza(row, "Cant", cant);
            if (m.tarifRefuzat(QLatin1String(art.cod)))
                return true;
            Linie l;
            l.articol = QLatin1String(art.cod);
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
        case Pas::TVA:
        case Pas::Articol: {
            const int i = a.linie >= 0 ? a.linie : alege(int(m.linii.size()));
            Linie &l = m.linii[i];
            const Linie inainte = l;
            const int row = randLinie(i);
            if (p == Pas::Articol) {
                // Any article but the line's own one refused (picked again, it is no edit): one the
                // tariff refuses on this invoice is told, and the line keeps the article it had.
                QList<const Articol *> admise;
                for (const Articol &x : kArticole)
                    if (!m.tarifRefuzat(QLatin1String(x.cod)) || l.articol != QLatin1String(x.cod))
                        admise << &x;
                const Articol &x = a.articol.isEmpty() ? *admise.at(alege(int(admise.size()))) : articol(a.articol);
                descriere = QStringLiteral("line %1: article %2").arg(i + 1).arg(QLatin1String(x.cod));
                alegeArticol(row, QLatin1String(x.nume));
                scrieRandul();
                // The article the line has, picked again, changes nothing.
                if (l.articol == QLatin1String(x.cod))
                    return false;
                if (m.tarifRefuzat(QLatin1String(x.cod)))
                    return true;
                l.articol = QLatin1String(x.cod);
                l.regula = Regula::Tarif;
                l.tvaTastat.reset();
                return false;
            }
            if (p == Pas::Cantitate) {
                const QString cant = a.text.isEmpty() ? alege(kCantitati) : a.text;
                descriere = QStringLiteral("line %1: quantity %2").arg(i + 1).arg(cant);
                numara({m.fel(l)}, {Schimbare::Cantitate});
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
                l.tvaTastat.reset();
                return false;
            }
            if (p == Pas::TVA) {
                const QString t = a.text.isEmpty() ? alege(kTVATastat) : a.text;
                descriere = QStringLiteral("line %1: \"TVA\" %2").arg(i + 1).arg(t);
                numara({m.fel(l)}, {Schimbare::TVATastat});
                if (!tasteaza(row, "TVA", t)) {
                    descriere += QStringLiteral(" (as it stands)");
                    return false;
                }
                l.tvaTastat = Dec::parse(t);
                return false;
            }
            // A price or value: typed and the row left, or typed and saved without leaving the cell.
            const bool faraIesire = a.faraIesire;
            const char *field = p == Pas::PretValuta ? "PretValutaFT" : p == Pas::PretLei ? "PretFT" : "PretTFT";
            const QString pret = !a.text.isEmpty()        ? a.text
                : p == Pas::PretValuta                    ? alege(kPreturiValuta)
                : p == Pas::PretLei                       ? alege(kPreturiLei)
                                                          : alege(kValori);
            descriere = QStringLiteral("line %1: \"%2\" %3%4")
                            .arg(i + 1)
                            .arg(QLatin1String(p == Pas::PretValuta ? "Pret Valuta" : p == Pas::PretLei ? "Pret Unitar" : "Valoare"), pret,
                                 faraIesire ? QStringLiteral(", \"Salvare\" in the cell") : QString());
            // The currency price's column is closed while the currency box is not ticked.
            const bool deschisa = p != Pas::PretValuta || !Model::lei(m.aratat.deviza);
            const bool editat = tasteaza(row, field, pret, faraIesire) && deschisa;
            if (editat) {
                if (p == Pas::Valoare) {
                    l.pretFT = *m.pret(l).pretFT;
                    l.regula = Regula::Valoare;
                } else {
                    l.regula = p == Pas::PretValuta ? Regula::PretValuta : Regula::PretLei;
                }
                l.pret = Dec::parse(pret);
                l.tvaTastat.reset();
            } else if (p != Pas::PretValuta) {
                descriere += QStringLiteral(" (as it stands)");
            }
            if (!faraIesire)
                return false;
            click("cmdSalvare");
            const bool refuzat = salveaza();
            // A save the header's checks refuse writes nothing, the row in the cell included: the
            // clerk gives the edit up.
            if (refuzat) {
                renuntaLaRand();
                m.linii[i] = inainte;
            }
            return refuzat;
        }
        case Pas::AtaseazaNota:
        case Pas::DetaseazaNota: {
            const bool ataseaza = p == Pas::AtaseazaNota;
            // A note the step can take: attach one free, detach one on the invoice.
            int n = a.nota;
            if (n < 0) {
                QList<int> pot;
                for (int x = 0; x < NrNote; ++x)
                    if (m.note[x] != ataseaza)
                        pot << x;
                n = pot.isEmpty() ? alege(NrNote) : alege(pot);
            }
            descriere = QStringLiteral("%1 note %2").arg(ataseaza ? QStringLiteral("attach") : QStringLiteral("detach"),
                                                       QLatin1String(kNote[n]));
            DbGrid *lista = child<DbGrid>("grdNoteCalculatie");
            const int row = randCu(lista, "ID_NotaCalculatie", Value(note[n]));
            // Only the note's own row does it: attached it is detached, free it is attached.
            if (row < 0 || m.note[n] == ataseaza) {
                descriere += QStringLiteral(" (nothing to do)");
                return false;
            }
            msgs->defaultAnswer = vbYes;
            clickCell(lista, row, QStringLiteral("Nr"));
            msgs->defaultAnswer = 0;
            // The header is saved first, whatever comes of it.
            const bool refuzat = salveaza();
            if (ataseaza && n != NotaL && (m.stocat.deviza != QLatin1String("EUR") || m.stocat.curs.isZero()))
                return true;
            m.note[n] = ataseaza;
            m.regenerate();
            return refuzat;
        }
        case Pas::CorecteazaCurs:
        case Pas::CursInapoi:
        case Pas::GolesteCurs: {
            QString text;
            if (p == Pas::CorecteazaCurs)
                text = a.text.isEmpty() ? alege(kCursuri) : a.text;
            else if (p == Pas::CursInapoi)
                text = m.cursAnterior.isZero() ? QString() : m.cursAnterior.text();
            descriere = QStringLiteral("rate \"%1\"").arg(text);
            auto *box = child<QLineEdit>("bCurs");
            box->setFocus();
            FormDriver::retype(box, text);
            m.aratat.curs = text.isEmpty() ? Dec() : Dec::parse(text);
            return false;
        }
        case Pas::BifeazaDeviza: {
            const QString deviza = !a.deviza.isEmpty() ? a.deviza : alege(2) ? QStringLiteral("EUR") : QStringLiteral("USD");
            descriere = QStringLiteral("currency ticked, %1").arg(deviza);
            bifeaza<QCheckBox>("chkDeviza");
            m.aratat.deviza = deviza;
            m.aratat.curs = cursulZilei(deviza);
            pick("bID_Deviza", deviza);
            return false;
        }
        case Pas::DebifeazaDeviza:
        case Pas::RebifeazaDeviza: {
            // On the row of a line, as the clerk stands in the grid when he unticks it.
            stai(a.linie);
            bifeaza<QCheckBox>("chkDeviza");
            if (p == Pas::DebifeazaDeviza) {
                descriere = QStringLiteral("currency unticked, standing on %1").arg(unde(a.linie));
                m.aratat.deviza.clear();
                m.aratat.curs = Dec();
                m.debifata = true;
                return false;
            }
            // Ticked again, the same currency picked and the rate it had typed back.
            const QString deviza = m.aratat.deviza;
            const Dec curs = m.aratat.curs;
            descriere = QStringLiteral("currency unticked, standing on %1, and ticked again, %2 %3").arg(unde(a.linie), deviza, curs.text());
            bifeaza<QCheckBox>("chkDeviza");
            pick("bID_Deviza", deviza);
            if (!(cursulZilei(deviza) == curs))
                FormDriver::retype(child<QLineEdit>("bCurs"), curs.isZero() ? QString() : curs.text());
            m.debifata = true;
            return false;
        }
        case Pas::SchimbaDeviza: {
            const QString deviza = m.aratat.deviza == QLatin1String("EUR") ? QStringLiteral("USD") : QStringLiteral("EUR");
            descriere = QStringLiteral("currency %1").arg(deviza);
            m.aratat.deviza = deviza;
            m.aratat.curs = cursulZilei(deviza);
            pick("bID_Deviza", deviza);
            return false;
        }
        case Pas::SchimbaTarif: {
            const int tarif = m.aratat.tarif == 1 ? 2 : 1;
            descriere = QStringLiteral("tariff %1").arg(QLatin1String(kTarife[tarif - 1]));
            pick("bID_Tarif", QLatin1String(kTarife[tarif - 1]));
            m.aratat.tarif = tarif;
            return false;
        }
        case Pas::SchimbaCota: {
            const int cota = m.aratat.cota == 19 ? 9 : 19;
            descriere = QStringLiteral("VAT %1").arg(cota);
            pick("bCotaTVA", QString::number(cota));
            m.aratat.cota = cota;
            return false;
        }
        case Pas::Export:
            descriere = QStringLiteral("Export/Transport");
            if (m.stocat.import)
                numara(m.feluri(), {Schimbare::Export});
            bifeaza<QRadioButton>("optExport");
            m.aratat.cota = 0;
            if (m.stocat.import) {
                m.stocat.import = m.aratat.import = false;
                m.stocat.cota = 0;
                m.stocat.tarom = m.aratat.tarom;
                for (Linie &l : m.linii)
                    l.tvaTastat.reset();
                m.regenerate();
            }
            return false;
        case Pas::Import: {
            const int cota = alege(2) ? 19 : 9;
            descriere = QStringLiteral("VAT %1, Import").arg(cota);
            if (!m.stocat.import)
                numara(m.feluri(), {Schimbare::Import});
            pick("bCotaTVA", QString::number(cota));
            bifeaza<QRadioButton>("optImport");
            m.aratat.cota = cota;
            if (!m.stocat.import) {
                m.stocat.import = m.aratat.import = true;
                m.stocat.cota = cota;
                m.stocat.tarom = m.aratat.tarom;
                for (Linie &l : m.linii)
                    l.tvaTastat.reset();
                m.regenerate();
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
            if (a.deviza != s.deviza || !(a.curs == s.curs) || a.cotaEfectiva() != s.cotaEfectiva() || a.tarom != s.tarom
                || a.tarif != s.tarif)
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
            if (m.validata && !m.stornata)
                numaraStil();
            cBLLFacturaImport f;
            f.GetFactura(pk);
            f.Stornare();
            if (!m.validata || m.stornata)
                return true;
            m.stornata = true;
            m.ledgerStorno = m.posteaza(true);
            return false;
        }
        }
        return false;
    }
    static QString unde(int linie) { return linie < 0 ? QStringLiteral("the first row") : QStringLiteral("line %1").arg(linie + 1); }
    void numaraStil()
    {
        for (Fel f : m.feluri())
            ++perechi[pereche(f, kStiluri[m.negru ? 0 : 1])];
    }

    // Runs the step on the program and on the model and compares; false on a difference (kept in
    // eroare), or once the sequence has one.
    bool faPas(Pas p, const Alegere &a = {})
    {
        if (QTest::currentTestFailed() || !eroare.isEmpty())
            return false;
        QString descriere;
        msgs->clear();
        bool refuz = false;
        try {
            refuz = pas(p, a, descriere);
        } catch (const std::exception &e) {
            eroare = QStringLiteral("the step threw: ") + QString::fromUtf8(e.what());
        }
        for (const MessageRequest &r : msgs->shown)
            descriere += QStringLiteral(" [%1]").arg(r.prompt);
        pasi << descriere;
        if (pauza > 0)
            QTest::qWait(pauza);
        if (!QTest::currentTestFailed() && eroare.isEmpty()) {
            try {
                eroare = compara(refuz);
            } catch (const std::exception &e) {
                eroare = QStringLiteral("reading what is stored threw: ") + QString::fromUtf8(e.what());
            }
        }
        return !QTest::currentTestFailed() && eroare.isEmpty();
    }
    bool salvare() { return faPas(Pas::Salvare); }

    // The steps the window or the record offers now, by the state the model is in, weighted so
    // that lines typed and header changes saved come more often than postings.
    QList<Pas> posibili() const
    {
        QList<Pas> out;
        if (m.validata) {
            out << Pas::Stornare << Pas::Validare;
            return out;
        }
        using Ponderi = std::initializer_list<std::pair<Pas, int>>;
        const Ponderi oricand = {{Pas::LinieNoua, 3}, {Pas::AtaseazaNota, 2}, {Pas::DetaseazaNota, 1}, {Pas::SchimbaTarif, 1},
                                 {Pas::SchimbaCota, 2}, {Pas::Export, 1}, {Pas::Import, 1}, {Pas::Tarom, 1},
                                 {Pas::Salvare, 4}, {Pas::Validare, 1}, {Pas::Stornare, 1}};
        const Ponderi cuLinii = {{Pas::Cantitate, 2}, {Pas::PretValuta, 2}, {Pas::PretLei, 2}, {Pas::Valoare, 2},
                                 {Pas::TVA, 1}, {Pas::Articol, 1}};
        const Ponderi inLei = {{Pas::BifeazaDeviza, 1}};
        const Ponderi inValuta = {{Pas::CorecteazaCurs, 3}, {Pas::CursInapoi, 2}, {Pas::GolesteCurs, 1},
                                  {Pas::SchimbaDeviza, 1}, {Pas::DebifeazaDeviza, 1}, {Pas::RebifeazaDeviza, 1}};
        const auto de = [&out](const Ponderi &ponderi) {
            for (const auto &[p, n] : ponderi)
                for (int i = 0; i < n; ++i)
                    out << p;
        };
        de(oricand);
        if (!m.linii.isEmpty())
            de(cuLinii);
        de(Model::lei(m.aratat.deviza) ? inLei : inValuta);
        return out;
    }
    void aleator(int secventa, int steps)
    {
        facturaNoua(secventa, inceputAleator());
        if (QTest::currentTestFailed())
            return;
        for (int k = 0; k < steps && !QTest::currentTestFailed() && eroare.isEmpty(); ++k) {
            const QList<Pas> pot = posibili();
            const Pas p = pot.at(alege(int(pot.size())));
            Alegere a;
            if (p == Pas::DebifeazaDeviza || p == Pas::RebifeazaDeviza)
                a.linie = m.linii.isEmpty() ? -1 : alege(int(m.linii.size()));
            if (p == Pas::PretValuta || p == Pas::PretLei || p == Pas::Valoare)
                a.faraIesire = alege(4) == 0;
            faPas(p, a);
        }
    }

    // A built sequence: an invoice with a line of the kind (or the notes), every header change
    // and line edit in an order of its own, then posted and reversed.
    void construita(int secventa, Fel fel, int rep)
    {
        const bool inValuta = fel == Fel::TarifValuta || fel == Fel::TaxaFixa || fel == Fel::PretValuta;
        Inceput i;
        i.deviza = inValuta ? QStringLiteral("EUR") : QString();
        // 519,34 x 2 EUR at 4,9753: the quantity in single precision moves the ban.
        if (fel == Fel::TarifValuta && rep == 0)
            i.curs = QStringLiteral("4,9753");
        i.cota = rep % 2 ? 9 : 19;
        i.import = rep != 2;
        i.tarom = rep < 2;
        i.tarif = rep < 2 ? 1 : 2;
        i.negru = rep % 2 == 0;
        facturaNoua(secventa, i);
        if (QTest::currentTestFailed())
            return;
        int linie = -1;
        QList<Nota> deAtasat;
        if (fel == Fel::Note) {
            deAtasat = kNoteConstruite[rep];
            // The lei note before the currency is ticked, the others once it is.
            if (deAtasat.contains(NotaL) && !faPas(Pas::AtaseazaNota, Alegere::cuNota(NotaL)))
                return;
            deAtasat.removeAll(NotaL);
        } else {
            const LinieConstruita &c = kConstruite[int(fel)][rep];
            if (!faPas(Pas::LinieNoua, Alegere::linieNoua(QLatin1String(c.articol), QLatin1String(c.cant))))
                return;
            linie = int(m.linii.size()) - 1;
            if (c.pret) {
                const Pas p = fel == Fel::PretValuta ? Pas::PretValuta : fel == Fel::PretLei ? Pas::PretLei : Pas::Valoare;
                if (!faPas(p, Alegere::peLinie(linie, QLatin1String(c.pret), rep % 2 == 1)))
                    return;
            }
        }
        const auto cuValuta = [&] {
            if (!Model::lei(m.stocat.deviza) && !Model::lei(m.aratat.deviza))
                return true;
            return faPas(Pas::BifeazaDeviza, Alegere::cuDeviza(QStringLiteral("EUR"))) && salvare();
        };
        if (!inValuta && !cuValuta())
            return;
        for (Nota n : deAtasat)
            if (!faPas(Pas::AtaseazaNota, Alegere::cuNota(n)))
                return;
        QList<Schimbare> ordine;
        for (int s = 0; s < kSchimbariN; ++s)
            if (Schimbare(s) != Schimbare::DevizaBifata && posibil(fel, Schimbare(s)))
                ordine << Schimbare(s);
        std::shuffle(ordine.begin(), ordine.end(), rng);
        for (Schimbare s : ordine)
            if (!aplica(s, linie, rep))
                return;
        incheie(rep);
    }
    // One change on the invoice as it stands, the header first brought where the change can be
    // made (a currency, a rate to put back, the kind it switches from).
    bool aplica(Schimbare s, int linie, int rep)
    {
        const bool valuta = !Model::lei(m.stocat.deviza) && !Model::lei(m.aratat.deviza);
        const auto cuValuta = [&] { return valuta || (faPas(Pas::BifeazaDeviza, Alegere::cuDeviza(QStringLiteral("EUR"))) && salvare()); };
        switch (s) {
        case Schimbare::CursCorectat:
            return cuValuta() && faPas(Pas::CorecteazaCurs) && salvare();
        case Schimbare::CursInapoi:
            if (!cuValuta())
                return false;
            if ((m.cursAnterior.isZero() || m.cursAnterior == m.stocat.curs) && !(faPas(Pas::CorecteazaCurs) && salvare()))
                return false;
            return faPas(Pas::CursInapoi) && salvare();
        case Schimbare::CursGolit:
            if (!cuValuta() || !faPas(Pas::GolesteCurs))
                return false;
            // Every other time a currency price is typed over and "Salvare" clicked in its cell:
            // the header refused, the line keeps its price.
            if (rep % 2 == 1 && linie >= 0 && m.linii[linie].regula == Regula::PretValuta) {
                const QString alt = m.linii[linie].pret == Dec::parse(kPreturiValuta[0]) ? kPreturiValuta[1] : kPreturiValuta[0];
                return faPas(Pas::PretValuta, Alegere::peLinie(linie, alt, true));
            }
            return salvare();
        case Schimbare::DevizaSchimbata:
            return cuValuta() && faPas(Pas::SchimbaDeviza) && salvare();
        case Schimbare::DevizaBifata:
            if (!Model::lei(m.stocat.deviza) && !(faPas(Pas::DebifeazaDeviza, Alegere::peLinie(linie)) && salvare()))
                return false;
            return !Model::lei(m.stocat.deviza) || (faPas(Pas::BifeazaDeviza) && salvare());
        case Schimbare::DevizaDebifata:
            return cuValuta() && faPas(Pas::DebifeazaDeviza, Alegere::peLinie(linie)) && salvare();
        case Schimbare::DebifataRebifata:
            return cuValuta() && faPas(Pas::RebifeazaDeviza, Alegere::peLinie(linie)) && salvare();
        case Schimbare::TarifSchimbat:
            return faPas(Pas::SchimbaTarif) && salvare();
        case Schimbare::CotaSchimbata:
            return (m.stocat.import || faPas(Pas::Import)) && faPas(Pas::SchimbaCota) && salvare();
        case Schimbare::Export:
            return (m.stocat.import || faPas(Pas::Import)) && faPas(Pas::Export);
        case Schimbare::Import:
            return (!m.stocat.import || faPas(Pas::Export)) && faPas(Pas::Import);
        case Schimbare::Tarom:
            return faPas(Pas::Tarom) && salvare();
        case Schimbare::Cantitate: {
            if (linie < 0)
                return true;
            // A quantity prices a typed value by the tariff again: the value is typed back.
            const Linie inainte = m.linii[linie];
            if (!faPas(Pas::Cantitate, Alegere::peLinie(linie)))
                return false;
            if (inainte.regula != Regula::Valoare || m.linii[linie].regula == Regula::Valoare)
                return true;
            const Dec are = m.pret(m.linii[linie]).pretTFT;
            const auto alta = std::find_if(kValori.begin(), kValori.end(), [&](const QString &v) { return !(Dec::parse(v) == are); });
            return faPas(Pas::Valoare, Alegere::peLinie(linie, *alta));
        }
        case Schimbare::TVATastat:
            return linie < 0 || faPas(Pas::TVA, Alegere::peLinie(linie));
        case Schimbare::Count:
            break;
        }
        return true;
    }
    // The end of a built sequence: the first two repetitions in EUR on an Export/Transport
    // invoice (its ledger in the currency), each with a rate; posted and reversed.
    void incheie(int rep)
    {
        if (rep < 2) {
            if (Model::lei(m.stocat.deviza) && !(faPas(Pas::BifeazaDeviza, Alegere::cuDeviza(QStringLiteral("EUR"))) && salvare()))
                return;
            if (m.stocat.deviza == QLatin1String("USD") && !(faPas(Pas::SchimbaDeviza) && salvare()))
                return;
        }
        if (!Model::lei(m.stocat.deviza) && m.stocat.curs.isZero()
            && !(faPas(Pas::CorecteazaCurs, Alegere::cuText(m.stocat.deviza == QLatin1String("EUR") ? kCursuri[1] : kCursuri[3])) && salvare()))
            return;
        if (rep < 2 && m.stocat.import && !faPas(Pas::Export))
            return;
        if (faPas(Pas::Validare))
            faPas(Pas::Stornare);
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
        const Recordset h = db.query(QStringLiteral("SELECT coalesce(ID_Deviza, ''), Curs, CotaTVA, IsImport, IsTAROM, ID_Tarif "
                                                    "FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                     {Value(pk)});
        const Antet &s = m.stocat;
        const QString deviza = text(h.valueAt(0, 0)).trimmed().toUpper();
        if ((deviza == QLatin1String("LEI") ? QString() : deviza) != s.deviza || !aproape(h.valueAt(0, 1), s.curs)
            || flag(h.valueAt(0, 3)) != s.import || (s.import && text(h.valueAt(0, 2)) != QString::number(s.cota))
            || flag(h.valueAt(0, 4)) != s.tarom || h.valueAt(0, 5).toInt() != s.tarif)
            return QStringLiteral("header stored %1 %2 VAT %3 import %4 TAROM %5 tariff %6, model %7 %8 VAT %9 import %10 TAROM %11 "
                                  "tariff %12")
                .arg(deviza, text(h.valueAt(0, 1)), text(h.valueAt(0, 2)), text(h.valueAt(0, 3)), text(h.valueAt(0, 4)),
                     text(h.valueAt(0, 5)), s.deviza, s.curs.text())
                .arg(s.cota)
                .arg(s.import)
                .arg(s.tarom)
                .arg(s.tarif);
        // The typed lines, each by its rule.
        const Recordset d = db.query(QStringLiteral("SELECT rowid, ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Total, RegulaPret, "
                                                    "ValoareValuta FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? "
                                                    "AND Modificabil ORDER BY rowid"),
                                     {Value(pk)});
        if (d.recordCount() != m.linii.size())
            return QStringLiteral("%1 typed lines stored, model %2").arg(d.recordCount()).arg(m.linii.size());
        for (int i = 0; i < d.recordCount(); ++i) {
            const Linie &l = m.linii[i];
            const Sume e = m.pret(l);
            const Value valoareValuta = d.valueAt(i, 9);
            const bool areValoareValuta = !valoareValuta.isNull() && !valoareValuta.toString().isEmpty();
            const QString stocata = QStringLiteral("%1 x %2 by %8: Pret Valuta %3, Pret Unitar %4, Valoare %5, TVA %6, Total %7, "
                                                   "value in the currency %9")
                                        .arg(text(d.valueAt(i, 1)), text(d.valueAt(i, 2)), text(d.valueAt(i, 3)),
                                             text(d.valueAt(i, 4)), text(d.valueAt(i, 5)), text(d.valueAt(i, 6)),
                                             text(d.valueAt(i, 7)), text(d.valueAt(i, 8)), text(valoareValuta));
            const QString model = QStringLiteral("%1 x %2 by %3: Pret Valuta %4, Pret Unitar %5, Valoare %6, TVA %7%8, "
                                                 "value in the currency %9")
                                      .arg(l.articol, l.cant.text(), QLatin1String(codRegula(l.regula)),
                                           e.pretValuta ? e.pretValuta->text() : QStringLiteral("-"),
                                           e.pretFT ? e.pretFT->text() : QString::fromLatin1(e.pretFTZero ? "0" : "-"), e.pretTFT.text(),
                                           e.tva.text(), l.tvaTastat ? QStringLiteral(" (typed)") : QString(),
                                           e.valoareValuta ? e.valoareValuta->text() : QStringLiteral("none"));
            const bool ok = d.valueAt(i, 0).toLongLong() == l.rowid
                && text(d.valueAt(i, 8)) == QLatin1String(codRegula(l.regula)) && text(d.valueAt(i, 1)) == l.articol
                && aproape(d.valueAt(i, 2), l.cant) && (!e.pretValuta || aproape(d.valueAt(i, 3), *e.pretValuta))
                && (!e.pretFT || aproape(d.valueAt(i, 4), *e.pretFT))
                && aproape(d.valueAt(i, 5), e.pretTFT) && aproape(d.valueAt(i, 6), e.tva)
                && aproape(d.valueAt(i, 7), e.pretTFT + e.tva)
                && (e.valoareValuta ? areValoareValuta && aproape(valoareValuta, *e.valoareValuta) : !areValoareValuta);
            if (!ok)
                return QStringLiteral("line %1 stored %2; model %3").arg(i + 1).arg(stocata, model);
        }
        // The generated lines.
        const auto generate = [&](const char *sql, const QList<Model::Generata> &asteptate, const char *ce) -> QString {
            const Recordset r = db.query(QString::fromLatin1(sql), {Value(pk)});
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

    // The company: the articles and the two tariffs of kArticole, VAT rates, currencies and the
    // day's rates; one window for every sequence.
    void societate()
    {
        db = fixture.fresh();
        // Thousands of small writes: what a power cut leaves is not this test's matter.
        db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        FacturaFixture::societate(db);
        gDeviza = QString::fromLatin1(kDevizaTarif);
        db.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, FAMART, CotaTVA) VALUES ('A3', 'Taxa fixa', 1, 19), "
                                  "('A4', 'Transport', 1, 19), ('A5', 'Arhivare', 1, 19)"));
        OrderFixture::tarif(db, {OrderFixture::Item{}, OrderFixture::Item{}, OrderFixture::Item{0, 5, 0, false}}, 2);
        for (int t = 1; t <= 2; ++t) {
            db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = ? WHERE ID_Tarif = ?"), {Value(QLatin1String(kTarife[t - 1])), Value(t)});
            for (const Articol &a : kArticole) {
                const TarifArticol &ta = a.tarif[size_t(t - 1)];
                db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                          "InValuta) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {Value(QLatin1String(a.cod)), Value(QLatin1String(a.nume)), Value(t), Value(ta.tarif.toDouble()),
                            Value(ta.cantMax.toDouble()), Value(ta.pretStandard.toDouble()), Value(ta.inValuta)});
            }
        }
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (7, '4427', 0), (8, '4427', 9), (9, '4427', 19)"));
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
        OrderFixture::valute(db);
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', ?1, ?2), ('USD', ?1, ?3)"),
                   {Value(FacturaFixture::kData), Value(kCursEUR.toDouble()), Value(kCursUSD.toDouble())});
        msgs = std::make_unique<RecordingPresenter>();
        form = std::make_unique<frmFacturaImport>();
        showForm();
        QApplication::setActiveWindow(form.get());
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

    // Sequences of a clerk's actions on one invoice each, in one company and one window: the
    // built ones first, then the random ones.
    void sequences()
    {
        const int seed = envInt("TOLVANIX_MODEL_SEED", 65);
        const int aleatoare = envInt("TOLVANIX_MODEL_SEQUENCES", 250);
        const int steps = envInt("TOLVANIX_MODEL_STEPS", 12);
        const int doar = envInt("TOLVANIX_MODEL_ONLY", -1);
        const bool primaDiferenta = envInt("TOLVANIX_MODEL_FIRST", 0) != 0;
        const bool toti = envInt("TOLVANIX_MODEL_VERBOSE", 0) != 0;
        pauza = envInt("TOLVANIX_MODEL_PAUSE_MS", 0);
        const int construite = kFeluriN * kRepetari;
        societate();
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer ceas;
        ceas.start();
        int diferente = 0, rulate = 0;
        for (int s = 0; s < construite + aleatoare; ++s) {
            if (doar >= 0 && s != doar)
                continue;
            rng.seed(quint32(seed + s));
            pasi.clear();
            eroare.clear();
            ++rulate;
            try {
                if (s < construite)
                    construita(s, Fel(s / kRepetari), s % kRepetari);
                else
                    aleator(s, steps);
            } catch (const std::exception &e) {
                eroare = QStringLiteral("the sequence threw: ") + QString::fromUtf8(e.what());
            }
            if (toti && eroare.isEmpty())
                qInfo().noquote() << QStringLiteral("sequence %1:\n  ").arg(s) + pasi.join(QStringLiteral("\n  "));
            if (QTest::currentTestFailed() || !eroare.isEmpty()) {
                QStringList numerotati;
                for (int i = 0; i < pasi.size(); ++i)
                    numerotati << QStringLiteral("  %1. %2").arg(i).arg(pasi[i]);
                const QString mesaj = QStringLiteral("sequence %1 (%2, seed %3; replay with TOLVANIX_MODEL_ONLY=%1), step %4: %5\n"
                                                     "invoice %6 %7 VAT %8%9, steps:\n%10")
                                          .arg(s)
                                          .arg(s < construite ? QStringLiteral("built: %1, repetition %2")
                                                                    .arg(QLatin1String(kFeluri[s / kRepetari]))
                                                                    .arg(s % kRepetari)
                                                              : QStringLiteral("random"))
                                          .arg(seed + s)
                                          .arg(pasi.size() - 1)
                                          .arg(eroare, nr, m.stocat.deviza.isEmpty() ? QStringLiteral("lei") : m.stocat.deviza)
                                          .arg(m.stocat.cota)
                                          .arg(m.stocat.import ? QString() : QStringLiteral(" Export/Transport"))
                                          .arg(numerotati.join(QLatin1Char('\n')));
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(mesaj));
                // Every sequence that differs is told; the window goes on with a new invoice.
                qWarning().noquote() << mesaj;
                ++diferente;
                renuntaLaRand();
                if (primaDiferenta)
                    break;
            }
            // An invoice left unposted is deleted as the clerk does, so the window's list stays short.
            if (!m.validata) {
                msgs->clear();
                msgs->defaultAnswer = vbYes;
                click("cmdSterge");
                msgs->defaultAnswer = 0;
            }
            // The notes left free go, so the notes list stays short.
            db.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie IN (?, ?, ?) AND ID_NotaCalculatie NOT IN "
                                      "(SELECT ID_NotaCalculatie FROM CV_Factura_Note_Calculatie)"),
                       {Value(note[NotaL]), Value(note[NotaE]), Value(note[NotaE2])});
        }
        QStringList intalnite;
        for (auto it = perechi.begin(); it != perechi.end(); ++it)
            intalnite << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        qInfo().noquote() << rulate << "sequences in" << ceas.elapsed() << "ms; kind of line and change met:"
                          << intalnite.join(QStringLiteral(", "));
        QVERIFY2(diferente == 0, qPrintable(QStringLiteral("%1 of %2 sequences differ from the model").arg(diferente).arg(rulate)));
        if (doar >= 0)
            return;
        // Each pair was met at least as often as the built sequences make it: a change in every
        // repetition, a storno style in every other one.
        QStringList rare;
        for (int f = 0; f < kFeluriN; ++f) {
            for (int s = 0; s < kSchimbariN; ++s) {
                if (!posibil(Fel(f), Schimbare(s)))
                    continue;
                const QString p = pereche(Fel(f), kSchimbari[s]);
                if (perechi.value(p) < kRepetari)
                    rare << QStringLiteral("%1: %2").arg(p).arg(perechi.value(p));
            }
            for (const char *stil : kStiluri) {
                const QString p = pereche(Fel(f), stil);
                if (perechi.value(p) < kRepetari / 2)
                    rare << QStringLiteral("%1: %2").arg(p).arg(perechi.value(p));
            }
        }
        QVERIFY2(rare.isEmpty(), qPrintable(QStringLiteral("pairs met too seldom: ") + rare.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(tst_FacturaModel)
#include "tst_FacturaModel.moc"
